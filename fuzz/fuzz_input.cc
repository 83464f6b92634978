#include "fuzz/fuzz_input.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace tonbrel {

namespace {

constexpr std::size_t kHeaderSize = 5;
constexpr int kPathKinds = 4;
constexpr int kBankPathArgument = 2;

constexpr char kFolderPrefix[] = "/tmp/tonbrel-fuzz-";
// mkdtemp puts a new name in place of the last six bytes, each an 'X'.
constexpr std::size_t kNameTemplateSize = 6;
char folder[sizeof(kFolderPrefix) + kNameTemplateSize];
char bank_path[sizeof(folder) + 8];
char missing_path[sizeof(folder) + 8];
char through_file_path[sizeof(folder) + 8];

void remove_folder() {
  unlink(bank_path);
  rmdir(folder);
}

void write_bank_file(const std::uint8_t* bytes, std::size_t size) {
  std::FILE* file = std::fopen(bank_path, "wb");
  check(file != nullptr, "the bank file can be written");
  check(std::fwrite(bytes, 1, size, file) == size, "the bank is written");
  std::fclose(file);
}

}  // namespace

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "does not hold: %s\n", what);
  std::abort();
}

void make_fuzz_folder() {
  std::memcpy(folder, kFolderPrefix, sizeof(kFolderPrefix) - 1);
  std::memset(folder + sizeof(kFolderPrefix) - 1, 'X', kNameTemplateSize);
  check(mkdtemp(folder) != nullptr, "a temporary folder can be made");
  std::atexit(remove_folder);
  std::snprintf(bank_path, sizeof(bank_path), "%s/bank", folder);
  std::snprintf(missing_path, sizeof(missing_path), "%s/none", folder);
  std::snprintf(through_file_path, sizeof(through_file_path), "%s/bank/x",
                folder);
}

bool read_fuzz_input(const std::uint8_t* data, std::size_t size,
                     const char* program, FuzzRun& run) {
  if (size < kHeaderSize) return false;
  int argument_count = data[0] % (FuzzRun::kMaxArguments + 1);
  const char* paths[kPathKinds] = {bank_path, missing_path, folder,
                                   through_file_path};
  run.output_fails_at = data[2] | data[3] << 8;
  run.flags = data[4];
  run.argc = argument_count + 1;
  run.argv[0] = program;
  std::size_t at = kHeaderSize;
  for (int i = 1; i <= argument_count; ++i) {
    if (i == kBankPathArgument) {
      run.argv[i] = paths[data[1] % kPathKinds];
      continue;
    }
    if (at >= size) return false;
    std::size_t length = data[at++] % (FuzzRun::kMaxArgumentSize + 1);
    if (size - at < length) return false;
    std::memcpy(run.arguments[i - 1], data + at, length);
    run.arguments[i - 1][length] = '\0';
    at += length;
    run.argv[i] = run.arguments[i - 1];
  }
  run.argv[run.argc] = nullptr;
  write_bank_file(data + at, size - at);
  return true;
}

}  // namespace tonbrel
