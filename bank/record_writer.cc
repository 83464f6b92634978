#include "bank/record_writer.h"

#include <cstring>

namespace tonbrel {

namespace {

constexpr int kByteBits = 8;

// The order of the codes in StoredCodes, and the field each is stored in.
constexpr std::size_t kCodeOffsets[kStoredCodeCount - 1] = {
    kTempoCodeOffset,       kToneSelectorAOffset,   kToneSelectorBOffset,
    kSharpBitsOffset,       kFlatBitsOffset,        kVolumeCodesOffset,
    kVolumeCodesOffset + 1, kVolumeCodesOffset + 2,
};
constexpr int kStepCountCode = kStoredCodeCount - 1;

}  // namespace

void make_empty_bank(SongBank& bank) {
  std::memset(bank.image, 0, kBankSize);
  std::memcpy(bank.image, kSignature, kSignatureSize);
  PartSteps empty;
  write_part_steps(nullptr, 0, 0, empty);
  for (int song = 0; song < kSongCount; ++song) {
    RecordWriter record(bank, song);
    for (int part = 0; part < kPartCount; ++part) {
      record.set_part_steps(part, empty);
    }
  }
}

void RecordWriter::set_name(std::string_view name) {
  std::memset(bytes_ + kNameOffset, 0, kMaxNameSize);
  std::memcpy(bytes_ + kNameOffset, name.data(), name.size());
}

void RecordWriter::set_codes(const StoredCodes& codes) {
  for (int code = 0; code < kStepCountCode; ++code) {
    set_byte(kCodeOffsets[code], codes.values[code]);
  }
  int count = codes.values[kStepCountCode];
  set_byte(kStepCountOffset, count);
  set_byte(kStepCountOffset + 1, count >> kByteBits);
}

void RecordWriter::set_part_steps(int part, const PartSteps& steps) {
  unsigned char* word = bytes_ + kStepsOffset + part * kPartStepsSize;
  for (const StepWord& step : steps.steps) {
    *word++ = step.note;
    *word++ = step.span;
  }
}

}  // namespace tonbrel
