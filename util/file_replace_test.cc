/*
 * Exercises the replacing and locking of files on real files in temporary folders, often comparing
 * the folder's whole listing afterwards so that a leftover new file shows up. The helpers keep the
 * order that the calls need: resolve_file() finds the file behind a path, check_file() reads its
 * facts, and replace_file() takes both results. The lock tests pair lock_file() with unlock_file()
 * on the descriptor it gave. Modes, owners, symbolic links, FIFOs, mounts and a second process are
 * tested only where _WIN32 is not defined.
 */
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
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/mount.h"
#endif

namespace tonbrel {
namespace {

namespace fs = std::filesystem;

// The errno value of a replace, or 0; -1 for a problem of the file's own.
int replace(const std::string& path, std::string_view bytes,
            FlushFolder flush = flush_folder) {
  // The first step that fails ends the chain, so nothing is written for a file that cannot be
  // resolved or is refused. Links are not to be split here: a file of two names ends as -1.
  ResolvedFile file;
  Problem resolved = resolve_file(path.c_str(), file);
  if (!resolved.ok()) return resolved.error;
  FileFacts facts;
  Problem checked = check_file(file, false, facts);
  if (!checked.ok()) return checked.error != 0 ? checked.error : -1;
  Problem replaced = replace_file(file, facts, bytes, flush);
  return replaced.ok() ? 0 : replaced.error;
}

// Only the check may find a problem here; a path that does not even resolve fails the test. A
// missing file is no problem and gives None.
ProblemKind problem_of(const std::string& path, bool split_links = false) {
  ResolvedFile file;
  EXPECT_TRUE(resolve_file(path.c_str(), file).ok());
  FileFacts facts;
  return check_file(file, split_links, facts).kind;
}

// The wait callback for locks that nobody else holds: being called at all fails the test.
void never_told(void*, const char*) { ADD_FAILURE() << "told of a wait"; }

// The lock's problem, and the lock let go again.
ProblemKind lock_problem(const std::string& path) {
  // The descriptor is set only by a lock that succeeded, so only then is there something to let
  // go.
  int lock = -1;
  Problem locked = lock_file(path.c_str(), {}, never_told, nullptr, lock);
  if (locked.ok()) unlock_file(lock);
  return locked.kind;
}

TEST(ReplaceFileTest, ReplacesAFileAndMakesAMissingOneLeavingNothingElse) {
  TempDir dir;
  std::string bank = dir.file("songs.bank");
  ASSERT_EQ(replace(bank, "first"), 0);
  EXPECT_EQ(read_file(bank), "first");
  // The second round replaces 5 bytes with 40000, so the file must end up with the new length and
  // not only with new bytes at its start.
  ASSERT_EQ(replace(bank, std::string(40000, 'x')), 0);
  EXPECT_EQ(read_file(bank), std::string(40000, 'x'));
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"songs.bank"});
}

TEST(ReplaceFileTest, RefusesWhatCannotBeReplacedAndChangesNothing) {
  TempDir dir;
  std::string bank = dir.file("songs.bank");
  write_file(bank, "kept");
  // A missing file may be made, but a missing folder may not: the new file has no place to be
  // written.
  EXPECT_EQ(replace(dir.file("missing/songs.bank"), "new"), ENOENT);
  EXPECT_EQ(problem_of(dir.path()), ProblemKind::NotRegular);
  // A buffer of kLongestPath characters has no room for this many and the final zero.
  EXPECT_EQ(replace(std::string(kLongestPath, 'a'), "new"), ENAMETOOLONG);
  EXPECT_EQ(read_file(bank), "kept");
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"songs.bank"});
}

TEST(LockFileTest, MakesAnEmptyLockBesideTheFileThatStays) {
  TempDir dir;
  std::string bank = dir.file("songs.bank");
  int lock = -1;
  ASSERT_TRUE(lock_file(bank.c_str(), {}, never_told, nullptr, lock).ok());
  // The lock is a file of its own, so replacing the bank while the lock is held does not disturb
  // it.
  EXPECT_EQ(replace(bank, "bank"), 0);
  unlock_file(lock);
  EXPECT_EQ(entries_of(dir.path()),
            (std::vector<std::string>{"songs.bank", "songs.bank.lock"}));
  EXPECT_EQ(read_file(dir.file("songs.bank.lock")), "");
  // The file left by the first lock is no sign that the lock is held: it is opened again and
  // locked without a wait.
  EXPECT_EQ(lock_problem(bank), ProblemKind::None);
}

