// Whole runs of tonbrel in the process, through run_tonbrel, on bank files
// in a temporary folder: the argument rules, every message and status, and
// what damaged and hostile banks give.

#include "cli/tonbrel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/hostile_banks.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

const std::string kUsage = "usage: tonbrel [song_No|-l] melbank_file\r\n";
const std::string kSongNumber = "tonbrel: song number is 0 to 19\r\n";
const std::string kInvalidData = "tonbrel: invalid data structure\r\n";

struct TonbrelRun {
  std::string out;
  std::string err;
  ExitStatus status;
};

// out is taken as a temporary, so a test can pass a sink that fails part-way; it lives until the
// call's full expression ends, long enough for its text to be copied into the result.
TonbrelRun run_in_process(const std::vector<std::string>& args,
                          CapturedOutput&& out = {},
                          CloseFunction close_bank = close_file) {
  std::vector<const char*> argv = {"tonbrel"};
  // The pointers borrow the strings in args, which outlive the run. The closing null is not
  // counted in argc: for two arguments argv has four entries and argc is 3.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  CapturedOutput err;
  ExitStatus status =
      run_tonbrel(static_cast<int>(argv.size()) - 1, argv.data(), out.writer(),
                  err.writer(), close_bank);
  return TonbrelRun{out.text(), err.text(), status};
}

void expect_failure(const TonbrelRun& r, const std::string& message) {
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, message);
  EXPECT_EQ(r.status, ExitStatus::Failure);
}

class RunTonbrelTest : public testing::Test {
 protected:
  std::string bytes_file(const std::string& bytes, const char* name) {
    std::string path = dir_.file(name);
    write_file(path, bytes);
    return path;
  }

  TempDir dir_;
  const std::string demo_ = dir_.demo_bank();
};

TEST_F(RunTonbrelTest, RefusesABadCommandLineBeforeTheBankIsOpened) {
  std::string missing = dir_.file("missing");
  // The argument count is judged before the number, and the number before the bank: 20 with a
  // missing bank and an extra argument gives usage, and without the extra one the range message.
  // In 199x the leading digits already make 199, out of range. Twenty nines do not fit in 64 bits,
  // 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits, and 2147483648 would turn negative.
  struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, kUsage},
      {{"-l"}, kUsage},
      {{demo_}, kUsage},
      {{"-l", demo_, "extra"}, kUsage},
      {{"20", missing, "extra"}, kUsage},
      {{"20", missing}, kSongNumber},
      {{"20", demo_}, kSongNumber},
      {{"199x", demo_}, kSongNumber},
      {{std::string(20, '9'), missing}, kSongNumber},
      {{"4294967297", demo_}, kSongNumber},
      {{"2147483648", demo_}, kSongNumber},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    expect_failure(run_in_process(c.args), c.message);
  }
}

