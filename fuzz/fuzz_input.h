// The input of the fuzz targets: a byte for the argument count (0 to 4
// after the program's name); a byte for the kind of bank path; two bytes,
// little-endian, for the byte at which standard output fails, 0xFFFF for
// never; a byte of flags for the target; then each argument but the bank
// path as a length byte (0 to 15) and its bytes; then the bank file, which
// is written to a temporary folder for the run. The folder is made under
// $TMPDIR (or /tmp) and removed when the process ends, or when a check
// fails.

#ifndef TONBREL_FUZZ_FUZZ_INPUT_H_
#define TONBREL_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tonbrel {

inline constexpr unsigned kOutputNeverFails = 0xFFFF;

// What the bank path names, and so what opening it gives.
enum class PathKind {
  BankFile,     // the bank file, by its absolute path
  Relative,     // the bank file, by a path relative to the working folder
  Missing,      // no such file: ENOENT
  Empty,        // "": ENOENT
  Folder,       // the temporary folder: it opens, and reads fail
  ThroughFile,  // a path through the bank file: ENOTDIR
  TooLong,      // a name longer than a folder entry may be: ENAMETOOLONG
  SymlinkLoop,  // a link to itself: ELOOP
};
inline constexpr int kPathKindCount = 8;

struct FuzzRun {
  static constexpr int kMaxArguments = 4;
  static constexpr std::size_t kMaxArgumentSize = 15;

  int argc = 0;
  const char* argv[kMaxArguments + 2] = {};
  PathKind path_kind = PathKind::BankFile;
  unsigned output_fails_at = kOutputNeverFails;
  std::uint8_t flags = 0;
  std::string_view bank;  // the bank file's bytes
  char arguments[kMaxArguments][kMaxArgumentSize + 1] = {};
};

// Makes the temporary folder and the paths into it.
void make_fuzz_folder();

// Fills `run` from the input and writes its bank file; false when the
// input is too short for what it says.
bool read_fuzz_input(const std::uint8_t* data, std::size_t size,
                     const char* program, FuzzRun& run);

// Ends the process with `what`, removing the folder, when it does not hold.
void check(bool holds, const char* what);

// The message, after "PROGRAM: ", that opening and reading the run's bank
// path gives, or empty when it gives a bank: the system's text, or
// "invalid data structure".
std::string_view load_message(const FuzzRun& run);

// A run of -h, --help or --version alone, which the programs other than
// tonbrel answer with their help or version; their unit tests check it.
bool asks_for_help(const FuzzRun& run);

// The message that a run of a program that writes one song as a file
// (tonbrel-midi, tonbrel-musicxml) must give, worked out from its
// arguments and its path: usage unless the first of two arguments is all
// digits, the range message above 19, `terminal_message` when it is not
// null, then the load message; empty for a file.
std::string file_program_message(const FuzzRun& run, std::string_view program,
                                 const char* terminal_message);

// The temporary folder that holds the bank file.
const char* fuzz_folder();

// The lowest descriptor not open now.
int lowest_free_descriptor();

}  // namespace tonbrel

#endif  // TONBREL_FUZZ_FUZZ_INPUT_H_
