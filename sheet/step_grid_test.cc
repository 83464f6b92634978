/*
 * Builds song banks in memory, draws single parts of them as HTML and compares the result with
 * expectations written out by hand. One table-driven suite takes the HTML apart into groups of
 * step numbers, to show where rows start and stop; the other compares all the bytes drawn for a
 * single step. A last test reads the groups of whole melodies. The key signature is always built
 * from the song, so a case sets its key in the bank and not in the call.
 */
#include "sheet/step_grid.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/bank_builder.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

// Begins and ends a note in one step and is not the empty marker, so only the step count stops a
// group of these.
constexpr StepWord kDrawableStep = {0x21, 0xC0};

std::string grid_of(const BankBuilder& builder, int song_index, int part) {
  auto bank = std::make_unique<SongBank>();
  std::memcpy(bank->image, builder.image().data(), kBankSize);
  SongRecord song(*bank, song_index);
  CapturedOutput output;
  write_step_grid(song, part, build_key_signature(song), output.writer());
  return output.text();
}

// The step numbers of each group of `grid`, after checking that each group
// has its three rows, the first two closed and the third left open, with
// as many cells in each row as numbers in the third.
std::vector<std::vector<int>> groups_of(const std::string& grid) {
  std::vector<std::vector<int>> groups;
  const std::string kRowBreak = "</tr>\r\n<tr>";
  std::size_t at = 0;
  while (at < grid.size()) {
    EXPECT_EQ(grid.compare(at, 4, "<tr>"), 0) << "at " << at;
    std::size_t row2 = grid.find(kRowBreak, at);
    // When row2 is npos, row2 + 1 wraps round to 0 and this search may still succeed, so the check
    // below has to test both.
    std::size_t row3 = grid.find(kRowBreak, row2 + 1);
    if (row2 == std::string::npos || row3 == std::string::npos) {
      ADD_FAILURE() << "a group without three rows at " << at;
      break;
    }
    // The third row has no closing tag, so the next "<tr>" can only open another group; without
    // one the row runs to the end.
    std::size_t end = grid.find("<tr>", row3 + kRowBreak.size());
    if (end == std::string::npos) end = grid.size();
    std::string row1_cells = grid.substr(at + 4, row2 - at - 4);
    std::string row2_cells =
        grid.substr(row2 + kRowBreak.size(), row3 - row2 - kRowBreak.size());
    std::string row3_cells =
        grid.substr(row3 + kRowBreak.size(), end - row3 - kRowBreak.size());
    std::vector<int> numbers;
    // A number is taken only with the tags that close its cell, so the digits in the bar's width
    // and size don't count. stoi reads "010" as decimal 10.
    std::regex number("(\\d{3,})</font><br><br></th>\r\n");
    for (std::sregex_iterator it(row3_cells.begin(), row3_cells.end(), number);
         it != std::sregex_iterator(); ++it) {
      numbers.push_back(std::stoi((*it)[1]));
    }
    // Each step puts two th cells in row 1, but only the first has a rowspan, so this counts
    // steps. A group that stops at once gives 0 here and an empty list.
    EXPECT_EQ(count_of(row1_cells, "<th rowspan=2 "), numbers.size());
    EXPECT_EQ(count_of(row2_cells, "<th width=16 align=left>"), numbers.size());
    EXPECT_EQ(count_of(row3_cells, "<th colspan=2 "), numbers.size());
    EXPECT_EQ(count_of(row3_cells, "</tr>"), 0u);
    groups.push_back(numbers);
    at = end;
  }
  return groups;
}

std::vector<int> numbers_from(int first, int last) {
  std::vector<int> numbers;
  for (int n = first; n <= last; ++n) numbers.push_back(n);
  return numbers;
}

// Eight-step groups of step numbers from 1 up to `last`.
std::vector<std::vector<int>> full_groups(int last) {
  std::vector<std::vector<int>> groups;
  for (int first = 1; first <= last; first += 8) {
    groups.push_back(numbers_from(first, std::min(first + 7, last)));
  }
  return groups;
}

// Positions count from 0 and the numbers in `groups` from 1, so a marker at position 5 leaves 5 as
// the last number of its group.
struct GridCase {
  const char* title;
  int step_count;
  std::vector<int> empty_positions;  // note byte 0xFF there
  std::vector<std::vector<int>> groups;
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.title; }

class StepGridTest : public testing::TestWithParam<GridCase> {};

