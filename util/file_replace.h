// Replacing a file whole, so that no failure and no crash leaves it half
// written. The path is first resolved through its symbolic links to the
// file that it names, which need not exist yet: the link stays a link.
// Only a regular file that its owner may write, with one hard link, is
// replaced (replacing a file of several links would split them). The new
// bytes go to a new file beside it, named .NAME.tonbrel-new- and six
// letters of the system's choosing, created exclusively; it takes the
// file's owner and group where the process may give them, and its mode (a
// new file takes what the umask leaves of 0666); it is flushed to the disk
// and renamed over the file. A failure before the rename leaves the file
// as it was and no new file behind. After the rename the folder is
// flushed; a failure there is ProblemKind::NotFlushed: the file holds the new
// bytes whole, but a crash of the system could still lose them. A lock on the
// empty regular file NAME.lock beside the file, which stays (or is
// removed, for a lock that need not), keeps two replacers from losing each
// other's change; under it, the new files that killed replacers left are
// removed. Nothing is ever followed, created or opened through a link or
// anything but a regular file at NAME.lock.

#ifndef TONBREL_UTIL_FILE_REPLACE_H_
#define TONBREL_UTIL_FILE_REPLACE_H_

#include <cstddef>
#include <string_view>

#include "util/problem.h"

namespace tonbrel {

inline constexpr std::size_t kLongestPath = 4096;

// The file that a path resolves to.
struct ResolvedFile {
  char path[kLongestPath];
};

// What replacing the file keeps of it, as check_file finds it.
struct FileFacts {
  bool exists;
  unsigned links;
  unsigned owner;
  unsigned group;
  unsigned mode;
};

// The system's error ENAMETOOLONG where a path, the lock's name or the new
// file's name would not fit in kLongestPath, ELOOP for a loop of links.
Problem resolve_file(const char* path, ResolvedFile& file);

// Finds whether the file can be replaced, without opening it: it is
// missing, or a regular file that its owner may write with one hard link
// (or any number where `split_links`).
Problem check_file(const ResolvedFile& file, bool split_links,
                   FileFacts& facts);

// Opens the file for reading without waiting for a writer or a device, in
// `descriptor`; what is no regular file is closed again and refused.
Problem open_regular_file(const ResolvedFile& file, int& descriptor);

// A lock that another holds is tried this many times, 10 ms apart, before
// the wait is told and the lock waited for.
inline constexpr int kQuietLockTries = 100;

// Told once, with the lock's path, when a lock has been held by another
// for a second.
using LockWait = void (*)(void* context, const char* lock_path);

// Takes the lock PATH.lock, waiting while another holds it, in `lock` for
// unlock_file. A new lock takes the owner of `facts` where it exists and
// the process may give it.
Problem lock_file(const char* path, const FileFacts& facts, LockWait on_wait,
                  void* context, int& lock);
void unlock_file(int lock);

// Removes PATH.lock and lets the lock go, for a lock that need not stay:
// one who waits on the removed file takes the lock of the path anew.
// REQUIRES: `lock` is PATH's, from lock_file.
void remove_lock(const char* path, int lock);

// Removes the new files that killed replacers left beside the file.
// REQUIRES: the file's lock is held.
void remove_stale_new_files(const ResolvedFile& file);

// Flushes a folder to the disk. Handed in, so that a test can hand in one
// that fails.
using FlushFolder = Problem (*)(const char* folder);
Problem flush_folder(const char* folder);

// REQUIRES: `facts` are check_file's for this file, which held.
Problem replace_file(const ResolvedFile& file, const FileFacts& facts,
                     std::string_view bytes, FlushFolder flush);

}  // namespace tonbrel

#endif  // TONBREL_UTIL_FILE_REPLACE_H_
