// OutputWriter collects the bytes of one output stream in a fixed buffer and
// hands them to a sink in chunks of up to kBufferSize bytes. Every 0x0A byte
// is written as the two bytes CR LF (0x0D 0x0A); no other byte is changed.
// The first failed write of the sink is kept, and from then on further bytes
// are dropped: flush() and error() tell what failed. Nothing here allocates.

#ifndef TONBREL_UTIL_OUTPUT_WRITER_H_
#define TONBREL_UTIL_OUTPUT_WRITER_H_

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace tonbrel {

// Takes `size` bytes and returns 0, or the errno value of a failed write.
using SinkFunction = int (*)(void* context, const char* bytes,
                             std::size_t size);

// One argument of OutputWriter::print: a number or a byte string.
struct FormatArg {
  FormatArg(int value) : is_text(false), number(value) {}
  FormatArg(std::string_view value) : is_text(true), text(value) {}
  FormatArg(const char* value) : is_text(true), text(value) {}

  bool is_text;
  int number = 0;
  std::string_view text;
};

// A fixed text whose line feeds are turned into CR LF when it is compiled,
// so that writing it is one copy: constexpr FixedText kEnd("</tr>\n");
template <std::size_t N>
struct FixedText {
  constexpr FixedText() = default;
  consteval FixedText(const char (&text)[N]) {
    for (std::size_t i = 0; i + 1 < N; ++i) {
      if (text[i] == '\n') bytes[size++] = '\r';
      bytes[size++] = text[i];
    }
  }

  char bytes[2 * N] = {};
  std::size_t size = 0;
};

// A view of bytes whose line feeds are already CR LF, such as a FixedText's.
class CrLfText {
 public:
  template <std::size_t N>
  constexpr CrLfText(const FixedText<N>& text)
      : bytes_(text.bytes), size_(text.size) {}

  constexpr std::string_view bytes() const { return {bytes_, size_}; }

 private:
  const char* bytes_;
  std::size_t size_;
};

// The texts one after the other, joined at compile time into a FixedText
// of room N (2N bytes).
template <std::size_t N>
consteval FixedText<N> join_texts(std::initializer_list<CrLfText> parts) {
  FixedText<N> joined;
  for (CrLfText part : parts) {
    for (char byte : part.bytes()) joined.bytes[joined.size++] = byte;
  }
  return joined;
}

class OutputWriter {
 public:
  static constexpr std::size_t kBufferSize = 32 * 1024;

  OutputWriter(SinkFunction sink, void* context)
      : sink_(sink), context_(context) {}
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // Writes `bytes`, each 0x0A as CR LF.
  void write(std::string_view bytes);

  void write(CrLfText text) {
    append(text.bytes().data(), text.bytes().size());
  }

  // Writes `value` in decimal with at least `min_digits` digits, zeros in
  // front: as print's "%0Nd".
  // REQUIRES: value >= 0.
  void write_zero_filled(int value, int min_digits);

  // Writes `count` blanks.
  void write_blanks(std::size_t count);

  // Writes `format` as printf would, for the conversions %d and %s with the
  // flags '-' (left-align) and '0' (zero-fill) and a decimal width, and %%.
  // Widths count bytes; a longer number or text is written whole. Arguments
  // are taken in order; a %d given a text or a %s given a number takes it as
  // the empty text, and a conversion with no argument left writes nothing.
  void print(std::string_view format,
             std::initializer_list<FormatArg> args = {});

  // Hands every collected byte to the sink. Returns the first write error
  // of this writer's life (an errno value), or 0 if every write succeeded.
  int flush();

  int error() const { return error_; }

 private:
  // Copies bytes as they are; the only way into the buffer.
  void append(const char* bytes, std::size_t size) {
    if (size <= kBufferSize - used_) {
      std::memcpy(buffer_ + used_, bytes, size);
      used_ += size;
    } else {
      append_in_chunks(bytes, size);
    }
  }
  void append_in_chunks(const char* bytes, std::size_t size);
  void write_argument(std::string_view conversion_text, const FormatArg* arg);

  SinkFunction sink_;
  void* context_;
  int error_ = 0;
  std::size_t used_ = 0;
  char buffer_[kBufferSize];
};

// A sink that writes to a file descriptor; `context` points to the int.
int file_sink(void* context, const char* bytes, std::size_t size);

}  // namespace tonbrel

#endif  // TONBREL_UTIL_OUTPUT_WRITER_H_
