// Runs the built tonbrel with failing streams and a failing close: every
// run must end with one of its documented outcomes, and the bank file must
// come out of every run as it went in.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tonbrel_process.h"

namespace tonbrel {
namespace {

const std::string kNoSpace =
    "tonbrel: write error: No space left on device\r\n";
const std::string kBadFile = "tonbrel: write error: Bad file descriptor\r\n";
const bool kWindowsProgram = is_windows_command(TONBREL_PROGRAM);

using FaultTest = DemoBankTest;

TEST_F(FaultTest, AStandardOutputThatCannotBeWrittenIsReported) {
  struct {
    std::string first;
    std::string redirections;
    std::string err;
  } cases[] = {
      {"-l", ">/dev/full", kNoSpace},
      {"1", ">/dev/full", kNoSpace},
      {"-l", ">&-", kBadFile},
      {"2", ">&-", kBadFile},
      // Nowhere to report it: the status alone tells.
      {"-l", ">/dev/full 2>&-", ""},
      {"1", ">&- 2>/dev/full", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first + " " + c.redirections);
    ProcessResult run =
        run_tonbrel_process({c.first, demo_}, {.redirections = c.redirections});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, 1);
  }
}

TEST_F(FaultTest, AMissingStandardErrorCrashesNothing) {
  for (const char* redirections : {"2>&-", "2>/dev/full"}) {
    ProcessResult run = run_tonbrel_process({}, {.redirections = redirections});
    EXPECT_EQ(run.status, 1) << redirections;
    EXPECT_EQ(run.out, "") << redirections;
  }
}

// On Linux the run ends by SIGPIPE, as any Unix tool's, unless SIGPIPE is
// ignored; Windows has no SIGPIPE, and the failed write is reported.
TEST_F(FaultTest, AReaderThatWentAwayEndsTheRun) {
  constexpr int kKilledBySigpipe = 128 + 13;
  const std::string kReported =
      per_platform(kWindowsProgram, "tonbrel: write error: Broken pipe\r\n",
                   "tonbrel: write error: Invalid argument\r\n");
  struct {
    bool ignore_sigpipe;
    int status;
    std::string err;
  } cases[] = {
      {false, kWindowsProgram ? 1 : kKilledBySigpipe,
       kWindowsProgram ? kReported : ""},
      {true, 1, kReported},
  };
  for (const auto& c : cases) {
    ProcessResult run = run_tonbrel_process(
        {"2", demo_},
        {.output_to_closed_pipe = true, .ignore_sigpipe = c.ignore_sigpipe});
    EXPECT_EQ(run.status, c.status) << c.ignore_sigpipe;
    EXPECT_EQ(run.err, c.err) << c.ignore_sigpipe;
  }
}

TEST_F(FaultTest, AFailedCloseAfterTheSheetGivesStatus255Silently) {
  ProcessResult sheet = run_tonbrel_process({"2", demo_});
  ASSERT_EQ(sheet.status, 0);
  ProcessResult run =
      run_process(command_line(FAILING_CLOSE_PROGRAM, {"2", demo_}));
  EXPECT_EQ(run.out, sheet.out);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 255);
  // The list leaves the bank to the end of the process; an invalid bank
  // reports its own message.
  ProcessResult list =
      run_process(command_line(FAILING_CLOSE_PROGRAM, {"-l", demo_}));
  EXPECT_EQ(list.out, run_tonbrel_process({"-l", demo_}).out);
  EXPECT_EQ(list.status, 0);
  ProcessResult invalid = run_process(
      command_line(FAILING_CLOSE_PROGRAM, {"1", dir_.file("none")}));
  EXPECT_EQ(invalid.err, "tonbrel: No such file or directory\r\n");
  EXPECT_EQ(invalid.status, 1);
}

