/*
 * Gathers a song record's codes into one StoredCodes with no clamping here, so that a step count
 * past the part's 256 steps is not cut down.
 */
#include "bank/stored_codes.h"

namespace tonbrel {

StoredCodes stored_codes(const SongRecord& song) {
  StoredCodes codes = {};
  codes.tempo_code = song.tempo_code();
  codes.tone_selector_a = song.tone_selector_a();
  codes.tone_selector_b = song.tone_selector_b();
  codes.sharp_bits = song.sharp_bits();
  codes.flat_bits = song.flat_bits();
  for (int part = 0; part < kPartCount; ++part) {
    codes.volume_codes[part] = song.volume_code(part);
  }
  codes.step_count = song.step_count();
  return codes;
}

}  // namespace tonbrel
