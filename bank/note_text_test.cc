// The text of a part's notes: each word read to its step words as the
// format lays them out, each refusal with its word and step, and the text
// that a part is written as read back to the part's very bytes, for the
// steps that no writer makes too.

#include "bank/note_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/bank_builder.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

constexpr int kSong = 2;
constexpr std::size_t kPartOne = 32 + 1684 * kSong + 144;

// A bank whose song 2 has the key of `fifths`, with its part 1 set from
// `text`; the words that part 1 then holds, up to the first empty step.
struct TextRead {
  Problem result;
  std::vector<unsigned char> words;
};

TextRead read_text(const char* text, int fifths = 0) {
  auto bank = BankBuilder().song_bank();
  set_key(*bank, kSong, fifths);
  PartEntries entries;
  TextRead read = {read_note_text(text, *bank, kSong, entries), {}};
  if (read.result.ok()) set_part(*bank, kSong, 0, entries);
  std::size_t end = kPartOne + 512;
  while (end > kPartOne && bank->image[end - 2] == 0xFF &&
         bank->image[end - 1] == 0) {
    end -= 2;
  }
  for (std::size_t at = kPartOne; at < end; at += 2) {
    read.words.push_back(bank->image[at]);
    read.words.push_back(bank->image[at + 1]);
  }
  return read;
}

struct WordCase {
  const char* text;
  std::vector<unsigned char> words;
  int fifths = 0;
};

class NoteTextWordTest : public testing::TestWithParam<WordCase> {};