TEST_F(RunTonbrelTest, ReportsEveryBankThatCannotBeLoaded) {
  std::string valid = read_file(demo_);
  std::string plain = bytes_file(valid, "plain");
  std::string wrong_last = valid;
  // Byte 7 is the last of the eight signature bytes, so a check that stops short of it, as at the
  // NUL that ends the text, would let this bank through.
  wrong_last[7] = 'X';
  struct {
    std::string path;
    std::string message;
  } cases[] = {
      {dir_.file("missing"), "tonbrel: No such file or directory\r\n"},
      {plain + "/x",
       per_platform(kBuiltForWindows, "tonbrel: Not a directory\r\n",
                    "tonbrel: No such file or directory\r\n")},
      {dir_.path(), per_platform(kBuiltForWindows, kInvalidData,
                                 "tonbrel: Permission denied\r\n")},
      {bytes_file("", "empty"), kInvalidData},
      {bytes_file(valid.substr(0, valid.size() - 1), "short"), kInvalidData},
      {bytes_file(wrong_last, "signature"), kInvalidData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    expect_failure(run_in_process({"-l", c.path}), c.message);
    expect_failure(run_in_process({"3", c.path}), c.message);
  }
}

#ifdef _WIN32
// NUL reads as empty; so does CON, which is never waited on, or it cannot
// be opened at all where the process has no console (as under wine).
TEST_F(RunTonbrelTest, AWindowsDeviceNameIsNoBank) {
  for (const char* first : {"-l", "1"}) {
    expect_failure(run_in_process({first, "NUL"}), kInvalidData);
    TonbrelRun console = run_in_process({first, "CON"});
    EXPECT_EQ(console.out, "");
    EXPECT_EQ(console.status, ExitStatus::Failure);
    EXPECT_TRUE(console.err == kInvalidData ||
                console.err == "tonbrel: Bad file descriptor\r\n")
        << console.err;
  }
}
#endif

TEST_F(RunTonbrelTest, ListsTheDemoBank) {
  // A name fills 30 bytes, counted in CP932: the six kana take 12, so 18 spaces follow. Then come
  // a space and the step count, right-aligned in three places, so 80 has two spaces before it and
  // 0 has three.
  std::string expected = " 0. " + to_cp932("さくらさくら") +
                         std::string(18, ' ') + "  80 steps\r\n" +
                         " 1. Twinkle, Twinkle, Little Star   48 steps\r\n"
                         " 2. Frere Jacques                   64 steps\r\n";
  for (int k = 3; k < 20; ++k) {
    expected += (k < 10 ? " " : "") + std::to_string(k) + ". " +
                std::string(30, ' ') + "   0 steps\r\n";
  }
  TonbrelRun r = run_in_process({"-l", demo_});
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, ExitStatus::Success);
}

TEST_F(RunTonbrelTest, WritesTheSheetOfTheChosenSong) {
  TonbrelRun r = run_in_process({"019", demo_});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, ExitStatus::Success);
  EXPECT_EQ(r.out.substr(0, 4), "<h3>");
  // Digits are read up to the first other character, so 1x is song 1 here, while tonbrel-musicxml
  // refuses it.
  TonbrelRun twinkle = run_in_process({"1x", demo_});
  EXPECT_EQ(twinkle.out, expected_sheet("twinkle"));
}

TEST_F(RunTonbrelTest, AFailedWriteGivesItsMessageAndStatusOne) {
  for (const char* first : {"-l", "2"}) {
    SCOPED_TRACE(first);
    // The sink takes 100 bytes, then fails.
    TonbrelRun r = run_in_process({first, demo_}, CapturedOutput(100, ENOSPC));
    // The list and the sheet are both longer than 100 bytes, so the failure comes in mid-output
    // and what was taken before it stays.
    EXPECT_EQ(r.out.size(), 100u);
    EXPECT_EQ(r.err, "tonbrel: write error: No space left on device\r\n");
    EXPECT_EQ(r.status, ExitStatus::Failure);
  }
}

// The list leaves the bank to the end of the process, so only a sheet
// meets the failed close.
TEST_F(RunTonbrelTest, AFailedCloseAfterTheSheetGivesCloseFailedSilently) {
  TonbrelRun sheet = run_in_process({"2", demo_});
  TonbrelRun failed = run_in_process({"2", demo_}, {}, failing_close);
  EXPECT_EQ(failed.out, sheet.out);
  EXPECT_EQ(failed.err, "");
  EXPECT_EQ(failed.status, ExitStatus::CloseFailed);
  TonbrelRun list = run_in_process({"-l", demo_}, {}, failing_close);
  EXPECT_EQ(list.out, run_in_process({"-l", demo_}).out);
  EXPECT_EQ(list.status, ExitStatus::Success);
}

