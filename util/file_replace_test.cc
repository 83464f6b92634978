#include "util/file_replace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

#ifndef _WIN32
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/mount.h"
#endif

namespace tonbrel {
namespace {

namespace fs = std::filesystem;

int replace(const std::string& path, std::string_view bytes) {
  ResolvedFile file;
  int error = resolve_file(path.c_str(), file);
  return error != 0 ? error : replace_file(file, bytes);
}

TEST(ReplaceFileTest, ReplacesAFileAndMakesAMissingOneLeavingNothingElse) {
  TempDir dir;
  std::string bank = dir.file("songs.bank");
  ASSERT_EQ(replace(bank, "first"), 0);
  EXPECT_EQ(read_file(bank), "first");
  ASSERT_EQ(replace(bank, std::string(40000, 'x')), 0);
  EXPECT_EQ(read_file(bank), std::string(40000, 'x'));
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"songs.bank"});
}

TEST(ReplaceFileTest, RefusesWhatCannotBeReplacedAndChangesNothing) {
  TempDir dir;
  std::string bank = dir.file("songs.bank");
  write_file(bank, "kept");
  EXPECT_EQ(replace(dir.file("missing/songs.bank"), "new"), ENOENT);
  EXPECT_NE(replace(dir.path(), "new"), 0);
  EXPECT_EQ(replace(std::string(kLongestPath, 'a'), "new"), ENAMETOOLONG);
  EXPECT_EQ(read_file(bank), "kept");
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"songs.bank"});
}

TEST(LockFileTest, MakesAnEmptyLockBesideTheFileThatStays) {
  TempDir dir;
  ResolvedFile file;
  ASSERT_EQ(resolve_file(dir.file("songs.bank").c_str(), file), 0);
  int lock = lock_file(file);
  ASSERT_GE(lock, 0);
  EXPECT_EQ(replace_file(file, "bank"), 0);
  unlock_file(lock);
  EXPECT_EQ(entries_of(dir.path()),
            (std::vector<std::string>{"songs.bank", "songs.bank.lock"}));
  EXPECT_EQ(read_file(dir.file("songs.bank.lock")), "");
  int again = lock_file(file);
  EXPECT_GE(again, 0);
  unlock_file(again);
}

#ifndef _WIN32

mode_t mode_of(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(ReplaceFileTest, KeepsTheFilesModeAndGivesANewOneTheUmasks) {
  TempDir dir;
  std::string bank = dir.file("songs.bank");
  write_file(bank, "old");
  ASSERT_EQ(chmod(bank.c_str(), 0640), 0);
  ASSERT_EQ(replace(bank, "new"), 0);
  EXPECT_EQ(mode_of(bank), 0640u);
  mode_t mask = umask(027);
  EXPECT_EQ(replace(dir.file("fresh.bank"), "new"), 0);
  umask(mask);
  EXPECT_EQ(mode_of(dir.file("fresh.bank")), 0640u);
}

TEST(ReplaceFileTest, FollowsLinksAndWritesBesideTheFileTheyName) {
  TempDir dir;
  fs::create_directories(dir.file("links"));
  fs::create_directories(dir.file("banks"));
  write_file(dir.file("banks/songs.bank"), "old");
  fs::create_symlink("../banks/songs.bank", dir.file("links/relative"));
  fs::create_symlink(dir.file("links/relative"), dir.file("links/absolute"));
  fs::create_symlink("../banks/new.bank", dir.file("links/dangling"));
  ResolvedFile file;
  ASSERT_EQ(resolve_file(dir.file("links/absolute").c_str(), file), 0);
  EXPECT_EQ(std::string(file.path), dir.file("links/../banks/songs.bank"));
  ASSERT_EQ(replace_file(file, "new"), 0);
  ASSERT_EQ(replace(dir.file("links/dangling"), "made"), 0);
  EXPECT_TRUE(fs::is_symlink(dir.file("links/absolute")));
  EXPECT_TRUE(fs::is_symlink(dir.file("links/dangling")));
  EXPECT_EQ(read_file(dir.file("banks/songs.bank")), "new");
  EXPECT_EQ(read_file(dir.file("banks/new.bank")), "made");
  EXPECT_EQ(entries_of(dir.file("links")),
            (std::vector<std::string>{"absolute", "dangling", "relative"}));
  EXPECT_EQ(entries_of(dir.file("banks")),
            (std::vector<std::string>{"new.bank", "songs.bank"}));
}

TEST(ReplaceFileTest, RefusesALoopOfLinks) {
  TempDir dir;
  fs::create_symlink("b", dir.file("a"));
  fs::create_symlink("a", dir.file("b"));
  ResolvedFile file;
  EXPECT_EQ(resolve_file(dir.file("a").c_str(), file), ELOOP);
}

// A disk with room for the bank but not for its new copy, and a folder
// mounted read-only: the bank stays as it was and nothing is left.
TEST(ReplaceFileTest, AFullDiskOrAReadOnlyFolderLeavesTheFileAsItWas) {
  const std::string kOld(30000, 'o');
  for (bool read_only : {false, true}) {
    TempDir dir;
    Mount mount(dir, "size=48k");
    if (!mount.mounted()) {
      GTEST_SKIP() << "skipped: cannot mount a tmpfs here";
    }
    std::string bank = mount.path() + "/songs.bank";
    write_file(bank, kOld);
    if (read_only) {
      ASSERT_TRUE(mount.make_read_only());
    }
    EXPECT_EQ(replace(bank, std::string(30000, 'n')),
              read_only ? EROFS : ENOSPC);
    EXPECT_EQ(read_file(bank), kOld);
    EXPECT_EQ(entries_of(mount.path()), std::vector<std::string>{"songs.bank"});
  }
}

// A second locker waits until the first lets go.
TEST(LockFileTest, ASecondLockWaitsForTheFirst) {
  TempDir dir;
  ResolvedFile file;
  ASSERT_EQ(resolve_file(dir.file("songs.bank").c_str(), file), 0);
  int lock = lock_file(file);
  ASSERT_GE(lock, 0);
  int took[2];
  ASSERT_EQ(pipe(took), 0);
  pid_t child = fork();
  if (child == 0) {
    close(lock);
    int second = lock_file(file);
    _exit(second >= 0 && write(took[1], "y", 1) == 1 ? 0 : 1);
  }
  pollfd waiting = {took[0], POLLIN, 0};
  EXPECT_EQ(poll(&waiting, 1, 200), 0) << "the second lock did not wait";
  unlock_file(lock);
  EXPECT_EQ(poll(&waiting, 1, 10000), 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(took[0]);
  close(took[1]);
}

#endif

}  // namespace
}  // namespace tonbrel
