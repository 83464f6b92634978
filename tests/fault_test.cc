// Runs the built tonbrel with failing streams and damaged banks: every run
// must end with one of its documented outcomes, and the bank file must come
// out of every run as it went in.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bank/song_bank.h"
#include "tests/test_support.h"

namespace tonbrel {
namespace {

const std::string kDemoBank = demo_bank_path();
const std::string kInvalidData = "tonbrel: invalid data structure\r\n";

ProgramRun run_tonbrel(const std::vector<std::string>& args,
                       const std::string& redirections = "") {
  return run_program(TONBREL_PROGRAM, args, redirections);
}

TEST(FaultTest, AMissingStandardErrorCrashesNothing) {
  struct {
    std::vector<std::string> args;
    std::string redirections;
  } cases[] = {
      {{}, "2>&-"},
      {{}, "2>/dev/full"},
      {{"-l", "/nonexistent/bank"}, "2>&-"},
      {{"-l", kDemoBank}, ">/dev/full 2>&-"},
      {{"1", kDemoBank}, ">&- 2>/dev/full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.redirections);
    ProgramRun run = run_tonbrel(c.args, c.redirections);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
  }
}

struct PipeRun {
  bool killed_by_sigpipe;
  int exit_status;
  std::string err;
};

// Runs a sheet into a pipe whose reading end is closed before the start.
PipeRun run_into_closed_pipe(bool ignore_sigpipe) {
  TempDir dir;
  std::string err_path = dir.file("err");
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  close(ends[0]);
  pid_t child = fork();
  if (child == 0) {
    signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(ends[1], STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execl(TONBREL_PROGRAM, "tonbrel", "2", kDemoBank.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  int status = 0;
  waitpid(child, &status, 0);
  PipeRun run;
  run.killed_by_sigpipe = WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE;
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = read_file(err_path);
  return run;
}

TEST(FaultTest, AReaderThatWentAwayEndsTheRunAsOnAnyUnixTool) {
  PipeRun by_default = run_into_closed_pipe(false);
  EXPECT_TRUE(by_default.killed_by_sigpipe);
  EXPECT_EQ(by_default.err, "");
  // With SIGPIPE ignored the failed write is reported like any other.
  PipeRun ignored = run_into_closed_pipe(true);
  EXPECT_FALSE(ignored.killed_by_sigpipe);
  EXPECT_EQ(ignored.exit_status, 1);
  EXPECT_EQ(ignored.err, "tonbrel: write error: Broken pipe\r\n");
}

// The preloaded library makes the close of the bank fail; the sanitizers'
// runtime then no longer comes first, which they are told to allow.
ProgramRun run_with_failing_close(const std::vector<std::string>& args) {
  std::vector<std::string> env_args = {
      std::string("LD_PRELOAD=") + FAILING_FCLOSE_LIBRARY,
      "ASAN_OPTIONS=verify_asan_link_order=0", TONBREL_PROGRAM};
  env_args.insert(env_args.end(), args.begin(), args.end());
  return run_program("env", env_args);
}

TEST(FaultTest, AFailedCloseAfterTheSheetGivesStatus255Silently) {
  ProgramRun sheet = run_tonbrel({"2", kDemoBank});
  ASSERT_EQ(sheet.status, 0);
  ProgramRun run = run_with_failing_close({"2", kDemoBank});
  EXPECT_EQ(run.out, sheet.out);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 255);
}

TEST(FaultTest, AFailedCloseChangesNoOtherOutcome) {
  // The list leaves the bank to the end of the process; an invalid bank
  // reports its own message.
  ProgramRun list = run_with_failing_close({"-l", kDemoBank});
  EXPECT_EQ(list.out, run_tonbrel({"-l", kDemoBank}).out);
  EXPECT_EQ(list.err, "");
  EXPECT_EQ(list.status, 0);
  ProgramRun invalid = run_with_failing_close({"1", "/dev/null"});
  EXPECT_EQ(invalid.out, "");
  EXPECT_EQ(invalid.err, kInvalidData);
  EXPECT_EQ(invalid.status, 1);
}

struct FileState {
  std::string bytes;
  std::filesystem::file_time_type modified;
};

FileState state_of(const std::string& path) {
  return FileState{read_file(path), std::filesystem::last_write_time(path)};
}

TEST(FaultTest, NoRunChangesTheBankFile) {
  TempDir dir;
  std::string bank = dir.file("bank");
  write_file(bank, read_file(kDemoBank));
  // An old time, so that any write would move it.
  std::filesystem::last_write_time(
      bank, std::filesystem::last_write_time(bank) - std::chrono::hours(24));
  FileState before = state_of(bank);
  std::vector<std::vector<std::string>> runs = {
      {"-l", bank}, {"20", bank}, {"x", bank}, {"-l", bank, "3"}};
  for (int k = 0; k < kSongCount; ++k)
    runs.push_back({std::to_string(k), bank});
  // With standard output closed the bank is opened as descriptor 1, where
  // the sheet's bytes would land if it were open for writing.
  for (std::string redirections : {"", ">&-", ">/dev/full"}) {
    for (const auto& args : runs) {
      SCOPED_TRACE(args[0] + " " + redirections);
      ProgramRun run = run_tonbrel(args, redirections);
      EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status;
      FileState after = state_of(bank);
      EXPECT_EQ(after.bytes, before.bytes);
      EXPECT_TRUE(after.modified == before.modified);
    }
  }
}

}  // namespace
}  // namespace tonbrel
