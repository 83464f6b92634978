/*
 * Splits a part's step words into notes, rests and raw words for editing, and expands such a list
 * back into every step of the part. Reading drops the trailing empty steps, then asks at each
 * position whether a whole note or rest starts there; a step that fits neither becomes an entry of
 * its own. Both directions take their span codes from span_of, so reading and writing agree on
 * what a note looks like.
 */
#include "bank/part_entries.h"

namespace tonbrel {

namespace {

constexpr StepWord kTrailingWord = {kEmptyStepMarker, 0};

bool is_trailing(StepWord word) {
  return word.note == kTrailingWord.note && word.span == kTrailingWord.span;
}

int part_end(const SongRecord& song, int part) {
  // Only the trailing run goes: in FF 00, 62 C0 the empty step has a word after it, so the end is
  // 2.
  int end = kStepsPerPart;
  while (end > 0 && is_trailing(song.step(part, end - 1))) --end;
  return end;
}

// The steps of the note or rest that begins at `at` and ends by `end`, or
// 0 where its words are not those that writing it gives.
int written_length(const SongRecord& song, int part, int at, int end) {
  std::uint8_t note = song.step(part, at).note;
  if (note == kEmptyStepMarker) return 0;
  if (note != kRestNote && note_number_of(note) == kNoNote) return 0;
  // Words 61 80, 61 00, 61 40 give 3: the first two fit only a longer note, and the third closes
  // it.
  for (int length = 1; at + length <= end; ++length) {
    StepWord word = song.step(part, at + length - 1);
    if (word.note != note) return 0;
    if (word.span == span_of(length - 1, length)) return length;
    if (word.span != span_of(length - 1, length + 1)) return 0;
  }
  // No closing step came before the end, so the steps stay raw words.
  return 0;
}

}  // namespace

void read_part_entries(const SongRecord& song, int part,
                       PartEntries& part_entries) {
  part_entries.count = 0;
  int end = part_end(song, part);
  for (int at = 0; at < end;) {
    StepWord word = song.step(part, at);
    int length = written_length(song, part, at, end);
    // Each entry takes at least one step, so the array cannot overflow.
    PartEntry& entry = part_entries.entries[part_entries.count++];
    if (length == 0) {
      entry = PartEntry{EntryKind::Word, 1, word.note, word.span};
      ++at;
      continue;
    }
    EntryKind kind = word.note == kRestNote ? EntryKind::Rest : EntryKind::Note;
    entry = PartEntry{kind, length, word.note, 0};
    at += length;
  }
}

int entries_end(const PartEntries& part_entries) {
  int end = 0;
  for (int i = 0; i < part_entries.count; ++i) {
    end += part_entries.entries[i].length;
  }
  return end;
}

int last_note_end(const PartEntries& part_entries) {
  int end = 0;
  int last = 0;
  for (int i = 0; i < part_entries.count; ++i) {
    end += part_entries.entries[i].length;
    // A raw word counts like a note here.
    if (part_entries.entries[i].kind != EntryKind::Rest) last = end;
  }
  return last;
}

int entry_holding(const PartEntries& part_entries, int step) {
  int onset = 0;
  for (int i = 0; i < part_entries.count; ++i) {
    int length = part_entries.entries[i].length;
    if (step < onset + length) return i;
    onset += length;
  }
  return -1;
}

void write_part_entries(const PartEntries& part_entries, int part,
                        RecordWriter& record) {
  int at = 0;
  for (int i = 0; i < part_entries.count; ++i) {
    const PartEntry& entry = part_entries.entries[i];
    for (int step = 0; step < entry.length; ++step) {
      std::uint8_t span = entry.kind == EntryKind::Word
                              ? entry.span
                              : span_of(step, entry.length);
      record.set_step(part, at++, StepWord{entry.note, span});
    }
  }
  while (at < kStepsPerPart) record.set_step(part, at++, kTrailingWord);
}

}  // namespace tonbrel
