/*
 * Checks that a failing VX_ASSERT aborts naming its condition, and that a passing one runs it
 * once.
 */
#include <gtest/gtest.h>

#include "vx/vx_system.h"

TEST(AssertDeathTest, NamesConditionFileAndFunction) {
  EXPECT_DEATH(VX_ASSERT(1 + 1 == 3), "assert_test.cpp:[0-9]+: .*: assertion failed: 1 \\+ 1 == 3");
}

TEST(Assert, PassingConditionDoesNothing) {
  int n = 0;
  VX_ASSERT(++n == 1);
  EXPECT_EQ(n, 1);
}
