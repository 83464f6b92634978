// The edits against the format itself: each edit of a bank full of noise
// must give exactly the bytes that the record's layout says, at literal
// offsets, and leave every other byte of the image as it was.

#include "bank/song_edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bank/note_text.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

// The record of song k starts here; the fields' offsets follow.
constexpr std::size_t record(int song) { return 32 + 1684 * song; }
constexpr std::size_t step_at(int song, int part, int step) {
  return record(song) + 144 + 512 * part + 2 * step;
}

// A bank of noise with the signature, and song 3 written as a melody in
// C: do4:2 mi4 r fa#4, step count 5.
std::unique_ptr<SongBank> noisy_bank(unsigned seed = 7) {
  auto bank = std::make_unique<SongBank>();
  std::mt19937 random(seed);
  for (unsigned char& byte : bank->image) {
    byte = static_cast<unsigned char>(random());
  }
  const unsigned char signature[] = {0xC3, 0xDE, 0xB0, 0xC0,
                                     0xD8, 0xDD, 0xB8, 0x00};
  std::memcpy(bank->image, signature, sizeof(signature));
  unsigned char* song = bank->image + record(3);
  song[140] = 0;  // no key
  song[141] = 0;
  song[132] = 5;
  song[133] = 0;
  const unsigned char steps[] = {0x61, 0x80, 0x61, 0x40, 0x63,
                                 0xC0, 0x00, 0xC0, 0x6C, 0xC0};
  for (int part = 0; part < 3; ++part) {
    for (int step = 0; step < 256; ++step) {
      song[144 + 512 * part + 2 * step] = 0xFF;
      song[144 + 512 * part + 2 * step + 1] = 0x00;
    }
  }
  std::memcpy(song + 144, steps, sizeof(steps));
  return bank;
}

using Changes = std::map<std::size_t, unsigned char>;

// The offsets where `after` differs from `before`, with their new bytes.
Changes changes_between(const SongBank& before, const SongBank& after) {
  Changes changes;
  for (std::size_t i = 0; i < kBankSize; ++i) {
    if (before.image[i] != after.image[i]) changes[i] = after.image[i];
  }
  return changes;
}

// The bytes at `offset` on, as changes, where they differ from `bank`'s.
void expect_bytes(Changes& changes, const SongBank& bank, std::size_t offset,
                  const std::vector<unsigned char>& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bank.image[offset + i] != bytes[i]) changes[offset + i] = bytes[i];
  }
}

