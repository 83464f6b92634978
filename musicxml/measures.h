// The measures of one part of a song, in 4/4 time with one step a quarter
// note. The part's notes and the rests between them are split at the bar
// lines and the pieces of a note tied; the last bar is filled with rests,
// and a part that plays no step is one bar of rests. A note is spelled as
// the sheet spells it, and shows an accidental where its alteration
// differs from the one that holds for its letter and octave in the bar:
// the key signature's, or the last accidental shown in the bar. The first
// piece of a note carries its solfege syllable as a lyric. The first
// measure states the divisions, the key, the time, the clef, the part's
// dynamics and, in part 1, the tempo.

#ifndef TONBREL_MUSICXML_MEASURES_H_
#define TONBREL_MUSICXML_MEASURES_H_

#include <cstddef>

#include "bank/key_signature.h"
#include "bank/song_bank.h"
#include "musicxml/document_text.h"
#include "musicxml/measure_texts.h"

namespace tonbrel {

// At most measure_texts::kLargestMeasuresSize bytes.
// REQUIRES: 0 <= part < kPartCount.
void write_measures(const SongRecord& song, int part, const KeySignature& key,
                    DocumentText& out);

}  // namespace tonbrel

#endif  // TONBREL_MUSICXML_MEASURES_H_
