// Fuzzes a whole run of tonbrel-musicxml through run_tonbrel_musicxml, with
// the input of fuzz_input.h: any output failure but "never" makes the
// file's sink fail, and the low bit of the flags makes standard output a
// terminal, which the program writes to all the same. Every score that a
// run writes must be well-formed XML (expat), hold no CR byte, and sound
// the notes of the MIDI file of the same song.

#include <expat.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/song_number.h"
#include "cli/tonbrel_musicxml.h"
#include "fuzz/fuzz_input.h"
#include "midi/song_file.h"
#include "tests/support/score_notes.h"
#include "util/output_writer.h"

namespace {

using tonbrel::check;

struct Capture {
  std::string bytes;
  int calls = 0;
  bool fails = false;

  static int take(void* context, const char* bytes, std::size_t size) {
    auto* self = static_cast<Capture*>(context);
    ++self->calls;
    if (self->fails) return ENOSPC;
    self->bytes.assign(bytes, size);
    return 0;
  }
};

Capture file_capture;
std::string err_text;

int take_err(void*, const char* bytes, std::size_t size) {
  err_text.append(bytes, size);
  return 0;
}

bool is_well_formed(const std::string& document) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  bool parsed =
      XML_Parse(parser, document.data(), static_cast<int>(document.size()),
                XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return parsed;
}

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
  file_capture = Capture();
  file_capture.fails = run.output_fails_at != tonbrel::kOutputNeverFails;
  err_text.clear();

  tonbrel::OutputWriter err(take_err, nullptr);
  tonbrel::FileOutput out = {Capture::take, &file_capture,
                             (run.flags & 1) != 0};
  tonbrel::ExitStatus status = tonbrel::run_tonbrel_musicxml(
      run.argc, run.argv, out, err, tonbrel::close_file);
  check(err_text.empty() || err_text.ends_with("\r\n"),
        "every message ends with CR LF");
  check(err_text.empty() || err_text.starts_with("tonbrel-musicxml: ") ||
            err_text.starts_with("usage: tonbrel-musicxml "),
        "every message names the program");
  if (status == tonbrel::ExitStatus::Failure) {
    check(!err_text.empty(), "a failure says why");
    check(file_capture.bytes.empty(), "a failed run writes no score");
    return 0;
  }
  check(status == tonbrel::ExitStatus::Success, "the close of a file holds");
  check(file_capture.calls == 1 && !file_capture.fails,
        "a score is handed over once");
  check(err_text.empty(), "a written score needs no message");
  check(is_well_formed(file_capture.bytes), "the score is well-formed XML");
  check(file_capture.bytes.find('\r') == std::string::npos,
        "the score holds no CR");
  check(tonbrel::notes_of_musicxml(file_capture.bytes) == midi_notes(run),
        "the score sounds the MIDI file's notes");
  return 0;
}
