/*
 * Writes the bank's songs as lines of text, either with the names' stored bytes or with the names
 * decoded to UTF-8. Both lists read each song through a SongRecord and share one layout, so a
 * change to one line format has to be made in the other.
 */
#include "list/song_list.h"

#include "bank/cp932.h"
#include "util/utf8.h"

namespace tonbrel {

namespace {

// Must equal the 30 in write_song_list's format.
constexpr std::size_t kNameWidth = 30;
constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kDelete = 0x7F;

}  // namespace

void write_utf8_song_name(std::string_view name, OutputWriter& out) {
  for_each_cp932_char(name, [&out](char32_t c) {
    bool control = c < kFirstPrintable || c == kDelete;
    char utf8[kLargestUtf8Size];
    out.write(encode_utf8(control ? kReplacementCharacter : c, utf8));
  });
}

void write_song_list(const SongBank& bank, OutputWriter& out) {
  for (int k = 0; k < kSongCount; ++k) {
    SongRecord song(bank, k);
    std::string_view name = song.name();
    // The precision limits the read to the view's own bytes, so no terminating null is needed.
    out.print("%2d. %-30.*s %3d steps\n", k, static_cast<int>(name.size()),
              name.data(), song.step_count());
  }
}

void write_utf8_song_list(const SongBank& bank, OutputWriter& out) {
  for (int k = 0; k < kSongCount; ++k) {
    SongRecord song(bank, k);
    std::string_view name = song.name();
    out.print("%2d. ", k);
    write_utf8_song_name(name, out);
    // The test keeps the unsigned subtraction from wrapping for a name over 30 bytes.
    out.write_blanks(name.size() < kNameWidth ? kNameWidth - name.size() : 0);
    out.print(" %3d steps\n", song.step_count());
  }
}

}  // namespace tonbrel
