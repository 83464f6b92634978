// Whole runs of tonbrel-edit in the process, through run_tonbrel_edit, on
// copies of the demo bank: the command line's forms and numbers, the
// messages and warnings, several commands in one run against one run each,
// and every refusal leaving the bank and its folder as they were.

#include "cli/tonbrel_edit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cli/bank_update.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

// Offset of a song's record in the bank file: a header of 32 bytes, then records of 1684 bytes.
// Song 5 starts at 32 + 5 * 1684 = 8452, and record(20) = 33712 is where the twenty records end.
constexpr std::size_t record(int song) { return 32 + 1684 * song; }

struct EditRun {
  ExitStatus status;
  std::string out;
  std::string err;
};

// The pointers in argv borrow from `args`, which outlives the run. No null pointer ends the array,
// so the run must go by the count. Each call has fresh writers, so the texts returned are those of
// this run only.
EditRun run_edit(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"tonbrel-edit"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  CapturedOutput out;
  CapturedOutput err;
  ExitStatus status = run_tonbrel_edit(static_cast<int>(argv.size()),
                                       argv.data(), out.writer(), err.writer());
  return EditRun{status, out.text(), err.text()};
}

// The members depend on their order: `dir_` makes the folder, `bank_` the file in it, and `demo_`
// keeps that file's bytes before a run can change them.
class RunTonbrelEditTest : public testing::Test {
 protected:
  // The run on the bank, its arguments after the bank's path.
  EditRun edit(std::vector<std::string> args) {
    // The path goes in front of everything, so an option in `args` lands after the bank and is
    // read as a command. Tests of options call run_edit instead.
    args.insert(args.begin(), bank_);
    return run_edit(args);
  }
  std::string bank_bytes() const { return read_file(bank_); }

  TempDir dir_;
  const std::string bank_ = dir_.demo_bank();
  const std::string demo_ = read_file(bank_);
};

constexpr char kUsage[] =
    "usage: tonbrel-edit [options] melbank_file COMMAND ARGS "
    "[-- COMMAND ARGS ...]\r\n";

// Each case fails on its form: no command, a wrong count of arguments, an unknown command, an
// empty command beside a "--", or an option after the bank. The usage text is then the whole
// message, without the bank's path.
TEST_F(RunTonbrelEditTest, RefusesWhatIsNoCommandLine) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"show"},
      {"show", "1", "2"},
      {"shows", "1"},
      {"name", "1"},
      {"show", "1", "--"},
      {"--", "show", "1"},
      {"copy", "1", "2", "other.bank", "more"},
      {"--lines", "1", "show", "1"},
  };
  for (const auto& args : cases) {
    EditRun run = edit(args);
    EXPECT_EQ(run.status, ExitStatus::Failure) << testing::PrintToString(args);
    EXPECT_EQ(run.err, kUsage) << testing::PrintToString(args);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(run_edit({}).err, kUsage);
  EXPECT_EQ(bank_bytes(), demo_);
  // No demo.bank.lock stands here: a command line refused for its form ends before a lock file is
  // made.
  EXPECT_EQ(entries_of(dir_.path()), std::vector<std::string>{"demo.bank"});
}

TEST_F(RunTonbrelEditTest, HelpAndVersionGoToStandardOutput) {
  EditRun help = run_edit({"--help"});
  EXPECT_EQ(help.status, ExitStatus::Success);
  EXPECT_TRUE(help.out.starts_with(kUsage));
  EXPECT_NE(help.out.find("  notes N PART TEXT"), std::string::npos);
  EXPECT_NE(help.out.find("  --break-links"), std::string::npos);
  EXPECT_EQ(run_edit({"-h"}).out, help.out);
  EXPECT_EQ(run_edit({"--break-links", "--help"}).out, help.out);
  EXPECT_EQ(run_edit({"--version"}).out,
            "tonbrel-edit " TONBREL_VERSION "\r\n");
}

struct RefusalCase {
  std::vector<std::string> args;
  std::string message;  // after "tonbrel-edit: BANK: "
};

