// Key decoding: the bytes a keyboard (or a redirected input) sends, turned into
// the keys the answer line knows.
//
// From a keyboard, escape sequences are parsed by their grammar and ignored
// whole, whatever key or terminal reply they stand for:
//   CSI  ESC [ parameters (0x30-0x3F) intermediates (0x20-0x2F) final (0x40-0x7E)
//        ESC [ M and three bytes: the old mouse report
//   SS3  ESC O, parameter bytes, one final byte
//   OSC, DCS, APC, PM, SOS: ESC ] / P / _ / ^ / X up to ST (ESC \) or BEL
// The sequences that are keys of their own are the Up arrow (ESC [ A, or ESC O A
// in the terminal's application mode) and F1 (ESC O P, or ESC [ 11 ~), both
// unmodified. Esc followed by a character
// is Alt and that key (refused); Esc followed by nothing (the caller's timeout)
// is Esc.
//
// A terminal sends the bytes of one key or one reply together; a person's keys
// come apart. What the caller says of each piece decides what swallows keys:
// Esc and then a key typed apart from it is Esc and that key (ESC [ and ESC O
// excepted: over a slow line the rest of an arrow comes apart too, within the
// caller's short wait for a sequence's next byte); a string
// sequence is one only when its first byte after the introducer came together
// with it, and the old mouse report only when its M came together with ESC [;
// otherwise the Alt key they began with is refused and the key typed after it
// taken as typed.
//
// Redirected input is text, not keystrokes: nothing in it edits the line, and
// every byte that is no printable character is refused.
//
// Pure code: the caller reads the bytes and says when no more came in time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace skedwiz {

// How a piece of input came: together with the bytes before it (the rest of
// what one key or one reply sends, also when a slow line delivers it in
// pieces), or apart from them, as a key typed by hand comes.
enum class Arrival : std::uint8_t { kTogether, kApart };

enum class KeyKind {
  kCharacter,  // one character, in `character`: printable ASCII or any other
               // valid UTF-8 form (whether it enters an answer the terminal decides)
  kEnter,
  kBackspace,  // Backspace, Ctrl+H
  kEraseLine,  // Esc, Ctrl+U
  kBreak,      // Ctrl+C
  kSuspend,    // Ctrl+Z
  kUp,         // the Up arrow: back to the question before, where there is one
  kHelp,       // F1: what the question's answer does, where there is a help
  kRecall,     // Tab: the answer of the event before, into an empty answer line
  kRefused,    // a key the answer line does not take: beep
};

// The keys that change the answer line (refused while it cannot be seen).
inline bool IsEditingKey(KeyKind kind) {
  return kind == KeyKind::kCharacter || kind == KeyKind::kEnter || kind == KeyKind::kBackspace ||
         kind == KeyKind::kEraseLine || kind == KeyKind::kUp || kind == KeyKind::kHelp ||
         kind == KeyKind::kRecall;
}

struct Key {
  KeyKind kind = KeyKind::kRefused;
  char32_t character = 0;
};

// What the bytes are: keys pressed on a keyboard, or lines of text.
enum class KeyInput : std::uint8_t { kKeyboard, kText };

struct KeyDecoder {
  enum class State : std::uint8_t {
    kGround,
    kEscape,          // after Esc: a lone Esc, Alt+key or the start of a sequence
    kCsi,             // inside ESC [ ... final byte
    kMouse,           // the three bytes of an old mouse report
    kSs3,             // inside ESC O ... final byte
    kString,          // inside OSC, DCS, APC, PM or SOS, up to ST or BEL
    kStringEscape,    // an Esc inside a string: ST, or the start of what follows
    kUtf8,            // inside a multi-byte character
    kCarriageReturn,  // text: a CR, which only a LF right after makes a line end
  };
  KeyInput input = KeyInput::kKeyboard;
  State state = State::kGround;
  int remaining = 0;         // kUtf8: continuation bytes to come; kMouse: report bytes
  int sequence_length = 0;   // kCsi, kSs3: parameter bytes after ESC [ or ESC O;
  int parameter = 0;         // kCsi: the first parameter's value so far (F1's 11)
                             // kString: bytes of the string so far (counted to one)
  char32_t character = 0;    // kUtf8: the bits so far
  int character_length = 0;  // kUtf8: the bytes of the whole character
  bool alt = false;          // kUtf8: the character came after an Esc (Alt+key)
  // The last key was a CR: a LF right after it belongs to the same Enter.
  bool after_carriage_return = false;
  std::string bytes;  // read but not yet decoded
  std::size_t next = 0;
  std::size_t apart = std::string::npos;  // where in `bytes` the last piece that came apart begins
};

void PushBytes(KeyDecoder& decoder, std::string_view bytes, Arrival arrival = Arrival::kTogether);
// Decodes the next key from the bytes pushed so far. False when they ran out
// before a key was complete (ignored sequences give no key).
bool NextKey(KeyDecoder& decoder, Key& key);
// A sequence or a multi-byte character has begun and is not complete yet: the
// caller waits only a short time for its remaining bytes.
bool InSequence(const KeyDecoder& decoder);
// No more bytes came: ends the sequence begun. True when that gives a key (a lone
// Esc; anything else cut short is refused).
bool EndSequence(KeyDecoder& decoder, Key& key);
// Forgets every byte not yet decoded and any sequence begun.
void DiscardPending(KeyDecoder& decoder);

}  // namespace skedwiz
