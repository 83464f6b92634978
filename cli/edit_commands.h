// The commands of tonbrel-edit: each a word and its arguments, checked by
// its form before the bank is touched and then applied to the bank in
// memory through the edits of song_edit.h. A command that is refused says
// why after the program's name, the bank's path and the song; what an
// edit changed to fit is a warning.

#ifndef TONBREL_CLI_EDIT_COMMANDS_H_
#define TONBREL_CLI_EDIT_COMMANDS_H_

#include <string_view>

#include "bank/song_bank.h"
#include "cli/exit_status.h"
#include "util/output_writer.h"

namespace tonbrel {

struct EditCommand {
  const char* const* words;  // the command's word, then its arguments
  int count;                 // of words, the command's own included
};

// The commands and their arguments, for the usage.
extern const char kEditCommandsHelp[];

// True when the command's word is known and its arguments are as many as
// its form takes.
bool has_command_form(const EditCommand& command);
// True when its song numbers are 0 to 19. REQUIRES: has_command_form.
bool has_song_numbers(const EditCommand& command);
// True when the command changes the bank; show does not.
bool command_changes_bank(const EditCommand& command);

// Where a command's messages and output go, and what it may need: the
// bank that `copy` reads is read into `other`.
struct EditOutput {
  const char* program;
  const char* bank_path;
  OutputWriter* out;
  OutputWriter* err;
  SongBank* other;
};

// REQUIRES: has_command_form(command), has_song_numbers(command).
ExitStatus apply_command(const EditCommand& command, SongBank& bank,
                         const EditOutput& output);

}  // namespace tonbrel

#endif  // TONBREL_CLI_EDIT_COMMANDS_H_
