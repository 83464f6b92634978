#include "util/output_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace tonbrel {
namespace {

struct PrintCase {
  const char* format;
  std::vector<FormatArg> args;
  std::string expected;
};

void PrintTo(const PrintCase& c, std::ostream* os) {
  *os << '"' << c.format << '"';
}

class PrintTest : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintTest, WritesAsPrintfWould) {
  const PrintCase& c = GetParam();
  CapturedOutput output;
  // print() takes an initializer list; hand it the arguments one by one.
  switch (c.args.size()) {
    case 0:
      output.writer().print(c.format);
      break;
    case 1:
      output.writer().print(c.format, {c.args[0]});
      break;
    case 2:
      output.writer().print(c.format, {c.args[0], c.args[1]});
      break;
    default:
      output.writer().print(c.format, {c.args[0], c.args[1], c.args[2]});
  }
  EXPECT_EQ(output.text(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, PrintTest,
    testing::Values(
        PrintCase{"%d", {0}, "0"}, PrintCase{"%d", {-1}, "-1"},
        PrintCase{"%d", {INT_MIN}, "-2147483648"},
        PrintCase{"%d", {INT_MAX}, "2147483647"}, PrintCase{"%2d.", {5}, " 5."},
        PrintCase{"%2d.", {19}, "19."}, PrintCase{"%3d", {-5}, " -5"},
        PrintCase{"%3d", {-32768}, "-32768"}, PrintCase{"%03d", {7}, "007"},
        PrintCase{"%03d", {256}, "256"}, PrintCase{"%03d", {1000}, "1000"},
        PrintCase{"%03d", {-5}, "-05"},
        PrintCase{"[%30s]", {"abcd"}, "[" + std::string(26, ' ') + "abcd]"},
        PrintCase{"[%-30s]", {"abc"}, "[abc" + std::string(27, ' ') + "]"},
        PrintCase{"[%-3s]", {"abcdef"}, "[abcdef]"},
        PrintCase{"[%3s]", {""}, "[   ]"},
        PrintCase{"%s and %s", {"a", "b"}, "a and b"},
        PrintCase{
            "%2d. %-5s %3d steps\n", {3, "ab", 12}, " 3. ab     12 steps\r\n"},
        PrintCase{"100%%", {}, "100%"}, PrintCase{"%d|%s|", {}, "||"},
        PrintCase{"%q", {}, "%q"}, PrintCase{"end %", {}, "end %"}));

TEST(OutputWriterTest, WritesEveryLineFeedAsCrLfAndNothingElseChanged) {
  CapturedOutput output;
  output.writer().write(std::string_view("a\nb\r\x1A\0\n\n", 8));
  output.writer().print("%s|%-4s|\n", {"x\ny", "\n"});
  EXPECT_EQ(output.text(),
            std::string("a\r\nb\r\x1A\0\r\n\r\n", 11) + "x\r\ny|\r\n   |\r\n");
}

struct ChunkLog {
  std::vector<std::string> chunks;
  int fail_with = 0;
};

int logging_sink(void* context, const char* bytes, std::size_t size) {
  auto* log = static_cast<ChunkLog*>(context);
  log->chunks.emplace_back(bytes, size);
  return log->fail_with;
}

TEST(OutputWriterTest, HandsOnlyFullBuffersToTheSinkUntilFlushed) {
  ChunkLog log;
  auto writer = std::make_unique<OutputWriter>(logging_sink, &log);
  // Each line ends in a line feed that becomes two bytes, so some CR LF
  // pairs straddle a buffer boundary.
  std::string line = std::string(99, 'x') + "\n";
  for (int i = 0; i < 1000; ++i) writer->write(line);
  EXPECT_EQ(log.chunks.size(), 3u);
  EXPECT_EQ(writer->flush(), 0);
  ASSERT_EQ(log.chunks.size(), 4u);
  std::string all;
  for (const std::string& chunk : log.chunks) all += chunk;
  for (std::size_t i = 0; i + 1 < log.chunks.size(); ++i) {
    EXPECT_EQ(log.chunks[i].size(), OutputWriter::kBufferSize);
  }
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += std::string(99, 'x') + "\r\n";
  EXPECT_EQ(all, expected);
}

TEST(OutputWriterTest, KeepsTheFirstErrorAndDropsLaterBytes) {
  ChunkLog log;
  log.fail_with = ENOSPC;
  auto writer = std::make_unique<OutputWriter>(logging_sink, &log);
  writer->write("lost\n");
  EXPECT_EQ(writer->error(), 0);
  EXPECT_EQ(writer->flush(), ENOSPC);
  log.fail_with = 0;
  writer->write(std::string(3 * OutputWriter::kBufferSize, 'y'));
  EXPECT_EQ(writer->flush(), ENOSPC);
  EXPECT_EQ(writer->error(), ENOSPC);
  EXPECT_EQ(log.chunks, std::vector<std::string>{"lost\r\n"});
}

TEST(OutputWriterTest, FlushWithNothingCollectedCallsNoSink) {
  ChunkLog log;
  auto writer = std::make_unique<OutputWriter>(logging_sink, &log);
  EXPECT_EQ(writer->flush(), 0);
  writer->write("");
  writer->write_blanks(0);
  EXPECT_EQ(writer->flush(), 0);
  EXPECT_TRUE(log.chunks.empty());
}

constexpr FixedText kTwoLines("one\ntwo\n");
constexpr FixedText kEmpty("");
constexpr auto kJoined = join_texts<16>({kTwoLines, kEmpty, kTwoLines});

TEST(FixedTextTest, TurnsLineFeedsIntoCrLfWhenCompiled) {
  static_assert(kTwoLines.size == 10);
  CapturedOutput output;
  output.writer().write(kTwoLines);
  output.writer().write(kEmpty);
  output.writer().write(kJoined);
  EXPECT_EQ(output.text(), "one\r\ntwo\r\none\r\ntwo\r\none\r\ntwo\r\n");
}

TEST(WriteZeroFilledTest, WritesAsPercentZeroNd) {
  struct {
    int value;
    int min_digits;
    const char* expected;
  } cases[] = {{0, 1, "0"},
               {8, 1, "8"},
               {7, 3, "007"},
               {42, 3, "042"},
               {256, 3, "256"},
               {999, 3, "999"},
               {1000, 3, "1000"},
               {5, 5, "00005"},
               {123456, 1, "123456"},
               {12, 0, "12"},
               {2147483647, 3, "2147483647"}};
  for (const auto& c : cases) {
    CapturedOutput output;
    output.writer().write_zero_filled(c.value, c.min_digits);
    EXPECT_EQ(output.text(), c.expected) << c.value << " " << c.min_digits;
  }
}

}  // namespace
}  // namespace tonbrel
