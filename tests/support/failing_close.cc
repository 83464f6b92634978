// Linked into a test build of the program with a link-time wrap of the
// platform's close, tonbrel::close_file (-Wl,--wrap= its mangled name, the
// same on Linux and on Windows): every close closes the file and then
// reports a failure, as a close that loses data on a network file system
// would. The program closes nothing but the bank, so this is the failed
// close of the bank.

#include <cerrno>

extern "C" int __real__ZN7tonbrel10close_fileEi(int file);

extern "C" int __wrap__ZN7tonbrel10close_fileEi(int file) {
  __real__ZN7tonbrel10close_fileEi(file);
  errno = EIO;
  return -1;
}
