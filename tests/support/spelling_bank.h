// A bank whose songs hold every case of spelling and of bar lines that a
// score must get right: notes sharpened or flattened past a letter (E#, B#,
// Cb, Fb), key flats and key sharps, a note's own flat under a key sharp,
// a key that is no standard signature, notes and rests across bar lines,
// a low part, and a tempo code that the table lacks.

#ifndef TONBREL_TESTS_SUPPORT_SPELLING_BANK_H_
#define TONBREL_TESTS_SUPPORT_SPELLING_BANK_H_

#include "tests/support/bank_builder.h"

namespace tonbrel {

inline BankBuilder spelling_bank() {
  constexpr int kKnownTempo = 12;
  constexpr int kUnknownTempo = 7;
  BankBuilder bank;
  bank.song(0)
      .name("Past the letters")
      .tempo_code(kKnownTempo)
      .melody(0,
              "mi#4:1 si#4:1 dob5:1 fab4:1 | mi#4:1 mi4:1 mi4:2 | "
              "dob5:1 do5:1 si#3:1 do4:1")
      .melody(1, "fa3:1 fab3:1 fab3:1 fa3:1 | mi#2:4");
  bank.song(1)
      .name("Key flat si")
      .tempo_code(kKnownTempo)
      .key_signature(0, key_bit(kFlatKeyNotes, kSi))
      .melody(0, "si4:1 si#4:1 si4:1 sib4:1 | si5:2 mi4:2 | si#4:4");
  bank.song(2)
      .name("Key sharp fa")
      .tempo_code(kKnownTempo)
      .key_signature(key_bit(kSharpKeyNotes, kFa), 0)
      .melody(0, "fa4:1 fab4:1 fa#4:1 mi4:1 | fab5:2 so4:2");
  bank.song(3)
      .name("No standard key")
      .tempo_code(kKnownTempo)
      .key_signature(key_bit(kSharpKeyNotes, kDo), key_bit(kFlatKeyNotes, kSi))
      .melody(0, "do4:1 re4:1 si4:1 do4:1 | si4:1 do5:3");
  bank.song(4)
      .name("Across the bars")
      .tempo_code(kKnownTempo)
      .melody(0, "do4:6 r:3 re4:7 mi4:1 r:1 fa4:5")
      .melody(1, "r:5 so4:11")
      .melody(2, "la4:3");
  bank.song(5)
      .name("Low")
      .tempo_code(kUnknownTempo)
      .melody(0, "do3:1 re3:1 mi3:1 fa5:1 | so2:4")
      .melody(1, "do4:2 si3:2 | do4:4");
  return bank;
}

}  // namespace tonbrel

#endif  // TONBREL_TESTS_SUPPORT_SPELLING_BANK_H_
