/*
 * Checks texts built by crlf_text at compile time, both their bytes and how write_texts and
 * write_text put them out.
 */
#include "sheet/crlf_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

constexpr CrLfText<32> kShortCell = crlf_text<32>({"<td>", "a", "</td>\n"});
constexpr CrLfText<32> kLongCell =
    crlf_text<32>({"<td colspan=2>", "bb", "</td>\n", "\n"});

TEST(CrLfTextTest, JoinsThePiecesWithEveryLineFeedAsCrLf) {
  // 12 is 4 + 1 + 5 plus 2 for CR LF; 25 is 14 + 2 + 5 plus two line ends.
  static_assert(kShortCell.size == 12 && kLongCell.size == 25);
  EXPECT_EQ(std::string(kLongCell.bytes, kLongCell.size),
            "<td colspan=2>bb</td>\r\n\r\n");
}

TEST(CrLfTextTest, WritesABatchInOrderAndAnEmptyOneAsNothing) {
  const CrLfText<32>* const row[] = {&kShortCell, &kLongCell, &kShortCell};
  CapturedOutput output;
  write_texts<3>(row, 3, output.writer());
  write_texts<3>(row, 0, output.writer());
  write_text(kLongCell, output.writer());
  // The writer turns this LF into CR LF, while the finished texts go out with their line ends
  // unchanged.
  output.writer().write("\n");
  EXPECT_EQ(output.text(),
            "<td>a</td>\r\n<td colspan=2>bb</td>\r\n\r\n<td>a</td>\r\n"
            "<td colspan=2>bb</td>\r\n\r\n\r\n");
}

}  // namespace
}  // namespace tonbrel
