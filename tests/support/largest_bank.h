// The largest sheet a bank can hold: every song's three parts drawn to 256
// steps, every step beginning a note with an accidental; and a bank of as
// many notes chosen at random.

#ifndef TONBREL_TESTS_SUPPORT_LARGEST_BANK_H_
#define TONBREL_TESTS_SUPPORT_LARGEST_BANK_H_

#include <random>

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

// Every song with `step_count` steps of one-step notes in each part, each
// with a random note number 1 to 7, octave 1 to 8 and sharp, flat or
// neither, under a key that sharpens do and flattens si.
inline BankBuilder random_notes_bank(unsigned seed,
                                     int step_count = kStepsPerPart) {
  constexpr std::uint8_t kAccidentals[] = {0, kSharpBit, kFlatBit};
  std::mt19937 random(seed);
  auto pick = [&random](int count) {
    return static_cast<int>(random() % count);
  };
  BankBuilder bank;
  for (int k = 0; k < kSongCount; ++k) {
    SongBuilder song = bank.song(k);
    song.name("Random notes").tempo_code(8).step_count(step_count);
    song.key_signature(key_bit(kSharpKeyNotes, kDo),
                       key_bit(kFlatKeyNotes, kSi));
    for (int part = 0; part < kPartCount; ++part) {
      song.volume_code(part, part + 1);
      for (int s = 0; s < kStepsPerPart; ++s) {
        std::uint8_t note = note_byte(pick(kSi) + 1, pick(kHighestOctave) + 1,
                                      kAccidentals[pick(3)]);
        song.step(part, s, StepWord{note, kNoteBeginsAndEnds});
      }
    }
  }
  return bank;
}

}  // namespace tonbrel

#endif  // TONBREL_TESTS_SUPPORT_LARGEST_BANK_H_
