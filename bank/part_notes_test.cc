/*
 * Checks which notes a part plays by building a bank with chosen steps, running find_part_notes on
 * song 3 and comparing short texts. A table of step sequences covers how notes begin, go on and
 * end. Two further tests cover the limit on a part's steps and the key numbers that note bytes
 * give under various key signatures. All of them go through notes_of, so they share one text form.
 */
#include "bank/part_notes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/bank_builder.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

// The notes of song 3 as note_texts gives them, then "end" and the part's end.
std::vector<std::string> notes_of(const BankBuilder& builder, int part = 0) {
  // The bank and the note list are large fixed arrays, so both live on the heap.
  auto bank = std::make_unique<SongBank>();
  // Copies as many bytes as the bank's image has, so the builder's image must be at least that
  // long.
  std::memcpy(bank->image, builder.image().data(), sizeof(bank->image));
  SongRecord song(*bank, 3);
  auto notes = std::make_unique<PartNotes>();
  find_part_notes(song, part, build_key_signature(song), *notes);
  std::vector<std::string> texts = note_texts(*notes);
  // This text is there even when no note sounds, so the result is never empty and its first
  // element can be read.
  texts.push_back("end " + std::to_string(notes->end));
  return texts;
}

struct StepsCase {
  const char* title;
  // May be less than the steps given, or even negative, to show that the count decides what plays.
  int step_count;
  std::vector<StepWord> steps;  // part 1 from position 0
  // Each note reads as key, onset, plus sign and length: "60 0+3" is key 60 from step 0 for 3
  // steps. The "end" text comes last.
  std::vector<std::string> notes;
};

// GoogleTest finds this by its name and prints the title when a case fails, instead of the raw
// bytes of the struct.
void PrintTo(const StepsCase& c, std::ostream* os) { *os << c.title; }

class PartNotesTest : public testing::TestWithParam<StepsCase> {};

TEST_P(PartNotesTest, PlaysTheStepsAsTheRulesSay) {
  const StepsCase& c = GetParam();
  BankBuilder builder;
  // Set apart from the steps, since the walk takes its length from this count and not from the
  // steps written below.
  builder.song(3).step_count(c.step_count);
  for (std::size_t s = 0; s < c.steps.size(); ++s) {
    builder.song(3).step(0, static_cast<int>(s), c.steps[s]);
  }
  EXPECT_EQ(notes_of(builder), c.notes);
}

// Note bytes: 0x61 do of octave 4 (key 60), 0x62 re4 (62), 0x67 si4 (71).
INSTANTIATE_TEST_SUITE_P(
    Steps, PartNotesTest,
    testing::Values(
        StepsCase{"a held note",
                  3,
                  {{0x61, 0x80}, {0x61, 0x00}, {0x61, 0x40}},
                  {"60 0+3", "end 3"}},
        StepsCase{"one-step notes",
                  2,
                  {{0x61, 0xC0}, {0x62, 0xC0}},
                  {"60 0+1", "62 1+1", "end 2"}},
        StepsCase{"a beginning step ends the note before it",
                  2,
                  {{0x61, 0x80}, {0x62, 0x80}},
                  {"60 0+1", "62 1+1", "end 2"}},
        StepsCase{"rests sound nothing, 0x20 and 0x08 too",
                  4,
                  {{0x61, 0x80}, {0x00, 0xC0}, {0x20, 0x80}, {0x08, 0xC0}},
                  {"60 0+1", "end 4"}},
        StepsCase{"an empty step inside a note ends it",
                  4,
                  {{0x61, 0x80}, {0x61, 0x00}, {0xFF, 0x00}, {0x61, 0x40}},
                  {"60 0+2", "end 4"}},
        StepsCase{"an empty step ends a note whatever its span code",
                  2,
                  {{0x61, 0x80}, {0xFF, 0x80}},
                  {"60 0+1", "end 2"}},
        StepsCase{"0x40 with nothing sounding is silent",
                  3,
                  {{0x61, 0xC0}, {0x61, 0x40}, {0x62, 0x40}},
                  {"60 0+1", "end 3"}},
        StepsCase{"other span codes go on, 0x81 and 0xC1 among them",
                  4,
                  {{0x61, 0x80}, {0x62, 0x81}, {0x67, 0xC1}, {0x62, 0x20}},
                  {"60 0+4", "end 4"}},
        StepsCase{"a note still sounding ends with the part",
                  2,
                  {{0x67, 0x80}, {0x67, 0x00}},
                  {"71 0+2", "end 2"}},
        StepsCase{"no steps", 0, {{0x61, 0xC0}}, {"end 0"}},
        StepsCase{
            "a negative count plays nothing", -1, {{0x61, 0xC0}}, {"end 0"}},
        StepsCase{"only the counted steps play",
                  1,
                  {{0x61, 0x80}, {0x62, 0xC0}},
                  {"60 0+1", "end 1"}}));

