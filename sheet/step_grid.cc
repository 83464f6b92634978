#include "sheet/step_grid.h"

namespace tonbrel {

namespace {

constexpr int kGroupSize = 8;

// Span codes; any other value continues a note that began earlier.
constexpr std::uint8_t kNoteBeginsAndGoesOn = 0x80;
constexpr std::uint8_t kNoteBeginsAndEnds = 0xC0;
constexpr std::uint8_t kNoteEnds = 0x40;

constexpr std::uint8_t kRest = 0x00;

bool begins_note(StepWord step) {
  return step.span == kNoteBeginsAndGoesOn || step.span == kNoteBeginsAndEnds;
}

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
  out.write("<th rowspan=2 width=32 valign=bottom align=right><font size=5>");
  if (!begins_note(step)) {
    out.write("-</font></th><th width=16><font size=3>&nbsp;</font></th>");
  } else if (step.note == kRest) {
    out.write("\x81\xA0");  // □
    out.write("</font></th><th width=16><font size=3>&nbsp;</font></th>");
  } else {
    SpelledPitch pitch = spell_pitch(step.note, key);
    out.write(pitch.name);
    out.print(
        "</font></th><th width=16 valign=bottom align=left><font size=3>%d"
        "</font></th>",
        {pitch.octave});
  }
}

void write_accidental_cell(StepWord step, const KeySignature& key,
                           OutputWriter& out) {
  out.write("<th width=16 align=left><font size=3>");
  bool marked = step.note != kRest && begins_note(step);
  out.write(marked ? spell_pitch(step.note, key).accidental : "&nbsp;");
  out.write("</font></th>\n");
}

std::string_view duration_bar(std::uint8_t span) {
  switch (span) {
    case kNoteEnds:
      return "<hr width=40 size=4 noshade align=left>";
    case kNoteBeginsAndGoesOn:
      return "<hr width=40 size=4 noshade align=right>";
    case kNoteBeginsAndEnds:
      return "<hr width=32 size=4 noshade align=center>";
    default:
      return "<hr width=48 size=4 noshade align=center>";
  }
}

void write_bar_cell(StepWord step, int position, OutputWriter& out) {
  out.write("<th colspan=2 width=48 valign=top><font size=2>");
  out.write(duration_bar(step.span));
  out.print("%03d</font><br><br></th>\n", {position + 1});
}

void write_group(const SongRecord& song, int part, int first, int end,
                 const KeySignature& key, OutputWriter& out) {
  out.write("<tr>");
  for (int s = first; s < end; ++s) {
    write_name_cell(song.step(part, s), key, out);
  }
  out.write("</tr>\n<tr>");
  for (int s = first; s < end; ++s) {
    write_accidental_cell(song.step(part, s), key, out);
  }
  out.write("</tr>\n<tr>");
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
