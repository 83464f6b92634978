// Fuzzes a whole run of tonbrel through run_tonbrel, with the input of
// fuzz_input.h. Standard output fails at 4 times the byte that the input
// chooses; the flags' bit 0 makes standard error fail at the byte of bits
// 2 to 7, and bit 1 makes the close of the bank fail. Every run is checked
// against what it must give, worked out here from the arguments, the path
// and the bank's bytes: the message its cause calls for, the exact list,
// the sheet of the chosen song with its name escaped, the status, and the
// descriptors it leaves open.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/tonbrel.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/test_support.h"
#include "util/output_writer.h"

namespace {

using tonbrel::check;
using tonbrel::ExitStatus;

constexpr std::size_t kFailStep = 4;
// Also the fail_at of a stream that is meant not to fail, so output past 1048576 bytes would count
// as a failed write.
constexpr std::size_t kCaptureRoom = 1 << 20;
constexpr int kFailErrno = ENOSPC;
constexpr int kSongCount = 20;
constexpr std::size_t kFirstRecord = 32;
constexpr std::size_t kRecordSize = 1684;
constexpr std::size_t kNameOffset = 4;
constexpr std::size_t kNameEnd = 100;
constexpr std::size_t kStepCountOffset = 132;
constexpr std::string_view kUsage =
    "usage: tonbrel [song_No|-l] melbank_file\r\n";
constexpr std::string_view kRange = "tonbrel: song number is 0 to 19\r\n";
constexpr std::string_view kWriteError =
    "tonbrel: write error: No space left on device\r\n";
constexpr std::string_view kNameLabel = "<h3>\x8B\xC8\x96\xBC: ";
constexpr std::string_view kFooterLine =
    "<div align=right>tonbrel Version " TONBREL_VERSION
    "<br>Score sheet of a song bank file</div>\r\n";

struct Capture {
  char bytes[kCaptureRoom];
  std::size_t size = 0;
  std::size_t fail_at = kCaptureRoom;
  bool failed = false;

  std::string_view text() const { return {bytes, size}; }

