// What a failing system call leaves of a whole in-process run of
// tonbrel-book: the one message with the system's error, and no book.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cli/tonbrel_book.h"
#include "tests/support/failing_calls.h"
#include "tests/support/test_support.h"
#include "util/platform.h"

namespace tonbrel {
namespace {

TEST(TonbrelBookFailureTest, AFolderCallThatFailsIsSaidAndMakesNoBook) {
  struct Case {
    Call call;
    int error;
  };
  // make_folder looks at the target before it takes the lock and makes the temporary folder after
  // it, so the two cases stop a run on either side of the lock.
  const Case cases[] = {{Call::Lstat, EIO}, {Call::Mkdtemp, ENOSPC}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    TempDir dir;
    std::string bank = dir.demo_bank();
    std::string book = dir.file("book");
    std::vector<const char*> argv = {"tonbrel-book", bank.c_str(),
                                     book.c_str()};
    CapturedOutput out;
    CapturedOutput err;
    // Armed only once the folder and the demo bank exist, so that the test's own set-up cannot
    // meet the failure.
    fail_call(c.call, c.error);
    ExitStatus status = run_tonbrel_book(
        static_cast<int>(argv.size()), argv.data(), out.writer(), err.writer(),
        {write_fully, close_file}, close_file);
    EXPECT_TRUE(stop_failing_calls());
    EXPECT_EQ(status, ExitStatus::Failure);
    // The path is the folder's own, with no file name after it, because make_folder fails before
    // fill_book creates a file.
    EXPECT_EQ(err.text(),
              "tonbrel-book: " + book + ": " + std::strerror(c.error) + "\r\n");
    std::vector<std::string> left = entries_of(dir.path());
    // Compares whole names, so a lock left beside the target does not count as a book.
    EXPECT_EQ(std::count(left.begin(), left.end(), "book"), 0);
    EXPECT_LE(left.size(), 2u) << "the bank and at most the book's lock";
  }
}

}  // namespace
}  // namespace tonbrel
