// What the platform's folder calls give when the system's call beneath
// them fails: the system's error, never a folder taken for what it is not.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/failing_calls.h"
#include "tests/support/test_support.h"
#include "util/file_names.h"
#include "util/platform.h"

namespace tonbrel {
namespace {

// `names` must point to a vector of strings. push_back copies the name, so the list stays valid
// after the folder's entries are overwritten or closed.
void keep_name(void* names, const char* name) {
  static_cast<std::vector<std::string>*>(names)->push_back(name);
}

TEST(PlatformFailureTest, EachFolderCallGivesTheSystemsError) {
  TempDir dir;
  write_file(dir.file("a"), "");
  // Starts as Missing, so the NotFolder expected below can only come from path_state itself.
  PathState state = PathState::Missing;
  fail_call(Call::Lstat, EIO);
  EXPECT_EQ(path_state(dir.path().c_str(), state).error, EIO);
  EXPECT_TRUE(stop_failing_calls());
  EXPECT_EQ(state, PathState::NotFolder);
  // lstat now succeeds and finds a folder, so path_state gets as far as opendir before it fails.
  fail_call(Call::Opendir, EACCES);
  EXPECT_EQ(path_state(dir.path().c_str(), state).error, EACCES);
  EXPECT_TRUE(stop_failing_calls());
  EXPECT_EQ(state, PathState::NotFolder);
  std::vector<std::string> listed;
  // The folder opens, and the error comes from reading its entries, which list_folder must not
  // take for their end.
  fail_call(Call::Getdents64, EIO);
  EXPECT_EQ(list_folder(dir.path().c_str(), keep_name, &listed).error, EIO);
  EXPECT_TRUE(stop_failing_calls());
  // make_temporary_folder writes the new name into this string, so it must be writable.
  std::string made = dir.file("book-" + std::string(kUniqueLetters));
  fail_call(Call::Mkdtemp, ENOSPC);
  EXPECT_EQ(make_temporary_folder(made.data()).error, ENOSPC);
  EXPECT_TRUE(stop_failing_calls());
  // chmod comes after mkdtemp, so mkdtemp has to succeed this time. That needs the template's last
  // six letters still in place after the failure above.
  fail_call(Call::Chmod, EPERM);
  EXPECT_EQ(make_temporary_folder(made.data()).error, EPERM);
  EXPECT_TRUE(stop_failing_calls());
}

TEST(PlatformFailureTest, EachFileCallGivesTheSystemsError) {
  TempDir dir;
  std::string path = dir.file("a");
  write_file(path, "");
  int file = -1;
  ASSERT_TRUE(open_for_reading(path.c_str(), file).ok());
  fail_call(Call::Close, EIO);
  EXPECT_EQ(close_file(file).error, EIO);
  EXPECT_TRUE(stop_failing_calls());
  fail_call(Call::Unlink, EACCES);
  EXPECT_EQ(remove_file(path.c_str()).error, EACCES);
  EXPECT_TRUE(stop_failing_calls());
  // The real removal succeeds only if the file is still there, so this also shows that the failed
  // call removed nothing.
  EXPECT_TRUE(remove_file(path.c_str()).ok());
  fail_call(Call::Rmdir, EBUSY);
  EXPECT_EQ(remove_folder(dir.path().c_str()).error, EBUSY);
  EXPECT_TRUE(stop_failing_calls());
}

}  // namespace
}  // namespace tonbrel
