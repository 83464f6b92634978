// Whole runs of tonbrel-musicxml in the process, through
// run_tonbrel_musicxml, on bank files in a temporary folder: every message
// and status, and that a failed run hands nothing to the file's sink.

#include "cli/tonbrel_musicxml.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/file_run.h"
#include "tests/support/hostile_banks.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

// Messages are expected with CR LF line ends, although the program's usage text has a bare LF; the
// score's own lines end in LF.
const std::string kUsage = "usage: tonbrel-musicxml song_No melbank_file\r\n";
const std::string kSongNumber = "tonbrel-musicxml: song number is 0 to 19\r\n";
// A message about the bank, after its path.
std::string about(const std::string& path, const std::string& text) {
  return "tonbrel-musicxml: " + path + ": " + text + "\r\n";
}
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// fail_with is the errno value that the sink's write reports, with 0 for a write that succeeds.
FileRun run_in_process(const std::vector<std::string>& args,
                       bool is_terminal = false, int fail_with = 0,
                       CloseFunction close_bank = close_file) {
  return run_file_in_process(run_tonbrel_musicxml, "tonbrel-musicxml", args,
                             is_terminal, fail_with, close_bank);
}

class RunTonbrelMusicXmlTest : public testing::Test {
 protected:
  TempDir dir_;
  // dir_ is declared first because members are initialised in that order, and this one is made by
  // a call on it.
  const std::string demo_ = dir_.demo_bank();
};

TEST_F(RunTonbrelMusicXmlTest, RefusesEveryBadRunBeforeWritingAByte) {
  std::string missing = dir_.file("missing");
  std::string empty = dir_.file("empty");
  write_file(empty, "");
  // The rows also fix the order of the checks: a bad number is refused even when the bank is
  // missing, so the range comes before the load. Signs and trailing letters give usage, and
  // leading zeros do not hide that 0020 is 20. The two long numbers would pass for others in 32
  // bits: 4294967297 is 2^32 + 1 and would wrap to 1, and 2147483648 is 2^31 and would turn
  // negative.
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, kUsage},
      {{"1"}, kUsage},
      {{"1", demo_, "extra"}, kUsage},
      {{"-l", demo_}, kUsage},
      {{"", demo_}, kUsage},
      {{"1x", demo_}, kUsage},
      {{"+1", demo_}, kUsage},
      {{"20", missing}, kSongNumber},
      {{"0020", demo_}, kSongNumber},
      {{"4294967297", demo_}, kSongNumber},
      {{"2147483648", demo_}, kSongNumber},
      {{"1", missing}, about(missing, "No such file or directory")},
      {{"1", empty}, about(empty, "invalid data structure")},
      {{"1", dir_.path()},
       per_platform(kBuiltForWindows,
                    about(dir_.path(), "invalid data structure"),
                    about(dir_.path(), "Permission denied"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    FileRun run = run_in_process(c.args);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, ExitStatus::Failure);
    EXPECT_EQ(run.file.calls, 0);
  }
}

TEST_F(RunTonbrelMusicXmlTest, WritesTheWholeScoreInOneWriteEvenToATerminal) {
  for (bool is_terminal : {false, true}) {
    // Leading zeros are allowed, so 01 is song 1, and 0 and 19 are the two ends of the range.
    for (const char* song : {"0", "01", "19"}) {
      FileRun run = run_in_process({song, demo_}, is_terminal);
      EXPECT_EQ(run.status, ExitStatus::Success) << song;
      EXPECT_EQ(run.err, "") << song;
      // One call means the score is complete before any of it is handed over.
      EXPECT_EQ(run.file.calls, 1) << song;
      EXPECT_EQ(run.file.bytes.substr(0, kHead.size()), kHead) << song;
    }
  }
  EXPECT_EQ(run_in_process({"1", demo_}).file.bytes,
            expected_file("twinkle.musicxml"));
}

TEST_F(RunTonbrelMusicXmlTest, AFailedCloseStillWritesTheWholeScore) {
  FileRun written = run_in_process({"2", demo_});
  // The run with the good close supplies the bytes expected here; the failed close shows only in
  // the status, with no message.
  FileRun failed = run_in_process({"2", demo_}, false, 0, failing_close);
  EXPECT_EQ(failed.file.bytes, written.file.bytes);
  EXPECT_EQ(failed.err, "");
  EXPECT_EQ(failed.status, ExitStatus::CloseFailed);
}

TEST_F(RunTonbrelMusicXmlTest, AFailedWriteGivesItsMessageAndStatusOne) {
  FileRun run = run_in_process({"1", demo_}, false, ENOSPC);
  EXPECT_EQ(run.err,
            "tonbrel-musicxml: write error: No space left on device\r\n");
  EXPECT_EQ(run.status, ExitStatus::Failure);
}

TEST_F(RunTonbrelMusicXmlTest, EverySlotOfAHostileBankGivesAWholeScore) {
  for (HostileBank& hostile : hostile_banks()) {
    std::string path = dir_.file(hostile.title);
    ASSERT_TRUE(hostile.bank.write_file(path));
    for (int k = 0; k < kSongCount; ++k) {
      SCOPED_TRACE(hostile.title + " " + std::to_string(k));
      FileRun run = run_in_process({std::to_string(k), path});
      ASSERT_EQ(run.status, ExitStatus::Success);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.file.bytes.substr(0, kHead.size()), kHead);
      // The closing tag at the very end shows that the score was not cut short.
      EXPECT_TRUE(run.file.bytes.ends_with("</score-partwise>\n"));
    }
  }
}

}  // namespace
}  // namespace tonbrel
