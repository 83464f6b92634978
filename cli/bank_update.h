// A bank file changed in memory and replaced whole, as tonbrel-import and
// tonbrel-edit change banks: the bank is checked, then locked, read whole
// under its lock (or, where asked, started anew where there is none),
// changed, and written to a new file beside it that is flushed and renamed
// over it, so that a failure at any point leaves the bank as it was. The
// bytes after the image stay as they were. Only a regular bank that its
// owner may write, with one hard link unless links may be broken, is
// replaced; it keeps its owner and mode.

#ifndef TONBREL_CLI_BANK_UPDATE_H_
#define TONBREL_CLI_BANK_UPDATE_H_

#include "bank/song_bank.h"
#include "cli/exit_status.h"
#include "util/file_replace.h"
#include "util/output_writer.h"

namespace tonbrel {

// A bank file may hold bytes after its image, which stay; up to this many.
inline constexpr std::size_t kLargestBankFile = 4 * 1024 * 1024;

// The memory of an update, which the front end owns: the bank file read
// whole, its image first, so that the image is changed where it was read
// and written from there.
struct BankRoom {
  SongBank bank;
  char after[kLargestBankFile - kBankSize];

  char* file() { return reinterpret_cast<char*>(this); }
};
static_assert(sizeof(BankRoom) == kLargestBankFile,
              "the image and the bytes after it are one file");

struct BankUpdate {
  const char* program;
  const char* path;
  bool break_links;
  bool make_missing;  // a missing bank is started anew, not refused
  FlushFolder flush;
};

// Changes the bank in memory: Success to have the file replaced with it,
// or the status of a refusal that it has reported.
using BankChange = ExitStatus (*)(const void* context, SongBank& bank,
                                  OutputWriter& err);

ExitStatus update_bank(const BankUpdate& update, BankChange change,
                       const void* context, BankRoom& room, OutputWriter& err);

}  // namespace tonbrel

#endif  // TONBREL_CLI_BANK_UPDATE_H_
