/*
 * Turns a fuzzer's bytes into one run of a program and works out, apart from the program, the
 * message that run must give. make_fuzz_folder has to come first: it fills the static path buffers
 * that read_fuzz_input hands out as arguments and writes the bank through. load_message and
 * file_program_message then judge by the filled FuzzRun alone, without touching the disk.
 */
#include "fuzz/fuzz_input.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace tonbrel {

namespace {

constexpr std::size_t kHeaderSize = 5;
constexpr int kBankPathArgument = 2;
// A 32-byte header and 20 records of 1684 bytes.
constexpr std::size_t kBankSize = 33712;
// "ﾃﾞｰﾀﾘﾝｸ" in Shift-JIS and a NUL, written out here rather than taken
// from the program.
constexpr std::string_view kSignature("\xC3\xDE\xB0\xC0\xD8\xDD\xB8\x00", 8);
constexpr std::size_t kTooLongName = 300;
constexpr std::size_t kPathRoom = 4096;
constexpr std::size_t kNameTemplateSize = 6;

char folder[kPathRoom];
char bank_path[kPathRoom];
char relative_path[kPathRoom];
char missing_path[kPathRoom];
char through_file_path[kPathRoom];
char too_long_path[kPathRoom];
char loop_path[kPathRoom];

void remove_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

void write_bank_file(const std::uint8_t* bytes, std::size_t size) {
  // Opening with wb empties the file first, so a short bank keeps no tail of a longer one from an
  // earlier run.
  std::FILE* file = std::fopen(bank_path, "wb");
  check(file != nullptr, "the bank file can be written");
  check(std::fwrite(bytes, 1, size, file) == size, "the bank is written");
  std::fclose(file);
}

// The bank path from the working folder: up to the root, then down.
void make_relative_path() {
  char working[kPathRoom];
  check(getcwd(working, sizeof(working)) != nullptr, "a working folder");
  std::size_t at = 0;
  for (const char* c = working; *c; ++c) {
    // From /home/a this gives ../../, one step up for each part of the path; the test on c[1]
    // makes the root itself give none.
    if (*c == '/' && c[1] != '\0')
      at += std::snprintf(relative_path + at, kPathRoom - at, "../");
  }
  // Dropping the leading slash of bank_path lets the path go on downwards from the root.
  std::snprintf(relative_path + at, kPathRoom - at, "%s", bank_path + 1);
}

const char* path_of(PathKind kind) {
  switch (kind) {
    case PathKind::BankFile:
      return bank_path;
    case PathKind::Relative:
      return relative_path;
    case PathKind::Missing:
      return missing_path;
    case PathKind::Empty:
      return "";
    case PathKind::Folder:
      return folder;
    case PathKind::ThroughFile:
      return through_file_path;
    case PathKind::TooLong:
      return too_long_path;
    case PathKind::SymlinkLoop:
      return loop_path;
  }
  return bank_path;
}

}  // namespace

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "does not hold: %s\n", what);
  // abort runs no atexit handlers, so the folder has to be removed here.
  remove_folder();
  std::abort();
}

void make_fuzz_folder() {
  const char* temporary = std::getenv("TMPDIR");
  int prefix = std::snprintf(folder, sizeof(folder), "%s/tonbrel-fuzz-",
                             temporary && *temporary ? temporary : "/tmp");
  // mkdtemp puts a new name in place of the last six bytes, each an 'X'.
  std::memset(folder + prefix, 'X', kNameTemplateSize);
  folder[prefix + kNameTemplateSize] = '\0';
  check(mkdtemp(folder) != nullptr, "a temporary folder can be made");
  std::atexit(remove_folder);
  std::snprintf(bank_path, kPathRoom, "%s/bank", folder);
  std::snprintf(missing_path, kPathRoom, "%s/none", folder);
  std::snprintf(through_file_path, kPathRoom, "%s/bank/x", folder);
  std::snprintf(too_long_path, kPathRoom, "%s/%s", folder,
                std::string(kTooLongName, 'n').c_str());
  std::snprintf(loop_path, kPathRoom, "%s/loop", folder);
  // The target is relative to the link's own folder, so the link leads to itself.
  check(symlink("loop", loop_path) == 0, "a link to itself can be made");
  make_relative_path();
}

