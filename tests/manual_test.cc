#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace tonbrel {
namespace {

const std::string kManual = TONBREL_SOURCE_DIR "/doc/tonbrel.1";

TEST(ManualTest, FormatsWithoutAWarning) {
  for (std::string device : {"-Tps", "-Tutf8"}) {
    ProgramRun run =
        run_program("groff", {"-man", "-ww", "-z", device, kManual});
    EXPECT_EQ(run.status, 0) << device;
    EXPECT_EQ(run.err, "") << device;
  }
}

TEST(ManualTest, HasTheSectionsInTheUsualOrder) {
  std::string manual = read_file(kManual);
  std::size_t at = 0;
  for (const char* section :
       {".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH ARGUMENTS",
        ".SH EXIT STATUS", ".SH FILES", ".SH EXAMPLES", ".SH SEE ALSO"}) {
    std::size_t found = manual.find(section, at);
    ASSERT_NE(found, std::string::npos)
        << section << " missing or out of order";
    at = found;
  }
}

// The messages the manual promises are the ones the program writes.
TEST(ManualTest, QuotesTheProgramsMessages) {
  std::string manual = read_file(kManual);
  ProgramRun usage = run_program(TONBREL_PROGRAM, {});
  ProgramRun range = run_program(TONBREL_PROGRAM, {"20", "bank"});
  ProgramRun invalid = run_program(TONBREL_PROGRAM, {"1", "/dev/null"});
  for (const ProgramRun* run : {&usage, &range, &invalid}) {
    ASSERT_GE(run->err.size(), 2u);
    std::string message = run->err.substr(0, run->err.size() - 2);
    // roff writes a hyphen-minus as "\-".
    for (std::size_t dash = message.find('-'); dash != std::string::npos;
         dash = message.find('-', dash + 2)) {
      message.insert(dash, "\\");
    }
    EXPECT_NE(manual.find(".B " + message + "\n"), std::string::npos)
        << message;
  }
}

}  // namespace
}  // namespace tonbrel
