/*
 * Turns expected texts into the bytes that the program writes, catches what an OutputWriter passes
 * on, and gives tests files and folders of their own. expected_sheet runs the whole chain: it
 * reads a source file, fills in the version, converts to CP932 and adds the carriage returns. The
 * conversion, the file helpers and TempDir's constructor throw std::runtime_error when they fail,
 * so a test does not go on with wrong data.
 */
#include "tests/support/test_support.h"

#ifdef _WIN32
#include <io.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "tests/support/cp932.h"
#include "util/platform.h"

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
    // Expects lone line feeds: "a\n" becomes "a\r\n", but a text that already has "\r\n" would get
    // a second carriage return.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string sjis_lines(std::string_view utf8) {
  // Adding carriage returns after the conversion cannot split a character, since the second byte
  // of a CP932 pair is never 0x0A.
  return with_crlf(to_cp932(utf8));
}

// npos as the limit means that the sink does not run out of room.
CapturedOutput::CapturedOutput() : CapturedOutput(std::string::npos, 0) {}

CapturedOutput::CapturedOutput(OutputWriter::LineEnds line_ends)
    : CapturedOutput(std::string::npos, 0, line_ends) {}

// The writer gets `this` as its context, so the object must stay where it was made for as long as
// the writer is used.
CapturedOutput::CapturedOutput(std::size_t fail_after, int fail_with,
                               OutputWriter::LineEnds line_ends)
    : fail_after_(fail_after),
      fail_with_(fail_with),
      writer_(std::make_unique<OutputWriter>(take, this, line_ends)) {}

Problem CapturedOutput::take(void* context, const char* bytes,
                             std::size_t size) {
  auto* self = static_cast<CapturedOutput*>(context);
  // With a limit of 10 and 8 bytes taken, a write of 5 keeps 2 and fails, while a write of exactly
  // 2 succeeds. text_ never grows past the limit, so the subtraction cannot wrap.
  std::size_t room = self->fail_after_ - self->text_.size();
  if (size > room) {
    self->text_.append(bytes, room);
    return system_problem(self->fail_with_);
  }
  self->text_.append(bytes, size);
  return {};
}

std::string written_problem(const Problem& problem) {
  CapturedOutput out;
  write_problem(problem, out.writer());
  return out.text();
}

const std::string& CapturedOutput::text() {
  // The reference returned is to the live string, so later writes change what the caller sees.
  writer_->flush();
  return text_;
}

bool in_ci() {
  const char* ci = std::getenv("CI");
  // Only the exact text "true" counts; CI=1 is taken as not in CI.
  return ci != nullptr && std::string_view(ci) == "true";
}

Problem failing_close(int file) {
  // The descriptor is really closed, so a test that counts open files sees no leak from the
  // made-up failure.
  close_file(file);
  return system_problem(EIO);
}

#ifdef _WIN32
int open_file_count() {
  // Past the highest descriptor that a test could have open.
  constexpr int kDescriptorsLooked = 2048;
  int count = 0;
  for (int file = 0; file < kDescriptorsLooked; ++file) {
    if (_get_osfhandle(file) != -1) ++count;
  }
  return count;
}
#else
// The count includes the descriptor that the iterator itself has open on the folder. It is there
// in every call, so a difference between two counts is not affected.
int open_file_count() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}
#endif

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  // The search goes on behind the match, so "aa" is found twice in "aaaa". `what` must not be
  // empty, or the search would never move on.
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + what.size())) {
    ++count;
  }
  return count;
}

std::vector<std::string> note_texts(const PartNotes& notes) {
  std::vector<std::string> texts;
  for (int i = 0; i < notes.count; ++i) {
    const PlayedNote& n = notes.notes[i];
    texts.push_back(std::to_string(n.key) + " " + std::to_string(n.onset) +
                    "+" + std::to_string(n.length));
  }
  return texts;
}

std::vector<std::string> entries_of(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // The iterator gives names in no specified order, so tests could not compare them unsorted.
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(const std::string& path) {
  // Binary mode keeps "\r\n" as it is on Windows, where text mode would turn it into "\n".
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

std::string expected_file(const std::string& name) {
  std::string text = read_source_file("tests/data/" + name);
  const std::string kVersionMark = "@VERSION@";
  std::size_t at = text.find(kVersionMark);
  // Replaces the first mark only; a file without one is returned unchanged.
  if (at != std::string::npos)
    text.replace(at, kVersionMark.size(), TONBREL_VERSION);
  return text;
}

std::string expected_sheet(const std::string& name) {
  return sjis_lines(expected_file(name + ".sheet.txt"));
}

TempDir::TempDir() {
  std::random_device random;
  std::filesystem::path base = std::filesystem::temp_directory_path();
  constexpr int kTries = 100;
  for (int i = 0; i < kTries; ++i) {
    std::filesystem::path candidate =
        base / ("tonbrel-test-" + std::to_string(random()));
    // create_directory returns false for a folder that already exists and, given an error code,
    // does not throw, so the next try takes another random number.
    std::error_code error;
    // Only a folder that this call made is ours.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  // The error code form does not throw for a file that cannot be removed; an exception leaving a
  // destructor would end the test process.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string TempDir::demo_bank() const {
  // The name is fixed, so a second call in the same folder overwrites the first copy with a fresh
  // one.
  std::string copy = file("demo.bank");
  write_file(copy, read_source_file("examples/demo.bank"));
  return copy;
}

}  // namespace tonbrel
