// tonbrel-book: a whole bank as a songbook folder. One run reads the bank
// once and writes, into a new temporary folder beside the one named, an
// index page, the list in UTF-8, and for every song with steps its page,
// its sheet, its MIDI file and its MusicXML score, each the very bytes of
// the program that writes it alone. Only when every file is complete and
// closed is the folder moved into place. The folder named must be missing
// or empty. On any failure one message names the path and the reason,
// and nothing is left behind.

#ifndef TONBREL_CLI_TONBREL_BOOK_H_
#define TONBREL_CLI_TONBREL_BOOK_H_

#include "cli/exit_status.h"
#include "util/output_writer.h"
#include "util/platform.h"

namespace tonbrel {

// How the book's files are written and closed: write_fully and
// close_file, or calls that a test makes fail.
struct BookFileCalls {
  Problem (*write)(int file, const char* bytes, std::size_t size);
  CloseFunction close;
};

// `argv` holds `argc` arguments, the program's name first. The bank is
// closed with `close_bank`. Only the help and the version go to `out`.
// Both writers are flushed before the run returns.
ExitStatus run_tonbrel_book(int argc, const char* const* argv,
                            OutputWriter& out, OutputWriter& err,
                            const BookFileCalls& file_calls,
                            CloseFunction close_bank);

// The program: a run with the real standard streams, its status for main.
int tonbrel_book_main(int argc, char** argv, CloseFunction close_bank);

}  // namespace tonbrel

#endif  // TONBREL_CLI_TONBREL_BOOK_H_
