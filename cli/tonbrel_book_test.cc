// Whole runs of tonbrel-book in the process, through run_tonbrel_book, in
// temporary folders: the songbook's files against the other programs' own
// output, every refusal and failure with its message and nothing left
// behind, and pages that no name can put markup into.

#include "cli/tonbrel_book.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/tonbrel.h"
#include "cli/tonbrel_midi.h"
#include "cli/tonbrel_musicxml.h"
#include "tests/support/cp932.h"
#include "tests/support/file_run.h"
#include "tests/support/hostile_banks.h"
#include "tests/support/largest_bank.h"
#include "tests/support/spelling_bank.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

namespace fs = std::filesystem;

struct BookRun {
  std::string err;
  ExitStatus status;
  std::string out;
};

// The write that fails on its call number `failing_call`, 0 for none.
int failing_call = 0;
int write_calls = 0;

Problem counted_write(int file, const char* bytes, std::size_t size) {
  if (++write_calls == failing_call) return system_problem(ENOSPC);
  return write_fully(file, bytes, size);
}

BookRun run_book(const std::vector<std::string>& args, int fail_at = 0,
                 CloseFunction close_bank = close_file,
                 CloseFunction close_book_file = close_file) {
  std::vector<const char*> argv = {"tonbrel-book"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  failing_call = fail_at;
  write_calls = 0;
  CapturedOutput out;
  CapturedOutput err;
  ExitStatus status = run_tonbrel_book(
      static_cast<int>(argv.size()) - 1, argv.data(), out.writer(),
      err.writer(), {counted_write, close_book_file}, close_bank);
  return BookRun{err.text(), status, out.text()};
}

std::set<std::string> entries_of(const std::string& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string tonbrel_output(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"tonbrel"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  CapturedOutput out;
  CapturedOutput err;
  run_tonbrel(static_cast<int>(argv.size()), argv.data(), out.writer(),
              err.writer(), close_file);
  return out.text();
}

std::string file_output(FileRunner runner, const std::string& song,
                        const std::string& bank) {
  return run_file_in_process(runner, "program", {song, bank}).file.bytes;
}

std::string two_digits(int k) {
  return std::string(1, static_cast<char>('0' + k / 10)) +
         static_cast<char>('0' + k % 10);
}

// The files that a songbook of `bank` holds: the index, the list, and four
// for every song whose step count is above 0.
std::set<std::string> book_files(const BankBuilder& bank) {
  std::set<std::string> names = {"index.html", "list.txt"};
  for (int k = 0; k < kSongCount; ++k) {
    if (SongRecord(*bank.song_bank(), k).step_count() <= 0) continue;
    for (const char* suffix : {".html", ".sheet.html", ".mid", ".musicxml"}) {
      names.insert(two_digits(k) + suffix);
    }
  }
  return names;
}

class RunTonbrelBookTest : public testing::Test {
 protected:
  TempDir dir_;
  const std::string demo_ = dir_.demo_bank();
  const std::string book_ = dir_.file("book");
};

TEST_F(RunTonbrelBookTest, RefusesBadArgumentsAndBanksAndMakesNothing) {
  std::string missing = dir_.file("missing.bank");
  std::string short_bank = dir_.file("short.bank");
  write_file(short_bank, read_file(demo_).substr(0, 1000));
  const std::string kUsage = "usage: tonbrel-book melbank_file folder\r\n";
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, kUsage},
      {{demo_}, kUsage},
      {{demo_, book_, "extra"}, kUsage},
      {{missing, book_},
       "tonbrel-book: " + missing + ": No such file or directory\r\n"},
      {{short_bank, book_},
       "tonbrel-book: " + short_bank + ": invalid data structure\r\n"},
      {{dir_.path(), book_},
       per_platform(
           kBuiltForWindows,
           "tonbrel-book: " + dir_.path() + ": invalid data structure\r\n",
           "tonbrel-book: " + dir_.path() + ": Permission denied\r\n")},
      {{demo_, "/"}, "tonbrel-book: /: Directory not empty\r\n"},
      {{demo_, std::string(4100, 'n')},
       "tonbrel-book: " + std::string(4100, 'n') + ": File name too long\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    BookRun run = run_book(c.args);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, ExitStatus::Failure);
    EXPECT_EQ(entries_of(dir_.path()),
              (std::set<std::string>{"demo.bank", "short.bank"}));
  }
}

// Windows bounds a whole path (MAX_PATH), not a name.
#ifndef _WIN32
// A name that leaves room for the temporary folder's name beside it is a
// songbook's name; a longer one is refused before anything is made.
TEST_F(RunTonbrelBookTest, TakesTheLongestNameAndRefusesALongerOne) {
  // The longest name of a file, less the temporary folder's dot and mark
  // ".tonbrel-book-" and its six letters.
  std::string longest = dir_.file(std::string(255 - 21, 'b'));
  EXPECT_EQ(run_book({demo_, longest}).status, ExitStatus::Success);
  fs::remove_all(longest);
  std::string longer = dir_.file(std::string(255 - 20, 'b'));
  BookRun run = run_book({demo_, longer});
  EXPECT_EQ(run.err, "tonbrel-book: " + longer + ": File name too long\r\n");
  EXPECT_EQ(run.status, ExitStatus::Failure);
  EXPECT_EQ(entries_of(dir_.path()), std::set<std::string>{"demo.bank"});
}
#endif

// A folder that a killed book of the same name left beside it, named
// from the working folder: removed with its files; another's is kept.
TEST_F(RunTonbrelBookTest, RemovesWhatAKilledBookOfTheSameNameLeft) {
  const std::string killed = ".book.tonbrel-book-a1B2c3";
  const std::string others = ".other.tonbrel-book-a1B2c3";
  for (const std::string& left : {killed, others}) {
    fs::create_directory(dir_.file(left));
    write_file(dir_.file(left + "/01.html"), "half");
  }
  fs::path working = fs::current_path();
  fs::current_path(dir_.path());
  BookRun run = run_book({"demo.bank", "book"});
  fs::current_path(working);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, ExitStatus::Success);
  EXPECT_EQ(entries_of(dir_.path()),
            (std::set<std::string>{"book", "demo.bank", others}));
  EXPECT_EQ(read_file(dir_.file(others + "/01.html")), "half");
}

