/*
 * Writes the index page in one pass, straight to the output: head, heading, one table row for each
 * slot of the bank, and tail. Song names go through write_bank_text and the file name through
 * write_utf8_text, as their encodings differ.
 */
#include "page/book_index.h"

#include "page/page_text.h"

namespace tonbrel {

namespace {

// The files of a song, by the suffix after its two-digit number.
struct SongFile {
  std::string_view suffix;
  std::string_view label;
};
constexpr SongFile kSongFiles[] = {{".html", "page"},
                                   {".sheet.html", "sheet"},
                                   {".mid", "MIDI"},
                                   {".musicxml", "MusicXML"}};

void write_song_row(const SongRecord& song, int k, OutputWriter& out) {
  bool empty = !has_steps(song);
  out.write(empty ? "<tr class=\"empty\">" : "<tr>");
  out.print("<td>%02d</td><td>", k);
  write_bank_text(song.name(), out);
  out.print("</td><td>%d</td><td>", song.step_count());
  if (empty) {
    out.write("empty");
  } else {
    for (const SongFile& file : kSongFiles) {
      // Comparing addresses finds the first link, which gets no space before it.
      if (&file != kSongFiles) out.write(" ");
      // The precision is passed because a string_view need not end in a null. Song 3 links to
      // 03.html, 03.sheet.html, 03.mid and 03.musicxml.
      out.print("<a href=\"%02d%.*s\">%.*s</a>", k,
                static_cast<int>(file.suffix.size()), file.suffix.data(),
                static_cast<int>(file.label.size()), file.label.data());
    }
  }
  out.write("</td></tr>\n");
}

}  // namespace

void write_book_index(const SongBank& bank, std::string_view bank_file_name,
                      OutputWriter& out) {
  // The empty title makes the head use the file name.
  write_page_head({}, bank_file_name, out);
  out.write("<h1>");
  write_utf8_text(bank_file_name, out);
  out.write(
      "</h1>\n<table class=\"songs\">\n<tr><th>No.</th><th>Name</th>"
      "<th>Steps</th><th>Files</th></tr>\n");
  for (int k = 0; k < kSongCount; ++k) {
    write_song_row(SongRecord(bank, k), k, out);
  }
  out.write("</table>\n");
  write_page_tail(out);
}

}  // namespace tonbrel
