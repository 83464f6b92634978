#include "sheet/step_grid.h"

#include <algorithm>

#include "sheet/step_cells.h"

namespace tonbrel {

namespace {

using namespace step_cells;

constexpr int kGroupSize = 8;
constexpr auto kGroupStart = crlf_text<16>({"<tr>"});
constexpr auto kRowBreak = crlf_text<16>({"</tr>\n<tr>"});

const AccidentalCell& accidental_cell_of(StepWord step,
                                         const KeySignature& key) {
  bool marked = step.note != kRestNote && span_begins_note(step.span);
  Accidental accidental =
      marked ? spell_pitch(step.note, key).accidental : Accidental::None;
  return kAccidentalCells[static_cast<int>(accidental)];
}

BarKind bar_kind_of(std::uint8_t span) {
  switch (span) {
    case kNoteEnds:
      return kEndingBar;
    case kNoteBeginsAndGoesOn:
      return kBeginningBar;
    case kNoteBeginsAndEnds:
      return kOneStepBar;
    default:
      return kContinuingBar;
  }
}

// The three cells of each drawn step of a group, chosen in one walk that
// stops at a position past the step count or at an empty step.
struct GroupCells {
  int count = 0;
  const NameCell* names[kGroupSize];
  const AccidentalCell* accidentals[kGroupSize];
  const BarCell* bars[kGroupSize];
};

GroupCells choose_cells(SongRecord song, int part, int first, int step_count,
                        const KeySignature& key) {
  GroupCells cells;
  int end = std::min(first + kGroupSize, step_count + 1);
  for (int s = first; s < end; ++s, ++cells.count) {
    StepWord step = song.step(part, s);
    if (step.note == kEmptyStepMarker) break;
    cells.names[cells.count] = span_begins_note(step.span)
                                   ? &kBeginningCells.by_note[step.note]
                                   : &kContinuingCell;
    cells.accidentals[cells.count] = &accidental_cell_of(step, key);
    cells.bars[cells.count] =
        &kBarCells.by_kind_and_number[bar_kind_of(step.span)][s + 1];
  }
  return cells;
}

void write_group(SongRecord song, int part, int first, int step_count,
                 const KeySignature& key, OutputWriter& out) {
  GroupCells cells = choose_cells(song, part, first, step_count, key);
  write_text(kGroupStart, out);
  write_texts<kGroupSize>(cells.names, cells.count, out);
  write_text(kRowBreak, out);
  write_texts<kGroupSize>(cells.accidentals, cells.count, out);
  write_text(kRowBreak, out);
  write_texts<kGroupSize>(cells.bars, cells.count, out);
}

}  // namespace

void write_step_grid(const SongRecord& song, int part, const KeySignature& key,
                     OutputWriter& out) {
  int step_count = bounded_step_count(song);
  for (int first = 0; first < step_count; first += kGroupSize) {
    write_group(song, part, first, step_count, key, out);
  }
}

}  // namespace tonbrel
