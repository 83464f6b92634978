/*
 * Runs write_score_sheet on banks made by BankBuilder or read from a file, and compares the
 * captured bytes. Japanese text is kept as UTF-8 in the expectations and put through sjis_lines or
 * to_cp932 before comparing. The earlier tests check the start or the end of a sheet, the last two
 * the whole of it.
 */
#include "sheet/score_sheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/support/bank_builder.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

// Returns nothing because ASSERT_GE can only be used in a void function; a failure leaves this
// helper, not the test that called it.
void copy_image(SongBank& bank, const std::string& bytes) {
  ASSERT_GE(bytes.size(), sizeof(bank.image));
  std::memcpy(bank.image, bytes.data(), sizeof(bank.image));
}

std::string sheet_of(const BankBuilder& builder, int song_index) {
  auto bank = std::make_unique<SongBank>();
  std::memcpy(bank->image, builder.image().data(), kBankSize);
  CapturedOutput output;
  write_score_sheet(*bank, song_index, output.writer());
  return output.text();
}

// The first `count` lines of `text`, each with its CR LF.
std::string first_lines(const std::string& text, int count) {
  std::size_t end = 0;
  for (int i = 0; i < count && end != std::string::npos; ++i) {
    end = text.find("\r\n", end);
    // npos + 2 would wrap to 1; left alone, npos ends the loop and makes substr return the whole
    // text.
    if (end != std::string::npos) end += 2;
  }
  return text.substr(0, end);
}

struct HeaderCase {
  const char* name;
  int tempo_code;
  int selector_a;
  int selector_b;
  std::string expected_utf8;
};

TEST(WriteScoreSheetTest, WritesTheHeaderLines) {
  const std::string kPad26(26, ' ');
  // Tempo codes 9 and -18 match no tempo and give number -1 and 0 BPM. The tone follows the sum of
  // the selectors: 0, 1 and 2 give Ａ, Ｂ and Ｃ, while 3, -1 and 254 give ？.
  HeaderCase cases[] = {
      {"Song", 14, 1, 1,
       "<h3>曲名: " + kPad26 +
           "Song</h3>\n<h3>テンポ: 3 (108 BPM)</h3>\n"
           "<h3>音色: Ｃ</h3>\n"},
      {"", 9, 0, 0,
       "<h3>曲名: " + std::string(30, ' ') +
           "</h3>\n<h3>テンポ: -1 (0 BPM)</h3>\n<h3>音色: Ａ</h3>\n"},
      {"Song", -18, 1, 2,
       "<h3>曲名: " + kPad26 +
           "Song</h3>\n<h3>テンポ: -1 (0 BPM)</h3>\n"
           "<h3>音色: ？</h3>\n"},
      {"Song", 18, -1, 0,
       "<h3>曲名: " + kPad26 +
           "Song</h3>\n<h3>テンポ: 1 (84 BPM)</h3>\n"
           "<h3>音色: ？</h3>\n"},
      {"Song", 8, -1, 2,
       "<h3>曲名: " + kPad26 +
           "Song</h3>\n<h3>テンポ: 6 (188 BPM)</h3>\n"
           "<h3>音色: Ｂ</h3>\n"},
      {"Song", 8, 127, 127,
       "<h3>曲名: " + kPad26 +
           "Song</h3>\n<h3>テンポ: 6 (188 BPM)</h3>\n"
           "<h3>音色: ？</h3>\n"},
  };
  for (const HeaderCase& c : cases) {
    BankBuilder builder;
    builder.song(9)
        .name(c.name)
        .tempo_code(c.tempo_code)
        .tone_selectors(c.selector_a, c.selector_b);
    EXPECT_EQ(first_lines(sheet_of(builder, 9), 3), sjis_lines(c.expected_utf8))
        << c.name << " " << c.tempo_code;
  }
}

