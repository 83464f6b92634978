#include "sheet/step_grid.h"

#include <algorithm>

#include "bank/step_marks.h"
#include "sheet/step_cells.h"

namespace tonbrel {

namespace {

using namespace step_cells;

constexpr auto kGroupStart = crlf_text<16>({"<tr>"});
constexpr auto kRowBreak = crlf_text<16>({"</tr>\n<tr>"});

// The bits of a note byte that its accidental depends on.
constexpr std::uint8_t kSpelledBits = kNoteNumberMask | kSharpBit | kFlatBit;

// The row-2 cell of a step that begins a note, by the note byte's spelled
// bits in the song's key. A rest spells no accidental, so slot 0 also
// serves a step that begins no note.
struct AccidentalCellsOfKey {
  const AccidentalCell* by_spelled_bits[kSpelledBits + 1];
};

AccidentalCellsOfKey accidental_cells_of(const KeySignature& key) {
  AccidentalCellsOfKey cells;
  for (int bits = 0; bits <= kSpelledBits; ++bits) {
    auto note = static_cast<std::uint8_t>(bits);
    Accidental accidental = spell_pitch(note, key).accidental;
    cells.by_spelled_bits[bits] =
        &kAccidentalCells[static_cast<int>(accidental)];
  }
  return cells;
}

// The bar kind of every span byte, looked up rather than tested.
struct BarKinds {
  consteval BarKinds() {
    for (int span = 0; span < kSpanByteCount; ++span) {
      by_span[span] = bar_kind_of(static_cast<std::uint8_t>(span));
    }
  }
  BarKind by_span[kSpanByteCount];
};
inline constexpr BarKinds kBarKinds;

// The three cells of each drawn step of a group, chosen in one walk that
// stops at a position past the step count or at an empty step.
struct GroupCells {
  int count = 0;
  const NameCell* names[kGroupSize];
  const AccidentalCell* accidentals[kGroupSize];
  const BarCell* bars[kGroupSize];
};

GroupCells choose_cells(SongRecord song, int part, int first, int step_count,
                        const AccidentalCellsOfKey& accidentals) {
  GroupCells cells;
  cells.count = for_each_group_step(
      song, part, first, step_count, [&](StepWord step, int position) {
        int i = position - first;
        bool begins = span_begins_note(step.span);
        cells.names[i] =
            begins ? &kBeginningCells.by_note[step.note] : &kContinuingCell;
        cells.accidentals[i] =
            accidentals.by_spelled_bits[begins ? step.note & kSpelledBits : 0];
        cells.bars[i] =
            &kBarCells.by_kind_and_number[kBarKinds.by_span[step.span]]
                                         [position + 1];
      });
  return cells;
}

void write_group(SongRecord song, int part, int first, int step_count,
                 const AccidentalCellsOfKey& accidentals, OutputWriter& out) {
  GroupCells cells = choose_cells(song, part, first, step_count, accidentals);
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
  AccidentalCellsOfKey accidentals = accidental_cells_of(key);
  for (int first = 0; first < step_count; first += kGroupSize) {
    write_group(song, part, first, step_count, accidentals, out);
  }
}

}  // namespace tonbrel
