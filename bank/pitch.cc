#include "bank/pitch.h"

namespace tonbrel {

namespace {

// The semitone of do, re, mi, fa, so, la and si above do.
constexpr int kSemitones[kNoteNumberSlots] = {0, 0, 2, 4, 5, 7, 9, 11};
// The white keys' note numbers by semitone above do; 0 for a black key.
constexpr int kWhiteNotes[kSemitonesPerOctave] = {kDo, 0,   kRe, 0,   kMi, kFa,
                                                  0,   kSo, 0,   kLa, 0,   kSi};

}  // namespace

int key_number(const SpelledPitch& pitch) {
  return kSemitonesPerOctave * (pitch.octave + 1) +
         kSemitones[pitch.note_number] + semitone_shift(pitch.accidental);
}

// A key below 0 is in an octave below -1.
SpelledPitch spell_key_number(int key, bool flats) {
  int semitone =
      (key % kSemitonesPerOctave + kSemitonesPerOctave) % kSemitonesPerOctave;
  int octave = (key - semitone) / kSemitonesPerOctave - 1;
  if (kWhiteNotes[semitone] != 0) {
    return SpelledPitch{kWhiteNotes[semitone], octave, Accidental::None};
  }
  return flats
             ? SpelledPitch{kWhiteNotes[semitone + 1], octave, Accidental::Flat}
             : SpelledPitch{kWhiteNotes[semitone - 1], octave,
                            Accidental::Sharp};
}

}  // namespace tonbrel