// In "r:250 do4:7" the rest fills steps 1 to 250, so the note would need steps 251 to 257 of 256,
// and the message names its first step, 251. Tone selectors 1 and 2 would each do alone but add up
// to 3. An argument that is no number gets the same message as one out of range.
TEST_F(RunTonbrelEditTest, ARefusalLeavesTheBankAndItsFolderAsTheyWere) {
  const std::vector<RefusalCase> cases = {
      {{"tempo", "3", "13x"},
       "song 3: a tempo is a code of the tempo table (18, 16, 14, 12, 10 or 8) "
       "or beats a minute"},
      {{"tempo", "3", "0"}, "song 3: a tempo is more than 0 beats a minute"},
      {{"tone", "3", "1", "2"},
       "song 3: tone selectors are 0 or more and add up to at most 2"},
      {{"volume", "3", "4", "1"}, "song 3: a part is 1, 2 or 3"},
      {{"volume", "3", "1", "x"}, "song 3: a volume code is 1, 2 or 3"},
      {{"volume", "3", "0", "1"}, "song 3: a part is 1, 2 or 3"},
      {{"notes", "3", "x", "do4"}, "song 3: a part is 1, 2 or 3"},
      {{"steps", "3", "9999999"}, "song 3: a step count is 0 to 256"},
      {{"tempo", "3", "1.2.3"},
       "song 3: a tempo is a code of the tempo table (18, 16, 14, 12, 10 or 8) "
       "or beats a minute"},
      {{"tempo", "3", ""},
       "song 3: a tempo is a code of the tempo table (18, 16, 14, 12, 10 or 8) "
       "or beats a minute"},
      {{"key", "3", "+1"}, "song 3: a key is -5 to 5 fifths"},
      {{"steps", "0", "79"},
       "song 0: the step count ends before the note at part 1, step 80"},
      {{"notes", "1", "1", "do4 H4"},
       "song 1: a note is C to B or do to si, then # or b, then the octave 1 "
       "to 8, then :N for N steps; a rest is r or r:N; a step word is x then "
       "two hexadecimal digits, /, and two more: not \"H4\""},
      {{"notes", "1", "2", "r:250 do4:7"},
       "song 1: a part holds 256 steps: no room for the note at part 2, "
       "step 251"},
      // Five flats flatten so, and a G has no other spelling by one
      // accidental: Twinkle's first note.
      {{"key", "1", "-5"},
       "song 1: the key cannot spell the note at part 1, step 1"},
      // Applied in order: the name is changed in memory and then dropped.
      {{"name", "1", "x", "--", "steps", "1", "300"},
       "song 1: a step count is 0 to 256"},
  };
  for (const RefusalCase& c : cases) {
    EditRun run = edit(c.args);
    EXPECT_EQ(run.status, ExitStatus::Failure);
    EXPECT_EQ(run.err, "tonbrel-edit: " + bank_ + ": " + c.message + "\r\n");
    EXPECT_EQ(bank_bytes(), demo_);
  }
  // A song number out of range is refused without the bank's path, so these cases cannot share the
  // loop's prefix. The second number of a move is checked like its first.
  EditRun song_20 = edit({"clear", "20"});
  EXPECT_EQ(song_20.err, "tonbrel-edit: song number is 0 to 19\r\n");
  EXPECT_EQ(edit({"swap", "1", "x"}).err,
            "tonbrel-edit: song number is 0 to 19\r\n");
  EditRun into_20 = edit({"move", "1", "20"});
  EXPECT_EQ(into_20.err, "tonbrel-edit: song number is 0 to 19\r\n");
  EXPECT_EQ(bank_bytes(), demo_);
  // The lock file stays after the runs; what must not be there is another file, such as a
  // half-made replacement of the bank.
  EXPECT_EQ(entries_of(dir_.path()),
            (std::vector<std::string>{"demo.bank", "demo.bank.lock"}));
}

