#include "bank/step_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bank/key_signature.h"
#include "bank/part_notes.h"
#include "bank/tempo.h"
#include "bank/volume.h"
#include "tests/support/bank_builder.h"
#include "tests/support/hostile_banks.h"
#include "tests/support/largest_bank.h"
#include "tests/support/test_support.h"

namespace tonbrel {

bool operator==(const StepWord& a, const StepWord& b) {
  return a.note == b.note && a.span == b.span;
}

namespace {

std::vector<StepWord> written(const std::vector<WrittenNote>& notes, int end) {
  auto part = std::make_unique<PartSteps>();
  write_part_steps(notes.data(), static_cast<int>(notes.size()), end, *part);
  return {part->steps, part->steps + kStepsPerPart};
}

// The part's step words as the demo bank writes them: the words of
// `start`, and empty-step markers after them.
std::vector<StepWord> part_of(std::vector<StepWord> start) {
  start.resize(kStepsPerPart, StepWord{kEmptyStepMarker, 0});
  return start;
}

constexpr std::uint8_t kDo4 = 0x61;
constexpr std::uint8_t kMi4 = 0x63;

TEST(WritePartStepsTest, WritesNotesAndRestsFromStepZeroToTheEnd) {
  // A rest before the first note, a one-step note, a rest between, a
  // longer note and a rest up to the end.
  EXPECT_EQ(written({{2, 1, kDo4}, {4, 3, kMi4}}, 9),
            part_of({{kRestNote, 0x80},
                     {kRestNote, 0x40},
                     {kDo4, 0xC0},
                     {kRestNote, 0xC0},
                     {kMi4, 0x80},
                     {kMi4, 0x00},
                     {kMi4, 0x40},
                     {kRestNote, 0x80},
                     {kRestNote, 0x40}}));
  EXPECT_EQ(written({{0, 2, kDo4}}, 2), part_of({{kDo4, 0x80}, {kDo4, 0x40}}));
  EXPECT_EQ(written({{0, 256, kDo4}}, 256).back(), (StepWord{kDo4, 0x40}));
  EXPECT_EQ(written({}, 64), part_of({}));
}

// The notes that a part plays, spelled as note bytes under the song's key,
// as the part writer takes them.
std::vector<WrittenNote> notes_to_write(const SongRecord& song, int part,
                                        PartNotes& notes) {
  KeySignature key = build_key_signature(song);
  find_part_notes(song, part, key, notes);
  std::vector<WrittenNote> written_notes;
  for (int i = 0; i < notes.count; ++i) {
    const PlayedNote& note = notes.notes[i];
    std::optional<std::uint8_t> byte = note_byte_of(note.pitch, key);
    EXPECT_TRUE(byte.has_value());
    written_notes.push_back({note.onset, note.length, byte.value_or(0)});
  }
  return written_notes;
}

// The demo bank is written as the part writer writes: writing the notes
// that its parts play gives back its steps.
TEST(WritePartStepsTest, GivesBackTheStepsOfTheDemoBank) {
  TempDir dir;
  auto demo = std::make_unique<SongBank>();
  BankLoadResult load = load_song_bank(dir.demo_bank().c_str(), *demo);
  ASSERT_EQ(load.error, BankLoadError::None);
  close_file(load.file);
  auto notes = std::make_unique<PartNotes>();
  for (int k = 0; k < kSongCount; ++k) {
    SongRecord song(*demo, k);
    for (int part = 0; part < kPartCount; ++part) {
      std::vector<StepWord> steps;
      for (int s = 0; s < kStepsPerPart; ++s) {
        steps.push_back(song.step(part, s));
      }
      std::vector<WrittenNote> part_notes = notes_to_write(song, part, *notes);
      std::vector<StepWord> again = written(part_notes, notes->end);
      auto differ = std::mismatch(steps.begin(), steps.end(), again.begin());
      EXPECT_EQ(differ.first, steps.end())
          << "song " << k << " part " << part << " step "
          << differ.first - steps.begin();
    }
  }
}

// Banks that are written otherwise, with bytes that carry both a sharp
// and a flat, notes broken by empty steps: what is written plays the same
// notes.
TEST(WritePartStepsTest, PlaysTheNotesOfAnyBankAgain) {
  std::vector<BankBuilder> banks = {largest_bank(), random_notes_bank(1)};
  for (const HostileBank& hostile : hostile_banks())
    banks.push_back(hostile.bank);
  auto notes = std::make_unique<PartNotes>();
  auto again = std::make_unique<PartNotes>();
  for (const BankBuilder& builder : banks) {
    auto bank = builder.song_bank();
    for (int k = 0; k < kSongCount; ++k) {
      SongRecord song(*bank, k);
      BankBuilder rewritten = builder;
      for (int part = 0; part < kPartCount; ++part) {
        std::vector<WrittenNote> part_notes =
            notes_to_write(song, part, *notes);
        std::vector<StepWord> steps = written(part_notes, notes->end);
        for (int s = 0; s < kStepsPerPart; ++s) {
          rewritten.song(k).step(part, s, steps[s]);
        }
      }
      auto rewritten_bank = rewritten.song_bank();
      SongRecord rewritten_song(*rewritten_bank, k);
      KeySignature key = build_key_signature(song);
      for (int part = 0; part < kPartCount; ++part) {
        find_part_notes(song, part, key, *notes);
        find_part_notes(rewritten_song, part, key, *again);
        ASSERT_EQ(again->count, notes->count) << "song " << k;
        for (int i = 0; i < notes->count; ++i) {
          EXPECT_EQ(again->notes[i].key, notes->notes[i].key);
          EXPECT_EQ(again->notes[i].onset, notes->notes[i].onset);
          EXPECT_EQ(again->notes[i].length, notes->notes[i].length);
        }
      }
    }
  }
}

struct SpellingCase {
  int fifths;
  SpelledPitch pitch;
  std::optional<std::uint8_t> note;
};

TEST(NoteByteOfTest, CarriesOnlyWhatTheKeyDoesNotGive) {
  const SpellingCase kCases[] = {
      {0, {kDo, 4, Accidental::None}, 0x61},
      {0, {kDo, 1, Accidental::Sharp}, 0x09},
      {0, {kSi, 8, Accidental::Flat}, 0xF7},
      {1, {kFa, 4, Accidental::Sharp}, 0x64},         // the key's sharp
      {1, {kFa, 4, Accidental::None}, std::nullopt},  // a natural on fa
      {1, {kFa, 4, Accidental::Flat}, std::nullopt},  // a flat on a sharp
      {1, {kDo, 4, Accidental::Sharp}, 0x69},
      {-1, {kSi, 3, Accidental::Flat}, 0x47},   // the key's flat
      {-1, {kSi, 3, Accidental::Sharp}, 0x4F},  // a sharp wins over it
      {-1, {kSi, 3, Accidental::None}, std::nullopt},
      {-2, {kMi, 5, Accidental::Flat}, 0x83},
  };
  for (const SpellingCase& c : kCases) {
    KeyBytes bytes = key_bytes_of_fifths(c.fifths);
    KeySignature key = key_signature_of(bytes.sharp_bits, bytes.flat_bits);
    EXPECT_EQ(note_byte_of(c.pitch, key), c.note)
        << c.fifths << " fifths, note " << c.pitch.note_number;
  }
}

TEST(KeyBytesOfFifthsTest, AreReadBackAsTheSameKey) {
  for (int fifths = -kMostKeyFifths; fifths <= kMostKeyFifths; ++fifths) {
    KeyBytes bytes = key_bytes_of_fifths(fifths);
    EXPECT_EQ(key_signature_fifths(bytes.sharp_bits, bytes.flat_bits), fifths);
  }
  EXPECT_EQ(key_bytes_of_fifths(2).sharp_bits, 0x05);  // fa and do
  EXPECT_EQ(key_bytes_of_fifths(-2).flat_bits, 0x12);  // si and mi
}

TEST(NearestTempoTest, TakesTheRowNearestByRatio) {
  struct Case {
    double bpm;
    int code;
    double ratio;
  };
  const Case kCases[] = {{120, 12, 126.0 / 120}, {240, 8, 240.0 / 188},
                         {60, 18, 84.0 / 60},    {108, 14, 1},
                         {101, 14, 108.0 / 101}, {97, 16, 97.0 / 94},
                         {170, 8, 188.0 / 170}};
  for (const Case& c : kCases) {
    NearestTempo nearest = nearest_tempo(c.bpm);
    EXPECT_EQ(nearest.row.code, c.code) << c.bpm;
    EXPECT_DOUBLE_EQ(nearest.ratio, c.ratio) << c.bpm;
  }
}

TEST(NearestVolumeCodeTest, TakesTheNearestVelocityAndTheLouderOfTwo) {
  const double kVelocity[] = {127, 100, 90, 89, 80, 70, 69, 60, 1};
  const int kCode[] = {1, 1, 1, 2, 2, 2, 3, 3, 3};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(nearest_volume_code(kVelocity[i]), kCode[i]) << kVelocity[i];
  }
}

}  // namespace
}  // namespace tonbrel
