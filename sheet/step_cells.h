// The HTML of every kind of step cell, each written once in the order that
// the page shows it, and the tables of whole cells made from them when the
// program is compiled. A step takes three cells: its name and octave in row
// 1, its accidental in row 2, and its bar and step number in row 3.

#ifndef TONBREL_SHEET_STEP_CELLS_H_
#define TONBREL_SHEET_STEP_CELLS_H_

#include <cstdint>
#include <string_view>

#include "bank/pitch.h"
#include "bank/step_marks.h"
#include "bank/words.h"
#include "sheet/crlf_text.h"

namespace tonbrel::step_cells {

inline constexpr std::size_t kNameCellRoom = 144;
inline constexpr std::size_t kAccidentalCellRoom = 64;
inline constexpr std::size_t kBarCellRoom = 128;
inline constexpr int kNoteByteCount = 256;
inline constexpr int kSpanByteCount = 256;

// "&nbsp;", "#" or "b".
constexpr std::string_view accidental_mark(Accidental accidental) {
  constexpr std::string_view kMarks[kAccidentalCount] = {"&nbsp;", "#", "b"};
  return kMarks[static_cast<int>(accidental)];
}

using NameCell = CrLfText<kNameCellRoom>;
using AccidentalCell = CrLfText<kAccidentalCellRoom>;
using BarCell = CrLfText<kBarCellRoom>;

// Row 1, a step that begins a note: its name, and its octave beside it.
consteval NameCell note_cell(int note_number, int octave) {
  const char octave_digit[] = {static_cast<char>('0' + octave)};
  return crlf_text<kNameCellRoom>(
      {"<th rowspan=2 width=32 valign=bottom align=right><font size=5>",
       kNoteNames[note_number],
       "</font></th><th width=16 valign=bottom align=left><font size=3>",
       std::string_view(octave_digit, 1), "</font></th>"});
}

// Row 1, a step that begins a rest: a white square.
inline constexpr NameCell kRestCell = crlf_text<kNameCellRoom>(
    {"<th rowspan=2 width=32 valign=bottom align=right><font size=5>",
     kRestMark, "</font></th><th width=16><font size=3>&nbsp;</font></th>"});

// Row 1, a step that goes on or ends.
inline constexpr NameCell kContinuingCell = crlf_text<kNameCellRoom>(
    {"<th rowspan=2 width=32 valign=bottom align=right><font size=5>-"
     "</font></th><th width=16><font size=3>&nbsp;</font></th>"});

// Row 2.
consteval AccidentalCell accidental_cell(Accidental accidental) {
  return crlf_text<kAccidentalCellRoom>(
      {"<th width=16 align=left><font size=3>", accidental_mark(accidental),
       "</font></th>\n"});
}

// Row 3: the bar, then the step number in three digits.
consteval BarCell bar_cell(std::string_view bar, int step_number) {
  StepNumberDigits digits = step_number_digits(step_number);
  return crlf_text<kBarCellRoom>(
      {"<th colspan=2 width=48 valign=top><font size=2>", bar, digits.text(),
       "</font><br><br></th>\n"});
}

inline constexpr std::string_view kBars[kBarKindCount] = {
    "<hr width=40 size=4 noshade align=left>",
    "<hr width=40 size=4 noshade align=right>",
    "<hr width=32 size=4 noshade align=center>",
    "<hr width=48 size=4 noshade align=center>",
};

struct BarCells {
  consteval BarCells() {
    for (int kind = 0; kind < kBarKindCount; ++kind) {
      for (int number = 1; number <= kStepsPerPart; ++number) {
        by_kind_and_number[kind][number] = bar_cell(kBars[kind], number);
      }
    }
  }
  BarCell by_kind_and_number[kBarKindCount][kStepsPerPart + 1];
};
inline constexpr BarCells kBarCells;

// The row-1 cell of a step that begins with each note byte: a rest for 0,
// else the note's name and octave, whatever its accidental bits.
struct BeginningCells {
  consteval BeginningCells() {
    for (int note = 0; note < kNoteByteCount; ++note) {
      auto byte = static_cast<std::uint8_t>(note);
      by_note[note] = byte == kRestNote
                          ? kRestCell
                          : note_cell(note_number_of(byte), octave_of(byte));
    }
  }
  NameCell by_note[kNoteByteCount];
};
inline constexpr BeginningCells kBeginningCells;

inline constexpr AccidentalCell kAccidentalCells[kAccidentalCount] = {
    accidental_cell(Accidental::None), accidental_cell(Accidental::Sharp),
    accidental_cell(Accidental::Flat)};

}  // namespace tonbrel::step_cells

#endif  // TONBREL_SHEET_STEP_CELLS_H_
