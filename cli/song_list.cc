#include "cli/song_list.h"

namespace tonbrel {

void write_song_list(const SongBank& bank, OutputWriter& out) {
  for (int k = 0; k < kSongCount; ++k) {
    SongRecord song(bank, k);
    out.print("%2d. %-30s %3d steps\n", {k, song.name(), song.step_count()});
  }
}

}  // namespace tonbrel
