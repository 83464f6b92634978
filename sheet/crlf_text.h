// Texts of the sheet made at compile time with their line ends already CR
// LF, in rooms of fixed size (util/room_text.h writes them).

#ifndef TONBREL_SHEET_CRLF_TEXT_H_
#define TONBREL_SHEET_CRLF_TEXT_H_

#include <cstddef>
#include <initializer_list>
#include <string_view>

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

}  // namespace tonbrel

#endif  // TONBREL_SHEET_CRLF_TEXT_H_
