/*
 * Checks the bytes that leave an OutputWriter and the chunks in which they leave. CapturedOutput
 * serves the tests that look only at the text; the others give the writer a ChunkLog through
 * logging_sink(), which records each call of the sink and can be told to fail. Those tests flush
 * before they compare, since the last bytes reach the log only then.
 */
#include "util/output_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

TEST(OutputWriterTest, WritesEveryLineFeedAsCrLfAndNothingElseChanged) {
  CapturedOutput output;
  // The size is given because the text holds a zero byte. Three of its 8 bytes are line feeds, so
  // 11 come out.
  output.writer().write(std::string_view("a\nb\r\x1A\0\n\n", 8));
  // The padding is done before the line ends change: "\n" filled up to four characters is a line
  // feed and three blanks, and comes out as five bytes.
  output.writer().print("%s|%-4s|%3d\n", "x\ny", "\n", -5);
  EXPECT_EQ(output.text(), std::string("a\r\nb\r\x1A\0\r\n\r\n", 11) +
                               "x\r\ny|\r\n   | -5\r\n");
}

TEST(OutputWriterTest, PrintsALineOfTheLargestRoomWhole) {
  CapturedOutput output;
  // With the line feed the text is exactly kLineRoom bytes long, and the CR comes on top of that.
  std::string line(OutputWriter::kLineRoom - 1, 'w');
  output.writer().print("%s\n", line.c_str());
  EXPECT_EQ(output.text(), line + "\r\n");
}

struct ChunkLog {
  std::vector<std::string> chunks;
  int fail_with = 0;
};

Problem logging_sink(void* context, const char* bytes, std::size_t size) {
  auto* log = static_cast<ChunkLog*>(context);
  // The chunk is logged even when the call fails, so the log counts the calls and not the
  // successes.
  log->chunks.emplace_back(bytes, size);
  return log->fail_with != 0 ? system_problem(log->fail_with) : Problem{};
}

// Every chunk but the last holds exactly kChunkSize bytes, and all of them
// together are what was written.
void expect_chunks_of(const ChunkLog& log, const std::string& expected) {
  std::string all;
  for (std::size_t i = 0; i < log.chunks.size(); ++i) {
    if (i + 1 < log.chunks.size()) {
      EXPECT_EQ(log.chunks[i].size(), 32u * 1024) << "chunk " << i;
    }
    all += log.chunks[i];
  }
  EXPECT_EQ(all, expected);
}

TEST(OutputWriterTest, HandsTheSinkOnlyWholeChunksUntilFlushed) {
  ChunkLog log;
  auto writer = std::make_unique<OutputWriter>(logging_sink, &log);
  // Each line ends in a line feed that becomes two bytes, so some CR LF
  // pairs straddle a chunk boundary.
  std::string line = std::string(99, 'x') + "\n";
  for (int i = 0; i < 1000; ++i) writer->write(line);
  // 1000 lines of 101 bytes are 101000. Three chunks take 98304 of them, and the other 2696 wait
  // for flush().
  EXPECT_EQ(log.chunks.size(), 3u);
  EXPECT_TRUE(writer->flush().ok());
  ASSERT_EQ(log.chunks.size(), 4u);
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += std::string(99, 'x') + "\r\n";
  expect_chunks_of(log, expected);
}

TEST(OutputWriterTest, AWriterOfLineFeedsKeepsThemAsTheyAre) {
  ChunkLog log;
  auto writer = std::make_unique<OutputWriter>(logging_sink, &log,
                                               OutputWriter::LineEnds::Lf);
  std::string line = std::string(99, 'x') + "\n";
  for (int i = 0; i < 1000; ++i) writer->write(line);
  // print() follows the writer's line ends too, both in its format and in its arguments.
  writer->print("%s|%d\n", "a\nb", 7);
  EXPECT_TRUE(writer->flush().ok());
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += line;
  expect_chunks_of(log, expected + "a\nb|7\n");
}

// Reserved room takes its bytes as they are, a line feed too, and hands
// them on in whole chunks with the bytes written around them.
TEST(OutputWriterTest, PassesReservedBytesOnAsTheyAre) {
  ChunkLog log;
  auto writer = std::make_unique<OutputWriter>(logging_sink, &log);
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    // From 0 to 49 raw line feeds, so the placed size keeps changing and chunks end at different
    // places within it. Only the line feed given to write() turns into CR LF.
    std::string placed(static_cast<std::size_t>(i % 50), '\n');
    placed += "<td>" + std::to_string(i) + "</td>";
    std::memcpy(writer->reserve(), placed.data(), placed.size());
    writer->commit(placed.size());
    writer->write("\n");
    expected += placed + "\r\n";
  }
  std::string largest(OutputWriter::kLargestReservation, 'z');
  std::memcpy(writer->reserve(), largest.data(), largest.size());
  writer->commit(largest.size());
  EXPECT_TRUE(writer->flush().ok());
  expect_chunks_of(log, expected + largest);
  // 77890 bytes and the last 2048 make 79938: two whole chunks, and one more for the rest.
  EXPECT_EQ(log.chunks.size(),
            (expected.size() + largest.size()) / (32 * 1024) + 1);
}

TEST(OutputWriterTest, KeepsTheFirstErrorAndDropsLaterBytes) {
  ChunkLog log;
  log.fail_with = ENOSPC;
  auto writer = std::make_unique<OutputWriter>(logging_sink, &log);
  writer->write("lost\n");
  EXPECT_EQ(writer->flush().error, ENOSPC);
  // The sink would work again from here on, so the second ENOSPC can come only from the failure
  // that the writer kept.
  log.fail_with = 0;
  writer->write(std::string(3 * OutputWriter::kChunkSize, 'y'));
  EXPECT_EQ(writer->flush().error, ENOSPC);
  // The three chunks written later never reached the sink.
  EXPECT_EQ(log.chunks, std::vector<std::string>{"lost\r\n"});
}

TEST(OutputWriterTest, FlushWithNothingCollectedCallsNoSink) {
  ChunkLog log;
  auto writer = std::make_unique<OutputWriter>(logging_sink, &log);
  EXPECT_TRUE(writer->flush().ok());
  writer->write("");
  writer->write_blanks(0);
  EXPECT_TRUE(writer->flush().ok());
  EXPECT_TRUE(log.chunks.empty());
}

TEST(OutputWriterTest, WritesAnyCountOfBlanks) {
  // 32 blanks go out in one piece and 33 need a second one; 100 takes three full pieces and 4
  // more.
  for (std::size_t count : {1u, 30u, 32u, 33u, 100u}) {
    CapturedOutput output;
    output.writer().write_blanks(count);
    EXPECT_EQ(output.text(), std::string(count, ' ')) << count;
  }
}

}  // namespace
}  // namespace tonbrel