// tonbrel-midi closes the bank after it has made the file, and writes the
// file all the same.
TEST_F(FaultTest, AFailedCloseAfterTheMidiFileGivesStatus255Silently) {
  ProcessResult file = run_process({TONBREL_MIDI_PROGRAM, "2", demo_});
  ASSERT_EQ(file.status, 0);
  ProcessResult run = run_process({MIDI_FAILING_CLOSE_PROGRAM, "2", demo_});
  EXPECT_EQ(run.out, file.out);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 255);
}

// So does tonbrel-musicxml; and it writes its text to a terminal too.
TEST_F(FaultTest, TonbrelMusicXmlWritesToAFileOrATerminalAndClosesLast) {
  ProcessResult file = run_process({TONBREL_MUSICXML_PROGRAM, "2", demo_});
  ASSERT_EQ(file.status, 0);
  EXPECT_TRUE(file.out.ends_with("</score-partwise>\n"));
  ProcessResult run = run_process({MUSICXML_FAILING_CLOSE_PROGRAM, "2", demo_});
  EXPECT_EQ(run.out, file.out);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 255);
  ProcessResult to_terminal = run_process(
      {TONBREL_MUSICXML_PROGRAM, "2", demo_}, {.output_to_terminal = true});
  EXPECT_EQ(to_terminal.status, 0);
  EXPECT_NE(to_terminal.terminal.find("<score-partwise version=\"4.0\">"),
            std::string::npos);
}

// tonbrel-midi asks standard output, and only standard output, whether it
// is a terminal.
TEST_F(FaultTest, TonbrelMidiRefusesATerminalOnStandardOutputOnly) {
  ProcessResult file = run_process({TONBREL_MIDI_PROGRAM, "1", demo_});
  ASSERT_EQ(file.status, 0);
  ProcessResult to_terminal = run_process({TONBREL_MIDI_PROGRAM, "1", demo_},
                                          {.output_to_terminal = true});
  EXPECT_EQ(to_terminal.status, 1);
  EXPECT_EQ(to_terminal.terminal, "");
  EXPECT_EQ(to_terminal.err,
            "tonbrel-midi: standard output is a terminal; redirect it to a "
            "file\r\n");
  ProcessResult errors_to_terminal = run_process(
      {TONBREL_MIDI_PROGRAM, "1", demo_}, {.error_to_terminal = true});
  EXPECT_EQ(errors_to_terminal.status, 0);
  EXPECT_EQ(errors_to_terminal.out, file.out);
  EXPECT_EQ(errors_to_terminal.terminal, "");
  ProcessResult usage_to_terminal =
      run_process({TONBREL_MIDI_PROGRAM}, {.error_to_terminal = true});
  EXPECT_EQ(usage_to_terminal.status, 1);
  EXPECT_NE(usage_to_terminal.terminal.find("usage: tonbrel-midi"),
            std::string::npos);
}

struct FileState {
  std::string bytes;
  std::filesystem::file_time_type modified;
};

FileState state_of(const std::string& path) {
  return FileState{read_file(path), std::filesystem::last_write_time(path)};
}

TEST_F(FaultTest, NoRunChangesTheBankFile) {
  // An old time, so that any write would move it.
  std::filesystem::last_write_time(
      demo_, std::filesystem::last_write_time(demo_) - std::chrono::hours(24));
  FileState before = state_of(demo_);
  // With standard output closed the bank is opened as descriptor 1, where
  // the sheet's bytes would land if it were open for writing.
  for (std::string redirections : {"", ">&-", ">/dev/full"}) {
    for (const char* first : {"-l", "0", "2"}) {
      SCOPED_TRACE(std::string(first) + " " + redirections);
      ProcessResult run =
          run_tonbrel_process({first, demo_}, {.redirections = redirections});
      EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status;
      FileState after = state_of(demo_);
      EXPECT_EQ(after.bytes, before.bytes);
      EXPECT_TRUE(after.modified == before.modified);
    }
  }
}

}  // namespace
}  // namespace tonbrel
