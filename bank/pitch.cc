#include "bank/pitch.h"

namespace tonbrel {

namespace {

// The semitone of do, re, mi, fa, so, la and si above do.
constexpr int kSemitones[kNoteNumberSlots] = {0, 0, 2, 4, 5, 7, 9, 11};

}  // namespace

int key_number(const SpelledPitch& pitch) {
  return kSemitonesPerOctave * (pitch.octave + 1) +
         kSemitones[pitch.note_number] + semitone_shift(pitch.accidental);
}

}  // namespace tonbrel
