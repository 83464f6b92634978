// The song bank: a 33712-byte image that starts with an 8-byte signature and
// holds twenty 1684-byte song records (bank_format.h gives the layout).
// load_song_bank reads the image from a file in one read and checks the
// signature; nothing else is checked, and no field value is ever refused.
// SongRecord and StepWord are read-only views that borrow the image; no
// accessor reads outside it.

#ifndef TONBREL_BANK_SONG_BANK_H_
#define TONBREL_BANK_SONG_BANK_H_

#include <cstdint>
#include <string_view>

#include "bank/bank_format.h"
#include "util/platform.h"
#include "util/problem.h"

namespace tonbrel {

// One step: the note byte, then the span code.
struct StepWord {
  std::uint8_t note;
  std::uint8_t span;
};

struct SongBank {
  unsigned char image[kBankSize];
};

class SongRecord {
 public:
  // REQUIRES: 0 <= song_index < kSongCount.
  SongRecord(const SongBank& bank, int song_index)
      : bytes_(bank.image + kFirstRecordOffset + song_index * kRecordSize) {}

  // The bytes from offset 4 up to the first NUL, or up to offset 100 when
  // there is no NUL before it.
  std::string_view name() const;
  int tempo_code() const { return signed_byte(kTempoCodeOffset); }
  int tone_selector_a() const { return signed_byte(kToneSelectorAOffset); }
  int tone_selector_b() const { return signed_byte(kToneSelectorBOffset); }
  int step_count() const {
    return static_cast<std::int16_t>(bytes_[kStepCountOffset] |
                                     bytes_[kStepCountOffset + 1] << 8);
  }
  std::uint8_t sharp_bits() const { return bytes_[kSharpBitsOffset]; }
  std::uint8_t flat_bits() const { return bytes_[kFlatBitsOffset]; }
  // REQUIRES: 0 <= part < kPartCount, 0 <= position < kStepsPerPart.
  StepWord step(int part, int position) const {
    const unsigned char* word = bytes_ + kStepsOffset + part * kPartStepsSize +
                                position * kStepWordSize;
    return StepWord{word[0], word[1]};
  }
  // REQUIRES: 0 <= part < kPartCount.
  int volume_code(int part) const {
    return signed_byte(kVolumeCodesOffset + part);
  }

 private:
  int signed_byte(std::size_t offset) const {
    return static_cast<std::int8_t>(bytes_[offset]);
  }

  const unsigned char* bytes_;
};

// The step count bounded to the 256 steps that a part holds, and to 0 from
// below: how far a part is drawn and played.
int bounded_step_count(const SongRecord& song);

// What every program and the web page say of a file that is no bank.
inline constexpr char kInvalidDataText[] = "invalid data structure";

enum class BankLoadError { None, OpenFailed, InvalidData };

// What load_song_bank gives: on success the still-open bank file; else
// the error, and the problem that every program says of it (the system's
// error of the open for OpenFailed, the refusal kInvalidDataText for
// InvalidData). The problem names no file: tonbrel's message names none.
struct BankLoadResult {
  BankLoadError error = BankLoadError::None;
  int file = -1;
  Problem problem;
};

// Opens the existing file at `path` for reading only, reads its first
// kBankSize bytes into `bank` and checks the signature. On InvalidData the
// file is closed before the result is returned. (bank_file.cc: not in the
// web page's core.)
BankLoadResult load_song_bank(const char* path, SongBank& bank);

// True when the image starts with the signature, its final NUL included.
bool has_bank_signature(const SongBank& bank);

// Closes a file that load_song_bank left open with `close`.
Problem close_song_bank(int file, CloseFunction close);

}  // namespace tonbrel

#endif  // TONBREL_BANK_SONG_BANK_H_
