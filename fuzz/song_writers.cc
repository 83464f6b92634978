/*
 * Puts one song of a bank through the MIDI, score and sheet writers in turn, on buffers kept from
 * call to call, so two calls must not overlap. Only the MIDI file's check decides the result.
 */
#include "fuzz/song_writers.h"

#include "midi/song_file.h"
#include "musicxml/score_document.h"
#include "sheet/score_sheet.h"
#include "tests/support/smf_reader.h"

namespace tonbrel {

namespace {

Problem drop(void*, const char*, std::size_t) { return {}; }

// In static storage: each is larger than a fuzz run's stack should hold.
MidiBytes midi;
DocumentText score;
OutputWriter sheet(drop, nullptr);

}  // namespace

const char* song_writers_problem(const SongBank& bank, int song) {
  SongRecord record(bank, song);
  // The buffer still holds the last call's file.
  midi.clear();
  build_song_file(record, midi);
  std::string_view file = midi.bytes();
  const char* problem =
      smf_song_problem(reinterpret_cast<const unsigned char*>(file.data()),
                       file.size(), bounded_step_count(record));
  score.clear();
  build_score_document(record, score);
  write_score_sheet(bank, song, sheet);
  sheet.flush();
  return problem;
}

}  // namespace tonbrel
