// The amounts a three-phase start takes at a binary's three-phase
// temperature, where the vapour fraction asked for lies anywhere in the
// interval the three phases span: the liquids' amounts balance the feed
// at the three compositions, and never fall below 0.

#include <gtest/gtest.h>

#include <vector>

#include "solver/flash_split.h"
#include "solver/initialise.h"

namespace hold_target_test {
namespace {

using zebexp::Phases;
using zebexp::detail::HoldTarget;

// A binary's three phases: the vapour y = (0.6, 0.4), a liquid of mostly
// the first member x1 = (0.99, 0.01) and one of mostly the second x2 =
// (0.01, 0.99), the feed z = (0.5, 0.5), split at VF 0.3.
Phases Three() {
  Phases p;
  p.y = {0.6, 0.4};
  p.x1 = {0.99, 0.01};
  p.x2 = {0.01, 0.99};
  p.vf = 0.3;
  p.lf1 = 0.2;
  p.lf2 = 0.5;
  return p;
}

// By hand: with VF = t, LF1 + LF2 = 1 - t and the first member's balance
// 0.5 = 0.6 t + 0.99 LF1 + 0.01 LF2 give LF1 = (0.49 - 0.6 t - 0.01 (1 -
// t)) / 0.98. t = 0.2: LF1 = 0.372 / 0.98 = 0.3795918, LF2 = 0.4204082
// (the second member's balance 0.4 x 0.2 + 0.01 LF1 + 0.99 LF2 = 0.5
// holds). t = 0.95: LF1 = -0.0705 / 0.98 < 0, no state of these phases
// holds that fraction, and the split stays as it was.
TEST(HoldTarget, TheLiquidsBalanceTheFeedAndNoAmountFallsBelowZero) {
  const std::vector<double> z = {0.5, 0.5};
  Phases held = Three();
  ASSERT_TRUE(HoldTarget(held, z, 0.2));
  EXPECT_DOUBLE_EQ(held.vf, 0.2);
  EXPECT_NEAR(held.lf1, 0.372 / 0.98, 1e-12);
  EXPECT_NEAR(held.lf2, 0.8 - 0.372 / 0.98, 1e-12);

  Phases refused = Three();
  EXPECT_FALSE(HoldTarget(refused, z, 0.95));
  EXPECT_EQ(refused.vf, 0.3);
  EXPECT_EQ(refused.lf1, 0.2);
  EXPECT_EQ(refused.lf2, 0.5);
}

}  // namespace
}  // namespace hold_target_test