// A bank is a header of 32 bytes and 20 song records of 1684 bytes, 33712 in all. Within a record,
// the tests below write to the name at 4 (96 bytes), the step count at 132 (two bytes, low byte
// first), the three parts at 144 (512 bytes each) and the volume codes at 1680, among others. For
// example, record_offset(19, 1683) is 32 + 31996 + 1683 = 33711, the last byte of the image.
std::size_t record_offset(int song, std::size_t offset) {
  return 32 + song * 1684 + offset;
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct Damage {
  const char* title;
  std::size_t offset;
  std::string bytes;
  std::string first_argument;
  bool same_as_undamaged = false;  // out as for the undamaged bank
  std::vector<std::string> shown;  // each found in out (UTF-8, to CP932)
  int bar_cells = -1;              // step cells drawn, or -1 for no check
};

std::vector<Damage> damages() {
  // Step counts are stored low byte first: FF 7F is 32767, 00 80 is -32768 and 02 01 is 258, two
  // more than a part's 256 steps. With a count too large, only the length of the song's own
  // melodies is drawn, 48 or 64 steps in each of three parts; with a negative one, none. A name
  // may fill all 96 bytes with no NUL. The one with control bytes is 7 bytes long so that its NUL
  // ends it after six, which 24 spaces pad to 30, and its LF goes out as CR LF.
  std::vector<Damage> list = {
      {.title = "header bytes",
       .offset = 8,
       .bytes = std::string(24, '\n'),
       .first_argument = "1",
       .same_as_undamaged = true},
      {.title = "name without NUL",
       .offset = record_offset(2, 4),
       .bytes = std::string(96, 'N'),
       .first_argument = "2",
       .shown = {"<h3>曲名: " + std::string(96, 'N') + "</h3>"}},
      {.title = "listed name without NUL",
       .offset = record_offset(19, 4),
       .bytes = std::string(96, '<'),
       .first_argument = "-l",
       .shown = {"19. " + std::string(96, '<') + "   0 steps"}},
      {.title = "markup name without NUL",
       .offset = record_offset(19, 4),
       .bytes = std::string(96, '<'),
       .first_argument = "19",
       .shown = {"<h3>曲名: " + repeated("&lt;", 96) + "</h3>"}},
      {.title = "control bytes in a name",
       .offset = record_offset(2, 4),
       .bytes = std::string("a\rb\nc\x1A", 7),
       .first_argument = "2",
       .shown = {std::string(24, ' ') + "a\rb\r\nc\x1A</h3>"}},
      {.title = "largest step count",
       .offset = record_offset(1, 132),
       .bytes = "\xFF\x7F",
       .first_argument = "1",
       .bar_cells = 3 * 48},
      {.title = "largest step count listed",
       .offset = record_offset(1, 132),
       .bytes = "\xFF\x7F",
       .first_argument = "-l",
       .shown = {" 1. Twinkle, Twinkle, Little Star  32767 steps"}},
      {.title = "negative step count",
       .offset = record_offset(1, 132),
       .bytes = std::string("\x00\x80", 2),
       .first_argument = "1",
       .bar_cells = 0},
      {.title = "step count past the part",
       .offset = record_offset(2, 132),
       .bytes = "\x02\x01",
       .first_argument = "2",
       .shown = {"064</font>"},
       .bar_cells = 3 * 64},
      {.title = "volume codes at the end of the image",
       .offset = record_offset(19, 1680),
       .bytes = "\x03\xFF\x02\xFF",
       .first_argument = "19",
       .shown = {"音量: Ｃ (小)</h3>", "音量: ？</h3>", "音量: Ｂ (中)</h3>"},
       .bar_cells = 0},
      {.title = "tempo code outside the table",
       .offset = record_offset(1, 100),
       .bytes = "\x8E",
       .first_argument = "1",
       .shown = {"<h3>テンポ: -1 (0 BPM)</h3>"}},
      {.title = "tone selectors at their lowest",
       .offset = record_offset(1, 112),
       .bytes = std::string("\x80\0\0\0\x80", 5),
       .first_argument = "1",
       .shown = {"<h3>音色: ？</h3>"}},
  };
  // Several of these sit right beside a field that is read, such as 3 before the name, 101 after
  // the tempo code, 131 and 134 on either side of the step count and 143 before the parts, so a
  // field read one byte too wide or out of place could change the sheet.
  for (std::size_t offset :
       {0, 1, 3, 101, 111, 113, 117, 131, 134, 139, 142, 143, 1683}) {
    list.push_back({.title = "unnamed record byte",
                    .offset = record_offset(1, offset),
                    .bytes = "\xA5",
                    .first_argument = "1",
                    .same_as_undamaged = true});
  }
  return list;
}

TEST_F(RunTonbrelTest, ADamagedFieldChangesOnlyWhatItShows) {
  std::string undamaged = read_file(demo_);
  std::string bank_path = dir_.file("damaged");
  for (const Damage& d : damages()) {
    SCOPED_TRACE(std::string(d.title) + " with " + d.first_argument);
    std::string bank = undamaged;
    // The replacement is as long as what it replaces, so the file's size and every other offset
    // stay as they were.
    bank.replace(d.offset, d.bytes.size(), d.bytes);
    write_file(bank_path, bank);
    TonbrelRun r = run_in_process({d.first_argument, bank_path});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, ExitStatus::Success);
    if (d.same_as_undamaged) {
      EXPECT_EQ(r.out, run_in_process({d.first_argument, demo_}).out);
    }
    for (const std::string& shown : d.shown) {
      EXPECT_NE(r.out.find(to_cp932(shown)), std::string::npos) << shown;
    }
    if (d.bar_cells >= 0) {
      EXPECT_EQ(count_of(r.out, "<th colspan=2"),
                static_cast<std::size_t>(d.bar_cells));
    }
  }
}

