/*
 * Compares the escaped bytes of the words with the code page 932 conversion of the same Japanese
 * in UTF-8, so that the escapes are held against readable text. The note names, the labels and the
 * two lookups are covered.
 */
#include "bank/words.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

TEST(WordsTest, AreTheShiftJisOfTheirJapanese) {
  const char* names[] = {"", "ド", "レ", "ミ", "ﾌｧ", "ソ", "ラ", "シ"};
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(std::string(kNoteNames[n]), to_cp932(names[n])) << n;
  }
  struct {
    std::string_view word;
    const char* utf8;
  } labels[] = {{kNameLabel, "曲名"},   {kTempoLabel, "テンポ"},
                {kToneLabel, "音色"},   {kPartLabel, "パート"},
                {kVolumeLabel, "音量"}, {kRestMark, "□"},
                {kUnknownText, "？"}};
  for (const auto& label : labels) {
    EXPECT_EQ(std::string(label.word), to_cp932(label.utf8)) << label.utf8;
  }
}

TEST(ToneAndVolumeTextTest, NameKnownValuesAndQuestionOthers) {
  // The same value goes to both lookups, which start at different numbers: 0 is a tone but no
  // volume, and 3 is a volume but no tone.
  struct {
    int value;
    const char* tone;
    const char* volume;
  } cases[] = {{-1, "？", "？"},     {0, "Ａ", "？"},      {1, "Ｂ", "Ａ (高)"},
               {2, "Ｃ", "Ｂ (中)"}, {3, "？", "Ｃ (小)"}, {4, "？", "？"},
               {254, "？", "？"},    {-128, "？", "？"}};
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(tone_text(c.value)), to_cp932(c.tone)) << c.value;
    EXPECT_EQ(std::string(volume_text(c.value)), to_cp932(c.volume)) << c.value;
  }
}

}  // namespace
}  // namespace tonbrel
