// The text of a MusicXML document, built in one fixed buffer: UTF-8 with
// LF line ends. Text from the bank is decoded from code page 932 and
// escaped for XML element content: the five markup characters as entity
// references, CR, LF and tab as character references, and any other
// control character that XML 1.0 forbids as U+FFFD.

#ifndef TONBREL_MUSICXML_DOCUMENT_TEXT_H_
#define TONBREL_MUSICXML_DOCUMENT_TEXT_H_

#include <cstddef>
#include <cstring>
#include <string_view>

#include "util/decimal.h"
#include "util/room_text.h"

namespace tonbrel {

// The most bytes that one byte of bank text becomes: "&quot;".
inline constexpr std::size_t kLargestEscapedByteSize = 6;

class DocumentText {
 public:
  static constexpr std::size_t kCapacity = 480 * 1024;

  DocumentText() = default;
  DocumentText(const DocumentText&) = delete;
  DocumentText& operator=(const DocumentText&) = delete;

  void clear() { size_ = 0; }
  std::string_view bytes() const { return {bytes_, size_}; }

  // REQUIRES: the text fits, as the writers prove with static_assert for
  // everything that they write.
  void append(std::string_view text) {
    std::memcpy(bytes_ + size_, text.data(), text.size());
    size_ += text.size();
  }
  // The texts one after the other. Each whole room is copied into the free
  // room behind the text, and only the texts' own bytes count.
  // REQUIRES: the texts fit.
  template <std::size_t... Rooms>
  void append(const RoomText<Rooms>&... texts) {
    static_assert((Rooms + ...) <= kLargestRooms);
    char* at = bytes_ + size_;
    ((std::memcpy(at, texts.bytes, Rooms), at += texts.size), ...);
    size_ = static_cast<std::size_t>(at - bytes_);
  }
  // In decimal, a minus sign before a negative number.
  void append_number(int number);
  // `text`, code page 932, as escaped UTF-8.
  void append_bank_text(std::string_view text);

 private:
  // The most room that one append of texts copies.
  static constexpr std::size_t kLargestRooms = 1024;

  std::size_t size_ = 0;  // at most kCapacity
  char bytes_[kCapacity + kLargestRooms];
};

}  // namespace tonbrel

#endif  // TONBREL_MUSICXML_DOCUMENT_TEXT_H_
