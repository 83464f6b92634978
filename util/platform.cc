/*
 * Wraps the system's file and folder calls, once for Windows and once for POSIX, and turns their
 * failures into Problems that hold an errno value. In each half, read_some and write_some make a
 * single system call that may move less than asked. The loops at the end, shared by both halves,
 * repeat such calls until the whole size is moved, the file ends or an error comes. Nothing is
 * kept between calls: descriptors, path buffers and the visitor's context belong to the caller.
 */
#include "util/platform.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#ifdef _WIN32
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>

namespace tonbrel {

#ifdef _WIN32

void use_binary_standard_streams() {
  _setmode(kStandardOutput, _O_BINARY);
  _setmode(kStandardError, _O_BINARY);
}

Problem open_for_reading(const char* path, int& file) {
  // Without _O_BINARY the runtime would turn CR LF into LF and take a Ctrl-Z byte as the file's
  // end.
  file = _open(path, _O_RDONLY | _O_BINARY);
  return file < 0 ? system_problem(errno) : Problem{};
}

namespace {
// One call moves at most this many bytes on Windows.
constexpr std::size_t kLargestTransfer = 1u << 30;

// A device such as CON would wait for the keyboard: it reads as empty, so
// that a device name given as the bank is invalid data.
long read_some(int file, char* bytes, std::size_t size) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(file));
  // read_fully_with takes this 0 as the end of the file and stops without a problem.
  if (GetFileType(handle) == FILE_TYPE_CHAR) return 0;
  // _read takes an unsigned count, so a larger size is cut here and the loop in read_fully_with
  // asks for the rest: 3 GiB come in at least three calls of 1 GiB.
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

Problem close_file(int file) {
  return _close(file) == 0 ? Problem{} : system_problem(errno);
}

bool is_terminal(int file) { return _isatty(file) != 0; }

Problem path_state(const char* path, PathState& state) {
  state = PathState::NotFolder;
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD code = GetLastError();
    // A missing path is an answer, not a failure. The second code stands for a missing folder
    // further up the path.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
      state = PathState::Missing;
      return {};
    }
    // GetLastError gives codes of Windows, not errno values, so a fixed errno value is reported
    // instead.
    return system_problem(EACCES);
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  char pattern[MAX_PATH + 3];
  std::snprintf(pattern, sizeof(pattern), "%s\\*", path);
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(pattern, &entry);
  state = PathState::EmptyFolder;
  if (search == INVALID_HANDLE_VALUE) return {};
  bool empty = true;
  do {
    std::string_view name = entry.cFileName;
    // One name other than the folder's own two settles the answer, so the search ends there.
    empty = empty && (name == "." || name == "..");
  } while (empty && FindNextFileA(search, &entry));
  FindClose(search);
  if (!empty) state = PathState::FolderWithFiles;
  return {};
}

Problem make_temporary_folder(char* path_template) {
  std::size_t size = std::strlen(path_template) + 1;
  // _mktemp_s only fills in a name, and its size must count the closing null. The folder is made
  // by _mkdir, which fails if something has taken the name in the meantime.
  if (_mktemp_s(path_template, size) != 0) return system_problem(errno);
  return _mkdir(path_template) == 0 ? Problem{} : system_problem(errno);
}

Problem create_file(const char* path, int& file) {
  // _O_EXCL makes the open fail with EEXIST where the path exists, so an existing file is never
  // emptied or overwritten.
  file = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
               _S_IREAD | _S_IWRITE);
  return file < 0 ? system_problem(errno) : Problem{};
}

Problem remove_file(const char* path) {
  return _unlink(path) == 0 ? Problem{} : system_problem(errno);
}

Problem remove_folder(const char* path) {
  return _rmdir(path) == 0 ? Problem{} : system_problem(errno);
}

Problem list_folder(const char* folder, NameVisitor visit, void* context) {
  char pattern[MAX_PATH + 3];
  std::snprintf(pattern, sizeof(pattern), "%s\\*", folder);
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(pattern, &entry);
  if (search == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_FILE_NOT_FOUND ? Problem{}
                                                  : system_problem(ENOENT);
  }
  do {
    std::string_view name = entry.cFileName;
    // The name lies in `entry`, which the next FindNextFileA overwrites, so a visitor must copy
    // what it wants to keep.
    if (name != "." && name != "..") visit(context, entry.cFileName);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return {};
}

Problem move_folder(const char* from, const char* to) {
  PathState state;
  // MoveFileExA does not replace a folder, so an empty one at `to` has to go first. _rmdir refuses
  // a folder with entries, so files that arrive after the check are not lost.
  if (path_state(to, state).ok() && state == PathState::EmptyFolder &&
      _rmdir(to) != 0) {
    return system_problem(errno);
  }
  return MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH) ? Problem{}
                                                       : system_problem(EACCES);
}

#else

void use_binary_standard_streams() {}

Problem open_for_reading(const char* path, int& file) {
  file = open(path, O_RDONLY | O_CLOEXEC);
  return file < 0 ? system_problem(errno) : Problem{};
}

namespace {
long read_some(int file, char* bytes, std::size_t size) {
  return read(file, bytes, size);
}

long write_some(int file, const char* bytes, std::size_t size) {
  return write(file, bytes, size);
}
}  // namespace

Problem close_file(int file) {
  return close(file) == 0 ? Problem{} : system_problem(errno);
}

