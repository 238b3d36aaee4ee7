#include "console/keys.h"

namespace skedwiz {
namespace {

constexpr unsigned char kCtrlC = 0x03;
constexpr unsigned char kCtrlH = 0x08;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kCtrlU = 0x15;
constexpr unsigned char kCtrlZ = 0x1A;
constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kDelete = 0x7F;

using State = KeyDecoder::State;

// What one byte did: whether it was used up (a byte that breaks off a sequence
// is decoded again from the ground state) and whether a key is complete.
struct ByteOutcome {
  bool consumed = true;
  bool complete = false;
};

ByteOutcome Complete(DecodedKey& out, KeyKind kind, char byte = 0) {
  out = DecodedKey{KeyAction::kKey, Key{kind, byte}};
  return {true, true};
}

// The sequence begun is over; the byte that ended it is decoded again.
ByteOutcome BreakOff(KeyDecoder& decoder) {
  decoder.state = State::kGround;
  return {false, false};
}

ByteOutcome BreakOffWithKey(KeyDecoder& decoder, DecodedKey& out, KeyKind kind) {
  decoder.state = State::kGround;
  out = DecodedKey{KeyAction::kKey, Key{kind, 0}};
  return {false, true};
}

ByteOutcome BeginUtf8(KeyDecoder& decoder, int continuation_bytes) {
  decoder.state = State::kUtf8;
  decoder.utf8_remaining = continuation_bytes;
  return {};
}

ByteOutcome DecodeGround(KeyDecoder& decoder, unsigned char byte, DecodedKey& out) {
  const bool after_carriage_return = decoder.after_carriage_return;
  decoder.after_carriage_return = false;
  // A CR LF pair (a paste, or a file written elsewhere) is one Enter.
  if (byte == kLineFeed && after_carriage_return) return {};
  if (byte == kCarriageReturn) {
    decoder.after_carriage_return = true;
    return Complete(out, KeyKind::kEnter);
  }
  if (byte == kLineFeed) return Complete(out, KeyKind::kEnter);
  if (byte == kDelete || byte == kCtrlH) return Complete(out, KeyKind::kBackspace);
  if (byte == kCtrlU) return Complete(out, KeyKind::kEraseLine);
  if (byte == kCtrlC) return Complete(out, KeyKind::kBreak);
  if (byte == kCtrlZ) {
    out = DecodedKey{KeyAction::kSuspend, Key{}};
    return {true, true};
  }
  if (byte == kEscape) {
    decoder.state = State::kEscape;
    return {};
  }
  if (byte >= 0x20 && byte <= 0x7E)
    return Complete(out, KeyKind::kCharacter, static_cast<char>(byte));
  if (byte >= 0xC2 && byte <= 0xDF) return BeginUtf8(decoder, 1);
  if (byte >= 0xE0 && byte <= 0xEF) return BeginUtf8(decoder, 2);
  if (byte >= 0xF0 && byte <= 0xF4) return BeginUtf8(decoder, 3);
  return Complete(out, KeyKind::kRefused);
}

ByteOutcome DecodeEscape(KeyDecoder& decoder, unsigned char byte, DecodedKey& out) {
  if (byte == '[') {
    decoder.state = State::kCsi;
    return {};
  }
  if (byte == 'O') {
    decoder.state = State::kSs3;
    return {};
  }
  // Anything else after Esc: the Esc was a key of its own.
  return BreakOffWithKey(decoder, out, KeyKind::kEraseLine);
}

ByteOutcome DecodeCsi(KeyDecoder& decoder, unsigned char byte) {
  // Parameter and intermediate bytes continue the sequence; a final byte ends it.
  if (byte >= 0x20 && byte <= 0x3F) return {};
  if (byte >= 0x40 && byte <= 0x7E) {
    decoder.state = State::kGround;
    return {};
  }
  return BreakOff(decoder);
}

ByteOutcome DecodeSs3(KeyDecoder& decoder, unsigned char byte) {
  if (byte >= 0x20 && byte <= 0x7E) {
    decoder.state = State::kGround;
    return {};
  }
  return BreakOff(decoder);
}

ByteOutcome DecodeUtf8(KeyDecoder& decoder, unsigned char byte, DecodedKey& out) {
  // One refusal for the whole character, also for one cut short.
  if (byte < 0x80 || byte > 0xBF) return BreakOffWithKey(decoder, out, KeyKind::kRefused);
  if (--decoder.utf8_remaining > 0) return {};
  decoder.state = State::kGround;
  return Complete(out, KeyKind::kRefused);
}

ByteOutcome DecodeByte(KeyDecoder& decoder, unsigned char byte, DecodedKey& out) {
  switch (decoder.state) {
    case State::kGround:
      return DecodeGround(decoder, byte, out);
    case State::kEscape:
      return DecodeEscape(decoder, byte, out);
    case State::kCsi:
      return DecodeCsi(decoder, byte);
    case State::kSs3:
      return DecodeSs3(decoder, byte);
    case State::kUtf8:
      return DecodeUtf8(decoder, byte, out);
  }
  return BreakOff(decoder);
}

void DropDecodedBytes(KeyDecoder& decoder) {
  if (decoder.next < decoder.bytes.size()) return;
  decoder.bytes.clear();
  decoder.next = 0;
}

}  // namespace

void PushBytes(KeyDecoder& decoder, std::string_view bytes) {
  decoder.bytes.append(bytes);
}

bool NextKey(KeyDecoder& decoder, DecodedKey& key) {
  while (decoder.next < decoder.bytes.size()) {
    const auto byte = static_cast<unsigned char>(decoder.bytes[decoder.next]);
    const ByteOutcome outcome = DecodeByte(decoder, byte, key);
    if (outcome.consumed) ++decoder.next;
    if (outcome.complete) {
      DropDecodedBytes(decoder);
      return true;
    }
  }
  DropDecodedBytes(decoder);
  return false;
}

bool InSequence(const KeyDecoder& decoder) {
  return decoder.state != State::kGround;
}

bool EndSequence(KeyDecoder& decoder, DecodedKey& key) {
  const State state = decoder.state;
  decoder.state = State::kGround;
  if (state == State::kEscape) {
    key = DecodedKey{KeyAction::kKey, Key{KeyKind::kEraseLine, 0}};
    return true;
  }
  if (state == State::kUtf8) {
    key = DecodedKey{KeyAction::kKey, Key{KeyKind::kRefused, 0}};
    return true;
  }
  return false;
}

void DiscardPending(KeyDecoder& decoder) {
  decoder.state = State::kGround;
  decoder.after_carriage_return = false;
  decoder.bytes.clear();
  decoder.next = 0;
}

}  // namespace skedwiz
