#include "cli/bank_update.h"

#include <cerrno>

#include "bank/record_writer.h"
#include "cli/messages.h"
#include "util/platform.h"

namespace tonbrel {

namespace {

// Reads the bank file whole, or starts a new bank where there is none and
// the update may. Gives the file's size, or 0 with a message.
std::size_t read_the_bank(const BankUpdate& update, const ResolvedFile& file,
                          BankRoom& room, OutputWriter& err, bool& made) {
  int handle = -1;
  FileResult opened = open_regular_file(file, handle);
  made = update.make_missing && opened.problem == FileProblem::System &&
         opened.error == ENOENT;
  if (made) {
    make_empty_bank(room.bank);
    return kBankSize;
  }
  if (!opened.ok()) {
    return report_file_problem(update.program, update.path, opened, {}, err), 0;
  }
  long size = read_fully(handle, room.file(), sizeof(room));
  int read_error = errno;
  char extra;
  bool larger = size == static_cast<long>(sizeof(room)) &&
                read_fully(handle, &extra, 1) == 1;
  close_file(handle);
  if (size < 0) {
    return report_path_error(update.program, update.path, read_error, err), 0;
  }
  if (larger) {
    return report_path_text(update.program, update.path,
                            "the bank file is larger than 4 MiB", err),
           0;
  }
  if (static_cast<std::size_t>(size) < kBankSize ||
      !has_bank_signature(room.bank)) {
    return report_path_text(update.program, update.path, kInvalidDataText, err),
           0;
  }
  return static_cast<std::size_t>(size);
}

// The bank read under the lock, changed and replaced.
ExitStatus change_and_replace(const BankUpdate& update, BankChange change,
                              const void* context, const ResolvedFile& file,
                              const FileFacts& facts, BankRoom& room,
                              OutputWriter& err) {
  bool made = false;
  std::size_t size = read_the_bank(update, file, room, err, made);
  if (size == 0) return ExitStatus::Failure;
  ExitStatus changed = change(context, room.bank, err);
  if (changed != ExitStatus::Success) return changed;
  FileResult replaced =
      replace_file(file, facts, {room.file(), size}, update.flush);
  // A mistyped bank's name would otherwise make a new bank without a word.
  if (made && (replaced.ok() || replaced.problem == FileProblem::NotFlushed)) {
    for (std::string_view piece :
         {update.program, ": warning: made a new bank ", update.path, "\n"}) {
      err.write(piece);
    }
  }
  if (replaced.ok()) return ExitStatus::Success;
  return report_file_problem(update.program, update.path, replaced, facts, err);
}

}  // namespace

// Checks the bank before its lock is taken, so that a refusal leaves no
// lock beside what is no bank, and again under the lock, where another
// run may have replaced it.
ExitStatus update_bank(const BankUpdate& update, BankChange change,
                       const void* context, BankRoom& room, OutputWriter& err) {
  ResolvedFile file;
  if (int error = resolve_file(update.path, file)) {
    return report_path_error(update.program, update.path, error, err);
  }
  FileFacts facts;
  FileResult checked = check_file(file, update.break_links, facts);
  if (checked.ok() && !facts.exists && !update.make_missing) {
    return report_path_error(update.program, update.path, ENOENT, err);
  }
  if (!checked.ok()) {
    return report_file_problem(update.program, update.path, checked, facts,
                               err);
  }
  int lock = -1;
  LockWaitMessage wait = {update.program, &err};
  FileResult locked = lock_file(file.path, facts, tell_lock_wait, &wait, lock);
  if (!locked.ok()) {
    return report_file_problem(update.program, file.path, locked, facts, err);
  }
  remove_stale_new_files(file);
  checked = check_file(file, update.break_links, facts);
  ExitStatus status =
      checked.ok()
          ? change_and_replace(update, change, context, file, facts, room, err)
          : report_file_problem(update.program, update.path, checked, facts,
                                err);
  unlock_file(lock);
  return status;
}

}  // namespace tonbrel