TEST(ReplaceFileTest, RemovesOnlyTheNewFilesThatItsOwnReplacersLeft) {
  TempDir dir;
  std::string bank = dir.file("songs.bank");
  write_file(bank, "bank");
  // Each name misses the pattern in one way: another bank's name, three characters at the end
  // instead of six, no leading dot and no marker, and seven characters instead of six.
  const std::vector<std::string> kept = {
      ".other.bank.tonbrel-new-abcdef", ".songs.bank.tonbrel-new-abc",
      "songs.bank.abcdef", ".songs.bank.tonbrel-new-abcdefg"};
  for (const std::string& name : kept) write_file(dir.file(name), "");
  // These two match: a dot, the bank's name, the marker and exactly six characters. What the file
  // holds, some bytes or none, makes no difference.
  write_file(dir.file(".songs.bank.tonbrel-new-abcdef"), "killed");
  write_file(dir.file(".songs.bank.tonbrel-new-UVWXYZ"), "");
  ResolvedFile file;
  ASSERT_TRUE(resolve_file(bank.c_str(), file).ok());
  remove_stale_new_files(file);
  std::vector<std::string> expected = kept;
  expected.push_back("songs.bank");
  // Vectors compare in order, so the names are sorted to match the folder's listing.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries_of(dir.path()), expected);
}

// Read-only is the owner's write bit, or Windows's read-only attribute.
TEST(ReplaceFileTest, RefusesAReadOnlyFileAndOneOfSeveralLinks) {
  TempDir dir;
  std::string bank = dir.file("songs.bank");
  write_file(bank, "old");
  std::string read_only = dir.file("read-only.bank");
  write_file(read_only, "old");
  // All three write bits go, so that none is left to make the file count as writable.
  fs::permissions(
      read_only,
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
      fs::perm_options::remove);
  fs::create_hard_link(bank, dir.file("second.bank"));
  EXPECT_EQ(problem_of(dir.file("missing.bank")), ProblemKind::None);
  EXPECT_EQ(problem_of(read_only), ProblemKind::ReadOnly);
  EXPECT_EQ(problem_of(bank), ProblemKind::Linked);
  // The same file of two names passes once the caller accepts that the names part.
  EXPECT_EQ(problem_of(bank, true), ProblemKind::None);
  ResolvedFile file;
  ASSERT_TRUE(resolve_file(bank.c_str(), file).ok());
  FileFacts facts;
  ASSERT_TRUE(check_file(file, true, facts).ok());
  ASSERT_TRUE(replace_file(file, facts, "new", flush_folder).ok());
  EXPECT_EQ(read_file(bank), "new");
  // The new file takes over the one name that was replaced. The other name still leads to the old
  // data, so the two are separate files from here on.
  EXPECT_EQ(read_file(dir.file("second.bank")), "old");
  // The write permission comes back so that the file can be deleted with its folder: Windows does
  // not delete a file that has the read-only attribute.
  fs::permissions(read_only, fs::perms::owner_write, fs::perm_options::add);
}

#ifndef _WIN32

// The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type. A
// failed stat gives 0, which matches none of the modes expected here.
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
  // A new file gets 0666 without the umask's bits: 0666 & ~027 is 0640. The umask belongs to the
  // whole process, so it is put back before the result is looked at, and the replace between is an
  // EXPECT because a failing ASSERT would return with the changed umask in place.
  mode_t mask = umask(027);
  EXPECT_EQ(replace(dir.file("fresh.bank"), "new"), 0);
  umask(mask);
  EXPECT_EQ(mode_of(dir.file("fresh.bank")), 0640u);
}

