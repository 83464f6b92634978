// Texts of the sheet made at compile time with their line ends already CR
// LF, each kept in a room of fixed size, so that writing one is a single
// copy of the whole room into the writer's reserved room. A batch of them
// is written with one look at the writer's chunk bound.

#ifndef TONBREL_SHEET_CRLF_TEXT_H_
#define TONBREL_SHEET_CRLF_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "util/output_writer.h"
#include "util/room_text.h"

namespace tonbrel {

template <std::size_t Room>
using CrLfText = RoomText<Room>;

// The pieces one after the other, each LF as CR LF.
template <std::size_t Room>
consteval CrLfText<Room> crlf_text(
    std::initializer_list<std::string_view> pieces) {
  return room_text<Room>(pieces, "\r\n");
}

// Writes the `count` texts that `texts` points to, in order; the compiler
// proves that a batch of MaxCount fits the writer's reservation.
// REQUIRES: count <= MaxCount.
template <int MaxCount, std::size_t Room>
void write_texts(const CrLfText<Room>* const* texts, int count,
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
void write_text(const CrLfText<Room>& text, OutputWriter& out) {
  const CrLfText<Room>* const texts[] = {&text};
  write_texts<1>(texts, 1, out);
}

}  // namespace tonbrel

#endif  // TONBREL_SHEET_CRLF_TEXT_H_
