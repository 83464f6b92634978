#include "reader/midi_grid.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <string_view>

#include "util/decimal.h"

namespace tonbrel {

namespace {

constexpr std::int64_t kQuartersAWhole = 4;
constexpr std::int64_t kThirtySecondsAQuarter = 8;
constexpr std::int64_t kSixteenthsAQuarter = 4;
// An end that moves by less than a tenth of a step is a notation
// program's shortening, not a move.
constexpr std::int64_t kUncountedEndMove = 10;
constexpr std::int64_t kNoOnset = std::numeric_limits<std::int64_t>::max();

std::int64_t nearest(std::int64_t time, std::int64_t grid) {
  return (time + grid / 2) / grid * grid;
}

// The longest value that divides every onset and the track's end.
std::int64_t common_onset(const Score& score, std::int64_t track_end) {
  std::int64_t common = track_end;
  for (int i = 0; i < score.note_count; ++i) {
    common = common_divisor(common, score.notes[i].onset);
  }
  return common;
}

// The grid that onsets move to, or 0 where they keep their places: the
// one asked for, else a 16th where `common` is no grid of a 32nd or
// longer.
std::int64_t onset_grid(const Score& score, std::int64_t common,
                        int grid_per_whole) {
  std::int64_t quarter = score.units_per_quarter;
  if (grid_per_whole != 0) return kQuartersAWhole * quarter / grid_per_whole;
  bool on_a_grid = common == 0 || common * kThirtySecondsAQuarter >= quarter;
  return on_a_grid ? 0 : quarter / kSixteenthsAQuarter;
}

// By line, then onset; a file of one line a track is in that order.
void sort_notes(Score& score) {
  auto earlier = [](const ScoreNote& a, const ScoreNote& b) {
    return a.line != b.line ? a.line < b.line : a.onset < b.onset;
  };
  ScoreNote* end = score.notes + score.note_count;
  if (!std::is_sorted(score.notes, end, earlier)) {
    std::sort(score.notes, end, earlier);
  }
}

// Each onset on `grid`, with how far it moved.
// REQUIRES: grid != 0.
void move_onsets(Score& score, std::int64_t grid, std::int64_t* moves) {
  for (int i = 0; i < score.note_count; ++i) {
    ScoreNote& note = score.notes[i];
    std::int64_t onset = nearest(note.onset, grid);
    moves[i] = std::abs(onset - note.onset);
    note.onset = onset;
  }
}

// Each line's notes, from its last: a chord's notes marked, and each
// note's end at the latest on the next onset of its line after its own.
void cut_line_notes(Score& score) {
  std::int64_t next = kNoOnset;  // after the onset of the note at hand
  for (int i = score.note_count - 1; i >= 0; --i) {
    ScoreNote& note = score.notes[i];
    note.duration = std::min(note.duration, next);
    bool line_goes_on = i > 0 && (&note - 1)->line == note.line;
    note.chord = line_goes_on && (&note - 1)->onset == note.onset;
    // What comes after the note before it.
    if (!line_goes_on) {
      next = kNoOnset;
    } else if (!note.chord) {
      next = note.onset;
    }
  }
}

bool ends_near_steps(const Score& score, std::int64_t step) {
  for (int i = 0; i < score.note_count; ++i) {
    std::int64_t end = score.notes[i].duration;
    if (std::abs(nearest(end, step) - end) * kUncountedEndMove >= step) {
      return false;
    }
  }
  return true;
}

// `common`, the longest value that divides every onset and the track's
// end, halved while a note's end lies farther than a tenth of it from a
// step (a rest after a note), down to the grid or a 32nd.
std::int64_t song_step(const Score& score, std::int64_t common,
                       std::int64_t grid) {
  std::int64_t step = common;
  if (step == 0) return score.units_per_quarter;
  std::int64_t finest =
      grid != 0 ? grid : score.units_per_quarter / kThirtySecondsAQuarter;
  while (step % 2 == 0 && step / 2 >= finest && !ends_near_steps(score, step)) {
    step /= 2;
  }
  return step;
}

// Each end at the nearest step, one step after its onset at the soonest,
// and the notes that moved counted: an onset that moved (where onsets
// moved at all), or an end that moved by a tenth of a step or more; and
// the score's length, to its last end at the least.
GridMoves end_notes(Score& score, std::int64_t step,
                    const std::int64_t* onset_moves) {
  GridMoves moves = {0, 0};
  std::int64_t length = score.length;  // a local, which no note aliases
  for (int i = 0; i < score.note_count; ++i) {
    ScoreNote& note = score.notes[i];
    std::int64_t end = note.duration;
    std::int64_t moved = std::max(nearest(end, step), note.onset + step);
    std::int64_t end_move = std::abs(moved - end);
    if (end_move * kUncountedEndMove < step) end_move = 0;
    std::int64_t move =
        onset_moves != nullptr ? std::max(onset_moves[i], end_move) : end_move;
    if (move > 0) ++moves.count, moves.largest = std::max(moves.largest, move);
    note.duration = moved - note.onset;
    length = std::max(length, moved);
  }
  score.length = length;
  return moves;
}

// "12": a measure's number.
void write_count(int count, char (&text)[kMeasureNumberRoom]) {
  static_assert(kLargestNumberSize < kMeasureNumberRoom);
  char digits[kLargestNumberSize];
  std::string_view number = decimal_text(count, digits);
  number.copy(text, number.size());
  text[number.size()] = '\0';
}

}  // namespace

GridMoves place_notes_on_grid(Score& score, MidiMemory& memory,
                              std::int64_t track_end, int grid_per_whole,
                              bool in_line_order) {
  std::int64_t common = common_onset(score, track_end);
  std::int64_t grid = onset_grid(score, common, grid_per_whole);
  if (!in_line_order) sort_notes(score);
  if (grid != 0) {
    move_onsets(score, grid, memory.onset_moves);
    track_end = nearest(track_end, grid);
    common = common_onset(score, track_end);
  }
  cut_line_notes(score);
  std::int64_t step = song_step(score, common, grid);
  score.length = nearest(track_end, step);
  return end_notes(score, step, grid != 0 ? memory.onset_moves : nullptr);
}

void build_measures(Score& score, MidiMemory& memory) {
  TimeSignature* signatures = memory.signatures;
  int count = memory.signature_count;
  // In time order, and in file order at one time, so that the last wins.
  for (int i = 1; i < count; ++i) {
    auto later = [](std::int64_t at, const TimeSignature& signature) {
      return at < signature.at;
    };
    TimeSignature* to =
        std::upper_bound(signatures, signatures + i, signatures[i].at, later);
    std::rotate(to, signatures + i, signatures + i + 1);
  }
  std::int64_t quarter = score.units_per_quarter;
  std::int64_t length = kQuartersAWhole * quarter;
  score.measure_count = 0;
  for (std::int64_t at = 0; at < score.length;) {
    for (; count > 0 && signatures->at <= at; ++signatures, --count) {
      length = signatures->numerator * kQuartersAWhole * quarter /
               signatures->denominator;
    }
    std::int64_t end = std::min(at + length, score.length);
    if (count > 0) end = std::min(end, signatures->at);
    if (score.measure_count + 1 == kMostScoreMeasures) end = score.length;
    ScoreMeasure& measure = score.measures[score.measure_count++];
    write_count(score.measure_count, measure.number);
    measure.start = at;
    measure.end = end;
    measure.implicit = false;
    at = end;
  }
}

}  // namespace tonbrel