  // Stores what still fits below fail_at and fails from the first byte that does not. With fail_at
  // 12 and 10 bytes held, a write of 5 stores 2 and fails. The size never passes fail_at, so the
  // room cannot wrap below zero, and fail_at must not exceed kCaptureRoom. Once failed is set,
  // each later call fails too.
  static tonbrel::Problem take(void* context, const char* bytes,
                               std::size_t size) {
    auto* self = static_cast<Capture*>(context);
    std::size_t room = self->fail_at - self->size;
    // A write that ends exactly at fail_at still succeeds.
    if (size > room) {
      self->failed = true;
      size = room;
    }
    std::memcpy(self->bytes + self->size, bytes, size);
    self->size += size;
    return self->failed ? tonbrel::system_problem(kFailErrno)
                        : tonbrel::Problem{};
  }
};

Capture out_capture;
Capture err_capture;

// What the arguments ask for.
struct Expected {
  std::string message;  // empty for a run that writes its output
  bool list = false;
  int song = 0;
};

// Works out the run's outcome in the order in which causes win: the count of arguments, then the
// song number, then the bank. A number out of range therefore hides a bank that would not load.
Expected expected_run(const tonbrel::FuzzRun& run) {
  Expected expected;
  if (run.argc != 3) {
    expected.message = kUsage;
    return expected;
  }
  std::string_view first = run.argv[1];
  if (first == "-l") {
    expected.list = true;
  } else if (!first.empty() && first[0] >= '0' && first[0] <= '9') {
    long number = 0;
    // Only the leading digits count, so "7x" is song 7. Stopping at 20 or more keeps a long row of
    // digits from overflowing: "200" stops at 20 and is already out of range.
    for (char c : first) {
      if (c < '0' || c > '9') break;
      number = number * 10 + (c - '0');
      if (number >= kSongCount) break;
    }
    if (number >= kSongCount) {
      expected.message = kRange;
      return expected;
    }
    expected.song = static_cast<int>(number);
  } else {
    // A first argument that is neither "-l" nor begins with a digit, the empty one included, means
    // song 1.
    expected.song = 1;
  }
  std::string_view load = tonbrel::load_message(run);
  if (!load.empty())
    expected.message = "tonbrel: " + std::string(load) + "\r\n";
  return expected;
}

// REQUIRES: a bank that holds the song's record, since substr throws when its start lies past the
// end. A name with no zero byte is all 96 bytes of its field, because find then gives npos.
std::string_view name_of(std::string_view bank, int song) {
  std::string_view record = bank.substr(kFirstRecord + song * kRecordSize);
  std::string_view name = record.substr(kNameOffset, kNameEnd - kNameOffset);
  return name.substr(0, name.find('\0'));
}

std::string expected_list(std::string_view bank) {
  std::string list;
  for (int k = 0; k < kSongCount; ++k) {
    std::string_view record = bank.substr(kFirstRecord + k * kRecordSize);
    // The count is stored low byte first and is signed: 2C 01 gives 300, and FF FF gives -1.
    auto count = static_cast<std::int16_t>(
        static_cast<unsigned char>(record[kStepCountOffset]) |
        static_cast<unsigned char>(record[kStepCountOffset + 1]) << 8);
    std::string name(name_of(bank, k));
    // A name of 96 bytes and a count of six characters make a line of 114 bytes, so nothing is
    // cut.
    char line[256];
    std::snprintf(line, sizeof(line), "%2d. %-30s %3d steps\n", k, name.c_str(),
                  count);
    list += line;
  }
  return tonbrel::with_crlf(list);
}

std::string expected_name_line(std::string_view name) {
  std::string line(kNameLabel);
  // The padding goes before the name and counts its bytes before escaping: "A&B" gets 27 spaces,
  // though it is then written as seven characters.
  if (name.size() < 30) line.append(30 - name.size(), ' ');
  for (char c : name) {
    switch (c) {
      case '&':
        line += "&amp;";
        break;
      case '<':
        line += "&lt;";
        break;
      case '>':
        line += "&gt;";
        break;
      case '"':
        line += "&quot;";
        break;
      case '\'':
        line += "&#39;";
        break;
      default:
        line += c;
    }
  }
  return tonbrel::with_crlf(line + "</h3>\n");
}

// REQUIRES: no write to standard output has failed, since the output is taken as complete. The
// bank's bytes are read only once the message is known to be empty, that is, for a bank that
// loads. A list is compared whole, a sheet only at its start and its end.
void check_output(const Expected& expected, const tonbrel::FuzzRun& run,
                  ExitStatus status, bool close_fails) {
  std::string_view out = out_capture.text();
  if (!expected.message.empty()) {
    check(status == ExitStatus::Failure, "a refused run fails");
    check(out.empty(), "a refused run writes nothing to standard output");
    return;
  }
  if (expected.list) {
    // A list does not close the bank, so a close that would fail makes no difference to its
    // status.
    check(status == ExitStatus::Success, "a list succeeds");
    check(out == expected_list(run.bank),
          "the list is the bank's twenty songs");
    return;
  }
  check(status == (close_fails ? ExitStatus::CloseFailed : ExitStatus::Success),
        "a sheet succeeds, or gives -1 when the close fails");
  check(out.starts_with(expected_name_line(name_of(run.bank, expected.song))),
        "a sheet begins with its song's name line, escaped");
  check(out.ends_with(kFooterLine), "a sheet ends with the footer line");
}

void check_messages(const Expected& expected) {
  std::string_view err = err_capture.text();
  // A failed write to standard output replaces the message that the arguments and the bank call
  // for.
  std::string_view whole =
      out_capture.failed ? kWriteError : std::string_view(expected.message);
  if (err_capture.failed) {
    // With standard error failing at byte 5, only "tonbr" of the write error arrives, so the text
    // can be held to be no more than a prefix.
    check(whole.starts_with(err),
          "a failed standard error holds the message's start");
  } else {
    check(err == whole, "the message is the one its cause calls for");
  }
}

// A list leaves the bank open to the end of the process; no other run
// leaves a descriptor open.
void check_descriptors(int lowest_before, const Expected& expected,
                       ExitStatus status) {
  (void)status;
  if (expected.list && expected.message.empty()) {
    // An open takes the lowest free descriptor, so a bank left open must sit at the number that
    // was free before the run.
    check(fcntl(lowest_before, F_GETFD) != -1, "a list leaves the bank open");
    // The fuzzer runs input after input in one process, so the bank left open here would otherwise
    // use up a descriptor for each list.
    close(lowest_before);
  }
  check(tonbrel::lowest_free_descriptor() == lowest_before,
        "a run leaves no other descriptor open");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tonbrel::make_fuzz_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static tonbrel::FuzzRun run;
  // The object outlives the call, so it is reset to keep one input from depending on the last.
  run = tonbrel::FuzzRun();
  if (!tonbrel::read_fuzz_input(data, size, "tonbrel", run)) return 0;
  // The old bytes may stay, since text() reads no further than size.
  out_capture.size = err_capture.size = 0;
  out_capture.failed = err_capture.failed = false;
  out_capture.fail_at = run.output_fails_at == tonbrel::kOutputNeverFails
                            ? kCaptureRoom
                            : run.output_fails_at * kFailStep;
  // Flags of 21 have bit 0 set and 21 >> 2 is 5, so standard error takes five bytes. The limit is
  // at most 63.
  err_capture.fail_at = run.flags & 1 ? run.flags >> 2 : kCaptureRoom;
  bool close_fails = run.flags & 2;
  Expected expected = expected_run(run);
  // Taken after expected_run and just before the run, so that only the run's own descriptors can
  // move it.
  int lowest_before = tonbrel::lowest_free_descriptor();

  tonbrel::OutputWriter out(Capture::take, &out_capture);
  tonbrel::OutputWriter err(Capture::take, &err_capture);
  ExitStatus status = tonbrel::run_tonbrel(
      run.argc, run.argv, out, err,
      close_fails ? tonbrel::failing_close : tonbrel::close_file);
  check_descriptors(lowest_before, expected, status);
  if (out_capture.failed) {
    check(status == ExitStatus::Failure, "a failed write fails");
  } else {
    check_output(expected, run, status, close_fails);
  }
  // The messages are checked whether or not standard output failed, since each case has its own
  // text.
  check_messages(expected);
  return 0;
}
