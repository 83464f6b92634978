/*
 * Clears leftovers beside a file by listing its folder through a callback, which removes just the
 * names formed from that file's base name.
 */
#include "util/file_names.h"

#include <cstdio>

#include "util/platform.h"

namespace tonbrel {

namespace {

struct StaleFiles {
  const char* folder;
  std::string_view base;
};

void remove_if_stale(void* context, const char* name) {
  const StaleFiles& stale = *static_cast<StaleFiles*>(context);
  if (!is_made_beside(name, stale.base, kNewFileMark)) return;
  char path[kLongestPath];
  // snprintf returns the length it needed, so a path that would be cut short is skipped.
  if (std::snprintf(path, sizeof(path), "%s/%s", stale.folder, name) <
      static_cast<int>(sizeof(path))) {
    remove_file(path);
  }
}

}  // namespace

void remove_stale_new_files(const ResolvedFile& file) {
  char folder[kLongestPath];
  folder_of(file.path, folder);
  StaleFiles stale = {folder, base_name(file.path)};
  list_folder(folder, remove_if_stale, &stale);
}

}  // namespace tonbrel
