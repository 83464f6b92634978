#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/test_support.h"

namespace tonbrel {
namespace {

TEST(InstallTest, InstallsTheProgramAndItsManualUnderAPrefix) {
  TempDir prefix;
  ProcessResult install =
      run_process({CMAKE_PROGRAM, "--install", TONBREL_BUILD_DIR, "--prefix",
                   prefix.path()});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  EXPECT_EQ(read_file(prefix.file("share/man/man1/tonbrel.1")),
            read_source_file("doc/tonbrel.1"));

  TempDir dir;
  std::string demo = dir.demo_bank();
  ProcessResult installed =
      run_process({prefix.file("bin/tonbrel"), "2", demo});
  ProcessResult built = run_process(command_line(TONBREL_PROGRAM, {"2", demo}));
  EXPECT_EQ(installed.status, 0);
  EXPECT_EQ(installed.err, "");
  EXPECT_FALSE(installed.out.empty());
  EXPECT_EQ(installed.out, built.out);
}

}  // namespace
}  // namespace tonbrel
