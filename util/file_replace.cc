// The POSIX half of replacing a file; file_replace_windows.cc is the other.

#ifndef _WIN32

#include "util/file_replace.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "util/file_names.h"
#include "util/platform.h"

namespace tonbrel {

namespace {

constexpr int kMostLinks = 40;
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kModeBits = 07777;
constexpr std::chrono::milliseconds kLockTry{10};
// Opened so that no FIFO or device can make the open wait, and no link
// is followed at the last name.
constexpr int kOpenQuietly = O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;

// What a link names, taken from the link's own folder when relative.
Problem follow_link(ResolvedFile& file, const char* target, std::size_t size) {
  if (target[0] == '/') return set_resolved_path(file, target, size);
  char joined[kLongestPath];
  folder_of(file.path, joined);
  std::size_t folder = std::strlen(joined);
  if (folder + 1 + size >= kLongestPath) return system_problem(ENAMETOOLONG);
  joined[folder] = '/';
  std::memcpy(joined + folder + 1, target, size);
  return set_resolved_path(file, joined, folder + 1 + size);
}

// A lock's file must be a regular file of one link, so that no planted
// link or device is ever opened or locked in its place.
bool is_lone_regular_file(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_nlink == 1;
}

// The file that was opened as the lock's, which a link or another file
// may have taken the place of since it was looked at.
Problem check_open_lock(int lock) {
  struct stat status;
  if (fstat(lock, &status) != 0) return system_problem(errno);
  return is_lone_regular_file(status)
             ? Problem{}
             : Problem{.kind = ProblemKind::LockNotRegular};
}

// Opens the lock's file, making it where it is missing.
Problem open_lock(const char* lock_path, const FileFacts& facts, int& lock) {
  for (;;) {
    struct stat status;
    bool missing = lstat(lock_path, &status) != 0;
    if (missing && errno != ENOENT) return system_problem(errno);
    if (!missing && !is_lone_regular_file(status)) {
      return Problem{.kind = ProblemKind::LockNotRegular};
    }
    int flags = O_RDWR | kOpenQuietly | (missing ? O_CREAT | O_EXCL : 0);
    lock = open(lock_path, flags, kNewFileMode);
    if (lock < 0 && missing && errno == EEXIST) continue;
    if (lock < 0) {
      return errno == ELOOP ? Problem{.kind = ProblemKind::LockNotRegular}
                            : system_problem(errno);
    }
    Problem checked = check_open_lock(lock);
    if (!checked.ok()) {
      close(lock);
      return checked;
    }
    // As root, a lock made for another's bank is theirs, as the bank is; a
    // process that may not give it keeps it.
    if (missing && facts.exists && fchown(lock, facts.owner, facts.group)) {
      errno = 0;
    }
    return {};
  }
}

bool try_lock(int lock) {
  while (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

Problem wait_for_lock(int lock, const char* lock_path, LockWait on_wait,
                      void* context) {
  for (int tries = 0; tries < kQuietLockTries; ++tries) {
    if (try_lock(lock)) return {};
    if (errno != EWOULDBLOCK) return system_problem(errno);
    std::this_thread::sleep_for(kLockTry);
  }
  on_wait(context, lock_path);
  while (flock(lock, LOCK_EX) != 0) {
    if (errno != EINTR) return system_problem(errno);
  }
  return {};
}

bool names_lock(const char* lock_path, int lock) {
  struct stat held, named;
  return fstat(lock, &held) == 0 && lstat(lock_path, &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The mode that the new file must take.
mode_t mode_for(const FileFacts& facts) {
  if (facts.exists) return facts.mode & kModeBits;
  mode_t mask = umask(0);
  umask(mask);
  return kNewFileMode & ~mask;
}

// The owner first: a change of owner clears the set-user and set-group
// bits that the mode then gives back.
Problem fill_new_file(int file, std::string_view bytes,
                      const FileFacts& facts) {
  if (facts.exists && fchown(file, facts.owner, facts.group) != 0 &&
      errno != EPERM) {
    return system_problem(errno);
  }
  if (fchmod(file, mode_for(facts)) != 0) return system_problem(errno);
  Problem written = write_fully(file, bytes.data(), bytes.size());
  if (!written.ok()) return written;
  return fsync(file) == 0 ? Problem{} : system_problem(errno);
}

}  // namespace

Problem resolve_file(const char* path, ResolvedFile& file) {
  Problem problem = set_resolved_path(file, path, std::strlen(path));
  for (int link = 0; problem.ok() && link < kMostLinks; ++link) {
    char target[kLongestPath];
    ssize_t size = readlink(file.path, target, sizeof(target));
    // Not a link (EINVAL), or nothing there yet: the path names the file.
    if (size < 0) {
      return errno == EINVAL || errno == ENOENT ? Problem{}
                                                : system_problem(errno);
    }
    if (static_cast<std::size_t>(size) >= sizeof(target)) {
      return system_problem(ENAMETOOLONG);
    }
    problem = follow_link(file, target, static_cast<std::size_t>(size));
  }
  return problem.ok() ? system_problem(ELOOP) : problem;
}

Problem check_file(const ResolvedFile& file, bool split_links,
                   FileFacts& facts) {
  facts = FileFacts{};
  struct stat status;
  if (lstat(file.path, &status) != 0) {
    return errno == ENOENT ? Problem{} : system_problem(errno);
  }
  facts = {true, static_cast<unsigned>(status.st_nlink), status.st_uid,
           status.st_gid, status.st_mode};
  if (!S_ISREG(status.st_mode)) return Problem{.kind = ProblemKind::NotRegular};
  if (!(status.st_mode & S_IWUSR))
    return Problem{.kind = ProblemKind::ReadOnly};
  if (status.st_nlink > 1 && !split_links)
    return Problem{.kind = ProblemKind::Linked};
  return {};
}

Problem open_regular_file(const ResolvedFile& file, int& descriptor) {
  descriptor = open(file.path, O_RDONLY | kOpenQuietly);
  if (descriptor < 0) {
    return errno == ELOOP ? Problem{.kind = ProblemKind::NotRegular}
                          : system_problem(errno);
  }
  struct stat status;
  int error = fstat(descriptor, &status) == 0 ? 0 : errno;
  if (error == 0 && S_ISREG(status.st_mode)) return {};
  close(descriptor);
  descriptor = -1;
  return error != 0 ? system_problem(error)
                    : Problem{.kind = ProblemKind::NotRegular};
}

Problem lock_file(const char* path, const FileFacts& facts, LockWait on_wait,
                  void* context, int& lock) {
  char lock_path[kLongestPath];
  lock_path_of(path, lock_path);
  for (;;) {
    Problem opened = open_lock(lock_path, facts, lock);
    if (!opened.ok()) return opened;
    Problem waited = wait_for_lock(lock, lock_path, on_wait, context);
    if (!waited.ok()) {
      close(lock);
      return waited;
    }
    // A lock whose file was removed while this waited is no lock.
    if (names_lock(lock_path, lock)) return {};
    close(lock);
  }
}

void unlock_file(int lock) { close(lock); }

void remove_lock(const char* path, int lock) {
  char lock_path[kLongestPath];
  lock_path_of(path, lock_path);
  unlink(lock_path);
  close(lock);
}

Problem flush_folder(const char* folder) {
  int handle = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return system_problem(errno);
  int error = fsync(handle) == 0 ? 0 : errno;
  close(handle);
  return error == 0 ? Problem{} : system_problem(error);
}

Problem replace_file(const ResolvedFile& file, const FileFacts& facts,
                     std::string_view bytes, FlushFolder flush) {
  char new_path[kLongestPath];
  new_file_template(file.path, new_path);
  int written = mkostemp(new_path, O_CLOEXEC);
  if (written < 0) return system_problem(errno);
  Problem problem = fill_new_file(written, bytes, facts);
  if (close(written) != 0 && problem.ok()) problem = system_problem(errno);
  if (problem.ok() && rename(new_path, file.path) != 0) {
    problem = system_problem(errno);
  }
  if (!problem.ok()) {
    unlink(new_path);
    return problem;
  }
  return flush_after_rename(file, flush);
}

}  // namespace tonbrel

#endif
