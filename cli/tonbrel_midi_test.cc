// Whole runs of tonbrel-midi in the process, through run_tonbrel_midi, on
// bank files in a temporary folder: every message and status, and that a
// failed run hands nothing to the file's sink.

#include "cli/tonbrel_midi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/file_run.h"
#include "tests/support/hostile_banks.h"
#include "tests/support/smf_reader.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

// The program's own texts end in \n alone, and here in \r\n: the expected text is what comes out
// after the line ends are turned.
const std::string kUsage = "usage: tonbrel-midi song_No melbank_file\r\n";
const std::string kSongNumber = "tonbrel-midi: song number is 0 to 19\r\n";
const std::string kTerminal =
    "tonbrel-midi: standard output is a terminal; redirect it to a file\r\n";
// A message about the bank, after its path.
std::string about(const std::string& path, const std::string& text) {
  return "tonbrel-midi: " + path + ": " + text + "\r\n";
}

using MidiRun = FileRun;

// The defaults make a plain good run: an output that is no terminal, a sink that does not fail and
// the real close. `fail_with` is the errno that the sink fails with, or 0 for none.
MidiRun run_in_process(const std::vector<std::string>& args,
                       bool is_terminal = false, int fail_with = 0,
                       CloseFunction close_bank = close_file) {
  return run_file_in_process(run_tonbrel_midi, "tonbrel-midi", args,
                             is_terminal, fail_with, close_bank);
}

// `demo_` is the bank's path here, not its bytes, and needs `dir_` declared before it to have a
// folder.
class RunTonbrelMidiTest : public testing::Test {
 protected:
  TempDir dir_;
  const std::string demo_ = dir_.demo_bank();
};

// The cases also fix the order of the checks where a run has two faults: the song number comes
// before the bank ("20" with a missing one) and before the terminal ("0020"), and the terminal
// comes before the bank.
TEST_F(RunTonbrelMidiTest, RefusesEveryBadRunBeforeWritingAByte) {
  std::string missing = dir_.file("missing");
  std::string empty = dir_.file("empty");
  write_file(empty, "");
  // The long numbers test for overflow: 4294967297 is 2^32 + 1 and would wrap to song 1 in 32
  // bits, and 2147483648 is one more than a signed 32-bit number holds.
  struct {
    std::vector<std::string> args;
    bool is_terminal;
    std::string err;
  } cases[] = {
      {{}, false, kUsage},
      {{"1"}, false, kUsage},
      {{"1", demo_, "extra"}, false, kUsage},
      {{"-l", demo_}, false, kUsage},
      {{"", demo_}, false, kUsage},
      {{"1x", demo_}, false, kUsage},
      {{"+1", demo_}, false, kUsage},
      {{" 1", demo_}, false, kUsage},
      {{"\x82\x50", demo_}, false, kUsage},  // a full-width 1
      {{"20", missing}, false, kSongNumber},
      {{"0020", demo_}, true, kSongNumber},
      {{std::string(20, '9'), demo_}, false, kSongNumber},
      {{"4294967297", demo_}, false, kSongNumber},
      {{"2147483648", demo_}, false, kSongNumber},
      {{"1", missing}, true, kTerminal},
      {{"1", missing}, false, about(missing, "No such file or directory")},
      {{"1", empty}, false, about(empty, "invalid data structure")},
      {{"1", dir_.path()},
       false,
       per_platform(kBuiltForWindows,
                    about(dir_.path(), "invalid data structure"),
                    about(dir_.path(), "Permission denied"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    MidiRun run = run_in_process(c.args, c.is_terminal);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, ExitStatus::Failure);
    // Zero calls, not just zero bytes: a refused run must not reach the sink at all.
    EXPECT_EQ(run.file.calls, 0);
  }
}

TEST_F(RunTonbrelMidiTest, HandsTheWholeFileOverInOneWrite) {
  // Leading zeros are allowed, so "02" is song 2; 0 and 19 are the ends of the range.
  for (const char* song : {"0", "1", "02", "19"}) {
    MidiRun run = run_in_process({song, demo_});
    EXPECT_EQ(run.status, ExitStatus::Success) << song;
    EXPECT_EQ(run.err, "") << song;
    EXPECT_EQ(run.file.calls, 1) << song;
    EXPECT_EQ(run.file.bytes.substr(0, 4), "MThd") << song;
  }
  // The same song gives the same bytes, run after run.
  EXPECT_EQ(run_in_process({"1", demo_}).file.bytes,
            run_in_process({"01", demo_}).file.bytes);
}

// Every slot of each hostile bank, the largest counts and names without a
// NUL among them, gives a well-formed file that fits the buffer.
TEST_F(RunTonbrelMidiTest, EverySlotOfAHostileBankGivesAWellFormedFile) {
  for (HostileBank& hostile : hostile_banks()) {
    std::string path = dir_.file(hostile.title);
    ASSERT_TRUE(hostile.bank.write_file(path));
    for (int k = 0; k < 20; ++k) {
      SCOPED_TRACE(hostile.title + " " + std::to_string(k));
      MidiRun run = run_in_process({std::to_string(k), path});
      ASSERT_EQ(run.status, ExitStatus::Success);
      EXPECT_EQ(run.err, "");
      const auto* bytes =
          reinterpret_cast<const unsigned char*>(run.file.bytes.data());
      // The step count as the bank holds it: 132 bytes into record k, which follows the header of
      // 32 bytes and k records of 1684.
      const unsigned char* count =
          hostile.bank.image().data() + 32 + k * 1684 + 132;
      // Low byte first, read as a signed 16-bit number, then held to 0 to 256: the bytes FF FF
      // give -1 and so 0 steps, and 2C 01 give 300 and so 256.
      int steps = std::clamp<int>(
          static_cast<std::int16_t>(count[0] | count[1] << 8), 0, 256);
      EXPECT_STREQ(smf_song_problem(bytes, run.file.bytes.size(), steps), "");
    }
  }
}

TEST_F(RunTonbrelMidiTest, AFailedCloseStillWritesTheWholeFile) {
  MidiRun written = run_in_process({"2", demo_});
  // A failed close of the bank costs no output: the bytes must equal those of the good run, and
  // only the status tells of it.
  MidiRun failed = run_in_process({"2", demo_}, false, 0, failing_close);
  EXPECT_EQ(failed.file.bytes, written.file.bytes);
  EXPECT_EQ(failed.err, "");
  EXPECT_EQ(failed.status, ExitStatus::CloseFailed);
}

TEST_F(RunTonbrelMidiTest, AFailedWriteGivesItsMessageAndStatusOne) {
  MidiRun run = run_in_process({"1", demo_}, false, ENOSPC);
  EXPECT_EQ(run.err, "tonbrel-midi: write error: No space left on device\r\n");
  EXPECT_EQ(run.status, ExitStatus::Failure);
}

// The help and the version go to the file's output, and a failed write
// of them fails the run, with no message.
TEST_F(RunTonbrelMidiTest, AHelpOrVersionThatCannotBeWrittenFails) {
  for (const char* asked : {"--help", "--version"}) {
    MidiRun written = run_in_process({asked});
    EXPECT_EQ(written.status, ExitStatus::Success) << asked;
    EXPECT_EQ(written.file.calls, 1) << asked;
    // A song that cannot be written gives a write error message; for these texts the failure shows
    // in the status alone.
    MidiRun failed = run_in_process({asked}, false, ENOSPC);
    EXPECT_EQ(failed.status, ExitStatus::Failure) << asked;
    EXPECT_EQ(failed.err, "") << asked;
  }
}

}  // namespace
}  // namespace tonbrel
