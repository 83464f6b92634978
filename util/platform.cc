#include "util/platform.h"

#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tonbrel {

#ifdef _WIN32

void use_binary_standard_streams() {
  _setmode(kStandardOutput, _O_BINARY);
  _setmode(kStandardError, _O_BINARY);
}

int open_for_reading(const char* path) {
  return _open(path, _O_RDONLY | _O_BINARY);
}

namespace {
// One call moves at most this many bytes on Windows.
constexpr std::size_t kLargestTransfer = 1u << 30;

// A device such as CON would wait for the keyboard: it reads as empty, so
// that a device name given as the bank is invalid data.
long read_some(int file, char* bytes, std::size_t size) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(file));
  if (GetFileType(handle) == FILE_TYPE_CHAR) return 0;
  return _read(
      file, bytes,
      static_cast<unsigned>(size < kLargestTransfer ? size : kLargestTransfer));
}

long write_some(int file, const char* bytes, std::size_t size) {
  return _write(
      file, bytes,
      static_cast<unsigned>(size < kLargestTransfer ? size : kLargestTransfer));
}
}  // namespace

int close_file(int file) { return _close(file); }

bool is_terminal(int file) { return _isatty(file) != 0; }

#else

void use_binary_standard_streams() {}

int open_for_reading(const char* path) {
  return open(path, O_RDONLY | O_CLOEXEC);
}

namespace {
long read_some(int file, char* bytes, std::size_t size) {
  return read(file, bytes, size);
}

long write_some(int file, const char* bytes, std::size_t size) {
  return write(file, bytes, size);
}
}  // namespace

int close_file(int file) { return close(file); }

bool is_terminal(int file) { return isatty(file) != 0; }

#endif

long read_fully_with(ReadFunction read_some, int file, void* bytes,
                     std::size_t size) {
  char* next = static_cast<char*>(bytes);
  std::size_t done = 0;
  while (done < size) {
    long count = read_some(file, next + done, size - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return -1;
    if (count == 0) break;
    done += static_cast<std::size_t>(count);
  }
  return static_cast<long>(done);
}

int write_fully_with(WriteFunction write_some, int file, const char* bytes,
                     std::size_t size) {
  while (size > 0) {
    long count = write_some(file, bytes, size);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    if (count == 0) return EIO;
    bytes += count;
    size -= static_cast<std::size_t>(count);
  }
  return 0;
}

long read_fully(int file, void* bytes, std::size_t size) {
  return read_fully_with(read_some, file, bytes, size);
}

int write_fully(int file, const char* bytes, std::size_t size) {
  return write_fully_with(write_some, file, bytes, size);
}

}  // namespace tonbrel
