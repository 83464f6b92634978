// Fuzzes a whole run of tonbrel-midi through run_tonbrel_midi, with the
// input of fuzz_input.h: any output failure but "never" makes the file's
// sink fail, and the low bit of the flags makes standard output a
// terminal. Every file that a run writes must parse as a Standard MIDI
// File of four tracks, each closed by its end of track.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "cli/tonbrel_midi.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/smf_reader.h"
#include "util/output_writer.h"

namespace {

using tonbrel::check;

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

int take_err(void*, const char* bytes, std::size_t size) {
  if (err_size + size > sizeof(err_bytes)) std::abort();
  std::memcpy(err_bytes + err_size, bytes, size);
  err_size += size;
  return 0;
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
  if (!tonbrel::read_fuzz_input(data, size, "tonbrel-midi", run)) return 0;
  file_capture.size = 0;
  file_capture.calls = 0;
  file_capture.fails = run.output_fails_at != tonbrel::kOutputNeverFails;
  err_size = 0;
  bool is_terminal = run.flags & 1;

  tonbrel::OutputWriter err(take_err, nullptr);
  tonbrel::FileOutput out = {Capture::take, &file_capture, is_terminal};
  tonbrel::ExitStatus status = tonbrel::run_tonbrel_midi(
      run.argc, run.argv, out, err, tonbrel::close_file);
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
