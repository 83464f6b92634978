// The HTML of every kind of a page's step cell, made when the program is
// compiled from the words in bank/, in UTF-8: a name cell for each note
// byte (a rest's mark, or the name and the octave below it), the cell of
// a step that goes on, an accidental cell for each accidental, and a bar
// cell for each kind of bar and step number. The printable page's cells
// are a table's; the web page's view puts the same texts in boxes.

#ifndef TONBREL_PAGE_STEP_TEXTS_H_
#define TONBREL_PAGE_STEP_TEXTS_H_

#include <cstdint>
#include <string_view>

#include "bank/cp932.h"
#include "bank/pitch.h"
#include "bank/step_marks.h"
#include "bank/words.h"
#include "util/room_text.h"

namespace tonbrel::step_texts {

inline constexpr std::size_t kNameRoom = 48;
inline constexpr std::size_t kAccidentalRoom = 16;
inline constexpr std::size_t kBarRoom = 48;
inline constexpr int kNoteByteCount = 256;

using NameText = RoomText<kNameRoom>;
using AccidentalText = RoomText<kAccidentalRoom>;
using BarText = RoomText<kBarRoom>;

// How a cell opens and closes, and how a bar cell opens before its class
// and after it.
struct CellMarkup {
  std::string_view open;
  std::string_view close;
  std::string_view bar_open;
  std::string_view bar_class_close;
};
inline constexpr CellMarkup kTableCell = {"<td>", "</td>", "<td><hr class=\"",
                                          "\">"};
inline constexpr CellMarkup kBoxCell = {"<span>", "</span>", "<span class=\"",
                                        "\">"};

inline constexpr std::string_view kBarClasses[kBarKindCount] = {
    "ending", "beginning", "one-step", "continuing"};

consteval NameText name_text(const CellMarkup& cell, std::uint8_t note) {
  if (note == kRestNote) {
    return room_text<kNameRoom>(
        {cell.open, utf8_word(kRestMark).text(), cell.close});
  }
  const char octave[] = {static_cast<char>('0' + octave_of(note))};
  return room_text<kNameRoom>(
      {cell.open, utf8_word(kNoteNames[note_number_of(note)]).text(), "<sub>",
       std::string_view(octave, 1), "</sub>", cell.close});
}

consteval BarText bar_text(const CellMarkup& cell, int kind, int step_number) {
  StepNumberDigits digits = step_number_digits(step_number);
  return room_text<kBarRoom>({cell.bar_open, kBarClasses[kind],
                              cell.bar_class_close, digits.text(), cell.close});
}

// Every cell text in one markup.
struct StepTexts {
  consteval explicit StepTexts(const CellMarkup& cell) {
    for (int note = 0; note < kNoteByteCount; ++note) {
      names[note] = name_text(cell, static_cast<std::uint8_t>(note));
    }
    goes_on = room_text<kNameRoom>({cell.open, "-", cell.close});
    constexpr std::string_view kMarks[kAccidentalCount] = {"", "#", "b"};
    for (int i = 0; i < kAccidentalCount; ++i) {
      accidentals[i] =
          room_text<kAccidentalRoom>({cell.open, kMarks[i], cell.close});
    }
    for (int kind = 0; kind < kBarKindCount; ++kind) {
      for (int number = 1; number <= kStepsPerPart; ++number) {
        bars[kind][number] = bar_text(cell, kind, number);
      }
    }
  }
  NameText names[kNoteByteCount];
  NameText goes_on;
  AccidentalText accidentals[kAccidentalCount];
  BarText bars[kBarKindCount][kStepsPerPart + 1];
};
inline constexpr StepTexts kTableTexts(kTableCell);
inline constexpr StepTexts kBoxTexts(kBoxCell);

}  // namespace tonbrel::step_texts

#endif  // TONBREL_PAGE_STEP_TEXTS_H_
