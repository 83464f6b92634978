/*
 * Runs the system's mount and umount commands through run_process and remembers whether mounting
 * succeeded, so that the destructor undoes only a mount that was made.
 */
#include "tests/support/mount.h"

#include <filesystem>

#include "tests/support/process.h"

namespace tonbrel {

Mount::Mount(const TempDir& dir, const std::string& options)
    : path_(dir.file("mount")) {
  std::filesystem::create_directory(path_);
  mounted_ =
      run_process({"mount", "-t", "tmpfs", "-o", options, "tmpfs", path_})
          .status == 0;
}

Mount::~Mount() {
  if (mounted_) run_process({"umount", path_});
}

bool Mount::make_read_only() {
  return run_process({"mount", "-o", "remount,ro", path_}).status == 0;
}

}  // namespace tonbrel
