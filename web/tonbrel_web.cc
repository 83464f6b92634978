// The core as the web page calls it: a small C interface over the same
// functions that the programs run. The page copies a file's first bytes
// into the bank room and opens them; a bank that opens replaces the open
// one, and a file that is no bank leaves it as it was. Every write function
// makes one output, which the page reads through tonbrel_output() before it
// asks for the next, and returns its size. Nothing here allocates.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "bank/key_signature.h"
#include "bank/part_notes.h"
#include "bank/song_bank.h"
#include "bank/volume.h"
#include "list/song_list.h"
#include "midi/song_file.h"
#include "musicxml/score_document.h"
#include "page/song_page.h"
#include "sheet/score_sheet.h"
#include "util/output_writer.h"
#include "web/web_core.h"

namespace tonbrel {
namespace {

// No text that a song or the list gives is larger.
constexpr std::size_t kTextCapacity = 1024 * 1024;

// A played note as the page reads it: five 32-bit numbers.
struct WebNote {
  std::int32_t part;
  std::int32_t onset;   // in steps
  std::int32_t length;  // in steps
  std::int32_t key;     // the MIDI key number
  std::int32_t velocity;
};

SongBank bank;
SongBank bank_room;
char text[kTextCapacity];
std::size_t text_size = 0;
MidiBytes midi_file;
DocumentText score_document;
WebNote notes[kPartCount * kStepsPerPart];
PartNotes part_notes;
std::string_view output;

Problem text_sink(void*, const char* bytes, std::size_t size) {
  std::memcpy(text + text_size, bytes, size);
  text_size += size;
  return {};
}

OutputWriter crlf_writer(text_sink, nullptr);
OutputWriter lf_writer(text_sink, nullptr, OutputWriter::LineEnds::Lf);

OutputWriter& start_text(OutputWriter& writer) {
  text_size = 0;
  return writer;
}

}  // namespace

namespace web {

SongBank& open_bank() { return bank; }

int set_output(std::string_view bytes) {
  output = bytes;
  return static_cast<int>(bytes.size());
}

OutputWriter& begin_text() { return start_text(lf_writer); }

int end_text(OutputWriter& writer) {
  writer.flush();
  output = {text, text_size};
  return static_cast<int>(text_size);
}

}  // namespace web
}  // namespace tonbrel

using namespace tonbrel;
using namespace tonbrel::web;

// Where the page puts the first bytes of a file: room for one bank.
TONBREL_EXPORT(tonbrel_bank_room) unsigned char* tonbrel_bank_room() {
  return bank_room.image;
}

TONBREL_EXPORT(tonbrel_song_count) int tonbrel_song_count() {
  return kSongCount;
}

TONBREL_EXPORT(tonbrel_bank_size) int tonbrel_bank_size() {
  return static_cast<int>(kBankSize);
}

// Whether the `size` bytes in the bank room are a bank: 1 or 0.
TONBREL_EXPORT(tonbrel_is_bank) int tonbrel_is_bank(int size) {
  return size >= static_cast<int>(kBankSize) && has_bank_signature(bank_room);
}

// Opens the `size` bytes in the bank room. Returns 0 when they are a bank,
// which is then the open bank; otherwise the size of the output, the
// programs' message, and the open bank stays as it was.
TONBREL_EXPORT(tonbrel_open_bank) int tonbrel_open_bank(int size) {
  if (!tonbrel_is_bank(size)) return set_output(kInvalidDataText);
  open_bank() = bank_room;
  return 0;
}

// The song's stored step count, or 0 for a number that names no song.
TONBREL_EXPORT(tonbrel_step_count) int tonbrel_step_count(int song) {
  return is_song(song) ? SongRecord(open_bank(), song).step_count() : 0;
}

// The steps that the song's sheet draws and its parts play.
TONBREL_EXPORT(tonbrel_played_steps) int tonbrel_played_steps(int song) {
  return is_song(song) ? bounded_step_count(SongRecord(open_bank(), song)) : 0;
}

