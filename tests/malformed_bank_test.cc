// Damages chosen bytes of the demo bank and checks that each run still ends
// with the right message, or with a list or sheet that follows the rules.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/hostile_banks.h"
#include "bank/song_bank.h"
#include "tests/test_support.h"

namespace tonbrel {
namespace {

const std::string kDemoBank = demo_bank_path();

// Turns an offset within a song's record into one from the start of the image. Songs count from 0:
// song 0 starts at kFirstRecordOffset itself, song 1 one kRecordSize later.
std::size_t record_offset(int song, std::size_t offset) {
  return kFirstRecordOffset + song * kRecordSize + offset;
}

// std::string(n, c) can repeat only a single character; this repeats a whole text, so 96 copies of
// four characters give 384. Zero times gives an empty string.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// One case: bytes overwrite the image at offset, the program runs with first_argument and the
// damaged bank, and the later fields say what to expect. Entries are initialised by position, so a
// new or moved field touches each entry in damages().
struct Damage {
  const char* title;
  std::size_t offset;
  std::string bytes;
  std::string first_argument;
  std::string err;                 // exactly; a failure leaves out empty
  bool same_as_undamaged;          // out as for the undamaged bank
  std::vector<std::string> shown;  // each found in out (UTF-8, to CP932)
  int bar_cells;                   // step cells drawn, or -1 for no check
};

const std::string kInvalid = "tonbrel: invalid data structure\r\n";
const std::string kSteps = "\x21\xC0";  // a step that begins and ends a note

std::vector<Damage> damages() {
  std::vector<Damage> list;
  // A single wrong byte anywhere in the signature must be refused, for the list and for a sheet
  // alike. The value put in must differ from the signature's own byte there, or the bank would
  // stay valid.
  for (std::size_t i = 0; i < kSignatureSize; ++i) {
    list.push_back({"signature",
                    i,
                    std::string(1, '\x5A'),
                    "-l",
                    kInvalid,
                    false,
                    {},
                    -1});
    list.push_back(
        {"signature", i, std::string(1, '\xFF'), "1", kInvalid, false, {}, -1});
  }
  // Overwrites the whole stretch between the signature and the first record; the sheet must not
  // depend on it.
  list.push_back({"header bytes",
                  kSignatureSize,
                  std::string(kFirstRecordOffset - kSignatureSize, '\n'),
                  "1",
                  "",
                  true,
                  {},
                  -1});
  for (std::size_t offset :
       {0, 1, 3, 101, 111, 113, 117, 131, 134, 139, 142, 143, 1683}) {
    list.push_back({"unnamed record byte",
                    record_offset(1, offset),
                    "\xA5",
                    "1",
                    "",
                    true,
                    {},
                    -1});
  }
  // The 96 bytes leave no NUL to stop at. The closing tag expected right after the last N shows
  // that the name is not read on into the bytes behind it.
  list.push_back({"name without NUL",
                  record_offset(2, kNameOffset),
                  std::string(96, 'N'),
                  "2",
                  "",
                  false,
                  {"<h3>曲名: " + std::string(96, 'N') + "</h3>"},
                  -1});
  list.push_back({"listed name without NUL",
                  record_offset(19, kNameOffset),
                  std::string(96, '<'),
                  "-l",
                  "",
                  false,
                  {"19. " + std::string(96, '<') + "   0 steps"},
                  -1});
  list.push_back({"markup name without NUL",
                  record_offset(19, kNameOffset),
                  std::string(96, '<'),
                  "19",
                  "",
                  false,
                  {"<h3>曲名: " + repeated("&lt;", 96) + "</h3>"},
                  -1});
  // The literal has six characters, and the length 7 takes in its terminating NUL, which ends the
  // name. In the sheet the line feed becomes CR LF, while the lone CR and the 0x1A pass unchanged.
  list.push_back({"control bytes in a name",
                  record_offset(2, kNameOffset),
                  std::string("a\rb\nc\x1A", 7),
                  "2",
                  "",
                  false,
                  {std::string(24, ' ') + "a\rb\r\nc\x1A</h3>"},
                  -1});
  // The count is stored low byte first: FF 7F is 0x7FFF, or 32767. The sheet must still draw only
  // 144 cells, 48 for each of the three parts.
  list.push_back({"largest step count",
                  record_offset(1, kStepCountOffset),
                  "\xFF\x7F",
                  "1",
                  "",
                  false,
                  {},
                  3 * 48});
  list.push_back({"largest step count listed",
                  record_offset(1, kStepCountOffset),
                  "\xFF\x7F",
                  "-l",
                  "",
                  false,
                  {" 1. Twinkle, Twinkle, Little Star  32767 steps"},
                  -1});
  // 00 80 is 0x8000, or -32768 as a signed 16-bit number. The explicit length keeps the leading
  // NUL, at which a plain literal would end as an empty string.
  list.push_back({"negative step count",
                  record_offset(1, kStepCountOffset),
                  std::string("\x00\x80", 2),
                  "1",
                  "",
                  false,
                  {},
                  0});
  // 02 01 is 0x0102, or 258, two more than the 256 steps a part can hold.
  list.push_back({"step count past the part",
                  record_offset(2, kStepCountOffset),
                  "\x02\x01",
                  "2",
                  "",
                  false,
                  {"064</font>"},
                  3 * 64});
  list.push_back({"last song full to the end of the image",
                  record_offset(19, kStepCountOffset),
                  "\xFF\x7F",
                  "19",
                  "",
                  false,
                  {},
                  -1});
  list.push_back({"volume codes at the end of the image",
                  record_offset(19, kVolumeCodesOffset),
                  "\x03\xFF\x02\xFF",
                  "19",
                  "",
                  false,
                  {"音量: Ｃ (小)</h3>", "音量: ？</h3>", "音量: Ｂ (中)</h3>"},
                  0});
  list.push_back({"tempo code outside the table",
                  record_offset(1, kTempoCodeOffset),
                  "\x8E",
                  "1",
                  "",
                  false,
                  {"<h3>テンポ: -1 (0 BPM)</h3>"},
                  -1});
  // The explicit length 5 carries the NULs inside the literal; without it the string would stop
  // after its first byte.
  list.push_back({"tone selectors at their lowest",
                  record_offset(1, kToneSelectorAOffset),
                  std::string("\x80\0\0\0\x80", 5),
                  "1",
                  "",
                  false,
                  {"<h3>音色: ？</h3>"},
                  -1});
  return list;
}

TEST(MalformedBankTest, EveryDamageEndsInADocumentedOutcome) {
  TempDir dir;
  std::string undamaged = read_file(kDemoBank);
  std::string bank_path = dir.file("bank");
  for (const Damage& d : damages()) {
    SCOPED_TRACE(std::string(d.title) + " at " + std::to_string(d.offset) +
                 " with " + d.first_argument);
    std::string bank = undamaged;
    // Replacing as many bytes as are put in keeps the image's size, so whatever follows the damage
    // stays at its offset. Each case starts from a fresh copy, so damage does not add up.
    bank.replace(d.offset, d.bytes.size(), d.bytes);
    write_file(bank_path, bank);
    ProgramRun run =
        run_program(TONBREL_PROGRAM, {d.first_argument, bank_path});
    EXPECT_EQ(run.err, d.err);
    if (!d.err.empty()) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      continue;
    }
    EXPECT_EQ(run.status, 0);
    if (d.same_as_undamaged) {
      EXPECT_EQ(
          run.out,
          run_program(TONBREL_PROGRAM, {d.first_argument, kDemoBank}).out);
    }
    for (const std::string& shown : d.shown) {
      EXPECT_NE(run.out.find(to_cp932(shown)), std::string::npos) << shown;
    }
    // 0 is a real expectation, a sheet without a single step cell, so it must not be skipped along
    // with -1.
    if (d.bar_cells >= 0) {
      EXPECT_EQ(count_of(run.out, "<th colspan=2"),
                static_cast<std::size_t>(d.bar_cells));
    }
  }
}

// Song 19 holds the image's last bytes: with every step of its parts drawn
// and the largest step count, each part shows exactly its 256 steps.
TEST(MalformedBankTest, TheLastSongDrawsNoByteBeyondTheImage) {
  TempDir dir;
  std::string bank = read_file(kDemoBank);
  bank.replace(record_offset(19, kStepCountOffset), 2, "\xFF\x7F");
  // The replacement is 3 * 256 steps of two bytes, 1536 bytes in all. That must equal 3 *
  // kPartStepsSize, or replace would change the length of the image.
  bank.replace(record_offset(19, kStepsOffset), 3 * kPartStepsSize,
               repeated(kSteps, 3 * kStepsPerPart));
  write_file(dir.file("bank"), bank);
  ProgramRun run = run_program(TONBREL_PROGRAM, {"19", dir.file("bank")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(count_of(run.out, "<th colspan=2"), 3u * kStepsPerPart);
  EXPECT_EQ(count_of(run.out, ">256</font>"), 3u);
  EXPECT_EQ(count_of(run.out, ">257</font>"), 0u);
  EXPECT_EQ(count_of(run.out, "<tr>"), 3u * 3 * 32);
}

// Every slot of each hostile bank, the last one especially: a sheet or a
// list, nothing on standard error, and never a step past the part's 256.
TEST(MalformedBankTest, EverySlotOfAHostileBankEndsInASheet) {
  TempDir dir;
  for (HostileBank& hostile : hostile_banks()) {
    std::string path = dir.file(hostile.title);
    ASSERT_TRUE(hostile.bank.write_file(path));
    std::vector<std::string> firsts = {"-l"};
    for (int k = 0; k < kSongCount; ++k) firsts.push_back(std::to_string(k));
    for (const std::string& first : firsts) {
      SCOPED_TRACE(hostile.title + " " + first);
      ProgramRun run = run_program(TONBREL_PROGRAM, {first, path});
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_FALSE(run.out.empty());
      // At most 768 cells, 256 for each part. It is a bound and not an exact number because the
      // same check serves the list and slots with different contents.
      EXPECT_LE(count_of(run.out, "<th colspan=2"), 3u * kStepsPerPart);
      EXPECT_EQ(count_of(run.out, ">257</font>"), 0u);
    }
  }
}

}  // namespace
}  // namespace tonbrel
