// Fuzzes a whole run of tonbrel-midi through run_tonbrel_midi, with the
// input laid out as for tonbrel_fuzz: a byte for the argument count, a
// byte for the kind of bank path, two bytes for the file sink's failure
// (0xFFFF never, anything else fails), a byte whose low bit says whether
// standard output is a terminal, the arguments but the bank path as length
// and bytes, then the bank file. Every file that a run writes must parse
// as a Standard MIDI File of four tracks, each closed by its end of track.

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "midi/tonbrel_midi.h"
#include "testing/smf_reader.h"
#include "util/output_writer.h"

namespace {

constexpr int kMaxArguments = 4;
constexpr int kPathKinds = 4;
constexpr std::size_t kMaxArgumentSize = 15;
constexpr std::size_t kHeaderSize = 5;
constexpr unsigned kNeverFails = 0xFFFF;
constexpr std::size_t kCaptureRoom = 1 << 16;

struct Capture {
  unsigned char bytes[kCaptureRoom];
  std::size_t size = 0;
  int calls = 0;
  bool fails = false;

  static int take(void* context, const char* bytes, std::size_t size) {
    auto* self = static_cast<Capture*>(context);
    ++self->calls;
    if (self->fails) return ENOSPC;
    if (size > kCaptureRoom) std::abort();
    std::memcpy(self->bytes, bytes, size);
    self->size = size;
    return 0;
  }
};

Capture file_capture;
char err_bytes[1 << 12];
std::size_t err_size = 0;
char folder[] = "/tmp/tonbrel-midi-fuzz-XXXXXX";
char bank_path[sizeof(folder) + 8];
char missing_path[sizeof(folder) + 8];
char through_file_path[sizeof(folder) + 8];

int take_err(void*, const char* bytes, std::size_t size) {
  if (err_size + size > sizeof(err_bytes)) std::abort();
  std::memcpy(err_bytes + err_size, bytes, size);
  err_size += size;
  return 0;
}

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "does not hold: %s\n", what);
  std::abort();
}

void write_bank_file(const std::uint8_t* bytes, std::size_t size) {
  std::FILE* file = std::fopen(bank_path, "wb");
  check(file != nullptr, "the bank file can be written");
  check(std::fwrite(bytes, 1, size, file) == size, "the bank is written");
  std::fclose(file);
}

void remove_folder() {
  unlink(bank_path);
  rmdir(folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  check(mkdtemp(folder) != nullptr, "a temporary folder can be made");
  std::atexit(remove_folder);
  std::snprintf(bank_path, sizeof(bank_path), "%s/bank", folder);
  std::snprintf(missing_path, sizeof(missing_path), "%s/none", folder);
  std::snprintf(through_file_path, sizeof(through_file_path), "%s/bank/x",
                folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < kHeaderSize) return 0;
  int argument_count = data[0] % (kMaxArguments + 1);
  const char* paths[kPathKinds] = {bank_path, missing_path, folder,
                                   through_file_path};
  file_capture.size = 0;
  file_capture.calls = 0;
  file_capture.fails = (data[2] | data[3] << 8) != kNeverFails;
  err_size = 0;
  bool is_terminal = data[4] & 1;

  char arguments[kMaxArguments][kMaxArgumentSize + 1] = {};
  const char* argv[kMaxArguments + 2] = {"tonbrel-midi"};
  std::size_t at = kHeaderSize;
  for (int i = 1; i <= argument_count; ++i) {
    if (i == 2) {
      argv[i] = paths[data[1] % kPathKinds];
      continue;
    }
    if (at >= size) return 0;
    std::size_t length = data[at++] % (kMaxArgumentSize + 1);
    if (size - at < length) return 0;
    std::memcpy(arguments[i - 1], data + at, length);
    at += length;
    argv[i] = arguments[i - 1];
  }
  write_bank_file(data + at, size - at);

  tonbrel::OutputWriter err(take_err, nullptr);
  tonbrel::FileOutput out = {Capture::take, &file_capture, is_terminal};
  tonbrel::ExitStatus status =
      tonbrel::run_tonbrel_midi(argument_count + 1, argv, out, err);
  std::string_view message(err_bytes, err_size);
  check(message.empty() || message.substr(message.size() - 2) == "\r\n",
        "every message ends with CR LF");
  if (status == tonbrel::ExitStatus::Failure) {
    check(!message.empty(), "a failure says why");
    check(file_capture.calls <= 1 && file_capture.size == 0,
          "a failed run writes no file");
    return 0;
  }
  check(file_capture.calls == 1 && !file_capture.fails,
        "a file is handed over once");
  check(message.empty(), "a written file needs no message");
  const char* problem =
      tonbrel::smf_problem(file_capture.bytes, file_capture.size);
  check(*problem == '\0', problem);
  return 0;
}
