// Fuzzes the edits of a bank: the input is a byte of how many edits, five
// bytes for each (the edit, the song and three values), then the bank's
// image (cut or padded to its size; the signature is its own). Each edit
// is applied in turn. A refusal changes no byte; a success changes only
// the bytes of the fields that the edit names; after either, the three
// writers take the song, its MIDI file is sound, and each part written as
// note text reads back to its very bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bank/note_text.h"
#include "bank/song_edit.h"
#include "fuzz/song_writers.h"

namespace {

using tonbrel::Problem;
using tonbrel::SongBank;

constexpr std::size_t kEditSize = 5;
constexpr std::size_t kFirstRecord = 32;
constexpr std::size_t kRecordSize = 1684;
constexpr std::size_t kSteps = 144;
constexpr std::size_t kPartSize = 512;
constexpr std::size_t kCount = 132;
constexpr int kSongCount = 20;

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

// The bytes that an edit may change, as a mask over the image.
struct Touched {
  bool bytes[tonbrel::kBankSize] = {};
  void range(int song, std::size_t from, std::size_t to) {
    std::size_t at = kFirstRecord + kRecordSize * song;
    std::fill(bytes + at + from, bytes + at + to, true);
  }
  void record(int song) { range(song, 0, kRecordSize); }
  void part(int song, int part) {
    range(song, kSteps + kPartSize * part, kSteps + kPartSize * (part + 1));
    range(song, kCount, kCount + 2);
  }
};

struct Edit {
  std::uint8_t kind;
  int song;
  std::uint8_t a;
  std::uint8_t b;
  std::uint8_t c;
};

tonbrel::PartEntry entry_of(const Edit& edit) {
  auto kind = static_cast<tonbrel::EntryKind>(edit.c % 3);
  int length = kind == tonbrel::EntryKind::Word ? 1 : 1 + edit.c / 3 % 40;
  return tonbrel::PartEntry{
      kind, length, kind == tonbrel::EntryKind::Rest ? std::uint8_t{0} : edit.b,
      edit.a};
}

// Applies the edit and marks what it may touch.
Problem apply(const Edit& e, SongBank& bank, Touched& touched) {
  int part = e.b % tonbrel::kPartCount;
  int other = e.a % kSongCount;
  auto sa = static_cast<std::int8_t>(e.a);
  auto sb = static_cast<std::int8_t>(e.b);
  tonbrel::NearestTempo nearest;
  switch (e.kind % 15) {
    case 0: {
      touched.range(e.song, 4, 100);
      const char* text = reinterpret_cast<const char*>(bank.image) + e.b * 100;
      std::string name(text, e.a % 120);
      tonbrel::set_song_name(bank, e.song, name);
      return {};
    }
    case 1:
      touched.range(e.song, 100, 101);
      return tonbrel::set_tempo_code(bank, e.song, sa);
    case 2:
      touched.range(e.song, 100, 101);
      return tonbrel::set_tempo_speed(bank, e.song, e.a + e.b / 256.0, nearest);
    case 3:
      touched.range(e.song, 112, 113), touched.range(e.song, 116, 117);
      return tonbrel::set_tone(bank, e.song, sa % 4, sb % 4);
    case 4:
      touched.range(e.song, 1680 + part, 1681 + part);
      return tonbrel::set_volume(bank, e.song, part, sa % 5);
    case 5:
      touched.range(e.song, 140, 142);
      for (std::size_t at = kSteps; at < 1680; at += 2)
        touched.range(e.song, at, at + 1);
      return tonbrel::set_key(bank, e.song, sa % 7);
    case 6:
      touched.range(e.song, kCount, kCount + 2);
      return tonbrel::set_step_count(bank, e.song, e.a + e.c - 2);
    case 7:
      touched.part(e.song, part);
      return tonbrel::insert_entry(bank, e.song, part, e.a, entry_of(e));
    case 8:
      touched.part(e.song, part);
      return tonbrel::replace_entry(bank, e.song, part, e.a, entry_of(e));
    case 9:
      touched.part(e.song, part);
      return tonbrel::delete_entry(bank, e.song, part, e.a);
    case 10: {
      touched.part(e.song, part);
      tonbrel::PartEntries entries;
      tonbrel::read_part_entries(tonbrel::SongRecord(bank, other), e.c % 3,
                                 entries);
      return tonbrel::set_part(bank, e.song, part, entries);
    }
    case 11:
      touched.record(e.song);
      tonbrel::clear_song(bank, e.song);
      return {};
    case 12:
      touched.record(e.song);
      tonbrel::copy_song(bank, other, bank, e.song);
      return {};
    case 13:
      touched.record(e.song), touched.record(other);
      tonbrel::move_song(bank, other, e.song);
      return {};
    default:
      touched.record(e.song), touched.record(other);
      tonbrel::swap_songs(bank, e.song, other);
      return {};
  }
}

// Every writer takes the song, and its parts' text reads back exactly.
void check_song(const SongBank& bank, int song) {
  tonbrel::SongRecord record(bank, song);
  const char* problem = tonbrel::song_writers_problem(bank, song);
  check(*problem == '\0', problem);
  static std::string text;
  static tonbrel::OutputWriter out(
      [](void*, const char* bytes, std::size_t size) {
        text.append(bytes, size);
        return tonbrel::Problem{};
      },
      nullptr, tonbrel::OutputWriter::LineEnds::Lf);
  auto again = std::make_unique<SongBank>(bank);
  for (int part = 0; part < tonbrel::kPartCount; ++part) {
    tonbrel::PartEntries entries;
    tonbrel::read_part_entries(record, part, entries);
    text.clear();
    tonbrel::write_note_text(entries, record, out);
    out.flush();
    check(tonbrel::read_note_text(text, *again, song, entries).ok(),
          "a part's text reads back");
    check(tonbrel::set_part(*again, song, part, entries).ok(),
          "a part's text sets the part");
  }
  check(std::memcmp(again->image, bank.image, tonbrel::kBankSize) == 0,
        "a part's text gives back its very bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 1) return 0;
  std::size_t edits = std::min<std::size_t>(data[0], (size - 1) / kEditSize);
  const std::uint8_t* image = data + 1 + edits * kEditSize;
  std::size_t image_size = size - 1 - edits * kEditSize;
  auto bank = std::make_unique<SongBank>();
  std::memset(bank->image, 0, tonbrel::kBankSize);
  std::memcpy(bank->image, image, std::min(image_size, tonbrel::kBankSize));
  std::memcpy(bank->image, tonbrel::kSignature, tonbrel::kSignatureSize);
  for (std::size_t i = 0; i < edits; ++i) {
    const std::uint8_t* bytes = data + 1 + i * kEditSize;
    Edit edit = {bytes[0], bytes[1] % kSongCount, bytes[2], bytes[3], bytes[4]};
    auto before = std::make_unique<SongBank>(*bank);
    auto touched = std::make_unique<Touched>();
    Problem result = apply(edit, *bank, *touched);
    for (std::size_t at = 0; at < tonbrel::kBankSize; ++at) {
      if (bank->image[at] == before->image[at]) continue;
      check(result.ok(), "a refused edit changes nothing");
      check(touched->bytes[at], "an edit changes only its fields");
    }
    check_song(*bank, edit.song);
  }
  return 0;
}
