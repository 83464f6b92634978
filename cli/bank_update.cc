#include "cli/bank_update.h"

#include <cerrno>

#include "bank/record_writer.h"
#include "cli/messages.h"
#include "util/platform.h"

namespace tonbrel {

namespace {

// Reads the bank file whole into the room, with its size, or starts a new
// bank where there is none and the update may.
Problem read_the_bank(const BankUpdate& update, const ResolvedFile& file,
                      BankRoom& room, std::size_t& size, bool& made) {
  int handle = -1;
  Problem opened = open_regular_file(file, handle);
  made = update.make_missing && opened.kind == ProblemKind::System &&
         opened.error == ENOENT;
  size = kBankSize;
  if (made) {
    make_empty_bank(room.bank);
    return {};
  }
  if (!opened.ok()) return opened;
  Problem problem = read_fully(handle, room.file(), sizeof(room), size);
  char extra;
  std::size_t beyond = 0;
  bool larger = problem.ok() && size == sizeof(room) &&
                read_fully(handle, &extra, 1, beyond).ok() && beyond == 1;
  close_file(handle);
  if (!problem.ok()) return problem;
  if (larger) return refusal("the bank file is larger than 4 MiB");
  if (size < kBankSize || !has_bank_signature(room.bank)) {
    return refusal(kInvalidDataText);
  }
  return {};
}

// The bank read under the lock, changed and replaced.
ExitStatus change_and_replace(const BankUpdate& update, BankChange change,
                              const void* context, const ResolvedFile& file,
                              const FileFacts& facts, BankRoom& room,
                              OutputWriter& err) {
  bool made = false;
  std::size_t size = 0;
  Problem read = read_the_bank(update, file, room, size, made);
  if (!read.ok()) {
    return report_file_problem(update.program, update.path, read, facts, err);
  }
  ExitStatus changed = change(context, room.bank, err);
  if (changed != ExitStatus::Success) return changed;
  Problem replaced =
      replace_file(file, facts, {room.file(), size}, update.flush);
  // A mistyped bank's name would otherwise make a new bank without a word.
  if (made && (replaced.ok() || replaced.kind == ProblemKind::NotFlushed)) {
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
  Problem resolved = resolve_file(update.path, file);
  if (!resolved.ok()) {
    return report_file_problem(update.program, update.path, resolved, {}, err);
  }
  FileFacts facts;
  Problem checked = check_file(file, update.break_links, facts);
  if (checked.ok() && !facts.exists && !update.make_missing) {
    return report_file_problem(update.program, update.path,
                               system_problem(ENOENT), facts, err);
  }
  if (!checked.ok()) {
    return report_file_problem(update.program, update.path, checked, facts,
                               err);
  }
  int lock = -1;
  LockWaitMessage wait = {update.program, &err};
  Problem locked = lock_file(file.path, facts, tell_lock_wait, &wait, lock);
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
