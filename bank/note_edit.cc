// The edits of song_edit.h that change a part's notes.

#include "bank/key_signature.h"
#include "bank/record_writer.h"
#include "bank/song_edit.h"
#include "bank/step_words.h"

namespace tonbrel {

namespace {

// The flat spellings for a key of flats, else the sharp ones.
bool key_takes_flats(const SongRecord& song) {
  return key_signature_fifths(song.sharp_bits(), song.flat_bits()).value_or(0) <
         0;
}

// An entry put at `index`, the later ones moved one on.
// REQUIRES: part_entries.count < kStepsPerPart.
void insert_at(PartEntries& part_entries, int index, const PartEntry& entry) {
  for (int i = part_entries.count; i > index; --i) {
    part_entries.entries[i] = part_entries.entries[i - 1];
  }
  part_entries.entries[index] = entry;
  ++part_entries.count;
}

void remove_at(PartEntries& part_entries, int index) {
  --part_entries.count;
  for (int i = index; i < part_entries.count; ++i) {
    part_entries.entries[i] = part_entries.entries[i + 1];
  }
}

// Where no entry holds `step`: a rest from the part's end to it, where
// there is room for it and the entry.
bool reach_step(PartEntries& part_entries, int step) {
  int end = entries_end(part_entries);
  if (step > end) {
    if (part_entries.count + 2 > kStepsPerPart) return false;
    part_entries.entries[part_entries.count++] =
        PartEntry{EntryKind::Rest, step - end, kRestNote, 0};
  }
  return part_entries.count < kStepsPerPart;
}

// Each entry whole within 256 steps, or PartFull at the onset of the
// first that passes them.
Problem check_fits(const PartEntries& part_entries, int part) {
  int onset = 0;
  for (int i = 0; i < part_entries.count; ++i) {
    onset += part_entries.entries[i].length;
    if (onset > kStepsPerPart) {
      return edit_refusal(kPartFull, part,
                          onset - part_entries.entries[i].length);
    }
  }
  return {};
}

// The part from its entries; the step count grows where the part ends
// after both it and the part as it was, so that a part that already passed
// the count keeps it.
Problem write_entries(SongBank& bank, int song, int part,
                      const PartEntries& part_entries) {
  Problem fits = check_fits(part_entries, part);
  if (!fits.ok()) return fits;
  SongRecord song_record(bank, song);
  PartEntries before;
  read_part_entries(song_record, part, before);
  int end = entries_end(part_entries);
  bool grows = end > entries_end(before) && end > song_record.step_count();
  RecordWriter record(bank, song);
  write_part_entries(part_entries, part, record);
  if (grows) record.set_step_count(end);
  return {};
}

}  // namespace

SongKey song_key(const SongRecord& song) {
  return SongKey{build_key_signature(song), key_takes_flats(song)};
}

Problem note_entry_in_key(const SongKey& key, const SpelledPitch& written,
                          int length, int step, PartEntry& entry) {
  if (length < 1 || length > kStepsPerPart) {
    return edit_refusal(kNotNoteLength, 0, step);
  }
  auto note = spell_note_byte(written, key.signature, key.flats);
  if (!note) return edit_refusal(kNoteCannotSpell, 0, step);
  entry = PartEntry{EntryKind::Note, length, *note, 0};
  return {};
}

Problem note_entry(const SongBank& bank, int song, const SpelledPitch& written,
                   int length, int step, PartEntry& entry) {
  return note_entry_in_key(song_key(SongRecord(bank, song)), written, length,
                           step, entry);
}

Problem set_part(SongBank& bank, int song, int part,
                 const PartEntries& part_entries) {
  return write_entries(bank, song, part, part_entries);
}

Problem insert_entry(SongBank& bank, int song, int part, int step,
                     const PartEntry& entry) {
  PartEntries part_entries;
  read_part_entries(SongRecord(bank, song), part, part_entries);
  int index = entry_holding(part_entries, step);
  if (index < 0) {
    if (!reach_step(part_entries, step)) {
      return edit_refusal(kPartFull, part, step);
    }
    index = part_entries.count;
  } else if (part_entries.count == kStepsPerPart) {
    return edit_refusal(kPartFull, part, step);
  }
  insert_at(part_entries, index, entry);
  return write_entries(bank, song, part, part_entries);
}

Problem replace_entry(SongBank& bank, int song, int part, int step,
                      const PartEntry& entry) {
  PartEntries part_entries;
  read_part_entries(SongRecord(bank, song), part, part_entries);
  int index = entry_holding(part_entries, step);
  if (index < 0) return insert_entry(bank, song, part, step, entry);
  part_entries.entries[index] = entry;
  return write_entries(bank, song, part, part_entries);
}

Problem delete_entry(SongBank& bank, int song, int part, int step) {
  PartEntries part_entries;
  read_part_entries(SongRecord(bank, song), part, part_entries);
  int index = entry_holding(part_entries, step);
  if (index < 0) return edit_refusal(kNoEntry, part, step);
  remove_at(part_entries, index);
  return write_entries(bank, song, part, part_entries);
}

}  // namespace tonbrel
