// What each failing system call leaves of a replace and a lock: the file
// as it was and nothing beside it, or the new bytes whole where only the
// folder's flush failed; each failure said with the system's error.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/failing_calls.h"
#include "tests/support/test_support.h"
#include "util/file_replace.h"

namespace tonbrel {
namespace {

// A replace of `path` with "new" as tonbrel-import makes it.
FileResult replace_with_new(const std::string& path) {
  ResolvedFile file;
  if (int error = resolve_file(path.c_str(), file)) {
    return {FileProblem::System, error};
  }
  FileFacts facts;
  FileResult checked = check_file(file, false, facts);
  if (!checked.ok()) return checked;
  return replace_file(file, facts, "new", flush_folder);
}

struct FailureCase {
  Call call;
  int error;
  int skip;
  FileProblem problem;
  int result_error;
  const char* left;  // the file's bytes after the replace
};

TEST(ReplaceFailureTest, AFailedCallLeavesTheFileAsItWasAndNothingBeside) {
  const FailureCase cases[] = {
      {Call::Readlink, EIO, 0, FileProblem::System, EIO, "old"},
      {Call::Lstat, EIO, 0, FileProblem::System, EIO, "old"},
      {Call::Fchown, EIO, 0, FileProblem::System, EIO, "old"},
      {Call::Fchmod, EIO, 0, FileProblem::System, EIO, "old"},
      {Call::Fsync, EIO, 0, FileProblem::System, EIO, "old"},
      {Call::Close, EIO, 0, FileProblem::System, EIO, "old"},
      {Call::Rename, EXDEV, 0, FileProblem::System, EXDEV, "old"},
      // A process that may not give the file its owner goes on.
      {Call::Fchown, EPERM, 0, FileProblem::None, 0, "new"},
      // After the rename: the new bytes are whole, the folder unflushed.
      {Call::Fsync, EIO, 1, FileProblem::NotFlushed, EIO, "new"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    TempDir dir;
    std::string bank = dir.file("songs.bank");
    write_file(bank, "old");
    fail_call(c.call, c.error, c.skip);
    FileResult result = replace_with_new(bank);
    EXPECT_TRUE(stop_failing_calls());
    EXPECT_EQ(result.problem, c.problem);
    EXPECT_EQ(result.error, c.result_error);
    EXPECT_EQ(read_file(bank), c.left);
    EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"songs.bank"});
  }
}

void never_told(void*, const char*) { ADD_FAILURE() << "told of a wait"; }

// A lock tried again where a call was interrupted or its file changed,
// and refused with the system's error where a call failed.
TEST(ReplaceFailureTest, ALockRetriesWhatWasInterruptedAndSaysWhatFailed) {
  struct Case {
    Call call;
    int error;
    int skip;
    FileResult result;
  };
  const Case cases[] = {
      {Call::Flock, EINTR, 0, {}},
      {Call::Flock, ENOLCK, 0, {FileProblem::System, ENOLCK}},
      {Call::Lstat, EIO, 0, {FileProblem::System, EIO}},
      // The lock's name checked after the wait: looked at again.
      {Call::Lstat, EIO, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    TempDir dir;
    std::string bank = dir.file("songs.bank");
    write_file(bank, "old");
    fail_call(c.call, c.error, c.skip);
    int lock = -1;
    FileResult locked = lock_file(bank.c_str(), {}, never_told, nullptr, lock);
    EXPECT_TRUE(stop_failing_calls());
    EXPECT_EQ(locked.problem, c.result.problem);
    EXPECT_EQ(locked.error, c.result.error);
    if (locked.ok()) unlock_file(lock);
  }
}

}  // namespace
}  // namespace tonbrel
