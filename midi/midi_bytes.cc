/*
 * Appends big-endian numbers, variable-length numbers and track chunks to the buffer at size_,
 * which every write moves on. A track's length is unknown until its events are written, so
 * begin_track leaves a gap and end_track goes back to fill it. Only one gap is remembered, so
 * tracks must not nest.
 */
#include "midi/midi_bytes.h"

namespace tonbrel {

namespace {
constexpr int kBitsPerByte = 8;
constexpr int kBitsPerLengthByte = 7;
constexpr std::uint8_t kMoreLengthBytes = 0x80;
constexpr std::uint32_t kLengthByteMask = 0x7F;
// The shift of the first of four bytes, the most that a number takes.
constexpr int kLargestLengthShift = 3 * kBitsPerLengthByte;
constexpr std::size_t kLengthSize = 4;
}  // namespace

void MidiBytes::put_bytes(std::string_view bytes) {
  for (char byte : bytes) put_byte(static_cast<std::uint8_t>(byte));
}

void MidiBytes::put_u16(unsigned value) {
  put_byte(static_cast<std::uint8_t>(value >> kBitsPerByte));
  put_byte(static_cast<std::uint8_t>(value));
}

void MidiBytes::put_u32(std::uint32_t value) {
  for (int shift = 3 * kBitsPerByte; shift >= 0; shift -= kBitsPerByte) {
    put_byte(static_cast<std::uint8_t>(value >> shift));
  }
}

// Leading groups of zero bits are skipped, but the last byte is written even for 0. For 480, 480
// >> 7 is 3, giving 0x83, and the low 7 bits give 0x60.
void MidiBytes::put_variable_length(std::uint32_t value) {
  int shift = kLargestLengthShift;
  while (shift > 0 && (value >> shift) == 0) shift -= kBitsPerLengthByte;
  for (; shift > 0; shift -= kBitsPerLengthByte) {
    put_byte(static_cast<std::uint8_t>(kMoreLengthBytes |
                                       ((value >> shift) & kLengthByteMask)));
  }
  put_byte(static_cast<std::uint8_t>(value & kLengthByteMask));
}

void MidiBytes::begin_track() {
  put_bytes("MTrk");
  track_length_at_ = size_;
  size_ += kLengthSize;
}

void MidiBytes::end_track() {
  std::size_t end = size_;
  // Moves the write position back to the gap so that put_u32 fills it, then restores the end. The
  // length leaves out its own four bytes and the "MTrk" before them.
  size_ = track_length_at_;
  put_u32(static_cast<std::uint32_t>(end - track_length_at_ - kLengthSize));
  size_ = end;
}

}  // namespace tonbrel
