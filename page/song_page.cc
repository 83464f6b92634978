#include "page/song_page.h"

#include <cstdio>

#include "bank/key_signature.h"
#include "bank/pitch.h"
#include "bank/step_marks.h"
#include "bank/tempo.h"
#include "bank/words.h"
#include "page/page_text.h"
#include "page/step_texts.h"

namespace tonbrel {

namespace {

using namespace step_texts;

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

// The three cells of each step of a group, chosen in one walk that stops
// where the group ends.
struct GroupCells {
  int count = 0;
  const NameText* names[kGroupSize];
  const AccidentalText* accidentals[kGroupSize];
  const BarText* bars[kGroupSize];
};

GroupCells choose_cells(const SongRecord& song, int part, int first,
                        int step_count, const KeySignature& key) {
  GroupCells cells;
  cells.count = for_each_group_step(
      song, part, first, step_count, [&](StepWord step, int position) {
        int i = position - first;
        cells.names[i] = span_begins_note(step.span)
                             ? &kNameTexts.by_note[step.note]
                             : &kGoesOnText;
        Accidental accidental = shows_accidental(step.note, step.span)
                                    ? spell_pitch(step.note, key).accidental
                                    : Accidental::None;
        cells.accidentals[i] = &kAccidentalTexts[static_cast<int>(accidental)];
        cells.bars[i] =
            &kBarTexts.by_kind_and_number[bar_kind_of(step.span)][position + 1];
      });
  return cells;
}

void write_group(const SongRecord& song, int part, int first, int step_count,
                 const KeySignature& key, OutputWriter& out) {
  GroupCells cells = choose_cells(song, part, first, step_count, key);
  if (cells.count == 0) return;
  out.write("<table>\n<tr class=\"names\">");
  write_texts<kGroupSize>(cells.names, cells.count, out);
  out.write("</tr>\n<tr class=\"accidentals\">");
  write_texts<kGroupSize>(cells.accidentals, cells.count, out);
  out.write("</tr>\n<tr class=\"bars\">");
  write_texts<kGroupSize>(cells.bars, cells.count, out);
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
    write_group(song, part, first, step_count, key, out);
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
  out.write("<p class=\"legend\">");
  out.write(kSheetLegend);
  out.write("</p>\n");
  write_page_tail(out);
}

}  // namespace tonbrel
