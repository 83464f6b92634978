/*
 * Turns readable song data into the bytes of one song bank image. BankBuilder owns the image and
 * the error text; a SongBuilder holds only a reference to it and a song index, so its setters
 * write straight into the image and the BankBuilder must outlive it. A melody is split into
 * tokens, each token is parsed into a note byte and a length, and one step word is written for
 * each step it lasts. A problem does not stop a chain of setters but lands in the shared error
 * text, to be read once the songs are set.
 */
#include "tests/support/bank_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tests/support/cp932.h"

namespace tonbrel {

namespace {

// Three digits are enough for the longest note, 256 steps, and keep the sum in parse_number far
// from overflowing an int.
constexpr std::size_t kLargestNumberDigits = 3;

// In scale order, since the index plus one becomes the note number: "so" at index 4 gives 5.
constexpr std::string_view kNoteNames[] = {"do", "re", "mi", "fa",
                                           "so", "la", "si"};

// One parsed melody token.
struct Note {
  std::uint8_t note_byte = kRestNote;
  int length = 0;
};

bool parse_number(std::string_view text, int* value) {
  if (text.empty() || text.size() > kLargestNumberDigits) return false;
  *value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    *value = *value * 10 + (c - '0');
  }
  return true;
}

// "so#4", "sib3", "do5" or "r".
bool parse_pitch(std::string_view pitch, std::uint8_t* note) {
  if (pitch == "r") {
    *note = kRestNote;
    return true;
  }
  for (int i = 0; i < kSi; ++i) {
    if (pitch.substr(0, 2) != kNoteNames[i]) continue;
    std::string_view rest = pitch.substr(2);
    std::uint8_t bits = 0;
    if (!rest.empty() && (rest[0] == '#' || rest[0] == 'b')) {
      bits = rest[0] == '#' ? kSharpBit : kFlatBit;
      rest.remove_prefix(1);
    }
    // parse_number refuses empty text, so a pitch without an octave, such as "do" or "do#", fails
    // here.
    int octave = 0;
    if (!parse_number(rest, &octave) || octave < kLowestOctave ||
        octave > kHighestOctave) {
      return false;
    }
    *note = note_byte(i + 1, octave, bits);
    return true;
  }
  return false;
}

bool parse_note(std::string_view token, Note* note) {
  std::size_t colon = token.find(':');
  if (colon == std::string_view::npos) return false;
  // A failure can leave the note half filled, so its contents count only when this returns true.
  return parse_pitch(token.substr(0, colon), &note->note_byte) &&
         parse_number(token.substr(colon + 1), &note->length) &&
         note->length > 0;
}

std::uint8_t span_code(int step_in_note, int length) {
  // Tested first, or the only step of a one-step note would be marked as going on. A length of 3
  // gives begins, goes on, ends.
  if (length == 1) return kNoteBeginsAndEnds;
  if (step_in_note == 0) return kNoteBeginsAndGoesOn;
  return step_in_note == length - 1 ? kNoteEnds : kNoteGoesOn;
}

}  // namespace

std::uint8_t note_byte(int number, int octave, std::uint8_t accidental_bits) {
  // For fa#5 this is (5 - 1) << 5 = 0x80, the sharp bit 0x08 and the number 4, together 0x8C.
  return static_cast<std::uint8_t>(((octave - kLowestOctave) << kOctaveShift) |
                                   accidental_bits | number);
}

BankBuilder::BankBuilder() : image_(kBankSize, 0) {
  std::copy(std::begin(kSignature), std::end(kSignature), image_.begin());
  for (int k = 0; k < kSongCount; ++k) {
    for (int part = 0; part < kPartCount; ++part) {
      for (int s = 0; s < kStepsPerPart; ++s) {
        // A zero note byte is a rest, so the zeroed image does not yet hold empty steps; the
        // marker has to be written into each.
        song(k).step(part, s, StepWord{kEmptyStepMarker, kNoteGoesOn});
      }
    }
  }
}

