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

 private:
  void set_byte(std::size_t offset, int value) {
    bytes_[offset] = static_cast<unsigned char>(value);
  }
  unsigned char* bytes_;
};

}  // namespace tonbrel

#endif  // TONBREL_BANK_RECORD_WRITER_H_
