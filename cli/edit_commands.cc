/*
 * Carries out one edit command on a bank in memory. kCommandForms ties the command's word to its
 * argument counts and to the function that does the work. has_command_form has to pass first,
 * because the other entry points use the row found for the word; has_song_numbers has to pass
 * before apply_command, which reads the song numbers without checking them again. Number arguments
 * are parsed here and their ranges are mostly left to the bank's edit functions, whose refusals
 * become one message line and a Failure status.
 */
#include "cli/edit_commands.h"

#include <cstdlib>

#include "bank/note_text.h"
#include "bank/song_edit.h"
#include "cli/messages.h"
#include "cli/song_number.h"
#include "list/song_show.h"

namespace tonbrel {

namespace {

// A number past this is no value that any field takes; what is no number
// reads as one below all, which every edit refuses as out of its range.
constexpr int kLargestNumber = 1000000;
// This is -1000001, which no accepted number can equal, since those run from -1000000 to 1000000.
constexpr int kNoNumber = -kLargestNumber - 1;
constexpr int kDecimalBase = 10;

// An optional minus and ASCII digits, or kNoNumber.
int integer_of(const char* text) {
  bool negative = *text == '-';
  if (negative) ++text;
  if (!is_ascii_digit(*text)) return kNoNumber;
  int value = 0;
  for (; is_ascii_digit(*text); ++text) {
    value = value * kDecimalBase + (*text - '0');
    // Tested after every digit, so value is at most 1000000 * 10 + 9 and cannot overflow an int
    // however long the text is.
    if (value > kLargestNumber) return kNoNumber;
  }
  // Anything after the digits refuses the whole text: "12x" is no number, not 12.
  if (*text != '\0') return kNoNumber;
  return negative ? -value : value;
}

// Digits with at most one point among them, or a negative number.
double speed_of(const char* text) {
  int points = 0;
  const char* c = text;
  // points++ runs only when the character is a point, so the first point passes and a second ends
  // the loop: "1.5.2" stops before its last point and gives -1. A sign, an exponent or "inf",
  // which strtod alone would take, stops it too.
  for (; is_ascii_digit(*c) || (*c == '.' && points++ == 0); ++c) {
  }
  if (*c != '\0' || c == text) return -1;
  return std::strtod(text, nullptr);
}

// Begins a message line and leaves it open; the caller adds the text and the line's end.
void write_song_prefix(const EditOutput& output, int song, bool warning) {
  OutputWriter& err = *output.err;
  err.write(output.program);
  err.write(warning ? ": warning: " : ": ");
  err.write(output.bank_path);
  err.print(": song %d: ", song);
}

ExitStatus refuse(const EditOutput& output, int song, const Problem& result) {
  write_song_prefix(output, song, false);
  write_problem(result, *output.err);
  output.err->write("\n");
  return ExitStatus::Failure;
}

ExitStatus refuse_text(const EditOutput& output, int song, const char* text) {
  write_song_prefix(output, song, false);
  output.err->write(text);
  output.err->write("\n");
  return ExitStatus::Failure;
}

ExitStatus outcome(const EditOutput& output, int song, const Problem& result) {
  return result.ok() ? ExitStatus::Success : refuse(output, song, result);
}

// REQUIRES: has_song_numbers, which checked the text.
int song_of(const char* text) { return leading_song_number(text); }

// A part, 1 to 3, as 0 to 2; or -1.
int part_of(const char* text) {
  // Text that is no number becomes kNoNumber, which is below 1 and so ends as -1 too.
  int part = integer_of(text);
  return part >= 1 && part <= kPartCount ? part - 1 : -1;
}

using Apply = ExitStatus (*)(const char* const* arguments, int song,
                             SongBank& bank, const EditOutput& output);

ExitStatus apply_name(const char* const* arguments, int song, SongBank& bank,
                      const EditOutput& output) {
  // Both findings are warnings, and both can be given for one name; the status stays Success.
  NameEdit edit = set_song_name(bank, song, arguments[0]);
  if (edit.lacking) {
    write_song_prefix(output, song, true);
    output.err->write("a character that code page 932 lacks is ?\n");
  }
  if (edit.cut) {
    write_song_prefix(output, song, true);
    output.err->write("the name is cut to fit its 96 bytes with a NUL\n");
  }
  return ExitStatus::Success;
}

// A code of the tempo table, or else beats a minute.
ExitStatus apply_tempo(const char* const* arguments, int song, SongBank& bank,
                       const EditOutput& output) {
  int code = integer_of(arguments[0]);
  // The code is tried first: 18 is the code of the row at 84 beats a minute, not a speed of 18. 84
  // matches no code and is read as a speed, as is "84.5", which integer_of turns into kNoNumber.
  if (find_tempo(code).number > 0) {
    return outcome(output, song, set_tempo_code(bank, song, code));
  }
  double speed = speed_of(arguments[0]);
  if (speed < 0) return refuse(output, song, edit_refusal(kNotTempoCode));
  NearestTempo nearest;
  Problem result = set_tempo_speed(bank, song, speed, nearest);
  // The comparison is exact, so a speed that equals its row's gets no warning. With 100 asked and
  // the row at 94 chosen, the line names code 16 and 94 / 100 = 0.94.
  if (result.ok() && nearest.row.bpm != speed) {
    write_song_prefix(output, song, true);
    output.err->print(
        "%g beats a minute is not in the tempo table: code %d plays at %d, "
        "%.2f \u00D7 that speed\n",
        speed, nearest.row.code, nearest.row.bpm, nearest.row.bpm / speed);
  }
  return outcome(output, song, result);
}

ExitStatus apply_tone(const char* const* arguments, int song, SongBank& bank,
                      const EditOutput& output) {
  return outcome(
      output, song,
      set_tone(bank, song, integer_of(arguments[0]), integer_of(arguments[1])));
}

ExitStatus apply_key(const char* const* arguments, int song, SongBank& bank,
                     const EditOutput& output) {
  return outcome(output, song, set_key(bank, song, integer_of(arguments[0])));
}

ExitStatus apply_volume(const char* const* arguments, int song, SongBank& bank,
                        const EditOutput& output) {
  int part = part_of(arguments[0]);
  if (part < 0) return refuse_text(output, song, "a part is 1, 2 or 3");
  return outcome(output, song,
                 set_volume(bank, song, part, integer_of(arguments[1])));
}

ExitStatus apply_steps(const char* const* arguments, int song, SongBank& bank,
                       const EditOutput& output) {
  return outcome(output, song,
                 set_step_count(bank, song, integer_of(arguments[0])));
}

ExitStatus apply_notes(const char* const* arguments, int song, SongBank& bank,
                       const EditOutput& output) {
  int part = part_of(arguments[0]);
  if (part < 0) return refuse_text(output, song, "a part is 1, 2 or 3");
  PartEntries entries;
  Problem read = read_note_text(arguments[1], bank, song, entries);
  // read_note_text is not told which part the text is for, so a problem that names a part is given
  // the real one here. A negative part is left alone, as that problem names none.
  if (read.part >= 0) read.part = part;
  if (!read.ok()) return refuse(output, song, read);
  // The part is set only once the whole text has been read, so a mistake late in the text does not
  // leave half of the new notes in it.
  return outcome(output, song, set_part(bank, song, part, entries));
}

ExitStatus apply_clear(const char* const*, int song, SongBank& bank,
                       const EditOutput&) {
  clear_song(bank, song);
  return ExitStatus::Success;
}

ExitStatus apply_show(const char* const*, int song, SongBank& bank,
                      const EditOutput& output) {
  write_song_show(bank, song, *output.out);
  return ExitStatus::Success;
}

// Song N into slot M, from another bank where one is named.
ExitStatus apply_copy(const char* const* arguments, int song, SongBank& bank,
                      const EditOutput& output) {
  int into = song_of(arguments[0]);
  // An argument that was not given is null, from the cleared array in apply_command; the song is
  // then copied within this bank.
  if (arguments[1] == nullptr) {
    copy_song(bank, song, bank, into);
    return ExitStatus::Success;
  }
  // The named bank is loaded into memory of its own, so the bank being edited is changed only by
  // the copy below.
  BankLoadResult load = load_song_bank(arguments[1], *output.other);
  if (load.error != BankLoadError::None) {
    return report_problem_at(output.program, arguments[1], load.problem,
                             *output.err);
  }
  // The song is copied from memory, so the file is not needed past this point.
  close_file(load.file);
  copy_song(*output.other, song, bank, into);
  return ExitStatus::Success;
}

ExitStatus apply_move(const char* const* arguments, int song, SongBank& bank,
                      const EditOutput&) {
  int into = song_of(arguments[0]);
  move_song(bank, song, into);
  return ExitStatus::Success;
}

ExitStatus apply_swap(const char* const* arguments, int song, SongBank& bank,
                      const EditOutput&) {
  int other = song_of(arguments[0]);
  swap_songs(bank, song, other);
  return ExitStatus::Success;
}

// A command's word, the arguments after its song number, how many of its
// arguments are song numbers (its first, and for some the second), and
// what it does.
struct CommandForm {
  std::string_view word;
  int least;
  int most;
  int songs;
  Apply apply;
};

// The two argument counts leave out the song number after the word, while songs includes it: copy
// takes one or two more arguments, and its first two numbers are songs. A row's least must not be
// below songs - 1, or has_song_numbers would read a word that was not given.
constexpr CommandForm kCommandForms[] = {
    {"name", 1, 1, 1, apply_name},     {"tempo", 1, 1, 1, apply_tempo},
    {"tone", 2, 2, 1, apply_tone},     {"key", 1, 1, 1, apply_key},
    {"volume", 2, 2, 1, apply_volume}, {"steps", 1, 1, 1, apply_steps},
    {"clear", 0, 0, 1, apply_clear},   {"copy", 1, 2, 2, apply_copy},
    {"move", 1, 1, 2, apply_move},     {"swap", 1, 1, 2, apply_swap},
    {"notes", 2, 2, 1, apply_notes},   {"show", 0, 0, 1, apply_show},
};

const CommandForm* form_of(const EditCommand& command) {
  for (const CommandForm& form : kCommandForms) {
    if (form.word == command.words[0]) return &form;
  }
  return nullptr;
}

}  // namespace

// This text is kept by hand, apart from kCommandForms, so a command added there needs its line
// here as well.
const char kEditCommandsHelp[] =
    "commands (N and M are song numbers 0 to 19, PART 1 to 3):\n"
    "  name N TEXT          the song's name, from UTF-8\n"
    "  tempo N CODE|BPM     a code of the tempo table, or the nearest code\n"
    "                       to BPM beats a minute\n"
    "  tone N A B           the two tone selectors\n"
    "  key N FIFTHS         the key, -5 (five flats) to 5 (five sharps);\n"
    "                       every note keeps its pitch\n"
    "  volume N PART CODE   a part's volume: 1 loud, 2 middle, 3 soft\n"
    "  steps N COUNT        the step count, 0 to 256\n"
    "  notes N PART TEXT    a part's notes, such as \"do4:2 re4 mi4 r C#5:4\"\n"
    "  clear N              the song emptied, as a new bank's\n"
    "  copy N M [BANK]      song N (of BANK, or of this bank) into slot M\n"
    "  move N M             song N into slot M, slot N left empty\n"
    "  swap N M             songs N and M swapped\n"
    "  show N               the song's fields and notes, as text\n";

bool has_command_form(const EditCommand& command) {
  const CommandForm* form = form_of(command);
  // The count includes the command's word and its song number: "copy 3 7" has 3 words and 1
  // argument. A word alone gives -1, below every least, and is refused.
  int arguments = command.count - 2;
  return form != nullptr && arguments >= form->least && arguments <= form->most;
}

bool has_song_numbers(const EditCommand& command) {
  for (int i = 1; i <= form_of(command)->songs; ++i) {
    const char* text = command.words[i];
    // The form is tested first, so leading_song_number reads only text that is a song number.
    if (!is_song_number(text) || leading_song_number(text) >= kSongCount) {
      return false;
    }
  }
  return true;
}

bool command_changes_bank(const EditCommand& command) {
  // A command counts as changing the bank unless its function is apply_show, so another command
  // that only reads has to be named here too.
  return form_of(command)->apply != apply_show;
}

ExitStatus apply_command(const EditCommand& command, SongBank& bank,
                         const EditOutput& output) {
  int song = song_of(command.words[1]);
  // All three start as null, so arguments left out stay null. The table allows at most two after
  // the song number; a form with more than three would need a larger array.
  const char* arguments[3] = {};
  for (int i = 2; i < command.count; ++i) arguments[i - 2] = command.words[i];
  return form_of(command)->apply(arguments, song, bank, output);
}

}  // namespace tonbrel
