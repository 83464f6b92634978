// Helpers shared by the tests: expected texts through a real encoder,
// capturing an OutputWriter, temporary folders and copies of the demo bank.
// They build for Linux and for Windows alike.

#ifndef TONBREL_TESTING_TEST_SUPPORT_H_
#define TONBREL_TESTING_TEST_SUPPORT_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bank/part_notes.h"
#include "util/output_writer.h"
#include "util/problem.h"

namespace tonbrel {

// `utf8` converted to Shift-JIS (code page 932) by the system's encoder.
std::string to_cp932(std::string_view utf8);

// Every "\n" of `text` as "\r\n".
std::string with_crlf(std::string_view text);

// What the program writes for the UTF-8 text `utf8`: CP932 with CR LF.
std::string sjis_lines(std::string_view utf8);

// An OutputWriter whose sink keeps every byte in a string, and fails with
// `fail_with` (an errno value) once `fail_after` bytes have been taken.
class CapturedOutput {
 public:
  CapturedOutput();
  explicit CapturedOutput(OutputWriter::LineEnds line_ends);
  CapturedOutput(
      std::size_t fail_after, int fail_with,
      OutputWriter::LineEnds line_ends = OutputWriter::LineEnds::CrLf);
  OutputWriter& writer() { return *writer_; }
  // Flushes the writer and returns every byte the sink took.
  const std::string& text();

 private:
  static Problem take(void* context, const char* bytes, std::size_t size);

  std::string text_;
  std::size_t fail_after_;
  int fail_with_;
  std::unique_ptr<OutputWriter> writer_;
};

// The problem as write_problem writes it.
std::string written_problem(const Problem& problem);

// True where the tests run in CI (CI=true), where every test must run.
bool in_ci();

// Skips the test, saying why, where a tool or a right that it needs is
// missing; in CI the same is a failure.
#define TONBREL_SKIP(reason)                       \
  do {                                             \
    if (::tonbrel::in_ci()) {                      \
      FAIL() << "not skipped in CI: " << (reason); \
    } else {                                       \
      GTEST_SKIP() << "skipped: " << (reason);     \
    }                                              \
  } while (false)

// True in a build of the tests for Windows.
#ifdef _WIN32
inline constexpr bool kBuiltForWindows = true;
#else
inline constexpr bool kBuiltForWindows = false;
#endif

// Where Windows itself answers differently from Linux, a table row gives
// both texts, and this picks the one that the platform under test writes.
inline std::string per_platform(bool windows, std::string linux_text,
                                std::string windows_text) {
  return windows ? windows_text : linux_text;
}

// Closes the file and then reports a failure, as a close that loses data on
// a network file system would.
Problem failing_close(int file);

// How many files this process has open.
int open_file_count();

// Each note as "key onset+length", for example "60 0+3": key 60 from step 0
// for 3 steps.
std::vector<std::string> note_texts(const PartNotes& notes);

// How many times `what` stands in `text`, without overlaps.
std::size_t count_of(const std::string& text, const std::string& what);

std::string read_file(const std::string& path);
// The names in `folder`, sorted.
std::vector<std::string> entries_of(const std::string& folder);
void write_file(const std::string& path, std::string_view bytes);

// A file of the source tree, such as "tests/data/twinkle.sheet.txt", read.
std::string read_source_file(const std::string& relative_path);

// tests/data/NAME as it is, but for the project's version where the file
// says @VERSION@.
std::string expected_file(const std::string& name);

// The sheet that tests/data/NAME.sheet.txt holds as UTF-8 with LF line
// ends, in the bytes that the program writes: CP932 with CR LF, and the
// project's version where the file says @VERSION@.
std::string expected_sheet(const std::string& name);

// A new empty folder, removed with everything in it when this goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const;
  // A copy of the source tree's demo bank in this folder, so that no test
  // ever hands the program a file of the source tree.
  std::string demo_bank() const;

 private:
  std::string path_;
};

}  // namespace tonbrel

#endif  // TONBREL_TESTING_TEST_SUPPORT_H_
