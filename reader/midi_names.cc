/*
 * Turns a track name's raw bytes into the score's title, and a MIDI line into the label it is
 * shown by, each in a fixed room that append keeps terminated. The title keeps its bytes in the
 * encoding they came in and records code page 932 in a flag, while the label is converted to
 * UTF-8. A text that does not fit is left out whole, so no character is split.
 */
#include "reader/midi_names.h"

#include "bank/cp932.h"
#include "util/decimal.h"
#include "util/utf8.h"

namespace tonbrel {

namespace {

// Counts the terminator, so at most 23 bytes of a name are shown. The longest label then takes 24
// + 23 + 14 = 61 of the 64 bytes in kLineNameRoom.
constexpr std::size_t kShownNameRoom = 24;
constexpr char kUnknown = '?';
// A line's name fits whole: the longest numbers and the longest shown
// name.
static_assert(sizeof("track 65535 channel 16 \"") - 1 + kShownNameRoom - 1 +
                  sizeof("\" program 128") <=
              kLineNameRoom);

// Appends `bytes` to `to` of `room` where all of them fit.
bool append(char* to, std::size_t room, std::size_t& size,
            std::string_view bytes) {
  // The >= keeps a byte for the terminator: a room of 24 takes 23 bytes.
  if (size + bytes.size() >= room) return false;
  for (char byte : bytes) to[size++] = byte;
  to[size] = '\0';
  return true;
}

bool is_utf8(std::string_view bytes) {
  std::size_t at = 0;
  bool same = true;
  for_each_utf8_char(bytes, [&](char32_t c) {
    char code[kLargestUtf8Size];
    std::string_view encoded = encode_utf8(c, code);
    // Once `same` is false, && skips substr, which would throw where `at` has run past the end of
    // malformed bytes.
    same = same && bytes.substr(at, encoded.size()) == encoded;
    at += encoded.size();
  });
  return same && at == bytes.size();
}

bool has_high_byte(std::string_view bytes) {
  for (char byte : bytes) {
    if (static_cast<unsigned char>(byte) > 0x7F) return true;
  }
  return false;
}

// The name's characters in UTF-8 into `to`, cut before the first that
// does not fit, "?" for a byte of no character and for a control
// character.
void show_name(std::string_view bytes, char* to, std::size_t room) {
  std::size_t size = 0;
  to[0] = '\0';
  bool fits = true;
  auto put = [&](char32_t c) {
    if (c < 0x20 || c == 0x7F || c == kReplacementCharacter) c = kUnknown;
    char code[kLargestUtf8Size];
    // Once false, `fits` stays false: with 22 bytes held, a three-byte character is refused, and a
    // one-byte character after it must not slip in behind the gap.
    fits = fits && append(to, room, size, encode_utf8(c, code));
  };
  if (is_utf8(bytes)) {
    for_each_utf8_char(bytes, put);
  } else {
    for_each_cp932_char(bytes, put);
  }
}

}  // namespace

void read_midi_title(std::string_view bytes, Score& score) {
  std::size_t size = 0;
  score.title[0] = '\0';
  // A plain ASCII title is valid UTF-8 too, but with no byte above 0x7F it goes the other way and
  // is flagged as code page 932.
  if (is_utf8(bytes) && has_high_byte(bytes)) {
    for_each_utf8_char(bytes, [&](char32_t c) {
      char code[kLargestUtf8Size];
      append(score.title, kTitleRoom, size, encode_utf8(c, code));
    });
    return;
  }
  score.title_is_cp932 = true;
  bool fits = true;
  while (!bytes.empty() && fits) {
    Cp932Char c = decode_cp932(bytes);
    std::string_view code = bytes.substr(0, static_cast<std::size_t>(c.size));
    if (c.code_point == kReplacementCharacter) {
      code = std::string_view(&kUnknown, 1);
      score.title_replaced = true;
    }
    fits = append(score.title, kTitleRoom, size, code);
    // Steps by the character's own size, not by that of `code`, which is 1 once "?" has taken its
    // place.
    bytes.remove_prefix(static_cast<std::size_t>(c.size));
  }
}

void write_midi_line_name(const MidiLine& line, char (&name)[kLineNameRoom]) {
  std::size_t size = 0;
  char digits[kLargestNumberSize];
  auto put = [&name, &size](std::string_view text) {
    append(name, kLineNameRoom, size, text);
  };
  name[0] = '\0';
  put("track ");
  put(decimal_text(line.track + 1, digits));
  put(" channel ");
  put(decimal_text(line.channel + 1, digits));
  if (!line.name.empty()) {
    char shown[kShownNameRoom];
    show_name(line.name, shown, sizeof(shown));
    put(" \"");
    put(shown);
    put("\"");
  }
  // A negative program means that the line has none; program 73 is shown as 74.
  if (line.program >= 0) {
    put(" program ");
    put(decimal_text(line.program + 1, digits));
  }
}

}  // namespace tonbrel