// A row's name as a test's: letters and digits, the rest as '_'.
template <class Case>
std::string name_of_case(const testing::TestParamInfo<Case>& row) {
  std::string name = row.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

struct FieldCase {
  const char* name;
  std::function<Problem(SongBank&)> edit;
  // The bytes that the edit must write, by offset.
  std::vector<std::pair<std::size_t, std::vector<unsigned char>>> bytes;
  std::string_view problem;  // the refusal's words, empty for none
  int step = -1;             // of the problem, -1 where it names none
};

Problem done() { return {}; }

std::vector<unsigned char> name_field(const std::string& bytes) {
  std::vector<unsigned char> field(96, 0);
  std::memcpy(field.data(), bytes.data(), bytes.size());
  return field;
}

// Four C4s and then an E4, from step 0 of part 1 of song 3.
Problem set_notes(SongBank& bank, const char* text, int part = 0) {
  PartEntries entries;
  Problem read = read_note_text(text, bank, 3, entries);
  if (!read.ok()) return read;
  return set_part(bank, 3, part, entries);
}

const std::vector<FieldCase>& field_cases() {
  static const std::vector<FieldCase> cases = {
      {"name in ASCII",
       [](SongBank& b) { return set_song_name(b, 3, "Sakura"), done(); },
       {{record(3) + 4, name_field("Sakura")}}},
      {"name in Japanese",
       [](SongBank& b) { return set_song_name(b, 3, "さくら"), done(); },
       {{record(3) + 4, name_field(to_cp932("さくら"))}}},
      {"name of 95 bytes fits with its NUL",
       [](SongBank& b) {
         return set_song_name(b, 3, std::string(95, 'a')), done();
       },
       {{record(3) + 4, name_field(std::string(95, 'a'))}}},
      {"name cut before the character that does not fit",
       [](SongBank& b) {
         return set_song_name(b, 3, std::string(93, 'a') + "ああ"), done();
       },
       {{record(3) + 4, name_field(std::string(93, 'a') + to_cp932("あ"))}}},
      {"tempo by code",
       [](SongBank& b) { return set_tempo_code(b, 3, 14); },
       {{record(3) + 100, {14}}}},
      {"tempo code off the table",
       [](SongBank& b) { return set_tempo_code(b, 3, 13); },
       {},
       kNotTempoCode},
      {"tempo by beats a minute, nearest",
       [](SongBank& b) {
         NearestTempo nearest;
         return set_tempo_speed(b, 3, 100, nearest);
       },
       {{record(3) + 100, {16}}}},
      {"tempo of no speed",
       [](SongBank& b) {
         NearestTempo nearest;
         return set_tempo_speed(b, 3, 0, nearest);
       },
       {},
       kNotTempoSpeed},
      {"tempo below no speed",
       [](SongBank& b) {
         NearestTempo nearest;
         return set_tempo_speed(b, 3, -1, nearest);
       },
       {},
       kNotTempoSpeed},
      {"tempo faster than any",
       [](SongBank& b) {
         NearestTempo nearest;
         return set_tempo_speed(b, 3, 1e9, nearest);
       },
       {},
       kNotTempoSpeed},
      {"tone",
       [](SongBank& b) { return set_tone(b, 3, 1, 1); },
       {{record(3) + 112, {1}}, {record(3) + 116, {1}}}},
      {"tone past C",
       [](SongBank& b) { return set_tone(b, 3, 2, 1); },
       {},
       kNotToneSelectors},
      {"tone below A",
       [](SongBank& b) { return set_tone(b, 3, -1, 1); },
       {},
       kNotToneSelectors},
      {"tone B below A",
       [](SongBank& b) { return set_tone(b, 3, 0, -1); },
       {},
       kNotToneSelectors},
      {"volume of part 2",
       [](SongBank& b) { return set_volume(b, 3, 1, 3); },
       {{record(3) + 1681, {3}}}},
      {"volume code 4",
       [](SongBank& b) { return set_volume(b, 3, 2, 4); },
       {},
       kNotVolumeCode},
      {"step count",
       [](SongBank& b) { return set_step_count(b, 3, 300 - 44); },
       {{record(3) + 132, {0x00, 0x01}}}},
      {"step count at the last note's end",
       [](SongBank& b) { return set_step_count(b, 3, 5); },
       {}},
      {"step count before the last note's end",
       [](SongBank& b) { return set_step_count(b, 3, 4); },
       {},
       kStepCountCutsNote,
       4},
      {"step count below 0",
       [](SongBank& b) { return set_step_count(b, 3, -1); },
       {},
       kNotStepCount},
      {"step count past a part",
       [](SongBank& b) { return set_step_count(b, 3, 257); },
       {},
       kNotStepCount},
      // G major: fa# is fa with no bit; the key bytes say so-fa of the
      // order of sharps, bit 2 (fa) of the sharp byte.
      {"key of one sharp respells fa#",
       [](SongBank& b) { return set_key(b, 3, 1); },
       {{record(3) + 140, {0x04, 0x00}}, {step_at(3, 0, 4), {0x64}}}},
      // F major: si is flattened by the key, which none of these notes is.
      {"key of one flat",
       [](SongBank& b) { return set_key(b, 3, -1); },
       {{record(3) + 140, {0x00, 0x10}}}},
      // Five flats flatten re, which a written re4 then cannot be.
      {"key that cannot spell a note",
       [](SongBank& b) {
         set_notes(b, "do4 re4");
         return set_key(b, 3, -5);
       },
       {{step_at(3, 0, 0),
         {0x61, 0xC0, 0x62, 0xC0, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}}},
       kKeyCannotSpell,
       1},
      {"key of six sharps",
       [](SongBank& b) { return set_key(b, 3, 6); },
       {},
       kNotKeyFifths},
  };
  return cases;
}

class FieldEditTest : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldEditTest, WritesItsBytesAndNoOthers) {
  const FieldCase& c = GetParam();
  auto before = noisy_bank();
  auto bank = std::make_unique<SongBank>(*before);
  Problem result = c.edit(*bank);
  EXPECT_EQ(result.text, c.problem);
  if (!c.problem.empty()) {
    EXPECT_EQ(result.step, c.step);
  }
  Changes expected;
  for (const auto& [offset, bytes] : c.bytes) {
    expect_bytes(expected, *before, offset, bytes);
  }
  EXPECT_EQ(changes_between(*before, *bank), expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldEditTest,
                         testing::ValuesIn(field_cases()),
                         name_of_case<FieldCase>);

// Part 1 of song 3 holds do4:2 mi4 r fa#4 (steps 0 to 4).
struct NoteCase {
  const char* name;
  std::function<Problem(SongBank&)> edit;
  std::vector<unsigned char> part;  // part 1's words from step 0 on
  int step_count;
  std::string_view problem;  // the refusal's words, empty for none
  int step = -1;             // of the problem, -1 where it names none
};

std::string repeated(const std::string& word, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += word + " ";
  return text;
}

PartEntry note(std::uint8_t byte, int length) {
  return PartEntry{EntryKind::Note, length, byte, 0};
}

const std::vector<NoteCase>& note_cases() {
  static const std::vector<NoteCase> cases = {
      {"notes from text",
       [](SongBank& b) { return set_notes(b, "C4:2 r re#4"); },
       {0x61, 0x80, 0x61, 0x40, 0x00, 0xC0, 0x6A, 0xC0, 0xFF, 0x00},
       5},
      {"notes past the step count grow it",
       [](SongBank& b) { return set_notes(b, "so4:8 la4"); },
       {0x65, 0x80, 0x65, 0x00, 0x65, 0x00, 0x65, 0x00, 0x65, 0x00, 0x65, 0x00,
        0x65, 0x00, 0x65, 0x40, 0x66, 0xC0},
       9},
      {"insert before the note that holds the step",
       [](SongBank& b) { return insert_entry(b, 3, 0, 1, note(0x62, 1)); },
       {0x62, 0xC0, 0x61, 0x80, 0x61, 0x40, 0x63, 0xC0, 0x00, 0xC0, 0x6C, 0xC0},
       6},
      {"insert past the end after a rest",
       [](SongBank& b) { return insert_entry(b, 3, 0, 7, note(0x62, 2)); },
       {0x61, 0x80, 0x61, 0x40, 0x63, 0xC0, 0x00, 0xC0, 0x6C, 0xC0, 0x00, 0x80,
        0x00, 0x40, 0x62, 0x80, 0x62, 0x40},
       9},
      {"replace with a longer note",
       [](SongBank& b) { return replace_entry(b, 3, 0, 2, note(0x64, 2)); },
       {0x61, 0x80, 0x61, 0x40, 0x64, 0x80, 0x64, 0x40, 0x00, 0xC0, 0x6C, 0xC0},
       6},
      {"insert at the end, with no rest before it",
       [](SongBank& b) { return insert_entry(b, 3, 0, 5, note(0x62, 1)); },
       {0x61, 0x80, 0x61, 0x40, 0x63, 0xC0, 0x00, 0xC0, 0x6C, 0xC0, 0x62, 0xC0},
       6},
      {"replace past the end puts the note there",
       [](SongBank& b) { return replace_entry(b, 3, 0, 6, note(0x62, 1)); },
       {0x61, 0x80, 0x61, 0x40, 0x63, 0xC0, 0x00, 0xC0, 0x6C, 0xC0, 0x00, 0xC0,
        0x62, 0xC0},
       7},
      // A part that already passed its count and now ends earlier keeps
      // the count.
      {"a shorter part keeps a count that it passes",
       [](SongBank& b) {
         b.image[record(3) + 132] = 2;
         return delete_entry(b, 3, 0, 0);
       },
       {0x63, 0xC0, 0x00, 0xC0, 0x6C, 0xC0, 0xFF, 0x00},
       2},
      {"delete the rest",
       [](SongBank& b) { return delete_entry(b, 3, 0, 3); },
       {0x61, 0x80, 0x61, 0x40, 0x63, 0xC0, 0x6C, 0xC0, 0xFF, 0x00},
       5},
      {"delete past the end",
       [](SongBank& b) { return delete_entry(b, 3, 0, 5); },
       {0x61, 0x80, 0x61, 0x40, 0x63, 0xC0, 0x00, 0xC0, 0x6C, 0xC0},
       5,
       kNoEntry,
       5},
      {"insert into a full part",
       [](SongBank& b) {
         set_notes(b, "do4:255");
         return insert_entry(b, 3, 0, 0, note(0x62, 2));
       },
       {0x61, 0x80, 0x61, 0x00},
       255,
       kPartFull,
       2},
      {"insert into a part of 256 notes",
       [](SongBank& b) {
         set_notes(b, repeated("do4", 256).c_str());
         return insert_entry(b, 3, 0, 0, note(0x62, 1));
       },
       {0x61, 0xC0, 0x61, 0xC0},
       256,
       kPartFull,
       0},
      {"insert past a part of 255 notes, with no room for the rest",
       [](SongBank& b) {
         set_notes(b, repeated("do4", 255).c_str());
         return insert_entry(b, 3, 0, 256, note(0x62, 1));
       },
       {0x61, 0xC0, 0x61, 0xC0},
       255,
       kPartFull,
       256},
      {"text past 256 steps",
       [](SongBank& b) { return set_notes(b, "do4:250 re4:7"); },
       {0x61, 0x80, 0x61, 0x40},
       5,
       kPartFull,
       250},
      // Five flats flatten re: a D4 has no spelling, a C#4 is reb4.
      {"a note that the key cannot spell",
       [](SongBank& b) {
         set_key(b, 3, -5);
         return set_notes(b, "C#4 D4");
       },
       {0x61, 0x80, 0x61, 0x40},
       5,
       kNoteCannotSpell,
       1},
      {"a sharp that the key gives",
       [](SongBank& b) {
         set_key(b, 3, 1);
         return set_notes(b, "fa#4 F4");
       },
       // fa# is fa under the key, F natural only mi#.
       {0x64, 0xC0, 0x6B, 0xC0, 0xFF, 0x00},
       5},
  };
  return cases;
}

class NoteEditTest : public testing::TestWithParam<NoteCase> {};

TEST_P(NoteEditTest, WritesThePartsWordsAndItsCount) {
  const NoteCase& c = GetParam();
  auto bank = noisy_bank();
  Problem result = c.edit(*bank);
  EXPECT_EQ(result.text, c.problem);
  if (!c.problem.empty()) {
    EXPECT_EQ(result.step, c.step);
  }
  std::vector<unsigned char> part(
      bank->image + step_at(3, 0, 0),
      bank->image + step_at(3, 0, 0) + c.part.size());
  EXPECT_EQ(part, c.part);
  EXPECT_EQ(bank->image[record(3) + 132] | bank->image[record(3) + 133] << 8,
            c.step_count);
}

INSTANTIATE_TEST_SUITE_P(Notes, NoteEditTest, testing::ValuesIn(note_cases()),
                         name_of_case<NoteCase>);

// An edit of part 1 leaves parts 2 and 3, the other songs and the bytes
// that no field names as they were.
TEST(NoteEditTest, TouchesOnlyItsPartAndCount) {
  auto before = noisy_bank();
  auto bank = std::make_unique<SongBank>(*before);
  ASSERT_TRUE(set_notes(*bank, "do4:300", 1).text == kNotNoteLength);
  ASSERT_TRUE(set_notes(*bank, "so4:8 la4", 1).ok());
  for (auto [offset, byte] : changes_between(*before, *bank)) {
    bool in_part = offset >= step_at(3, 1, 0) && offset < step_at(3, 2, 0);
    bool in_count = offset == record(3) + 132 || offset == record(3) + 133;
    EXPECT_TRUE(in_part || in_count) << "offset " << offset;
  }
}

TEST(SlotEditTest, MovesWholeRecords) {
  auto before = noisy_bank();
  auto bank = std::make_unique<SongBank>(*before);
  auto record_of = [](const SongBank& b, int song) {
    return std::string(reinterpret_cast<const char*>(b.image + record(song)),
                       1684);
  };
  std::string empty(1684, '\0');
  for (int step = 0; step < 768; ++step) empty[144 + 2 * step] = '\xFF';

  swap_songs(*bank, 3, 19);
  EXPECT_EQ(record_of(*bank, 19), record_of(*before, 3));
  EXPECT_EQ(record_of(*bank, 3), record_of(*before, 19));
  move_song(*bank, 19, 0);
  EXPECT_EQ(record_of(*bank, 0), record_of(*before, 3));
  EXPECT_EQ(record_of(*bank, 19), empty);
  auto friends = noisy_bank(11);
  copy_song(*friends, 5, *bank, 7);
  EXPECT_EQ(record_of(*bank, 7), record_of(*friends, 5));
  clear_song(*bank, 7);
  EXPECT_EQ(record_of(*bank, 7), empty);
  move_song(*bank, 0, 0);
  swap_songs(*bank, 0, 0);
  EXPECT_EQ(record_of(*bank, 0), record_of(*before, 3));
  // The header and the songs that no edit named.
  EXPECT_EQ(std::memcmp(bank->image, before->image, 32), 0);
  for (int song : {1, 2, 4, 5, 6, 8, 18}) {
    EXPECT_EQ(record_of(*bank, song), record_of(*before, song)) << song;
  }
}

TEST(EditRefusalTest, NamesPartsAndStepsFromOne) {
  CapturedOutput out;
  write_problem(edit_refusal(kKeyCannotSpell, 0, 11), out.writer());
  Problem no_note = edit_refusal(kNotNoteText);
  no_note.quoted = "H4";
  write_problem(no_note, out.writer());
  EXPECT_EQ(out.text(),
            "the key cannot spell the note at part 1, step 12"
            "a note is C to B or do to si, then # or b, then the octave 1 to "
            "8, then :N for N steps; a rest is r or r:N; a step word is x "
            "then two hexadecimal digits, /, and two more: not \"H4\"");
}

// A typed note, spelled under the song's key: the page's way in.
TEST(NoteEntryTest, SpellsUnderTheSongsKey) {
  auto bank = noisy_bank();
  ASSERT_TRUE(set_key(*bank, 3, 2).ok());
  PartEntry entry;
  ASSERT_TRUE(
      note_entry(*bank, 3, {kDo, 4, Accidental::Sharp}, 3, 0, entry).ok());
  EXPECT_EQ(entry.note, 0x61);  // the key gives do's sharp
  EXPECT_EQ(entry.length, 3);
  ASSERT_TRUE(
      note_entry(*bank, 3, {kDo, 4, Accidental::None}, 1, 0, entry).ok());
  EXPECT_EQ(entry.note, 0x4F);  // si#3: octave field 2, sharp, si
  EXPECT_EQ(note_entry(*bank, 3, {kDo, 1, Accidental::None}, 1, 9, entry).text,
            kNoteCannotSpell);  // si#0 is below octave 1
  EXPECT_EQ(note_entry(*bank, 3, {kRe, 4, Accidental::None}, 0, 9, entry).text,
            kNotNoteLength);
}

TEST(NameEditTest, SaysWhatItChanged) {
  auto bank = noisy_bank();
  NameEdit fits = set_song_name(*bank, 0, "さくら?");
  EXPECT_FALSE(fits.lacking);
  EXPECT_FALSE(fits.cut);
  NameEdit lacking = set_song_name(*bank, 0, "a\U0001F3B5b");
  EXPECT_TRUE(lacking.lacking);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bank->image + record(0) + 4)),
            "a?b");
  EXPECT_TRUE(set_song_name(*bank, 0, std::string(96, 'a')).cut);
}

}  // namespace
}  // namespace tonbrel
