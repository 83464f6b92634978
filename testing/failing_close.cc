// Linked into a test build of the program with -Wl,--wrap=close: every
// close closes the file and then reports a failure, as a close that loses
// data on a network file system would. The program closes nothing but the
// bank, so this is the failed close of the bank.

#include <cerrno>

extern "C" int __real_close(int file);

extern "C" int __wrap_close(int file) {
  __real_close(file);
  errno = EIO;
  return -1;
}
