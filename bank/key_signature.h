// A song's key signature, from the sharp byte and the flat byte of its
// record: bits 0 to 4 of the sharp byte sharpen do, re, fa, so and la, those
// of the flat byte flatten re, mi, so, la and si; bits 5 to 7 mean nothing.
// Where the two bytes hold exactly the first sharps or the first flats in
// the order of fifths, they form a standard major key signature.

#ifndef TONBREL_BANK_KEY_SIGNATURE_H_
#define TONBREL_BANK_KEY_SIGNATURE_H_

#include <cstdint>
#include <optional>

#include "bank/song_bank.h"

namespace tonbrel {

// One flag for each note number 1 to 7; the flags of slot 0 are never set.
struct KeySignature {
  bool sharp[kNoteNumberSlots] = {};
  bool flat[kNoteNumberSlots] = {};
};

KeySignature build_key_signature(const SongRecord& song);
// The key signature that these key bytes give.
KeySignature key_signature_of(std::uint8_t sharp_bits, std::uint8_t flat_bits);

// The sharps (1 to 5) or flats (-1 to -5) of the standard key signature
// that the key bytes form, or 0 for none; empty when they form none.
std::optional<int> key_signature_fifths(std::uint8_t sharp_bits,
                                        std::uint8_t flat_bits);

inline constexpr int kMostKeyFifths = kKeyBitCount;

// The key bytes of the standard key signature of `fifths` sharps (1 to 5)
// or flats (-1 to -5), or of none (0): key_signature_fifths reads them
// back as `fifths`. REQUIRES: -kMostKeyFifths <= fifths <= kMostKeyFifths.
struct KeyBytes {
  std::uint8_t sharp_bits;
  std::uint8_t flat_bits;
};
KeyBytes key_bytes_of_fifths(int fifths);

}  // namespace tonbrel

#endif  // TONBREL_BANK_KEY_SIGNATURE_H_