bool BankBuilder::write_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file != nullptr &&
                 std::fwrite(image_.data(), image_.size(), 1, file) == 1;
  // Buffered bytes may reach the file only as it closes, so a failed close is a failed write.
  if (file != nullptr && std::fclose(file) != 0) written = false;
  if (!written && error_.empty()) error_ = "cannot write " + path;
  return written;
}

unsigned char* SongBuilder::field(std::size_t offset) {
  return bank_.image_.data() + kFirstRecordOffset + index_ * kRecordSize +
         offset;
}

SongBuilder& SongBuilder::name(std::string_view bytes) {
  std::size_t size = std::min(bytes.size(), kMaxNameSize);
  std::memcpy(field(kNameOffset), bytes.data(), size);
  // Ends a short name before whatever an earlier, longer one left behind; a name that fills the
  // field has no NUL.
  if (size < kMaxNameSize) *field(kNameOffset + size) = 0;
  return *this;
}

SongBuilder& SongBuilder::name_from_utf8(std::string_view utf8) {
  std::optional<std::string> name_bytes = convert_to_cp932(utf8);
  if (!name_bytes) {
    bank_.error_ = "cannot convert the name " + std::string(utf8);
    return *this;
  }
  return name(*name_bytes);
}

SongBuilder& SongBuilder::tempo_code(int code) {
  *field(kTempoCodeOffset) = static_cast<unsigned char>(code);
  return *this;
}

SongBuilder& SongBuilder::tone_selectors(int a, int b) {
  *field(kToneSelectorAOffset) = static_cast<unsigned char>(a);
  *field(kToneSelectorBOffset) = static_cast<unsigned char>(b);
  return *this;
}

// Keeps the low 16 bits of the count: 257 is stored as 01 01, and -1 as FF FF.
SongBuilder& SongBuilder::step_count(int count) {
  // Little-endian, the low byte first.
  *field(kStepCountOffset) = static_cast<unsigned char>(count);
  *field(kStepCountOffset + 1) = static_cast<unsigned char>(count >> 8);
  return *this;
}

SongBuilder& SongBuilder::key_signature(std::uint8_t sharp_bits,
                                        std::uint8_t flat_bits) {
  *field(kSharpBitsOffset) = sharp_bits;
  *field(kFlatBitsOffset) = flat_bits;
  return *this;
}

SongBuilder& SongBuilder::volume_code(int part, int code) {
  *field(kVolumeCodesOffset + part) = static_cast<unsigned char>(code);
  return *this;
}

SongBuilder& SongBuilder::step(int part, int position, StepWord word) {
  // The parts lie one after another and nothing is checked here, so a position past the part's end
  // would land in the bytes that follow it.
  unsigned char* bytes =
      field(kStepsOffset + part * kPartStepsSize + position * kStepWordSize);
  bytes[0] = word.note;
  bytes[1] = word.span;
  return *this;
}

SongBuilder& SongBuilder::melody(int part, std::string_view text) {
  int position = 0;
  while (!text.empty()) {
    std::size_t start = text.find_first_not_of(" \n|");
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    std::string_view token = text.substr(0, text.find_first_of(" \n|"));
    text.remove_prefix(token.size());
    Note note;
    // Checked before the token writes anything, so a note never runs into the next part. The steps
    // of earlier tokens stay written, but the step count is not raised.
    if (!parse_note(token, &note) || position + note.length > kStepsPerPart) {
      if (bank_.error_.empty()) bank_.error_ = "bad note " + std::string(token);
      return *this;
    }
    for (int i = 0; i < note.length; ++i) {
      step(part, position++,
           StepWord{note.note_byte, span_code(i, note.length)});
    }
  }
  const unsigned char* count = field(kStepCountOffset);
  // Read as signed 16 bits, so a stored FF FF is -1 and gets raised. After a part of 8 steps, a
  // part of 5 leaves the count at 8.
  if (static_cast<std::int16_t>(count[0] | count[1] << 8) < position) {
    step_count(position);
  }
  return *this;
}

std::unique_ptr<SongBank> BankBuilder::song_bank() const {
  auto bank = std::make_unique<SongBank>();
  std::memcpy(bank->image, image_.data(), kBankSize);
  return bank;
}

}  // namespace tonbrel
