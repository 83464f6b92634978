/*
 * Picks the Shift-JIS text for a tone or volume value from a table, or the question mark for a
 * value outside it. Tone sums index from 0, while volume codes pass through volume_slot, so code 1
 * takes the first text.
 */
#include "bank/words.h"

#include "bank/volume.h"

namespace tonbrel {

namespace {

constexpr int kToneCount = 3;
constexpr std::string_view kToneTexts[kToneCount] = {
    "\x82\x60",  // Ａ
    "\x82\x61",  // Ｂ
    "\x82\x62",  // Ｃ
};
constexpr std::string_view kVolumeTexts[kVolumeCodeCount] = {
    "\x82\x60 (\x8D\x82)",  // Ａ (高)
    "\x82\x61 (\x92\x86)",  // Ｂ (中)
    "\x82\x62 (\x8F\xAC)",  // Ｃ (小)
};

}  // namespace

std::string_view tone_text(int selector_sum) {
  bool known = selector_sum >= 0 && selector_sum < kToneCount;
  return known ? kToneTexts[selector_sum] : kUnknownText;
}

std::string_view volume_text(int volume_code) {
  int slot = volume_slot(volume_code);
  return slot >= 0 ? kVolumeTexts[slot] : kUnknownText;
}

}  // namespace tonbrel
