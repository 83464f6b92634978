// The Windows half of replacing a file; file_replace.cc is the other.
// Windows has no owner bits to keep: the new file takes the old one's
// attributes, and a read-only attribute refuses the file as a read-only
// mode does elsewhere. A reparse point (a link or junction) at NAME.lock
// is opened as itself and refused, never followed. A folder is flushed by
// the move's write-through.

#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/file_names.h"
#include "util/file_replace.h"
#include "util/platform.h"

namespace tonbrel {

namespace {

// sizeof counts the final zero as well, so the code that compares and cuts this prefix uses sizeof
// - 1, which is 4.
constexpr char kLongPathPrefix[] = "\\\\?\\";
// The pause between two quiet tries; kQuietLockTries of them pass before the caller is told of the
// wait.
constexpr DWORD kLockTryMilliseconds = 10;
// The attributes that the new file takes from the old one.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// For handles that only look at a file: others may go on reading, writing, renaming and deleting
// it meanwhile.
constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct ErrorName {
  DWORD code;
  int error;
};

// Several codes may share one errno value. Those mapped to ENOENT matter most, as check_file()
// takes that value for a file that does not exist yet and lets the replace go on.
constexpr ErrorName kErrors[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EBUSY},
    {ERROR_LOCK_VIOLATION, EBUSY},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
};

// Must run before another system call can change the last error. A code that is not in the table
// becomes EIO.
int error_of_last_call() {
  DWORD code = GetLastError();
  for (const ErrorName& known : kErrors) {
    if (known.code == code) return known.error;
  }
  return EIO;
}

// The length -1 makes the call convert the final zero too, so `wide` is always terminated on
// success. Bytes that are not UTF-8, or a result that does not fit, give false.
bool to_wide(const char* path, wchar_t (&wide)[kLongestPath]) {
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide,
                             static_cast<int>(kLongestPath)) != 0;
}

// A lock's file must be a regular disk file of one link, opened as itself.
bool is_lone_regular_file(HANDLE handle) {
  // Filled by the second test of the chain; && keeps the later tests from reading it when that
  // call fails.
  BY_HANDLE_FILE_INFORMATION information;
  return GetFileType(handle) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(handle, &information) &&
         !(information.dwFileAttributes &
           (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
         information.nNumberOfLinks == 1;
}

// With LOCKFILE_FAIL_IMMEDIATELY in `flags` it returns at once, with 0 it blocks until the lock is
// free. The range starts at 0 and has the largest length; it may reach past the end of the file,
// so an empty file can be locked.
bool try_lock(HANDLE handle, DWORD flags) {
  OVERLAPPED whole = {};
  return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | flags, 0, MAXDWORD,
                    MAXDWORD, &whole) != 0;
}

// Tries quietly first, so that a short wait goes unmentioned, then calls `on_wait` once and
// blocks. Only ERROR_LOCK_VIOLATION means that someone else has the lock; another error ends the
// tries, since waiting would not cure it.
Problem wait_for_lock(HANDLE handle, const char* lock_path, LockWait on_wait,
                      void* context) {
  for (int tries = 0; tries < kQuietLockTries; ++tries) {
    if (try_lock(handle, LOCKFILE_FAIL_IMMEDIATELY)) return {};
    if (GetLastError() != ERROR_LOCK_VIOLATION) {
      return system_problem(error_of_last_call());
    }
    Sleep(kLockTryMilliseconds);
  }
  on_wait(context, lock_path);
  return try_lock(handle, 0) ? Problem{} : system_problem(error_of_last_call());
}

}  // namespace

Problem resolve_file(const char* path, ResolvedFile& file) {
  // Opening by name follows links, so the handle is that of the file at their end. No access right
  // is needed to ask for a name, and FILE_FLAG_BACKUP_SEMANTICS lets a folder open too, which
  // check_file() then refuses.
  HANDLE handle = CreateFileA(path, 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // A file that does not exist yet cannot be opened, so its path is taken as given.
    return set_resolved_path(file, path, std::strlen(path));
  }
  char final_path[kLongestPath];
  DWORD size = GetFinalPathNameByHandleA(handle, final_path, kLongestPath,
                                         VOLUME_NAME_DOS);
  CloseHandle(handle);
  if (size == 0 || size >= kLongestPath) return system_problem(ENAMETOOLONG);
  std::size_t prefix = std::strncmp(final_path, kLongPathPrefix,
                                    sizeof(kLongPathPrefix) - 1) == 0
                           ? sizeof(kLongPathPrefix) - 1
                           : 0;
  return set_resolved_path(file, final_path + prefix, size - prefix);
}

