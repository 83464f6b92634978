// Writing a song into a bank image: the other way of SongRecord. Each call
// writes one field and nothing else, so that the bytes that no field
// names stay as they were. A new bank is the signature, a header of zeros
// and twenty empty songs: no name, every code 0 and every step an
// empty-step marker, as the demo bank's empty songs are.

#ifndef TONBREL_BANK_RECORD_WRITER_H_
#define TONBREL_BANK_RECORD_WRITER_H_

#include <string_view>

#include "bank/song_bank.h"
#include "bank/step_words.h"
#include "bank/stored_codes.h"

namespace tonbrel {

void make_empty_bank(SongBank& bank);

// The record of a new bank's empty song, all 1684 bytes of it.
// REQUIRES: 0 <= song_index < kSongCount.
void write_empty_record(SongBank& bank, int song_index);

class RecordWriter {
 public:
  // REQUIRES: 0 <= song_index < kSongCount.
  RecordWriter(SongBank& bank, int song_index)
      : bytes_(bank.image + kFirstRecordOffset + song_index * kRecordSize) {}

  // The name's bytes, then zeros to the end of the field.
  // REQUIRES: name.size() < kMaxNameSize.
  void set_name(std::string_view name);
  // Every code that StoredCodes names, each in its field's bytes.
  void set_codes(const StoredCodes& codes);
  // REQUIRES: 0 <= part < kPartCount.
  void set_part_steps(int part, const PartSteps& steps);

  // One field each. REQUIRES: the value fits the field; 0 <= part <
  // kPartCount.
  void set_tempo_code(int code) { set_byte(kTempoCodeOffset, code); }
  void set_tone_selectors(int a, int b) {
    set_byte(kToneSelectorAOffset, a);
    set_byte(kToneSelectorBOffset, b);
  }
  void set_key_bytes(std::uint8_t sharp_bits, std::uint8_t flat_bits) {
    set_byte(kSharpBitsOffset, sharp_bits);
    set_byte(kFlatBitsOffset, flat_bits);
  }
  void set_volume_code(int part, int code) {
    set_byte(kVolumeCodesOffset + part, code);
  }
  void set_step_count(int count) {
    set_byte(kStepCountOffset, count);
    set_byte(kStepCountOffset + 1, count >> 8);
  }
  // REQUIRES: 0 <= position < kStepsPerPart.
  void set_step(int part, int position, StepWord word) {
    std::size_t at =
        kStepsOffset + part * kPartStepsSize + position * kStepWordSize;
    set_byte(at, word.note);
    set_byte(at + 1, word.span);
  }

 private:
  void set_byte(std::size_t offset, int value) {
    bytes_[offset] = static_cast<unsigned char>(value);
  }
  unsigned char* bytes_;
};

}  // namespace tonbrel

#endif  // TONBREL_BANK_RECORD_WRITER_H_
