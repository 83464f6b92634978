// Edits of a bank image: every change that the programs and the web page
// make to a bank's songs, each a function that writes only the fields it
// names, so that the other songs, the header, the bytes that no field
// names and every byte after the image stay as they were. An edit that is
// refused leaves the bank as it was and says why in an EditResult.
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
#include "util/output_writer.h"

namespace tonbrel {

enum class EditProblem {
  None,
  TempoCode,          // not a code of the tempo table
  TempoSpeed,         // beats a minute that are no speed
  ToneSelectors,      // not two selectors of a tone
  VolumeCode,         // not 1 to 3
  KeyFifths,          // not -5 to 5
  KeyCannotSpell,     // the new key cannot spell the note at `step`
  StepCount,          // not 0 to 256
  StepCountCutsNote,  // ends before the last note, which ends at `step`
  PartFull,           // the part would pass step 256 from `step` on
  NoEntry,            // no note or rest holds `step`
  NoteCannotSpell,    // the song's key cannot spell the note at `step`
  NoteLength,         // a length of no step or of more than 256
  NoteText,           // `word` is no note, rest or step word
};

struct EditResult {
  EditProblem problem = EditProblem::None;
  int part = 0;
  int step = 0;
  std::string_view word;  // the text that was refused, for NoteText
  bool ok() const { return problem == EditProblem::None; }
};

// "the key cannot spell the note at part 1, step 12", with no line end.
void write_edit_problem(const EditResult& result, OutputWriter& out);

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
EditResult set_tempo_code(SongBank& bank, int song, int code);

// The table's nearest tempo to `beats_per_minute`, which `nearest` gives.
EditResult set_tempo_speed(SongBank& bank, int song, double beats_per_minute,
                           NearestTempo& nearest);

// Selectors of 0 or more that add up to 0, 1 or 2: tones A, B and C.
EditResult set_tone(SongBank& bank, int song, int selector_a, int selector_b);

EditResult set_volume(SongBank& bank, int song, int part, int volume_code);

// The standard key of `fifths` sharps (1 to 5) or flats (-1 to -5) or of
// none, every note of every part spelled again to sound as before.
EditResult set_key(SongBank& bank, int song, int fifths);

// 0 to 256, and not before the end of any part's last note.
EditResult set_step_count(SongBank& bank, int song, int count);

// The note byte that spells `written` under the song's key, as a note of
// `length` steps; NoteCannotSpell or NoteLength otherwise, naming `step`.
EditResult note_entry(const SongBank& bank, int song,
                      const SpelledPitch& written, int length, int step,
                      PartEntry& entry);

// The same under a key that the caller has found once for many notes:
// the song's key signature, and whether it takes flats.
struct SongKey {
  KeySignature signature;
  bool flats;
};
SongKey song_key(const SongRecord& song);
EditResult note_entry_in_key(const SongKey& key, const SpelledPitch& written,
                             int length, int step, PartEntry& entry);

// A part's steps from its entries; the step count grows to the part's end.
EditResult set_part(SongBank& bank, int song, int part,
                    const PartEntries& part_entries);

// A note or rest put before the entry that holds `step`, or at `step`
// after a rest from the part's end where no entry holds it; the entries
// after it move later.
EditResult insert_entry(SongBank& bank, int song, int part, int step,
                        const PartEntry& entry);
// The entry that holds `step` replaced, or one put at `step` as above.
EditResult replace_entry(SongBank& bank, int song, int part, int step,
                         const PartEntry& entry);
// The entry that holds `step` taken out; the entries after it move
// earlier.
EditResult delete_entry(SongBank& bank, int song, int part, int step);

// Whole records: a new bank's empty song; another bank's or this bank's
// song; a song moved, its slot left empty; two songs swapped.
void clear_song(SongBank& bank, int song);
void copy_song(const SongBank& from, int from_song, SongBank& bank, int song);
void move_song(SongBank& bank, int from_song, int song);
void swap_songs(SongBank& bank, int song_a, int song_b);

}  // namespace tonbrel

#endif  // TONBREL_BANK_SONG_EDIT_H_
