#include "cli/messages.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace tonbrel {

namespace {
constexpr std::size_t kLinksRoom = 128;
constexpr char kHelpOptions[] =
    "  -h, --help        print this and exit\n"
    "  --version         print the program's version and exit\n";
}  // namespace

ExitStatus report_song_number_range(const char* program, OutputWriter& err) {
  err.print("%s: song number is 0 to 19\n", program);
  return ExitStatus::Failure;
}

ExitStatus report_load_error(const char* program, const BankLoadResult& load,
                             OutputWriter& err) {
  if (load.error == BankLoadError::OpenFailed) {
    err.print("%s: %s\n", program, load.open_error_text);
  } else {
    err.write(program);
    err.write(": ");
    err.write(kInvalidDataText);
    err.write("\n");
  }
  return ExitStatus::Failure;
}

ExitStatus report_bank_error(const char* program, const char* path,
                             const BankLoadResult& load, OutputWriter& err) {
  return report_path_text(program, path,
                          load.error == BankLoadError::OpenFailed
                              ? load.open_error_text
                              : kInvalidDataText,
                          err);
}

HelpAsked help_asked(int argc, const char* const* argv) {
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
  return out.flush() == 0 ? ExitStatus::Success : ExitStatus::Failure;
}

ExitStatus write_version(const char* program, OutputWriter& out) {
  out.write(program);
  out.write(" " TONBREL_VERSION "\n");
  return out.flush() == 0 ? ExitStatus::Success : ExitStatus::Failure;
}

ExitStatus report_write_error(const char* program, int error,
                              OutputWriter& err) {
  err.print("%s: write error: %s\n", program, std::strerror(error));
  return ExitStatus::Failure;
}

ExitStatus report_path_text(const char* program, const char* path,
                            std::string_view text, OutputWriter& err) {
  for (std::string_view piece :
       {std::string_view(program), std::string_view(": "),
        std::string_view(path), std::string_view(": "), text,
        std::string_view("\n")}) {
    err.write(piece);
  }
  return ExitStatus::Failure;
}

ExitStatus report_path_error(const char* program, const char* path, int error,
                             OutputWriter& err) {
  return report_path_text(program, path, std::strerror(error), err);
}

ExitStatus report_file_problem(const char* program, const char* path,
                               const FileResult& result, const FileFacts& facts,
                               OutputWriter& err) {
  char lock[kLongestPath + sizeof(".lock")];
  char links[kLinksRoom];
  switch (result.problem) {
    case FileProblem::NotRegular:
      return report_path_text(program, path, "the bank is not a regular file",
                              err);
    case FileProblem::ReadOnly:
      return report_path_text(program, path, "the bank is read-only", err);
    case FileProblem::Linked:
      std::snprintf(links, sizeof(links),
                    "the bank has %u hard links, and replacing it would split "
                    "them (--break-links replaces it all the same)",
                    facts.links);
      return report_path_text(program, path, links, err);
    case FileProblem::LockNotRegular:
      std::snprintf(lock, sizeof(lock), "%s.lock", path);
      return report_path_text(program, lock,
                              "the lock is a link or no regular file of its "
                              "own, and is never opened",
                              err);
    case FileProblem::NotFlushed:
      err.write(program);
      err.write(": ");
      err.write(path);
      err.write(": written, but its folder could not be flushed: ");
      err.write(std::strerror(result.error));
      err.write("\n");
      return ExitStatus::NotFlushed;
    default:
      return report_path_error(program, path, result.error, err);
  }
}

void tell_lock_wait(void* message, const char* lock_path) {
  const LockWaitMessage& wait = *static_cast<LockWaitMessage*>(message);
  wait.err->write(wait.program);
  wait.err->write(": waiting for ");
  wait.err->write(lock_path);
  wait.err->write("\n");
  wait.err->flush();
}

}  // namespace tonbrel