TEST_P(StepGridTest, DrawsTheGroupsAndPositionsThatTheRulesGive) {
  const GridCase& c = GetParam();
  // The same count and marks in every part, the last song's last part
  // included, so that a read past a part or the image shows.
  for (int song : {0, 19}) {
    BankBuilder builder;
    builder.song(song).step_count(c.step_count);
    for (int part = 0; part < kPartCount; ++part) {
      // The whole part is filled, past the step count too, so drawing too far would show as extra
      // numbers. The markers must come after this, since they overwrite steps.
      for (int s = 0; s < kStepsPerPart; ++s) {
        builder.song(song).step(part, s, kDrawableStep);
      }
      for (int s : c.empty_positions) {
        builder.song(song).step(part, s, StepWord{kEmptyStepMarker, 0xC0});
      }
    }
    for (int part = 0; part < kPartCount; ++part) {
      EXPECT_EQ(groups_of(grid_of(builder, song, part)), c.groups)
          << "song " << song << " part " << part;
    }
  }
}

// A group opens while its first position is below the count, and draws positions up to and
// including the count. Count 5 therefore draws positions 0 to 5, numbers 1 to 6. Count 8 stops at
// number 8, because position 8 belongs to a group that count 8 does not open; count 9 opens it and
// draws 9 and 10. An empty step ends only its own group, and a group that starts with one still
// has its three rows, without cells.
INSTANTIATE_TEST_SUITE_P(
    Counts, StepGridTest,
    testing::Values(
        GridCase{"zero", 0, {}, {}}, GridCase{"negative", -1, {}, {}},
        GridCase{"most negative", -32768, {}, {}},
        GridCase{"one draws two", 1, {}, {{1, 2}}},
        GridCase{"five draws six", 5, {}, {numbers_from(1, 6)}},
        GridCase{"marker at N", 5, {5}, {numbers_from(1, 5)}},
        GridCase{"eight", 8, {}, {numbers_from(1, 8)}},
        GridCase{"nine", 9, {}, {numbers_from(1, 8), {9, 10}}},
        GridCase{"nine, marker at N", 9, {9}, {numbers_from(1, 8), {9}}},
        GridCase{"nine, marker first", 9, {8}, {numbers_from(1, 8), {}}},
        GridCase{"sixteen", 16, {}, full_groups(16)},
        GridCase{
            "marker in the middle", 16, {3}, {{1, 2, 3}, numbers_from(9, 16)}},
        GridCase{"marker at the start", 8, {0}, {{}}},
        GridCase{"markers start two groups",
                 24,
                 {0, 8},
                 {{}, {}, numbers_from(17, 24)}},
        GridCase{"seventeen", 17, {}, full_groups(18)},
        GridCase{"255", 255, {}, full_groups(256)},
        GridCase{"256", 256, {}, full_groups(256)},
        GridCase{"257 draws what 256 draws", 257, {}, full_groups(256)},
        GridCase{"258", 258, {}, full_groups(256)},
        GridCase{"largest", 32767, {}, full_groups(256)},
        GridCase{"largest with the last step empty",
                 32767,
                 {255},
                 [] {
                   auto groups = full_groups(256);
                   groups.back().pop_back();
                   return groups;
                 }()}),
    [](const testing::TestParamInfo<GridCase>& param) {
      // GoogleTest takes only letters, digits and underscores in these names and wants each one
      // different, so titles must still differ after the replacement.
      std::string name = param.param.title;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

struct CellCase {
  StepWord step;
  std::uint8_t sharp_bits;
  std::uint8_t flat_bits;
  std::string name_cell_utf8;  // after the opening of the row-1 cell
  std::string accidental;
  std::string bar;
};

const std::string kNoOctave =
    "</font></th><th width=16><font size=3>&nbsp;</font></th>";
std::string octave(int number) {
  return "</font></th><th width=16 valign=bottom align=left><font size=3>" +
         std::to_string(number) + "</font></th>";
}
// In a cell 48 wide, a bar of 40 touches one side and leaves 8 free on the other, a bar of 32
// leaves 8 on both, and one of 48 meets its neighbours on either side.
const std::string kBarEnds = "<hr width=40 size=4 noshade align=left>";
const std::string kBarBegins = "<hr width=40 size=4 noshade align=right>";
const std::string kBarOneStep = "<hr width=32 size=4 noshade align=center>";
const std::string kBarGoesOn = "<hr width=48 size=4 noshade align=center>";

void PrintTo(const CellCase& c, std::ostream* os) {
  *os << "note " << int{c.step.note} << " span " << int{c.step.span};
}

class StepCellTest : public testing::TestWithParam<CellCase> {};

TEST_P(StepCellTest, DrawsTheCellsOfTheStep) {
  const CellCase& c = GetParam();
  BankBuilder builder;
  // Step count 1 draws positions 0 and 1; the marker at 1 leaves only 0.
  builder.song(5)
      .step_count(1)
      .key_signature(c.sharp_bits, c.flat_bits)
      .step(1, 0, c.step);
  std::string expected =
      "<tr><th rowspan=2 width=32 valign=bottom align=right><font size=5>" +
      c.name_cell_utf8 + "</tr>\n<tr><th width=16 align=left><font size=3>" +
      c.accidental +
      "</font></th>\n</tr>\n<tr><th colspan=2 width=48 valign=top>"
      "<font size=2>" +
      c.bar + "001</font><br><br></th>\n";
  // The expected text is written in UTF-8 with bare line feeds; sjis_lines makes it CP932 with CR
  // LF, so the comparison is byte for byte.
  EXPECT_EQ(grid_of(builder, 5, 1), sjis_lines(expected));
}

// In the note byte the top three bits are the octave less one, then come a flat bit, a sharp bit
// and three bits of note number: 0xE7 is octave 7 + 1 = 8, number 7, and 0x0B is octave 1, number
// 3 with a sharp. In the span byte 0x80 begins, 0x40 ends and 0xC0 does both, but a low bit set
// beside them makes the step go on, as 0x81 and 0xC1 show.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StepCellTest,
    testing::Values(
        // Notes that begin.
        CellCase{{0x21, 0x80}, 0, 0, "ド" + octave(2), "&nbsp;", kBarBegins},
        CellCase{{0xE7, 0xC0}, 0, 0, "シ" + octave(8), "&nbsp;", kBarOneStep},
        CellCase{{0x0B, 0xC0}, 0, 0, "ミ" + octave(1), "#", kBarOneStep},
        CellCase{{0x17, 0x80}, 0, 0, "シ" + octave(1), "b", kBarBegins},
        CellCase{{0x24, 0xC0}, 0x04, 0, "ﾌｧ" + octave(2), "#", kBarOneStep},
        CellCase{{0x46, 0x80}, 0, 0x08, "ラ" + octave(3), "b", kBarBegins},
        // Note number 0: no name, an octave, no mark from the key.
        CellCase{{0x20, 0xC0}, 0xFF, 0xFF, octave(2), "&nbsp;", kBarOneStep},
        CellCase{{0x28, 0xC0}, 0, 0, octave(2), "#", kBarOneStep},
        // Rests that begin.
        CellCase{
            {0x00, 0x80}, 0xFF, 0xFF, "□" + kNoOctave, "&nbsp;", kBarBegins},
        CellCase{{0x00, 0xC0}, 0, 0, "□" + kNoOctave, "&nbsp;", kBarOneStep},
        // Steps that go on or end, whatever the note byte says.
        CellCase{{0x0B, 0x00}, 0, 0, "-" + kNoOctave, "&nbsp;", kBarGoesOn},
        CellCase{{0x21, 0x20}, 0, 0, "-" + kNoOctave, "&nbsp;", kBarGoesOn},
        CellCase{{0x21, 0x81}, 0x01, 0, "-" + kNoOctave, "&nbsp;", kBarGoesOn},
        CellCase{{0x21, 0xFF}, 0, 0, "-" + kNoOctave, "&nbsp;", kBarGoesOn},
        CellCase{{0x21, 0xC1}, 0, 0, "-" + kNoOctave, "&nbsp;", kBarGoesOn},
        CellCase{{0x00, 0x00}, 0, 0, "-" + kNoOctave, "&nbsp;", kBarGoesOn},
        CellCase{{0x0B, 0x40}, 0, 0, "-" + kNoOctave, "&nbsp;", kBarEnds},
        CellCase{{0x00, 0x40}, 0, 0, "-" + kNoOctave, "&nbsp;", kBarEnds}));

TEST(StepGridNumberingTest, RunsOnAcrossGroupsAndStartsAgainInEachPart) {
  BankBuilder builder;
  // Eight notes of one step and one of two make ten steps, as long as the rest and the single note
  // in the other parts.
  builder.song(2).melody(
      0, "do4:1 re4:1 mi4:1 fa4:1 so4:1 la4:1 si4:1 do5:1 re5:2");
  builder.song(2).melody(1, "r:10");
  builder.song(2).melody(2, "la3:10");
  for (int part = 0; part < kPartCount; ++part) {
    EXPECT_EQ(groups_of(grid_of(builder, 2, part)),
              (std::vector<std::vector<int>>{numbers_from(1, 8), {9, 10}}));
  }
}

}  // namespace
}  // namespace tonbrel
