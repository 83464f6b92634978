#include "cli/tonbrel_book.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "bank/song_bank.h"
#include "cli/messages.h"
#include "list/song_list.h"
#include "midi/song_file.h"
#include "musicxml/score_document.h"
#include "page/book_index.h"
#include "page/song_page.h"
#include "sheet/score_sheet.h"
#include "util/file_names.h"
#include "util/file_replace.h"

namespace tonbrel {

namespace {

constexpr char kProgram[] = "tonbrel-book";
constexpr char kUsageMessage[] = "usage: tonbrel-book melbank_file folder\n";
constexpr char kHelp[] =
    "Writes the bank as a songbook in the new or empty folder: an index,\n"
    "the list, and each song's page, sheet, MIDI file and MusicXML score.\n";
constexpr int kExpectedArgc = 3;  // the program's name and two arguments
constexpr std::size_t kPathRoom = 4096;
// The temporary folder's name beside the folder named: a dot, the
// target's name, the mark, then the six letters that make_temporary_folder
// makes unique, so that a book that was killed can be told by its name.
constexpr char kPartialMark[] = ".tonbrel-book-";
// The longest name of a file in a folder, and so the longest target name
// that leaves room for its temporary folder's name.
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kLongestTargetName =
    kLongestName - 1 - (sizeof(kPartialMark) - 1) - kUniqueLetters.size();
constexpr std::size_t kNameRoom = 16;  // "19.musicxml" and its NUL
constexpr int kLargestFileCount = 2 + 4 * kSongCount;

// The run's bank and file buffers, in static storage rather than on the
// stack.
SongBank bank;
MidiBytes midi;
DocumentText score;
int standard_output = kStandardOutput;
int standard_error = kStandardError;
OutputWriter standard_output_writer(file_sink, &standard_output);
OutputWriter standard_error_writer(file_sink, &standard_error);

enum class FileKind { Index, List, Page, Sheet, Midi, MusicXml };

struct BookFile {
  FileKind kind;
  int song;
  char name[kNameRoom];
};

// The book being made: where it goes, the folder it is made in, and the
// files made there so far.
struct Book {
  const char* bank_path;
  char target[kPathRoom];
  int lock = -1;  // on TARGET.lock, while the book is made
  char folder[kPathRoom];
  BookFile files[kLargestFileCount];
  int file_count = 0;
  int made_count = 0;
  BookFileCalls file_calls;
};
Book book;

// The sink of a book's file: its descriptor and its write.
struct FileSink {
  int file;
  Problem (*write)(int file, const char* bytes, std::size_t size);

