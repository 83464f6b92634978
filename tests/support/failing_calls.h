// Makes a chosen system call of the test process fail, for the tests of
// what a failure leaves behind. The unit tests are linked so that the
// product's own calls to these functions reach the wrappers here first
// (the linker's --wrap); a wrapper that is not armed calls the system's.
// Linux only. Not part of the tool.

#ifndef TONBREL_TESTING_FAILING_CALLS_H_
#define TONBREL_TESTING_FAILING_CALLS_H_

namespace tonbrel {

enum class Call {
  Fsync,
  Fchmod,
  Fchown,
  Rename,
  Flock,
  Lstat,
  Readlink,
  Close,
  Read,
  Opendir,
  Mkdtemp,
  Chmod,
  Getdents64,
  Open,
  Fstat,
  Mkostemp,
  Unlink,
  Rmdir,
};

// The call after `skip` more of the same fails once with `error` (a close
// closes first, as Linux's does).
void fail_call(Call call, int error, int skip = 0);

// Disarms every call, and says whether the armed one was made.
bool stop_failing_calls();

}  // namespace tonbrel

#endif  // TONBREL_TESTING_FAILING_CALLS_H_
