/*
 * Checks each edit's values, then writes the fields through RecordWriter or copies whole record
 * bytes. Refusals are returned before the first write, which is what leaves a refused bank
 * unchanged. A new key or step count first reads the notes already in the song, since they decide
 * whether it is allowed. Names are not refused but cut or given a substitute, and NameEdit reports
 * it.
 */
#include "bank/song_edit.h"

#include <cmath>
#include <cstring>

#include "bank/cp932.h"
#include "bank/key_signature.h"
#include "bank/record_writer.h"
#include "bank/volume.h"
#include "util/utf8.h"

namespace tonbrel {

namespace {

constexpr char kLackingCharacter[] = "?";
constexpr int kMostToneSum = 2;
// Beats a minute past this are taken for a mistyped number.
constexpr double kFastestSpeed = 100000;

unsigned char* record_bytes(SongBank& bank, int song) {
  return bank.image + kFirstRecordOffset + song * kRecordSize;
}

// The largest end of a part's last note over the three parts, and its part.
int songs_last_note_end(const SongBank& bank, int song, int& part) {
  SongRecord record(bank, song);
  PartEntries entries;
  int last = 0;
  for (int p = 0; p < kPartCount; ++p) {
    read_part_entries(record, p, entries);
    int end = last_note_end(entries);
    // Only a later end replaces the last, so on a tie the first part is named: ends 5, 9, 9 give 9
    // and part 1. With no notes, `part` keeps the caller's value.
    if (end > last) last = end, part = p;
  }
  return last;
}

// The note byte of `note` under `key` that sounds as it did under `old_key`,
// or `note` itself for a rest, an empty step or no note.
std::optional<std::uint8_t> respelled(std::uint8_t note,
                                      const KeySignature& old_key,
                                      const KeySignature& key, bool flats) {
  // Returned unchanged before any spelling, so rests and empty steps can't make a key change fail.
  if (note == kEmptyStepMarker || note_number_of(note) == kNoNote) return note;
  // Goes by way of the pitch: fa#4 is 0x6C with no key and becomes 0x64 under one sharp, which
  // supplies the sharp itself.
  return spell_note_byte(spell_pitch(note, old_key), key, flats);
}

}  // namespace

NameEdit set_song_name(SongBank& bank, int song, std::string_view utf8) {
  char name[kMaxNameSize] = {};
  std::size_t size = 0;
  NameEdit edit = {false, false};
  for_each_utf8_char(utf8, [&](char32_t c) {
    char code[kLargestCp932Size];
    std::string_view bytes = encode_cp932(c, code);
    if (bytes.empty()) bytes = kLackingCharacter;
    // Once set, it stays set, so a shorter character later can't slip in after the cut. After 93
    // letters a two-byte character fits (95 < 96), and a second does not (97).
    edit.cut = edit.cut || size + bytes.size() >= kMaxNameSize;
    if (edit.cut) return;
    // A "?" that was typed is not counted as lacking, nor is a character that the cut dropped.
    edit.lacking = edit.lacking || (bytes == kLackingCharacter && c != '?');
    std::memcpy(name + size, bytes.data(), bytes.size());
    size += bytes.size();
  });
  // Measured by strlen, so a NUL within the text ends the name. The zeroed array always holds one,
  // as size stays below kMaxNameSize.
  RecordWriter(bank, song).set_name({name, std::strlen(name)});
  return edit;
}

NameEdit set_song_name_cp932(SongBank& bank, int song, std::string_view cp932) {
  char name[kMaxNameSize] = {};
  std::size_t size = 0;
  NameEdit edit = {false, false};
  while (!cp932.empty() && cp932[0] != '\0') {
    auto length = static_cast<std::size_t>(decode_cp932(cp932).size);
    // Tested for the whole character, so a two-byte one is never split.
    edit.cut = size + length >= kMaxNameSize;
    if (edit.cut) break;
    std::memcpy(name + size, cp932.data(), length);
    size += length;
    cp932.remove_prefix(length);
  }
  RecordWriter(bank, song).set_name({name, size});
  return edit;
}

Problem set_tempo_code(SongBank& bank, int song, int code) {
  if (find_tempo(code).number < 0) return edit_refusal(kNotTempoCode);
  RecordWriter(bank, song).set_tempo_code(code);
  return {};
}

Problem set_tempo_speed(SongBank& bank, int song, double beats_per_minute,
                        NearestTempo& nearest) {
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(beats_per_minute > 0 && beats_per_minute <= kFastestSpeed)) {
    return edit_refusal(kNotTempoSpeed);
  }
  nearest = tonbrel::nearest_tempo(beats_per_minute);
  RecordWriter(bank, song).set_tempo_code(nearest.row.code);
  return {};
}

