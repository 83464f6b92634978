// UTF-8, the encoding of what the programs write beside the bank's own
// bytes: a code point to its one to four bytes, and a text back to its
// code points.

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

// Calls `each` with the code point of every character of `text`, U+FFFD
// for each byte that is no part of a well-formed character (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate
// or a code point past U+10FFFF).
template <class Each>
constexpr void for_each_utf8_char(std::string_view text, Each each) {
  constexpr char32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
  while (!text.empty()) {
    auto lead = static_cast<unsigned char>(text[0]);
    int size = lead < 0x80    ? 1
               : lead >= 0xF8 ? 0
               : lead >= 0xF0 ? 4
               : lead >= 0xE0 ? 3
               : lead >= 0xC0 ? 2
                              : 0;
    char32_t code_point = size == 1 ? lead : lead & (0x7F >> size);
    bool whole = size > 0 && text.size() >= static_cast<std::size_t>(size);
    for (int i = 1; whole && i < size; ++i) {
      auto next = static_cast<unsigned char>(text[i]);
      whole = (next & 0xC0) == 0x80;
      code_point = code_point << 6 | (next & 0x3F);
    }
    bool valid = whole && code_point >= kLowest[size] &&
                 code_point <= 0x10FFFF &&
                 (code_point < 0xD800 || code_point > 0xDFFF);
    each(valid ? code_point : kReplacementCharacter);
    text.remove_prefix(valid ? static_cast<std::size_t>(size) : 1);
  }
}

}  // namespace tonbrel

#endif  // TONBREL_UTIL_UTF8_H_
