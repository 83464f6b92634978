// The texts of a MIDI file: the song's name from the first track's name,
// and the name by which a line is shown. A name's bytes are UTF-8 where
// they are valid UTF-8 and hold a byte above 0x7F; else code page 932,
// each byte that begins no character of it taken as "?". Internal to
// reader/.

#ifndef TONBREL_READER_MIDI_NAMES_H_
#define TONBREL_READER_MIDI_NAMES_H_

#include <string_view>

#include "reader/midi_file.h"
#include "reader/score.h"

namespace tonbrel {

// The score's title from a track name's bytes.
void read_midi_title(std::string_view bytes, Score& score);

// "track 2 channel 1 "Flute" program 74": a line by its track, channel,
// track name (shown in UTF-8, cut short, control characters as "?") and
// program, each from 1, where it has them.
void write_midi_line_name(const MidiLine& line, char (&name)[kLineNameRoom]);

}  // namespace tonbrel

#endif  // TONBREL_READER_MIDI_NAMES_H_
