// Runs the built tonbrel as a separate process and compares its standard
// output, standard error and exit status byte for byte.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "bank/bank_builder.h"
#include "tests/test_support.h"

namespace tonbrel {
namespace {

const std::string kDemoBank = demo_bank_path();
const std::string kDataDir = TONBREL_SOURCE_DIR "/tests/data/";

const std::string kUsage = "usage: tonbrel [song_No|-l] melbank_file\r\n";
const std::string kSongNumber = "tonbrel: song number is 0 to 19\r\n";
const std::string kInvalidData = "tonbrel: invalid data structure\r\n";

ProgramRun run_tonbrel(const std::vector<std::string>& args,
                       const std::string& redirections = "") {
  return run_program(TONBREL_PROGRAM, args, redirections);
}

void expect_failure(const ProgramRun& run, const std::string& message) {
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, message);
  EXPECT_EQ(run.status, 1);
}

// A fixture bank in a fresh temporary folder.
class ProgramTest : public testing::Test {
 protected:
  std::string bank_file(BankBuilder& builder, const char* name = "bank") {
    std::string path = dir_.file(name);
    EXPECT_TRUE(builder.write_file(path)) << builder.error();
    return path;
  }
  std::string bytes_file(const std::string& bytes, const char* name) {
    std::string path = dir_.file(name);
    write_file(path, bytes);
    return path;
  }

  TempDir dir_;
};

TEST_F(ProgramTest, RefusesEveryBadCommandLineBeforeTheBankIsOpened) {
  std::string missing = dir_.file("missing");
  struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, kUsage},
      {{"-l"}, kUsage},
      {{kDemoBank}, kUsage},
      {{"-l", kDemoBank, "extra"}, kUsage},
      {{"20", missing, "extra"}, kUsage},
      {{"20", missing}, kSongNumber},
      {{"20", kDemoBank}, kSongNumber},
      {{"199x", kDemoBank}, kSongNumber},
      {{std::string(20, '9'), missing}, kSongNumber},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size());
    expect_failure(run_tonbrel(c.args), c.message);
  }
}

