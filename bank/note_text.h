// A part's notes as a short text, which tonbrel-edit reads and writes:
// space-separated steps from step 0. A note is its name, C to B in upper
// case or do, re, mi, fa, so, la, si in lower case, then "#" or "b", then
// its octave (C4 is do of octave 4, key 60), then ":N" for N steps where it
// takes more than one; "r" is a rest of a step and "r:N" a longer one;
// "x21/80" is one step word as it stands (its note byte and span code in
// hexadecimal), for the steps that no note or rest says. A note sounds the
// pitch that it names, spelled under the song's key as far as the key's
// rule allows (step_words.h). Written, a part gives solfège names, and
// reading that text back gives the part's very bytes.

#ifndef TONBREL_BANK_NOTE_TEXT_H_
#define TONBREL_BANK_NOTE_TEXT_H_

#include <string_view>

#include "bank/part_entries.h"
#include "bank/song_edit.h"
#include "util/output_writer.h"

namespace tonbrel {

// The entries that `text` says, for a part of `song`; kNotNoteText for a word
// that is none, or a problem of note_entry, naming the step (part 0).
// Spaces, tabs, CRs and LFs all part words.
Problem read_note_text(std::string_view text, const SongBank& bank, int song,
                       PartEntries& part_entries);

// The part's entries in that text, with no line end.
void write_note_text(const PartEntries& part_entries, const SongRecord& song,
                     OutputWriter& out);

}  // namespace tonbrel

#endif  // TONBREL_BANK_NOTE_TEXT_H_
