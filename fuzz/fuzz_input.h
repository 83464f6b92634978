// The input of both fuzz targets: a byte for the argument count (0 to 4
// after the program's name); a byte for the kind of bank path (the bank
// file, a missing file, its folder, a path through the file); two bytes,
// little-endian, for the byte at which standard output fails, 0xFFFF for
// never; a byte of flags for the target; then each argument but the bank
// path as a length byte (0 to 15) and its bytes; then the bank file, which
// is written to a temporary folder for the run.

#ifndef TONBREL_FUZZ_FUZZ_INPUT_H_
#define TONBREL_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>

namespace tonbrel {

inline constexpr unsigned kOutputNeverFails = 0xFFFF;

struct FuzzRun {
  static constexpr int kMaxArguments = 4;
  static constexpr std::size_t kMaxArgumentSize = 15;

  int argc = 0;
  const char* argv[kMaxArguments + 2] = {};
  unsigned output_fails_at = kOutputNeverFails;
  std::uint8_t flags = 0;
  char arguments[kMaxArguments][kMaxArgumentSize + 1] = {};
};

// Makes the temporary folder, removed when the process ends.
void make_fuzz_folder();

// Fills `run` from the input and writes its bank file; false when the
// input is too short for what it says.
bool read_fuzz_input(const std::uint8_t* data, std::size_t size,
                     const char* program, FuzzRun& run);

// Ends the process with `what` when it does not hold.
void check(bool holds, const char* what);

}  // namespace tonbrel

#endif  // TONBREL_FUZZ_FUZZ_INPUT_H_
