// Fuzzes a whole run of tonbrel-import through run_tonbrel_import. The
// input is a byte of flags (bit 0 --top-note, bit 1 --nearest-tempo, bit 2
// --lines with the next byte's two line numbers, bit 3 no bank yet, bit 4
// --strict, bit 5 --measures with the same byte's two numbers, bit 6
// --grid by the same byte), a byte for the song, a byte for the lines,
// then the score file's bytes: MusicXML, an archive or a MIDI file.
// The bank is the demo bank with bytes after it. Whatever the score, the
// run writes nothing outside its song's record; a refusal changes nothing
// and leaves no file behind; a success leaves a bank that the programs
// load, whose song the three writers write, its MIDI file sound. The same
// score is imported in the process too, into a workspace between guard
// bytes that must stay as they were.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "bank/song_bank.h"
#include "cli/tonbrel_import.h"
#include "fuzz/song_writers.h"
#include "reader/midi_file.h"
#include "reader/score_archive.h"
#include "reader/score_reader.h"
#include "reader/song_import.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kTopNote = 1;
constexpr std::uint8_t kNearestTempo = 2;
constexpr std::uint8_t kLines = 4;
constexpr std::uint8_t kNoBank = 8;
constexpr std::uint8_t kStrict = 16;
constexpr std::uint8_t kMeasures = 32;
constexpr std::uint8_t kGrid = 64;
// The grid is chosen by the third byte modulo 5: 13 gives index 3, which is 24, passed to the
// program as "1/24".
constexpr int kGrids[] = {8, 12, 16, 24, 32};
constexpr int kGridCount = 5;
constexpr std::size_t kHeaderSize = 3;
// The 32 bytes before the first record and 20 records of 1684 bytes.
constexpr std::size_t kBankSize = 33712;
constexpr std::size_t kFirstRecord = 32;
constexpr std::size_t kRecordSize = 1684;
constexpr int kSongCount = 20;
const std::string kAfterTheBank(100, '\x5A');

// Empty until the first input makes the folder; later inputs use the same one.
fs::path folder;

