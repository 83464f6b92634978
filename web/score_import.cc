// The page's import of a score into a slot, by the reader and the mapping
// that tonbrel-import runs, so that the bank is the very bytes that the
// program gives for the same file and options. The page copies the file
// into the score room and the options' texts (the lines, then the
// measures, as the program's --lines and --measures take them) into the
// option room, then imports; the import's warnings are an output of their
// own, a line each.

#include <cstdio>
#include <cstring>
#include <string_view>

#include "reader/score_file.h"
#include "reader/song_import.h"
#include "web/web_core.h"

namespace tonbrel {
namespace {

constexpr std::size_t kOptionRoomSize = 2 * kMeasureNumberRoom + 64;
constexpr std::string_view kBadLines =
    "the lines are one to three numbers from 1, as 1,3";
constexpr std::string_view kBadMeasures =
    "the measures are two measure numbers, as 12-24";

char score_room[kLargestScore];
char option_room[kOptionRoomSize];
ImportWorkspace workspace;
ImportReport report;

// The option text of `size` bytes at `at` in the option room, ended with
// a NUL in `text`; false where it does not fit.
bool option_text(std::size_t at, int size, char (&text)[kOptionRoomSize + 1]) {
  if (size < 0 || at + static_cast<std::size_t>(size) > kOptionRoomSize) {
    return false;
  }
  std::memcpy(text, option_room + at, static_cast<std::size_t>(size));
  text[size] = '\0';
  return true;
}

// The options from the option room, or the size of why they are refused.
int read_options(int lines_size, int measures_size, ImportOptions& options) {
  char text[kOptionRoomSize + 1];
  if (!option_text(0, lines_size, text) ||
      (text[0] != '\0' && !parse_import_lines(text, options))) {
    return web::set_output(kBadLines);
  }
  if (!option_text(static_cast<std::size_t>(lines_size), measures_size, text) ||
      (text[0] != '\0' && !parse_import_measures(text, options))) {
    return web::set_output(kBadMeasures);
  }
  return 0;
}

// "measure 3: ..." where the problem is in a measure, as the program says it.
int problem_output(const Problem& problem) {
  OutputWriter& out = web::begin_text();
  write_problem(problem, out);
  return web::end_text(out);
}

}  // namespace
}  // namespace tonbrel

using namespace tonbrel;

TONBREL_EXPORT(tonbrel_score_room) char* tonbrel_score_room() {
  return score_room;
}

TONBREL_EXPORT(tonbrel_score_room_size) int tonbrel_score_room_size() {
  return static_cast<int>(kLargestScore);
}

TONBREL_EXPORT(tonbrel_option_room) char* tonbrel_option_room() {
  return option_room;
}

TONBREL_EXPORT(tonbrel_option_room_size) int tonbrel_option_room_size() {
  return static_cast<int>(kOptionRoomSize);
}

// Imports the file of `size` bytes (in the score room where it fits) into
// the song. Returns 0 when the song was written, else the size of the
// output that says why, and the bank stays as it was.
TONBREL_EXPORT(tonbrel_import_score)
int tonbrel_import_score(int song, int size, int strict, int lines_size,
                         int measures_size) {
  if (!web::is_song(song) || size < 0) {
    return web::set_output(web::kNoSuchSong);
  }
  if (static_cast<std::size_t>(size) > kLargestScore) {
    return web::set_output(kScoreTooLarge);
  }
  ImportOptions options;
  options.strict = strict != 0;
  int refusal = read_options(lines_size, measures_size, options);
  if (refusal != 0) return refusal;
  std::string_view bytes(score_room, static_cast<std::size_t>(size));
  Problem problem = read_score_file(bytes, options, 0, workspace);
  if (!problem.ok()) return problem_output(problem);
  import_song(workspace.score, options, web::open_bank(), song, workspace,
              report);
  if (!report.problem.ok()) return problem_output(report.problem);
  return 0;
}

// The last import's warnings, a line each.
TONBREL_EXPORT(tonbrel_write_import_warnings)
int tonbrel_write_import_warnings() {
  OutputWriter& out = web::begin_text();
  for (int i = 0; i < report.warning_count; ++i) {
    out.write(report.warnings[i]);
    out.write("\n");
  }
  return web::end_text(out);
}
