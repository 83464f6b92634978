// Runs the built tonbrel as a separate process for what only a process
// shows: the bytes that reach its real standard streams, its exit status,
// and the demo bank that the demo maker writes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tonbrel_process.h"

namespace tonbrel {
namespace {

using ProgramTest = DemoBankTest;

TEST_F(ProgramTest, WritesEachOutcomeToTheRightStreamWithItsStatus) {
  struct {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {{}, "", "usage: tonbrel [song_No|-l] melbank_file\r\n", 1},
      {{"20", demo_}, "", "tonbrel: song number is 0 to 19\r\n", 1},
      {{"1", dir_.file("missing")},
       "",
       "tonbrel: No such file or directory\r\n",
       1},
      {{"-l", dir_.file("missing")},
       "",
       "tonbrel: No such file or directory\r\n",
       1},
      {{"1", demo_}, expected_sheet("twinkle"), "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    ProcessResult run = run_tonbrel_process(c.args);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
  }
}

// Every program but tonbrel, whose command line its design fixes, says
// its usage and options and its version on standard output.
TEST(HelpTest, EveryOtherProgramPrintsItsHelpAndVersion) {
  const std::string kPrograms[][2] = {
      {TONBREL_MIDI_PROGRAM, "tonbrel-midi"},
      {TONBREL_MUSICXML_PROGRAM, "tonbrel-musicxml"},
      {TONBREL_BOOK_PROGRAM, "tonbrel-book"},
      {TONBREL_IMPORT_PROGRAM, "tonbrel-import"},
  };
  for (const auto& [path, name] : kPrograms) {
    SCOPED_TRACE(name);
    for (const char* help : {"-h", "--help"}) {
      ProcessResult run = run_process({path, help});
      EXPECT_TRUE(run.out.starts_with("usage: " + name + " ")) << run.out;
      EXPECT_NE(run.out.find("  --version "), std::string::npos) << run.out;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.status, 0);
    }
    ProcessResult version = run_process({path, "--version"});
    EXPECT_EQ(version.out, name + " " TONBREL_VERSION "\r\n");
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.status, 0);
  }
}

// A path of 4,000 characters is said whole, with its line end; an empty
// one is named as it is, empty.
TEST_F(ProgramTest, EveryOtherProgramSaysALongPathWhole) {
  std::string long_path = dir_.path();
  while (long_path.size() < 4000) long_path += "/" + std::string(200, 'p');
  const std::string kMissing = ": No such file or directory\r\n";
  for (const std::string& path : {long_path, std::string()}) {
    struct {
      std::vector<std::string> command;
      std::string name;
    } cases[] = {
        {{TONBREL_MIDI_PROGRAM, "1", path}, "tonbrel-midi"},
        {{TONBREL_MUSICXML_PROGRAM, "1", path}, "tonbrel-musicxml"},
        {{TONBREL_BOOK_PROGRAM, path, dir_.file("book")}, "tonbrel-book"},
        {{TONBREL_IMPORT_PROGRAM, "1", path, demo_}, "tonbrel-import"},
    };
    for (const auto& c : cases) {
      ProcessResult run = run_process(c.command);
      EXPECT_EQ(run.err, c.name + ": " + path + kMissing) << c.name;
      EXPECT_EQ(run.status, 1) << c.name;
    }
  }
}

TEST_F(ProgramTest, ListsTheDemoBankLineByLineWithCrLf) {
  ProcessResult run = run_tonbrel_process({"-l", demo_});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(count_of(run.out, "\r\n"), 20u);
  EXPECT_EQ(run.out.substr(0, 4), " 0. ");
  std::string last_line = "19. " + std::string(30, ' ') + "   0 steps\r\n";
  ASSERT_GE(run.out.size(), last_line.size());
  EXPECT_EQ(run.out.substr(run.out.size() - last_line.size()), last_line);
}

TEST_F(ProgramTest, TheDemoBankIsWhatItsSongDataMakes) {
  std::string made = dir_.file("made.bank");
  ProcessResult run = run_process({MAKE_DEMO_BANK_PROGRAM, made});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(made), read_source_file("examples/demo.bank"));
}

}  // namespace
}  // namespace tonbrel