TEST_F(RunTonbrelEditTest, AMissingOrForeignBankIsRefusedAndNoneIsMade) {
  std::string missing = dir_.file("missing.bank");
  EditRun run = run_edit({missing, "clear", "1"});
  EXPECT_EQ(run.status, ExitStatus::Failure);
  EXPECT_EQ(run.err,
            "tonbrel-edit: " + missing + ": No such file or directory\r\n");
  EXPECT_EQ(run_edit({missing, "show", "1"}).err, run.err);
  std::string short_bank = dir_.file("short.bank");
  // One byte less than the 33712 bytes of a header and twenty records, so the largest size that is
  // still too short.
  write_file(short_bank, demo_.substr(0, 33711));
  EXPECT_EQ(run_edit({short_bank, "clear", "1"}).err,
            "tonbrel-edit: " + short_bank + ": invalid data structure\r\n");
  // The bad bank is the copy's target here: the message names that file, and the good source bank
  // must stay as it is.
  EXPECT_EQ(edit({"copy", "1", "2", short_bank}).err,
            "tonbrel-edit: " + short_bank + ": invalid data structure\r\n");
  EXPECT_EQ(read_file(short_bank), demo_.substr(0, 33711));
  EXPECT_EQ(bank_bytes(), demo_);
  // Neither missing.bank nor a lock beside it may appear, while short.bank has its lock though its
  // contents are refused.
  EXPECT_EQ(entries_of(dir_.path()),
            (std::vector<std::string>{"demo.bank", "demo.bank.lock",
                                      "short.bank", "short.bank.lock"}));
}

TEST_F(RunTonbrelEditTest, OptionsComeBeforeTheBank) {
  // An option of tonbrel-import, not of this program, is refused even where options belong.
  EditRun unknown = run_edit({"--lines", bank_, "show", "1"});
  EXPECT_EQ(unknown.err, kUsage);
  EditRun links = run_edit({"--break-links", bank_, "clear", "1"});
  EXPECT_EQ(links.status, ExitStatus::Success) << links.err;
  EXPECT_EQ(bank_bytes().substr(record(1), 1684),
            demo_.substr(record(5), 1684));  // song 5 is the demo's empty one
}

TEST_F(RunTonbrelEditTest, ABankTooLargeOrAPathTooLongIsRefused) {
  // A bank of the largest file is edited whole; one byte more is refused.
  std::string tail(kLargestBankFile - demo_.size(), '\x5A');
  std::string largest = dir_.file("largest.bank");
  write_file(largest, demo_ + tail);
  // The tail fills the file to exactly kLargestBankFile. It lies after the songs, so the edit must
  // keep it byte for byte.
  EXPECT_EQ(run_edit({largest, "clear", "1"}).status, ExitStatus::Success);
  std::string edited = read_file(largest);
  EXPECT_EQ(edited.size(), kLargestBankFile);
  EXPECT_EQ(edited.substr(demo_.size()), tail);
  std::string large = dir_.file("large.bank");
  write_file(large, demo_ + tail + "Z");
  EXPECT_EQ(
      run_edit({large, "clear", "1"}).err,
      "tonbrel-edit: " + large + ": the bank file is larger than 4 MiB\r\n");
  std::string long_path = dir_.path() + "/" + std::string(5000, 'a');
  EditRun run = run_edit({long_path, "clear", "1"});
  EXPECT_EQ(run.status, ExitStatus::Failure);
  EXPECT_EQ(run.err, "tonbrel-edit: " + long_path + ": " +
                         std::strerror(ENAMETOOLONG) + "\r\n");
}

TEST_F(RunTonbrelEditTest, ARefusalAfterAShowSaysOnlyTheRefusal) {
  // A show comes before the refused tone, whose selectors add up to 3. The output would fail with
  // ENOSPC, but no write error may join the refusal, which is the one thing the user has to mend.
  std::vector<const char*> argv = {
      "tonbrel-edit", bank_.c_str(), "show", "1", "--", "tone", "1", "3", "0"};
  CapturedOutput out(10, ENOSPC);
  CapturedOutput err;
  EXPECT_EQ(run_tonbrel_edit(9, argv.data(), out.writer(), err.writer()),
            ExitStatus::Failure);
  EXPECT_EQ(err.text(), "tonbrel-edit: " + bank_ +
                            ": song 1: tone selectors are 0 or more and add "
                            "up to at most 2\r\n");
  EXPECT_EQ(bank_bytes(), demo_);
}

TEST_F(RunTonbrelEditTest, AShowThatCannotBeWrittenIsAFailure) {
  // The same failing output without a refusal: now the write error is the message, and the run
  // fails though its command was good.
  std::vector<const char*> argv = {"tonbrel-edit", bank_.c_str(), "show", "1"};
  CapturedOutput out(10, ENOSPC);
  CapturedOutput err;
  ExitStatus status =
      run_tonbrel_edit(4, argv.data(), out.writer(), err.writer());
  EXPECT_EQ(status, ExitStatus::Failure);
  EXPECT_EQ(err.text(), std::string("tonbrel-edit: write error: ") +
                            std::strerror(ENOSPC) + "\r\n");
}

