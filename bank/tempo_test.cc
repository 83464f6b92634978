/*
 * Checks the tempo lookup by code, and the speed a song plays at, for codes inside and outside the
 * table.
 */
#include "bank/tempo.h"

#include <gtest/gtest.h>

namespace tonbrel {
namespace {

TEST(FindTempoTest, LooksTheCodeUpInTheTempoTable) {
  // Code 9 lies between two rows' codes and -18 is a row's code negated, so a nearest match or a
  // dropped sign would fail.
  struct {
    int code, number, bpm;
  } cases[] = {{18, 1, 84},  {16, 2, 94}, {14, 3, 108}, {12, 4, 126},
               {10, 5, 150}, {8, 6, 188}, {9, -1, 0},   {-18, -1, 0},
               {0, -1, 0},   {20, -1, 0}, {127, -1, 0}, {-128, -1, 0}};
  for (const auto& c : cases) {
    Tempo tempo = find_tempo(c.code);
    EXPECT_EQ(tempo.number, c.number) << c.code;
    EXPECT_EQ(tempo.bpm, c.bpm) << c.code;
  }
}

TEST(PlayingBpmTest, PlaysAnUnknownCodeAtOneHundredTwenty) {
  EXPECT_EQ(playing_bpm(18), 84);
  EXPECT_EQ(playing_bpm(8), 188);
  for (int code : {9, -18, 0, 127, -128}) EXPECT_EQ(playing_bpm(code), 120);
}

}  // namespace
}  // namespace tonbrel