Problem set_tone(SongBank& bank, int song, int selector_a, int selector_b) {
  // Each sign is tested by itself, since -1 and 1 would pass on their sum.
  if (selector_a < 0 || selector_b < 0 ||
      selector_a + selector_b > kMostToneSum) {
    return edit_refusal(kNotToneSelectors);
  }
  RecordWriter(bank, song).set_tone_selectors(selector_a, selector_b);
  return {};
}

Problem set_volume(SongBank& bank, int song, int part, int volume_code) {
  if (volume_slot(volume_code) < 0) return edit_refusal(kNotVolumeCode);
  RecordWriter(bank, song).set_volume_code(part, volume_code);
  return {};
}

// Every step word of every part, the steps past the song's end too, so
// that a longer step count later plays them as before.
Problem set_key(SongBank& bank, int song, int fifths) {
  if (fifths < -kMostKeyFifths || fifths > kMostKeyFifths) {
    return edit_refusal(kNotKeyFifths);
  }
  SongRecord record(bank, song);
  KeySignature old_key = build_key_signature(record);
  KeyBytes bytes = key_bytes_of_fifths(fifths);
  KeySignature key = key_signature_of(bytes.sharp_bits, bytes.flat_bits);
  // Spells every note here before anything is written: a refusal in the last part must still leave
  // the first as it was.
  std::uint8_t notes[kPartCount][kStepsPerPart];
  for (int part = 0; part < kPartCount; ++part) {
    for (int step = 0; step < kStepsPerPart; ++step) {
      auto note =
          respelled(record.step(part, step).note, old_key, key, fifths < 0);
      if (!note) return edit_refusal(kKeyCannotSpell, part, step);
      notes[part][step] = *note;
    }
  }
  RecordWriter writer(bank, song);
  for (int part = 0; part < kPartCount; ++part) {
    for (int step = 0; step < kStepsPerPart; ++step) {
      // The record views the same image, so the span is read from the step just before it is
      // written back unchanged.
      writer.set_step(part, step,
                      {notes[part][step], record.step(part, step).span});
    }
  }
  writer.set_key_bytes(bytes.sharp_bits, bytes.flat_bits);
  return {};
}

Problem set_step_count(SongBank& bank, int song, int count) {
  if (count < 0 || count > kStepsPerPart) return edit_refusal(kNotStepCount);
  int part = 0;
  int last = songs_last_note_end(bank, song, part);
  // `last` is one past the note's final step: with an end of 5, a count of 4 is refused and step 4
  // is named.
  if (count < last) return edit_refusal(kStepCountCutsNote, part, last - 1);
  RecordWriter(bank, song).set_step_count(count);
  return {};
}

void clear_song(SongBank& bank, int song) { write_empty_record(bank, song); }

void copy_song(const SongBank& from, int from_song, SongBank& bank, int song) {
  // memmove, because source and target may be the same record.
  std::memmove(record_bytes(bank, song),
               from.image + kFirstRecordOffset + from_song * kRecordSize,
               kRecordSize);
}

void move_song(SongBank& bank, int from_song, int song) {
  // Without this, the clearing below would erase the song.
  if (from_song == song) return;
  copy_song(bank, from_song, bank, song);
  clear_song(bank, from_song);
}

void swap_songs(SongBank& bank, int song_a, int song_b) {
  unsigned char* a = record_bytes(bank, song_a);
  unsigned char* b = record_bytes(bank, song_b);
  if (a == b) return;
  for (std::size_t i = 0; i < kRecordSize; ++i) {
    unsigned char byte = a[i];
    a[i] = b[i];
    b[i] = byte;
  }
}

}  // namespace tonbrel