// Runs the commands twice from the same start: first each as a run of its own, which finds on disk
// what the one before it wrote, then all in one run, which passes the changes on in memory. Both
// must end in the same bank bytes and the same output.
TEST_F(RunTonbrelEditTest, SeveralCommandsInOneRunAreOneRunEach) {
  const std::vector<std::vector<std::string>> commands = {
      {"name", "5", "かえるの歌"},
      {"tempo", "5", "108"},
      {"notes", "5", "1", "do4 re4 mi4 fa4 mi4 re4 do4:2"},
      {"volume", "5", "1", "1"},
      {"key", "5", "2"},
      {"swap", "5", "0"},
      {"copy", "1", "6"},
      {"move", "2", "7"},
      {"clear", "3"},
      {"show", "0"},
  };
  std::vector<std::string> one_run;
  std::string shown;
  for (const auto& command : commands) {
    // A "--" goes between commands only; one at either end would be a usage error.
    if (!one_run.empty()) one_run.push_back("--");
    one_run.insert(one_run.end(), command.begin(), command.end());
    EditRun each = edit(command);
    EXPECT_EQ(each.status, ExitStatus::Success) << each.err;
    EXPECT_EQ(each.err, "");
    shown += each.out;
  }
  std::string edited = bank_bytes();
  // Back to the demo's bytes, or the second pass would start from the result of the first, and its
  // swap of 5 and 0 would undo the earlier one.
  write_file(bank_, demo_);
  EditRun run = edit(one_run);
  EXPECT_EQ(run.status, ExitStatus::Success) << run.err;
  EXPECT_EQ(run.out, shown);
  EXPECT_EQ(bank_bytes(), edited);
  // The song moved to slot 0, as the format lays it out.
  EXPECT_EQ(edited.substr(record(0) + 4, 11), to_cp932("かえるの歌") + '\0');
  // The tempo code follows the name, which starts at byte 4 and has 96 bytes; 108 beats a minute
  // is code 14. The name checked above takes 11 bytes: five characters of two bytes each and a
  // NUL.
  EXPECT_EQ(edited[record(0) + 100], 14);
  EXPECT_EQ(edited.substr(record(7), 1684), demo_.substr(record(2), 1684));
  // Two sharps sharpen do and fa: a C4 is si#3 there, an F4 mi#4.
  EXPECT_EQ(shown, with_crlf("song 0\n"
                             "name: かえるの歌\n"
                             "tempo: 14 (108 beats a minute)\n"
                             "tone: 0 0\n"
                             "key: 2\n"
                             "steps: 8\n"
                             "volume: 1 0 0\n"
                             "part 1: si#3 re4 mi4 mi#4 mi4 re4 si#3:2\n"
                             "part 2:\n"
                             "part 3:\n"));
}

TEST_F(RunTonbrelEditTest, WarnsOfWhatItChangedToFit) {
  // Changes made to fit are warnings, and the run still succeeds. Code 16 plays 94 beats where 100
  // were asked for, thus 94 / 100 = 0.94 of the speed. A name of 97 letters exceeds the 95 bytes
  // left beside the NUL. 126 is in the table as code 12, so song 6 brings no warning.
  EditRun run =
      edit({"name", "4", "Frère Jacques", "--", "tempo", "4", "100", "--",
            "name", "5", std::string(97, 'a'), "--", "tempo", "6", "126"});
  EXPECT_EQ(run.status, ExitStatus::Success);
  std::string prefix = "tonbrel-edit: warning: " + bank_ + ": song ";
  EXPECT_EQ(
      run.err,
      prefix + "4: a character that code page 932 lacks is ?\r\n" + prefix +
          "4: 100 beats a minute is not in the tempo table: code 16 "
          "plays at 94, 0.94 \u00D7 that speed\r\n" +
          prefix + "5: the name is cut to fit its 96 bytes with a NUL\r\n");
  std::string edited = bank_bytes();
  // The length is given because the string holds its NUL: 13 characters and the NUL make 14 bytes.
  EXPECT_EQ(edited.substr(record(4) + 4, 14),
            std::string("Fr?re Jacques\0", 14));
  EXPECT_EQ(edited[record(6) + 100], 12);
}

}  // namespace
}  // namespace tonbrel
