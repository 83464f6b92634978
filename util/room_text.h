// Texts made when the program is compiled, each kept in a room of fixed
// size, so that writing one is a single copy of its whole room into room
// that the writer holds free, and the writer then moves on by its size.

#ifndef TONBREL_UTIL_ROOM_TEXT_H_
#define TONBREL_UTIL_ROOM_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace tonbrel {

template <std::size_t Room>
struct alignas(16) RoomText {
  static_assert(Room <= 0xFF);
  char bytes[Room] = {};
  std::uint8_t size = 0;

  constexpr std::string_view text() const { return {bytes, size}; }
};

// The pieces one after the other, each LF written as `line_end`; a text
// that does not fit its room does not compile.
template <std::size_t Room>
consteval RoomText<Room> room_text(
    std::initializer_list<std::string_view> pieces,
    std::string_view line_end = "\n") {
  RoomText<Room> text;
  for (std::string_view piece : pieces) {
    for (char byte : piece) {
      if (byte != '\n') {
        text.bytes[text.size++] = byte;
        continue;
      }
      for (char end : line_end) text.bytes[text.size++] = end;
    }
  }
  return text;
}

}  // namespace tonbrel

#endif  // TONBREL_UTIL_ROOM_TEXT_H_
