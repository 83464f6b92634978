// A song as tonbrel-edit's show prints it: every field on its line, in
// UTF-8, for codes that no table names too.

#include "list/song_show.h"

#include <gtest/gtest.h>

#include "tests/support/bank_builder.h"
#include "tests/support/test_support.h"

namespace tonbrel {
namespace {

TEST(SongShowTest, PrintsEveryFieldAndPart) {
  BankBuilder builder;
  builder.song(4)
      .name_from_utf8("うさぎ\x01")
      .tempo_code(5)
      .tone_selectors(2, -1)
      .key_signature(0x03, 0x10)
      .volume_code(0, 3)
      .volume_code(2, -7)
      .melody(2, "do4:2 r:1 sib3:1")
      .step_count(-2);
  CapturedOutput out;
  write_song_show(*builder.song_bank(), 4, out.writer());
  EXPECT_EQ(out.text(),
            with_crlf("song 4\n"
                      "name: うさぎ\uFFFD\n"
                      "tempo: 5 (not in the tempo table: plays at 120)\n"
                      "tone: 2 -1\n"
                      "key: none of -5 to 5 (sharp bits 0x03, flat bits 0x10)\n"
                      "steps: -2\n"
                      "volume: 3 0 -7\n"
                      "part 1:\n"
                      "part 2:\n"
                      "part 3: do#4:2 r x57/c0\n"));
}

}  // namespace
}  // namespace tonbrel