Problem check_file(const ResolvedFile& file, bool split_links,
                   FileFacts& facts) {
  // A missing file leaves with these empty facts and no problem.
  facts = FileFacts{};
  HANDLE handle = CreateFileA(
      file.path, 0, kShareAll, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    int error = error_of_last_call();
    return error == ENOENT ? Problem{} : system_problem(error);
  }
  BY_HANDLE_FILE_INFORMATION information;
  bool known = GetFileInformationByHandle(handle, &information) != 0;
  bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  CloseHandle(handle);
  if (!known) return system_problem(error_of_last_call());
  DWORD attributes = information.dwFileAttributes;
  // Owner and group have no counterpart here and stay 0. The mode carries the file attributes
  // instead, from which replace_file() picks those to keep. The facts are set before the refusals
  // below, so a refused file has them too.
  facts = {true, information.nNumberOfLinks, 0, 0, attributes};
  // The order decides which problem is told: a read-only file of several links is ReadOnly, not
  // Linked. A path that still ends in a reparse point was opened as itself and is refused here.
  if (!disk ||
      attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
    return Problem{.kind = ProblemKind::NotRegular};
  }
  if (attributes & FILE_ATTRIBUTE_READONLY)
    return Problem{.kind = ProblemKind::ReadOnly};
  if (facts.links > 1 && !split_links)
    return Problem{.kind = ProblemKind::Linked};
  return {};
}

Problem open_regular_file(const ResolvedFile& file, int& descriptor) {
  descriptor = _open(file.path, _O_RDONLY | _O_BINARY);
  if (descriptor < 0) return system_problem(errno);
  // The handle still belongs to the descriptor, so _close() alone ends both.
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    _close(descriptor);
    descriptor = -1;
    return Problem{.kind = ProblemKind::NotRegular};
  }
  return {};
}

Problem lock_file(const char* path, const FileFacts&, LockWait on_wait,
                  void* context, int& lock) {
  char lock_path[kLongestPath];
  lock_path_of(path, lock_path);
  // OPEN_ALWAYS makes the lock's file or opens the one that is there. FILE_SHARE_DELETE is left
  // out on purpose of the lock: while a locker has the file open, nobody can delete it and lock a
  // new one under the same name.
  HANDLE handle = CreateFileA(
      lock_path, GENERIC_READ | GENERIC_WRITE,
      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return system_problem(error_of_last_call());
  }
  if (!is_lone_regular_file(handle)) {
    CloseHandle(handle);
    return Problem{.kind = ProblemKind::LockNotRegular};
  }
  Problem waited = wait_for_lock(handle, lock_path, on_wait, context);
  if (!waited.ok()) {
    CloseHandle(handle);
    return waited;
  }
  // From here the descriptor owns the handle, so the handle must not be closed by itself any more.
  lock = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR);
  return {};
}

// Closing the descriptor closes its handle, and Windows releases the lock with it.
void unlock_file(int lock) { _close(lock); }

// A file open elsewhere cannot be removed on Windows: the lock stays for
// whoever has it open.
void remove_lock(const char* path, int lock) {
  char lock_path[kLongestPath];
  lock_path_of(path, lock_path);
  // Must come before the deletion, which the own open handle would prevent.
  _close(lock);
  DeleteFileA(lock_path);
}

Problem flush_folder(const char*) { return {}; }

// Writes a new file beside the old one, flushes it, gives it the kept attributes and moves it over
// the old name. `error` holds the first failure and the later steps are skipped on it, so a
// failure before the move leaves the old file as it was.
Problem replace_file(const ResolvedFile& file, const FileFacts& facts,
                     std::string_view bytes, FlushFolder flush) {
  char new_path[kLongestPath];
  new_file_template(file.path, new_path);
  if (_mktemp_s(new_path, sizeof(new_path)) != 0) return system_problem(errno);
  // _mktemp_s only picks a free name; _O_EXCL makes the open fail if someone has taken it since.
  int written = _open(new_path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                      _S_IREAD | _S_IWRITE);
  if (written < 0) return system_problem(errno);
  int error = write_fully(written, bytes.data(), bytes.size()).error;
  // The bytes must reach the disk before the move, or the name could lead to a file without its
  // data after a crash.
  if (error == 0 && _commit(written) != 0) error = errno;
  // Closes even after an error, as an open file could be neither moved nor removed below.
  if (_close(written) != 0 && error == 0) error = errno;
  DWORD kept = facts.mode & kKeptAttributes;
  // FILE_ATTRIBUTE_NORMAL stands for no attributes and is valid only alone, so it is used just
  // when none is kept.
  if (error == 0 && facts.exists &&
      !SetFileAttributesA(new_path, kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL)) {
    error = error_of_last_call();
  }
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
  if (error != 0) {
    _unlink(new_path);
    return system_problem(error);
  }
  // The new file has its final name now, so a failing flush is told but removes nothing.
  return flush_after_rename(file, flush);
}

}  // namespace tonbrel

#endif
