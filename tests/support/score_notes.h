// The sounding notes of a written file, read without the writers' code, so
// that a MIDI file and a MusicXML score of one song can be compared: each
// note's part, onset and length in steps (beats) and MIDI key.

#ifndef TONBREL_TESTS_SUPPORT_SCORE_NOTES_H_
#define TONBREL_TESTS_SUPPORT_SCORE_NOTES_H_

#include <string_view>
#include <vector>

namespace tonbrel {

struct SoundingNote {
  int part;
  int onset;
  int length;
  int key;
  bool operator==(const SoundingNote&) const = default;
};

// The notes of tracks 1 to 3 of a well-formed file of 480 ticks a beat.
std::vector<SoundingNote> notes_of_midi_file(std::string_view bytes);

// The notes of parts P1 to P3, tied pieces joined, with divisions 1.
std::vector<SoundingNote> notes_of_musicxml(std::string_view document);

}  // namespace tonbrel

#endif  // TONBREL_TESTS_SUPPORT_SCORE_NOTES_H_
