// Runs a command as a separate process, with its standard output and error
// caught in files, for the tests of what only a process shows. POSIX only:
// the tests that use it run on Linux, and drive a Windows build through
// wine as their command.

#ifndef TONBREL_TESTING_PROCESS_H_
#define TONBREL_TESTING_PROCESS_H_

#include <string>
#include <string_view>
#include <vector>

namespace tonbrel {

struct ProcessOptions {
  // Shell redirections after the default ones, such as ">/dev/full", ">&-".
  std::string redirections;
  // Standard output is a pipe whose reading end is closed before the start.
  bool output_to_closed_pipe = false;
  bool ignore_sigpipe = false;
  // The stream is a terminal, a pseudo-terminal whose bytes land in
  // ProcessResult::terminal, instead of a file.
  bool output_to_terminal = false;
  bool error_to_terminal = false;
};

struct ProcessResult {
  std::string out;
  std::string err;
  int status;            // the exit status, or 128 + the signal that ended it
  std::string terminal;  // what reached the terminal, as the terminal shows it
};

// Runs `command` (the program, then its arguments) with standard input
// from /dev/null and standard output and error caught in files.
ProcessResult run_process(const std::vector<std::string>& command,
                          const ProcessOptions& options = {});

// The words of a command given as one text, "wine|tonbrel.exe", then
// `args`.
std::vector<std::string> command_line(std::string_view program_list,
                                      const std::vector<std::string>& args);

// True when the command runs a Windows program, through wine for one.
bool is_windows_command(std::string_view program_list);

}  // namespace tonbrel

#endif  // TONBREL_TESTING_PROCESS_H_
