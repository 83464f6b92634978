// OutputWriter collects the bytes of one output stream in a fixed buffer and
// hands them to a sink in chunks of exactly kChunkSize bytes, the last one
// excepted. Every 0x0A byte that is written is written as the two bytes CR
// LF (0x0D 0x0A), unless the writer keeps line feeds as they are (a UTF-8
// page or text), and no other byte is changed; bytes that a caller places
// in reserved room go out as they are. The first failed write of the sink
// is kept, and from then on further bytes are dropped: flush() tells what
// failed. Nothing here allocates.

#ifndef TONBREL_UTIL_OUTPUT_WRITER_H_
#define TONBREL_UTIL_OUTPUT_WRITER_H_

#include <cstddef>
#include <string_view>

#include "util/problem.h"

namespace tonbrel {

// Takes `size` bytes: the problem of a failed write, if any.
using SinkFunction = Problem (*)(void* context, const char* bytes,
                                 std::size_t size);

class OutputWriter {
 public:
  static constexpr std::size_t kChunkSize = 32 * 1024;
  static constexpr std::size_t kLargestReservation = 2048;

  // How write() ends lines: each 0x0A as CR LF, or as it is.
  enum class LineEnds { CrLf, Lf };

  OutputWriter(SinkFunction sink, void* context,
               LineEnds line_ends = LineEnds::CrLf)
      : sink_(sink), context_(context), line_ends_(line_ends) {}
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // Writes `bytes`, each 0x0A as the line ends say.
  void write(std::string_view bytes);

  // Room for up to kLargestReservation bytes, which the caller fills as
  // they are, no line end changed, and then hands on with commit().
  char* reserve() { return buffer_ + used_; }
  // REQUIRES: size <= kLargestReservation, filled since reserve().
  void commit(std::size_t size) { advance(used_ + size); }

  // Writes `count` blanks.
  void write_blanks(std::size_t count);

  // Writes what printf writes for `format` and its arguments, each 0x0A as
  // CR LF. REQUIRES: the text is at most kLineRoom bytes long, and the
  // format takes the arguments.
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  static constexpr std::size_t kLineRoom = 256;

  // Hands every collected byte to the sink. Gives the first failed write
  // of this writer's life, if any.
  Problem flush();

 private:
  void advance(std::size_t end) {
    used_ = end;
    if (used_ >= kChunkSize) pass_on_chunk();
  }
  void append(const char* bytes, std::size_t size);
  // Hands the first kChunkSize bytes on and keeps the rest.
  void pass_on_chunk();

  SinkFunction sink_;
  void* context_;
  LineEnds line_ends_;
  Problem failure_;
  std::size_t used_ = 0;  // below kChunkSize between writes
  // The largest reservation always fits behind the collected bytes.
  char buffer_[kChunkSize + kLargestReservation];
};

// A sink that writes to a file descriptor; `context` points to the int.
Problem file_sink(void* context, const char* bytes, std::size_t size);

}  // namespace tonbrel

#endif  // TONBREL_UTIL_OUTPUT_WRITER_H_
