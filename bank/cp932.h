// Code page 932, the Shift-JIS of the bank's texts, exactly as iconv's
// CP932 maps it. A text decodes one character at a time: a single byte, or
// a lead byte and a trail byte. A byte that begins no mapped character
// decodes to U+FFFD on its own, and the next byte is read afresh. A
// character that two codes share encodes to the code iconv's encoder gives.

#ifndef TONBREL_BANK_CP932_H_
#define TONBREL_BANK_CP932_H_

#include <string_view>

namespace tonbrel {

struct Cp932Char {
  char32_t code_point;
  int size;  // the bytes it takes: 1 or 2
};

// The first character of `text`. REQUIRES: !text.empty().
Cp932Char decode_cp932(std::string_view text);

inline constexpr int kLargestCp932Size = 2;

// The code of `code_point` in `code`, as a view of it; empty when code
// page 932 has none.
std::string_view encode_cp932(char32_t code_point,
                              char (&code)[kLargestCp932Size]);

}  // namespace tonbrel

#endif  // TONBREL_BANK_CP932_H_
