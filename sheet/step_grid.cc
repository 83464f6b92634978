#include "sheet/step_grid.h"

namespace tonbrel {

namespace {

constexpr int kGroupSize = 8;
constexpr int kStepNumberDigits = 3;

constexpr FixedText kGroupStart("<tr>");
constexpr FixedText kRowBreak("</tr>\n<tr>");

constexpr FixedText kNameCellStart(
    "<th rowspan=2 width=32 valign=bottom align=right><font size=5>");
constexpr FixedText kOctaveCellStart(
    "</font></th><th width=16 valign=bottom align=left><font size=3>");
constexpr FixedText kOctaveCellEnd("</font></th>");
constexpr FixedText kRestName("\x81\xA0");  // □
constexpr FixedText kContinuingName("-");
constexpr FixedText kEmptyOctaveCell(
    "</font></th><th width=16><font size=3>&nbsp;</font></th>");

constexpr FixedText kAccidentalCellStart(
    "<th width=16 align=left><font size=3>");
constexpr FixedText kAccidentalCellEnd("</font></th>\n");
constexpr FixedText kNoAccidental("&nbsp;");

constexpr FixedText kBarCellStart(
    "<th colspan=2 width=48 valign=top><font size=2>");
constexpr FixedText kEndingBar("<hr width=40 size=4 noshade align=left>");
constexpr FixedText kBeginningBar("<hr width=40 size=4 noshade align=right>");
constexpr FixedText kOneStepBar("<hr width=32 size=4 noshade align=center>");
constexpr FixedText kContinuingBar("<hr width=48 size=4 noshade align=center>");
constexpr FixedText kBarCellEnd("</font><br><br></th>\n");

// Whole runs of cell text, joined once when compiled, so that a step takes
// few copies: the row-1 cell up to its octave digit for each note number,
// the octave digit and the rest of the cell for each octave, whole row-1
// cells for rests and continuing steps, and each bar with its cell's start.
constexpr std::size_t kJoinedRoom = 96;
using JoinedText = FixedText<kJoinedRoom>;

struct JoinedCells {
  consteval JoinedCells() {
    for (int n = 0; n < kNoteNumberSlots; ++n) {
      note_up_to_octave[n] = join_texts<kJoinedRoom>(
          {kNameCellStart, note_name(n), kOctaveCellStart});
    }
    for (int octave = kLowestOctave; octave <= kHighestOctave; ++octave) {
      const char digit[] = {static_cast<char>('0' + octave), '\0'};
      octave_to_end[octave] =
          join_texts<kJoinedRoom>({FixedText(digit), kOctaveCellEnd});
    }
    rest =
        join_texts<kJoinedRoom>({kNameCellStart, kRestName, kEmptyOctaveCell});
    continuing = join_texts<kJoinedRoom>(
        {kNameCellStart, kContinuingName, kEmptyOctaveCell});
    ending_bar = join_texts<kJoinedRoom>({kBarCellStart, kEndingBar});
    beginning_bar = join_texts<kJoinedRoom>({kBarCellStart, kBeginningBar});
    one_step_bar = join_texts<kJoinedRoom>({kBarCellStart, kOneStepBar});
    continuing_bar = join_texts<kJoinedRoom>({kBarCellStart, kContinuingBar});
  }

  JoinedText note_up_to_octave[kNoteNumberSlots];
  JoinedText octave_to_end[kHighestOctave + 1];
  JoinedText rest;
  JoinedText continuing;
  JoinedText ending_bar;
  JoinedText beginning_bar;
  JoinedText one_step_bar;
  JoinedText continuing_bar;
};

constexpr JoinedCells kCells;

bool begins_note(StepWord step) { return span_begins_note(step.span); }

// The first position of the group at `first` that is not drawn.
int drawn_end(const SongRecord& song, int part, int first, int step_count) {
  int position = first;
  while (position < first + kGroupSize && position <= step_count &&
         song.step(part, position).note != kEmptyStepMarker) {
    ++position;
  }
  return position;
}

void write_name_cell(StepWord step, const KeySignature& key,
                     OutputWriter& out) {
  if (!begins_note(step)) {
    out.write(kCells.continuing);
  } else if (step.note == kRestNote) {
    out.write(kCells.rest);
  } else {
    SpelledPitch pitch = spell_pitch(step.note, key);
    out.write(kCells.note_up_to_octave[pitch.note_number]);
    out.write(kCells.octave_to_end[pitch.octave]);
  }
}

void write_accidental_cell(StepWord step, const KeySignature& key,
                           OutputWriter& out) {
  out.write(kAccidentalCellStart);
  bool marked = step.note != kRestNote && begins_note(step);
  out.write(marked ? spell_pitch(step.note, key).accidental
                   : CrLfText(kNoAccidental));
  out.write(kAccidentalCellEnd);
}

CrLfText bar_cell_start(std::uint8_t span) {
  switch (span) {
    case kNoteEnds:
      return kCells.ending_bar;
    case kNoteBeginsAndGoesOn:
      return kCells.beginning_bar;
    case kNoteBeginsAndEnds:
      return kCells.one_step_bar;
    default:
      return kCells.continuing_bar;
  }
}

void write_bar_cell(StepWord step, int position, OutputWriter& out) {
  out.write(bar_cell_start(step.span));
  out.write_zero_filled(position + 1, kStepNumberDigits);
  out.write(kBarCellEnd);
}

void write_group(const SongRecord& song, int part, int first, int end,
                 const KeySignature& key, OutputWriter& out) {
  out.write(kGroupStart);
  for (int s = first; s < end; ++s) {
    write_name_cell(song.step(part, s), key, out);
  }
  out.write(kRowBreak);
  for (int s = first; s < end; ++s) {
    write_accidental_cell(song.step(part, s), key, out);
  }
  out.write(kRowBreak);
  for (int s = first; s < end; ++s) {
    write_bar_cell(song.step(part, s), s, out);
  }
}

}  // namespace

void write_step_grid(const SongRecord& song, int part, const KeySignature& key,
                     OutputWriter& out) {
  int step_count = song.step_count();
  if (step_count > kStepsPerPart) step_count = kStepsPerPart;
  for (int first = 0; first < step_count; first += kGroupSize) {
    int end = drawn_end(song, part, first, step_count);
    write_group(song, part, first, end, key, out);
  }
}

}  // namespace tonbrel
