// Key decoding: the bytes a keyboard (or a redirected input) sends, turned into
// the keys the answer line knows.
//
// Pure code: the caller reads the bytes and says when no more came in time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace skedwiz {

enum class KeyKind {
  kCharacter,  // a printable byte, in `byte`
  kEnter,
  kBackspace,  // Backspace, Ctrl+H
  kEraseLine,  // Esc, Ctrl+U
  kBreak,      // Ctrl+C
  kRefused,    // a key the answer line does not take: beep
};

struct Key {
  KeyKind kind = KeyKind::kRefused;
  char byte = 0;
};

// What one decoded key asks for: a key for the answer line, or Ctrl+Z (the
// terminal decides whether the program can stop).
enum class KeyAction : std::uint8_t { kKey, kSuspend };

struct DecodedKey {
  KeyAction action = KeyAction::kKey;
  Key key;
};

struct KeyDecoder {
  enum class State : std::uint8_t {
    kGround,
    kEscape,  // after Esc: a lone Esc, or the start of a sequence
    kCsi,     // inside ESC [ ... final byte
    kSs3,     // after ESC O: one more byte ends it
    kUtf8,    // inside a multi-byte character
  };
  State state = State::kGround;
  int utf8_remaining = 0;
  // The last key was a CR: a LF right after it belongs to the same Enter.
  bool after_carriage_return = false;
  std::string bytes;  // read but not yet decoded
  std::size_t next = 0;
};

void PushBytes(KeyDecoder& decoder, std::string_view bytes);
// Decodes the next key from the bytes pushed so far. False when they ran out
// before a key was complete (ignored sequences give no key).
bool NextKey(KeyDecoder& decoder, DecodedKey& key);
// A sequence or a multi-byte character has begun and is not complete yet: the
// caller waits only a short time for its remaining bytes.
bool InSequence(const KeyDecoder& decoder);
// No more bytes came: ends the sequence begun. True when that gives a key (a lone
// Esc, or an incomplete character, refused).
bool EndSequence(KeyDecoder& decoder, DecodedKey& key);
// Forgets every byte not yet decoded and any sequence begun.
void DiscardPending(KeyDecoder& decoder);

}  // namespace skedwiz
