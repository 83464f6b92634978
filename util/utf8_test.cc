#include "util/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tonbrel {
namespace {

TEST(Utf8Test, EncodesEachLengthAtItsBounds) {
  struct Case {
    char32_t code_point;
    std::string bytes;
  };
  const Case kCases[] = {
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFF8C, "\xEF\xBE\x8C"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : kCases) {
    char bytes[kLargestUtf8Size];
    EXPECT_EQ(std::string(encode_utf8(c.code_point, bytes)), c.bytes)
        << std::hex << static_cast<unsigned>(c.code_point);
  }
}

// Every well-formed character whole, and U+FFFD for each byte of what is
// not one: a file name may hold any bytes.
TEST(Utf8Test, ReadsCharactersAndReplacesEachBadByte) {
  struct Case {
    std::string text;
    std::u32string code_points;
  };
  const Case kCases[] = {
      {"a\x7F", U"a\x7F"},
      {"\xC2\x80\xDF\xBF", U"\u0080\u07FF"},
      {"\xE3\x83\x91\xEF\xBF\xBD", U"\u30D1\uFFFD"},
      {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", U"\U00010000\U0010FFFF"},
      {"\x80x", U"\uFFFDx"},                    // a stray continuation
      {"\xE3\x83", U"\uFFFD\uFFFD"},            // cut short at the end
      {"\xE3\x83x", U"\uFFFD\uFFFDx"},          // cut short by a letter
      {"\xC0\xAF", U"\uFFFD\uFFFD"},            // an overlong slash
      {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},  // overlong in three
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xFF", U"\uFFFD"},
  };
  for (const Case& c : kCases) {
    std::u32string read;
    for_each_utf8_char(
        c.text, [&read](char32_t code_point) { read.push_back(code_point); });
    EXPECT_EQ(read, c.code_points) << c.text;
  }
}

}  // namespace
}  // namespace tonbrel
