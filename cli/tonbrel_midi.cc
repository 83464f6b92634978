/*
 * Turns one song of a bank into a Standard MIDI File by handing a table of texts and one builder
 * function to the run shared through cli/file_program.h.
 */
#include "cli/tonbrel_midi.h"

#include "midi/song_file.h"

namespace tonbrel {

namespace {

// In static storage rather than on the stack.
MidiBytes file;

// The view points into the static `file`, so it lasts until the next call; clearing first keeps
// out the bytes of an earlier song.
std::string_view build_midi_file(const SongRecord& song) {
  file.clear();
  build_song_file(song, file);
  return file.bytes();
}

constexpr FileProgram kTonbrelMidi = {
    "tonbrel-midi",
    "usage: tonbrel-midi song_No melbank_file\n",
    "Writes song song_No (0 to 19) of the bank as a Standard MIDI File on\n"
    "standard output, which must not be a terminal.\n",
    "tonbrel-midi: standard output is a terminal; redirect it to a file\n",
    build_midi_file,
};

}  // namespace

ExitStatus run_tonbrel_midi(int argc, const char* const* argv,
                            const FileOutput& out, OutputWriter& err,
                            CloseFunction close_bank) {
  return run_file_program(kTonbrelMidi, argc, argv, out, err, close_bank);
}

int tonbrel_midi_main(int argc, char** argv, CloseFunction close_bank) {
  return file_program_main(kTonbrelMidi, argc, argv, close_bank);
}

}  // namespace tonbrel
