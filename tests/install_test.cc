/*
 * Installs the build tree into a temporary prefix with cmake --install, then compares what arrived
 * there with the sources, the build tree and the output of the programs as built.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

TEST(InstallTest, InstallsTheProgramsTheirManualsAndTheDemoBank) {
  TempDir prefix;
  ProcessResult install =
      run_process({CMAKE_PROGRAM, "--install", TONBREL_BUILD_DIR, "--prefix",
                   prefix.path()});
  // Everything below reads from the prefix, so a failed install ends the test here and shows the
  // installer's own output.
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  EXPECT_EQ(read_file(prefix.file("share/tonbrel/examples/demo.bank")),
            read_source_file("examples/demo.bank"));
  EXPECT_EQ(read_file(prefix.file("share/doc/tonbrel/copyright")),
            read_source_file("LICENSE"));
  ProcessResult changelog = run_process(
      {"gzip", "-dc", prefix.file("share/doc/tonbrel/changelog.gz")});
  // rfind from position 0 can match only at the start, so the changelog's first entry must be for
  // the version being built.
  EXPECT_EQ(changelog.out.rfind("tonbrel (" TONBREL_VERSION ") ", 0), 0u)
      << changelog.out;
  TempDir dir;
  std::string demo = dir.demo_bank();
  struct {
    const char* program;
    const char* built;
  } cases[] = {{"tonbrel", TONBREL_PROGRAM},
               {"tonbrel-midi", TONBREL_MIDI_PROGRAM}};
  for (const auto& c : cases) {
    std::string name = c.program;
    ProcessResult manual = run_process(
        {"gzip", "-dc", prefix.file("share/man/man1/" + name + ".1.gz")});
    EXPECT_EQ(manual.out, read_file(TONBREL_BUILD_DIR "/doc/" + name + ".1"));
    ProcessResult installed =
        run_process({prefix.file("bin/" + name), "2", demo});
    ProcessResult built = run_process(command_line(c.built, {"2", demo}));
    EXPECT_EQ(installed.status, 0) << name;
    EXPECT_EQ(installed.err, "") << name;
    // Two empty outputs would compare equal below, so an empty one is ruled out first.
    EXPECT_FALSE(installed.out.empty()) << name;
    EXPECT_EQ(installed.out, built.out) << name;
  }
}

}  // namespace
}  // namespace tonbrel
