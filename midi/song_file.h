// One song as a Standard MIDI File: format 1, division 480 ticks a beat,
// one beat a step. Track 0, the conductor, holds the song's name bytes as
// stored, its tempo, 4/4 time and, when the key bytes name a major key, its
// key signature. Tracks 1 to 3 play parts 1 to 3 on channels 0 to 2, each
// note with the velocity of its part's volume code. No program change is
// written, so players use their default instrument.

#ifndef TONBREL_MIDI_SONG_FILE_H_
#define TONBREL_MIDI_SONG_FILE_H_

#include <cstdint>
#include <optional>

#include "bank/song_bank.h"
#include "midi/midi_bytes.h"

namespace tonbrel {

// The sharps (1 to 5) or flats (-1 to -5) of the major key that the sharp
// and flat bytes name, or 0 for none; empty when they name no major key.
// Only bits 0 to 4 of each byte count.
std::optional<int> key_signature_fifths(std::uint8_t sharp_bits,
                                        std::uint8_t flat_bits);

// round(60,000,000 / BPM) for the tempo code; 120 BPM for a code that is
// not in the tempo table.
std::uint32_t microseconds_per_beat(int tempo_code);

// 100, 80 and 60 for volume codes 1 to 3; 80 for any other.
int velocity_of(int volume_code);

void build_song_file(const SongRecord& song, MidiBytes& file);

}  // namespace tonbrel

#endif  // TONBREL_MIDI_SONG_FILE_H_
