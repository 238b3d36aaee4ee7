#include "console/keys.h"

#include "console/characters.h"

namespace skedwiz {
namespace {

constexpr unsigned char kCtrlC = 0x03;
constexpr unsigned char kBell = 0x07;
constexpr unsigned char kCtrlH = 0x08;
constexpr unsigned char kTab = 0x09;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kCtrlU = 0x15;
constexpr unsigned char kCancel = 0x18;
constexpr unsigned char kCtrlZ = 0x1A;  // also SUB, which cancels a string sequence
constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kDelete = 0x7F;
constexpr int kMouseReportBytes = 3;
// ESC [ 11 ~ is F1 on terminals that send the function keys by number.
constexpr int kF1Number = 11;
constexpr int kNotANumber = -1;

using State = KeyDecoder::State;

// What one byte did: whether it was used up (a byte that breaks off a sequence
// is decoded again from the ground state) and whether a key is complete.
struct ByteOutcome {
  bool consumed = true;
  bool complete = false;
};

ByteOutcome Complete(Key& out, KeyKind kind, char32_t character = 0) {
  out = Key{kind, character};
  return {true, true};
}

// A sequence ends here; it gives no key.
ByteOutcome Ignore(KeyDecoder& decoder) {
  decoder.state = State::kGround;
  return {};
}

ByteOutcome Continue() {
  return {};
}

ByteOutcome Enter(KeyDecoder& decoder, State state) {
  decoder.state = state;
  return {};
}

// The sequence begun is over; the byte that ended it is decoded again.
ByteOutcome BreakOff(KeyDecoder& decoder) {
  decoder.state = State::kGround;
  return {false, false};
}

ByteOutcome BreakOffWithKey(KeyDecoder& decoder, Key& out, KeyKind kind) {
  decoder.state = State::kGround;
  out = Key{kind, 0};
  return {false, true};
}

bool IsIntroducedString(unsigned char byte) {
  return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// The byte about to be decoded began a piece of input that came apart from
// the bytes before it.
bool CameApart(const KeyDecoder& decoder) {
  return decoder.next == decoder.apart;
}

bool IsControl(unsigned char byte) {
  return byte < 0x20 || byte == kDelete;
}

// A byte of 0x80 or more: the lead byte of a character of several bytes, or a
// byte no UTF-8 text holds (refused on its own).
ByteOutcome BeginCharacter(KeyDecoder& decoder, unsigned char lead, Key& out, bool alt) {
  int continuation_bytes = 0;
  char32_t bits = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation_bytes = 1;
    bits = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation_bytes = 2;
    bits = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation_bytes = 3;
    bits = lead & 0x07;
  } else {
    decoder.state = State::kGround;
    return Complete(out, KeyKind::kRefused);
  }
  decoder.state = State::kUtf8;
  decoder.remaining = continuation_bytes;
  decoder.character = bits;
  decoder.character_length = continuation_bytes + 1;
  decoder.alt = alt;
  return {};
}

ByteOutcome DecodeKeyboardGround(KeyDecoder& decoder, unsigned char byte, Key& out) {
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
  if (byte == kCtrlZ) return Complete(out, KeyKind::kSuspend);
  if (byte == kTab) return Complete(out, KeyKind::kRecall);
  if (byte == kEscape) return Enter(decoder, State::kEscape);
  if (byte >= 0x80) return BeginCharacter(decoder, byte, out, false);
  if (IsControl(byte)) return Complete(out, KeyKind::kRefused);
  return Complete(out, KeyKind::kCharacter, byte);
}

// Text: a line ends at a LF, a CR right before it included; nothing else is a key.
ByteOutcome DecodeTextGround(KeyDecoder& decoder, unsigned char byte, Key& out) {
  if (byte == kLineFeed) return Complete(out, KeyKind::kEnter);
  if (byte == kCarriageReturn) return Enter(decoder, State::kCarriageReturn);
  if (byte >= 0x80) return BeginCharacter(decoder, byte, out, false);
  if (IsControl(byte)) return Complete(out, KeyKind::kRefused);
  return Complete(out, KeyKind::kCharacter, byte);
}

ByteOutcome DecodeCarriageReturn(KeyDecoder& decoder, unsigned char byte, Key& out) {
  decoder.state = State::kGround;
  if (byte == kLineFeed) return Complete(out, KeyKind::kEnter);
  // A lone CR is no line end in text: it is refused, and the byte decoded again.
  return BreakOffWithKey(decoder, out, KeyKind::kRefused);
}

ByteOutcome DecodeEscape(KeyDecoder& decoder, unsigned char byte, Key& out) {
  // Esc typed by hand and then another key: the Esc erases, the key is typed.
  // Only ESC [ and ESC O wait on: a slow line brings the rest of an arrow apart.
  if (CameApart(decoder) && byte != '[' && byte != 'O')
    return BreakOffWithKey(decoder, out, KeyKind::kEraseLine);
  if (byte == '[') {
    decoder.sequence_length = 0;
    decoder.parameter = 0;
    return Enter(decoder, State::kCsi);
  }
  if (byte == 'O') {
    decoder.sequence_length = 0;
    return Enter(decoder, State::kSs3);
  }
  if (IsIntroducedString(byte)) {
    decoder.sequence_length = 0;
    return Enter(decoder, State::kString);
  }
  // Esc and then a control key (Esc, Enter, Backspace ...): two keys, the Esc
  // being one of its own.
  if (IsControl(byte)) return BreakOffWithKey(decoder, out, KeyKind::kEraseLine);
  // Alt and a key: the answer line takes no such key.
  if (byte >= 0x80) return BeginCharacter(decoder, byte, out, true);
  decoder.state = State::kGround;
  return Complete(out, KeyKind::kRefused);
}

// The final byte of a sequence: the plain Up arrow is a key, and so is F1 as
// SS3 sends it; every other sequence is ignored whole.
ByteOutcome EndSequenceAt(KeyDecoder& decoder, unsigned char final_byte, Key& out) {
  decoder.state = State::kGround;
  if (final_byte == 'A' && decoder.sequence_length == 0) return Complete(out, KeyKind::kUp);
  if (final_byte == 'P' && decoder.sequence_length == 0) return Complete(out, KeyKind::kHelp);
  return {};
}

// A CSI's parameter byte: the first parameter's value is followed while it is
// digits alone (ESC [ 11 ; 2 ~ is Shift+F1, no key here).
void TakeParameterByte(KeyDecoder& decoder, unsigned char byte) {
  ++decoder.sequence_length;
  if (decoder.parameter == kNotANumber) return;
  if (byte < '0' || byte > '9' || decoder.sequence_length > 2) {
    decoder.parameter = kNotANumber;
    return;
  }
  decoder.parameter = decoder.parameter * 10 + (byte - '0');
}

// The final byte of a CSI: F1 by its number is a key; the rest as SS3's.
ByteOutcome EndCsiAt(KeyDecoder& decoder, unsigned char final_byte, Key& out) {
  if (final_byte == '~' && decoder.parameter == kF1Number) {
    decoder.state = State::kGround;
    return Complete(out, KeyKind::kHelp);
  }
  if (final_byte == 'P') return Ignore(decoder);
  return EndSequenceAt(decoder, final_byte, out);
}

ByteOutcome DecodeCsi(KeyDecoder& decoder, unsigned char byte, Key& out) {
  // Parameter and intermediate bytes continue the sequence; a final byte ends it.
  if (byte >= 0x20 && byte <= 0x3F) {
    TakeParameterByte(decoder, byte);
    return Continue();
  }
  // Alt+[ and then M typed by hand: the Alt key refused, the M typed (taken
  // for a mouse report it would swallow the next three keys, an Enter too).
  if (byte == 'M' && decoder.sequence_length == 0 && CameApart(decoder))
    return BreakOffWithKey(decoder, out, KeyKind::kRefused);
  if (byte == 'M' && decoder.sequence_length == 0) {
    // The old mouse report: button, column and row follow as one byte each,
    // any value at all.
    decoder.remaining = kMouseReportBytes;
    return Enter(decoder, State::kMouse);
  }
  if (byte >= 0x40 && byte <= 0x7E) return EndCsiAt(decoder, byte, out);
  return BreakOff(decoder);
}

ByteOutcome DecodeMouse(KeyDecoder& decoder) {
  if (--decoder.remaining > 0) return Continue();
  return Ignore(decoder);
}

ByteOutcome DecodeSs3(KeyDecoder& decoder, unsigned char byte, Key& out) {
  // Some terminals put a modifier parameter between ESC O and the final byte.
  if (byte >= 0x20 && byte <= 0x3F) {
    ++decoder.sequence_length;
    return Continue();
  }
  if (byte >= 0x40 && byte <= 0x7E) return EndSequenceAt(decoder, byte, out);
  return BreakOff(decoder);
}

ByteOutcome DecodeString(KeyDecoder& decoder, unsigned char byte, Key& out) {
  // A terminal sends a string's first bytes with its introducer. Typed apart
  // from it, they follow an Alt key (Alt+P, Alt+] ...): refused, and what was
  // typed after it taken as typed, never swallowed up to a terminator.
  if (decoder.sequence_length == 0 && CameApart(decoder))
    return BreakOffWithKey(decoder, out, KeyKind::kRefused);
  decoder.sequence_length = 1;
  if (byte == kBell || byte == kCancel || byte == kCtrlZ) return Ignore(decoder);
  if (byte == kEscape) return Enter(decoder, State::kStringEscape);
  return Continue();
}

ByteOutcome DecodeStringEscape(KeyDecoder& decoder, unsigned char byte) {
  if (byte == '\\') return Ignore(decoder);
  // The string ended without its ST: the Esc begins whatever follows.
  decoder.state = State::kEscape;
  return {false, false};
}

ByteOutcome DecodeUtf8(KeyDecoder& decoder, unsigned char byte, Key& out) {
  // One refusal for the whole character, also for one cut short.
  if ((byte & 0xC0) != 0x80) return BreakOffWithKey(decoder, out, KeyKind::kRefused);
  decoder.character = (decoder.character << 6) | (byte & 0x3F);
  if (--decoder.remaining > 0) return Continue();
  decoder.state = State::kGround;
  const bool valid =
      IsValidUtf8Form(decoder.character, static_cast<std::size_t>(decoder.character_length));
  if (!valid || decoder.alt) return Complete(out, KeyKind::kRefused);
  return Complete(out, KeyKind::kCharacter, decoder.character);
}

ByteOutcome DecodeGround(KeyDecoder& decoder, unsigned char byte, Key& out) {
  if (decoder.input == KeyInput::kText) return DecodeTextGround(decoder, byte, out);
  return DecodeKeyboardGround(decoder, byte, out);
}

ByteOutcome DecodeByte(KeyDecoder& decoder, unsigned char byte, Key& out) {
  switch (decoder.state) {
    case State::kGround:
      return DecodeGround(decoder, byte, out);
    case State::kEscape:
      return DecodeEscape(decoder, byte, out);
    case State::kCsi:
      return DecodeCsi(decoder, byte, out);
    case State::kMouse:
      return DecodeMouse(decoder);
    case State::kSs3:
      return DecodeSs3(decoder, byte, out);
    case State::kString:
      return DecodeString(decoder, byte, out);
    case State::kStringEscape:
      return DecodeStringEscape(decoder, byte);
    case State::kUtf8:
      return DecodeUtf8(decoder, byte, out);
    case State::kCarriageReturn:
      return DecodeCarriageReturn(decoder, byte, out);
  }
  return BreakOff(decoder);
}

void DropDecodedBytes(KeyDecoder& decoder) {
  if (decoder.next < decoder.bytes.size()) return;
  decoder.bytes.clear();
  decoder.next = 0;
  decoder.apart = std::string::npos;
}

}  // namespace

void PushBytes(KeyDecoder& decoder, std::string_view bytes, Arrival arrival) {
  if (arrival == Arrival::kApart && !bytes.empty()) decoder.apart = decoder.bytes.size();
  decoder.bytes.append(bytes);
}

bool NextKey(KeyDecoder& decoder, Key& key) {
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

bool EndSequence(KeyDecoder& decoder, Key& key) {
  const State state = decoder.state;
  decoder.state = State::kGround;
  if (state == State::kGround) return false;
  // A lone Esc is the key; every other sequence or character cut short is a
  // key the answer line does not take.
  key = Key{state == State::kEscape ? KeyKind::kEraseLine : KeyKind::kRefused, 0};
  return true;
}

void DiscardPending(KeyDecoder& decoder) {
  decoder.state = State::kGround;
  decoder.after_carriage_return = false;
  decoder.bytes.clear();
  decoder.next = 0;
  decoder.apart = std::string::npos;
}

}  // namespace skedwiz
