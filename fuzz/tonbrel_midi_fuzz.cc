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

// Reads a Standard MIDI File without the program's code.
class SmfReader {
 public:
  SmfReader(const unsigned char* bytes, std::size_t size)
      : at_(bytes), end_(bytes + size) {}

  void read_file() {
    check(take_tag("MThd") && take_u32() == 6, "a header chunk");
    check(take_u16() == 1 && take_u16() == 4 && take_u16() == 480,
          "format 1, four tracks, 480 ticks a beat");
    for (int track = 0; track < 4; ++track) read_track();
    check(at_ == end_, "nothing after the last track");
  }

 private:
  bool has(std::size_t count) const {
    return static_cast<std::size_t>(end_ - at_) >= count;
  }
  unsigned take_byte() {
    check(has(1), "no byte past the end");
    return *at_++;
  }
  bool take_tag(const char* tag) {
    check(has(4), "a chunk tag");
    bool same = std::memcmp(at_, tag, 4) == 0;
    at_ += 4;
    return same;
  }
  unsigned take_u16() { return take_byte() << 8 | take_byte(); }
  std::uint32_t take_u32() { return take_u16() << 16 | take_u16(); }
  std::uint32_t take_variable_length() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      unsigned byte = take_byte();
      value = value << 7 | (byte & 0x7F);
      if ((byte & 0x80) == 0) return value;
    }
    check(false, "a variable-length number of at most four bytes");
    return 0;
  }

  void read_track() {
    check(take_tag("MTrk"), "a track chunk");
    std::uint32_t length = take_u32();
    check(has(length), "a track no longer than the file");
    const unsigned char* track_end = at_ + length;
    bool ended = false;
    while (at_ < track_end) {
      check(!ended, "nothing after the end of track");
      take_variable_length();
      unsigned status = take_byte();
      if (status == 0xFF) {
        unsigned type = take_byte();
        std::uint32_t size = take_variable_length();
        check(has(size), "a meta event inside the file");
        at_ += size;
        ended = type == 0x2F && size == 0;
      } else {
        check((status & 0xE0) == 0x80 && (status & 0x0F) < 3,
              "a note on or off on channels 0 to 2");
        check(take_byte() < 0x80 && take_byte() < 0x80, "two data bytes");
      }
    }
    check(at_ == track_end && ended, "a track closed by its end of track");
  }

  const unsigned char* at_;
  const unsigned char* end_;
};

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
  SmfReader(file_capture.bytes, file_capture.size).read_file();
  return 0;
}
