// OutputWriter collects the bytes of one output stream in a fixed buffer and
// hands them to a sink in chunks of up to kBufferSize bytes. Every 0x0A byte
// is written as the two bytes CR LF (0x0D 0x0A); no other byte is changed.
// The first failed write of the sink is kept, and from then on further bytes
// are dropped: flush() and error() tell what failed. Nothing here allocates.

#ifndef TONBREL_UTIL_OUTPUT_WRITER_H_
#define TONBREL_UTIL_OUTPUT_WRITER_H_

#include <cstddef>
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

class OutputWriter {
 public:
  static constexpr std::size_t kBufferSize = 32 * 1024;

  OutputWriter(SinkFunction sink, void* context)
      : sink_(sink), context_(context) {}
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // Writes `bytes`, each 0x0A as CR LF.
  void write(std::string_view bytes);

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
  void append(const char* bytes, std::size_t size);
  void write_argument(std::string_view spec, const FormatArg* arg);

  SinkFunction sink_;
  void* context_;
  int error_ = 0;
  std::size_t used_ = 0;
  char buffer_[kBufferSize];
};

// A sink that writes to a C stream; `context` is the std::FILE*.
int stdio_sink(void* context, const char* bytes, std::size_t size);

}  // namespace tonbrel

#endif  // TONBREL_UTIL_OUTPUT_WRITER_H_
