#include "bank/step_words.h"

namespace tonbrel {

namespace {

std::uint8_t span_of(int step_in_note, int length) {
  if (length == 1) return kNoteBeginsAndEnds;
  if (step_in_note == 0) return kNoteBeginsAndGoesOn;
  return step_in_note == length - 1 ? kNoteEnds : kNoteGoesOn;
}

// Writes one note or rest from `at`; returns the step after it.
int write_steps(int at, int length, std::uint8_t note, PartSteps& part) {
  for (int step = 0; step < length; ++step) {
    part.steps[at + step] = StepWord{note, span_of(step, length)};
  }
  return at + length;
}

}  // namespace

void write_part_steps(const WrittenNote* notes, int count, int end,
                      PartSteps& part) {
  for (StepWord& step : part.steps) step = StepWord{kEmptyStepMarker, 0};
  if (count == 0) return;
  int at = 0;
  for (int i = 0; i < count; ++i) {
    if (notes[i].onset > at) {
      at = write_steps(at, notes[i].onset - at, kRestNote, part);
    }
    at = write_steps(at, notes[i].length, notes[i].note, part);
  }
  if (end > at) write_steps(at, end - at, kRestNote, part);
}

std::optional<std::uint8_t> note_byte_of(const SpelledPitch& pitch,
                                         const KeySignature& key) {
  bool key_sharp = key.sharp[pitch.note_number];
  bool key_flat = key.flat[pitch.note_number];
  std::uint8_t bits = 0;
  switch (pitch.accidental) {
    case Accidental::None:
      if (key_sharp || key_flat) return std::nullopt;
      break;
    case Accidental::Sharp:
      if (!key_sharp) bits = kSharpBit;
      break;
    case Accidental::Flat:
      if (key_sharp) return std::nullopt;
      if (!key_flat) bits = kFlatBit;
      break;
  }
  return static_cast<std::uint8_t>((pitch.octave - kLowestOctave)
                                       << kOctaveShift |
                                   bits | pitch.note_number);
}

}  // namespace tonbrel
