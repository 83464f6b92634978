// The largest sheet a bank can hold: every song's three parts drawn to 256
// steps, every step beginning a note with an accidental.

#ifndef TONBREL_TESTS_SUPPORT_LARGEST_BANK_H_
#define TONBREL_TESTS_SUPPORT_LARGEST_BANK_H_

#include "tests/support/bank_builder.h"

namespace tonbrel {

// Every song with `step_count` steps of one-step sharp notes in each part.
inline BankBuilder largest_bank(int step_count = kStepsPerPart) {
  BankBuilder bank;
  for (int k = 0; k < kSongCount; ++k) {
    SongBuilder song = bank.song(k);
    song.name("Largest sheet").tempo_code(8).step_count(step_count);
    for (int part = 0; part < kPartCount; ++part) {
      song.volume_code(part, part + 1);
      for (int s = 0; s < kStepsPerPart; ++s) {
        std::uint8_t note =
            note_byte(s % kSi + 1, s % kHighestOctave + 1, kSharpBit);
        song.step(part, s, StepWord{note, kNoteBeginsAndEnds});
      }
    }
  }
  return bank;
}

}  // namespace tonbrel

#endif  // TONBREL_TESTS_SUPPORT_LARGEST_BANK_H_
