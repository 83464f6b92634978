#include "bank/pitch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "bank/words.h"
#include "tests/support/bank_builder.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

struct PitchCase {
  std::uint8_t note;
  std::uint8_t sharp_bits;
  std::uint8_t flat_bits;
  const char* name_utf8;
  int octave;
  const char* accidental;
};

void PrintTo(const PitchCase& c, std::ostream* os) {
  *os << "note " << int{c.note} << " sharps " << int{c.sharp_bits} << " flats "
      << int{c.flat_bits};
}

const char* accidental_text(Accidental accidental) {
  switch (accidental) {
    case Accidental::Sharp:
      return "#";
    case Accidental::Flat:
      return "b";
    default:
      return "";
  }
}

class SpellPitchTest : public testing::TestWithParam<PitchCase> {};

TEST_P(SpellPitchTest, NamesTheNoteItsOctaveAndItsAccidental) {
  const PitchCase& c = GetParam();
  SpelledPitch pitch =
      spell_pitch(c.note, key_signature_of(c.sharp_bits, c.flat_bits));
  EXPECT_EQ(std::string(kNoteNames[pitch.note_number]), to_cp932(c.name_utf8));
  EXPECT_EQ(pitch.octave, c.octave);
  EXPECT_EQ(accidental_text(pitch.accidental), c.accidental);
}

INSTANTIATE_TEST_SUITE_P(
    NoteBytes, SpellPitchTest,
    testing::Values(
        // Every name, from the low three bits alone.
        PitchCase{0x01, 0, 0, "ド", 1, ""}, PitchCase{0x02, 0, 0, "レ", 1, ""},
        PitchCase{0x03, 0, 0, "ミ", 1, ""}, PitchCase{0x04, 0, 0, "ﾌｧ", 1, ""},
        PitchCase{0x05, 0, 0, "ソ", 1, ""}, PitchCase{0x06, 0, 0, "ラ", 1, ""},
        PitchCase{0x07, 0, 0, "シ", 1, ""},
        // Octave from the top three bits, plus one.
        PitchCase{0x21, 0, 0, "ド", 2, ""}, PitchCase{0xE7, 0, 0, "シ", 8, ""},
        PitchCase{0x84, 0, 0, "ﾌｧ", 5, ""},
        // The note's own bits.
        PitchCase{0x0B, 0, 0, "ミ", 1, "#"},
        PitchCase{0x13, 0, 0, "ミ", 1, "b"},
        PitchCase{0x1B, 0, 0, "ミ", 1, "#"},
        // The key signature: a sharp wins over any flat.
        PitchCase{0x01, 0x01, 0, "ド", 1, "#"},
        PitchCase{0x11, 0x01, 0, "ド", 1, "#"},
        PitchCase{0x02, 0x01, 0, "レ", 1, ""},
        PitchCase{0x07, 0, 0x10, "シ", 1, "b"},
        PitchCase{0x0F, 0, 0x10, "シ", 1, "#"},
        PitchCase{0x06, 0x10, 0x08, "ラ", 1, "#"},
        PitchCase{0x02, 0x02, 0x01, "レ", 1, "#"},
        PitchCase{0x05, 0, 0x04, "ソ", 1, "b"},
        // Key bits 5 to 7 mean nothing.
        PitchCase{0x01, 0xE0, 0xE0, "ド", 1, ""},
        PitchCase{0x07, 0xE0, 0xE0, "シ", 1, ""},
        // Note number 0 names nothing and takes nothing from the key.
        PitchCase{0x20, 0xFF, 0xFF, "", 2, ""},
        PitchCase{0x10, 0xFF, 0xFF, "", 1, "b"},
        PitchCase{0x08, 0, 0, "", 1, "#"}));

// The key of every note number and accidental in one octave, and the
// octaves around it.
TEST(KeyNumberTest, GivesEachNoteItsSemitone) {
  const int kNaturals[] = {60, 62, 64, 65, 67, 69, 71};  // do4 to si4
  for (int number = 1; number <= 7; ++number) {
    int natural = kNaturals[number - 1];
    EXPECT_EQ(key_number({number, 4, Accidental::None}), natural) << number;
    EXPECT_EQ(key_number({number, 4, Accidental::Sharp}), natural + 1);
    EXPECT_EQ(key_number({number, 4, Accidental::Flat}), natural - 1);
    EXPECT_EQ(key_number({number, 1, Accidental::None}), natural - 36);
    EXPECT_EQ(key_number({number, 8, Accidental::None}), natural + 48);
  }
}

// A key number's spellings: its white note, or the sharp of the note
// below or the flat of the note above, in the octave that holds it.
TEST(SpellKeyNumberTest, SpellsWhiteNotesAndBothSidesOfBlackOnes) {
  struct Row {
    int key;
    bool flats;
    SpelledPitch pitch;
  };
  for (const Row& row : {Row{60, false, {kDo, 4, Accidental::None}},
                         Row{61, false, {kDo, 4, Accidental::Sharp}},
                         Row{61, true, {kRe, 4, Accidental::Flat}},
                         Row{70, true, {kSi, 4, Accidental::Flat}},
                         Row{71, true, {kSi, 4, Accidental::None}},
                         Row{72, true, {kDo, 5, Accidental::None}},
                         Row{11, false, {kSi, -1, Accidental::None}},
                         Row{-1, false, {kSi, -2, Accidental::None}}}) {
    SpelledPitch pitch = spell_key_number(row.key, row.flats);
    EXPECT_EQ(pitch.note_number, row.pitch.note_number) << row.key;
    EXPECT_EQ(pitch.octave, row.pitch.octave) << row.key;
    EXPECT_EQ(pitch.accidental, row.pitch.accidental) << row.key;
  }
}

}  // namespace
}  // namespace tonbrel
