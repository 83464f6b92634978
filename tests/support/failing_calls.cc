/*
 * Stands between the program's system calls and the system, so that a test can make one chosen
 * call fail. fail_call() arms a single failure in shared state; each wrapper asks fails() whether
 * its turn has come, and otherwise passes its arguments on to the __real_ function.
 * stop_failing_calls() then clears the state and tells whether the failure took place, so a test
 * calls it after the code under test.
 */
#include "tests/support/failing_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

extern "C" {
// With the linker's --wrap, a __real_ name resolves to the function that was wrapped; calling the
// plain name here could lead back into the wrapper.
int __real_fsync(int fd);
int __real_fchmod(int fd, mode_t mode);
int __real_fchown(int fd, uid_t owner, gid_t group);
int __real_rename(const char* from, const char* to);
int __real_flock(int fd, int operation);
int __real_lstat(const char* path, struct stat* status);
ssize_t __real_readlink(const char* path, char* target, size_t size);
int __real_close(int fd);
ssize_t __real_read(int fd, void* bytes, size_t size);
DIR* __real_opendir(const char* path);
char* __real_mkdtemp(char* path_template);
int __real_chmod(const char* path, mode_t mode);
ssize_t __real_getdents64(int fd, void* entries, size_t size);
int __real_open(const char* path, int flags, ...);
int __real_fstat(int fd, struct stat* status);
int __real_mkostemp(char* path_template, int flags);
int __real_unlink(const char* path);
int __real_rmdir(const char* path);
}

namespace tonbrel {
namespace {

struct Armed {
  bool on = false;
  Call call = Call::Fsync;
  int error = 0;
  // How many more matching calls go through before the failure.
  int skip = 0;
  // Outlives the disarming in fails(), so that stop_failing_calls() can still report it.
  bool made = false;
};

// Test-only state: one armed failure for the whole process.
Armed armed;

// Whether this call of `call` is the one to fail; sets errno if so.
bool fails(Call call) {
  // Calls of another kind pass without using up the skip count.
  if (!armed.on || armed.call != call) return false;
  // With a skip of 2, two calls see 2 and 1 and go through; the third sees 0 and fails.
  if (armed.skip-- > 0) return false;
  // Disarmed at once, so a retry or a cleanup that makes the same call reaches the system.
  armed.on = false;
  armed.made = true;
  errno = armed.error;
  return true;
}

}  // namespace

void fail_call(Call call, int error, int skip) {
  // Replaces a failure that is still armed and forgets whether an earlier one was made.
  armed = Armed{true, call, error, skip, false};
}

bool stop_failing_calls() {
  bool made = armed.made;
  armed = Armed{};
  return made;
}

}  // namespace tonbrel

using tonbrel::Call;
using tonbrel::fails;

extern "C" {
int __wrap_fsync(int fd) { return fails(Call::Fsync) ? -1 : __real_fsync(fd); }
int __wrap_fchmod(int fd, mode_t mode) {
  return fails(Call::Fchmod) ? -1 : __real_fchmod(fd, mode);
}
int __wrap_fchown(int fd, uid_t owner, gid_t group) {
  return fails(Call::Fchown) ? -1 : __real_fchown(fd, owner, group);
}
int __wrap_rename(const char* from, const char* to) {
  return fails(Call::Rename) ? -1 : __real_rename(from, to);
}
int __wrap_flock(int fd, int operation) {
  return fails(Call::Flock) ? -1 : __real_flock(fd, operation);
}
int __wrap_lstat(const char* path, struct stat* status) {
  return fails(Call::Lstat) ? -1 : __real_lstat(path, status);
}
ssize_t __wrap_readlink(const char* path, char* target, size_t size) {
  return fails(Call::Readlink) ? -1 : __real_readlink(path, target, size);
}
ssize_t __wrap_read(int fd, void* bytes, size_t size) {
  return fails(Call::Read) ? -1 : __real_read(fd, bytes, size);
}
// opendir and mkdtemp report failure with a null pointer, not with -1.
DIR* __wrap_opendir(const char* path) {
  return fails(Call::Opendir) ? nullptr : __real_opendir(path);
}
char* __wrap_mkdtemp(char* path_template) {
  return fails(Call::Mkdtemp) ? nullptr : __real_mkdtemp(path_template);
}
int __wrap_chmod(const char* path, mode_t mode) {
  return fails(Call::Chmod) ? -1 : __real_chmod(path, mode);
}
ssize_t __wrap_getdents64(int fd, void* entries, size_t size) {
  return fails(Call::Getdents64) ? -1 : __real_getdents64(fd, entries, size);
}
int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  // When no mode was read it is 0, and open ignores it unless a file is being created.
  return fails(Call::Open) ? -1 : __real_open(path, flags, mode);
}
int __wrap_fstat(int fd, struct stat* status) {
  return fails(Call::Fstat) ? -1 : __real_fstat(fd, status);
}
int __wrap_mkostemp(char* path_template, int flags) {
  return fails(Call::Mkostemp) ? -1 : __real_mkostemp(path_template, flags);
}
int __wrap_unlink(const char* path) {
  return fails(Call::Unlink) ? -1 : __real_unlink(path);
}
int __wrap_rmdir(const char* path) {
  return fails(Call::Rmdir) ? -1 : __real_rmdir(path);
}
int __wrap_close(int fd) {
  // The descriptor is really closed even when failure is reported, so the test process does not
  // leak it.
  if (!fails(Call::Close)) return __real_close(fd);
  // The real close may change errno, so the armed error is kept aside and put back.
  int error = errno;
  __real_close(fd);
  errno = error;
  return -1;
}
}
