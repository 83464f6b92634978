// What a score sheet marks for each step of a part, whatever draws it: the
// steps go in groups of eight; a group runs to the first position past the
// step count, bounded to the part's 256 steps, or stops at a step whose
// note byte is the empty-step marker. A step that begins a note or a rest
// shows its name (a rest its mark), one that does not shows "-"; a step
// that begins a note shows the note's accidental; and every step shows a
// bar, by its span code, under its step number (from 1).

#ifndef TONBREL_BANK_STEP_MARKS_H_
#define TONBREL_BANK_STEP_MARKS_H_

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "bank/bank_format.h"
#include "bank/song_bank.h"

namespace tonbrel {

inline constexpr int kGroupSize = 8;

// The bar under a step: where the note ends, begins, both, or neither.
enum BarKind { kEndingBar, kBeginningBar, kOneStepBar, kContinuingBar };
inline constexpr int kBarKindCount = 4;

constexpr BarKind bar_kind_of(std::uint8_t span) {
  switch (span) {
    case kNoteEnds:
      return kEndingBar;
    case kNoteBeginsAndGoesOn:
      return kBeginningBar;
    case kNoteBeginsAndEnds:
      return kOneStepBar;
    default:
      return kContinuingBar;
  }
}

// The position past the last that the group from `first` may draw.
// REQUIRES: step_count is bounded, as bounded_step_count gives it.
constexpr int group_end(int first, int step_count) {
  return std::min(first + kGroupSize, step_count + 1);
}

constexpr bool ends_group(std::uint8_t note) {
  return note == kEmptyStepMarker;
}

// Calls `each(step, position)` for every step that the group from `first`
// draws, in order, and returns how many it drew.
// REQUIRES: 0 <= part < kPartCount; step_count as for group_end.
template <class Each>
int for_each_group_step(const SongRecord& song, int part, int first,
                        int step_count, Each each) {
  int end = group_end(first, step_count);
  int position = first;
  for (; position < end; ++position) {
    StepWord step = song.step(part, position);
    if (ends_group(step.note)) break;
    each(step, position);
  }
  return position - first;
}

// A step's number as a sheet shows it: three digits, from 001.
struct StepNumberDigits {
  char digits[3];
  constexpr std::string_view text() const { return {digits, sizeof(digits)}; }
};

constexpr StepNumberDigits step_number_digits(int step_number) {
  constexpr int kBase = 10;
  return {{static_cast<char>('0' + step_number / (kBase * kBase)),
           static_cast<char>('0' + step_number / kBase % kBase),
           static_cast<char>('0' + step_number % kBase)}};
}

// Whether the step shows an accidental (the note's own or the key's).
constexpr bool shows_accidental(std::uint8_t note, std::uint8_t span) {
  return note != kRestNote && span_begins_note(span);
}

}  // namespace tonbrel

#endif  // TONBREL_BANK_STEP_MARKS_H_
