// Code page 932, the Shift-JIS of the bank's texts, exactly as iconv's
// CP932 maps it. A text decodes one character at a time: a single byte, or
// a lead byte and a trail byte. A byte that begins no mapped character
// decodes to U+FFFD on its own, and the next byte is read afresh. A
// character that two codes share encodes to the code iconv's encoder gives.
// Decoding is constexpr, so that writers can convert their fixed words
// when they are compiled.

#ifndef TONBREL_BANK_CP932_H_
#define TONBREL_BANK_CP932_H_

#include <string_view>

#include "bank/cp932_decoding.h"
#include "util/utf8.h"

namespace tonbrel {

struct Cp932Char {
  char32_t code_point;
  int size;  // the bytes it takes: 1 or 2
};

namespace cp932 {

constexpr bool within(unsigned byte, const unsigned (&run)[2]) {
  return byte >= run[0] && byte <= run[1];
}

// The lead's row of the double-byte table, or -1 for a byte that leads no
// pair.
constexpr int lead_row(unsigned lead) {
  if (within(lead, kFirstLeads)) return static_cast<int>(lead - kFirstLeads[0]);
  if (within(lead, kSecondLeads)) {
    return kFirstLeadCount + static_cast<int>(lead - kSecondLeads[0]);
  }
  return -1;
}

// The trail's column, or -1 for a byte that trails no pair.
constexpr int trail_column(unsigned trail) {
  if (!within(trail, kTrails) || trail == kTrailGap) return -1;
  return static_cast<int>(trail - kTrails[0] - (trail > kTrailGap ? 1 : 0));
}

constexpr char16_t pair_code_point(std::string_view text) {
  int row = lead_row(static_cast<unsigned char>(text[0]));
  if (row < 0 || text.size() < 2) return kNoCodePoint;
  int column = trail_column(static_cast<unsigned char>(text[1]));
  if (column < 0) return kNoCodePoint;
  return kDoubleByteCodePoints[row * kTrailCount + column];
}

}  // namespace cp932

// The first character of `text`. REQUIRES: !text.empty().
constexpr Cp932Char decode_cp932(std::string_view text) {
  char16_t pair = cp932::pair_code_point(text);
  if (pair != cp932::kNoCodePoint) return {pair, 2};
  char16_t single =
      cp932::kSingleByteCodePoints[static_cast<unsigned char>(text[0])];
  return {single != cp932::kNoCodePoint ? single : kReplacementCharacter, 1};
}

// Calls `each` with the code point of every character of `text`, U+FFFD
// for each byte that begins no mapped character.
template <class Each>
constexpr void for_each_cp932_char(std::string_view text, Each each) {
  while (!text.empty()) {
    Cp932Char c = decode_cp932(text);
    text.remove_prefix(static_cast<std::size_t>(c.size));
    each(c.code_point);
  }
}

// A word of the bank's own, such as a note's name, in UTF-8: for texts
// that a writer makes when it is compiled.
struct Utf8Word {
  static constexpr std::size_t kRoom = 32;
  char bytes[kRoom] = {};
  std::size_t size = 0;
  constexpr std::string_view text() const { return {bytes, size}; }
};

// REQUIRES: the word takes at most Utf8Word::kRoom bytes in UTF-8.
consteval Utf8Word utf8_word(std::string_view word) {
  Utf8Word utf8;
  for_each_cp932_char(word, [&utf8](char32_t c) {
    char bytes[kLargestUtf8Size] = {};
    for (char byte : encode_utf8(c, bytes)) utf8.bytes[utf8.size++] = byte;
  });
  return utf8;
}

inline constexpr int kLargestCp932Size = 2;

// The code of `code_point` in `code`, as a view of it; empty when code
// page 932 has none.
std::string_view encode_cp932(char32_t code_point,
                              char (&code)[kLargestCp932Size]);

}  // namespace tonbrel

#endif  // TONBREL_BANK_CP932_H_
