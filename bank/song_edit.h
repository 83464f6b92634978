// Edits of a bank image: every change that the programs and the web page
// make to a bank's songs, each a function that writes only the fields it
// names, so that the other songs, the header, the bytes that no field
// names and every byte after the image stay as they were. An edit that is
// refused leaves the bank as it was and says why in a Problem.
// Songs are numbered 0 to 19, parts 0 to 2 and steps from 0, as the image
// holds them; a message names parts and steps from 1, as a sheet does.

#ifndef TONBREL_BANK_SONG_EDIT_H_
#define TONBREL_BANK_SONG_EDIT_H_

#include <string_view>

#include "bank/key_signature.h"
#include "bank/part_entries.h"
#include "bank/pitch.h"
#include "bank/song_bank.h"
#include "bank/tempo.h"
#include "util/problem.h"

namespace tonbrel {

// The words of the edits' refusals, each a Problem's text. A refusal
// whose words end in "at" names the part and step of the note; the note
// text's quotes the word that says none.
inline constexpr std::string_view kNotTempoCode =
    "a tempo is a code of the tempo table (18, 16, 14, 12, 10 or 8) or "
    "beats a minute";
inline constexpr std::string_view kNotTempoSpeed =
    "a tempo is more than 0 beats a minute";
inline constexpr std::string_view kNotToneSelectors =
    "tone selectors are 0 or more and add up to at most 2";
inline constexpr std::string_view kNotVolumeCode = "a volume code is 1, 2 or 3";
inline constexpr std::string_view kNotKeyFifths = "a key is -5 to 5 fifths";
inline constexpr std::string_view kKeyCannotSpell =
    "the key cannot spell the note at";
inline constexpr std::string_view kNotStepCount = "a step count is 0 to 256";
inline constexpr std::string_view kStepCountCutsNote =
    "the step count ends before the note at";
inline constexpr std::string_view kPartFull =
    "a part holds 256 steps: no room for the note at";
inline constexpr std::string_view kNoEntry = "no note or rest is at";
inline constexpr std::string_view kNoteCannotSpell =
    "the song's key cannot spell the note at";
inline constexpr std::string_view kNotNoteLength =
    "a length is 1 to 256 steps: the note at";
inline constexpr std::string_view kNotNoteText =
    "a note is C to B or do to si, then # or b, then the octave 1 to 8, "
    "then :N for N steps; a rest is r or r:N; a step word is x then two "
    "hexadecimal digits, /, and two more: not";

// A refusal in `words`, naming the note at `part` and `step` where given.
constexpr Problem edit_refusal(std::string_view words, int part = -1,
                               int step = -1) {
  return Problem{
      .kind = ProblemKind::Refused, .text = words, .part = part, .step = step};
}

// What a name kept of the text it was given.
struct NameEdit {
  bool lacking;  // a character that code page 932 lacks became "?"
  bool cut;      // the text did not fit with its NUL, and was cut
};

// The name from UTF-8, by code page 932, cut before the first character
// that does not fit with its NUL, zeros after it. REQUIRES (for every
// edit): 0 <= song < kSongCount; 0 <= part < kPartCount.
NameEdit set_song_name(SongBank& bank, int song, std::string_view utf8);

// The name's code page 932 bytes as they stand, up to a NUL, cut before
// the first character that does not fit with its NUL.
NameEdit set_song_name_cp932(SongBank& bank, int song, std::string_view cp932);

// A code of the tempo table.
Problem set_tempo_code(SongBank& bank, int song, int code);

// The table's nearest tempo to `beats_per_minute`, which `nearest` gives.
Problem set_tempo_speed(SongBank& bank, int song, double beats_per_minute,
                        NearestTempo& nearest);

// Selectors of 0 or more that add up to 0, 1 or 2: tones A, B and C.
Problem set_tone(SongBank& bank, int song, int selector_a, int selector_b);

Problem set_volume(SongBank& bank, int song, int part, int volume_code);

// The standard key of `fifths` sharps (1 to 5) or flats (-1 to -5) or of
// none, every note of every part spelled again to sound as before.
Problem set_key(SongBank& bank, int song, int fifths);

// 0 to 256, and not before the end of any part's last note.
Problem set_step_count(SongBank& bank, int song, int count);

// The note byte that spells `written` under the song's key, as a note of
// `length` steps; kNoteCannotSpell or kNotNoteLength otherwise, naming `step`.
Problem note_entry(const SongBank& bank, int song, const SpelledPitch& written,
                   int length, int step, PartEntry& entry);

// The same under a key that the caller has found once for many notes:
// the song's key signature, and whether it takes flats.
struct SongKey {
  KeySignature signature;
  bool flats;
};
SongKey song_key(const SongRecord& song);
Problem note_entry_in_key(const SongKey& key, const SpelledPitch& written,
                          int length, int step, PartEntry& entry);

// A part's steps from its entries; the step count grows to the part's end.
Problem set_part(SongBank& bank, int song, int part,
                 const PartEntries& part_entries);

// A note or rest put before the entry that holds `step`, or at `step`
// after a rest from the part's end where no entry holds it; the entries
// after it move later.
Problem insert_entry(SongBank& bank, int song, int part, int step,
                     const PartEntry& entry);
// The entry that holds `step` replaced, or one put at `step` as above.
Problem replace_entry(SongBank& bank, int song, int part, int step,
                      const PartEntry& entry);
// The entry that holds `step` taken out; the entries after it move
// earlier.
Problem delete_entry(SongBank& bank, int song, int part, int step);

// Whole records: a new bank's empty song; another bank's or this bank's
// song; a song moved, its slot left empty; two songs swapped.
void clear_song(SongBank& bank, int song);
void copy_song(const SongBank& from, int from_song, SongBank& bank, int song);
void move_song(SongBank& bank, int from_song, int song);
void swap_songs(SongBank& bank, int song_a, int song_b);

}  // namespace tonbrel

#endif  // TONBREL_BANK_SONG_EDIT_H_
