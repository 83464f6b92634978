// Every single byte, every pair of bytes and every code point of the Basic
// Multilingual Plane, against the C library's iconv CP932 converter.

#include "bank/cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "util/utf8.h"

namespace tonbrel {
namespace {

constexpr int kByteValues = 256;
constexpr char32_t kLastBmpCodePoint = 0xFFFF;

// What iconv converts `in` to, or empty when it refuses any byte of it.
std::optional<std::string> iconv_convert(const char* from, const char* to,
                                         std::string in) {
  // iconv_open takes the target before the source, the reverse of this function's parameters.
  iconv_t converter = iconv_open(to, from);
  // Room enough for the inputs here: the longest result is two characters in UTF-32BE, 8 bytes.
  char out[16];
  char* in_next = in.data();
  char* out_next = out;
  std::size_t in_left = in.size();
  std::size_t out_left = sizeof(out);
  std::size_t result =
      iconv(converter, &in_next, &in_left, &out_next, &out_left);
  iconv_close(converter);
  // iconv gives -1 for an invalid sequence and also for a cut-off one, such as a lead byte with no
  // trail.
  if (result == static_cast<std::size_t>(-1) || in_left != 0) {
    return std::nullopt;
  }
  return std::string(out, static_cast<std::size_t>(out_next - out));
}

// The one code point that iconv decodes `code` to, if it decodes to one.
std::optional<char32_t> iconv_decode(std::string code) {
  // With the byte order named, iconv writes no byte order mark, so one character is exactly 4
  // bytes, highest first.
  std::optional<std::string> utf32 = iconv_convert("CP932", "UTF-32BE", code);
  // Two single-byte characters, such as "AB", come out as 8 bytes and so do not count as a pair.
  if (!utf32 || utf32->size() != 4) return std::nullopt;
  char32_t code_point = 0;
  for (unsigned char byte : *utf32) code_point = code_point << 8 | byte;
  return code_point;
}

// What decode_cp932 must give for `text`, worked out from iconv alone.
Cp932Char expected_first_char(const std::string& text) {
  // A pair counts only where iconv makes one character of both bytes; otherwise the first byte is
  // judged alone, and the second has no say.
  if (text.size() == 2) {
    if (std::optional<char32_t> pair = iconv_decode(text)) return {*pair, 2};
  }
  std::optional<char32_t> single = iconv_decode(text.substr(0, 1));
  return {single.value_or(kReplacementCharacter), 1};
}

TEST(Cp932Test, DecodesEverySingleByteAsIconvDoes) {
  for (int byte = 0; byte < kByteValues; ++byte) {
    std::string text(1, static_cast<char>(byte));
    Cp932Char expected = expected_first_char(text);
    Cp932Char decoded = decode_cp932(text);
    EXPECT_EQ(decoded.code_point, expected.code_point) << "byte " << byte;
    EXPECT_EQ(decoded.size, 1) << "byte " << byte;
  }
}

TEST(Cp932Test, DecodesEveryPairOfBytesAsIconvDoes) {
  for (int first = 0; first < kByteValues; ++first) {
    for (int second = 0; second < kByteValues; ++second) {
      std::string text = {static_cast<char>(first), static_cast<char>(second)};
      Cp932Char expected = expected_first_char(text);
      Cp932Char decoded = decode_cp932(text);
      // ASSERT stops at the first mismatch, where EXPECT could report up to 65536 of them.
      ASSERT_EQ(decoded.code_point, expected.code_point)
          << "bytes " << first << " " << second;
      ASSERT_EQ(decoded.size, expected.size)
          << "bytes " << first << " " << second;
    }
  }
}

TEST(Cp932Test, EncodesEveryCodePointAsIconvsEncoderDoes) {
  // The counter is wider than 16 bits, so it can pass 0xFFFF and end the loop.
  for (char32_t code_point = 0; code_point <= kLastBmpCodePoint; ++code_point) {
    // Surrogates are not characters and have no valid UTF-8 form to hand to iconv.
    if (code_point >= 0xD800 && code_point <= 0xDFFF) continue;
    char utf8[kLargestUtf8Size];
    std::optional<std::string> expected = iconv_convert(
        "UTF-8", "CP932", std::string(encode_utf8(code_point, utf8)));
    char code[kLargestCp932Size];
    // A character that iconv refuses becomes an empty string, to match the empty view that
    // encode_cp932 returns for it.
    ASSERT_EQ(std::string(encode_cp932(code_point, code)),
              expected.value_or(""))
        << "U+" << std::hex << static_cast<unsigned>(code_point);
  }
}

TEST(Cp932Test, RefusesTheBytesThatOtherTablesMap) {
  // These expectations are written out rather than taken from iconv, so they hold the decoder to
  // them whatever the C library does.
  for (const char* byte : {"\x80", "\xA0", "\xFD", "\xFE", "\xFF"}) {
    EXPECT_EQ(decode_cp932(byte).code_point, kReplacementCharacter) << byte;
  }
}

TEST(Cp932Test, ABadLeadGivesOneReplacementAndTheNextByteIsReadAfresh) {
  // A space is 0x20, below the first trail byte 0x40, so it forms no pair and stays in the text
  // for the next call.
  Cp932Char lead_before_space = decode_cp932("\x81 ");
  EXPECT_EQ(lead_before_space.code_point, kReplacementCharacter);
  EXPECT_EQ(lead_before_space.size, 1);
  // A lead byte that ends the text must be taken alone, without reading past it.
  EXPECT_EQ(decode_cp932("\x81").size, 1);
}

}  // namespace
}  // namespace tonbrel
