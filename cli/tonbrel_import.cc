/*
 * Parses the command line into a request, reads the score into a static workspace and then puts
 * the song into a bank. The score is read before the bank is opened, so a bad score ends the run
 * early. import_into does the import for both kinds of run: update_bank is given it as a callback
 * for the bank file, and a dry run calls it on an empty bank in memory and then prints a summary.
 * The workspace, the bank room and the last report are shared statics, so a process can do one run
 * at a time.
 */
#include "cli/tonbrel_import.h"

#include "bank/record_writer.h"
#include "bank/song_bank.h"
#include "bank/tempo.h"
#include "cli/bank_update.h"
#include "cli/messages.h"
#include "cli/song_number.h"
#include "list/song_list.h"
#include "reader/library_revisions.h"
#include "reader/score_file.h"
#include "reader/song_import.h"
#include "util/file_replace.h"
#include "util/platform.h"

namespace tonbrel {

namespace {

constexpr char kProgram[] = "tonbrel-import";
constexpr char kUsage[] =
    "usage: tonbrel-import [options] song_No score_file melbank_file\n";
constexpr char kHelp[] =
    "The score is a MusicXML document, a compressed .mxl or a Standard\n"
    "MIDI File.\n"
    "  --lines N,M,...   the score's lines (voices of staves of parts, in\n"
    "                    score order from 1) that become the bank's parts\n"
    "                    (without it, the first three with pitched notes)\n"
    "  --top-note        keep the highest note of each chord, unwarned\n"
    "  --nearest-tempo   take the tempo table's nearest tempo, unwarned\n"
    "  --strict          refuse a score that does not fit as it is: more\n"
    "                    than three lines, chords, a tempo off the table\n"
    "  --measures A-B    the measures numbered A to B (and a pickup before\n"
    "                    A); without it, all that fit\n"
    "  --grid 1/N        a MIDI file's notes move to the nearest 1/N note\n"
    "                    (N: 8, 12, 16, 24 or 32); without it, to a 16th\n"
    "                    where they keep no grid of a 32nd\n"
    "  --dry-run         say what the song would hold, and write nothing\n"
    "  --break-links     replace a bank of several hard links, so that the\n"
    "                    other links keep the old bytes\n"
    "  -h, --help        print this and exit\n"
    "  --version         print the program's version and exit\n";

// SongNumber is kept apart from Usage because its message gives the range of songs instead of the
// usage line.
enum class Parse { Run, Help, Version, Usage, SongNumber };

// The paths point into argv and are no copies, so argv must outlive the request.
struct ImportRequest {
  ImportOptions options;
  int grid;  // notes a whole, or 0
  bool break_links;
  bool dry_run;
  int song;
  const char* score_path;
  const char* bank_path;
};

// The run's workspace, bank file and writers, in static storage rather
// than on the stack.
ImportWorkspace workspace;
BankRoom bank_room;
// The writers take the addresses of these two handles, so the handles must live as long as the
// writers do.
int standard_output = kStandardOutput;
int standard_error = kStandardError;
OutputWriter standard_output_writer(file_sink, &standard_output);
OutputWriter standard_error_writer(file_sink, &standard_error);

// Options end at the first argument without a leading "-", so "-1" given as a song number counts
// as an unknown option. Help and version win as soon as they are met, whatever follows, but a bad
// option before them gives Usage.
Parse parse_request(int argc, const char* const* argv, ImportRequest& request) {
  request = ImportRequest{};
  int at = 1;
  for (; at < argc && argv[at][0] == '-'; ++at) {
    std::string_view option = argv[at];
    if (option == "-h" || option == "--help") return Parse::Help;
    if (option == "--version") return Parse::Version;
    if (option == "--top-note") {
      request.options.top_note = true;
    } else if (option == "--nearest-tempo") {
      request.options.nearest_tempo = true;
    } else if (option == "--break-links") {
      request.break_links = true;
    } else if (option == "--strict") {
      request.options.strict = true;
    } else if (option == "--dry-run") {
      request.dry_run = true;
    } else if (option == "--lines" && at + 1 < argc &&
               parse_import_lines(argv[at + 1], request.options)) {
      // Steps over the option's value; the loop's own ++at steps over the option. A missing or
      // refused value does not get here but falls through to Usage.
      ++at;
    } else if (option == "--grid" && at + 1 < argc &&
               parse_import_grid(argv[at + 1], request.grid)) {
      ++at;
    } else if (option == "--measures" && at + 1 < argc &&
               parse_import_measures(argv[at + 1], request.options)) {
      ++at;
    } else {
      return Parse::Usage;
    }
  }
  // Exactly three arguments must remain: for "tonbrel-import --top-note 3 a.mid b.bank", argc is 5
  // and `at` is 2.
  if (argc - at != 3) return Parse::Usage;
  // Text that is no song number and a number of kSongCount or more get the same answer, before
  // either file is opened.
  if (!is_song_number(argv[at]) ||
      leading_song_number(argv[at]) >= kSongCount) {
    return Parse::SongNumber;
  }
  request.song = leading_song_number(argv[at]);
  request.score_path = argv[at + 1];
  request.bank_path = argv[at + 2];
  return Parse::Run;
}

// The score file as it was read.
char score_file[kLargestScore + 1];

// Reads the score, and again, keeping only the notes that the import
// takes, where they did not all fit the first time.
ExitStatus read_the_score(const ImportRequest& request, OutputWriter& err) {
  const char* path = request.score_path;
  int file = -1;
  Problem problem = open_for_reading(path, file);
  if (!problem.ok()) return report_problem_at(kProgram, path, problem, err);
  std::size_t size = 0;
  // The buffer has one byte more than the largest score, so a larger file shows by filling it,
  // without being read to its end.
  problem = read_fully(file, score_file, sizeof(score_file), size);
  // Closed before the result is looked at, so that a failed read leaves no open file either.
  close_file(file);
  if (problem.ok()) {
    problem = read_score_file({score_file, size}, request.options, request.grid,
                              workspace);
  }
  if (problem.ok()) return ExitStatus::Success;
  return report_problem_at(kProgram, path, problem, err);
}

// Filled by import_song and read by write_summary, which therefore may run only after an import
// that succeeded.
ImportReport import;

// The song into the bank read under the lock, with its warnings.
ExitStatus import_into(const void* context, SongBank& into, OutputWriter& err) {
  // The void pointer fits the callback that update_bank takes; both callers must pass the address
  // of an ImportRequest for this cast to hold.
  const ImportRequest& request = *static_cast<const ImportRequest*>(context);
  import_song(workspace.score, request.options, into, request.song, workspace,
              import);
  // A refused import returns before the warnings, so the user reads one message and no notes on
  // changes that were not kept.
  if (!import.problem.ok()) {
    return report_problem_at(kProgram, request.score_path, import.problem, err);
  }
  for (int i = 0; i < import.warning_count; ++i) {
    for (std::string_view piece :
         {kProgram, ": warning: ", request.score_path, ": "}) {
      err.write(piece);
    }
    err.write(import.warnings[i]);
    err.write("\n");
  }
  return ExitStatus::Success;
}

// What the song would hold: its name, step, steps, tempo and lines.
void write_summary(const SongBank& into, int song, OutputWriter& out) {
  const ImportSummary& summary = import.summary;
  out.write("name: ");
  write_utf8_song_name(SongRecord(into, song).name(), out);
  out.print("\nstep: %lld", summary.step_quarters);
  // One quarter prints as "step: 1 quarter", and 1 over 4 as "step: 1/4 quarter".
  if (summary.step_parts != 1) out.print("/%lld", summary.step_parts);
  out.print(" quarter\nsteps: %d\ntempo code: %d (%d steps a minute)\n",
            summary.step_count, summary.tempo_code,
            playing_bpm(summary.tempo_code));
  for (int part = 0; part < summary.line_count; ++part) {
    char name[kLineNameRoom];
    write_line_name(workspace.score, summary.lines[part], name);
    out.print("part %d: line %d, ", part + 1, summary.line_numbers[part]);
    out.write(name);
    out.write("\n");
  }
}

// The import into a new bank in memory, with its warnings and what the
// song would hold; the bank's file is not touched.
ExitStatus dry_run(const ImportRequest& request, OutputWriter& out,
                   OutputWriter& err) {
  make_empty_bank(bank_room.bank);
  ExitStatus status = import_into(&request, bank_room.bank, err);
  if (status == ExitStatus::Success) {
    write_summary(bank_room.bank, request.song, out);
  }
  return status;
}

ExitStatus import_into_bank(const ImportRequest& request, OutputWriter& err,
                            FlushFolder flush) {
  BankUpdate update = {kProgram, request.bank_path, request.break_links, true,
                       flush};
  return update_bank(update, import_into, &request, bank_room, err);
}

}  // namespace

ExitStatus run_tonbrel_import(int argc, const char* const* argv,
                              OutputWriter& out, OutputWriter& err,
                              FlushFolder flush) {
  ImportRequest request;
  // Failure is the start value, so the two branches that only write a message need not set it.
  ExitStatus status = ExitStatus::Failure;
  switch (parse_request(argc, argv, request)) {
    case Parse::Help:
      out.write(kUsage);
      out.write(kHelp);
      for (std::string_view piece : {"It carries expat ", kExpatRevision,
                                     " and zlib ", kZlibRevision, ".\n"}) {
        out.write(piece);
      }
      // The writer may hold text back, so the flush tells whether it was written; a failure shows
      // in the status alone.
      status = out.flush().ok() ? ExitStatus::Success : ExitStatus::Failure;
      break;
    case Parse::Version:
      status = write_version(kProgram, out);
      break;
    case Parse::Usage:
      err.write(kUsage);
      break;
    case Parse::SongNumber:
      report_song_number_range(kProgram, err);
      break;
    case Parse::Run:
      status = read_the_score(request, err);
      if (status == ExitStatus::Success) {
        status = request.dry_run ? dry_run(request, out, err)
                                 : import_into_bank(request, err, flush);
      }
      break;
  }
  // All paths get here, since each case breaks instead of returning; text still held by a writer
  // goes out now.
  out.flush();
  err.flush();
  return status;
}

int tonbrel_import_main(int argc, char** argv, FlushFolder flush) {
  // Comes before the first write: a text-mode stream on Windows would put its own \r before each
  // \n.
  use_binary_standard_streams();
  return static_cast<int>(run_tonbrel_import(argc, argv, standard_output_writer,
                                             standard_error_writer, flush));
}

}  // namespace tonbrel