  static Problem take(void* context, const char* bytes, std::size_t size) {
    auto* self = static_cast<FileSink*>(context);
    return self->write(self->file, bytes, size);
  }
};

// The bank's name in the index: after the last slash or backslash; with
// none, npos + 1 is 0, the whole path.
std::string_view shown_name(std::string_view path) {
  return path.substr(path.find_last_of("/\\") + 1);
}

Problem write_through_writer(const BookFile& file, FileSink& sink) {
  bool text = file.kind != FileKind::Sheet;
  OutputWriter out(
      FileSink::take, &sink,
      text ? OutputWriter::LineEnds::Lf : OutputWriter::LineEnds::CrLf);
  switch (file.kind) {
    case FileKind::Index:
      write_book_index(bank, shown_name(book.bank_path), out);
      break;
    case FileKind::List:
      write_utf8_song_list(bank, out);
      break;
    case FileKind::Page:
      write_song_page(bank, file.song, out);
      break;
    default:
      write_score_sheet(bank, file.song, out);
      break;
  }
  return out.flush();
}

// Writes the file's bytes.
Problem write_contents(const BookFile& file, FileSink& sink) {
  SongRecord song(bank, file.song);
  if (file.kind == FileKind::Midi) {
    midi.clear();
    build_song_file(song, midi);
    return sink.write(sink.file, midi.bytes().data(), midi.bytes().size());
  }
  if (file.kind == FileKind::MusicXml) {
    score.clear();
    build_score_document(song, score);
    return sink.write(sink.file, score.bytes().data(), score.bytes().size());
  }
  return write_through_writer(file, sink);
}

void add_file(FileKind kind, int song, const char* name_format) {
  BookFile& file = book.files[book.file_count++];
  file.kind = kind;
  file.song = song;
  std::snprintf(file.name, sizeof(file.name), name_format, song);
}

void plan_files() {
  book.file_count = 0;
  add_file(FileKind::Index, 0, "index.html");
  add_file(FileKind::List, 0, "list.txt");
  for (int k = 0; k < kSongCount; ++k) {
    if (!has_steps(SongRecord(bank, k))) continue;
    add_file(FileKind::Page, k, "%02d.html");
    add_file(FileKind::Sheet, k, "%02d.sheet.html");
    add_file(FileKind::Midi, k, "%02d.mid");
    add_file(FileKind::MusicXml, k, "%02d.musicxml");
  }
}

// `head` then `tail`, which the caller has made sure fit.
void join(char (&path)[kPathRoom], std::string_view head,
          std::string_view tail) {
  char* end = std::copy(head.begin(), head.end(), path);
  *std::copy(tail.begin(), tail.end(), end) = '\0';
}

// The path of the file in the folder, whose path make_folder made sure
// leaves room for any file's name.
void path_in(const char* folder, const BookFile& file,
             char (&path)[kPathRoom]) {
  std::string_view head = folder;
  std::memcpy(path, head.data(), head.size());
  path[head.size()] = '/';
  std::memcpy(path + head.size() + 1, file.name, std::strlen(file.name) + 1);
}

// Removes every file made so far, then the folder.
void remove_book() {
  char path[kPathRoom];
  for (int i = 0; i < book.made_count; ++i) {
    path_in(book.folder, book.files[i], path);
    remove_file(path);
  }
  remove_folder(book.folder);
}

Problem make_file(const BookFile& file) {
  char path[kPathRoom];
  path_in(book.folder, file, path);
  FileSink sink = {-1, book.file_calls.write};
  Problem problem = create_file(path, sink.file);
  if (!problem.ok()) return problem;
  ++book.made_count;
  problem = write_contents(file, sink);
  Problem closed = book.file_calls.close(sink.file);
  return problem.ok() ? closed : problem;
}

ExitStatus fill_book(OutputWriter& err) {
  plan_files();
  book.made_count = 0;
  for (int i = 0; i < book.file_count; ++i) {
    Problem made = make_file(book.files[i]);
    if (!made.ok()) {
      char path[kPathRoom];
      path_in(book.target, book.files[i], path);
      remove_book();
      return report_problem_at(kProgram, path, made, err);
    }
  }
  Problem moved = move_folder(book.folder, book.target);
  if (!moved.ok()) {
    remove_book();
    return report_problem_at(kProgram, book.target, moved, err);
  }
  return ExitStatus::Success;
}

void remove_file_in(void* folder, const char* name) {
  char path[kPathRoom];
  int size = std::snprintf(path, sizeof(path), "%s/%s",
                           static_cast<const char*>(folder), name);
  if (size < static_cast<int>(sizeof(path))) remove_file(path);
}

// Removes a folder that a killed book of the same target left: its files,
// then itself.
void remove_if_stale_book(void* parent, const char* name) {
  if (!is_made_beside(name, base_name(book.target), kPartialMark)) return;
  char stale[kPathRoom];
  int size = std::snprintf(stale, sizeof(stale), "%s%s",
                           static_cast<const char*>(parent), name);
  if (size >= static_cast<int>(sizeof(stale))) return;
  list_folder(stale, remove_file_in, stale);
  remove_folder(stale);
}

// Takes TARGET.lock, so that no running book is taken for a killed one,
// and removes the killed ones.
ExitStatus lock_target(OutputWriter& err) {
  LockWaitMessage wait = {kProgram, &err};
  Problem locked = lock_file(book.target, {}, tell_lock_wait, &wait, book.lock);
  if (!locked.ok()) {
    return report_file_problem(kProgram, book.target, locked, {}, err);
  }
  char parent[kPathRoom];
  std::string_view folder = folder_part(book.target);
  join(parent, folder, {});
  list_folder(folder.empty() ? "." : parent, remove_if_stale_book, parent);
  return ExitStatus::Success;
}

// The folder named, without the slashes that may end it, locked, and the
// temporary folder beside it.
ExitStatus make_folder(const char* target, OutputWriter& err) {
  std::string_view path = target;
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path.size() + 1 + (sizeof(kPartialMark) - 1) + kUniqueLetters.size() >=
          kPathRoom - kNameRoom ||
      base_name(path).size() > kLongestTargetName) {
    return report_path_error(kProgram, target, ENAMETOOLONG, err);
  }
  join(book.target, path, {});
  PathState state;
  Problem looked = path_state(book.target, state);
  if (!looked.ok()) return report_problem_at(kProgram, target, looked, err);
  if (state == PathState::NotFolder) {
    return report_path_error(kProgram, target, EEXIST, err);
  }
  if (state == PathState::FolderWithFiles) {
    return report_path_error(kProgram, target, ENOTEMPTY, err);
  }
  if (ExitStatus locked = lock_target(err); locked != ExitStatus::Success) {
    return locked;
  }
  std::string_view folder = folder_part(book.target);
  std::string_view name = base_name(book.target);
  std::snprintf(book.folder, sizeof(book.folder), "%.*s.%.*s%s%s",
                static_cast<int>(folder.size()), folder.data(),
                static_cast<int>(name.size()), name.data(), kPartialMark,
                kUniqueLetters.data());
  Problem made = make_temporary_folder(book.folder);
  if (!made.ok()) return report_problem_at(kProgram, target, made, err);
  return ExitStatus::Success;
}

ExitStatus run(int argc, const char* const* argv, OutputWriter& out,
               OutputWriter& err, CloseFunction close_bank) {
  switch (help_asked(argc, argv)) {
    case HelpAsked::Help:
      return write_help(kUsageMessage, kHelp, out);
    case HelpAsked::Version:
      return write_version(kProgram, out);
    case HelpAsked::None:
      break;
  }
  if (argc != kExpectedArgc) {
    err.write(kUsageMessage);
    return ExitStatus::Failure;
  }
  book.bank_path = argv[1];
  BankLoadResult load = load_song_bank(argv[1], bank);
  if (load.error != BankLoadError::None)
    return report_problem_at(kProgram, argv[1], load.problem, err);
  book.lock = -1;
  ExitStatus status = make_folder(argv[2], err);
  if (status == ExitStatus::Success) status = fill_book(err);
  if (book.lock >= 0) remove_lock(book.target, book.lock);
  bool closed = close_song_bank(load.file, close_bank).ok();
  if (status != ExitStatus::Success) return status;
  return closed ? ExitStatus::Success : ExitStatus::CloseFailed;
}

}  // namespace

ExitStatus run_tonbrel_book(int argc, const char* const* argv,
                            OutputWriter& out, OutputWriter& err,
                            const BookFileCalls& file_calls,
                            CloseFunction close_bank) {
  book.file_calls = file_calls;
  ExitStatus status = run(argc, argv, out, err, close_bank);
  out.flush();
  err.flush();
  return status;
}

int tonbrel_book_main(int argc, char** argv, CloseFunction close_bank) {
  use_binary_standard_streams();
  return static_cast<int>(run_tonbrel_book(
      argc, argv, standard_output_writer, standard_error_writer,
      {write_fully, close_file}, close_bank));
}

}  // namespace tonbrel