bool is_terminal(int file) { return isatty(file) != 0; }

Problem path_state(const char* path, PathState& state) {
  state = PathState::NotFolder;
  struct stat status;
  // lstat does not follow a link: a link to a folder is NotFolder, and a link to nothing is not
  // Missing.
  if (lstat(path, &status) != 0) {
    if (errno != ENOENT) return system_problem(errno);
    state = PathState::Missing;
    return {};
  }
  if (!S_ISDIR(status.st_mode)) return {};
  DIR* folder = opendir(path);
  if (folder == nullptr) return system_problem(errno);
  bool empty = true;
  while (dirent* entry = readdir(folder)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") empty = false;
  }
  closedir(folder);
  // Set only once the entries are read, so that a failed opendir leaves the NotFolder from above.
  state = empty ? PathState::EmptyFolder : PathState::FolderWithFiles;
  return {};
}

// mkdtemp makes its folder 0700: the folder becomes a songbook to share.
Problem make_temporary_folder(char* path_template) {
  constexpr mode_t kFolderMode = 0777;
  if (mkdtemp(path_template) == nullptr) return system_problem(errno);
  // The umask can be read only by setting it, so the second call puts it back at once. chmod does
  // not apply it by itself: with a mask of 022 the folder gets 0777 & ~022 = 0755.
  mode_t mask = umask(0);
  umask(mask);
  return chmod(path_template, kFolderMode & ~mask) == 0 ? Problem{}
                                                        : system_problem(errno);
}

Problem create_file(const char* path, int& file) {
  constexpr mode_t kFileMode = 0666;
  // With O_EXCL even a link that points to nothing counts as existing. The system takes the umask
  // off the mode: 0666 with 022 gives 0644.
  file = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
  return file < 0 ? system_problem(errno) : Problem{};
}

Problem remove_file(const char* path) {
  return unlink(path) == 0 ? Problem{} : system_problem(errno);
}

Problem remove_folder(const char* path) {
  return rmdir(path) == 0 ? Problem{} : system_problem(errno);
}

#ifdef __linux__

// The folder's entries read into a room of the caller's, as opendir would
// take memory from the heap.
Problem list_folder(const char* folder, NameVisitor visit, void* context) {
  constexpr std::size_t kEntriesRoom = 8192;
  int entries = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (entries < 0) return system_problem(errno);
  // The system writes its records straight into this room, so it must be aligned as they are.
  alignas(dirent64) char room[kEntriesRoom];
  long size = 0;
  // Each call gives as many whole records as fit, 0 at the folder's end and -1 on failure, so a
  // large folder takes several calls.
  while ((size = getdents64(entries, room, sizeof(room))) > 0) {
    for (long at = 0; at < size;) {
      const auto* entry = reinterpret_cast<const dirent64*>(room + at);
      std::string_view name = entry->d_name;
      if (name != "." && name != "..") visit(context, entry->d_name);
      // Records differ in length, and d_reclen includes the padding that aligns the next one. A
      // name of 41 characters needs 19 + 41 + 1 = 61 bytes, padded to 64, so `at` goes from 0 to
      // 64.
      at += entry->d_reclen;
    }
  }
  // Taken before the close, which could change errno.
  Problem problem = size < 0 ? system_problem(errno) : Problem{};
  close(entries);
  return problem;
}

#else

Problem list_folder(const char* folder, NameVisitor visit, void* context) {
  DIR* entries = opendir(folder);
  if (entries == nullptr) return system_problem(errno);
  while (dirent* entry = readdir(entries)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") visit(context, entry->d_name);
  }
  closedir(entries);
  return {};
}

#endif

Problem move_folder(const char* from, const char* to) {
  // rename replaces an empty folder at `to` in one step, and fails if that folder has entries or
  // lies on another file system.
  return rename(from, to) == 0 ? Problem{} : system_problem(errno);
}

#endif

Problem read_fully_with(ReadFunction read_some, int file, void* bytes,
                        std::size_t size, std::size_t& count) {
  char* next = static_cast<char*>(bytes);
  count = 0;
  while (count < size) {
    long moved = read_some(file, next + count, size - count);
    // EINTR means that the signal came before any byte moved, so the same request is made again
    // with `count` unchanged.
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0) return system_problem(errno);
    // An early end is no problem: 16 bytes asked of a file of 4 give ok with a count of 4, so
    // callers must compare the count with the size.
    if (moved == 0) break;
    count += static_cast<std::size_t>(moved);
  }
  return {};
}

Problem write_fully_with(WriteFunction write_some, int file, const char* bytes,
                         std::size_t size) {
  while (size > 0) {
    long count = write_some(file, bytes, size);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return system_problem(errno);
    // A return of 0 sets no errno, and trying again could loop forever, so EIO is given.
    if (count == 0) return system_problem(EIO);
    bytes += count;
    size -= static_cast<std::size_t>(count);
  }
  return {};
}

Problem read_fully(int file, void* bytes, std::size_t size,
                   std::size_t& count) {
  // Here read_some is this platform's function from above; inside read_fully_with the same name is
  // the parameter.
  return read_fully_with(read_some, file, bytes, size, count);
}

Problem write_fully(int file, const char* bytes, std::size_t size) {
  return write_fully_with(write_some, file, bytes, size);
}

}  // namespace tonbrel
