// A part as the notes and rests that its steps hold, for editing. From
// step 0 on, each entry takes its steps: a note or a rest whose step words
// are exactly those that writing it gives (step_words.h), or else one step
// word as it stands, which the steps of a bank that no writer made need.
// The part ends before its trailing run of empty-step markers with span
// code 0, as a written part ends. Writing the entries of a part back gives
// the part's very bytes.

#ifndef TONBREL_BANK_PART_ENTRIES_H_
#define TONBREL_BANK_PART_ENTRIES_H_

#include <cstdint>

#include "bank/record_writer.h"
#include "bank/song_bank.h"

namespace tonbrel {

enum class EntryKind { Note, Rest, Word };

struct PartEntry {
  EntryKind kind;
  int length;         // in steps, at least 1; 1 for a Word
  std::uint8_t note;  // the note byte: 0 for a rest
  std::uint8_t span;  // a Word's span code; unused otherwise
};

struct PartEntries {
  PartEntry entries[kStepsPerPart];
  int count = 0;
};

// REQUIRES: 0 <= part < kPartCount.
void read_part_entries(const SongRecord& song, int part,
                       PartEntries& part_entries);

// The steps that the entries take.
int entries_end(const PartEntries& part_entries);

// The end of the last entry that is no rest: where the part's last note
// ends.
int last_note_end(const PartEntries& part_entries);

// The entry that holds `step`; -1 for a step at or past the end.
int entry_holding(const PartEntries& part_entries, int step);

// REQUIRES: entries_end(part_entries) <= kStepsPerPart; 0 <= part <
// kPartCount.
void write_part_entries(const PartEntries& part_entries, int part,
                        RecordWriter& record);

}  // namespace tonbrel

#endif  // TONBREL_BANK_PART_ENTRIES_H_
