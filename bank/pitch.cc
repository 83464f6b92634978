#include "bank/pitch.h"

namespace tonbrel {

namespace {

// The white keys' note numbers by semitone above do; 0 for a black key.
constexpr int kWhiteNotes[kSemitonesPerOctave] = {kDo, 0,   kRe, 0,   kMi, kFa,
                                                  0,   kSo, 0,   kLa, 0,   kSi};

}  // namespace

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
