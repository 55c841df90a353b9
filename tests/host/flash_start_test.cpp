// The initialisation step's flash arithmetic: the liquid's tangent-plane
// test and the split of a feed into any number of phases.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "solver/flash_split.h"

namespace flash_start_test {
namespace {

using zebexp::detail::LogActivity;
using zebexp::detail::PhaseAmounts;
using zebexp::detail::TrialLiquid;
using zebexp::detail::VapourFraction;

// A symmetric binary of the two-suffix Margules form, ln gamma_1 = A x2^2,
// ln gamma_2 = A x1^2: two liquids when A > 2, none below. At A = 3 the
// two liquids are x1 and 1 - x1 with ln(x1 / (1 - x1)) = A (2 x1 - 1),
// x1 = 0.0707202 (by bisection of that equation in a few lines).
LogActivity Margules(double a) {
  return [a](const std::vector<double>& w, std::vector<double>& lng) {
    lng = {a * w[1] * w[1], a * w[0] * w[0]};
    return true;
  };
}

TEST(TrialLiquid, SplitsOnlyWhereTheLiquidIsUnstable) {
  struct Case {
    const char* what;
    double a;
    std::vector<double> z;
    bool splits;
  };
  const Case cases[] = {
      {"ideal", 0.0, {0.5, 0.5}, false},
      {"below the critical A", 1.9, {0.5, 0.5}, false},
      {"inside the two-liquid region", 3.0, {0.5, 0.5}, true},
      {"between binodal and spinodal (metastable)", 3.0, {0.1, 0.9}, true},
      {"outside the binodal", 3.0, {0.05, 0.95}, false},
      {"one member", 3.0, {1.0, 0.0}, false},
  };
  for (const Case& c : cases) {
    std::vector<double> trial = {-1.0};
    EXPECT_EQ(TrialLiquid(c.z, Margules(c.a), trial), c.splits) << c.what;
    if (!c.splits) {
      EXPECT_EQ(trial, std::vector<double>{-1.0}) << c.what;
    }
  }
  // From the feed 0.5 / 0.5 the trial reaches the binodal liquid.
  std::vector<double> trial;
  ASSERT_TRUE(TrialLiquid({0.5, 0.5}, Margules(3.0), trial));
  const double x1 = std::min(trial[0], trial[1]);
  EXPECT_NEAR(x1, 0.0707202, 1e-6);
  EXPECT_NEAR(trial[0] + trial[1], 1.0, 1e-12);
}

TEST(TrialLiquid, AFailingActivityIsNoSplit) {
  std::vector<double> trial;
  const LogActivity fails = [](const std::vector<double>&, std::vector<double>&) { return false; };
  EXPECT_FALSE(TrialLiquid({0.5, 0.5}, fails, trial));
  EXPECT_FALSE(TrialLiquid({0.0, 0.0}, Margules(3.0), trial));
}

// The phases phase k holds, x_ik = f_i / e_ik, f_i = z_i / sum_k b_k / e_ik.
std::vector<std::vector<double>> Held(const std::vector<double>& z,
                                      const std::vector<std::vector<double>>& e,
                                      const std::vector<double>& b) {
  std::vector<std::vector<double>> x(e.size(), std::vector<double>(z.size()));
  for (std::size_t i = 0; i < z.size(); ++i) {
    double s = 0.0;
    for (std::size_t k = 0; k < e.size(); ++k) s += b[k] / e[k][i];
    for (std::size_t k = 0; k < e.size(); ++k) x[k][i] = z[i] / s / e[k][i];
  }
  return x;
}

TEST(PhaseAmounts, TwoPhasesAreTheRachfordRiceSplit) {
  // Vapour and liquid of K = y / x: e = (1, K); the vapour's amount is the
  // Rachford-Rice root, 0 below the bubble point and 1 above the dew point.
  const std::vector<double> z = {0.5, 0.5};
  for (const std::vector<double>& k :
       {std::vector<double>{1.56900, 0.635777}, std::vector<double>{0.9, 0.5},
        std::vector<double>{3.0, 1.5}}) {
    const std::vector<double> b = PhaseAmounts(z, {{1.0, 1.0}, k});
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(b[0], VapourFraction(z, k), 1e-10) << k[0];
    EXPECT_NEAR(b[0] + b[1], 1.0, 1e-10) << k[0];
  }
}

TEST(PhaseAmounts, ThreePhasesMeetTheBalanceAndTheSums) {
  // A vapour over two liquids of a benzene, toluene and water feed: each
  // phase present sums to 1, an absent one to at most 1, the balance holds.
  // Built from a known split: phases y, x1, x2 with amounts (0.5, 0.3,
  // 0.2) give K1 = y / x1 and K2 = y / x2, and the feed the balance.
  const std::vector<double> y = {0.4, 0.3, 0.3}, x1 = {0.5, 0.49, 0.01}, x2 = {0.001, 0.002, 0.997};
  std::vector<double> z(3), k1(3), k2(3);
  for (int i = 0; i < 3; ++i) {
    z[i] = 0.5 * y[i] + 0.3 * x1[i] + 0.2 * x2[i];
    k1[i] = y[i] / x1[i];
    k2[i] = y[i] / x2[i];
  }
  const std::vector<std::vector<double>> e = {{1.0, 1.0, 1.0}, k1, k2};
  std::vector<double> b = PhaseAmounts(z, e);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_NEAR(b[0], 0.5, 1e-10);
  EXPECT_NEAR(b[1], 0.3, 1e-10);
  EXPECT_NEAR(b[2], 0.2, 1e-10);
  // A feed without water leaves the water liquid out: its fractions sum
  // below 1, its amount 0, the others still meet the balance.
  const std::vector<double> dry = {0.5, 0.5, 0.0};
  b = PhaseAmounts(dry, e);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[2], 0.0);
  const auto x = Held(dry, e, b);
  for (int k = 0; k < 3; ++k) {
    const double sum = std::accumulate(x[k].begin(), x[k].end(), 0.0);
    if (b[k] > 0.0) {
      EXPECT_NEAR(sum, 1.0, 1e-10) << k;
    } else {
      EXPECT_LE(sum, 1.0 + 1e-10) << k;
    }
  }
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(b[0] * x[0][i] + b[1] * x[1][i] + b[2] * x[2][i], dry[i], 1e-10) << i;
}

TEST(PhaseAmounts, RefusesWhatItCannotSplit) {
  EXPECT_TRUE(PhaseAmounts({0.5, 0.5}, {}).empty());
  EXPECT_TRUE(PhaseAmounts({0.5, 0.5}, {{1.0, 0.0}}).empty());
  EXPECT_TRUE(PhaseAmounts({0.0, 0.0}, {{1.0, 1.0}}).empty());
  EXPECT_TRUE(PhaseAmounts({0.5, NAN}, {{1.0, 1.0}}).empty());
  // Alike phases: any division is a minimum; the amounts still sum to 1.
  const std::vector<double> b = PhaseAmounts({0.5, 0.5}, {{1.0, 1.0}, {1.0, 1.0}});
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NEAR(b[0] + b[1], 1.0, 1e-10);
}

}  // namespace
}  // namespace flash_start_test