TEST(ReplaceFileTest, KeepsTheFilesOwnerWhereTheProcessMayGiveIt) {
  if (geteuid() != 0) TONBREL_SKIP("giving a file away needs root");
  TempDir dir;
  std::string bank = dir.file("songs.bank");
  write_file(bank, "old");
  ASSERT_EQ(chown(bank.c_str(), 1234, 5678), 0);
  // The mode is set after the owner because chown can clear the setgid bit, which is part of what
  // must survive.
  ASSERT_EQ(chmod(bank.c_str(), 02664), 0);
  ASSERT_EQ(replace(bank, "new"), 0);
  struct stat status;
  ASSERT_EQ(stat(bank.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 1234u);
  EXPECT_EQ(status.st_gid, 5678u);
  EXPECT_EQ(status.st_mode & 07777, 02664u);
  int lock = -1;
  // Facts written by hand: the file exists, has one link, the owner and group from above, and the
  // mode of a regular file. The lock's file must take its owner from these, not from the process,
  // which is root here.
  FileFacts facts = {true, 1, 1234, 5678, 0100664};
  ASSERT_TRUE(lock_file(bank.c_str(), facts, never_told, nullptr, lock).ok());
  unlock_file(lock);
  ASSERT_EQ(stat((bank + ".lock").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 1234u);
}

TEST(ReplaceFileTest, RefusesWhatIsNoRegularFile) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
  EXPECT_EQ(problem_of(dir.file("fifo")), ProblemKind::NotRegular);
  EXPECT_EQ(problem_of("/dev/null"), ProblemKind::NotRegular);
  // A FIFO or a device opens without waiting for a writer, and is refused.
  for (const std::string& path : {dir.file("fifo"), std::string("/dev/null")}) {
    ResolvedFile file;
    ASSERT_TRUE(resolve_file(path.c_str(), file).ok());
    // Starts at a valid descriptor number, so that the -1 below proves that the refusal set it.
    int descriptor = 0;
    EXPECT_EQ(open_regular_file(file, descriptor).kind,
              ProblemKind::NotRegular);
    EXPECT_EQ(descriptor, -1);
  }
}

TEST(LockFileTest, NeverFollowsOrOpensWhatIsNoRegularFileAtTheLock) {
  TempDir dir;
  std::string bank = dir.file("songs.bank");
  std::string lock = bank + ".lock";
  std::string planted = dir.file("planted");
  // The link names a file that does not exist yet. Opening the lock through it would make that
  // file, so its absence afterwards shows that the link was not followed.
  fs::create_symlink(planted, lock);
  EXPECT_EQ(lock_problem(bank), ProblemKind::LockNotRegular);
  EXPECT_FALSE(fs::exists(planted));
  write_file(planted, "kept");
  EXPECT_EQ(lock_problem(bank), ProblemKind::LockNotRegular);
  EXPECT_EQ(read_file(planted), "kept");
  fs::remove(lock);
  // A hard link is a regular file and no symbolic link, so only its count of two links gives it
  // away as something that is also in use under another name.
  ASSERT_EQ(link(planted.c_str(), lock.c_str()), 0);
  EXPECT_EQ(lock_problem(bank), ProblemKind::LockNotRegular);
  fs::remove(lock);
  ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0);
  EXPECT_EQ(lock_problem(bank), ProblemKind::LockNotRegular);
  fs::remove(lock);
  fs::create_directory(lock);
  EXPECT_EQ(lock_problem(bank), ProblemKind::LockNotRegular);
  // A device at the lock, which only root can make.
  fs::remove(lock);
  if (mknod(lock.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    EXPECT_EQ(lock_problem(bank), ProblemKind::LockNotRegular);
  }
}

// Takes the place of flush_folder, so that the step after the rename fails while those before it
// work.
Problem failing_flush(const char*) { return system_problem(EIO); }

TEST(ReplaceFileTest, SaysWhenTheFolderIsNotFlushedAfterTheRename) {
  TempDir dir;
  std::string bank = dir.file("songs.bank");
  write_file(bank, "old");
  ResolvedFile file;
  ASSERT_TRUE(resolve_file(bank.c_str(), file).ok());
  FileFacts facts;
  ASSERT_TRUE(check_file(file, false, facts).ok());
  Problem replaced = replace_file(file, facts, "new", failing_flush);
  // The rename is done by then and is not undone: the caller gets a problem although the bank
  // already has its new bytes. NotFlushed tells this case from the failures that leave the old
  // file.
  EXPECT_EQ(replaced.kind, ProblemKind::NotFlushed);
  EXPECT_EQ(replaced.error, EIO);
  EXPECT_EQ(read_file(bank), "new");
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"songs.bank"});
}

TEST(ReplaceFileTest, FollowsLinksAndWritesBesideTheFileTheyName) {
  TempDir dir;
  fs::create_directories(dir.file("links"));
  fs::create_directories(dir.file("banks"));
  write_file(dir.file("banks/songs.bank"), "old");
  fs::create_symlink("../banks/songs.bank", dir.file("links/relative"));
  // A link to a link: absolute leads to relative, and that one to the bank.
  fs::create_symlink(dir.file("links/relative"), dir.file("links/absolute"));
  fs::create_symlink("../banks/new.bank", dir.file("links/dangling"));
  ResolvedFile file;
  ASSERT_TRUE(resolve_file(dir.file("links/absolute").c_str(), file).ok());
  // A relative target is joined to the folder of its own link, not to the current one, and the
  // ".." is kept: "links/" and "../banks/songs.bank" give "links/../banks/songs.bank".
  EXPECT_EQ(std::string(file.path), dir.file("links/../banks/songs.bank"));
  ASSERT_EQ(replace(dir.file("links/absolute"), "new"), 0);
  // The dangling link's target is made where the link points, and the link itself stays a link.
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
  // Each link names the other, so following them never reaches a file.
  fs::create_symlink("b", dir.file("a"));
  fs::create_symlink("a", dir.file("b"));
  ResolvedFile file;
  EXPECT_EQ(resolve_file(dir.file("a").c_str(), file).error, ELOOP);
}

