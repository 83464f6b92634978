#include "cli/tonbrel_import.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

// The help and the version go to standard output; a failed write of them
// fails the run, and says nothing on standard error.
TEST(RunTonbrelImportTest, AHelpOrVersionThatCannotBeWrittenFails) {
  for (const char* asked : {"--help", "--version"}) {
    const char* argv[] = {"tonbrel-import", asked, nullptr};
    CapturedOutput out;
    CapturedOutput err;
    EXPECT_EQ(run_tonbrel_import(2, argv, out.writer(), err.writer()),
              ExitStatus::Success)
        << asked;
    EXPECT_TRUE(out.text().starts_with("tonbrel-import ") ||
                out.text().starts_with("usage: tonbrel-import "))
        << asked;
    CapturedOutput full(0, ENOSPC);
    CapturedOutput quiet;
    EXPECT_EQ(run_tonbrel_import(2, argv, full.writer(), quiet.writer()),
              ExitStatus::Failure)
        << asked;
    EXPECT_EQ(quiet.text(), "") << asked;
  }
}

}  // namespace
}  // namespace tonbrel
