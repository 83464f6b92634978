/*
 * Reads a score's bytes into the caller's workspace as MIDI, archive or plain XML, and turns
 * option texts into values. read_score_file may run read_once twice, and the choice in work.score
 * tells each run which notes to keep.
 */
#include "reader/score_file.h"

#include <cstdio>
#include <cstring>

#include "reader/midi_file.h"
#include "reader/score_archive.h"
#include "reader/score_reader.h"
#include "util/ascii.h"

namespace tonbrel {

namespace {

// The score's bytes, and how far the reader has taken them.
struct ScoreBytes {
  std::string_view bytes;
  // Never more than the size of the bytes, so the subtraction below cannot wrap.
  std::size_t given;
};

// Hands on the next bytes, up to the room given: 10 bytes into a room of 4 go as 4, 4, 2 and then
// 0.
long give_score_chunk(void* context, char* bytes, std::size_t size, Problem&) {
  ScoreBytes& score_bytes = *static_cast<ScoreBytes*>(context);
  std::size_t left = score_bytes.bytes.size() - score_bytes.given;
  std::size_t count = left < size ? left : size;
  std::memcpy(bytes, score_bytes.bytes.data() + score_bytes.given, count);
  score_bytes.given += count;
  return static_cast<long>(count);
}

// One reading of the bytes, keeping the notes that the score's choice says.
Problem read_once(std::string_view bytes, const ImportOptions& options,
                  int grid, ImportWorkspace& work) {
  // Made anew for each reading, so the second starts at the first byte again.
  ScoreBytes source = {bytes, 0};
  if (is_midi_file(bytes)) {
    MidiReading reading = {grid, options.strict};
    return read_midi_file(bytes, reading, work.score, work.midi);
  }
  return is_score_archive(bytes)
             ? read_score_archive(bytes, work.score, work.xml, work.archive)
             : read_score(give_score_chunk, &source, work.score, work.xml);
}

}  // namespace

Problem read_score_file(std::string_view bytes, const ImportOptions& options,
                        int grid, ImportWorkspace& work) {
  if (bytes.size() > kLargestScore) return refusal(kScoreTooLarge);
  // A choice left by an earlier import would filter the first reading.
  work.score.choice = NoteChoice{};
  Problem problem = read_once(bytes, options, grid, work);
  NoteChoice choice;
  if (problem.ok() && plan_second_reading(work.score, options, work, choice)) {
    work.score.choice = choice;
    problem = read_once(bytes, options, grid, work);
  }
  return problem;
}

bool parse_import_lines(const char* text, ImportOptions& options) {
  options.line_count = 0;
  while (options.line_count < kPartCount) {
    if (!is_ascii_digit(*text)) return false;
    int number = 0;
    // Stops once the number passes kMostScoreLines, before it can overflow; a digit left over then
    // fails the comma test.
    while (is_ascii_digit(*text) && number < kMostScoreLines + 1) {
      number = number * 10 + (*text++ - '0');
    }
    options.lines[options.line_count++] = number;
    if (*text == '\0') return true;
    if (*text++ != ',') return false;
  }
  // A comma followed the last number there is room for.
  return false;
}

bool parse_import_measures(const char* text, ImportOptions& options) {
  // The first dash divides the text, so "1-2-3" gives "1" and "2-3". Options are written only
  // after both lengths pass.
  const char* dash = std::strchr(text, '-');
  if (dash == nullptr || dash == text || dash[1] == '\0') return false;
  std::size_t first = static_cast<std::size_t>(dash - text);
  std::size_t last = std::strlen(dash + 1);
  if (first >= kMeasureNumberRoom || last >= kMeasureNumberRoom) return false;
  std::memcpy(options.first_measure, text, first);
  options.first_measure[first] = '\0';
  std::memcpy(options.last_measure, dash + 1, last + 1);
  return true;
}

bool parse_import_grid(std::string_view text, int& grid) {
  for (int notes : {8, 12, 16, 24, 32}) {
    char name[8];
    std::snprintf(name, sizeof(name), "1/%d", notes);
    // Only the exact spelling matches; otherwise `grid` keeps its value.
    if (text == name) return grid = notes, true;
  }
  return false;
}

}  // namespace tonbrel
