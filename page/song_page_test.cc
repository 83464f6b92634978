// The web page's view of a song: the printable page's layout in boxes,
// with no word of the bank's own.

#include "page/song_page.h"

#include <gtest/gtest.h>

#include "tests/support/bank_builder.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

std::string view_of(const BankBuilder& builder, int song) {
  // Line feeds are asked for so that the expected texts, written with \n, match on every platform.
  CapturedOutput out(OutputWriter::LineEnds::Lf);
  write_song_view(*builder.song_bank(), song, out.writer());
  return out.text();
}

TEST(SongViewTest, PutsEachStepsCellsInTurnInABoxPerGroup) {
  BankBuilder builder;
  // Part 1 has only five steps although the song has nine, so it ends after 005 with no second
  // group. Part 2 holds one note of nine steps, which runs through a full box of eight and ends
  // alone in a second box. Part 3 has no melody and keeps an empty list of groups. The name
  // contains markup and appears nowhere in the expected view.
  builder.song(2)
      .name("<b onclick=\"x\">")
      .tempo_code(3)
      .tone_selectors(1, 0)
      .volume_code(1, 2)
      .melody(0, "do4:2 fa#4:1 r:1 si3:1")
      .melody(1, "mi5:9")
      .step_count(9);
  EXPECT_EQ(view_of(builder, 2),
            "<p class=\"song\">テンポ: -1 (0 BPM), 音色: Ｂ</p>\n"
            "<section>\n<h3>パート 1</h3>\n<p>音量: ？</p>\n"
            "<div class=\"groups\">\n<div>"
            "<span>ド<sub>4</sub></span><span></span>"
            "<span class=\"beginning\">001</span>"
            "<span>-</span><span></span><span class=\"ending\">002</span>"
            "<span>ﾌｧ<sub>4</sub></span><span>#</span>"
            "<span class=\"one-step\">003</span>"
            "<span>□</span><span></span><span class=\"one-step\">004</span>"
            "<span>シ<sub>3</sub></span><span></span>"
            "<span class=\"one-step\">005</span></div>\n</div>\n</section>\n"
            "<section>\n<h3>パート 2</h3>\n<p>音量: Ｂ (中)</p>\n"
            "<div class=\"groups\">\n<div>"
            "<span>ミ<sub>5</sub></span><span></span>"
            "<span class=\"beginning\">001</span>"
            "<span>-</span><span></span><span class=\"continuing\">002</span>"
            "<span>-</span><span></span><span class=\"continuing\">003</span>"
            "<span>-</span><span></span><span class=\"continuing\">004</span>"
            "<span>-</span><span></span><span class=\"continuing\">005</span>"
            "<span>-</span><span></span><span class=\"continuing\">006</span>"
            "<span>-</span><span></span><span class=\"continuing\">007</span>"
            "<span>-</span><span></span><span class=\"continuing\">008</span>"
            "</div>\n<div><span>-</span><span></span>"
            "<span class=\"ending\">009</span></div>\n</div>\n</section>\n"
            "<section>\n<h3>パート 3</h3>\n<p>音量: ？</p>\n"
            "<div class=\"groups\">\n</div>\n</section>\n");
}

TEST(SongViewTest, MarksAnAccidentalAndShowsAnEmptySongsParts) {
  BankBuilder builder;
  // The key already has the flat on si, yet the sheet marks it again, unlike the score; mi gets an
  // empty accidental cell.
  builder.song(0).key_signature(0, 0x10).melody(0, "sib4:1 mi4:1");
  builder.song(1).name("x");
  std::string key = view_of(builder, 0);
  EXPECT_NE(key.find("<span>シ<sub>4</sub></span><span>b</span>"),
            std::string::npos)
      << key;
  EXPECT_NE(key.find("<span>ミ<sub>4</sub></span><span></span>"),
            std::string::npos)
      << key;
  std::string empty = view_of(builder, 1);
  // Only a group box opens as a div without attributes. The container around the groups has a
  // class, so it does not match and may stay in an empty part.
  EXPECT_EQ(empty.find("<div>"), std::string::npos) << empty;
  EXPECT_NE(empty.find("<h3>パート 3</h3>"), std::string::npos) << empty;
}

// The view of one part, which the page asks for after an edit of it, is
// that part's section of the whole view, in a key and out of one.
TEST(SongViewTest, APartsViewIsItsSectionOfTheWholeView) {
  BankBuilder builder;
  // The melodies differ on purpose: part 0 mixes lengths, a rest and a sharp, part 1 is left
  // empty, and the note of nine steps in part 2 is longer than one group.
  builder.song(0).key_signature(0x08, 0).melody(0, "fa4:2 so4 r:3 do#5");
  builder.song(0).melody(2, "si3:9");
  std::string whole = view_of(builder, 0);
  std::string sections;
  for (int part = 0; part < kPartCount; ++part) {
    CapturedOutput out(OutputWriter::LineEnds::Lf);
    write_part_view(*builder.song_bank(), 0, part, out.writer());
    std::string section = out.text();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the fragment has nothing before its section.
    EXPECT_EQ(section.rfind("<section>\n", 0), 0u) << section;
    sections += section;
  }
  // The whole view is compared from its first section to its end. The tempo and tone line before
  // it is left out, and nothing may stand between the sections or after the last one.
  EXPECT_EQ(whole.substr(whole.find("<section>")), sections);
}

}  // namespace
}  // namespace tonbrel