// Song 19 holds the image's last bytes: with every step of its parts drawn
// and the largest step count, each part shows exactly its 256 steps.
TEST_F(RunTonbrelTest, TheLastSongDrawsNoByteBeyondTheImage) {
  std::string bank = read_file(demo_);
  bank.replace(record_offset(19, 132), 2, "\xFF\x7F");
  // A step takes two bytes, so a part of 512 holds 256 steps, and the 1536 bytes written here fill
  // all three parts up to the volume codes at 1680.
  bank.replace(record_offset(19, 144), 3 * 512, repeated("\x21\xC0", 3 * 256));
  TonbrelRun r = run_in_process({"19", bytes_file(bank, "full")});
  EXPECT_EQ(r.status, ExitStatus::Success);
  EXPECT_EQ(count_of(r.out, "<th colspan=2"), 3u * 256);
  EXPECT_EQ(count_of(r.out, ">256</font>"), 3u);
  EXPECT_EQ(count_of(r.out, ">257</font>"), 0u);
  // Each part makes 96 table rows, 32 groups of three, so a group covers 8 of its 256 steps.
  EXPECT_EQ(count_of(r.out, "<tr>"), 3u * 3 * 32);
}

// Every slot of each hostile bank: a sheet or a list, nothing on standard
// error, and never a step past the part's 256.
TEST_F(RunTonbrelTest, EverySlotOfAHostileBankEndsInASheet) {
  for (HostileBank& hostile : hostile_banks()) {
    std::string path = dir_.file(hostile.title);
    ASSERT_TRUE(hostile.bank.write_file(path));
    std::vector<std::string> firsts = {"-l"};
    for (int k = 0; k < 20; ++k) firsts.push_back(std::to_string(k));
    for (const std::string& first : firsts) {
      SCOPED_TRACE(hostile.title + " " + first);
      TonbrelRun r = run_in_process({first, path});
      EXPECT_EQ(r.status, ExitStatus::Success);
      EXPECT_EQ(r.err, "");
      EXPECT_FALSE(r.out.empty());
      // An upper limit rather than an exact count, since the list draws no step cells and a bank
      // may fill fewer steps.
      EXPECT_LE(count_of(r.out, "<th colspan=2"), 3u * 256);
      EXPECT_EQ(count_of(r.out, ">257</font>"), 0u);
    }
  }
}

}  // namespace
}  // namespace tonbrel
