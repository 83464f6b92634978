// Fuzzes a whole run of tonbrel through run_tonbrel: an argument list whose
// count and bytes the input chooses, a bank file in a temporary folder
// (or a missing path, the folder itself, or a path through the file), and
// output sinks that fail at a byte the input chooses. Every run is checked
// against what must always hold.
//
// Input: a byte for the argument count (0 to 4 after the program's name); a
// byte for the kind of bank path; two bytes (little-endian, times 4) for the
// byte at which standard output fails, 0xFFFF for never; a byte whose low
// bit makes standard error fail at the byte given by the rest; then, for
// each argument but the bank path, a length byte (0 to 15) and the bytes;
// then the bank file.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cli/tonbrel.h"
#include "fuzz/fuzz_input.h"
#include "util/output_writer.h"

namespace {

using tonbrel::check;

constexpr std::size_t kFailStep = 4;
constexpr std::size_t kCaptureRoom = 1 << 20;
constexpr int kFailErrno = ENOSPC;
constexpr std::string_view kFooterLine =
    "<div align=right>tonbrel Version " TONBREL_VERSION
    "<br>Score sheet of a song bank file</div>\r\n";

// Every message that a run may write, but the write error's.
constexpr std::string_view kMessages[] = {
    "",
    "usage: tonbrel [song_No|-l] melbank_file\r\n",
    "tonbrel: song number is 0 to 19\r\n",
    "tonbrel: No such file or directory\r\n",
    "tonbrel: Not a directory\r\n",
    "tonbrel: invalid data structure\r\n",
};

struct Capture {
  char bytes[kCaptureRoom];
  std::size_t size = 0;
  std::size_t fail_at = kCaptureRoom;
  bool failed = false;

  std::string_view text() const { return {bytes, size}; }

  static int take(void* context, const char* bytes, std::size_t size) {
    auto* self = static_cast<Capture*>(context);
    std::size_t room = self->fail_at - self->size;
    if (size > room) {
      self->failed = true;
      size = room;
    }
    std::memcpy(self->bytes + self->size, bytes, size);
    self->size += size;
    return self->failed ? kFailErrno : 0;
  }
};

Capture out_capture;
Capture err_capture;

bool is_known_message(std::string_view err) {
  for (std::string_view message : kMessages) {
    if (err == message) return true;
  }
  return false;
}

bool every_line_feed_follows_a_cr(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

void check_run(tonbrel::ExitStatus status, bool sheet_mode) {
  std::string_view out = out_capture.text();
  std::string_view err = err_capture.text();
  check(status == tonbrel::ExitStatus::Success ||
            status == tonbrel::ExitStatus::Failure ||
            status == tonbrel::ExitStatus::CloseFailed,
        "the status is 0, 1 or -1");
  check(every_line_feed_follows_a_cr(out), "standard output uses CR LF");
  if (out_capture.failed) {
    check(status == tonbrel::ExitStatus::Failure, "a failed write fails");
    check(err_capture.failed ||
              err == "tonbrel: write error: No space left on device\r\n",
          "a failed write gives its message");
    return;
  }
  if (err_capture.failed) return;
  check(is_known_message(err), "every message is the program's own");
  if (status == tonbrel::ExitStatus::Failure) {
    check(out.empty(), "a failed run writes nothing to standard output");
  } else if (sheet_mode) {
    check(out.substr(0, 4) == "<h3>", "a sheet begins with <h3>");
    check(out.size() >= kFooterLine.size() &&
              out.substr(out.size() - kFooterLine.size()) == kFooterLine,
          "a sheet ends with the footer line");
  }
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
  if (!tonbrel::read_fuzz_input(data, size, "tonbrel", run)) return 0;
  out_capture.size = err_capture.size = 0;
  out_capture.failed = err_capture.failed = false;
  out_capture.fail_at = run.output_fails_at == tonbrel::kOutputNeverFails
                            ? kCaptureRoom
                            : run.output_fails_at * kFailStep;
  // The flags' low bit makes standard error fail at the byte of the rest.
  err_capture.fail_at = run.flags & 1 ? run.flags >> 1 : kCaptureRoom;

  tonbrel::OutputWriter out(Capture::take, &out_capture);
  tonbrel::OutputWriter err(Capture::take, &err_capture);
  tonbrel::ExitStatus status =
      tonbrel::run_tonbrel(run.argc, run.argv, out, err, tonbrel::close_file);
  bool sheet_mode = run.argc >= 2 && std::string_view(run.argv[1]) != "-l";
  check_run(status, sheet_mode);
  return 0;
}
