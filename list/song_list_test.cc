/*
 * Checks the byte-exact text of write_song_list for banks made with BankBuilder. list_of turns a
 * builder into a SongBank and captures the output, and empty_line gives the line expected for a
 * song that a test leaves unset.
 */
#include "list/song_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/support/bank_builder.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

std::string list_of(const BankBuilder& builder) {
  auto bank = std::make_unique<SongBank>();
  std::memcpy(bank->image, builder.image().data(), kBankSize);
  CapturedOutput output;
  write_song_list(*bank, output.writer());
  return output.text();
}

// The three blanks before the 0 are the separator and two of padding from the count's width of 3.
// Lines end in CR LF because the captured writer turns each newline into that pair.
std::string empty_line(int k) {
  return (k < 10 ? " " : "") + std::to_string(k) + ". " + std::string(30, ' ') +
         "   0 steps\r\n";
}

TEST(WriteSongListTest, ListsTwentySongsFromSongZero) {
  BankBuilder builder;
  std::string expected;
  for (int k = 0; k < kSongCount; ++k) expected += empty_line(k);
  EXPECT_EQ(list_of(builder), expected);
}

// The names lie on both sides of the 30-byte width: 30 and 31 bytes get no padding. A newline in a
// name goes through this list as it is and comes out as CR LF, yet counts as one byte, so
// "two\nlines" is 9 bytes and gets 21 blanks. The three kana take 6 bytes in code page 932 and get
// 24.
TEST(WriteSongListTest, PadsNamesToThirtyBytesAndPrintsSignedCounts) {
  BankBuilder builder;
  builder.song(0).name("Short").step_count(5);
  builder.song(1).name(std::string(30, 'w')).step_count(1234);
  builder.song(2).name(std::string(31, 'x')).step_count(-1);
  builder.song(3).name("two\nlines").step_count(-32768);
  builder.song(4).name(std::string(96, 'y')).tempo_code(0x41).step_count(256);
  builder.song(5).name_from_utf8("さくら").step_count(32767);
  std::string expected = " 0. Short" + std::string(25, ' ') +
                         "   5 steps\r\n"
                         " 1. " +
                         std::string(30, 'w') +
                         " 1234 steps\r\n"
                         " 2. " +
                         std::string(31, 'x') +
                         "  -1 steps\r\n"
                         " 3. two\r\nlines" +
                         std::string(21, ' ') +
                         " -32768 steps\r\n"
                         " 4. " +
                         std::string(96, 'y') +
                         " 256 steps\r\n"
                         " 5. " +
                         to_cp932("さくら") + std::string(24, ' ') +
                         " 32767 steps\r\n";
  for (int k = 6; k < kSongCount; ++k) expected += empty_line(k);
  EXPECT_EQ(list_of(builder), expected);
}

}  // namespace
}  // namespace tonbrel
