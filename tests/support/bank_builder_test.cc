/*
 * Checks BankBuilder's output at both ends: the raw image bytes, and the same bytes read back
 * through SongRecord, the reader of a loaded bank. The malformed melodies are checked only through
 * the builder's error text.
 */
#include "tests/support/bank_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace tonbrel {
namespace {

std::unique_ptr<SongBank> bank_of(const BankBuilder& builder) {
  auto bank = std::make_unique<SongBank>();
  std::memcpy(bank->image, builder.image().data(), kBankSize);
  return bank;
}

TEST(BankBuilderTest, StartsWithTheSignatureAndTwentyEmptySongs) {
  BankBuilder builder;
  ASSERT_EQ(builder.image().size(), 33712u);
  // "ﾃﾞｰﾀﾘﾝｸ" in Shift-JIS, then a NUL.
  EXPECT_EQ(std::string(builder.image().begin(), builder.image().begin() + 8),
            std::string("\xC3\xDE\xB0\xC0\xD8\xDD\xB8\x00", 8));
  auto bank = bank_of(builder);
  for (int k = 0; k < kSongCount; ++k) {
    SongRecord song(*bank, k);
    EXPECT_EQ(song.name(), "");
    EXPECT_EQ(song.step_count(), 0);
    // The last step of the last part, which shows that the empty-step marker reaches the record's
    // end.
    EXPECT_EQ(song.step(2, 255).note, 0xFF);
  }
}

TEST(BankBuilderTest, TurnsAMelodyIntoNoteBytesAndSpanCodes) {
  BankBuilder builder;
  builder.song(1).melody(2, "do4:1 | fa#5:3 sib1:2 r:1 si8:1");
  ASSERT_EQ(builder.error(), "");
  auto bank = bank_of(builder);
  SongRecord song(*bank, 1);
  // The lengths add up: 1 + 3 + 2 + 1 + 1 = 8.
  EXPECT_EQ(song.step_count(), 8);
  struct {
    std::uint8_t note, span;
  } expected[] = {{0x61, 0xC0}, {0x8C, 0x80}, {0x8C, 0x00},
                  {0x8C, 0x40}, {0x17, 0x80}, {0x17, 0x40},
                  {0x00, 0xC0}, {0xE7, 0xC0}, {0xFF, 0x00}};
  // Goes one step past the melody, where the ninth pair expects a step that is still empty.
  for (int s = 0; s < 9; ++s) {
    EXPECT_EQ(song.step(2, s).note, expected[s].note) << s;
    EXPECT_EQ(song.step(2, s).span, expected[s].span) << s;
  }
}

TEST(BankBuilderTest, ReportsMalformedNotes) {
  // In turn: an octave above 8, no length, an unknown name, a length of zero, and a rest one step
  // longer than a part.
  for (const char* melody : {"do9:1", "do4", "xx4:1", "do4:0", "r:257"}) {
    BankBuilder builder;
    builder.song(0).melody(0, melody);
    EXPECT_NE(builder.error(), "") << melody;
  }
}

}  // namespace
}  // namespace tonbrel
