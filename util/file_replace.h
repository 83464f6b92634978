// Replacing a file whole, so that no failure and no crash leaves it half
// written. The path is first resolved through its symbolic links to the
// file that it names, which need not exist yet: the link stays a link.
// The new bytes go to a new file beside that file, created exclusively,
// are flushed to the disk, take the file's mode (a new file takes what the
// umask leaves of 0666) and replace it in one rename; then the folder is
// flushed. On any failure the file is as it was and no new file is left.
// A lock on an empty FILE.lock beside the file, which may stay, keeps two
// replacers from losing each other's change. Errors are errno values.

#ifndef TONBREL_UTIL_FILE_REPLACE_H_
#define TONBREL_UTIL_FILE_REPLACE_H_

#include <cstddef>
#include <string_view>

namespace tonbrel {

inline constexpr std::size_t kLongestPath = 4096;

// The file that a path resolves to.
struct ResolvedFile {
  char path[kLongestPath];
};

// 0, or an errno value: ENAMETOOLONG where a path, the lock's name or the
// new file's name would not fit in kLongestPath, ELOOP for a loop of links.
int resolve_file(const char* path, ResolvedFile& file);

// Takes the lock beside the file, waiting while another holds it, and
// returns its descriptor for unlock_file, or -1 with errno set.
int lock_file(const ResolvedFile& file);
void unlock_file(int lock);

// 0, or an errno value.
int replace_file(const ResolvedFile& file, std::string_view bytes);

}  // namespace tonbrel

#endif  // TONBREL_UTIL_FILE_REPLACE_H_
