#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/test_support.h"

namespace tonbrel {
namespace {

TEST(InstallTest, InstallsTheProgramAndItsManualUnderAPrefix) {
  TempDir prefix;
  ProgramRun install =
      run_program(CMAKE_PROGRAM,
                  {"--install", TONBREL_BUILD_DIR, "--prefix", prefix.path()});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  EXPECT_EQ(read_file(prefix.file("share/man/man1/tonbrel.1")),
            read_file(TONBREL_SOURCE_DIR "/doc/tonbrel.1"));

  std::string demo = TONBREL_SOURCE_DIR "/examples/demo.bank";
  ProgramRun installed = run_program(prefix.file("bin/tonbrel"), {"2", demo});
  ProgramRun built = run_program(TONBREL_PROGRAM, {"2", demo});
  EXPECT_EQ(installed.status, 0);
  EXPECT_EQ(installed.err, "");
  EXPECT_FALSE(installed.out.empty());
  EXPECT_EQ(installed.out, built.out);
}

}  // namespace
}  // namespace tonbrel
