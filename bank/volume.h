// A part's volume code: 1 loud, 2 middle, 3 soft; any other code names no
// volume and plays as the middle one. The velocity is the loudness at which
// a part's notes sound: 100, 80 and 60.

#ifndef TONBREL_BANK_VOLUME_H_
#define TONBREL_BANK_VOLUME_H_

namespace tonbrel {

inline constexpr int kFirstVolumeCode = 1;
inline constexpr int kVolumeCodeCount = 3;
inline constexpr int kVelocities[kVolumeCodeCount] = {100, 80, 60};
inline constexpr int kMiddleVelocity = 80;

// 0 to 2 for the codes 1 to 3, or -1 for a code that names no volume.
constexpr int volume_slot(int volume_code) {
  int slot = volume_code - kFirstVolumeCode;
  return slot >= 0 && slot < kVolumeCodeCount ? slot : -1;
}

constexpr int velocity_of(int volume_code) {
  int slot = volume_slot(volume_code);
  return slot >= 0 ? kVelocities[slot] : kMiddleVelocity;
}

// The volume code whose velocity is nearest to `velocity`; of two as near,
// the louder.
constexpr int nearest_volume_code(double velocity) {
  int nearest = 0;
  for (int slot = 1; slot < kVolumeCodeCount; ++slot) {
    double gap = velocity - kVelocities[slot];
    double best = velocity - kVelocities[nearest];
    if (gap * gap < best * best) nearest = slot;
  }
  return kFirstVolumeCode + nearest;
}

}  // namespace tonbrel

#endif  // TONBREL_BANK_VOLUME_H_
