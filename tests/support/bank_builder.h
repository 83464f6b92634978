// BankBuilder makes song bank images from readable song data, for the demo
// bank, the test fixtures, the fuzz seeds and the benchmarks. It is not part
// of the tool. A new image holds the signature and twenty empty songs: no
// name, step count 0, every step empty (note byte 0xFF), all else zero.
//
// A melody is text: tokens separated by blanks, each a note and its length
// in steps, "so4:2" (name, optional '#' or 'b', octave 1 to 8) or "r:3" for
// a rest; '|' may stand between tokens as a bar line. A one-step note begins
// and ends at its step; a longer one begins, goes on and ends.

#ifndef TONBREL_TESTING_BANK_BUILDER_H_
#define TONBREL_TESTING_BANK_BUILDER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bank/key_signature.h"
#include "bank/song_bank.h"

namespace tonbrel {

class BankBuilder;

// Sets the fields of one song record of a BankBuilder.
class SongBuilder {
 public:
  // Writes the bytes from offset 4, then a NUL if it fits before offset 100;
  // bytes that would reach offset 100 are dropped.
  SongBuilder& name(std::string_view bytes);
  // The name converted from UTF-8 to Shift-JIS (code page 932).
  SongBuilder& name_from_utf8(std::string_view utf8);
  SongBuilder& tempo_code(int code);
  SongBuilder& tone_selectors(int a, int b);
  SongBuilder& step_count(int count);
  SongBuilder& key_signature(std::uint8_t sharp_bits, std::uint8_t flat_bits);
  SongBuilder& volume_code(int part, int code);
  SongBuilder& step(int part, int position, StepWord word);
  // Writes the melody's steps from position 0 and raises the step count to
  // the melody's length if it is lower.
  SongBuilder& melody(int part, std::string_view text);

 private:
  friend class BankBuilder;
  SongBuilder(BankBuilder& bank, int index) : bank_(bank), index_(index) {}

  unsigned char* field(std::size_t offset);

  BankBuilder& bank_;
  int index_;
};

class BankBuilder {
 public:
  BankBuilder();

  // REQUIRES: 0 <= index < kSongCount.
  SongBuilder song(int index) { return SongBuilder(*this, index); }

  // The whole image, kBankSize bytes, for tests that set bytes by offset.
  std::vector<unsigned char>& image() { return image_; }
  const std::vector<unsigned char>& image() const { return image_; }
  // A copy of the image as the program holds a bank.
  std::unique_ptr<SongBank> song_bank() const;

  // The first problem met in the song data, empty if there was none.
  const std::string& error() const { return error_; }

  // Writes the image to `path`; false (with error() set) if that fails.
  bool write_file(const std::string& path);

 private:
  friend class SongBuilder;

  std::vector<unsigned char> image_;
  std::string error_;
};

// The note byte of `octave` (1 to 8), note number 1 to 7, and accidental
// bits; the step words of a melody are made from it.
std::uint8_t note_byte(int number, int octave, std::uint8_t accidental_bits);

// The key signature of a song whose key bytes are these.

}  // namespace tonbrel

#endif  // TONBREL_TESTING_BANK_BUILDER_H_