TEST(WriteScoreSheetTest, EscapesTheNameAndPadsItByItsOwnBytes) {
  // The padding is 30 less the raw length: the script name has 27 bytes and gets 3 blanks, though
  // it is longer than 30 once escaped. Forty ampersands get none. The LF in the last name counts
  // as one byte and comes out as CR LF.
  struct {
    std::string name;
    std::string line;
  } cases[] = {
      {"<script>alert('x')</script>",
       "   &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
      {"Tom & \"Jerry\"", std::string(17, ' ') + "Tom &amp; &quot;Jerry&quot;"},
      {std::string(26, 'a') + "<>", "  " + std::string(26, 'a') + "&lt;&gt;"},
      {std::string(40, '&'),
       [] {
         std::string s;
         for (int i = 0; i < 40; ++i) s += "&amp;";
         return s;
       }()},
      {"a\nb", std::string(27, ' ') + "a\r\nb"},
  };
  for (const auto& c : cases) {
    BankBuilder builder;
    builder.song(0).name(c.name);
    std::string expected = to_cp932("<h3>曲名: ") + c.line + "</h3>\r\n";
    EXPECT_EQ(sheet_of(builder, 0).substr(0, expected.size()), expected);
  }
}

TEST(WriteScoreSheetTest, KeepsShiftJisNamesWhole) {
  BankBuilder builder;
  // ソ is 83 5C: its second byte is a backslash, and stays one.
  builder.song(0).name_from_utf8("ソ<表>");
  // The name is 2 + 1 + 2 + 1 = 6 bytes, which leaves 24 blanks.
  std::string expected = to_cp932("<h3>曲名: ") + std::string(24, ' ') +
                         to_cp932("ソ&lt;表&gt;") + "</h3>\r\n";
  EXPECT_EQ(sheet_of(builder, 0).substr(0, expected.size()), expected);
}

// The one place that pins the version: a new version changes every sheet's
// last line, and this test with it.
TEST(WriteScoreSheetTest, EndsWithTheFooterOfThisVersion) {
  const std::string kFooter =
      "<div align=right>tonbrel Version 1.0.1<br>"
      "Score sheet of a song bank file</div>\r\n";
  std::string sheet = sheet_of(BankBuilder(), 0);
  // Keeps the subtraction below from wrapping on a short sheet.
  ASSERT_GE(sheet.size(), kFooter.size());
  EXPECT_EQ(sheet.substr(sheet.size() - kFooter.size()), kFooter);
}

TEST(WritePartSectionTest, WritesHeadingVolumeAndAnEmptyTable) {
  BankBuilder builder;
  // Of these codes only 3 has a volume text; 0 and 4 print as ？.
  builder.song(19).volume_code(0, 3).volume_code(1, 0).volume_code(2, 4);
  std::string sheet = sheet_of(builder, 19);
  const char* volumes[] = {"Ｃ (小)", "？", "？"};
  // The header is taken from the sheet itself, so that only the part sections are under test.
  std::string expected = first_lines(sheet, 3);
  for (int p = 0; p < kPartCount; ++p) {
    expected += sjis_lines("<br><br>\n<h3>パート " + std::to_string(p + 1) +
                           ":</h3><dl><dl>\n<h3>音量: " + volumes[p] +
                           "</h3>\n<table border=0 cellspacing=0 "
                           "cellpadding=0>\n</table></dl></dl>\n");
  }
  EXPECT_EQ(sheet.substr(0, expected.size()), expected);
}

// The expected sheets are kept as UTF-8 text with LF line ends, so that a
// reader can check them; the system's encoder makes the bytes to compare.
TEST(WriteScoreSheetTest, WritesTheWholeSheetOfASongWithSharps) {
  auto bank = std::make_unique<SongBank>();
  copy_image(*bank, read_source_file("examples/demo.bank"));
  CapturedOutput output;
  write_score_sheet(*bank, 1, output.writer());
  EXPECT_EQ(output.text(), expected_sheet("twinkle"));
}

// Flats from the key (si and mi), flats and a sharp on the notes, a rest,
// a held note, and a part with no steps.
TEST(WriteScoreSheetTest, WritesTheWholeSheetOfASongWithFlats) {
  BankBuilder builder;
  // 0x12 sets bits 1 and 4 of the flat byte. The mi#4 meets the key's flat on mi and must come out
  // sharp, since spell_pitch tests sharps first; lab4 carries its own flat.
  builder.song(6)
      .name("Flats & keys")
      .tempo_code(14)
      .tone_selectors(0, 1)
      .key_signature(0, 0x12)
      .volume_code(0, 3)
      .volume_code(1, 2)
      .volume_code(2, 0)
      .melody(0,
              "si3:1 do4:1 re4:1 mi4:2 fa4:1 so4:1 | lab4:1 la4:1 mi#4:1 "
              "sib4:2 r:1 reb5:2")
      .melody(1, "si2:4 mi3:4 | fa3:2 r:2 si2:4");
  // Checked first, so that an error the builder reports is not mistaken for a wrong sheet.
  ASSERT_EQ(builder.error(), "");
  EXPECT_EQ(sheet_of(builder, 6), expected_sheet("flats"));
}

}  // namespace
}  // namespace tonbrel
