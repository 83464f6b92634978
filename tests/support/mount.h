// A tmpfs mounted for a test, so that a test can make a disk that fills or
// a folder that is read-only even as root. Mounting needs root; where it
// cannot be done, mounted() says so and the test is skipped.

#ifndef TONBREL_TESTS_SUPPORT_MOUNT_H_
#define TONBREL_TESTS_SUPPORT_MOUNT_H_

#include <string>

#include "tests/support/test_support.h"

namespace tonbrel {

// A tmpfs mounted on a new folder of `dir` with `options`, unmounted when
// this goes.
class Mount {
 public:
  Mount(const TempDir& dir, const std::string& options);
  ~Mount();
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& path() const { return path_; }
  // Mounts it again read-only; true on success.
  bool make_read_only();

 private:
  std::string path_;
  bool mounted_ = false;
};

}  // namespace tonbrel

#endif  // TONBREL_TESTS_SUPPORT_MOUNT_H_
