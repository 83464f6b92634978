/*
 * Lays out the parts of a song in groups of kGroupSize steps, with a name, an accidental and a bar
 * for each step. choose_cells picks pointers into a table of ready texts, and a PartForm pairs
 * that table with the function that writes a group, as table rows or as a box. The printable page
 * and the view fragments both run through write_part, so a change there shows in both. The key
 * signature is built once per call and handed down.
 */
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

void write_song_line(const SongRecord& song, OutputWriter& out) {
  out.write("<p class=\"song\">");
  write_label(kTempoLabel, out);
  // A code without a tempo is still written, as number -1 and 0 BPM.
  Tempo tempo = find_tempo(song.tempo_code());
  out.print("%d (%d BPM), ", tempo.number, tempo.bpm);
  write_label(kToneLabel, out);
  // The tone is looked up by the sum of the two selectors, so 1 and 0 give the same letter as 0
  // and 1.
  write_bank_text(tone_text(song.tone_selector_a() + song.tone_selector_b()),
                  out);
  out.write("</p>\n");
}

// The three cells of each step of a group, chosen in one walk that stops
// where the group ends.
struct GroupCells {
  // Only the first count entries of each array are set; the rest hold no valid pointer and must
  // not be read.
  int count = 0;
  const NameText* names[kGroupSize];
  const AccidentalText* accidentals[kGroupSize];
  const BarText* bars[kGroupSize];
};

// The cells point into texts, which must outlive them.
GroupCells choose_cells(const SongRecord& song, int part, int first,
                        int step_count, const KeySignature& key,
                        const StepTexts& texts) {
  GroupCells cells;
  cells.count = for_each_group_step(
      song, part, first, step_count, [&](StepWord step, int position) {
        // Positions count from the start of the part, so the second group, with first at 8, puts
        // step 8 in cell 0.
        int i = position - first;
        cells.names[i] = span_begins_note(step.span) ? &texts.names[step.note]
                                                     : &texts.goes_on;
        // The key has a say in the spelling only. Whether a sign is shown depends on the note and
        // its span, so a si flat keeps its b even in a key that has that flat.
        Accidental accidental = shows_accidental(step.note, step.span)
                                    ? spell_pitch(step.note, key).accidental
                                    : Accidental::None;
        cells.accidentals[i] = &texts.accidentals[static_cast<int>(accidental)];
        // The bar texts are indexed by the number they show, which starts at 1: position 0 takes
        // the text with 001.
        cells.bars[i] = &texts.bars[bar_kind_of(step.span)][position + 1];
      });
  return cells;
}

// A group as a table of three rows: names, accidentals and bars.
void write_table_group(const GroupCells& cells, OutputWriter& out) {
  out.write("<table>\n<tr class=\"names\">");
  write_texts<kGroupSize>(cells.names, cells.count, out);
  out.write("</tr>\n<tr class=\"accidentals\">");
  write_texts<kGroupSize>(cells.accidentals, cells.count, out);
  out.write("</tr>\n<tr class=\"bars\">");
  write_texts<kGroupSize>(cells.bars, cells.count, out);
  out.write("</tr>\n</table>\n");
}

// A group as one box of cells, each step's three in turn.
void write_box_group(const GroupCells& cells, OutputWriter& out) {
  out.write("<div>");
  for (int i = 0; i < cells.count; ++i) {
    write_text(*cells.names[i], out);
    write_text(*cells.accidentals[i], out);
    write_text(*cells.bars[i], out);
  }
  out.write("</div>\n");
}

// What differs between the printable page and the web page's view.
struct PartForm {
  const StepTexts& texts;
  std::string_view heading_open;
  std::string_view heading_close;
  void (*write_group)(const GroupCells& cells, OutputWriter& out);
};

// The texts and the writer of a form belong together: the box texts bring their own span elements,
// and write_box_group adds only the box around them.
constexpr PartForm kPagePart = {kTableTexts, "<h2>", "</h2>",
                                write_table_group};
constexpr PartForm kViewPart = {kBoxTexts, "<h3>", "</h3>", write_box_group};

void write_part(const SongRecord& song, int part, const KeySignature& key,
                const PartForm& form, OutputWriter& out) {
  out.write("<section>\n");
  out.write(form.heading_open);
  write_bank_text(kPartLabel, out);
  out.print(" %d", part + 1);
  out.write(form.heading_close);
  out.write("\n<p>");
  write_label(kVolumeLabel, out);
  write_bank_text(volume_text(song.volume_code(part)), out);
  out.write("</p>\n<div class=\"groups\">\n");
  int step_count = bounded_step_count(song);
  for (int first = 0; first < step_count; first += kGroupSize) {
    GroupCells cells =
        choose_cells(song, part, first, step_count, key, form.texts);
    // A part can end before the song's step count does. With 9 steps and a part of 5, the group at
    // 0 has five cells and the group at 8 has none, and no empty group is written.
    if (cells.count > 0) form.write_group(cells, out);
  }
  out.write("</div>\n</section>\n");
}

void write_parts(const SongRecord& song, const PartForm& form,
                 OutputWriter& out) {
  KeySignature key = build_key_signature(song);
  for (int part = 0; part < kPartCount; ++part) {
    write_part(song, part, key, form, out);
  }
}

}  // namespace

void write_song_page(const SongBank& bank, int song_index, OutputWriter& out) {
  SongRecord song(bank, song_index);
  // The array fits the longest number, two digits, with its final null. The text serves as the
  // page title when the song has no name.
  char number[sizeof("Song 19")];
  std::snprintf(number, sizeof(number), "Song %d", song_index);
  write_page_head(song.name(), number, out);
  out.write("<h1>");
  write_bank_text(song.name(), out);
  out.write("</h1>\n");
  write_song_line(song, out);
  write_parts(song, kPagePart, out);
  out.write("<p class=\"legend\">");
  out.write(kSheetLegend);
  out.write("</p>\n");
  write_page_tail(out);
}

void write_song_view(const SongBank& bank, int song_index, OutputWriter& out) {
  SongRecord song(bank, song_index);
  write_song_line(song, out);
  write_parts(song, kViewPart, out);
}

void write_part_view(const SongBank& bank, int song_index, int part,
                     OutputWriter& out) {
  SongRecord song(bank, song_index);
  write_part(song, part, build_key_signature(song), kViewPart, out);
}

}  // namespace tonbrel
