// Helpers shared by the tests: expected texts through a real encoder,
// capturing an OutputWriter, temporary folders, and running a program as a
// separate process with its output streams caught in files.

#ifndef TONBREL_TESTS_TEST_SUPPORT_H_
#define TONBREL_TESTS_TEST_SUPPORT_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/output_writer.h"

namespace tonbrel {

// `utf8` converted to Shift-JIS (code page 932) by the system's iconv.
std::string to_cp932(std::string_view utf8);

// Every "\n" of `text` as "\r\n".
std::string with_crlf(std::string_view text);

// What the program writes for the UTF-8 text `utf8`: CP932 with CR LF.
std::string sjis_lines(std::string_view utf8);

// An OutputWriter whose sink keeps every byte in a string.
class CapturedOutput {
 public:
  CapturedOutput();
  OutputWriter& writer() { return *writer_; }
  // Flushes the writer and returns every byte written so far.
  const std::string& text();

 private:
  std::string text_;
  std::unique_ptr<OutputWriter> writer_;
};

// How many times `what` stands in `text`, without overlaps.
std::size_t count_of(const std::string& text, const std::string& what);

// The demo bank of the source tree.
std::string demo_bank_path();

std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view bytes);

// A new empty folder, removed with everything in it when this goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const;

 private:
  std::string path_;
};

struct ProgramRun {
  std::string out;
  std::string err;
  int status;  // the exit status, or 128 + the signal that ended it
};

// Runs `program` with `args`. Its standard output and error are caught in
// files unless `redirections` (shell syntax, such as ">/dev/full" or ">&-")
// sends them elsewhere; standard input is /dev/null.
ProgramRun run_program(const std::string& program,
                       const std::vector<std::string>& args,
                       const std::string& redirections = "");

}  // namespace tonbrel

#endif  // TONBREL_TESTS_TEST_SUPPORT_H_
