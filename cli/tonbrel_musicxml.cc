/*
 * Describes the MusicXML program in a constant table, whose build function turns a song into score
 * bytes, and both entry points hand that table to the shared file-program code.
 */
#include "cli/tonbrel_musicxml.h"

#include "musicxml/score_document.h"

namespace tonbrel {

namespace {

// In static storage rather than on the stack.
DocumentText document;

std::string_view build_musicxml_file(const SongRecord& song) {
  document.clear();
  build_score_document(song, document);
  // The view points into the static buffer, so it holds only until the next call clears it.
  return document.bytes();
}

constexpr FileProgram kTonbrelMusicXml = {
    "tonbrel-musicxml",
    "usage: tonbrel-musicxml song_No melbank_file\n",
    "Writes song song_No (0 to 19) of the bank as a MusicXML score on\n"
    "standard output.\n",
    nullptr,
    build_musicxml_file,
};

}  // namespace

ExitStatus run_tonbrel_musicxml(int argc, const char* const* argv,
                                const FileOutput& out, OutputWriter& err,
                                CloseFunction close_bank) {
  return run_file_program(kTonbrelMusicXml, argc, argv, out, err, close_bank);
}

int tonbrel_musicxml_main(int argc, char** argv, CloseFunction close_bank) {
  return file_program_main(kTonbrelMusicXml, argc, argv, close_bank);
}

}  // namespace tonbrel
