// MidiBytes builds a Standard MIDI File in a fixed buffer, big-endian as
// the format wants: chunk headers, numbers, variable-length quantities and
// whole tracks whose length is filled in when the track ends. The buffer is
// sized for the largest file a song can give, so nothing is ever cut.

#ifndef TONBREL_MIDI_MIDI_BYTES_H_
#define TONBREL_MIDI_MIDI_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tonbrel {

class MidiBytes {
 public:
  // Room for a header chunk and four tracks of 512 note events each.
  static constexpr std::size_t kCapacity = 16 * 1024;

  void clear() { size_ = 0; }
  void put_byte(std::uint8_t byte) { bytes_[size_++] = byte; }
  void put_bytes(std::string_view bytes);
  void put_u16(unsigned value);
  void put_u32(std::uint32_t value);
  // 7 bits a byte, the highest first, every byte but the last with bit 7.
  // REQUIRES: value <= kLargestVariableLength.
  void put_variable_length(std::uint32_t value);
  static constexpr std::uint32_t kLargestVariableLength = (1u << 28) - 1;

  // "MTrk" and room for the length, which end_track fills in.
  void begin_track();
  void end_track();

  std::string_view bytes() const {
    return {reinterpret_cast<const char*>(bytes_), size_};
  }

 private:
  unsigned char bytes_[kCapacity];
  std::size_t size_ = 0;
  std::size_t track_length_at_ = 0;
};

}  // namespace tonbrel

#endif  // TONBREL_MIDI_MIDI_BYTES_H_
