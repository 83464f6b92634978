// What a failing system call leaves of a whole run that changes a bank:
// the status, the one message with the system's error, and the bank as it
// was, or changed whole where only its folder's flush failed.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/tonbrel_edit.h"
#include "cli/tonbrel_import.h"
#include "tests/support/failing_calls.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  ExitStatus status;
  std::string err;
};

template <class Program>
ProgramRun run_program(Program program, const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  CapturedOutput out;
  CapturedOutput err;
  ExitStatus status = program(static_cast<int>(argv.size()), argv.data(),
                              out.writer(), err.writer(), flush_folder);
  return ProgramRun{status, err.text()};
}

std::string says(const std::string& path, int error) {
  return "tonbrel-edit: " + path + ": " + std::strerror(error) + "\r\n";
}

TEST(BankUpdateFailureTest, EachFailedCallIsSaidAndLeavesTheBankAsItWas) {
  struct Case {
    Call call;
    int error;
    int skip;
    ExitStatus status;
    bool changed;
  };
  const Case cases[] = {
      {Call::Readlink, EIO, 0, ExitStatus::Failure, false},
      // The lock's file, then the bank's after its folder's.
      {Call::Open, EMFILE, 0, ExitStatus::Failure, false},
      {Call::Open, EIO, 2, ExitStatus::Failure, false},
      // The bank looked at again under the lock.
      {Call::Lstat, EIO, 3, ExitStatus::Failure, false},
      {Call::Mkostemp, ENOSPC, 0, ExitStatus::Failure, false},
      {Call::Flock, ENOLCK, 0, ExitStatus::Failure, false},
      {Call::Read, EIO, 0, ExitStatus::Failure, false},
      {Call::Rename, EXDEV, 0, ExitStatus::Failure, false},
      {Call::Fsync, EIO, 1, ExitStatus::NotFlushed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    TempDir dir;
    std::string bank = dir.demo_bank();
    std::string demo = read_file(bank);
    fail_call(c.call, c.error, c.skip);
    ProgramRun edited =
        run_program(run_tonbrel_edit, {"tonbrel-edit", bank, "clear", "1"});
    EXPECT_TRUE(stop_failing_calls());
    EXPECT_EQ(edited.status, c.status);
    EXPECT_EQ(read_file(bank) != demo, c.changed);
    if (c.status == ExitStatus::NotFlushed) {
      EXPECT_EQ(edited.err, "tonbrel-edit: " + bank +
                                ": written, but its folder could not be "
                                "flushed: " +
                                std::strerror(c.error) + "\r\n");
    } else {
      EXPECT_EQ(edited.err, says(bank, c.error));
    }
    std::vector<std::string> left = entries_of(dir.path());
    EXPECT_LE(left.size(), 2u) << "the bank and at most its lock";
  }
}

constexpr char kScore[] =
    "<score-partwise><part id=\"P1\"><measure number=\"1\">"
    "<attributes><divisions>1</divisions></attributes><note><pitch>"
    "<step>C</step><octave>4</octave></pitch><duration>1</duration>"
    "</note></measure></part></score-partwise>";

// A score that cannot be read is said with the system's error, and the
// bank is not touched.
TEST(BankUpdateFailureTest, AScoreThatCannotBeReadLeavesTheBank) {
  TempDir dir;
  std::string score = dir.file("tune.musicxml");
  write_file(score, kScore);
  std::string bank = dir.demo_bank();
  std::string demo = read_file(bank);
  fail_call(Call::Read, EIO);
  ProgramRun imported =
      run_program(run_tonbrel_import, {"tonbrel-import", "3", score, bank});
  EXPECT_TRUE(stop_failing_calls());
  EXPECT_EQ(imported.status, ExitStatus::Failure);
  EXPECT_EQ(imported.err,
            "tonbrel-import: " + score + ": " + std::strerror(EIO) + "\r\n");
  EXPECT_EQ(read_file(bank), demo);
  EXPECT_EQ(entries_of(dir.path()),
            (std::vector<std::string>{"demo.bank", "tune.musicxml"}));
}

// A new bank whose folder cannot be flushed is still said to be new; one
// that was never written is not, nor is a bank whose open fails for
// another reason than its absence.
TEST(BankUpdateFailureTest, ANewBankIsSaidToBeNewWhereItWasWritten) {
  struct Case {
    Call call;
    int error;
    int skip;
    ExitStatus status;
    const char* said;
    std::size_t bank_size;
  };
  const Case cases[] = {
      {Call::Fsync, EIO, 1, ExitStatus::NotFlushed,
       ": written, but its folder could not be flushed", 33712},
      {Call::Mkostemp, ENOSPC, 0, ExitStatus::Failure, ": No space left", 0},
      // The bank's open, after the score's, the lock's and its folder's.
      {Call::Open, EIO, 3, ExitStatus::Failure, ": Input/output error", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    TempDir dir;
    std::string score = dir.file("tune.musicxml");
    write_file(score, kScore);
    std::string bank = dir.file("new.bank");
    fail_call(c.call, c.error, c.skip);
    ProgramRun imported =
        run_program(run_tonbrel_import,
                    {"tonbrel-import", "--nearest-tempo", "3", score, bank});
    EXPECT_TRUE(stop_failing_calls());
    EXPECT_EQ(imported.status, c.status);
    bool written = c.bank_size != 0;
    EXPECT_EQ(imported.err.find("tonbrel-import: warning: made a new bank " +
                                bank + "\r\n") != std::string::npos,
              written)
        << imported.err;
    EXPECT_NE(imported.err.find(c.said), std::string::npos) << imported.err;
    EXPECT_EQ(fs::exists(bank) ? fs::file_size(bank) : 0, c.bank_size);
  }
}

}  // namespace
}  // namespace tonbrel