TEST_F(RunTonbrelBookTest, LeavesAFileOrAFolderWithFilesAlone) {
  write_file(book_, "mine");
  BookRun on_file = run_book({demo_, book_});
  EXPECT_EQ(on_file.err, "tonbrel-book: " + book_ + ": File exists\r\n");
  EXPECT_EQ(on_file.status, ExitStatus::Failure);
  EXPECT_EQ(read_file(book_), "mine");
  fs::remove(book_);
  fs::create_directory(book_);
  write_file(book_ + "/keep.txt", "kept");
  BookRun on_folder = run_book({demo_, book_ + "/"});
  EXPECT_EQ(on_folder.err,
            "tonbrel-book: " + book_ + "/: Directory not empty\r\n");
  EXPECT_EQ(entries_of(book_), std::set<std::string>{"keep.txt"});
  EXPECT_EQ(entries_of(dir_.path()),
            (std::set<std::string>{"book", "demo.bank"}));
}

// Every sheet, MIDI file and score is the bytes that its program writes,
// and the songbook holds exactly its files; an empty folder is filled.
TEST_F(RunTonbrelBookTest, WritesEveryFileAsTheOtherProgramsDo) {
  std::vector<HostileBank> banks = hostile_banks();
  banks.push_back({"largest", largest_bank()});
  banks.push_back({"spelling", spelling_bank()});
  for (HostileBank& bank : banks) {
    SCOPED_TRACE(bank.title);
    std::string path = dir_.file(bank.title + ".bank");
    ASSERT_TRUE(bank.bank.write_file(path));
    std::string book = dir_.file(bank.title + "-book");
    fs::create_directory(book);
    BookRun run = run_book({path, book});
    ASSERT_EQ(run.err, "");
    ASSERT_EQ(run.status, ExitStatus::Success);
    EXPECT_EQ(entries_of(book), book_files(bank.bank));
    for (int k = 0; k < kSongCount; ++k) {
      std::string stem = book + "/" + two_digits(k);
      if (!fs::exists(stem + ".html")) continue;
      std::string song = std::to_string(k);
      EXPECT_EQ(read_file(stem + ".sheet.html"), tonbrel_output({song, path}));
      EXPECT_EQ(read_file(stem + ".mid"),
                file_output(run_tonbrel_midi, song, path));
      EXPECT_EQ(read_file(stem + ".musicxml"),
                file_output(run_tonbrel_musicxml, song, path));
    }
  }
}

TEST_F(RunTonbrelBookTest, ListsTheSongsAsTonbrelDoesInUtf8WithLf) {
  ASSERT_EQ(run_book({demo_, book_}).status, ExitStatus::Success);
  std::string list = read_file(book_ + "/list.txt");
  EXPECT_EQ(list.find('\r'), std::string::npos);
  EXPECT_EQ(with_crlf(convert_to_cp932(list).value_or("")),
            tonbrel_output({"-l", demo_}));
  EXPECT_NE(list.find(" 1. Twinkle, Twinkle, Little Star   48 steps\n"),
            std::string::npos);
  std::string index = read_file(book_ + "/index.html");
  EXPECT_NE(index.find("<h1>demo.bank</h1>"), std::string::npos);
  EXPECT_NE(index.find("<a href=\"02.musicxml\">"), std::string::npos);
  EXPECT_NE(index.find("<tr class=\"empty\"><td>03</td>"), std::string::npos);
}

// The bank's file name is the index's title and heading, as text. (A
// Windows file name cannot hold < or >.)
#ifndef _WIN32
TEST_F(RunTonbrelBookTest, WritesTheBanksFileNameAsTextNotMarkup) {
  std::string bank = dir_.file("<b>&x.bank");
  write_file(bank, read_file(demo_));
  ASSERT_EQ(run_book({bank, book_}).status, ExitStatus::Success);
  std::string index = read_file(book_ + "/index.html");
  EXPECT_NE(index.find("<title>&lt;b&gt;&amp;x.bank</title>"),
            std::string::npos);
  EXPECT_NE(index.find("<h1>&lt;b&gt;&amp;x.bank</h1>"), std::string::npos);
  EXPECT_EQ(index.find("<b>"), std::string::npos);
}
#endif