// A relative link whose target, joined to the link's folder, is longer
// than any path.
TEST(ReplaceFileTest, RefusesALinkThatNamesAPathTooLong) {
  TempDir dir;
  std::string folder = dir.path();
  // Twelve names of 250 characters, each with its slash, add 3012 characters to the folder's path.
  // The length is shared between folder and target because the system must still accept each of
  // them alone; only the joined path reaches kLongestPath.
  for (int depth = 0; depth < 12; ++depth) {
    folder += "/" + std::string(250, 'f');
    fs::create_directory(folder);
  }
  std::string target;
  while (folder.size() + target.size() < kLongestPath) target += "t/";
  fs::create_symlink(target + "songs.bank", folder + "/songs.bank");
  ResolvedFile file;
  EXPECT_EQ(resolve_file((folder + "/songs.bank").c_str(), file).error,
            ENAMETOOLONG);
}

// A disk with room for the bank but not for its new copy, and a folder
// mounted read-only: the bank stays as it was and nothing is left.
TEST(ReplaceFileTest, AFullDiskOrAReadOnlyFolderLeavesTheFileAsItWas) {
  // The disk has 48 * 1024 = 49152 bytes. The old bank's 30000 fit, but old and new side by side
  // need 60000, so writing the new file runs out of room before any rename.
  const std::string kOld(30000, 'o');
  for (bool read_only : {false, true}) {
    TempDir dir;
    Mount mount(dir, "size=48k");
    if (!mount.mounted()) {
      TONBREL_SKIP("cannot mount a tmpfs here");
    }
    std::string bank = mount.path() + "/songs.bank";
    write_file(bank, kOld);
    if (read_only) {
      // The mount turns read-only after the old bank is written, as nothing could be put there
      // later.
      ASSERT_TRUE(mount.make_read_only());
    }
    EXPECT_EQ(replace(bank, std::string(30000, 'n')),
              read_only ? EROFS : ENOSPC);
    EXPECT_EQ(read_file(bank), kOld);
    EXPECT_EQ(entries_of(mount.path()), std::vector<std::string>{"songs.bank"});
  }
}

// The child's word on its pipe, in a second locker.
void tell_parent(void* pipe_end, const char*) {
  EXPECT_EQ(write(*static_cast<int*>(pipe_end), "w", 1), 1);
}

char next_word(int pipe_end, int timeout_ms) {
  pollfd ready = {pipe_end, POLLIN, 0};
  char word = 0;
  // Gives 0 when no word comes in time, and also when the read gets nothing, so 0 always means
  // that there was no word.
  if (poll(&ready, 1, timeout_ms) == 1 && read(pipe_end, &word, 1) == 1) {
    return word;
  }
  return 0;
}

// A second locker waits until the first lets go ("L" once it has the
// lock), and says once that it waits ("w") when the wait is long.
TEST(LockFileTest, ASecondLockWaitsForTheFirstAndSaysSoOnce) {
  TempDir dir;
  std::string bank = dir.file("songs.bank");
  for (bool long_wait : {false, true}) {
    int lock = -1;
    ASSERT_TRUE(lock_file(bank.c_str(), {}, never_told, nullptr, lock).ok());
    int words[2];
    ASSERT_EQ(pipe(words), 0);
    pid_t child = fork();
    if (child == 0) {
      // The fork copied the first lock's descriptor. The child closes its copy, so that the parent
      // alone holds that lock and can let it go.
      close(lock);
      int second = -1;
      bool locked =
          lock_file(bank.c_str(), {}, tell_parent, &words[1], second).ok();
      // _exit ends the child at once, without the destructors and exit handlers it shares with the
      // parent: the temporary folder must not be removed twice. Status 0 needs both the lock and
      // the word "L".
      _exit(locked && write(words[1], "L", 1) == 1 ? 0 : 1);
    }
    if (long_wait) {
      EXPECT_EQ(next_word(words[0], 10000), 'w');
    } else {
      // Within 200 ms neither word may come: "L" would mean that the lock did not hold, and "w"
      // that a short wait was announced.
      EXPECT_EQ(next_word(words[0], 200), 0) << "the second did not wait";
    }
    unlock_file(lock);
    // The words come in order through the pipe, so a second "w" would be read here in place of "L"
    // and fail the test.
    EXPECT_EQ(next_word(words[0], 10000), 'L');
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(words[0]);
    close(words[1]);
  }
}

#endif

}  // namespace
}  // namespace tonbrel
