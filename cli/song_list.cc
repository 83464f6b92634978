/*
 * Prints one line per song; the name's length is passed as the precision because a string_view
 * need not be null-terminated.
 */
#include "cli/song_list.h"

namespace tonbrel {

void write_song_list(const SongBank& bank, OutputWriter& out) {
  for (int k = 0; k < kSongCount; ++k) {
    SongRecord song(bank, k);
    std::string_view name = song.name();
    out.print("%2d. %-30.*s %3d steps\n", k, static_cast<int>(name.size()),
              name.data(), song.step_count());
  }
}

}  // namespace tonbrel
