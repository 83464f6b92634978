/*
 * Compares the bytes that MidiBytes builds with sequences written out by hand, for variable-length
 * numbers and for track lengths.
 */
#include "midi/midi_bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tonbrel {
namespace {

// The values sit on both sides of the points where another byte is needed, such as 0x7F and 0x80.
// Expected strings with a zero byte carry an explicit size, as a plain literal would stop there.
TEST(MidiBytesTest, WritesVariableLengthQuantitiesHighestBitsFirst) {
  struct {
    std::uint32_t value;
    std::string bytes;
  } cases[] = {
      {0, std::string(1, '\0')},
      {0x40, "\x40"},
      {0x7F, "\x7F"},
      {0x80, std::string("\x81\x00", 2)},
      {480, "\x83\x60"},
      {0x3FFF, "\xFF\x7F"},
      {0x4000, std::string("\x81\x80\x00", 3)},
      {256 * 480, std::string("\x87\xC0\x00", 3)},
      {0x0FFFFFFF, "\xFF\xFF\xFF\x7F"},
  };
  for (const auto& c : cases) {
    auto bytes = std::make_unique<MidiBytes>();
    bytes->put_variable_length(c.value);
    EXPECT_EQ(bytes->bytes(), c.bytes) << c.value;
  }
}

// The second, empty track shows that end_track put the write position back and that begin_track
// noted a new gap.
TEST(MidiBytesTest, FillsInEachTracksLengthWhenItEnds) {
  auto bytes = std::make_unique<MidiBytes>();
  bytes->put_u16(0x0102);
  bytes->begin_track();
  bytes->put_u32(0xA1B2C3D4);
  bytes->end_track();
  bytes->begin_track();
  bytes->end_track();
  EXPECT_EQ(bytes->bytes(),
            std::string("\x01\x02MTrk\x00\x00\x00\x04\xA1\xB2\xC3\xD4"
                        "MTrk\x00\x00\x00\x00",
                        22));
}

}  // namespace
}  // namespace tonbrel
