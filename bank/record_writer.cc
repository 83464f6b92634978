/*
 * Fills the bytes of a bank and its song records. A new bank gets a cleared header with the
 * signature, then an empty record for each song; the RecordWriter setters then overwrite single
 * fields in place.
 */
#include "bank/record_writer.h"

#include <cstring>

namespace tonbrel {

namespace {

constexpr int kByteBits = 8;

}  // namespace

void make_empty_bank(SongBank& bank) {
  std::memset(bank.image, 0, kFirstRecordOffset);
  std::memcpy(bank.image, kSignature, kSignatureSize);
  for (int song = 0; song < kSongCount; ++song) write_empty_record(bank, song);
}

void write_empty_record(SongBank& bank, int song_index) {
  std::memset(bank.image + kFirstRecordOffset + song_index * kRecordSize, 0,
              kRecordSize);
  // Clearing alone would leave each step with note byte 0, a rest, so the parts are given the
  // steps of a part without notes.
  PartSteps empty;
  write_part_steps(nullptr, 0, 0, empty);
  RecordWriter record(bank, song_index);
  for (int part = 0; part < kPartCount; ++part) {
    record.set_part_steps(part, empty);
  }
}

void RecordWriter::set_name(std::string_view name) {
  // Clears the old name's tail first. The name must fit in kMaxNameSize bytes, as all of it is
  // copied.
  std::memset(bytes_ + kNameOffset, 0, kMaxNameSize);
  std::memcpy(bytes_ + kNameOffset, name.data(), name.size());
}

// Each code in its field's bytes, low byte first.
void RecordWriter::set_codes(const StoredCodes& codes) {
  for (const StoredCodeField& field : kStoredCodeFields) {
    int value = code_of(codes, field);
    for (std::size_t byte = 0; byte < field.size; ++byte) {
      // In two bytes, 300 (0x012C) is stored as 2C 01.
      set_byte(field.offset + byte, value >> (kByteBits * byte));
    }
  }
}

void RecordWriter::set_part_steps(int part, const PartSteps& steps) {
  unsigned char* word = bytes_ + kStepsOffset + part * kPartStepsSize;
  for (const StepWord& step : steps.steps) {
    *word++ = step.note;
    *word++ = step.span;
  }
}

}  // namespace tonbrel
