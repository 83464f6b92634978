// The HTML of every kind of a page's step cell, made when the program is
// compiled from the words in bank/, in UTF-8: a name cell for each note
// byte (a rest's mark, or the name and the octave below it), the cell of
// a step that goes on, an accidental cell for each accidental, and a bar
// cell for each kind of bar and step number.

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

consteval NameText name_text(std::uint8_t note) {
  if (note == kRestNote) {
    return room_text<kNameRoom>({"<td>", utf8_word(kRestMark).text(), "</td>"});
  }
  const char octave[] = {static_cast<char>('0' + octave_of(note))};
  return room_text<kNameRoom>(
      {"<td>", utf8_word(kNoteNames[note_number_of(note)]).text(), "<sub>",
       std::string_view(octave, 1), "</sub></td>"});
}

struct NameTexts {
  consteval NameTexts() {
    for (int note = 0; note < kNoteByteCount; ++note) {
      by_note[note] = name_text(static_cast<std::uint8_t>(note));
    }
  }
  NameText by_note[kNoteByteCount];
};
inline constexpr NameTexts kNameTexts;

inline constexpr NameText kGoesOnText = room_text<kNameRoom>({"<td>-</td>"});

inline constexpr AccidentalText kAccidentalTexts[kAccidentalCount] = {
    room_text<kAccidentalRoom>({"<td></td>"}),
    room_text<kAccidentalRoom>({"<td>#</td>"}),
    room_text<kAccidentalRoom>({"<td>b</td>"})};

inline constexpr std::string_view kBarClasses[kBarKindCount] = {
    "ending", "beginning", "one-step", "continuing"};

consteval BarText bar_text(int kind, int step_number) {
  StepNumberDigits digits = step_number_digits(step_number);
  return room_text<kBarRoom>(
      {"<td><hr class=\"", kBarClasses[kind], "\">", digits.text(), "</td>"});
}

struct BarTexts {
  consteval BarTexts() {
    for (int kind = 0; kind < kBarKindCount; ++kind) {
      for (int number = 1; number <= kStepsPerPart; ++number) {
        by_kind_and_number[kind][number] = bar_text(kind, number);
      }
    }
  }
  BarText by_kind_and_number[kBarKindCount][kStepsPerPart + 1];
};
inline constexpr BarTexts kBarTexts;

}  // namespace tonbrel::step_texts

#endif  // TONBREL_PAGE_STEP_TEXTS_H_
