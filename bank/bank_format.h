// Every fact of the song bank's layout, in one place: the image and its
// signature, the offsets of a song record's fields, the bits of a note byte,
// the span codes of a step and the bits of the key-signature bytes. All
// multi-byte values are little-endian. Nothing else in the project writes a
// number of the format.

#ifndef TONBREL_BANK_BANK_FORMAT_H_
#define TONBREL_BANK_BANK_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace tonbrel {

// The image: a signature, 24 bytes that are not read, twenty records.
inline constexpr std::size_t kBankSize = 33712;
inline constexpr std::size_t kSignatureSize = 8;
// "ﾃﾞｰﾀﾘﾝｸ" in Shift-JIS and a NUL.
inline constexpr unsigned char kSignature[kSignatureSize] = {
    0xC3, 0xDE, 0xB0, 0xC0, 0xD8, 0xDD, 0xB8, 0x00};
inline constexpr std::size_t kFirstRecordOffset = 32;
inline constexpr std::size_t kRecordSize = 1684;
inline constexpr int kSongCount = 20;
inline constexpr int kPartCount = 3;
inline constexpr int kStepsPerPart = 256;

// Offsets within a song record.
inline constexpr std::size_t kNameOffset = 4;
inline constexpr std::size_t kNameEnd = 100;  // a name never reaches this
inline constexpr std::size_t kMaxNameSize = kNameEnd - kNameOffset;
inline constexpr std::size_t kTempoCodeOffset = 100;
inline constexpr std::size_t kToneSelectorAOffset = 112;
inline constexpr std::size_t kToneSelectorBOffset = 116;
inline constexpr std::size_t kStepCountOffset = 132;  // signed 16-bit
inline constexpr std::size_t kSharpBitsOffset = 140;
inline constexpr std::size_t kFlatBitsOffset = 141;
inline constexpr std::size_t kStepsOffset = 144;
inline constexpr std::size_t kStepWordSize = 2;  // the note byte, the span code
inline constexpr std::size_t kPartStepsSize = kStepsPerPart * kStepWordSize;
inline constexpr std::size_t kVolumeCodesOffset = 1680;  // one byte a part

static_assert(kFirstRecordOffset + kSongCount * kRecordSize == kBankSize);
static_assert(kStepsOffset + kPartCount * kPartStepsSize == kVolumeCodesOffset);

// The note byte, taken as unsigned.
inline constexpr std::uint8_t kEmptyStepMarker = 0xFF;
inline constexpr std::uint8_t kRestNote = 0x00;
inline constexpr std::uint8_t kNoteNumberMask = 0x07;  // 1 do to 7 si, 0 none
inline constexpr std::uint8_t kSharpBit = 0x08;
inline constexpr std::uint8_t kFlatBit = 0x10;
inline constexpr int kOctaveShift = 5;  // the octave shown is the field + 1
inline constexpr int kLowestOctave = 1;
inline constexpr int kHighestOctave = 8;

// Note numbers, the slot 0 naming no note.
enum NoteNumber : int { kNoNote, kDo, kRe, kMi, kFa, kSo, kLa, kSi };
inline constexpr int kNoteNumberSlots = 8;

// Span codes. Only the first two begin a note; any value other than these
// three continues a note that began earlier.
inline constexpr std::uint8_t kNoteBeginsAndGoesOn = 0x80;
inline constexpr std::uint8_t kNoteBeginsAndEnds = 0xC0;
inline constexpr std::uint8_t kNoteEnds = 0x40;
inline constexpr std::uint8_t kNoteGoesOn = 0x00;

// Bits 0 to 4 of the sharp byte sharpen these notes, those of the flat byte
// flatten those; bits 5 to 7 mean nothing.
inline constexpr int kKeyBitCount = 5;
inline constexpr NoteNumber kSharpKeyNotes[kKeyBitCount] = {kDo, kRe, kFa, kSo,
                                                            kLa};
inline constexpr NoteNumber kFlatKeyNotes[kKeyBitCount] = {kRe, kMi, kSo, kLa,
                                                           kSi};

constexpr int note_number_of(std::uint8_t note) {
  return note & kNoteNumberMask;
}

constexpr int octave_of(std::uint8_t note) {
  return (note >> kOctaveShift) + kLowestOctave;
}

constexpr bool span_begins_note(std::uint8_t span) {
  return span == kNoteBeginsAndGoesOn || span == kNoteBeginsAndEnds;
}

// The bit of a key byte whose table above holds `note`; a note that the
// table lacks is no constant, so the program does not compile.
consteval std::uint8_t key_bit(const NoteNumber (&notes)[kKeyBitCount],
                               NoteNumber note) {
  int bit = 0;
  while (notes[bit] != note) ++bit;
  return static_cast<std::uint8_t>(1u << bit);
}

}  // namespace tonbrel

#endif  // TONBREL_BANK_BANK_FORMAT_H_
