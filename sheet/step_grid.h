// The step grid: the rows of one part's table. Steps are drawn in groups of
// eight, each group as three rows: note names with octaves, accidentals, and
// duration bars with step numbers. A group's rows stop at the first position
// past the step count or with the empty-step marker as its note byte. The
// third row of each group is left open; the table's closing line ends it.

#ifndef TONBREL_SHEET_STEP_GRID_H_
#define TONBREL_SHEET_STEP_GRID_H_

#include "bank/key_signature.h"
#include "bank/song_bank.h"
#include "util/output_writer.h"

namespace tonbrel {

// A step count above a part's 256 steps draws what 256 draws.
// REQUIRES: 0 <= part < kPartCount.
void write_step_grid(const SongRecord& song, int part, const KeySignature& key,
                     OutputWriter& out);

}  // namespace tonbrel

#endif  // TONBREL_SHEET_STEP_GRID_H_
