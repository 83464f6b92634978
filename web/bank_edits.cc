// The core's edits as the page calls them: the song's fields, its notes
// one entry at a time, and whole songs from slot to slot, each through the
// edits that tonbrel-edit makes (bank/song_edit.h), so that the page's
// bank is the very bytes that the program gives for the same changes. An
// edit returns 0, or the size of the output, which says why it was
// refused and leaves the bank as it was. A song or part number out of
// range is refused as a problem of the page's own: the output "no such
// song or part".

#include <cstdint>
#include <cstring>
#include <string_view>

#include "bank/bank_format.h"
#include "bank/key_signature.h"
#include "bank/part_entries.h"
#include "bank/pitch.h"
#include "bank/song_edit.h"
#include "bank/tempo.h"
#include "web/web_core.h"

namespace tonbrel {
namespace {

using web::open_bank;

// Where the page puts a name's UTF-8 bytes: more than any name holds.
constexpr std::size_t kTextRoomSize = 1024;
char text_room[kTextRoomSize];

// tonbrel_key_fifths for key bytes that name no standard key.
constexpr int kNoStandardKey = 99;

// The entry that holds a step, as the page reads it: eight 32-bit numbers.
struct WebEntry {
  std::int32_t start;        // its first step
  std::int32_t length;       // in steps
  std::int32_t kind;         // 0 a note, 1 a rest, 2 a step word as it stands
  std::int32_t note_number;  // 1 do to 7 si, for a note
  std::int32_t octave;
  std::int32_t accidental;  // as spelled under the key: 0, 1 sharp, 2 flat
  std::int32_t note;        // the note byte
  std::int32_t key;         // the MIDI key that a note sounds, 0 otherwise
};
WebEntry web_entry;
PartEntries part_entries;

bool is_part(int part) { return part >= 0 && part < kPartCount; }

int result_output(const Problem& result) {
  if (result.ok()) return 0;
  OutputWriter& out = web::begin_text();
  write_problem(result, out);
  return web::end_text(out);
}

int refuse_numbers() { return web::set_output(web::kNoSuchSong); }

SongRecord record_of(int song) { return SongRecord(open_bank(), song); }

}  // namespace
}  // namespace tonbrel

using namespace tonbrel;
using web::is_song;

TONBREL_EXPORT(tonbrel_bank) const unsigned char* tonbrel_bank() {
  return open_bank().image;
}

TONBREL_EXPORT(tonbrel_text_room) char* tonbrel_text_room() {
  return text_room;
}

TONBREL_EXPORT(tonbrel_text_room_size) int tonbrel_text_room_size() {
  return static_cast<int>(kTextRoomSize);
}

// The name from the `size` UTF-8 bytes in the text room; gives 1 where a
// character that code page 932 lacks became "?", plus 2 where the text
// was cut to fit.
TONBREL_EXPORT(tonbrel_set_name) int tonbrel_set_name(int song, int size) {
  if (!is_song(song) || size < 0 || size > static_cast<int>(kTextRoomSize)) {
    return -1;
  }
  NameEdit edit = set_song_name(open_bank(), song,
                                {text_room, static_cast<std::size_t>(size)});
  return (edit.lacking ? 1 : 0) | (edit.cut ? 2 : 0);
}

// The bytes that a name can hold, and those that the song's name takes.
TONBREL_EXPORT(tonbrel_name_room) int tonbrel_name_room() {
  return static_cast<int>(kMaxNameSize - 1);
}

TONBREL_EXPORT(tonbrel_name_size) int tonbrel_name_size(int song) {
  return is_song(song) ? static_cast<int>(record_of(song).name().size()) : 0;
}

// The tempo table's rows, from the first: each row's code and beats a
// minute; and the steps that a part holds.
TONBREL_EXPORT(tonbrel_tempo_row_count) int tonbrel_tempo_row_count() {
  return kTempoRowCount;
}

TONBREL_EXPORT(tonbrel_tempo_row_code) int tonbrel_tempo_row_code(int row) {
  return row >= 0 && row < kTempoRowCount ? kTempoTable[row].code : 0;
}

TONBREL_EXPORT(tonbrel_tempo_row_bpm) int tonbrel_tempo_row_bpm(int row) {
  return row >= 0 && row < kTempoRowCount ? kTempoTable[row].bpm : 0;
}

TONBREL_EXPORT(tonbrel_steps_per_part) int tonbrel_steps_per_part() {
  return kStepsPerPart;
}

TONBREL_EXPORT(tonbrel_tempo_code) int tonbrel_tempo_code(int song) {
  return is_song(song) ? record_of(song).tempo_code() : 0;
}

TONBREL_EXPORT(tonbrel_tone_selector)
int tonbrel_tone_selector(int song, int which) {
  if (!is_song(song)) return 0;
  SongRecord record = record_of(song);
  return which == 0 ? record.tone_selector_a() : record.tone_selector_b();
}

// -5 to 5, or 99 where the key bytes name no standard key.
TONBREL_EXPORT(tonbrel_key_fifths) int tonbrel_key_fifths(int song) {
  if (!is_song(song)) return kNoStandardKey;
  SongRecord record = record_of(song);
  return key_signature_fifths(record.sharp_bits(), record.flat_bits())
      .value_or(kNoStandardKey);
}

