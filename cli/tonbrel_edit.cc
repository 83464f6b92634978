/*
 * Applies one or more commands, parted by "--", to the song bank named on the command line.
 * parse_request checks every command's form and song numbers before the bank is opened, so a
 * malformed line changes nothing. edit then goes through update_bank if at least one command
 * changes the bank, and otherwise through show_only; both end in apply_commands, which stops at
 * the first refusal. The banks are shared static storage, so two runs must not overlap.
 */
#include "cli/tonbrel_edit.h"

#include <string_view>

#include "cli/bank_update.h"
#include "cli/edit_commands.h"
#include "cli/messages.h"
#include "util/platform.h"

namespace tonbrel {

namespace {

constexpr char kProgram[] = "tonbrel-edit";
constexpr char kUsage[] =
    "usage: tonbrel-edit [options] melbank_file COMMAND ARGS "
    "[-- COMMAND ARGS ...]\n";
constexpr char kOptions[] =
    "options:\n"
    "  --break-links     replace a bank of several hard links, so that the\n"
    "                    other links keep the old bytes\n";
constexpr std::string_view kCommandParting = "--";

// The run's bank, the bank that copy reads and the writers, in static
// storage rather than on the stack.
BankRoom bank_room;
SongBank other_bank;
int standard_output = kStandardOutput;
int standard_error = kStandardError;
OutputWriter standard_output_writer(file_sink, &standard_output);
OutputWriter standard_error_writer(file_sink, &standard_error);

struct EditRequest {
  bool break_links = false;
  // This and `words` point into argv, which must outlive the request.
  const char* bank_path = nullptr;
  const char* const* words = nullptr;  // the commands and their partings
  int word_count = 0;
};

// Usage and SongNumber both end the run with Failure and differ only in the message.
enum class Parse { Run, Help, Version, Usage, SongNumber };

// The command that begins at `at`, up to the next parting or the end.
EditCommand command_at(const EditRequest& request, int at) {
  int end = at;
  while (end < request.word_count && request.words[end] != kCommandParting) {
    ++end;
  }
  return EditCommand{request.words + at, end - at};
}

// Calls `each` with every command of the request, in order, until it
// gives false; false when it did.
template <class Each>
bool for_each_command(const EditRequest& request, Each each) {
  // The bound is <= so that a parting at the very end yields an empty command, which parse_request
  // refuses. With the three words "a 1 --", the first command has 2 words, `at` becomes 3, and the
  // command there has none.
  for (int at = 0; at <= request.word_count;) {
    EditCommand command = command_at(request, at);
    if (!each(command)) return false;
    at += command.count + 1;
  }
  return true;
}

Parse parse_request(int argc, const char* const* argv, EditRequest& request) {
  int at = 1;
  // Options stand only before the bank's path, and a "--" here is refused as an unknown option.
  for (; at < argc && argv[at][0] == '-'; ++at) {
    std::string_view option = argv[at];
    if (option == "-h" || option == "--help") return Parse::Help;
    if (option == "--version") return Parse::Version;
    if (option != "--break-links") return Parse::Usage;
    request.break_links = true;
  }
  if (argc - at < 2) return Parse::Usage;
  request.bank_path = argv[at];
  request.words = argv + at + 1;
  request.word_count = argc - at - 1;
  bool formed = for_each_command(request, [](const EditCommand& command) {
    // The count is tested first, so has_command_form is not given an empty command.
    return command.count > 0 && has_command_form(command);
  });
  if (!formed) return Parse::Usage;
  // A second pass, so that a malformed command anywhere is reported ahead of a wrong song number
  // in an earlier one.
  bool numbered = for_each_command(request, has_song_numbers);
  return numbered ? Parse::Run : Parse::SongNumber;
}

struct EditRun {
  const EditRequest* request;
  EditOutput output;
};

// Every command applied in order, until one is refused.
ExitStatus apply_commands(const void* context, SongBank& bank, OutputWriter&) {
  const EditRun& run = *static_cast<const EditRun*>(context);
  ExitStatus status = ExitStatus::Success;
  // The loop's own result can be dropped, since `status` keeps the refusal that ended it.
  for_each_command(*run.request, [&](const EditCommand& command) {
    status = apply_command(command, bank, run.output);
    return status == ExitStatus::Success;
  });
  return status;
}

// A run of shows alone reads the bank and takes no lock.
ExitStatus show_only(const EditRun& run) {
  BankLoadResult load = load_song_bank(run.request->bank_path, bank_room.bank);
  if (load.error != BankLoadError::None) {
    return report_problem_at(kProgram, run.request->bank_path, load.problem,
                             *run.output.err);
  }
  // The commands work on the bank in memory, so the file need not stay open for them.
  close_file(load.file);
  return apply_commands(&run, bank_room.bank, *run.output.err);
}

ExitStatus edit(const EditRequest& request, OutputWriter& out,
                OutputWriter& err, FlushFolder flush) {
  EditRun run = {&request,
                 {kProgram, request.bank_path, &out, &err, &other_bank}};
  // The loop stops at the first command that changes the bank and gives false, hence the outer
  // negation: a show followed by one change makes `changes` true.
  bool changes = !for_each_command(request, [](const EditCommand& command) {
    return !command_changes_bank(command);
  });
  ExitStatus status = ExitStatus::Success;
  if (changes) {
    BankUpdate update = {kProgram, request.bank_path, request.break_links,
                         false, flush};
    status = update_bank(update, apply_commands, &run, bank_room, err);
  } else {
    status = show_only(run);
  }
  Problem written = out.flush();
  // An earlier failure keeps its own status and message. A write error found here comes after
  // update_bank has returned, so it does not mean that the bank is unchanged.
  if (!written.ok() && status == ExitStatus::Success) {
    return report_write_error(kProgram, written, err);
  }
  return status;
}

}  // namespace

ExitStatus run_tonbrel_edit(int argc, const char* const* argv,
                            OutputWriter& out, OutputWriter& err,
                            FlushFolder flush) {
  EditRequest request;
  ExitStatus status = ExitStatus::Failure;
  switch (parse_request(argc, argv, request)) {
    case Parse::Help:
      out.write(kUsage);
      out.write(kEditCommandsHelp);
      // The usage is passed empty because it has already been written, ahead of the commands'
      // help.
      status = write_help("", kOptions, out);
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
      status = edit(request, out, err, flush);
      break;
  }
  out.flush();
  err.flush();
  return status;
}

int tonbrel_edit_main(int argc, char** argv, FlushFolder flush) {
  use_binary_standard_streams();
  return static_cast<int>(run_tonbrel_edit(argc, argv, standard_output_writer,
                                           standard_error_writer, flush));
}

}  // namespace tonbrel
