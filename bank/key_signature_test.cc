/*
 * Checks the flags and the count of fifths against key bytes written out by hand, calling the
 * functions that take bytes, so that no song record is needed.
 */
#include "bank/key_signature.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/support/bank_builder.h"

namespace tonbrel {
namespace {

struct KeyCase {
  std::uint8_t sharp_bits;
  std::uint8_t flat_bits;
  const char* sharpened;  // note numbers 1 to 7 with a sharp flag
  const char* flattened;
};

// The same bit names different notes in the two bytes: bit 0 sharpens do, note 1, but flattens re,
// note 2. The 0xE0 row shows that bits 5 to 7 set no flag.
TEST(BuildKeySignatureTest, MapsEachBitToItsNote) {
  KeyCase cases[] = {
      {0x00, 0x00, "", ""},           {0x01, 0x01, "1", "2"},
      {0x02, 0x02, "2", "3"},         {0x04, 0x04, "4", "5"},
      {0x08, 0x08, "5", "6"},         {0x10, 0x10, "6", "7"},
      {0x1F, 0x1F, "12456", "23567"}, {0xE0, 0xE0, "", ""},
      {0xFF, 0x00, "12456", ""},
  };
  for (const KeyCase& c : cases) {
    KeySignature key = key_signature_of(c.sharp_bits, c.flat_bits);
    std::string sharpened, flattened;
    // Starts at slot 0, so that a flag set there by mistake would add a "0" and fail the
    // comparison.
    for (int n = 0; n < kNoteNumberSlots; ++n) {
      if (key.sharp[n]) sharpened += static_cast<char>('0' + n);
      if (key.flat[n]) flattened += static_cast<char>('0' + n);
    }
    // As an int the byte prints as a number; a std::uint8_t would print as a character.
    EXPECT_EQ(sharpened, c.sharpened) << int{c.sharp_bits};
    EXPECT_EQ(flattened, c.flattened) << int{c.flat_bits};
  }
}

// 0x0D holds do, fa and so, the first three sharps, hence 3; 0x08 holds so without the fa and do
// that come before it, hence no count.
TEST(KeySignatureFifthsTest, NamesOnlyTheMajorKeys) {
  struct {
    std::uint8_t sharp_bits;
    std::uint8_t flat_bits;
    std::optional<int> fifths;
  } cases[] = {
      {0x00, 0x00, 0},
      {0x04, 0x00, 1},
      {0x05, 0x00, 2},
      {0x0D, 0x00, 3},
      {0x0F, 0x00, 4},
      {0x1F, 0x00, 5},
      {0x00, 0x10, -1},
      {0x00, 0x12, -2},
      {0x00, 0x1A, -3},
      {0x00, 0x1B, -4},
      {0x00, 0x1F, -5},
      // Bits 5 to 7 do not count.
      {0xE4, 0xE0, 1},
      {0xE0, 0xF0, -1},
      // Not a major key: sharps out of order, or sharps with flats.
      {0x01, 0x00, std::nullopt},
      {0x08, 0x00, std::nullopt},
      {0x00, 0x02, std::nullopt},
      {0x04, 0x10, std::nullopt},
      {0x00, 0x11, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(key_signature_fifths(c.sharp_bits, c.flat_bits), c.fifths)
        << int{c.sharp_bits} << " " << int{c.flat_bits};
  }
}

}  // namespace
}  // namespace tonbrel
