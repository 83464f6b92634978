/*
 * Turns written text into whole chunks for the sink. write_blanks() and print() go through
 * write(), which changes the line ends and leaves the copying to append(); committed bytes skip
 * both and meet the rest only in advance(). A last partial chunk stays in the buffer until
 * flush(), so that call must end the output.
 */
#include "util/output_writer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "util/platform.h"

namespace tonbrel {

void OutputWriter::append(const char* bytes, std::size_t size) {
  while (size > 0) {
    std::size_t room = kChunkSize - used_;
    std::size_t piece = size < room ? size : room;
    std::memcpy(buffer_ + used_, bytes, piece);
    bytes += piece;
    size -= piece;
    advance(used_ + piece);
  }
}

void OutputWriter::pass_on_chunk() {
  if (failure_.ok()) failure_ = sink_(context_, buffer_, kChunkSize);
  // Reserved bytes may run past the chunk: with 33000 collected, the last 232 move to the front.
  // This happens after a failure too, so the buffer cannot overflow.
  used_ -= kChunkSize;
  std::memmove(buffer_, buffer_ + kChunkSize, used_);
}

void OutputWriter::write(std::string_view bytes) {
  if (line_ends_ == LineEnds::Lf) {
    append(bytes.data(), bytes.size());
    return;
  }
  // Each round writes the text before a line feed, then CR LF; what follows the last one is
  // appended below.
  for (std::size_t line_feed = bytes.find('\n');
       line_feed != std::string_view::npos; line_feed = bytes.find('\n')) {
    append(bytes.data(), line_feed);
    append("\r\n", 2);
    bytes.remove_prefix(line_feed + 1);
  }
  append(bytes.data(), bytes.size());
}

void OutputWriter::write_blanks(std::size_t count) {
  static constexpr std::string_view kBlanks =
      "                                ";
  for (; count > kBlanks.size(); count -= kBlanks.size()) write(kBlanks);
  write(kBlanks.substr(0, count));
}

void OutputWriter::print(const char* format, ...) {
  char line[kLineRoom + 1];
  std::va_list args;
  va_start(args, format);
  // The program's own formats and arguments never make it fail.
  auto written = static_cast<std::size_t>(
      std::vsnprintf(line, sizeof(line), format, args));
  va_end(args);
  // vsnprintf gives the full length even when it cuts the text.
  write(std::string_view(line, written < kLineRoom ? written : kLineRoom));
}

Problem OutputWriter::flush() {
  if (failure_.ok() && used_ > 0) failure_ = sink_(context_, buffer_, used_);
  used_ = 0;
  return failure_;
}

Problem file_sink(void* context, const char* bytes, std::size_t size) {
  return write_fully(*static_cast<const int*>(context), bytes, size);
}

}  // namespace tonbrel
