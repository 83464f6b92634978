// A whole run of a program that writes one file (tonbrel-midi,
// tonbrel-musicxml) in the process: what it hands to the file's sink, in
// how many calls, its messages and its status.

#ifndef TONBREL_TESTS_SUPPORT_FILE_RUN_H_
#define TONBREL_TESTS_SUPPORT_FILE_RUN_H_

#include <string>
#include <vector>

#include "cli/file_program.h"
#include "tests/support/test_support.h"

namespace tonbrel {

struct FileCapture {
  std::string bytes;
  int calls = 0;
  int fail_with = 0;  // the errno value that every write fails with, or 0

  static Problem take(void* context, const char* bytes, std::size_t size) {
    auto* self = static_cast<FileCapture*>(context);
    ++self->calls;
    if (self->fail_with != 0) return system_problem(self->fail_with);
    self->bytes.append(bytes, size);
    return {};
  }
};

struct FileRun {
  FileCapture file;
  std::string err;
  ExitStatus status;
};

using FileRunner = ExitStatus (*)(int argc, const char* const* argv,
                                  const FileOutput& out, OutputWriter& err,
                                  CloseFunction close_bank);

inline FileRun run_file_in_process(FileRunner runner, const char* program,
                                   const std::vector<std::string>& args,
                                   bool is_terminal = false, int fail_with = 0,
                                   CloseFunction close_bank = close_file) {
  std::vector<const char*> argv = {program};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  FileRun run;
  run.file.fail_with = fail_with;
  CapturedOutput err;
  FileOutput out = {FileCapture::take, &run.file, is_terminal};
  run.status = runner(static_cast<int>(argv.size()) - 1, argv.data(), out,
                      err.writer(), close_bank);
  run.err = err.text();
  return run;
}

}  // namespace tonbrel

#endif  // TONBREL_TESTS_SUPPORT_FILE_RUN_H_
