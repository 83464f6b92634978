/*
 * Puts the programs' messages together and picks the exit status that goes with each. Most reports
 * narrow down to report_problem: the path variants set the problem's file, and the text and errno
 * variants first wrap their argument in a Problem. Write errors, help, the version and the lock
 * notice are written directly. The reports leave flushing to the caller, while help, the version
 * and the lock notice flush at once.
 */
#include "cli/messages.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace tonbrel {

namespace {
// The hard link message has 100 characters besides its number; a 32-bit count adds at most 10 and
// the terminator 1, so 111 bytes are the most it needs.
constexpr std::size_t kLinksRoom = 128;
constexpr char kHelpOptions[] =
    "  -h, --help        print this and exit\n"
    "  --version         print the program's version and exit\n";
}  // namespace

ExitStatus report_song_number_range(const char* program, OutputWriter& err) {
  return report_problem(program, refusal(kSongNumberRange), err);
}

ExitStatus report_problem(const char* program, const Problem& problem,
                          OutputWriter& err) {
  err.write(program);
  err.write(": ");
  write_problem(problem, err);
  err.write("\n");
  return problem.kind == ProblemKind::NotFlushed ? ExitStatus::NotFlushed
                                                 : ExitStatus::Failure;
}

ExitStatus report_problem_at(const char* program, const char* path,
                             Problem problem, OutputWriter& err) {
  // `problem` is a copy, so naming the path here leaves the caller's problem as it was.
  problem.file = path;
  return report_problem(program, problem, err);
}

HelpAsked help_asked(int argc, const char* const* argv) {
  // Only a lone argument counts: "--help" followed by a second argument gives None and is read as
  // an ordinary command line.
  if (argc != 2) return HelpAsked::None;
  std::string_view argument = argv[1];
  if (argument == "-h" || argument == "--help") return HelpAsked::Help;
  return argument == "--version" ? HelpAsked::Version : HelpAsked::None;
}

ExitStatus write_help(std::string_view usage, std::string_view options,
                      OutputWriter& out) {
  out.write(usage);
  out.write(options);
  out.write(kHelpOptions);
  // The writer may hold the text until it is flushed, so a failed write is known only from the
  // flush.
  return out.flush().ok() ? ExitStatus::Success : ExitStatus::Failure;
}

ExitStatus write_version(const char* program, OutputWriter& out) {
  out.write(program);
  out.write(" " TONBREL_VERSION "\n");
  return out.flush().ok() ? ExitStatus::Success : ExitStatus::Failure;
}

ExitStatus report_write_error(const char* program, const Problem& problem,
                              OutputWriter& err) {
  err.write(program);
  err.write(": write error: ");
  write_problem(problem, err);
  err.write("\n");
  return ExitStatus::Failure;
}

ExitStatus report_path_text(const char* program, const char* path,
                            std::string_view text, OutputWriter& err) {
  return report_problem_at(program, path, refusal(text), err);
}

ExitStatus report_path_error(const char* program, const char* path, int error,
                             OutputWriter& err) {
  return report_problem_at(program, path, system_problem(error), err);
}

ExitStatus report_file_problem(const char* program, const char* path,
                               const Problem& problem, const FileFacts& facts,
                               OutputWriter& err) {
  // sizeof(".lock") is 6 and counts the terminator, so a path of kLongestPath characters still
  // fits whole; snprintf would cut a longer one.
  char lock[kLongestPath + sizeof(".lock")];
  char links[kLinksRoom];
  switch (problem.kind) {
    case ProblemKind::NotRegular:
      return report_path_text(program, path, "the bank is not a regular file",
                              err);
    case ProblemKind::ReadOnly:
      return report_path_text(program, path, "the bank is read-only", err);
    case ProblemKind::Linked:
      std::snprintf(links, sizeof(links),
                    "the bank has %u hard links, and replacing it would split "
                    "them (--break-links replaces it all the same)",
                    facts.links);
      return report_path_text(program, path, links, err);
    // The trouble is with the lock file, so the message names the path with ".lock" added:
    // "songs.bank" is reported as "songs.bank.lock".
    case ProblemKind::LockNotRegular:
      std::snprintf(lock, sizeof(lock), "%s.lock", path);
      return report_problem_at(program, lock, problem, err);
    default:
      return report_problem_at(program, path, problem, err);
  }
}

void tell_lock_wait(void* message, const char* lock_path) {
  const LockWaitMessage& wait = *static_cast<LockWaitMessage*>(message);
  wait.err->write(wait.program);
  wait.err->write(": waiting for ");
  wait.err->write(lock_path);
  wait.err->write("\n");
  // Without the flush the notice could stay in the writer for as long as the wait lasts.
  wait.err->flush();
}

}  // namespace tonbrel
