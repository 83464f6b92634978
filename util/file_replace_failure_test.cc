// What each failing system call leaves of a replace and a lock: the file
// as it was and nothing beside it, or the new bytes whole where only the
// folder's flush failed; each failure said with the system's error.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/failing_calls.h"
#include "tests/support/test_support.h"
#include "util/file_replace.h"

namespace tonbrel {
namespace {

// A replace of `path` with "new" as tonbrel-import makes it.
Problem replace_with_new(const std::string& path) {
  ResolvedFile file;
  Problem resolved = resolve_file(path.c_str(), file);
  if (!resolved.ok()) return resolved;
  FileFacts facts;
  Problem checked = check_file(file, false, facts);
  if (!checked.ok()) return checked;
  return replace_file(file, facts, "new", flush_folder);
}

struct FailureCase {
  Call call;
  int error;
  int skip;
  ProblemKind problem;
  int result_error;
  const char* left;  // the file's bytes after the replace
};

TEST(ReplaceFailureTest, AFailedCallLeavesTheFileAsItWasAndNothingBeside) {
  const FailureCase cases[] = {
      {Call::Readlink, EIO, 0, ProblemKind::System, EIO, "old"},
      {Call::Lstat, EIO, 0, ProblemKind::System, EIO, "old"},
      {Call::Fchown, EIO, 0, ProblemKind::System, EIO, "old"},
      {Call::Fchmod, EIO, 0, ProblemKind::System, EIO, "old"},
      {Call::Fsync, EIO, 0, ProblemKind::System, EIO, "old"},
      {Call::Close, EIO, 0, ProblemKind::System, EIO, "old"},
      {Call::Rename, EXDEV, 0, ProblemKind::System, EXDEV, "old"},
      {Call::Mkostemp, EMFILE, 0, ProblemKind::System, EMFILE, "old"},
      // A process that may not give the file its owner goes on.
      {Call::Fchown, EPERM, 0, ProblemKind::None, 0, "new"},
      // After the rename: the new bytes are whole, the folder unflushed.
      {Call::Fsync, EIO, 1, ProblemKind::NotFlushed, EIO, "new"},
      {Call::Open, EMFILE, 0, ProblemKind::NotFlushed, EMFILE, "new"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    TempDir dir;
    std::string bank = dir.file("songs.bank");
    write_file(bank, "old");
    fail_call(c.call, c.error, c.skip);
    Problem result = replace_with_new(bank);
    EXPECT_TRUE(stop_failing_calls());
    EXPECT_EQ(result.kind, c.problem);
    EXPECT_EQ(result.error, c.result_error);
    EXPECT_EQ(read_file(bank), c.left);
    EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"songs.bank"});
  }
}

void never_told(void*, const char*) { ADD_FAILURE() << "told of a wait"; }

// A bank of this process's own, so that a lock made for it is given the
// bank's owner.
FileFacts bank_facts() {
  return FileFacts{true, 1, getuid(), getgid(), S_IFREG | 0644};
}

// A lock tried again where a call was interrupted or its file changed,
// and refused with the system's error where a call failed.
TEST(ReplaceFailureTest, ALockRetriesWhatWasInterruptedAndSaysWhatFailed) {
  struct Case {
    Call call;
    int error;
    int skip;
    Problem result;
  };
  const Case cases[] = {
      {Call::Flock, EINTR, 0, {}},
      {Call::Flock, ENOLCK, 0,
       Problem{.kind = ProblemKind::System, .error = ENOLCK}},
      {Call::Lstat, EIO, 0, Problem{.kind = ProblemKind::System, .error = EIO}},
      // A link put in the lock's place after it was looked at.
      {Call::Open, ELOOP, 0,
       Problem{.kind = ProblemKind::LockNotRegular, .error = 0}},
      {Call::Open, EMFILE, 0,
       Problem{.kind = ProblemKind::System, .error = EMFILE}},
      {Call::Fstat, EIO, 0, Problem{.kind = ProblemKind::System, .error = EIO}},
      // A process that may not give the lock the bank's owner goes on.
      {Call::Fchown, EPERM, 0, {}},
      // The lock's name checked after the wait: looked at again.
      {Call::Lstat, EIO, 1, {}},
      {Call::Fstat, EIO, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    TempDir dir;
    std::string bank = dir.file("songs.bank");
    write_file(bank, "old");
    fail_call(c.call, c.error, c.skip);
    int lock = -1;
    Problem locked =
        lock_file(bank.c_str(), bank_facts(), never_told, nullptr, lock);
    EXPECT_TRUE(stop_failing_calls());
    EXPECT_EQ(locked.kind, c.result.kind);
    EXPECT_EQ(locked.error, c.result.error);
    if (locked.ok()) unlock_file(lock);
  }
}

// Releases the lock that the test holds, as another process would while
// this one waits.
void release_held_lock(void* held, const char*) {
  unlock_file(*static_cast<int*>(held));
}

// The wait for a lock that another holds: an interrupted wait goes on, a
// failed one says the system's error.
TEST(ReplaceFailureTest, AWaitForALockGoesOnWhenInterruptedAndSaysAFailure) {
  struct Case {
    int error;
    Problem result;
  };
  const Case cases[] = {
      {EINTR, {}},
      {ENOLCK, Problem{.kind = ProblemKind::System, .error = ENOLCK}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    TempDir dir;
    std::string bank = dir.file("songs.bank");
    write_file(bank, "old");
    int held = -1;
    ASSERT_TRUE(lock_file(bank.c_str(), {}, never_told, nullptr, held).ok());
    // Every quiet try finds the lock held; the wait after them fails.
    fail_call(Call::Flock, c.error, kQuietLockTries);
    int lock = -1;
    Problem locked =
        lock_file(bank.c_str(), {}, release_held_lock, &held, lock);
    EXPECT_TRUE(stop_failing_calls());
    EXPECT_EQ(locked.kind, c.result.kind);
    EXPECT_EQ(locked.error, c.result.error);
    if (locked.ok()) unlock_file(lock);
  }
}

TEST(ReplaceFailureTest, ABankThatCannotBeLookedAtOnceOpenSaysTheSystemsError) {
  struct Case {
    Call call;
    int error;
    Problem result;
  };
  const Case cases[] = {
      {Call::Open, ELOOP, Problem{.kind = ProblemKind::NotRegular, .error = 0}},
      {Call::Open, EACCES,
       Problem{.kind = ProblemKind::System, .error = EACCES}},
      {Call::Fstat, EIO, Problem{.kind = ProblemKind::System, .error = EIO}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    TempDir dir;
    std::string bank = dir.file("songs.bank");
    write_file(bank, "old");
    ResolvedFile file;
    ASSERT_TRUE(resolve_file(bank.c_str(), file).ok());
    fail_call(c.call, c.error);
    int descriptor = 0;
    Problem opened = open_regular_file(file, descriptor);
    EXPECT_TRUE(stop_failing_calls());
    EXPECT_EQ(opened.kind, c.result.kind);
    EXPECT_EQ(opened.error, c.result.error);
    EXPECT_EQ(descriptor, -1);
  }
}

}  // namespace
}  // namespace tonbrel
