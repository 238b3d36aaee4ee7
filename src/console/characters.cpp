/*
 * Decodes and encodes UTF-8 by hand, one character at a time. FirstCharacter finds the sequence
 * length from the lead byte, gathers the payload bits and lets IsValidUtf8Form judge the result;
 * CharacterCount repeats it along a text. AppendUtf8 does the reverse, and RemoveLastCharacter
 * steps back over continuation bytes without decoding. No state is kept between calls.
 */
#include "console/characters.h"

namespace skedwiz {
namespace {

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The bytes that follow a lead byte, or -1 when the byte leads nothing.
int ContinuationCount(unsigned char lead) {
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they lead nothing.
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

char32_t LeadBits(unsigned char lead, int continuation_bytes) {
  const unsigned mask = continuation_bytes == 1 ? 0x1F : continuation_bytes == 2 ? 0x0F : 0x07;
  return lead & mask;
}

}  // namespace

bool IsUnicodeScalar(char32_t character) {
  return character <= 0x10FFFF && !(character >= 0xD800 && character <= 0xDFFF);
}

bool IsValidUtf8Form(char32_t character, std::size_t length) {
  if (!IsUnicodeScalar(character)) return false;
  switch (length) {
    case 1:
      return character < 0x80;
    case 2:
      return character >= 0x80 && character < 0x800;
    case 3:
      return character >= 0x800 && character < 0x10000;
    case 4:
      return character >= 0x10000 && character <= 0x10FFFF;
    default:
      return false;
  }
}

Utf8Character FirstCharacter(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1, true};
  const int continuation_bytes = ContinuationCount(lead);
  // A length of 1 skips just the bad lead, so a good character right behind it is still found.
  const Utf8Character invalid{lead, 1, false};
  // Keeps the loop below inside the text: E2 82 has size 2 but needs two bytes after its lead.
  if (continuation_bytes < 0 || text.size() <= static_cast<std::size_t>(continuation_bytes))
    return invalid;
  char32_t character = LeadBits(lead, continuation_bytes);
  for (int i = 1; i <= continuation_bytes; ++i) {
    const auto byte = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    if (!IsContinuation(byte)) return invalid;
    // Each step adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    character = (character << 6) | (byte & 0x3F);
  }
  const std::size_t length = static_cast<std::size_t>(continuation_bytes) + 1;
  // Lead ranges alone let E0 80 80 (overlong) and ED A0 80 (surrogate 0xD800) through; this stops
  // them.
  if (!IsValidUtf8Form(character, length)) return invalid;
  return {character, length, true};
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  while (!text.empty()) {
    // The length is at least 1 for a non-empty text, so the loop ends.
    text.remove_prefix(FirstCharacter(text).length);
    ++count;
  }
  return count;
}

// Expects a value IsUnicodeScalar accepts; nothing is checked here.
void AppendUtf8(std::string& text, char32_t character) {
  const auto byte = [&](unsigned value) { text.push_back(static_cast<char>(value)); };
  if (character < 0x80) {
    byte(character);
  } else if (character < 0x800) {
    // 0xE9 becomes C3 A9.
    byte(0xC0 | (character >> 6));
    byte(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    byte(0xE0 | (character >> 12));
    byte(0x80 | ((character >> 6) & 0x3F));
    byte(0x80 | (character & 0x3F));
  } else {
    byte(0xF0 | (character >> 18));
    byte(0x80 | ((character >> 12) & 0x3F));
    byte(0x80 | ((character >> 6) & 0x3F));
    byte(0x80 | (character & 0x3F));
  }
}

void RemoveLastCharacter(std::string& text) {
  // Answers hold only whole characters, so the last one starts at the last
  // byte that is no continuation byte.
  while (!text.empty() && IsContinuation(static_cast<unsigned char>(text.back()))) text.pop_back();
  // What remains at the end is the lead or ASCII byte.
  if (!text.empty()) text.pop_back();
}

bool IsPrintableAscii(char32_t character) {
  return character >= 0x20 && character <= 0x7E;
}

}  // namespace skedwiz