TONBREL_EXPORT(tonbrel_microseconds_per_step)
std::uint32_t tonbrel_microseconds_per_step(int song) {
  int tempo_code =
      is_song(song) ? SongRecord(open_bank(), song).tempo_code() : 0;
  return microseconds_per_beat(tempo_code);
}

TONBREL_EXPORT(tonbrel_output) const char* tonbrel_output() {
  return output.data();
}

// What the marks of a sheet mean, in UTF-8.
TONBREL_EXPORT(tonbrel_write_legend) int tonbrel_write_legend() {
  return set_output(kSheetLegend);
}

// The song's name in UTF-8, as the UTF-8 list writes it.
TONBREL_EXPORT(tonbrel_write_song_name) int tonbrel_write_song_name(int song) {
  if (!is_song(song)) return set_output({});
  OutputWriter& out = start_text(lf_writer);
  write_utf8_song_name(SongRecord(open_bank(), song).name(), out);
  return end_text(out);
}

TONBREL_EXPORT(tonbrel_write_utf8_list) int tonbrel_write_utf8_list() {
  OutputWriter& out = start_text(lf_writer);
  write_utf8_song_list(open_bank(), out);
  return end_text(out);
}

// The sheet exactly as `tonbrel N` writes it.
TONBREL_EXPORT(tonbrel_write_sheet) int tonbrel_write_sheet(int song) {
  if (!is_song(song)) return set_output({});
  OutputWriter& out = start_text(crlf_writer);
  write_score_sheet(open_bank(), song, out);
  return end_text(out);
}

// The printable page, as a songbook holds it.
TONBREL_EXPORT(tonbrel_write_page) int tonbrel_write_page(int song) {
  if (!is_song(song)) return set_output({});
  OutputWriter& out = start_text(lf_writer);
  write_song_page(open_bank(), song, out);
  return end_text(out);
}

// The song as the page's own view shows it: the printable page's layout,
// with no word of the bank's own.
TONBREL_EXPORT(tonbrel_write_view) int tonbrel_write_view(int song) {
  if (!is_song(song)) return set_output({});
  OutputWriter& out = start_text(lf_writer);
  write_song_view(open_bank(), song, out);
  return end_text(out);
}

// One part of that view, as it writes it.
TONBREL_EXPORT(tonbrel_write_part_view)
int tonbrel_write_part_view(int song, int part) {
  if (!is_song(song) || part < 0 || part >= kPartCount) return set_output({});
  OutputWriter& out = start_text(lf_writer);
  write_part_view(open_bank(), song, part, out);
  return end_text(out);
}

// The MIDI file exactly as `tonbrel-midi N` writes it.
TONBREL_EXPORT(tonbrel_write_midi) int tonbrel_write_midi(int song) {
  if (!is_song(song)) return set_output({});
  midi_file.clear();
  build_song_file(SongRecord(open_bank(), song), midi_file);
  return set_output(midi_file.bytes());
}

// The score exactly as `tonbrel-musicxml N` writes it.
TONBREL_EXPORT(tonbrel_write_score) int tonbrel_write_score(int song) {
  if (!is_song(song)) return set_output({});
  score_document.clear();
  build_score_document(SongRecord(open_bank(), song), score_document);
  return set_output(score_document.bytes());
}

// The notes that the song's MIDI file plays, part by part, each in time
// order; returns how many there are.
TONBREL_EXPORT(tonbrel_write_notes) int tonbrel_write_notes(int song) {
  if (!is_song(song)) return set_output({});
  SongRecord record(open_bank(), song);
  KeySignature key = build_key_signature(record);
  int count = 0;
  for (int part = 0; part < kPartCount; ++part) {
    find_part_notes(record, part, key, part_notes);
    int velocity = velocity_of(record.volume_code(part));
    for (int i = 0; i < part_notes.count; ++i) {
      const PlayedNote& note = part_notes.notes[i];
      notes[count++] = {part, note.onset, note.length, note.key, velocity};
    }
  }
  set_output({reinterpret_cast<const char*>(notes), count * sizeof(WebNote)});
  return count;
}