TEST_F(RunTonbrelBookTest, WritesTheDemosIndexAndPagesByteForByte) {
  ASSERT_EQ(run_book({demo_, book_}).status, ExitStatus::Success);
  EXPECT_EQ(read_file(book_ + "/index.html"), expected_file("demo.index.html"));
  EXPECT_EQ(read_file(book_ + "/02.html"),
            expected_file("frere-jacques.page.html"));
}

#ifndef _WIN32
// A songbook is to be shared or served: its folder and files take the
// modes that the umask leaves, as any new folder and file do.
TEST_F(RunTonbrelBookTest, TakesTheModesThatTheUmaskLeaves) {
  for (mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    mode_t before = umask(mask);
    BookRun run = run_book({demo_, book_});
    umask(before);
    ASSERT_EQ(run.status, ExitStatus::Success) << run.err;
    auto mode_of = [](const std::string& path) {
      return fs::status(path).permissions() & fs::perms::all;
    };
    EXPECT_EQ(mode_of(book_), static_cast<fs::perms>(0777 & ~mask));
    for (const std::string& name : entries_of(book_)) {
      EXPECT_EQ(mode_of(book_ + "/" + name),
                static_cast<fs::perms>(0666 & ~mask))
          << name;
    }
    fs::remove_all(book_);
  }
}
#endif

// A write that fails, early, in the middle or last, leaves no folder.
TEST_F(RunTonbrelBookTest, AFailedWriteAnywhereLeavesNothingBehind) {
  ASSERT_EQ(run_book({demo_, dir_.file("whole")}).status, ExitStatus::Success);
  int writes = write_calls;
  fs::remove_all(dir_.file("whole"));
  for (int fail_at : {1, 2, writes / 2, writes - 1, writes}) {
    SCOPED_TRACE(fail_at);
    BookRun run = run_book({demo_, book_}, fail_at);
    EXPECT_EQ(run.status, ExitStatus::Failure);
    EXPECT_TRUE(run.err.starts_with("tonbrel-book: " + book_ + "/")) << run.err;
    EXPECT_TRUE(run.err.ends_with(": No space left on device\r\n")) << run.err;
    EXPECT_EQ(entries_of(dir_.path()), std::set<std::string>{"demo.bank"});
  }
}

// A file system may report a lost write only when the file is closed.
TEST_F(RunTonbrelBookTest, AFileThatFailsToCloseIsReportedAndNothingLeft) {
  BookRun run = run_book({demo_, book_}, 0, close_file, failing_close);
  EXPECT_EQ(run.err, "tonbrel-book: " + book_ +
                         "/index.html: " + std::strerror(EIO) + "\r\n");
  EXPECT_EQ(run.status, ExitStatus::Failure);
  EXPECT_EQ(entries_of(dir_.path()), std::set<std::string>{"demo.bank"});
  // A write that failed first is the reason given.
  BookRun both = run_book({demo_, book_}, 1, close_file, failing_close);
  EXPECT_EQ(both.err, "tonbrel-book: " + book_ +
                          "/index.html: No space left on device\r\n");
  EXPECT_EQ(entries_of(dir_.path()), std::set<std::string>{"demo.bank"});
}

TEST_F(RunTonbrelBookTest, AFailedCloseGivesMinusOneWithTheBookWhole) {
  BookRun run = run_book({demo_, book_}, 0, failing_close);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, ExitStatus::CloseFailed);
  EXPECT_EQ(entries_of(book_).size(), 2u + 4 * 3);
}

// Every '<' of a page opens or closes one of the page's own elements.
TEST_F(RunTonbrelBookTest, NoNameCanPutMarkupIntoAPage) {
  std::string path = dir_.file("hostile.bank");
  BankBuilder names;
  for (HostileBank& hostile : hostile_banks()) {
    if (hostile.title == "hostile-names") names = hostile.bank;
  }
  names.song(3).name("<script>alert(1)</script>").step_count(2);
  ASSERT_TRUE(names.write_file(path));
  ASSERT_EQ(run_book({path, book_}).status, ExitStatus::Success);
  const std::regex kOwnTag(
      "^</?(!DOCTYPE html|html|head|meta|title|style|body|h1|h2|p|section|div|"
      "table|tr|td|th|sub|hr|a)[ >]");
  for (const std::string& name : entries_of(book_)) {
    if (!name.ends_with(".html") || name.ends_with(".sheet.html")) continue;
    std::string page = read_file(book_ + "/" + name);
    for (std::size_t at = page.find('<'); at != std::string::npos;
         at = page.find('<', at + 1)) {
      ASSERT_TRUE(std::regex_search(page.substr(at, 20), kOwnTag))
          << name << ": " << page.substr(at, 40);
    }
    EXPECT_EQ(page.find("<script"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace tonbrel
