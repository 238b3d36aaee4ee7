// Characters of the texts: answers hold UTF-8 where the locale is UTF-8, and a
// cell of the screen holds one character. Pure code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace skedwiz {

// What a terminal (and the locale) takes: printable ASCII only, or UTF-8.
enum class CharacterSet : unsigned char { kAscii, kUtf8 };

// The first character of a text and how many bytes it takes. Bytes that are no
// valid UTF-8 (a stray continuation byte, an overlong form, a surrogate, a
// sequence cut short) are taken one at a time and marked invalid.
struct Utf8Character {
  char32_t character = 0;
  std::size_t length = 0;
  bool valid = false;
};

Utf8Character FirstCharacter(std::string_view text);
// A code point that UTF-8 may carry in `length` bytes: not overlong, not a
// surrogate, not beyond U+10FFFF.
bool IsValidUtf8Form(char32_t character, std::size_t length);
// A code point UTF-8 can carry at all: not a surrogate, not beyond U+10FFFF.
bool IsUnicodeScalar(char32_t character);
// Characters in a text, each invalid byte counting as one.
std::size_t CharacterCount(std::string_view text);
void AppendUtf8(std::string& text, char32_t character);
// Removes the last character (all of its bytes).
void RemoveLastCharacter(std::string& text);
// Printable ASCII, the only characters every terminal shows the same way.
bool IsPrintableAscii(char32_t character);

}  // namespace skedwiz
