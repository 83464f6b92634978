#include "sheet/score_sheet.h"

#include "sheet/step_grid.h"

namespace tonbrel {

namespace {

struct TempoRow {
  int code;
  int bpm;
};

// The tempo number of a row is its position, counted from 1.
constexpr TempoRow kTempoTable[] = {{18, 84},  {16, 94},  {14, 108},
                                    {12, 126}, {10, 150}, {8, 188}};
constexpr Tempo kUnknownTempo = {-1, 0};

constexpr std::string_view kToneTexts[] = {
    "\x82\x60",  // Ａ
    "\x82\x61",  // Ｂ
    "\x82\x62",  // Ｃ
};
constexpr std::string_view kVolumeTexts[] = {
    "\x82\x60 (\x8D\x82)",  // Ａ (高)
    "\x82\x61 (\x92\x86)",  // Ｂ (中)
    "\x82\x62 (\x8F\xAC)",  // Ｃ (小)
};
constexpr int kFirstVolumeCode = 1;
constexpr std::string_view kUnknownText = "\x81\x48";  // ？

constexpr std::size_t kNameWidth = 30;
constexpr char kCreditText[] = "Score sheet of a song bank file";

// Writes `text` with &, <, >, " and ' as entities. None of the five can be
// the second byte of a Shift-JIS character, so no character is split.
void write_html_text(std::string_view text, OutputWriter& out) {
  for (;;) {
    std::size_t special = text.find_first_of("&<>\"'");
    if (special == std::string_view::npos) break;
    out.write(text.substr(0, special));
    switch (text[special]) {
      case '&':
        out.write("&amp;");
        break;
      case '<':
        out.write("&lt;");
        break;
      case '>':
        out.write("&gt;");
        break;
      case '"':
        out.write("&quot;");
        break;
      default:
        out.write("&#39;");
        break;
    }
    text.remove_prefix(special + 1);
  }
  out.write(text);
}

// The name right-aligned in 30 bytes, counted before escaping.
void write_name_line(std::string_view name, OutputWriter& out) {
  out.write("<h3>\x8B\xC8\x96\xBC: ");  // 曲名
  out.write_blanks(name.size() < kNameWidth ? kNameWidth - name.size() : 0);
  write_html_text(name, out);
  out.write("</h3>\n");
}

void write_header(const SongRecord& song, OutputWriter& out) {
  write_name_line(song.name(), out);
  out.write("<h3>\x83\x65\x83\x93\x83\x7C: ");  // テンポ
  Tempo tempo = find_tempo(song.tempo_code());
  out.print("%d (%d BPM)</h3>\n", tempo.number, tempo.bpm);
  out.write("<h3>\x89\xB9\x90\x46: ");  // 音色
  out.write(tone_text(song.tone_selector_a() + song.tone_selector_b()));
  out.write("</h3>\n");
}

void write_footer(OutputWriter& out) {
  out.print("<div align=right>tonbrel Version %s<br>", kVersionText);
  out.write(kCreditText);
  out.write("</div>\n");
}

}  // namespace

Tempo find_tempo(int tempo_code) {
  int number = 1;
  for (const TempoRow& row : kTempoTable) {
    if (row.code == tempo_code) return Tempo{number, row.bpm};
    ++number;
  }
  return kUnknownTempo;
}

std::string_view tone_text(int selector_sum) {
  constexpr int kToneCount = sizeof(kToneTexts) / sizeof(kToneTexts[0]);
  bool known = selector_sum >= 0 && selector_sum < kToneCount;
  return known ? kToneTexts[selector_sum] : kUnknownText;
}

std::string_view volume_text(int volume_code) {
  constexpr int kVolumeCount = sizeof(kVolumeTexts) / sizeof(kVolumeTexts[0]);
  int slot = volume_code - kFirstVolumeCode;
  return slot >= 0 && slot < kVolumeCount ? kVolumeTexts[slot] : kUnknownText;
}

void write_part_section(const SongRecord& song, int part,
                        const KeySignature& key, OutputWriter& out) {
  out.write("<br><br>\n");
  out.print("<h3>\x83\x70\x81\x5B\x83\x67 %d:</h3><dl><dl>\n",  // パート
            part + 1);
  out.write("<h3>\x89\xB9\x97\xCA: ");  // 音量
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
