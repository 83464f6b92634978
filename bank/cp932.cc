/*
 * Finds a character's code by binary search of kEncodings, which must stay sorted by code point,
 * and returns a view into the caller's own buffer.
 */
#include "bank/cp932.h"

#include <algorithm>

namespace tonbrel {

namespace {

constexpr unsigned kByteBits = 8;
constexpr unsigned kLargestSingleByteCode = 0xFF;

}  // namespace

std::string_view encode_cp932(char32_t code_point,
                              char (&code)[kLargestCp932Size]) {
  using cp932::Encoding;
  using cp932::kEncodings;
  const Encoding* end = kEncodings + cp932::kEncodingCount;
  const Encoding* found = std::lower_bound(
      kEncodings, end, code_point,
      [](const Encoding& e, char32_t c) { return e.code_point < c; });
  if (found == end || found->code_point != code_point) return {};
  if (found->code <= kLargestSingleByteCode) {
    code[0] = static_cast<char>(found->code);
    return {code, 1};
  }
  // The lead byte goes first: a code 0x82A0 is written as 0x82, then 0xA0.
  code[0] = static_cast<char>(found->code >> kByteBits);
  code[1] = static_cast<char>(found->code & kLargestSingleByteCode);
  return {code, 2};
}

}  // namespace tonbrel
