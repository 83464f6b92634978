// Fuzzes a whole run of tonbrel-midi through run_tonbrel_midi, with the
// input of fuzz_input.h: any output failure but "never" makes the file's
// sink fail; the flags' bit 0 makes standard output a terminal, bit 1 makes
// the close of the bank fail, and bit 2 makes standard error fail at the
// byte of bits 3 to 7. Every run gives the message that its cause calls
// for, a failed run never calls the file's sink, and every file is read
// back by a reader that checks what a bank can get wrong.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/song_number.h"
#include "cli/tonbrel_midi.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/smf_reader.h"
#include "tests/support/test_support.h"
#include "util/output_writer.h"

namespace {

using tonbrel::check;
using tonbrel::ExitStatus;

constexpr std::size_t kCaptureRoom = 1 << 16;
// Song records lie one after another from byte 32, 1684 bytes each, so song 3's step count is at
// 32 + 3 * 1684 + 132 = 5216. With the offsets spelled out here, steps_of does not depend on the
// bank code that the run itself uses.
constexpr std::size_t kFirstRecord = 32;
constexpr std::size_t kRecordSize = 1684;
constexpr std::size_t kStepCountOffset = 132;
constexpr int kStepsPerPart = 256;
constexpr std::string_view kTerminal =
    "tonbrel-midi: standard output is a terminal; redirect it to a file\r\n";
constexpr std::string_view kWriteError =
    "tonbrel-midi: write error: No space left on device\r\n";

struct Capture {
  unsigned char bytes[kCaptureRoom];
  std::size_t size = 0;
  int calls = 0;
  bool fails = false;

  // The call is counted before the failure is returned, so a failing sink still shows its one
  // call. A later call would overwrite the bytes of an earlier one, which is why the run's call
  // count is checked too.
  static tonbrel::Problem take(void* context, const char* bytes,
                               std::size_t size) {
    auto* self = static_cast<Capture*>(context);
    ++self->calls;
    if (self->fails) return tonbrel::system_problem(ENOSPC);
    check(size <= kCaptureRoom, "a file fits the capture");
    std::memcpy(self->bytes, bytes, size);
    self->size = size;
    return {};
  }
};

Capture file_capture;
std::string err_text;
// How many bytes standard error takes before it fails; npos lets it take everything.
std::size_t err_fails_at = 0;
bool err_failed = false;

// Keeps the part of a write that fits below err_fails_at. With a limit of 5 and 3 bytes held, a
// write of 4 finds room for 2: those are kept and the call fails. The min stops the unsigned
// subtraction from wrapping, and err_failed stays set, so every later call in the run fails, even
// an empty one.
tonbrel::Problem take_err(void*, const char* bytes, std::size_t size) {
  std::size_t room = err_fails_at - std::min(err_fails_at, err_text.size());
  err_failed = err_failed || size > room;
  err_text.append(bytes, std::min(size, room));
  return err_failed ? tonbrel::system_problem(ENOSPC) : tonbrel::Problem{};
}

// The count is a little-endian signed 16-bit number: the cast turns FF FF into -1, which is
// clamped to 0, while 2C 01 is 300 and is clamped to 256. The bank must hold the song's whole
// record.
int steps_of(std::string_view bank, int song) {
  const char* count =
      bank.data() + kFirstRecord + song * kRecordSize + kStepCountOffset;
  auto stored =
      static_cast<std::int16_t>(static_cast<unsigned char>(count[0]) |
                                static_cast<unsigned char>(count[1]) << 8);
  return std::clamp<int>(stored, 0, kStepsPerPart);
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
  if (tonbrel::asks_for_help(run)) return 0;
  // The bytes of the last run stay in the buffer; size alone says how many belong to this one.
  file_capture.size = 0;
  file_capture.calls = 0;
  file_capture.fails = run.output_fails_at != tonbrel::kOutputNeverFails;
  bool is_terminal = run.flags & 1;
  bool close_fails = run.flags & 2;
  err_text.clear();
  err_failed = false;
  // Flags of 0x2C have bit 2 set and 0x2C >> 3 is 5, so standard error takes five bytes and fails
  // on the sixth.
  err_fails_at = run.flags & 4 ? run.flags >> 3 : std::string::npos;
  std::string expected = tonbrel::file_program_message(
      run, "tonbrel-midi", is_terminal ? kTerminal.data() : nullptr);
  // A new descriptor gets the lowest free number, so one that the run left open would change this
  // value.
  int lowest_before = tonbrel::lowest_free_descriptor();

  tonbrel::OutputWriter err(take_err, nullptr);
  tonbrel::FileOutput out = {Capture::take, &file_capture, is_terminal};
  ExitStatus status = tonbrel::run_tonbrel_midi(
      run.argc, run.argv, out, err,
      close_fails ? tonbrel::failing_close : tonbrel::close_file);
  check(tonbrel::lowest_free_descriptor() == lowest_before,
        "a run leaves no descriptor open");
  // Settled before the write error is filled in: a run that fails to write has a message too, but
  // its sink was called.
  bool refused = !expected.empty();
  if (!refused && file_capture.fails) expected = kWriteError;
  // A message that just fits the limit leaves err_failed unset and must match in full.
  if (err_failed) {
    check(std::string_view(expected).starts_with(err_text),
          "a failed standard error holds the message's start");
  } else {
    check(err_text == expected, "the message is the one its cause calls for");
  }
  if (refused) {
    check(status == ExitStatus::Failure, "a refused run fails");
    check(file_capture.calls == 0, "a refused run never calls the sink");
    return 0;
  }
  check(file_capture.calls == 1, "a file is handed over once");
  if (file_capture.fails) {
    check(status == ExitStatus::Failure, "a failed write fails");
    return 0;
  }
  // The expected message is empty by now, so a failing close shows in the status alone.
  check(status == (close_fails ? ExitStatus::CloseFailed : ExitStatus::Success),
        "a file is written, with -1 when the close fails");
  const char* problem = tonbrel::smf_song_problem(
      file_capture.bytes, file_capture.size,
      steps_of(run.bank, tonbrel::leading_song_number(run.argv[1])));
  check(*problem == '\0', problem);
  return 0;
}
