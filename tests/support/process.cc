/*
 * Starts a command through /bin/sh, which applies the redirections and then replaces itself with
 * the command, so the status waited for is the command's own. Output goes to files in a temporary
 * folder, read back once the child has ended, or to a pseudo-terminal, which the parent must read
 * while the child still runs. The terminal and the pipe are made before the fork, and the child
 * puts them on its streams before the shell starts.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/test_support.h"

namespace tonbrel {

namespace {

// A pseudo-terminal whose main end this process reads, and the path of
// the end that the child opens.
struct Terminal {
  // Stays -1 when no stream goes to a terminal; wait_reading and run_process test for that.
  int main_end = -1;
  std::string path;
};

Terminal open_terminal() {
  Terminal terminal;
  terminal.main_end = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal.main_end < 0 || grantpt(terminal.main_end) != 0 ||
      unlockpt(terminal.main_end) != 0) {
    throw std::runtime_error("cannot make a pseudo-terminal");
  }
  // ptsname returns a buffer that a later call may overwrite, so the path is copied.
  terminal.path = ptsname(terminal.main_end);
  return terminal;
}

// Everything the terminal holds now, without waiting for more.
void drain(int main_end, std::string& text) {
  // Without O_NONBLOCK the read would hang once the terminal is empty; with it, read returns -1
  // and the loop ends.
  fcntl(main_end, F_SETFL, O_NONBLOCK);
  char bytes[4096];
  for (ssize_t count; (count = read(main_end, bytes, sizeof(bytes))) > 0;) {
    text.append(bytes, static_cast<std::size_t>(count));
  }
}

// Waits for the child, reading the terminal meanwhile so that a child that
// writes more than the terminal holds is not held up.
int wait_reading(pid_t child, int main_end, std::string& text) {
  constexpr int kPollMilliseconds = 10;
  int wait_status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs, so the loop goes on until it
  // returns the child's pid.
  while (main_end >= 0 && waitpid(child, &wait_status, WNOHANG) != child) {
    drain(main_end, text);
    pollfd readable = {main_end, POLLIN, 0};
    poll(&readable, 1, kPollMilliseconds);
  }
  if (main_end < 0) {
    waitpid(child, &wait_status, 0);
  } else {
    // Takes what the child wrote between the last drain and its exit.
    drain(main_end, text);
  }
  return wait_status;
}

// In the child: sets up the streams and becomes `argv[0]`.
[[noreturn]] void exec_child(const std::vector<const char*>& argv,
                             const ProcessOptions& options, int pipe_end,
                             const std::string& terminal_path) {
  // An ignored signal stays ignored across execv, and so does one that this process inherited as
  // ignored; hence the explicit SIG_DFL.
  signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
  if (pipe_end >= 0) {
    dup2(pipe_end, STDOUT_FILENO);
    close(pipe_end);
  }
  if (!terminal_path.empty()) {
    int terminal = open(terminal_path.c_str(), O_RDWR | O_NOCTTY);
    if (options.output_to_terminal) dup2(terminal, STDOUT_FILENO);
    if (options.error_to_terminal) dup2(terminal, STDERR_FILENO);
    close(terminal);
  }
  execv(argv[0], const_cast<char* const*>(argv.data()));
  // Reached only if execv fails. _exit skips the exit handlers and the buffered output that fork
  // copied from the test process.
  _exit(127);
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& command,
                          const ProcessOptions& options) {
  TempDir streams;
  std::string out_path = streams.file("out");
  std::string err_path = streams.file("err");
  // Both files must exist even when a stream goes elsewhere, because read_file throws on a missing
  // file; such a stream then reads back as empty.
  write_file(out_path, "");
  write_file(err_path, "");
  // The words reach the program as "$0" and "$@", so no byte is quoted.
  bool out_elsewhere =
      options.output_to_closed_pipe || options.output_to_terminal;
  std::string out_redirection = out_elsewhere ? "" : " >'" + out_path + "'";
  std::string err_redirection =
      options.error_to_terminal ? "" : " 2>'" + err_path + "'";
  // The shell applies redirections from left to right, so those of the options come last and win
  // over the defaults.
  std::string script = "exec \"$0\" \"$@\" </dev/null" + out_redirection +
                       err_redirection + " " + options.redirections;
  Terminal terminal;
  if (options.output_to_terminal || options.error_to_terminal) {
    terminal = open_terminal();
  }
  std::vector<const char*> argv = {"/bin/sh", "-c", script.c_str()};
  for (const std::string& word : command) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  int ends[2] = {-1, -1};
  if (options.output_to_closed_pipe && pipe(ends) != 0) {
    throw std::runtime_error("cannot make a pipe");
  }
  // Closed before the fork, so no process holds the reading end and the command's first write
  // meets a broken pipe.
  if (ends[0] >= 0) close(ends[0]);
  pid_t child = fork();
  if (child == 0) exec_child(argv, options, ends[1], terminal.path);
  if (ends[1] >= 0) close(ends[1]);
  ProcessResult result;
  int wait_status = wait_reading(child, terminal.main_end, result.terminal);
  // A command that exits with 3 gives 3; one ended by signal 9 gives 128 + 9 = 137.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                         : 128 + WTERMSIG(wait_status);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  if (terminal.main_end >= 0) close(terminal.main_end);
  return result;
}

std::vector<std::string> command_line(std::string_view program_list,
                                      const std::vector<std::string>& args) {
  std::vector<std::string> words;
  // In "wine|tonbrel.exe" the words start at 0 and 5, and the next start, 17, is past the size of
  // 16. Because of the <=, an empty list or a trailing bar gives an empty word.
  for (std::size_t start = 0; start <= program_list.size();) {
    std::size_t end = program_list.find('|', start);
    if (end == std::string_view::npos) end = program_list.size();
    words.emplace_back(program_list.substr(start, end - start));
    start = end + 1;
  }
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

bool is_windows_command(std::string_view program_list) {
  constexpr std::string_view kSuffix = ".exe";
  // The size is tested first, since on a shorter text the subtraction would wrap and substr would
  // throw.
  return program_list.size() >= kSuffix.size() &&
         program_list.substr(program_list.size() - kSuffix.size()) == kSuffix;
}

}  // namespace tonbrel
