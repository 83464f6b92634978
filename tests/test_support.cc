/*
 * Gives the tests expected CP932 bytes, captured writer output, scratch folders and child
 * processes. Conversion, file access and folder creation throw std::runtime_error when they fail,
 * so a test stops at the cause. run_program builds on the other helpers: it makes a TempDir,
 * creates the stream files with write_file, and reads them back with read_file before the folder
 * goes.
 */
#include "tests/test_support.h"

#include <iconv.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace tonbrel {

namespace {

int string_sink(void* context, const char* bytes, std::size_t size) {
  static_cast<std::string*>(context)->append(bytes, size);
  return 0;
}

}  // namespace

std::string to_cp932(std::string_view utf8) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("iconv has no UTF-8 to CP932 converter");
  }
  std::string in(utf8);
  // A CP932 character takes at most two bytes and a UTF-8 one at least one, so twice the input is
  // enough room.
  std::string out(in.size() * 2 + 1, '\0');
  char* in_next = in.data();
  std::size_t in_left = in.size();
  char* out_next = out.data();
  std::size_t out_left = out.size();
  std::size_t result =
      iconv(converter, &in_next, &in_left, &out_next, &out_left);
  // Closed before the result is checked, so the throw below leaks no converter.
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1)) {
    throw std::runtime_error("cannot convert to CP932: " + in);
  }
  // out_left is the unused room: a three-byte kana gets 7 bytes, fills 2 and leaves 5, so 2
  // remain.
  out.resize(out.size() - out_left);
  return out;
}

std::string with_crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string sjis_lines(std::string_view utf8) {
  // Adding CR after the conversion is sound because no second byte of a CP932 character equals
  // "\n".
  return with_crlf(to_cp932(utf8));
}

// text_ is declared before writer_, so it exists when its address is handed over and outlives the
// writer.
CapturedOutput::CapturedOutput()
    : writer_(std::make_unique<OutputWriter>(string_sink, &text_)) {}

const std::string& CapturedOutput::text() {
  writer_->flush();
  return text_;
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  // Resumes after the whole match, so "aa" counts once in "aaa"; `what` must not be empty, or the
  // search would not advance.
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + what.size())) {
    ++count;
  }
  return count;
}

std::string demo_bank_path() {
  return TONBREL_SOURCE_DIR "/examples/demo.bank";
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
  // The error_code overload reports failure without throwing, as a destructor must.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

ProgramRun run_program(const std::string& program,
                       const std::vector<std::string>& args,
                       const std::string& redirections) {
  TempDir streams;
  std::string out_path = streams.file("out");
  std::string err_path = streams.file("err");
  // The arguments reach the program as "$@", so no byte of them is quoted.
  std::string script = "exec \"$0\" \"$@\" </dev/null >'" + out_path + "' 2>'" +
                       err_path + "' " + redirections;
  std::vector<const char*> argv = {"/bin/sh", "-c", script.c_str(),
                                   program.c_str()};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  // Created beforehand, so both reads succeed even if the shell never starts.
  write_file(out_path, "");
  write_file(err_path, "");
  pid_t child = fork();
  if (child == 0) {
    execv(argv[0], const_cast<char* const*>(argv.data()));
    // _exit skips the exit handlers and stdio buffers copied from the parent.
    _exit(127);
  }
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  ProgramRun run;
  // A program killed by signal 9 gives 137.
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                      : 128 + WTERMSIG(wait_status);
  run.out = read_file(out_path);
  run.err = read_file(err_path);
  return run;
}

}  // namespace tonbrel