TEST_F(ProgramTest, ReportsEveryBankThatCannotBeLoaded) {
  BankBuilder builder;
  std::string valid(builder.image().begin(), builder.image().end());
  std::string wrong_last = valid;
  wrong_last[7] = 'X';
  std::string plain = bytes_file(valid, "plain");
  struct {
    std::string path;
    std::string message;
  } cases[] = {
      {dir_.file("missing"), "tonbrel: No such file or directory\r\n"},
      {plain + "/x", "tonbrel: Not a directory\r\n"},
      {dir_.path(), kInvalidData},
      {bytes_file("", "empty"), kInvalidData},
      {bytes_file(valid.substr(0, valid.size() - 1), "short"), kInvalidData},
      {bytes_file(wrong_last, "signature"), kInvalidData},
      {bytes_file(std::string(valid.size(), '\0'), "zeros"), kInvalidData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    expect_failure(run_tonbrel({"-l", c.path}), c.message);
    expect_failure(run_tonbrel({"3", c.path}), c.message);
  }
}

TEST_F(ProgramTest, ListsTheDemoBank) {
  std::string expected = " 0. " + to_cp932("さくらさくら") +
                         std::string(18, ' ') + "  80 steps\r\n" +
                         " 1. Twinkle, Twinkle, Little Star   48 steps\r\n"
                         " 2. Frere Jacques                   64 steps\r\n";
  for (int k = 3; k < 20; ++k) {
    expected += (k < 10 ? " " : "") + std::to_string(k) + ". " +
                std::string(30, ' ') + "   0 steps\r\n";
  }
  ProgramRun run = run_tonbrel({"-l", kDemoBank});
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST_F(ProgramTest, ListsLongNamesLineFeedsAndNegativeCounts) {
  BankBuilder builder;
  builder.song(0).name(std::string(40, 'L')).step_count(12);
  builder.song(1).name("line\nfeed").step_count(-1);
  builder.song(19).name(std::string(96, 'z')).step_count(-32768);
  // A longer file: what follows the image changes nothing.
  std::string bytes(builder.image().begin(), builder.image().end());
  ProgramRun run = run_tonbrel({"-l", bytes_file(bytes + "\n\n", "bank")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  std::string first_lines = " 0. " + std::string(40, 'L') + "  12 steps\r\n" +
                            " 1. line\r\nfeed" + std::string(21, ' ') +
                            "  -1 steps\r\n";
  EXPECT_EQ(run.out.substr(0, first_lines.size()), first_lines);
  std::string last_line = "19. " + std::string(96, 'z') + " -32768 steps\r\n";
  ASSERT_GE(run.out.size(), last_line.size());
  EXPECT_EQ(run.out.substr(run.out.size() - last_line.size()), last_line);
}

TEST_F(ProgramTest, ReportsAFailedWriteToStandardOutput) {
  struct {
    std::vector<std::string> args;
    std::string redirection;
    std::string message;
  } cases[] = {
      {{"-l", kDemoBank},
       ">/dev/full",
       "tonbrel: write error: No space left on device\r\n"},
      {{"1", kDemoBank},
       ">/dev/full",
       "tonbrel: write error: No space left on device\r\n"},
      {{"-l", kDemoBank},
       ">&-",
       "tonbrel: write error: Bad file descriptor\r\n"},
      {{"2", kDemoBank},
       ">&-",
       "tonbrel: write error: Bad file descriptor\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.redirection);
    expect_failure(run_tonbrel(c.args, c.redirection), c.message);
  }
}

TEST_F(ProgramTest, WritesTheSheetOfASongWithoutSteps) {
  BankBuilder builder;
  builder.song(4)
      .name("Empty")
      .tempo_code(16)
      .tone_selectors(0, 2)
      .volume_code(0, 2)
      .volume_code(1, 1)
      .volume_code(2, 0)
      .melody(0, "do4:8")
      .step_count(0);
  ProgramRun run = run_tonbrel({"4", bank_file(builder)});
  EXPECT_EQ(run.out, sjis_lines(read_file(kDataDir + "empty_song.sheet.txt")));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// The expected sheet is kept as UTF-8 text with LF line ends, so that a
// reader can check it; the system's encoder makes the bytes to compare.
TEST_F(ProgramTest, WritesTheWholeSheetOfADemoSong) {
  ProgramRun run = run_tonbrel({"1", kDemoBank});
  EXPECT_EQ(run.out, sjis_lines(read_file(kDataDir + "twinkle.sheet.txt")));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST_F(ProgramTest, AnyFirstArgumentWithoutADigitMeansSongOne) {
  ProgramRun song_one = run_tonbrel({"1", kDemoBank});
  ASSERT_EQ(song_one.status, 0);
  for (std::string first : {"x", "-L", "-l2", "+5", " 5", "", "\x82\x54"}) {
    SCOPED_TRACE(first);
    ProgramRun run = run_tonbrel({first, kDemoBank});
    EXPECT_EQ(run.out, song_one.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
  ProgramRun leading = run_tonbrel({"01x", kDemoBank});
  EXPECT_EQ(leading.out, song_one.out);
}

TEST_F(ProgramTest, SongNineteenIsTheLastSong) {
  BankBuilder builder;
  builder.song(19).name("Last").melody(2, "si4:4");
  ProgramRun run = run_tonbrel({"19", bank_file(builder)});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("Last</h3>"), std::string::npos);
  EXPECT_NE(run.out.find(to_cp932("シ")), std::string::npos);
}

TEST_F(ProgramTest, TheDemoBankIsWhatItsSongDataMakes) {
  std::string made = dir_.file("demo.bank");
  ProgramRun run = run_program(MAKE_DEMO_BANK_PROGRAM, {made});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(made), read_file(kDemoBank));
}

}  // namespace
}  // namespace tonbrel
