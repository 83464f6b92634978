#include "midi/song_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/support/bank_builder.h"

namespace tonbrel {
namespace {

TEST(MicrosecondsPerBeatTest, RoundsSixtyMillionOverTheTablesBpm) {
  struct {
    int tempo_code;
    std::uint32_t microseconds;
  } cases[] = {{18, 714286}, {16, 638298}, {14, 555556}, {12, 476190},
               {10, 400000}, {8, 319149},  {9, 500000},  {-128, 500000}};
  for (const auto& c : cases) {
    EXPECT_EQ(microseconds_per_beat(c.tempo_code), c.microseconds)
        << c.tempo_code;
  }
}

std::string file_of(const BankBuilder& builder, int song_index) {
  auto bank = std::make_unique<SongBank>();
  std::memcpy(bank->image, builder.image().data(), sizeof(bank->image));
  auto file = std::make_unique<MidiBytes>();
  build_song_file(SongRecord(*bank, song_index), *file);
  return std::string(file->bytes());
}

// Every byte of a small song, written out from the file format by hand.
TEST(BuildSongFileTest, WritesTheWholeFileOfASmallSong) {
  BankBuilder builder;
  builder.song(2)
      .name("A\nb")
      .tempo_code(10)
      .key_signature(0x04, 0)
      .volume_code(0, 3)
      .step_count(2)
      .step(0, 0, {0x64, 0xC0})   // fa4, sharp from the key: 66
      .step(1, 1, {0x61, 0x80});  // do4 in part 2, from the second step
  std::string expected(
      "MThd\0\0\0\6\0\1\0\4\1\xE0"
      // Conductor: name, tempo 400000, 4/4, G major, end at 960.
      "MTrk\0\0\0\x21"
      "\0\xFF\x03\x03"
      "A\nb"
      "\0\xFF\x51\x03\x06\x1A\x80"
      "\0\xFF\x58\x04\x04\x02\x18\x08"
      "\0\xFF\x59\x02\x01\x00"
      "\x87\x40\xFF\x2F\x00"
      // Part 1: fa#4 for one step at velocity 60.
      "MTrk\0\0\0\x18"
      "\0\xFF\x03\x06Part 1"
      "\0\x90\x42\x3C\x83\x60\x80\x42\x40"
      "\x83\x60\xFF\x2F\x00"
      // Part 2: do4 from tick 480 to the end, at velocity 80.
      "MTrk\0\0\0\x18"
      "\0\xFF\x03\x06Part 2"
      "\x83\x60\x91\x3C\x50\x83\x60\x81\x3C\x40"
      "\0\xFF\x2F\x00"
      // Part 3: nothing but its end.
      "MTrk\0\0\0\x0F"
      "\0\xFF\x03\x06Part 3"
      "\x87\x40\xFF\x2F\x00",
      14 + 8 + 33 + 8 + 24 + 8 + 24 + 8 + 15);
  EXPECT_EQ(file_of(builder, 2), expected);
}

TEST(BuildSongFileTest, TheLargestSongFitsItsBuffer) {
  BankBuilder builder;
  builder.song(19).name(std::string(96, 'n')).step_count(32767);
  // Every step begins a one-step note: the most events a part can have.
  for (int part = 0; part < 3; ++part) {
    for (int s = 0; s < 256; ++s) builder.song(19).step(part, s, {0xE7, 0xC0});
  }
  std::string file = file_of(builder, 19);
  EXPECT_LE(file.size(), MidiBytes::kCapacity);
  // Header, conductor (name 96 bytes) and three tracks of 512 events.
  EXPECT_EQ(file.size(), 14u + (8 + 100 + 7 + 8 + 6 + 6) +
                             3 * (8 + 10 + 256 * 4 + 256 * 5 + 4));
}

}  // namespace
}  // namespace tonbrel
