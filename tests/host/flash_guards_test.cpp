// Two guards of the initialisation step's flash arithmetic that the flash
// problems never reach: the phase-amount search keeps a phase at 0 when
// Newton's step would take it below 0 (else the search stalls short of the
// minimum), and the phase-fraction fit takes no set of phases whose
// fractions come out negative.
#include <gtest/gtest.h>

#include <vector>

#include "solver/flash_split.h"

namespace flash_guards_test {
namespace {

using zebexp::detail::PhaseAmounts;
using zebexp::detail::PhaseFractionsFit;

// Feed z = (0.4, 0.6) over phase 0 (e = 1) and phase 1 (e = (20, 0.75)).
// With phase 1 absent, phase 0 holds x_i = z_i / b_0, which sums to 1 at
// b_0 = 1; phase 1 would hold f_i / e_1i = 0.4 / 20 + 0.6 / 0.75 = 0.02 +
// 0.8 = 0.82 <= 1, so it is rightly absent: b = (1, 0), sum b = sum z. The
// search reaches phase 1 at 0 with Newton's step pointing below it.
TEST(PhaseAmounts, APhaseAtZeroThatNewtonWouldTakeBelowStaysThere) {
  const std::vector<double> b = PhaseAmounts({0.4, 0.6}, {{1.0, 1.0}, {20.0, 0.75}});
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NEAR(b[0], 1.0, 1e-10);
  EXPECT_EQ(b[1], 0.0);
}

// Phases c0 = (1, 0) and c1 = (0.5, 0.5), both whole (sums 1), feed z =
// (0, 1): the two-phase least squares z = t c0 + (1 - t) c1 gives t = -1
// (z - c1 = (-0.5, 0.5) = -(c0 - c1)), fractions (-1, 2), which no feed
// splits into. Of the one-phase fits, c1 misses z by 0.5^2 + 0.5^2 = 0.5,
// c0 by 1 + 1 = 2: f = (0, 1).
TEST(PhaseFractionsFit, NoSetOfPhasesWithANegativeFractionIsTaken) {
  const std::vector<std::vector<double>> c = {{1.0, 0.0}, {0.5, 0.5}};
  const double sums[3] = {1.0, 1.0, 0.0};
  double f[3] = {-7.0, -7.0, -7.0};
  ASSERT_TRUE(PhaseFractionsFit(c, sums, {0.0, 1.0}, f));
  EXPECT_EQ(f[0], 0.0);
  EXPECT_EQ(f[1], 1.0);
}

}  // namespace
}  // namespace flash_guards_test
