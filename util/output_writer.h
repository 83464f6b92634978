// OutputWriter collects the bytes of one output stream in a fixed buffer and
// hands them to a sink in chunks of exactly kChunkSize bytes, the last one
// excepted. Every 0x0A byte is written as the two bytes CR LF (0x0D 0x0A);
// no other byte is changed. A CrLfText is made at compile time with its
// line ends already CR LF, so that writing it is one copy. The first failed
// write of the sink is kept, and from then on further bytes are dropped:
// flush() tells what failed. Nothing here allocates.

#ifndef TONBREL_UTIL_OUTPUT_WRITER_H_
#define TONBREL_UTIL_OUTPUT_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace tonbrel {

// Takes `size` bytes and returns 0, or the errno value of a failed write.
using SinkFunction = int (*)(void* context, const char* bytes,
                             std::size_t size);

// A text whose line ends are already CR LF, kept in a room of fixed size so
// that it is copied in one move of Room bytes.
template <std::size_t Room>
struct alignas(16) CrLfText {
  static_assert(Room <= 0xFF);
  char bytes[Room] = {};
  std::uint8_t size = 0;
};

// The pieces one after the other, each LF as CR LF, made at compile time.
template <std::size_t Room>
consteval CrLfText<Room> crlf_text(
    std::initializer_list<std::string_view> pieces) {
  CrLfText<Room> text;
  for (std::string_view piece : pieces) {
    for (char byte : piece) {
      if (byte == '\n') text.bytes[text.size++] = '\r';
      text.bytes[text.size++] = byte;
    }
  }
  return text;
}

class OutputWriter {
 public:
  static constexpr std::size_t kChunkSize = 32 * 1024;
  static constexpr std::size_t kLargestTextRoom = 0xFF;

  OutputWriter(SinkFunction sink, void* context)
      : sink_(sink), context_(context) {}
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // Writes `bytes`, each 0x0A as CR LF.
  void write(std::string_view bytes);

  template <std::size_t Room>
  void write(const CrLfText<Room>& text) {
    advance(place(text, used_));
  }

  // Writes the `count` texts that `texts` points to, in order, with one
  // look at the chunk bound. REQUIRES: count <= kLargestBatch.
  template <std::size_t Room>
  void write_all(const CrLfText<Room>* const* texts, int count) {
    std::size_t at = used_;
    for (int i = 0; i < count; ++i) at = place(*texts[i], at);
    advance(at);
  }
  static constexpr int kLargestBatch = 8;

  // Writes `count` blanks.
  void write_blanks(std::size_t count);

  // Writes what printf writes for `format` and its arguments, each 0x0A as
  // CR LF. REQUIRES: the text is at most kLineRoom bytes long.
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  static constexpr std::size_t kLineRoom = 256;

  // Hands every collected byte to the sink. Returns the first write error
  // of this writer's life (an errno value), or 0 if every write succeeded.
  int flush();

 private:
  // Copies the text's whole room to `at`; returns where the text ends.
  template <std::size_t Room>
  std::size_t place(const CrLfText<Room>& text, std::size_t at) {
    static_assert(Room <= kLargestTextRoom);
    std::memcpy(buffer_ + at, text.bytes, Room);
    return at + text.size;
  }
  void advance(std::size_t end) {
    used_ = end;
    if (used_ >= kChunkSize) pass_on_chunk();
  }
  void append(const char* bytes, std::size_t size);
  // Hands the first kChunkSize bytes on and keeps the rest.
  void pass_on_chunk();

  SinkFunction sink_;
  void* context_;
  int error_ = 0;
  std::size_t used_ = 0;  // below kChunkSize between writes
  // A batch of texts of the largest room always fits behind the collected
  // bytes.
  char buffer_[kChunkSize + kLargestBatch * kLargestTextRoom];
};

// A sink that writes to a file descriptor; `context` points to the int.
int file_sink(void* context, const char* bytes, std::size_t size);

}  // namespace tonbrel

#endif  // TONBREL_UTIL_OUTPUT_WRITER_H_
