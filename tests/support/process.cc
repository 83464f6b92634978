#include "tests/support/process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/test_support.h"

namespace tonbrel {

namespace {

// In the child: sets up the streams and becomes `argv[0]`.
[[noreturn]] void exec_child(const std::vector<const char*>& argv,
                             const ProcessOptions& options, int pipe_end) {
  signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
  if (pipe_end >= 0) {
    dup2(pipe_end, STDOUT_FILENO);
    close(pipe_end);
  }
  execv(argv[0], const_cast<char* const*>(argv.data()));
  _exit(127);
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& command,
                          const ProcessOptions& options) {
  TempDir streams;
  std::string out_path = streams.file("out");
  std::string err_path = streams.file("err");
  write_file(out_path, "");
  write_file(err_path, "");
  // The words reach the program as "$0" and "$@", so no byte is quoted.
  std::string out_redirection =
      options.output_to_closed_pipe ? "" : " >'" + out_path + "'";
  std::string script = "exec \"$0\" \"$@\" </dev/null" + out_redirection +
                       " 2>'" + err_path + "' " + options.redirections;
  std::vector<const char*> argv = {"/bin/sh", "-c", script.c_str()};
  for (const std::string& word : command) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  int ends[2] = {-1, -1};
  if (options.output_to_closed_pipe && pipe(ends) != 0) {
    throw std::runtime_error("cannot make a pipe");
  }
  if (ends[0] >= 0) close(ends[0]);
  pid_t child = fork();
  if (child == 0) exec_child(argv, options, ends[1]);
  if (ends[1] >= 0) close(ends[1]);
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  ProcessResult result;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                         : 128 + WTERMSIG(wait_status);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

std::vector<std::string> command_line(std::string_view program_list,
                                      const std::vector<std::string>& args) {
  std::vector<std::string> words;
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
  return program_list.size() >= kSuffix.size() &&
         program_list.substr(program_list.size() - kSuffix.size()) == kSuffix;
}

}  // namespace tonbrel
