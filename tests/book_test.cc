// tonbrel-book as a process on file systems that fail it: a folder whose
// parent is mounted read-only, and a disk that fills at several points. In
// each, the message names the path and the system's reason, and nothing
// is left behind. And every page it writes passes HTML Tidy without an
// error. The mounts need root; without them those tests are skipped.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/largest_bank.h"
#include "tests/support/mount.h"
#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

namespace fs = std::filesystem;

TEST(BookTest, AReadOnlyParentIsReportedAndNothingIsMade) {
  TempDir dir;
  Mount mount(dir, "ro,size=1m");
  if (!mount.mounted()) TONBREL_SKIP("cannot mount a tmpfs here");
  std::string book = mount.path() + "/book";
  ProcessResult run =
      run_process({TONBREL_BOOK_PROGRAM, dir.demo_bank(), book});
  EXPECT_EQ(run.err, "tonbrel-book: " + book + ": Read-only file system\r\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(entries_of(mount.path()).empty());
}

// The largest bank's book is some 12 MB: disks of a few sizes fill in its
// first file, among its sheets and scores, and in its last songs.
TEST(BookTest, AFullDiskIsReportedAndNothingIsLeftBehind) {
  TempDir dir;
  std::string bank = dir.file("largest.bank");
  ASSERT_TRUE(largest_bank().write_file(bank));
  for (const char* size : {"8k", "1m", "6m", "10m"}) {
    SCOPED_TRACE(size);
    Mount mount(dir, std::string("size=") + size);
    if (!mount.mounted()) TONBREL_SKIP("cannot mount a tmpfs here");
    std::string book = mount.path() + "/book";
    ProcessResult run = run_process({TONBREL_BOOK_PROGRAM, bank, book});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("tonbrel-book: " + book + "/")) << run.err;
    EXPECT_TRUE(run.err.ends_with(": No space left on device\r\n")) << run.err;
    EXPECT_TRUE(entries_of(mount.path()).empty());
  }
}

// A file system out of files (its inodes) refuses a new file, not a write.
TEST(BookTest, AFileSystemOutOfFilesIsReportedAndNothingIsLeftBehind) {
  TempDir dir;
  Mount mount(dir, "size=4m,nr_inodes=8");
  if (!mount.mounted()) TONBREL_SKIP("cannot mount a tmpfs here");
  std::string book = mount.path() + "/book";
  ProcessResult run =
      run_process({TONBREL_BOOK_PROGRAM, dir.demo_bank(), book});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("tonbrel-book: " + book + "/")) << run.err;
  EXPECT_TRUE(run.err.ends_with(": No space left on device\r\n")) << run.err;
  EXPECT_TRUE(entries_of(mount.path()).empty());
}

// An empty folder that is a mount point cannot be replaced.
TEST(BookTest, AFolderThatCannotBeReplacedIsReportedAndNothingLeft) {
  TempDir dir;
  Mount mount(dir, "size=1m");
  if (!mount.mounted()) TONBREL_SKIP("cannot mount a tmpfs here");
  ProcessResult run =
      run_process({TONBREL_BOOK_PROGRAM, dir.demo_bank(), mount.path()});
  EXPECT_EQ(run.err,
            "tonbrel-book: " + mount.path() + ": Device or resource busy\r\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(entries_of(mount.path()).empty());
  std::vector<std::string> names = entries_of(dir.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"demo.bank", "mount"}));
}

// A user who may not read a folder is told so; root may read any.
TEST(BookTest, AFolderThatCannotBeReadIsReportedAsItIs) {
  TempDir dir;
  std::string shared = "/tmp/tonbrel-book-test-" + std::to_string(getpid());
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all);
  std::string bank = shared + "/demo.bank";
  fs::copy_file(dir.demo_bank(), bank);
  fs::permissions(bank, fs::perms::all);
  std::string closed = shared + "/closed";
  fs::create_directory(closed);
  fs::permissions(closed, fs::perms::owner_write | fs::perms::owner_exec |
                              fs::perms::others_write | fs::perms::others_exec);
  ProcessResult run =
      run_process({"setpriv", "--reuid=65534", "--regid=65534",
                   "--clear-groups", TONBREL_BOOK_PROGRAM, bank, closed});
  fs::remove_all(shared);
  if (run.status == 127) TONBREL_SKIP("no setpriv (util-linux)");
  // A build that records coverage adds that it cannot write its counts,
  // which belong to root, after the program's own message.
  std::string message = "tonbrel-book: " + closed + ": Permission denied\r\n";
  EXPECT_EQ(run.err.substr(0, message.size()), message);
  EXPECT_TRUE(std::regex_match(run.err.substr(message.size()),
                               std::regex("(profiling:[^\n]*\n)*")));
  EXPECT_EQ(run.status, 1);
}

TEST(BookTest, EveryPagePassesHtmlTidyWithoutAnError) {
  TempDir dir;
  std::string book = dir.file("book");
  ProcessResult made =
      run_process({TONBREL_BOOK_PROGRAM, dir.demo_bank(), book});
  ASSERT_EQ(made.status, 0) << made.err;
  for (const std::string& name : entries_of(book)) {
    if (!name.ends_with(".html") || name.ends_with(".sheet.html")) continue;
    ProcessResult tidy =
        run_process({"tidy", "-errors", "-quiet", book + "/" + name});
    if (tidy.status == 127) TONBREL_SKIP("no tidy (apt-get install tidy)");
    EXPECT_EQ(tidy.status, 0) << name << "\n" << tidy.err;
  }
}

}  // namespace
}  // namespace tonbrel
