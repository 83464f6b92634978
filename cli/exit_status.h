// Every exit status of a tonbrel run.

#ifndef TONBREL_CLI_EXIT_STATUS_H_
#define TONBREL_CLI_EXIT_STATUS_H_

namespace tonbrel {

enum ExitStatus : int {
  kExitSuccess = 0,
  // A usage error, a bad song number, a bank that cannot be loaded, or a
  // failed write to standard output.
  kExitFailure = 1,
  // The sheet was written but closing the bank file failed; the process
  // reports it as 255.
  kExitCloseFailed = -1,
};

}  // namespace tonbrel

#endif  // TONBREL_CLI_EXIT_STATUS_H_