// What the key gives a note of `note_number` (1 do to 7 si) that names no
// accidental: 0, 1 a sharp, 2 a flat.
TONBREL_EXPORT(tonbrel_key_accidental)
int tonbrel_key_accidental(int song, int note_number) {
  if (!is_song(song) || note_number < 1 || note_number > 7) return 0;
  KeySignature key = build_key_signature(record_of(song));
  return key.sharp[note_number] ? 1 : key.flat[note_number] ? 2 : 0;
}

TONBREL_EXPORT(tonbrel_volume_code)
int tonbrel_volume_code(int song, int part) {
  return is_song(song) && is_part(part) ? record_of(song).volume_code(part) : 0;
}

TONBREL_EXPORT(tonbrel_set_tempo_code)
int tonbrel_set_tempo_code(int song, int code) {
  if (!is_song(song)) return refuse_numbers();
  return result_output(set_tempo_code(open_bank(), song, code));
}

// The table's code nearest to `beats_per_minute`.
TONBREL_EXPORT(tonbrel_set_tempo_speed)
int tonbrel_set_tempo_speed(int song, double beats_per_minute) {
  if (!is_song(song)) return refuse_numbers();
  NearestTempo nearest;
  return result_output(
      set_tempo_speed(open_bank(), song, beats_per_minute, nearest));
}

TONBREL_EXPORT(tonbrel_set_tone)
int tonbrel_set_tone(int song, int selector_a, int selector_b) {
  if (!is_song(song)) return refuse_numbers();
  return result_output(set_tone(open_bank(), song, selector_a, selector_b));
}

TONBREL_EXPORT(tonbrel_set_key) int tonbrel_set_key(int song, int fifths) {
  if (!is_song(song)) return refuse_numbers();
  return result_output(set_key(open_bank(), song, fifths));
}

TONBREL_EXPORT(tonbrel_set_volume)
int tonbrel_set_volume(int song, int part, int volume_code) {
  if (!is_song(song) || !is_part(part)) return refuse_numbers();
  return result_output(set_volume(open_bank(), song, part, volume_code));
}

// A note (note_number 1 do to 7 si, accidental 0, 1 sharp or 2 flat, as
// it sounds) or, for note_number 0, a rest, of `length` steps: put in
// place of the entry that holds `step`, or before it where `insert`.
TONBREL_EXPORT(tonbrel_put_entry)
int tonbrel_put_entry(int song, int part, int step, int insert, int note_number,
                      int accidental, int octave, int length) {
  if (!is_song(song) || !is_part(part) || step < 0) return refuse_numbers();
  PartEntry entry = {EntryKind::Rest, length, kRestNote, 0};
  if (note_number != 0) {
    SpelledPitch written = {note_number, octave,
                            static_cast<Accidental>(accidental)};
    Problem made = note_entry(open_bank(), song, written, length, step, entry);
    made.part = part;
    if (!made.ok()) return result_output(made);
  } else if (length < 1 || length > kStepsPerPart) {
    return result_output(edit_refusal(kNotNoteLength, part, step));
  }
  SongBank& bank = open_bank();
  return result_output(insert ? insert_entry(bank, song, part, step, entry)
                              : replace_entry(bank, song, part, step, entry));
}

TONBREL_EXPORT(tonbrel_delete_entry)
int tonbrel_delete_entry(int song, int part, int step) {
  if (!is_song(song) || !is_part(part)) return refuse_numbers();
  return result_output(delete_entry(open_bank(), song, part, step));
}

// The entry that holds `step`, in the output as a WebEntry; gives its
// kind, or -1 where no entry holds the step.
TONBREL_EXPORT(tonbrel_entry_at)
int tonbrel_entry_at(int song, int part, int step) {
  if (!is_song(song) || !is_part(part)) return -1;
  SongRecord record = record_of(song);
  read_part_entries(record, part, part_entries);
  int index = entry_holding(part_entries, step);
  if (index < 0) return -1;
  int start = 0;
  for (int i = 0; i < index; ++i) start += part_entries.entries[i].length;
  const PartEntry& entry = part_entries.entries[index];
  SpelledPitch pitch = spell_pitch(entry.note, build_key_signature(record));
  web_entry = WebEntry{start,
                       entry.length,
                       static_cast<std::int32_t>(entry.kind),
                       pitch.note_number,
                       pitch.octave,
                       static_cast<std::int32_t>(pitch.accidental),
                       entry.note,
                       entry.kind == EntryKind::Note && pitch.note_number > 0
                           ? key_number(pitch)
                           : 0};
  web::set_output(
      {reinterpret_cast<const char*>(&web_entry), sizeof(web_entry)});
  return web_entry.kind;
}

// Whole songs: emptied as a new bank's, copied over another slot, moved
// (its slot left empty) and swapped.
TONBREL_EXPORT(tonbrel_clear_song) int tonbrel_clear_song(int song) {
  if (!is_song(song)) return refuse_numbers();
  clear_song(open_bank(), song);
  return 0;
}

TONBREL_EXPORT(tonbrel_copy_song) int tonbrel_copy_song(int from, int to) {
  if (!is_song(from) || !is_song(to)) return refuse_numbers();
  copy_song(open_bank(), from, open_bank(), to);
  return 0;
}

TONBREL_EXPORT(tonbrel_move_song) int tonbrel_move_song(int from, int to) {
  if (!is_song(from) || !is_song(to)) return refuse_numbers();
  move_song(open_bank(), from, to);
  return 0;
}

TONBREL_EXPORT(tonbrel_swap_songs) int tonbrel_swap_songs(int a, int b) {
  if (!is_song(a) || !is_song(b)) return refuse_numbers();
  swap_songs(open_bank(), a, b);
  return 0;
}
