// One song as a Standard MIDI File: format 1, division 480 ticks a beat,
// one beat a step. Track 0, the conductor, holds the song's name bytes as
// stored, its tempo, 4/4 time and, when the key bytes name a major key, its
// key signature. Tracks 1 to 3 play parts 1 to 3 on channels 0 to 2, each
// note with the velocity of its part's volume code. No program change is
// written, so players use their default instrument.

#ifndef TONBREL_MIDI_SONG_FILE_H_
#define TONBREL_MIDI_SONG_FILE_H_

#include <cstdint>

#include "bank/song_bank.h"
#include "midi/midi_bytes.h"

namespace tonbrel {

inline constexpr int kTicksPerBeat = 480;

// round(60,000,000 / the BPM that the tempo code plays at).
std::uint32_t microseconds_per_beat(int tempo_code);

void build_song_file(const SongRecord& song, MidiBytes& file);

}  // namespace tonbrel

#endif  // TONBREL_MIDI_SONG_FILE_H_
