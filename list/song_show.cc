/*
 * Prints one song's record as labelled lines, first the fields and then the notes of each part.
 * Stored codes that have no meaning in the tempo or key tables are still printed, with a remark,
 * so no value is hidden. The name goes through write_utf8_song_name, which keeps it on one line.
 */
#include "list/song_show.h"

#include "bank/key_signature.h"
#include "bank/note_text.h"
#include "bank/part_entries.h"
#include "bank/tempo.h"
#include "list/song_list.h"

namespace tonbrel {

namespace {

void write_tempo(const SongRecord& song, OutputWriter& out) {
  Tempo tempo = find_tempo(song.tempo_code());
  if (tempo.number > 0) {
    out.print("tempo: %d (%d beats a minute)\n", song.tempo_code(), tempo.bpm);
  } else {
    out.print("tempo: %d (not in the tempo table: plays at %d)\n",
              song.tempo_code(), kUnknownTempoBpm);
  }
}

void write_key(const SongRecord& song, OutputWriter& out) {
  auto fifths = key_signature_fifths(song.sharp_bits(), song.flat_bits());
  // Tests whether there is a value, not what it is: 0 fifths is a valid key and prints as "key:
  // 0".
  if (fifths) {
    out.print("key: %d\n", *fifths);
  } else {
    out.print("key: none of -5 to 5 (sharp bits 0x%02x, flat bits 0x%02x)\n",
              song.sharp_bits(), song.flat_bits());
  }
}

}  // namespace

void write_song_show(const SongBank& bank, int song, OutputWriter& out) {
  SongRecord record(bank, song);
  out.print("song %d\nname: ", song);
  write_utf8_song_name(record.name(), out);
  out.write("\n");
  write_tempo(record, out);
  out.print("tone: %d %d\n", record.tone_selector_a(),
            record.tone_selector_b());
  write_key(record, out);
  out.print("steps: %d\nvolume:", record.step_count());
  for (int part = 0; part < kPartCount; ++part) {
    out.print(" %d", record.volume_code(part));
  }
  out.write("\n");
  // One buffer serves all parts; read_part_entries refills it before each use.
  PartEntries entries;
  for (int part = 0; part < kPartCount; ++part) {
    read_part_entries(record, part, entries);
    // Parts are stored from 0 and shown from 1. The blank is left out for a part without entries,
    // so its line ends at the colon.
    out.print("part %d:%s", part + 1, entries.count > 0 ? " " : "");
    write_note_text(entries, record, out);
    out.write("\n");
  }
}

}  // namespace tonbrel
