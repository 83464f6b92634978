// What the process tests of tonbrel share: the program under test run as a
// process (the built tonbrel, or the command that TONBREL_PROGRAM names,
// such as a Windows build through wine), and a fixture that holds a copy of
// the demo bank in a temporary folder.

#ifndef TONBREL_TESTS_TONBREL_PROCESS_H_
#define TONBREL_TESTS_TONBREL_PROCESS_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace tonbrel {

inline ProcessResult run_tonbrel_process(const std::vector<std::string>& args,
                                         const ProcessOptions& options = {}) {
  return run_process(command_line(TONBREL_PROGRAM, args), options);
}

class DemoBankTest : public testing::Test {
 protected:
  TempDir dir_;
  const std::string demo_ = dir_.demo_bank();
};

}  // namespace tonbrel

#endif  // TONBREL_TESTS_TONBREL_PROCESS_H_
