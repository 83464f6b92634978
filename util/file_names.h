// The names that replacing a file puts beside it: the lock NAME.lock, and
// the new file .NAME.tonbrel-new- and six letters of the system's choosing
// (kUniqueLetters is the template that mkostemp and _mktemp_s fill). A name
// of the new file's form is the file's own, so that what a killed replacer
// left can be told and removed.

#ifndef TONBREL_UTIL_FILE_NAMES_H_
#define TONBREL_UTIL_FILE_NAMES_H_

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "util/file_replace.h"

namespace tonbrel {

inline constexpr char kLockSuffix[] = ".lock";
inline constexpr std::string_view kNewFileMark = ".tonbrel-new-";
inline constexpr std::string_view kUniqueLetters = "XXXXXX";
// The most that the names add to the file's path: a dot, the mark and the
// letters.
inline constexpr std::size_t kLongestAddition =
    1 + kNewFileMark.size() + kUniqueLetters.size();
static_assert(sizeof(kLockSuffix) - 1 <= kLongestAddition);

#ifdef _WIN32
inline constexpr char kSeparators[] = "/\\";
#else
inline constexpr char kSeparators[] = "/";
#endif

// `path` as the file's, where its names fit beside it: else the system's
// ENAMETOOLONG.
inline Problem set_resolved_path(ResolvedFile& file, const char* path,
                                 std::size_t size) {
  if (size + kLongestAddition >= kLongestPath) {
    return system_problem(ENAMETOOLONG);
  }
  std::memcpy(file.path, path, size);
  file.path[size] = '\0';
  return {};
}

// The folder part of `path` with its separator, "" for a bare name.
inline std::string_view folder_part(std::string_view path) {
  return path.substr(0, path.find_last_of(kSeparators) + 1);
}

inline std::string_view base_name(std::string_view path) {
  return path.substr(path.find_last_of(kSeparators) + 1);
}

// `parts` one after another in `joined`. REQUIRES: they fit, as
// resolve_file makes sure for a file's names.
inline void join_names(char (&joined)[kLongestPath],
                       std::initializer_list<std::string_view> parts) {
  char* end = joined;
  for (std::string_view part : parts) {
    std::memcpy(end, part.data(), part.size());
    end += part.size();
  }
  *end = '\0';
}

inline void lock_path_of(const char* path, char (&lock)[kLongestPath]) {
  join_names(lock, {path, kLockSuffix});
}

inline void new_file_template(const char* path, char (&name)[kLongestPath]) {
  join_names(name, {folder_part(path), ".", base_name(path), kNewFileMark,
                    kUniqueLetters});
}

// The folder that holds `path`, as a path of its own: "." for a bare name.
inline void folder_of(const char* path, char (&folder)[kLongestPath]) {
  std::string_view part = folder_part(path);
  if (part.size() > 1) part.remove_suffix(1);
  join_names(folder, {part.empty() ? "." : part});
}

// A name .BASE.MARK and six letters that a program made beside the file
// `base`, such as a replacer's new file (kNewFileMark).
inline bool is_made_beside(std::string_view name, std::string_view base,
                           std::string_view mark) {
  std::size_t size = 1 + base.size() + mark.size();
  return name.size() == size + kUniqueLetters.size() && name.starts_with('.') &&
         name.substr(1, base.size()) == base &&
         name.substr(1 + base.size(), mark.size()) == mark;
}

// The folder's flush after the rename, where a failure leaves the file
// replaced: NotFlushed.
inline Problem flush_after_rename(const ResolvedFile& file, FlushFolder flush) {
  char folder[kLongestPath];
  folder_of(file.path, folder);
  Problem flushed = flush(folder);
  if (flushed.ok()) return flushed;
  return Problem{.kind = ProblemKind::NotFlushed, .error = flushed.error};
}

}  // namespace tonbrel

#endif  // TONBREL_UTIL_FILE_NAMES_H_
