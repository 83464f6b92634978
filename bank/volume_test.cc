/*
 * Checks the velocity of the three volume codes, and of codes beyond either end, which get the
 * middle one.
 */
#include "bank/volume.h"

#include <gtest/gtest.h>

namespace tonbrel {
namespace {

TEST(VelocityOfTest, GivesEachVolumeCodeItsVelocity) {
  EXPECT_EQ(velocity_of(1), 100);
  EXPECT_EQ(velocity_of(2), 80);
  EXPECT_EQ(velocity_of(3), 60);
  for (int other : {0, 4, -1, 127}) EXPECT_EQ(velocity_of(other), 80);
}

}  // namespace
}  // namespace tonbrel
