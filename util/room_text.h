// Texts made when the program is compiled, each kept in a room of fixed
// size, so that writing one is a single copy of its whole room into room
// that the writer holds free, and the writer then moves on by its size;
// a batch of them is written with one look at the writer's chunk bound.

#ifndef TONBREL_UTIL_ROOM_TEXT_H_
#define TONBREL_UTIL_ROOM_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "util/output_writer.h"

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

// Writes the `count` texts that `texts` points to, in order, with one look
// at the writer's chunk bound; the compiler proves that a batch of
// MaxCount fits the writer's reservation. REQUIRES: count <= MaxCount.
template <int MaxCount, std::size_t Room>
void write_texts(const RoomText<Room>* const* texts, int count,
                 OutputWriter& out) {
  static_assert(MaxCount * Room <= OutputWriter::kLargestReservation);
  char* start = out.reserve();
  char* at = start;
  for (int i = 0; i < count; ++i) {
    std::memcpy(at, texts[i]->bytes, Room);
    at += texts[i]->size;
  }
  out.commit(static_cast<std::size_t>(at - start));
}

template <std::size_t Room>
void write_text(const RoomText<Room>& text, OutputWriter& out) {
  const RoomText<Room>* const texts[] = {&text};
  write_texts<1>(texts, 1, out);
}

}  // namespace tonbrel

#endif  // TONBREL_UTIL_ROOM_TEXT_H_