TEST_P(NoteTextWordTest, GivesTheStepWords) {
  TextRead read = read_text(GetParam().text, GetParam().fifths);
  ASSERT_TRUE(read.result.ok());
  EXPECT_EQ(read.words, GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Words, NoteTextWordTest,
    testing::Values(
        // do of octave 4: field 3, note 1.
        WordCase{"C4", {0x61, 0xC0}}, WordCase{"do4", {0x61, 0xC0}},
        WordCase{"re4 mi4:3", {0x62, 0xC0, 0x63, 0x80, 0x63, 0x00, 0x63, 0x40}},
        WordCase{"Bb3 sib3 C#8 do1",
                 {0x57, 0xC0, 0x57, 0xC0, 0xE9, 0xC0, 0x01, 0xC0}},
        WordCase{"r r:2 re4", {0x00, 0xC0, 0x00, 0x80, 0x00, 0x40, 0x62, 0xC0}},
        WordCase{"x21/80 xFF/C0 x00/00", {0x21, 0x80, 0xFF, 0xC0, 0x00, 0x00}},
        WordCase{"  do4\r\n\tre4 ", {0x61, 0xC0, 0x62, 0xC0}},
        // Under one sharp, fa# is fa itself and F is mi#.
        WordCase{"F#4 F4", {0x64, 0xC0, 0x6B, 0xC0}, 1},
        // A sharp wins over the key's flat: re# under five flats.
        WordCase{"re#4", {0x6A, 0xC0}, -5},
        // Under one flat, Bb is si itself; A# keeps its own spelling.
        WordCase{"Bb4 A#4", {0x67, 0xC0, 0x6E, 0xC0}, -1}));

struct RefusalCase {
  const char* text;
  std::string_view problem;
  int step;
  std::string word;
  int fifths = 0;
};

class NoteTextRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(NoteTextRefusalTest, NamesTheWordAndStep) {
  const RefusalCase& c = GetParam();
  TextRead read = read_text(c.text, c.fifths);
  EXPECT_EQ(read.result.text, c.problem);
  EXPECT_EQ(read.result.step, c.step);
  EXPECT_EQ(std::string(read.result.quoted), c.word);
  EXPECT_TRUE(read.words.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, NoteTextRefusalTest,
    testing::Values(RefusalCase{"do4 H4", kNotNoteText, 1, "H4"},
                    RefusalCase{"c4", kNotNoteText, 0, "c4"},
                    RefusalCase{"Do4", kNotNoteText, 0, "Do4"},
                    RefusalCase{"do9", kNotNoteText, 0, "do9"},
                    RefusalCase{"do0", kNotNoteText, 0, "do0"},
                    RefusalCase{"do", kNotNoteText, 0, "do"},
                    RefusalCase{"do#", kNotNoteText, 0, "do#"},
                    RefusalCase{"do4:", kNotNoteText, 0, "do4:"},
                    RefusalCase{"do4:2x", kNotNoteText, 0, "do4:2x"},
                    RefusalCase{"do4x", kNotNoteText, 0, "do4x"},
                    RefusalCase{"r:-1", kNotNoteText, 0, "r:-1"},
                    RefusalCase{"rest", kNotNoteText, 0, "rest"},
                    RefusalCase{"x1/80", kNotNoteText, 0, "x1/80"},
                    RefusalCase{"x21-80", kNotNoteText, 0, "x21-80"},
                    RefusalCase{"xg1/80", kNotNoteText, 0, "xg1/80"},
                    RefusalCase{"x21/8g", kNotNoteText, 0, "x21/8g"},
                    RefusalCase{"H", kNotNoteText, 0, "H"},
                    RefusalCase{"d", kNotNoteText, 0, "d"},
                    RefusalCase{"do4:0", kNotNoteLength, 0, ""},
                    RefusalCase{"r:257", kNotNoteLength, 0, ""},
                    RefusalCase{"r:99999999999", kNotNoteLength, 0, ""},
                    RefusalCase{"r:255 re4 mi4", kPartFull, 256, ""},
                    RefusalCase{"do4 D4", kNoteCannotSpell, 1, "", -5}));

std::string written_text(const SongBank& bank, int song, int part) {
  PartEntries entries;
  read_part_entries(SongRecord(bank, song), part, entries);
  CapturedOutput out;
  write_note_text(entries, SongRecord(bank, song), out.writer());
  return out.text();
}

TEST(NoteTextWriteTest, WritesSolfegeAndTheStepsThatNoNoteSays) {
  BankBuilder builder;
  // Under one sharp, the bank's fa is fa#.
  builder.song(0).key_signature(0x04, 0).melody(0, "so4:2 fa4:1 r:3 do5:1");
  // A note byte with the sharp that the key already gives, a note that
  // begins nowhere, and an empty step before the end.
  builder.song(0).step(1, 0, {0x6C, 0xC0}).step(1, 1, {0x61, 0x00});
  builder.song(0).step(1, 2, {0xFF, 0x00}).step(1, 3, {0x62, 0xC0});
  auto bank = builder.song_bank();
  EXPECT_EQ(written_text(*bank, 0, 0), "so4:2 fa#4 r:3 do5");
  EXPECT_EQ(written_text(*bank, 0, 1), "x6c/c0 x61/00 xff/00 re4");
  EXPECT_EQ(written_text(*bank, 0, 2), "");
}

TEST(NoteTextWriteTest, ReadsBackToTheVeryBytes) {
  auto bank = BankBuilder().song_bank();
  std::mt19937 random(20261225);
  for (int round = 0; round < 200; ++round) {
    unsigned char* song = bank->image + 32 + 1684 * kSong;
    for (int at = 132; at < 1680; ++at) {
      song[at] = static_cast<unsigned char>(random());
    }
    // Runs of a note, so that notes of several steps come up too.
    for (int at = 144; at + 4 <= 1680; at += 4) {
      if (random() % 2) song[at + 2] = song[at];
    }
    auto before = std::make_unique<SongBank>(*bank);
    for (int part = 0; part < 3; ++part) {
      std::string text = written_text(*bank, kSong, part);
      PartEntries entries;
      ASSERT_TRUE(read_note_text(text, *bank, kSong, entries).ok()) << text;
      ASSERT_TRUE(set_part(*bank, kSong, part, entries).ok());
    }
    ASSERT_EQ(std::memcmp(before->image, bank->image, kBankSize), 0);
  }
}

}  // namespace
}  // namespace tonbrel