TEST(PartNotesTest, PlaysAtMostTheTwoHundredFiftySixStepsOfAPart) {
  struct {
    int step_count;
    int notes;
  } cases[] = {{255, 255}, {256, 256}, {300, 256}, {32767, 256}};
  // The counts lie just below the limit, on it and beyond it; 300 and 32767 must both give 256
  // notes.
  for (const auto& c : cases) {
    BankBuilder builder;
    builder.song(3).step_count(c.step_count);
    // Every step of part 3, the last of the record, begins a one-step note.
    for (int s = 0; s < 256; ++s) builder.song(3).step(2, s, {0x61, 0xC0});
    std::vector<std::string> notes = notes_of(builder, 2);
    // One text more than the notes, for the end. This must stop the test on failure, because the
    // next check indexes by the expected count.
    ASSERT_EQ(notes.size(), c.notes + 1u) << c.step_count;
    // With 256 notes the last text is "60 255+1", so the final step is played too.
    EXPECT_EQ(notes[c.notes - 1], "60 " + std::to_string(c.notes - 1) + "+1");
    EXPECT_EQ(notes.back(), "end " + std::to_string(c.notes));
  }
}

TEST(PartNotesTest, SpellsEachNoteInTheSongsKey) {
  struct {
    std::uint8_t note;
    std::uint8_t sharp_bits;
    std::uint8_t flat_bits;
    // The key is 12 x (octave + 1), plus the note's semitone and its accidental. For 0x11 that is
    // 12 x 2 + 0 - 1 = 23, below do1 though the octave is still 1; for 0xEF it is 12 x 9 + 11 + 1
    // = 120.
    int key;
  } cases[] = {
      {0x61, 0, 0, 60},     // do4
      {0x21, 0, 0, 36},     // do2
      {0x01, 0, 0, 24},     // do1, the lowest octave
      {0xE7, 0, 0, 119},    // si8, the highest
      {0xEF, 0, 0, 120},    // si#8
      {0x09, 0, 0, 25},     // do#1
      {0x11, 0, 0, 23},     // dob1
      {0x64, 0x04, 0, 66},  // fa4 in a key with fa sharp
      {0x67, 0, 0x10, 70},  // si4 in a key with si flat
      {0x77, 0x00, 0x10, 70},
      {0x7F, 0, 0x10, 72},  // si#4: the note's sharp wins over the key
      {0x62, 0x02, 0x01, 63},
  };
  for (const auto& c : cases) {
    BankBuilder builder;
    builder.song(3).key_signature(c.sharp_bits, c.flat_bits).step_count(1);
    // Span code 0xC0 begins and ends the note on this step, so each case expects " 0+1" after the
    // key.
    builder.song(3).step(0, 0, {c.note, 0xC0});
    EXPECT_EQ(notes_of(builder)[0], std::to_string(c.key) + " 0+1")
        << int{c.note};
  }
}

}  // namespace
}  // namespace tonbrel
