#include "util/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/platform.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tonbrel {

namespace {

constexpr char kLockSuffix[] = ".lock";
// The new file's name template: mkostemp and _mktemp_s put letters of their
// own choosing in place of the six X.
constexpr char kNewFileSuffix[] = ".XXXXXX";
// Both suffixes fit behind a resolved path.
constexpr std::size_t kLongestSuffix = sizeof(kNewFileSuffix) - 1;
static_assert(sizeof(kLockSuffix) <= sizeof(kNewFileSuffix));

// `path` and then `suffix` in `joined`. REQUIRES: they fit, as
// resolve_file makes sure.
void join(const char* path, const char* suffix, char (&joined)[kLongestPath]) {
  std::size_t size = std::strlen(path);
  std::memcpy(joined, path, size);
  std::strcpy(joined + size, suffix);
}

int set_path(ResolvedFile& file, const char* path, std::size_t size) {
  if (size + kLongestSuffix >= kLongestPath) return ENAMETOOLONG;
  std::memcpy(file.path, path, size);
  file.path[size] = '\0';
  return 0;
}

}  // namespace

#ifdef _WIN32

namespace {

constexpr char kLongPathPrefix[] = "\\\\?\\";

int error_of_last_call() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    default:
      return EACCES;
  }
}

bool to_wide(const char* path, wchar_t (&wide)[kLongestPath]) {
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide,
                             static_cast<int>(kLongestPath)) != 0;
}

}  // namespace

int resolve_file(const char* path, ResolvedFile& file) {
  HANDLE handle = CreateFileA(
      path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return set_path(file, path, std::strlen(path));
  }
  char final_path[kLongestPath];
  DWORD size = GetFinalPathNameByHandleA(handle, final_path, kLongestPath,
                                         VOLUME_NAME_DOS);
  CloseHandle(handle);
  if (size == 0 || size >= kLongestPath) return ENAMETOOLONG;
  std::size_t prefix = std::strncmp(final_path, kLongPathPrefix,
                                    sizeof(kLongPathPrefix) - 1) == 0
                           ? sizeof(kLongPathPrefix) - 1
                           : 0;
  return set_path(file, final_path + prefix, size - prefix);
}

int lock_file(const ResolvedFile& file) {
  char lock_path[kLongestPath];
  join(file.path, kLockSuffix, lock_path);
  HANDLE handle = CreateFileA(lock_path, GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  OVERLAPPED whole = {};
  if (handle == INVALID_HANDLE_VALUE ||
      !LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD,
                  &whole)) {
    errno = error_of_last_call();
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    return -1;
  }
  return _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR);
}

void unlock_file(int lock) { _close(lock); }

int replace_file(const ResolvedFile& file, std::string_view bytes) {
  char new_path[kLongestPath];
  join(file.path, kNewFileSuffix, new_path);
  if (_mktemp_s(new_path, sizeof(new_path)) != 0) return errno;
  int written = _open(new_path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                      _S_IREAD | _S_IWRITE);
  if (written < 0) return errno;
  int error = write_fully(written, bytes.data(), bytes.size());
  if (error == 0 && _commit(written) != 0) error = errno;
  if (_close(written) != 0 && error == 0) error = errno;
  wchar_t wide_from[kLongestPath];
  wchar_t wide_to[kLongestPath];
  if (error == 0 &&
      !(to_wide(new_path, wide_from) && to_wide(file.path, wide_to))) {
    error = EINVAL;
  }
  if (error == 0 &&
      !MoveFileExW(wide_from, wide_to,
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = error_of_last_call();
  }
  if (error != 0) _unlink(new_path);
  return error;
}

#else

namespace {

constexpr int kMostLinks = 40;
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kModeBits = 07777;

// The folder of `path` in `folder`: "." when the path names none.
void folder_of(const char* path, char (&folder)[kLongestPath]) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::strcpy(folder, ".");
    return;
  }
  std::size_t size = slash == path ? 1 : static_cast<std::size_t>(slash - path);
  std::memcpy(folder, path, size);
  folder[size] = '\0';
}

// What a link names, taken from the link's own folder when relative.
int follow_link(ResolvedFile& file, const char* target, std::size_t size) {
  if (target[0] == '/') return set_path(file, target, size);
  char joined[kLongestPath];
  folder_of(file.path, joined);
  std::size_t folder = std::strlen(joined);
  if (folder + 1 + size >= kLongestPath) return ENAMETOOLONG;
  joined[folder] = '/';
  std::memcpy(joined + folder + 1, target, size);
  return set_path(file, joined, folder + 1 + size);
}

// The mode that the new file must take.
mode_t mode_for(const char* path) {
  struct stat status;
  if (stat(path, &status) == 0) return status.st_mode & kModeBits;
  mode_t mask = umask(0);
  umask(mask);
  return kNewFileMode & ~mask;
}

int fill_new_file(int file, std::string_view bytes, mode_t mode) {
  if (fchmod(file, mode) != 0) return errno;
  int error = write_fully(file, bytes.data(), bytes.size());
  if (error != 0) return error;
  return fsync(file) == 0 ? 0 : errno;
}

int flush_folder(const char* path) {
  char folder[kLongestPath];
  folder_of(path, folder);
  int handle = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return errno;
  int error = fsync(handle) == 0 ? 0 : errno;
  close(handle);
  return error;
}

}  // namespace

int resolve_file(const char* path, ResolvedFile& file) {
  int error = set_path(file, path, std::strlen(path));
  for (int link = 0; error == 0 && link < kMostLinks; ++link) {
    char target[kLongestPath];
    ssize_t size = readlink(file.path, target, sizeof(target));
    // Not a link (EINVAL), or nothing there yet: the path names the file.
    if (size < 0) return errno == EINVAL || errno == ENOENT ? 0 : errno;
    if (static_cast<std::size_t>(size) >= sizeof(target)) return ENAMETOOLONG;
    error = follow_link(file, target, static_cast<std::size_t>(size));
  }
  return error != 0 ? error : ELOOP;
}

int lock_file(const ResolvedFile& file) {
  char lock_path[kLongestPath];
  join(file.path, kLockSuffix, lock_path);
  int lock = open(lock_path, O_RDWR | O_CREAT | O_CLOEXEC, kNewFileMode);
  if (lock < 0) return -1;
  while (flock(lock, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    close(lock);
    errno = error;
    return -1;
  }
  return lock;
}

void unlock_file(int lock) { close(lock); }

int replace_file(const ResolvedFile& file, std::string_view bytes) {
  char new_path[kLongestPath];
  join(file.path, kNewFileSuffix, new_path);
  mode_t mode = mode_for(file.path);
  int written = mkostemp(new_path, O_CLOEXEC);
  if (written < 0) return errno;
  int error = fill_new_file(written, bytes, mode);
  if (close(written) != 0 && error == 0) error = errno;
  if (error == 0 && rename(new_path, file.path) != 0) error = errno;
  if (error != 0) {
    unlink(new_path);
    return error;
  }
  return flush_folder(file.path);
}

#endif

}  // namespace tonbrel
