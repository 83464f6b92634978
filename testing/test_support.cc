/*
 * Turns expected text into the bytes the program writes, captures what an OutputWriter sends, and
 * runs programs as child processes. run_process rests on the other helpers: a temporary folder
 * holds two output files, which are made first, filled by the child and read back once it has
 * ended. A helper that cannot convert or read throws, so a broken set-up does not pass for a
 * result.
 */
#include "testing/test_support.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "testing/cp932.h"

namespace tonbrel {

std::string to_cp932(std::string_view utf8) {
  std::optional<std::string> converted = convert_to_cp932(utf8);
  if (!converted) {
    throw std::runtime_error("cannot convert to CP932: " + std::string(utf8));
  }
  return *converted;
}

std::string with_crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Adding CRs byte by byte after the conversion works because no second byte of a CP932 character
// equals 0x0A.
std::string sjis_lines(std::string_view utf8) {
  return with_crlf(to_cp932(utf8));
}

CapturedOutput::CapturedOutput() : CapturedOutput(std::string::npos, 0) {}

// The writer is given `this` as its context, so the object has to stay at one address.
CapturedOutput::CapturedOutput(std::size_t fail_after, int fail_with)
    : fail_after_(fail_after),
      fail_with_(fail_with),
      writer_(std::make_unique<OutputWriter>(take, this)) {}

// Returns 0 for success. With fail_after 10 and 8 bytes held, 5 more find room for 2: those are
// kept and fail_with is returned. The text never outgrows fail_after, so the subtraction cannot
// wrap.
int CapturedOutput::take(void* context, const char* bytes, std::size_t size) {
  auto* self = static_cast<CapturedOutput*>(context);
  std::size_t room = self->fail_after_ - self->text_.size();
  if (size > room) {
    self->text_.append(bytes, room);
    return self->fail_with_;
  }
  self->text_.append(bytes, size);
  return 0;
}

const std::string& CapturedOutput::text() {
  writer_->flush();
  return text_;
}

// Matches do not overlap: "aa" occurs once in "aaa". `what` must not be empty, since the search
// moves on by its length.
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + what.size())) {
    ++count;
  }
  return count;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_source_file(const std::string& relative_path) {
  return read_file(TONBREL_SOURCE_DIR "/" + relative_path);
}

TempDir::TempDir() {
  // mkdtemp replaces the six X with a new name.
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tonbrel-test-").string() +
      std::string(6, 'X');
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code form does not throw when a removal fails, which matters in a destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string TempDir::demo_bank() const {
  std::string copy = file("demo.bank");
  write_file(copy, read_source_file("examples/demo.bank"));
  return copy;
}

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
  // Reached only if execv fails. _exit skips the exit handlers and buffered output that fork
  // copied from the parent.
  _exit(127);
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& command,
                          const ProcessOptions& options) {
  TempDir streams;
  std::string out_path = streams.file("out");
  std::string err_path = streams.file("err");
  // Both files must exist before the child runs: with a closed pipe the shell never opens "out",
  // yet it is read below.
  write_file(out_path, "");
  write_file(err_path, "");
  // The words reach the program as "$0" and "$@", so no byte is quoted.
  std::string out_redirection =
      options.output_to_closed_pipe ? "" : " >'" + out_path + "'";
  // The shell applies redirections from left to right, so those in the options can replace the
  // earlier ones.
  std::string script = "exec \"$0\" \"$@\" </dev/null" + out_redirection +
                       " 2>'" + err_path + "' " + options.redirections;
  std::vector<const char*> argv = {"/bin/sh", "-c", script.c_str()};
  for (const std::string& word : command) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  int ends[2] = {-1, -1};
  if (options.output_to_closed_pipe && pipe(ends) != 0) {
    throw std::runtime_error("cannot make a pipe");
  }
  // With the read end closed before the fork, no process holds it, so a write to the pipe raises
  // SIGPIPE or, if that is ignored, fails with EPIPE.
  if (ends[0] >= 0) close(ends[0]);
  pid_t child = fork();
  if (child == 0) exec_child(argv, options, ends[1]);
  if (ends[1] >= 0) close(ends[1]);
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  ProcessResult result;
  // A death by signal is told as a shell tells it: SIGPIPE, 13, gives 141.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                         : 128 + WTERMSIG(wait_status);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

std::vector<std::string> command_line(std::string_view program_list,
                                      const std::vector<std::string>& args) {
  std::vector<std::string> words;
  // With `<=`, an empty list gives one empty word and a ';' at the end adds one. "a;b" gives two
  // words and stops at start 4.
  for (std::size_t start = 0; start <= program_list.size();) {
    std::size_t end = program_list.find(';', start);
    if (end == std::string_view::npos) end = program_list.size();
    words.emplace_back(program_list.substr(start, end - start));
    start = end + 1;
  }
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

}  // namespace tonbrel
