// Fuzzes a whole run of tonbrel-book through run_tonbrel_book, with the
// input of fuzz_input.h: its bank path is the book's bank, and the flags
// choose the folder it makes (bits 0 and 1: a new name, an empty folder, a
// folder with a file, a file), a write of the book's files that fails
// (bits 2 to 7: the call, 0 for none) and the song whose files are
// compared with its programs' own. Every run gives the message that its
// cause calls for and leaves no descriptor open; a failed run leaves the
// fuzz folder as it was, and a written book holds exactly its files, its
// pages whole and the chosen song's files the programs' bytes.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "cli/tonbrel.h"
#include "cli/tonbrel_book.h"
#include "cli/tonbrel_midi.h"
#include "cli/tonbrel_musicxml.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/file_run.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using tonbrel::check;
using tonbrel::ExitStatus;

constexpr int kSongCount = 20;
constexpr std::size_t kFirstRecord = 32;
constexpr std::size_t kRecordSize = 1684;
constexpr std::size_t kStepCountOffset = 132;

enum class Target { New, EmptyFolder, FolderWithFile, File };

int failing_call = 0;
int write_calls = 0;

tonbrel::Problem counted_write(int file, const char* bytes, std::size_t size) {
  if (++write_calls == failing_call) return tonbrel::system_problem(ENOSPC);
  return tonbrel::write_fully(file, bytes, size);
}

std::string read_all(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::set<std::string> entries_of(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

int stored_step_count(std::string_view bank, int song) {
  const char* count =
      bank.data() + kFirstRecord + song * kRecordSize + kStepCountOffset;
  return static_cast<std::int16_t>(static_cast<unsigned char>(count[0]) |
                                   static_cast<unsigned char>(count[1]) << 8);
}

std::string two_digits(int k) {
  return {static_cast<char>('0' + k / 10), static_cast<char>('0' + k % 10)};
}

std::set<std::string> book_files(std::string_view bank) {
  std::set<std::string> names = {"index.html", "list.txt"};
  for (int k = 0; k < kSongCount; ++k) {
    if (stored_step_count(bank, k) <= 0) continue;
    for (const char* suffix : {".html", ".sheet.html", ".mid", ".musicxml"}) {
      names.insert(two_digits(k) + suffix);
    }
  }
  return names;
}

void make_target(Target kind, const fs::path& target) {
  if (kind == Target::EmptyFolder || kind == Target::FolderWithFile) {
    fs::create_directory(target);
  }
  if (kind == Target::FolderWithFile) std::ofstream(target / "keep") << "kept";
  if (kind == Target::File) std::ofstream(target) << "kept";
}

// The message that the run's cause calls for, but a failed write's.
std::string expected_message(const tonbrel::FuzzRun& run, Target kind,
                             const std::string& target) {
  if (run.argc != 3) return "usage: tonbrel-book melbank_file folder\r\n";
  std::string_view load = tonbrel::load_message(run);
  if (!load.empty()) {
    return "tonbrel-book: " + std::string(run.argv[1]) + ": " +
           std::string(load) + "\r\n";
  }
  if (kind == Target::File)
    return "tonbrel-book: " + target + ": File exists\r\n";
  if (kind == Target::FolderWithFile) {
    return "tonbrel-book: " + target + ": Directory not empty\r\n";
  }
  return "";
}

void check_book(const fs::path& target, const tonbrel::FuzzRun& run, int song) {
  check(entries_of(target) == book_files(run.bank),
        "a book holds exactly its files");
  for (const std::string& name : book_files(run.bank)) {
    if (!name.ends_with(".html") || name.ends_with(".sheet.html")) continue;
    std::string page = read_all(target / name);
    check(page.starts_with("<!DOCTYPE html>\n") && page.ends_with("</html>\n"),
          "every page is whole");
  }
  if (stored_step_count(run.bank, song) <= 0) return;
  std::string stem = (target / two_digits(song)).string();
  std::string number = std::to_string(song);
  tonbrel::CapturedOutput sheet, err;
  const char* argv[] = {"tonbrel", number.c_str(), run.argv[1], nullptr};
  tonbrel::run_tonbrel(3, argv, sheet.writer(), err.writer(),
                       tonbrel::close_file);
  check(read_all(stem + ".sheet.html") == sheet.text(),
        "the sheet is tonbrel's");
  auto file_of = [&](tonbrel::FileRunner runner) {
    return tonbrel::run_file_in_process(runner, "p", {number, run.argv[1]})
        .file.bytes;
  };
  check(read_all(stem + ".mid") == file_of(tonbrel::run_tonbrel_midi),
        "the MIDI file is tonbrel-midi's");
  check(read_all(stem + ".musicxml") == file_of(tonbrel::run_tonbrel_musicxml),
        "the score is tonbrel-musicxml's");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tonbrel::make_fuzz_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static tonbrel::FuzzRun run;
  run = tonbrel::FuzzRun();
  if (!tonbrel::read_fuzz_input(data, size, "tonbrel-book", run)) return 0;
  if (tonbrel::asks_for_help(run)) return 0;
  fs::path target = fs::path(tonbrel::fuzz_folder()) / "book";
  auto kind = static_cast<Target>(run.flags & 3);
  make_target(kind, target);
  // The bank path first, as the program takes it, then the folder.
  std::string target_text = target.string();
  if (run.argc == 3) {
    run.argv[1] = run.argv[2];
    run.argv[2] = target_text.c_str();
  }
  std::set<std::string> before = entries_of(tonbrel::fuzz_folder());
  failing_call = run.flags >> 2;
  write_calls = 0;
  std::string expected = expected_message(run, kind, target_text);
  int lowest_before = tonbrel::lowest_free_descriptor();

  tonbrel::CapturedOutput out;
  tonbrel::CapturedOutput err;
  ExitStatus status = tonbrel::run_tonbrel_book(
      run.argc, run.argv, out.writer(), err.writer(),
      {counted_write, tonbrel::close_file}, tonbrel::close_file);
  check(out.text().empty(), "a songbook writes nothing on standard output");
  check(tonbrel::lowest_free_descriptor() == lowest_before,
        "a run leaves no descriptor open");
  bool write_failed =
      expected.empty() && failing_call != 0 && write_calls >= failing_call;
  if (write_failed) {
    check(err.text().starts_with("tonbrel-book: " + target_text + "/") &&
              err.text().ends_with(": No space left on device\r\n"),
          "a failed write names its file");
  } else {
    check(err.text() == expected, "the message is the one its cause calls for");
  }
  if (!expected.empty() || write_failed) {
    check(status == ExitStatus::Failure, "a refused or failed run fails");
    check(entries_of(tonbrel::fuzz_folder()) == before,
          "a failed run leaves the folder as it was");
  } else {
    check(status == ExitStatus::Success, "a book is written");
    check_book(target, run, run.output_fails_at % kSongCount);
  }
  std::error_code ignored;
  fs::remove_all(target, ignored);
  return 0;
}