bool read_fuzz_input(const std::uint8_t* data, std::size_t size,
                     const char* program, FuzzRun& run) {
  if (size < kHeaderSize) return false;
  int argument_count = data[0] % (FuzzRun::kMaxArguments + 1);
  run.path_kind = static_cast<PathKind>(data[1] % kPathKindCount);
  // The bytes 34 12 give 0x1234, and FF FF gives kOutputNeverFails.
  run.output_fails_at = data[2] | data[3] << 8;
  run.flags = data[4];
  run.argc = argument_count + 1;
  run.argv[0] = program;
  std::size_t at = kHeaderSize;
  for (int i = 1; i <= argument_count; ++i) {
    if (i == kBankPathArgument) {
      // The path takes no bytes from the input, so argument 3 follows argument 1 directly there.
      run.argv[i] = path_of(run.path_kind);
      continue;
    }
    if (at >= size) return false;
    std::size_t length = data[at++] % (FuzzRun::kMaxArgumentSize + 1);
    // at is never above size here, so the subtraction cannot wrap.
    if (size - at < length) return false;
    std::memcpy(run.arguments[i - 1], data + at, length);
    run.arguments[i - 1][length] = '\0';
    at += length;
    // argv points into the run's own array, so a copy of the run would still point into the first
    // one. A zero byte among the bytes copied ends the argument early.
    run.argv[i] = run.arguments[i - 1];
  }
  run.argv[run.argc] = nullptr;
  // A view of the input itself, good only while data is.
  run.bank =
      std::string_view(reinterpret_cast<const char*>(data + at), size - at);
  write_bank_file(data + at, size - at);
  return true;
}

std::string_view load_message(const FuzzRun& run) {
  switch (run.path_kind) {
    case PathKind::Missing:
    case PathKind::Empty:
      return "No such file or directory";
    case PathKind::ThroughFile:
      return "Not a directory";
    case PathKind::TooLong:
      return "File name too long";
    case PathKind::SymlinkLoop:
      return "Too many levels of symbolic links";
    case PathKind::Folder:
      return "invalid data structure";
    case PathKind::BankFile:
    case PathKind::Relative:
      break;
  }
  // A longer file still counts as a bank; bytes past the image do not matter.
  bool is_bank = run.bank.size() >= kBankSize &&
                 run.bank.substr(0, kSignature.size()) == kSignature;
  return is_bank ? "" : "invalid data structure";
}

std::string file_program_message(const FuzzRun& run, std::string_view program,
                                 const char* terminal_message) {
  constexpr int kSongCount = 20;
  std::string prefix = std::string(program) + ": ";
  std::string usage =
      "usage: " + std::string(program) + " song_No melbank_file\r\n";
  if (run.argc != 3) return usage;
  std::string_view first = run.argv[1];
  if (first.empty() ||
      first.find_first_not_of("0123456789") != std::string_view::npos) {
    return usage;
  }
  long number = 0;
  // The cap keeps a long number from overflowing and stays out of range: 4294967297 goes 4, 42, 99
  // and remains 99, while 0019 ends at 19.
  for (char c : first) number = std::min<long>(number * 10 + (c - '0'), 99);
  if (number >= kSongCount) return prefix + "song number is 0 to 19\r\n";
  // The terminal is reported before the bank is looked at, so its message wins over a load error.
  if (terminal_message) return terminal_message;
  std::string_view load = load_message(run);
  return load.empty()
             ? ""
             : prefix + run.argv[2] + ": " + std::string(load) + "\r\n";
}

bool asks_for_help(const FuzzRun& run) {
  if (run.argc != 2) return false;
  std::string_view argument = run.argv[1];
  return argument == "-h" || argument == "--help" || argument == "--version";
}

const char* fuzz_folder() { return folder; }

int lowest_free_descriptor() {
  // POSIX open gives the lowest free number, and closing it at once leaves it free.
  int probe = open("/dev/null", O_RDONLY);
  check(probe >= 0, "a descriptor is free");
  close(probe);
  return probe;
}

}  // namespace tonbrel
