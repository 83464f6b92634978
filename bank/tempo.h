// The tempo of a song. Its tempo code is looked up in the tempo table,
// searched from the first row down; a row gives the tempo number (its place
// in the table, from 1) and the beats a minute. One step is one beat. A
// code that is not in the table has tempo number -1 and plays at 120 beats
// a minute.

#ifndef TONBREL_BANK_TEMPO_H_
#define TONBREL_BANK_TEMPO_H_

namespace tonbrel {

struct TempoRow {
  int code;
  int bpm;
};

inline constexpr int kTempoRowCount = 6;
inline constexpr TempoRow kTempoTable[kTempoRowCount] = {
    {18, 84}, {16, 94}, {14, 108}, {12, 126}, {10, 150}, {8, 188}};
inline constexpr int kUnknownTempoBpm = 120;

struct Tempo {
  int number;  // 1 to 6, or -1 for a code not in the tempo table
  int bpm;     // 0 for a code not in the tempo table
};

Tempo find_tempo(int tempo_code);

// The beats a minute that the song plays at: the table's, or 120.
int playing_bpm(int tempo_code);

// The row of the table nearest to `beats_per_minute` by ratio, and that
// ratio, the larger over the smaller (1 when it is the row's own).
// REQUIRES: beats_per_minute > 0.
struct NearestTempo {
  TempoRow row;
  double ratio;
};
NearestTempo nearest_tempo(double beats_per_minute);

// A speed within this fraction of a row's is the row's: a MIDI file's
// tempo holds whole microseconds a beat, so 84 a minute is 83.99997.
inline constexpr double kSameTempoFraction = 1e-4;

// True where `beats_per_minute` is a row's, within kSameTempoFraction.
bool is_table_tempo(double beats_per_minute);

// True where `beats_per_minute` is slower than the slowest row's.
bool is_below_table(double beats_per_minute);

}  // namespace tonbrel

#endif  // TONBREL_BANK_TEMPO_H_
