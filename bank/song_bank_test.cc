/*
 * Checks the bank views and the loader against offsets and sizes written as numbers. One table
 * pokes a few bytes into a zeroed image and reads them back through a SongRecord. A second table
 * writes whole files to a temporary folder, loads them, and checks the error, the image and the
 * number of open files. The last tests give the loader paths that cannot be opened and a folder.
 */
#include "bank/song_bank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/support/bank_builder.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

// The layout as numbers written out here, not taken from the code: each
// case pokes bytes into a raw image and reads them back through a view.
struct PokeCase {
  const char* field;
  int song;
  std::size_t offset;  // from the start of the image
  std::string bytes;
  // A plain function pointer, so the lambdas in the table must capture nothing.
  int (*read)(const SongRecord& song);
  // Must differ from what the field gives over zero bytes, since the test also reads the song
  // before, which stays zero, and expects another value.
  int expected;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case with it, in place
// of a dump of the struct's bytes.
void PrintTo(const PokeCase& c, std::ostream* os) {
  *os << c.field << " of song " << c.song;
}

// Packs both bytes into one int, the note high: note 0x21 and span 0x80 give 0x2180, so swapped
// bytes would fail too.
int step_bytes(StepWord word) { return word.note << 8 | word.span; }

class SongRecordLayoutTest : public testing::TestWithParam<PokeCase> {};

TEST_P(SongRecordLayoutTest, ReadsEachFieldAtItsOffset) {
  const PokeCase& c = GetParam();
  auto bank = std::make_unique<SongBank>();
  std::memset(bank->image, 0, sizeof(bank->image));
  std::memcpy(bank->image + c.offset, c.bytes.data(), c.bytes.size());
  EXPECT_EQ(c.read(SongRecord(*bank, c.song)), c.expected);
  // The same bytes belong to no field of the song before.
  if (c.song > 0) {
    EXPECT_NE(c.read(SongRecord(*bank, c.song - 1)), c.expected);
  }
}

// The 32 bytes before the first record plus one record: 1716.
constexpr std::size_t kRecord1 = 32 + 1684;
// 32 + 31996 = 32028. The last record ends at 33712, the end of the image, so a case here also
// guards the far edge.
constexpr std::size_t kRecord19 = 32 + 19 * 1684;

// The cases hold an int, so a name is checked by its length here; its text is checked in
// SongRecordTest.
int name_size(const SongRecord& s) { return static_cast<int>(s.name().size()); }

// Codes are signed bytes: 0xEE is 238, read as 238 - 256 = -18. Counts are stored low byte first:
// 02 01 is 2 + 1 * 256 = 258. The count 00 80 is built with an explicit length, as a string made
// from the bare literal would end at its first NUL. Step 255 of part 3 lies at 144 + 1024 + 510 =
// 1678, the last word before the volume codes at 1680.
INSTANTIATE_TEST_SUITE_P(
    LiteralOffsets, SongRecordLayoutTest,
    testing::Values(
        PokeCase{"name", 1, kRecord1 + 4, "abc", name_size, 3},
        PokeCase{"name", 19, kRecord19 + 4, std::string(96, 'n'), name_size,
                 96},
        // The image is all zeros: the NUL stands at offset 99, the last byte
        // that a name may use.
        PokeCase{"name with its NUL at offset 99", 19, kRecord19 + 4,
                 std::string(95, 'n'), name_size, 95},
        PokeCase{"tempo code", 1, kRecord1 + 100, "\xEE",
                 [](const SongRecord& s) { return s.tempo_code(); }, -18},
        PokeCase{"tone selector A", 1, kRecord1 + 112, "\x7F",
                 [](const SongRecord& s) { return s.tone_selector_a(); }, 127},
        PokeCase{"tone selector B", 1, kRecord1 + 116, "\xFF",
                 [](const SongRecord& s) { return s.tone_selector_b(); }, -1},
        PokeCase{"step count", 1, kRecord1 + 132, "\x02\x01",
                 [](const SongRecord& s) { return s.step_count(); }, 258},
        PokeCase{"negative step count", 1, kRecord1 + 132,
                 std::string("\x00\x80", 2),
                 [](const SongRecord& s) { return s.step_count(); }, -32768},
        PokeCase{"last step count", 19, kRecord19 + 132, "\xFF\x7F",
                 [](const SongRecord& s) { return s.step_count(); }, 32767},
        PokeCase{"sharp byte", 1, kRecord1 + 140, "\xE1",
                 [](const SongRecord& s) { return int{s.sharp_bits()}; }, 0xE1},
        PokeCase{"flat byte", 1, kRecord1 + 141, "\x1F",
                 [](const SongRecord& s) { return int{s.flat_bits()}; }, 0x1F},
        PokeCase{"part 1 step 0", 1, kRecord1 + 144, "\x21\x80",
                 [](const SongRecord& s) { return step_bytes(s.step(0, 0)); },
                 0x2180},
        PokeCase{"part 1 step 1", 1, kRecord1 + 144 + 2, "\x22\xC0",
                 [](const SongRecord& s) { return step_bytes(s.step(0, 1)); },
                 0x22C0},
        PokeCase{"part 2 step 5", 1, kRecord1 + 144 + 512 + 2 * 5, "\x42\x40",
                 [](const SongRecord& s) { return step_bytes(s.step(1, 5)); },
                 0x4240},
        PokeCase{"part 3 step 255", 19, kRecord19 + 144 + 1024 + 2 * 255,
                 "\xE7\xC0",
                 [](const SongRecord& s) { return step_bytes(s.step(2, 255)); },
                 0xE7C0},
        PokeCase{"volume code 1", 1, kRecord1 + 1680, "\x01",
                 [](const SongRecord& s) { return s.volume_code(0); }, 1},
        PokeCase{"volume code 2", 1, kRecord1 + 1681, "\x80",
                 [](const SongRecord& s) { return s.volume_code(1); }, -128},
        PokeCase{"volume code 3", 19, kRecord19 + 1682, "\x03",
                 [](const SongRecord& s) { return s.volume_code(2); }, 3}));

TEST(SongRecordTest, ANameEndsAtItsNulOrAfter96Bytes) {
  auto bank = std::make_unique<SongBank>();
  // Filled with a letter, not zeros, so that a name that ran past its field would come out too
  // long instead of stopping at a chance NUL.
  std::memset(bank->image, 'x', sizeof(bank->image));
  // Six bytes: the five characters and the literal's own NUL, which ends the name. The line feed
  // is a name byte like the others.
  std::memcpy(bank->image + 32 + 4, "Ab\ncd", 6);
  bank->image[kRecord1 + 4] = '\0';
  EXPECT_EQ(SongRecord(*bank, 0).name(), "Ab\ncd");
  EXPECT_EQ(SongRecord(*bank, 1).name(), "");
  // No NUL at all: the name stops before the tempo code at offset 100.
  EXPECT_EQ(SongRecord(*bank, 19).name(), std::string(96, 'x'));
}

struct LoadCase {
  const char* title;
  std::string file_bytes;
  BankLoadError expected;
};

// The image must be exactly 33712 bytes long: load_cases cuts it to 33711 and expects that to be
// one byte short.
std::string valid_image() {
  BankBuilder builder;
  builder.song(7).name("seven");
  return std::string(builder.image().begin(), builder.image().end());
}

// Takes the string by value, so the caller's copy stays valid and calls can be nested to change
// several bytes.
std::string with_byte(std::string bytes, std::size_t offset, char value) {
  bytes[offset] = value;
  return bytes;
}

std::vector<LoadCase> load_cases() {
  std::string valid = valid_image();
  // A longer file loads because only its first 33712 bytes are read. The bytes 0x1A, CR and LF
  // stand just after the signature, where a read in Windows text mode would drop or stop at them.
  std::vector<LoadCase> cases = {
      {"exact size", valid, BankLoadError::None},
      {"longer file", valid + std::string(1000, '\xFF'), BankLoadError::None},
      {"one byte short", valid.substr(0, 33711), BankLoadError::InvalidData},
      {"empty", "", BankLoadError::InvalidData},
      {"signature only", valid.substr(0, 8), BankLoadError::InvalidData},
      {"line ends and end-of-file bytes are data",
       with_byte(with_byte(with_byte(valid, 8, '\x1A'), 9, '\r'), 10, '\n'),
       BankLoadError::None},
      {"no signature", std::string(33712, '\0'), BankLoadError::InvalidData},
  };
  // One case for each signature byte, the final NUL included. Flipping the lowest bit is sure to
  // give a different byte: the NUL becomes 0x01.
  for (std::size_t i = 0; i < 8; ++i) {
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
    // Each case uses the same path again, so the file must be closed by the end of the round
    // before.
    write_file(path, c.file_bytes);
    auto bank = std::make_unique<SongBank>();
    int files_before = open_file_count();
    BankLoadResult result = load_song_bank(path.c_str(), *bank);
    // An assertion, not an expectation: the branches below depend on this result, and a wrong one
    // would close a file that was never opened.
    ASSERT_EQ(result.error, c.expected);
    if (c.expected == BankLoadError::None) {
      ASSERT_GE(result.file, 0);
      EXPECT_TRUE(result.problem.ok());
      EXPECT_EQ(open_file_count(), files_before + 1);
      // Compares 33712 bytes and no more, so the 1000 extra bytes of the longer file are left out.
      EXPECT_EQ(std::memcmp(bank->image, c.file_bytes.data(), 33712), 0);
      // Brings the count of open files back, so that the check after the branches holds for both
      // outcomes.
      EXPECT_TRUE(close_song_bank(result.file, close_file).ok());
    } else {
      EXPECT_EQ(written_problem(result.problem), "invalid data structure");
      EXPECT_EQ(result.file, -1);
    }
    // Invalid data closes the file before it is reported.
    EXPECT_EQ(open_file_count(), files_before);
  }
}

TEST(LoadSongBankTest, ReportsTheSystemTextWhenTheFileCannotBeOpened) {
  TempDir dir;
  // An ordinary file, so that the path plain/x below treats a file as a folder. The two platforms
  // word that error differently.
  write_file(dir.file("plain"), valid_image());
  struct {
    std::string path;
    std::string text;
  } cases[] = {
      {dir.file("missing"), "No such file or directory"},
      {dir.file("plain/x"), per_platform(kBuiltForWindows, "Not a directory",
                                         "No such file or directory")},
  };
  for (const auto& c : cases) {
    auto bank = std::make_unique<SongBank>();
    BankLoadResult result = load_song_bank(c.path.c_str(), *bank);
    EXPECT_EQ(result.error, BankLoadError::OpenFailed) << c.path;
    // The text is compared whole, so a problem that also named the path would fail here.
    EXPECT_EQ(written_problem(result.problem), c.text) << c.path;
  }
}

// Linux opens a folder and then cannot read it; Windows refuses to open it.
TEST(LoadSongBankTest, ADirectoryIsRefusedAndLeftClosed) {
  TempDir dir;
  auto bank = std::make_unique<SongBank>();
  int files_before = open_file_count();
  // On Linux the open succeeds and the read fails, so the loader holds an open file when it
  // refuses; the count below shows that it was closed.
  EXPECT_EQ(load_song_bank(dir.path().c_str(), *bank).error,
            kBuiltForWindows ? BankLoadError::OpenFailed
                             : BankLoadError::InvalidData);
  EXPECT_EQ(open_file_count(), files_before);
}

}  // namespace
}  // namespace tonbrel
