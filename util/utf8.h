// UTF-8, the encoding of what the programs write beside the bank's own
// bytes: a code point to its one to four bytes.

#ifndef TONBREL_UTIL_UTF8_H_
#define TONBREL_UTIL_UTF8_H_

#include <string_view>

namespace tonbrel {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
inline constexpr int kLargestUtf8Size = 4;

// The bytes of `code_point` in `bytes`, as a view of them.
// REQUIRES: code_point <= 0x10FFFF and is no surrogate.
constexpr std::string_view encode_utf8(char32_t code_point,
                                       char (&bytes)[kLargestUtf8Size]) {
  auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (code_point < 0x80) {
    bytes[0] = byte(code_point);
    return {bytes, 1};
  }
  if (code_point < 0x800) {
    bytes[0] = byte(0xC0 | code_point >> 6);
    bytes[1] = byte(0x80 | (code_point & 0x3F));
    return {bytes, 2};
  }
  if (code_point < 0x10000) {
    bytes[0] = byte(0xE0 | code_point >> 12);
    bytes[1] = byte(0x80 | (code_point >> 6 & 0x3F));
    bytes[2] = byte(0x80 | (code_point & 0x3F));
    return {bytes, 3};
  }
  bytes[0] = byte(0xF0 | code_point >> 18);
  bytes[1] = byte(0x80 | (code_point >> 12 & 0x3F));
  bytes[2] = byte(0x80 | (code_point >> 6 & 0x3F));
  bytes[3] = byte(0x80 | (code_point & 0x3F));
  return {bytes, 4};
}

}  // namespace tonbrel

#endif  // TONBREL_UTIL_UTF8_H_
