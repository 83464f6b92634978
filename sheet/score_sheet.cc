/*
 * Writes one song's sheet straight to the OutputWriter: header, one section per part, footer. The
 * key signature is built once per sheet and handed to each part's step grid. Nothing is gathered
 * first, so the order of the calls is the order of the page.
 */
#include "sheet/score_sheet.h"

#include "bank/tempo.h"
#include "bank/words.h"
#include "sheet/step_grid.h"
#include "util/markup.h"

namespace tonbrel {

namespace {

constexpr std::size_t kNameWidth = 30;
constexpr char kCreditText[] = "Score sheet of a song bank file";

// Writes `text` with &, <, >, " and ' as references. None of the five can
// be the second byte of a Shift-JIS character, so no character is split.
void write_html_text(std::string_view text, OutputWriter& out) {
  // Each turn writes the plain run and then the reference, and drops both from the front: "a<b"
  // goes out as a, the reference for <, and, after the loop, b.
  for (std::size_t special = text.find_first_of(kMarkupCharacters);
       special != std::string_view::npos;
       special = text.find_first_of(kMarkupCharacters)) {
    out.write(text.substr(0, special));
    out.write(markup_reference(static_cast<unsigned char>(text[special])));
    text.remove_prefix(special + 1);
  }
  out.write(text);
}

// "<h3>", the label and ": ".
void write_label(std::string_view label, OutputWriter& out) {
  // The heading is left open; the caller writes the value and the closing tag.
  out.write("<h3>");
  out.write(label);
  out.write(": ");
}

// The name right-aligned in 30 bytes, counted before escaping.
void write_name_line(std::string_view name, OutputWriter& out) {
  write_label(kNameLabel, out);
  // The sizes are unsigned, so a name over 30 bytes must not reach the subtraction; a name of 4
  // bytes gets 26 blanks.
  out.write_blanks(name.size() < kNameWidth ? kNameWidth - name.size() : 0);
  write_html_text(name, out);
  out.write("</h3>\n");
}

void write_header(const SongRecord& song, OutputWriter& out) {
  write_name_line(song.name(), out);
  write_label(kTempoLabel, out);
  Tempo tempo = find_tempo(song.tempo_code());
  out.print("%d (%d BPM)</h3>\n", tempo.number, tempo.bpm);
  write_label(kToneLabel, out);
  // Only the sum of the selectors counts: -1 and 2 give the same tone as 0 and 1.
  out.write(tone_text(song.tone_selector_a() + song.tone_selector_b()));
  out.write("</h3>\n");
}

void write_footer(OutputWriter& out) {
  out.print("<div align=right>tonbrel Version %s<br>", TONBREL_VERSION);
  out.write(kCreditText);
  out.write("</div>\n");
}

}  // namespace

void write_part_section(const SongRecord& song, int part,
                        const KeySignature& key, OutputWriter& out) {
  out.write("<br><br>\n");
  out.write("<h3>");
  out.write(kPartLabel);
  // Parts count from 0 in the code and from 1 on the page.
  out.print(" %d:</h3><dl><dl>\n", part + 1);
  write_label(kVolumeLabel, out);
  out.write(volume_text(song.volume_code(part)));
  out.write("</h3>\n");
  out.write("<table border=0 cellspacing=0 cellpadding=0>\n");
  write_step_grid(song, part, key, out);
  out.write("</table></dl></dl>\n");
}

void write_score_sheet(const SongBank& bank, int song_index,
                       OutputWriter& out) {
  SongRecord song(bank, song_index);
  KeySignature key = build_key_signature(song);
  write_header(song, out);
  for (int part = 0; part < kPartCount; ++part) {
    write_part_section(song, part, key, out);
  }
  write_footer(out);
}

}  // namespace tonbrel
