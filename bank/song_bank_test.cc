#include "bank/song_bank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "bank/bank_builder.h"
#include "tests/test_support.h"

namespace tonbrel {
namespace {

std::string bytes_of(const BankBuilder& builder) {
  return std::string(builder.image().begin(), builder.image().end());
}

struct LoadCase {
  const char* title;
  std::string file_bytes;
  BankLoadError expected;
};

std::string valid_image() {
  BankBuilder builder;
  builder.song(7).name("seven");
  return bytes_of(builder);
}

std::string with_byte(std::string bytes, std::size_t offset, char value) {
  bytes[offset] = value;
  return bytes;
}

std::vector<LoadCase> load_cases() {
  std::string valid = valid_image();
  std::vector<LoadCase> cases = {
      {"exact size", valid, BankLoadError::None},
      {"longer file", valid + std::string(1000, '\xFF'), BankLoadError::None},
      {"one byte short", valid.substr(0, kBankSize - 1),
       BankLoadError::InvalidData},
      {"empty", "", BankLoadError::InvalidData},
      {"signature only", valid.substr(0, kSignatureSize),
       BankLoadError::InvalidData},
      {"line ends and end-of-file bytes are data",
       with_byte(with_byte(with_byte(valid, 8, '\x1A'), 9, '\r'), 10, '\n'),
       BankLoadError::None},
  };
  for (std::size_t i = 0; i < kSignatureSize; ++i) {
    cases.push_back({"signature byte changed",
                     with_byte(valid, i, static_cast<char>(valid[i] ^ 0x01)),
                     BankLoadError::InvalidData});
  }
  return cases;
}

TEST(LoadSongBankTest, AcceptsOnlyAFullImageWithTheWholeSignature) {
  TempDir dir;
  for (const LoadCase& c : load_cases()) {
    SCOPED_TRACE(c.title);
    std::string path = dir.file("bank");
    write_file(path, c.file_bytes);
    auto bank = std::make_unique<SongBank>();
    BankLoadResult result = load_song_bank(path.c_str(), *bank);
    ASSERT_EQ(result.error, c.expected);
    if (c.expected == BankLoadError::None) {
      ASSERT_NE(result.file, nullptr);
      EXPECT_EQ(std::memcmp(bank->image, c.file_bytes.data(), kBankSize), 0);
      EXPECT_TRUE(close_song_bank(result.file));
    } else {
      EXPECT_EQ(result.file, nullptr);
    }
  }
}

TEST(LoadSongBankTest, ReportsTheSystemTextWhenTheFileCannotBeOpened) {
  TempDir dir;
  write_file(dir.file("plain"), valid_image());
  struct {
    std::string path;
    const char* text;
  } cases[] = {
      {dir.file("missing"), "No such file or directory"},
      {dir.file("plain/x"), "Not a directory"},
  };
  for (const auto& c : cases) {
    auto bank = std::make_unique<SongBank>();
    BankLoadResult result = load_song_bank(c.path.c_str(), *bank);
    EXPECT_EQ(result.error, BankLoadError::OpenFailed) << c.path;
    EXPECT_STREQ(result.open_error_text, c.text) << c.path;
  }
}

TEST(LoadSongBankTest, ADirectoryIsInvalidData) {
  TempDir dir;
  auto bank = std::make_unique<SongBank>();
  EXPECT_EQ(load_song_bank(dir.path().c_str(), *bank).error,
            BankLoadError::InvalidData);
}

// Puts raw bytes into a bank image and reads them back through the views.
class SongRecordTest : public testing::Test {
 protected:
  SongRecord record(int index) {
    std::memcpy(bank_->image, builder_.image().data(), kBankSize);
    return SongRecord(*bank_, index);
  }
  unsigned char* raw(int index, std::size_t offset) {
    return builder_.image().data() + kFirstRecordOffset + index * kRecordSize +
           offset;
  }

  BankBuilder builder_;
  std::unique_ptr<SongBank> bank_ = std::make_unique<SongBank>();
};

TEST_F(SongRecordTest, ANameEndsAtItsNulOrAtOffset100) {
  builder_.song(0).name("Ab\ncd");
  builder_.song(1).name("");
  builder_.song(2).name(std::string(95, 'm'));
  builder_.song(19).name(std::string(96, 'z'));
  *raw(19, kTempoCodeOffset) = 'T';
  EXPECT_EQ(record(0).name(), "Ab\ncd");
  EXPECT_EQ(record(1).name(), "");
  EXPECT_EQ(record(2).name(), std::string(95, 'm'));
  EXPECT_EQ(record(19).name(), std::string(96, 'z'));
}

TEST_F(SongRecordTest, ReadsSignedFieldsLittleEndian) {
  builder_.song(3)
      .tempo_code(-18)
      .tone_selectors(-1, 127)
      .key_signature(0xE1, 0x1F)
      .volume_code(0, 1)
      .volume_code(1, -128)
      .volume_code(2, 3);
  struct {
    int stored;
    int read;
  } counts[] = {
      {0, 0}, {258, 258}, {0x7FFF, 32767}, {0xFFFF, -1}, {0x8000, -32768}};
  for (const auto& c : counts) {
    builder_.song(3).step_count(c.stored);
    EXPECT_EQ(record(3).step_count(), c.read);
  }
  EXPECT_EQ(*raw(3, kStepCountOffset), 0x00);
  EXPECT_EQ(*raw(3, kStepCountOffset + 1), 0x80);
  SongRecord song = record(3);
  EXPECT_EQ(song.tempo_code(), -18);
  EXPECT_EQ(song.tone_selector_a(), -1);
  EXPECT_EQ(song.tone_selector_b(), 127);
  EXPECT_EQ(song.sharp_bits(), 0xE1);
  EXPECT_EQ(song.flat_bits(), 0x1F);
  EXPECT_EQ(song.volume_code(0), 1);
  EXPECT_EQ(song.volume_code(1), -128);
  EXPECT_EQ(song.volume_code(2), 3);
}

TEST_F(SongRecordTest, FindsEachStepWordByPartAndPosition) {
  *raw(19, kStepsOffset) = 0x21;
  *raw(19, kStepsOffset + 1) = 0x80;
  *raw(19, kStepsOffset + kPartStepsSize + 2 * 5) = 0x42;
  *raw(19, kStepsOffset + kPartStepsSize + 2 * 5 + 1) = 0x40;
  *raw(19, kVolumeCodesOffset - 2) = 0xE7;
  *raw(19, kVolumeCodesOffset - 1) = 0xC0;
  SongRecord song = record(19);
  EXPECT_EQ(song.step(0, 0).note, 0x21);
  EXPECT_EQ(song.step(0, 0).span, 0x80);
  EXPECT_EQ(song.step(1, 5).note, 0x42);
  EXPECT_EQ(song.step(1, 5).span, 0x40);
  EXPECT_EQ(song.step(2, 255).note, 0xE7);
  EXPECT_EQ(song.step(2, 255).span, 0xC0);
  EXPECT_EQ(song.step(0, 1).note, kEmptyStepMarker);
}

}  // namespace
}  // namespace tonbrel
