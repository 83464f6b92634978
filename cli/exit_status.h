// Every exit status of a run of the project's programs.

#ifndef TONBREL_CLI_EXIT_STATUS_H_
#define TONBREL_CLI_EXIT_STATUS_H_

namespace tonbrel {

enum class ExitStatus : int {
  Success = 0,
  // A usage error, a bad song number, a bank that cannot be loaded, or a
  // failed write to standard output.
  Failure = 1,
  // The bank was replaced with the new bytes, but its folder could not be
  // flushed to the disk afterwards.
  NotFlushed = 2,
  // The sheet was written but closing the bank file failed; a POSIX shell
  // shows it as 255.
  CloseFailed = -1,
};

}  // namespace tonbrel

#endif  // TONBREL_CLI_EXIT_STATUS_H_
