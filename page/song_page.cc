#include "page/song_page.h"

#include <cstdio>

#include "bank/key_signature.h"
#include "bank/pitch.h"
#include "bank/step_marks.h"
#include "bank/tempo.h"
#include "bank/words.h"
#include "page/page_text.h"

namespace tonbrel {

namespace {

constexpr std::string_view kBarClasses[kBarKindCount] = {
    "ending", "beginning", "one-step", "continuing"};
constexpr std::string_view kAccidentalMarks[kAccidentalCount] = {"", "#", "b"};

constexpr std::string_view kLegend =
    "<p class=\"legend\">\xE2\x96\xA1 a rest; - the note goes on; the bar "
    "under a step: at the right, a note begins; at the left, it ends; short "
    "in the middle, a one-step note; the whole width, it goes on. The tempo "
    "is its number in the tempo table (1 to 6, -1 for none) and its beats a "
    "minute; the tone is the letter of the tone selectors.</p>\n";

void write_label(std::string_view label, OutputWriter& out) {
  write_bank_text(label, out);
  out.write(": ");
}

void write_header(const SongRecord& song, OutputWriter& out) {
  out.write("<h1>");
  write_bank_text(song.name(), out);
  out.write("</h1>\n<p class=\"song\">");
  write_label(kTempoLabel, out);
  Tempo tempo = find_tempo(song.tempo_code());
  out.print("%d (%d BPM), ", tempo.number, tempo.bpm);
  write_label(kToneLabel, out);
  write_bank_text(tone_text(song.tone_selector_a() + song.tone_selector_b()),
                  out);
  out.write("</p>\n");
}

void write_name_cell(StepWord step, OutputWriter& out) {
  out.write("<td>");
  if (!span_begins_note(step.span)) {
    out.write("-");
  } else if (step.note == kRestNote) {
    write_bank_text(kRestMark, out);
  } else {
    write_bank_text(kNoteNames[note_number_of(step.note)], out);
    out.print("<sub>%d</sub>", octave_of(step.note));
  }
  out.write("</td>");
}

void write_accidental_cell(StepWord step, const KeySignature& key,
                           OutputWriter& out) {
  out.write("<td>");
  if (shows_accidental(step.note, step.span)) {
    int accidental = static_cast<int>(spell_pitch(step.note, key).accidental);
    out.write(kAccidentalMarks[accidental]);
  }
  out.write("</td>");
}

void write_bar_cell(StepWord step, int position, OutputWriter& out) {
  out.write("<td><hr class=\"");
  out.write(kBarClasses[bar_kind_of(step.span)]);
  out.print("\">%03d</td>", position + 1);
}

// The steps that the group from `first` draws.
int group_count(const SongRecord& song, int part, int first, int step_count) {
  int end = group_end(first, step_count);
  int s = first;
  while (s < end && !ends_group(song.step(part, s).note)) ++s;
  return s - first;
}

void write_group(const SongRecord& song, int part, int first, int count,
                 const KeySignature& key, OutputWriter& out) {
  out.write("<table>\n<tr class=\"names\">");
  for (int s = first; s < first + count; ++s) {
    write_name_cell(song.step(part, s), out);
  }
  out.write("</tr>\n<tr class=\"accidentals\">");
  for (int s = first; s < first + count; ++s) {
    write_accidental_cell(song.step(part, s), key, out);
  }
  out.write("</tr>\n<tr class=\"bars\">");
  for (int s = first; s < first + count; ++s) {
    write_bar_cell(song.step(part, s), s, out);
  }
  out.write("</tr>\n</table>\n");
}

void write_part(const SongRecord& song, int part, const KeySignature& key,
                OutputWriter& out) {
  out.write("<section>\n<h2>");
  write_bank_text(kPartLabel, out);
  out.print(" %d</h2>\n<p>", part + 1);
  write_label(kVolumeLabel, out);
  write_bank_text(volume_text(song.volume_code(part)), out);
  out.write("</p>\n<div class=\"groups\">\n");
  int step_count = bounded_step_count(song);
  for (int first = 0; first < step_count; first += kGroupSize) {
    int count = group_count(song, part, first, step_count);
    if (count > 0) write_group(song, part, first, count, key, out);
  }
  out.write("</div>\n</section>\n");
}

}  // namespace

void write_song_page(const SongBank& bank, int song_index, OutputWriter& out) {
  SongRecord song(bank, song_index);
  char number[sizeof("Song 19")];
  std::snprintf(number, sizeof(number), "Song %d", song_index);
  write_page_head(song.name(), number, out);
  write_header(song, out);
  KeySignature key = build_key_signature(song);
  for (int part = 0; part < kPartCount; ++part) {
    write_part(song, part, key, out);
  }
  out.write(kLegend);
  write_page_tail(out);
}

}  // namespace tonbrel