void check(bool holds, const char* what) {
  if (holds) return;
  // abort runs no atexit handlers, so the folder has to be removed here.
  fs::remove_all(folder);
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

std::string read_all(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void write_all(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> entries_of(const fs::path& at) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(at)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

tonbrel::Problem drop(void*, const char*, std::size_t) { return {}; }

// Gathers what the run writes on standard error; it must be cleared before each run.
std::string text;
tonbrel::Problem keep(void*, const char* bytes, std::size_t size) {
  text.append(bytes, size);
  return {};
}

// The writers take the imported song.
void check_song(const std::string& bank_bytes, int song) {
  auto bank = std::make_unique<tonbrel::SongBank>();
  // REQUIRES: at least kBankSize bytes. The caller checks the size first; bytes after the bank are
  // left out.
  std::copy_n(bank_bytes.data(), kBankSize, bank->image);
  check(tonbrel::has_bank_signature(*bank), "the bank keeps its signature");
  const char* problem = tonbrel::song_writers_problem(*bank, song);
  check(*problem == '\0', problem);
}

// The importer's memory with guard bytes on each side.
constexpr unsigned char kGuard = 0xA5;
constexpr std::size_t kGuardSize = 64;
// Members lie in the order they are declared, so a write that runs just past either end of the
// workspace lands in a guard.
struct GuardedWorkspace {
  unsigned char before[kGuardSize];
  tonbrel::ImportWorkspace workspace;
  unsigned char after[kGuardSize];
};

// Hands the reader the next piece of the text and moves the view on, so each call goes on where
// the last one stopped. At the end it returns 0.
long give_text(void* context, char* bytes, std::size_t size,
               tonbrel::Problem&) {
  auto& rest = *static_cast<std::string_view*>(context);
  std::size_t count = std::min(size, rest.size());
  std::copy_n(rest.data(), count, bytes);
  rest.remove_prefix(count);
  return static_cast<long>(count);
}

// The score read and imported in the process, with the run's options.
void import_in_process(std::string_view file, const std::string& demo,
                       std::uint8_t flags, int song, std::uint8_t lines) {
  // The workspace is static and keeps the last input's contents, so the guards are filled afresh
  // and the note choice is reset before each reading.
  static GuardedWorkspace guarded;
  tonbrel::ImportWorkspace& work = guarded.workspace;
  std::fill(std::begin(guarded.before), std::end(guarded.before), kGuard);
  std::fill(std::begin(guarded.after), std::end(guarded.after), kGuard);
  std::string_view rest = file;
  work.score.choice = tonbrel::NoteChoice{};
  tonbrel::MidiReading reading = {
      flags & kGrid ? kGrids[lines % kGridCount] : 0, (flags & kStrict) != 0};
  // The reader is chosen from the file's bytes, as the score file's name has no extension. What is
  // neither MIDI nor an archive is read as MusicXML text.
  tonbrel::Problem read =
      tonbrel::is_midi_file(file)
          ? tonbrel::read_midi_file(file, reading, work.score, work.midi)
      : tonbrel::is_score_archive(file)
          ? tonbrel::read_score_archive(file, work.score, work.xml,
                                        work.archive)
          : tonbrel::read_score(give_text, &rest, work.score, work.xml);
  if (!read.ok()) return;
  tonbrel::ImportOptions options;
  options.top_note = flags & kTopNote;
  options.nearest_tempo = flags & kNearestTempo;
  options.strict = flags & kStrict;
  // The byte 13 gives 13 % 5 = 3 as the first measure and 2 + 3 = 5 as the last. Adding the first
  // keeps the last from coming before it.
  if (flags & kMeasures) {
    std::snprintf(options.first_measure, sizeof(options.first_measure), "%d",
                  lines % 5);
    std::snprintf(options.last_measure, sizeof(options.last_measure), "%d",
                  lines / 5 % 5 + lines % 5);
  }
  // The two lines are independent, unlike the measures: 13 gives 3 and 2, and 0 gives the same
  // line twice.
  if (flags & kLines) {
    options.lines[0] = lines % 5;
    options.lines[1] = lines / 5 % 5;
    options.line_count = 2;
  }
  // The import in the process starts from the demo bank even when the run itself was given no
  // bank.
  auto bank = std::make_unique<tonbrel::SongBank>();
  std::copy_n(demo.data(), kBankSize, bank->image);
  static tonbrel::ImportReport report;
  // The import may take or refuse the score; only the guards are judged here.
  tonbrel::import_song(work.score, options, *bank, song, work, report);
  auto intact = [](const unsigned char* guard) {
    return std::all_of(guard, guard + kGuardSize,
                       [](unsigned char byte) { return byte == kGuard; });
  };
  check(intact(guarded.before) && intact(guarded.after),
        "the import writes nothing outside its workspace");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < kHeaderSize) return 0;
  if (folder.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    // The process number keeps fuzzers that run side by side out of each other's files.
    folder = fs::path(tmp != nullptr ? tmp : "/tmp") /
             ("tonbrel-import-fuzz-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The path was constructed before this handler is registered, so at exit the handler runs
    // before the path is destroyed.
    std::atexit([] { fs::remove_all(folder); });
  }
  static const std::string demo =
      tonbrel::read_source_file("examples/demo.bank");
  std::uint8_t flags = data[0];
  int song = data[1] % kSongCount;
  fs::path bank = folder / "songs.bank";
  fs::path score = folder / "score";
  // The last input's bank and lock file must go, or the listing after this run would count them.
  // Removing a file that is not there is no error.
  fs::remove(bank);
  fs::remove(folder / "songs.bank.lock");
  std::string before = flags & kNoBank ? std::string() : demo + kAfterTheBank;
  if (!(flags & kNoBank)) write_all(bank, before);
  write_all(score, {reinterpret_cast<const char*>(data) + kHeaderSize,
                    size - kHeaderSize});

  std::string song_text = std::to_string(song);
  std::string lines =
      std::to_string(data[2] % 5) + "," + std::to_string(data[2] / 5 % 5);
  std::string score_path = score.string(), bank_path = bank.string();
  // With every flag set, 13 entries are used, and those left over are null. The entries point into
  // the local strings, which must outlive the run.
  const char* argv[16] = {"tonbrel-import"};
  int argc = 1;
  std::string measures = std::to_string(data[2] % 5) + "-" +
                         std::to_string(data[2] / 5 % 5 + data[2] % 5);
  std::string grid = "1/" + std::to_string(kGrids[data[2] % kGridCount]);
  if (flags & kGrid) {
    argv[argc++] = "--grid";
    argv[argc++] = grid.c_str();
  }
  if (flags & kTopNote) argv[argc++] = "--top-note";
  if (flags & kNearestTempo) argv[argc++] = "--nearest-tempo";
  if (flags & kStrict) argv[argc++] = "--strict";
  if (flags & kMeasures) {
    argv[argc++] = "--measures";
    argv[argc++] = measures.c_str();
  }
  if (flags & kLines) {
    argv[argc++] = "--lines";
    argv[argc++] = lines.c_str();
  }
  argv[argc++] = song_text.c_str();
  argv[argc++] = score_path.c_str();
  argv[argc++] = bank_path.c_str();
  text.clear();
  static tonbrel::OutputWriter out(drop, nullptr);
  static tonbrel::OutputWriter err(keep, nullptr);
  tonbrel::ExitStatus status =
      tonbrel::run_tonbrel_import(argc, argv, out, err);

  check(text.rfind("tonbrel-import: ", 0) == 0 || text.empty(),
        "every message is the program's");
  // Done whether or not the run succeeded, and without touching the files that are checked next.
  import_in_process(
      {reinterpret_cast<const char*>(data) + kHeaderSize, size - kHeaderSize},
      demo, flags, song, data[2]);
  std::set<std::string> expected = {"score", "songs.bank", "songs.bank.lock"};
  if (status != tonbrel::ExitStatus::Success) {
    check(status == tonbrel::ExitStatus::Failure, "a refusal is status 1");
    check(!text.empty(), "a refusal says why");
    if (flags & kNoBank) {
      check(!fs::exists(bank), "a refusal makes no bank");
    } else {
      check(read_all(bank) == before, "a refusal changes nothing");
    }
    // The lock file may or may not remain after a refusal, so it is taken out of both sets before
    // they are compared.
    std::set<std::string> left = entries_of(folder);
    left.erase("songs.bank.lock");
    expected.erase("songs.bank.lock");
    if (flags & kNoBank) expected.erase("songs.bank");
    check(left == expected, "a refusal leaves no file behind");
    return 0;
  }
  std::string after = read_all(bank);
  check(entries_of(folder) == expected, "a success leaves no file behind");
  if (flags & kNoBank) {
    check(after.size() == kBankSize, "a new bank is one bank");
  } else {
    // For song 3 the record starts at 32 + 3 * 1684 = 5084 and ends before 6768.
    std::size_t record =
        kFirstRecord + static_cast<std::size_t>(song) * kRecordSize;
    check(after.size() == before.size(), "the bank keeps its size");
    // The second comparison runs to the end of the file, so it also covers the 100 bytes after the
    // bank.
    check(after.compare(0, record, before, 0, record) == 0 &&
              after.compare(record + kRecordSize, std::string::npos, before,
                            record + kRecordSize) == 0,
          "nothing outside the song's record changes");
  }
  // Must follow the size checks, since it copies a whole bank out of these bytes.
  check_song(after, song);
  return 0;
}
