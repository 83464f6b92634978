/*
 * Finds a row of the tempo table by exact code or by closest speed. A code's miss is number -1,
 * which playing_bpm turns into the default speed.
 */
#include "bank/tempo.h"

namespace tonbrel {

Tempo find_tempo(int tempo_code) {
  for (int row = 0; row < kTempoRowCount; ++row) {
    if (kTempoTable[row].code == tempo_code) {
      return Tempo{row + 1, kTempoTable[row].bpm};
    }
  }
  return Tempo{-1, 0};
}

int playing_bpm(int tempo_code) {
  Tempo tempo = find_tempo(tempo_code);
  return tempo.number > 0 ? tempo.bpm : kUnknownTempoBpm;
}

NearestTempo nearest_tempo(double beats_per_minute) {
  NearestTempo nearest = {kTempoTable[0], 0};
  for (const TempoRow& row : kTempoTable) {
    double ratio = row.bpm > beats_per_minute ? row.bpm / beats_per_minute
                                              : beats_per_minute / row.bpm;
    // Ratio 0 means no row was measured yet, as a real ratio is at least 1. Of two equal ratios
    // the earlier, slower row stays.
    if (nearest.ratio == 0 || ratio < nearest.ratio) nearest = {row, ratio};
  }
  return nearest;
}

bool is_table_tempo(double beats_per_minute) {
  return nearest_tempo(beats_per_minute).ratio <= 1 + kSameTempoFraction;
}

bool is_below_table(double beats_per_minute) {
  return beats_per_minute < kTempoTable[0].bpm * (1 - kSameTempoFraction);
}

}  // namespace tonbrel
