// Reads a Standard MIDI File without the program's code, to tell whether
// what tonbrel-midi wrote is well-formed: a header of format 1, four
// tracks and 480 ticks a beat, then four track chunks whose lengths hold,
// every event a meta event or a note on or off on channels 0 to 2, each
// track closed by its end of track, and nothing after the last.

#ifndef TONBREL_TESTING_SMF_READER_H_
#define TONBREL_TESTING_SMF_READER_H_

#include <cstddef>

namespace tonbrel {

// Empty when the file is well-formed, else what is wrong with it first.
const char* smf_problem(const unsigned char* bytes, std::size_t size);

// smf_problem, and what a bank can get wrong in a song of `steps` steps as
// it plays (0 to 256): every note-on met by a note-off of the same key on
// the same channel before the track ends, no key struck twice, the tempo
// one of the tempo table's (or 120 BPM), and every track ending at
// steps x 480 ticks.
const char* smf_song_problem(const unsigned char* bytes, std::size_t size,
                             int steps);

}  // namespace tonbrel

#endif  // TONBREL_TESTING_SMF_READER_H_
