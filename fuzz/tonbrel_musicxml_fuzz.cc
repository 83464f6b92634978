// Fuzzes a whole run of tonbrel-musicxml through run_tonbrel_musicxml, with
// the input of fuzz_input.h: any output failure but "never" makes the
// file's sink fail; the flags' bit 0 makes standard output a terminal,
// which the program writes to all the same, and bit 1 makes the close of
// the bank fail. Every run gives the message that its cause calls for and
// leaves no descriptor open; every score that a run writes must be
// well-formed XML (expat), hold no CR byte, and sound the notes of the
// MIDI file of the same song.

#include <expat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank_format.h"
#include "cli/song_number.h"
#include "cli/tonbrel_musicxml.h"
#include "fuzz/fuzz_input.h"
#include "midi/song_file.h"
#include "tests/support/score_notes.h"
#include "tests/support/test_support.h"
#include "util/output_writer.h"

namespace {

using tonbrel::check;

struct Capture {
  std::string bytes;
  int calls = 0;
  bool fails = false;

  static tonbrel::Problem take(void* context, const char* bytes,
                               std::size_t size) {
    auto* self = static_cast<Capture*>(context);
    ++self->calls;
    if (self->fails) return tonbrel::system_problem(ENOSPC);
    self->bytes.assign(bytes, size);
    return {};
  }
};

Capture file_capture;
std::string err_text;

tonbrel::Problem take_err(void*, const char* bytes, std::size_t size) {
  err_text.append(bytes, size);
  return {};
}

bool is_well_formed(const std::string& document) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  bool parsed =
      XML_Parse(parser, document.data(), static_cast<int>(document.size()),
                XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return parsed;
}

constexpr std::string_view kWriteError =
    "tonbrel-musicxml: write error: No space left on device\r\n";

// The notes of the MIDI file of the song that the run wrote.
std::vector<tonbrel::SoundingNote> midi_notes(const tonbrel::FuzzRun& run) {
  static tonbrel::SongBank bank;
  static tonbrel::MidiBytes file;
  tonbrel::BankLoadResult load = tonbrel::load_song_bank(run.argv[2], bank);
  check(load.error == tonbrel::BankLoadError::None, "the bank loads again");
  tonbrel::close_file(load.file);
  file.clear();
  int song = tonbrel::leading_song_number(run.argv[1]);
  tonbrel::build_song_file(tonbrel::SongRecord(bank, song), file);
  return tonbrel::notes_of_midi_file(file.bytes());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tonbrel::make_fuzz_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static tonbrel::FuzzRun run;
  run = tonbrel::FuzzRun();
  if (!tonbrel::read_fuzz_input(data, size, "tonbrel-musicxml", run)) {
    return 0;
  }
  if (tonbrel::asks_for_help(run)) return 0;
  file_capture = Capture();
  file_capture.fails = run.output_fails_at != tonbrel::kOutputNeverFails;
  err_text.clear();
  bool close_fails = run.flags & 2;
  std::string expected =
      tonbrel::file_program_message(run, "tonbrel-musicxml", nullptr);
  bool refused = !expected.empty();
  if (!refused && file_capture.fails) expected = kWriteError;
  int lowest_before = tonbrel::lowest_free_descriptor();

  tonbrel::OutputWriter err(take_err, nullptr);
  tonbrel::FileOutput out = {Capture::take, &file_capture,
                             (run.flags & 1) != 0};
  tonbrel::ExitStatus status = tonbrel::run_tonbrel_musicxml(
      run.argc, run.argv, out, err,
      close_fails ? tonbrel::failing_close : tonbrel::close_file);
  check(tonbrel::lowest_free_descriptor() == lowest_before,
        "a run leaves no descriptor open");
  check(err_text == expected, "the message is the one its cause calls for");
  if (refused) {
    check(status == tonbrel::ExitStatus::Failure, "a refused run fails");
    check(file_capture.calls == 0, "a refused run never calls the sink");
    return 0;
  }
  check(file_capture.calls == 1, "a score is handed over once");
  if (file_capture.fails) {
    check(status == tonbrel::ExitStatus::Failure, "a failed write fails");
    return 0;
  }
  check(status == (close_fails ? tonbrel::ExitStatus::CloseFailed
                               : tonbrel::ExitStatus::Success),
        "a score is written, with -1 when the close fails");
  check(is_well_formed(file_capture.bytes), "the score is well-formed XML");
  check(file_capture.bytes.find('\r') == std::string::npos,
        "the score holds no CR");
  check(tonbrel::notes_of_musicxml(file_capture.bytes) == midi_notes(run),
        "the score sounds the MIDI file's notes");
  return 0;
}
