// Writing a part's steps as the demo bank writes them: the other way of
// the walk in part_notes.h. From step 0 on, each note and each rest takes
// its steps: a one-step note or rest one step with span code 0xC0; a longer
// one 0x80 on its first step, 0x00 on those between and 0x40 on its last.
// A rest is the note byte 0x00, and every silence before the part's end is
// one rest. The steps from the end on, and every step of a part with no
// note, are empty-step markers. A note byte carries only the sharp or the
// flat that the song's key does not give.

#ifndef TONBREL_BANK_STEP_WORDS_H_
#define TONBREL_BANK_STEP_WORDS_H_

#include <cstdint>
#include <optional>

#include "bank/bank_format.h"
#include "bank/pitch.h"
#include "bank/song_bank.h"

namespace tonbrel {

struct WrittenNote {
  int onset;          // the step on which it begins
  int length;         // in steps, at least 1
  std::uint8_t note;  // its note byte
};

struct PartSteps {
  StepWord steps[kStepsPerPart];
};

// The span code of step `step_in_note` of a note or rest of `length`
// steps. REQUIRES: 0 <= step_in_note < length.
constexpr std::uint8_t span_of(int step_in_note, int length) {
  if (length == 1) return kNoteBeginsAndEnds;
  if (step_in_note == 0) return kNoteBeginsAndGoesOn;
  return step_in_note == length - 1 ? kNoteEnds : kNoteGoesOn;
}

// REQUIRES: the notes in time order, none overlapping another, each at
// least one step long and ending by `end`; 0 <= end <= kStepsPerPart.
void write_part_steps(const WrittenNote* notes, int count, int end,
                      PartSteps& part);

// The note byte that spells `pitch` under `key`, or empty where the key's
// rule cannot spell it: a natural on a note that the key alters, or a flat
// on a note that it sharpens. REQUIRES: pitch.note_number is 1 to 7 and
// pitch.octave 1 to 8.
constexpr std::optional<std::uint8_t> note_byte_of(const SpelledPitch& pitch,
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

// The note byte of a note written as `written` that sounds its key under
// `key`: its own spelling where the key's rule can spell it, else the
// first of the key's spellings (the natural or sharp one, or with `flats`
// the flat one, then the other), the sharp of the note below and the flat
// of the note above that the rule can spell in octaves 1 to 8; empty
// where none can. REQUIRES: written.note_number is 1 to 7.
std::optional<std::uint8_t> spell_note_byte(const SpelledPitch& written,
                                            const KeySignature& key,
                                            bool flats);

}  // namespace tonbrel

#endif  // TONBREL_BANK_STEP_WORDS_H_
