/*
 * Turns a song's two key bytes into flags for each note, and converts between those bytes and a
 * signed count of fifths. Two tables made at compile time hold the key byte for 0 to 5 sharps and
 * for 0 to 5 flats. One direction searches them and the other indexes them, so the two cannot
 * disagree. Flags come out of any bit pattern, a count only out of one that a table holds.
 */
#include "bank/key_signature.h"

namespace tonbrel {

namespace {

// The notes that the key bytes add, one by one, in the order of fifths.
constexpr NoteNumber kSharpsInOrder[kKeyBitCount] = {kFa, kDo, kSo, kRe, kLa};
constexpr NoteNumber kFlatsInOrder[kKeyBitCount] = {kSi, kMi, kLa, kRe, kSo};
constexpr std::uint8_t kKeyBits = (1u << kKeyBitCount) - 1;

void set_flags(std::uint8_t key_bits, const NoteNumber (&notes)[kKeyBitCount],
               bool (&flags)[kNoteNumberSlots]) {
  for (int bit = 0; bit < kKeyBitCount; ++bit) {
    if (key_bits & (1u << bit)) flags[notes[bit]] = true;
  }
}

// The key byte that holds the first 0 to 5 notes of an order of fifths.
struct FifthsBytes {
  std::uint8_t by_count[kKeyBitCount + 1];
};

// Each entry adds one note's bit to the entry before it. For the sharps, fa is bit 2 and do is bit
// 0, so the bytes run 0x00, 0x04, 0x05, 0x0D, 0x0F, 0x1F.
consteval FifthsBytes fifths_bytes(
    const NoteNumber (&order)[kKeyBitCount],
    const NoteNumber (&bit_notes)[kKeyBitCount]) {
  FifthsBytes bytes = {};
  for (int count = 1; count <= kKeyBitCount; ++count) {
    bytes.by_count[count] = static_cast<std::uint8_t>(
        bytes.by_count[count - 1] | key_bit(bit_notes, order[count - 1]));
  }
  return bytes;
}

constexpr FifthsBytes kSharpKeys = fifths_bytes(kSharpsInOrder, kSharpKeyNotes);
constexpr FifthsBytes kFlatKeys = fifths_bytes(kFlatsInOrder, kFlatKeyNotes);

std::optional<int> count_of_fifths(const FifthsBytes& keys, std::uint8_t bits) {
  for (int count = 0; count <= kKeyBitCount; ++count) {
    if (keys.by_count[count] == bits) return count;
  }
  return std::nullopt;
}

}  // namespace

KeySignature key_signature_of(std::uint8_t sharp_bits, std::uint8_t flat_bits) {
  KeySignature key;
  set_flags(sharp_bits, kSharpKeyNotes, key.sharp);
  set_flags(flat_bits, kFlatKeyNotes, key.flat);
  return key;
}

KeySignature build_key_signature(const SongRecord& song) {
  return key_signature_of(song.sharp_bits(), song.flat_bits());
}

std::optional<int> key_signature_fifths(std::uint8_t sharp_bits,
                                        std::uint8_t flat_bits) {
  sharp_bits &= kKeyBits;
  flat_bits &= kKeyBits;
  // Two empty bytes also come this way and match entry 0, which gives 0 fifths.
  if (flat_bits == 0) {
    return count_of_fifths(kSharpKeys, sharp_bits);
  }
  if (sharp_bits != 0) return std::nullopt;
  std::optional<int> flats = count_of_fifths(kFlatKeys, flat_bits);
  return flats ? std::optional<int>(-*flats) : std::nullopt;
}

KeyBytes key_bytes_of_fifths(int fifths) {
  if (fifths >= 0) return KeyBytes{kSharpKeys.by_count[fifths], 0};
  // For -2 this takes entry 2 of the flats, si and mi: 0x10 | 0x02 = 0x12.
  return KeyBytes{0, kFlatKeys.by_count[-fifths]};
}

}  // namespace tonbrel
