#include "bank/stored_codes.h"

namespace tonbrel {

StoredCodes stored_codes(const SongRecord& song) {
  return StoredCodes{{
      song.tempo_code(),
      song.tone_selector_a(),
      song.tone_selector_b(),
      song.sharp_bits(),
      song.flat_bits(),
      song.volume_code(0),
      song.volume_code(1),
      song.volume_code(2),
      song.step_count(),
  }};
}

}  // namespace tonbrel
