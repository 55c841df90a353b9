// The stand-in routines only the free-water flashes call: the water
// K-values, the y = K x residuals of the organic liquid with water's K over
// it, and the entropy of liquid water, called directly with hand-packed
// argument lists. Values worked by hand from the README's constants.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "activity_rule.h"
#include "common/host_balance.h"
#include "routines/routine_frame.h"
#include "zebexp/routines.h"

namespace flash_test {
namespace {

using routine_test::CheckDerivatives;
using routine_test::Frame;

constexpr int kPentaneWater = 7;
constexpr double kAtm = 1.01325;

class FreeWaterRoutines : public qztest::HostBalancedTest {
 protected:
  static void SetUpTestSuite() {
    const char* names[] = {"N-PENTANE", "WATER"};
    zebexp::DefineRoutineComponentList(kPentaneWater, names, 2);
  }
};

zebexp::Routine14 Entry(const char* library, const char* entry) {
  zebexp::Routine14 routine = zebexp::FindRoutine14(library, entry);
  EXPECT_NE(routine, nullptr) << zebexp::LastRoutineError();
  return routine;
}

// Antoine constants of the README's table (log10 mmHg, Celsius).
double PsatWater(double t) { return kAtm / 760 * std::pow(10, 8.07131 - 1730.63 / (t + 233.426)); }
double PsatPentane(double t) {
  return kAtm / 760 * std::pow(10, 6.87632 - 1075.78 / (t + 233.205));
}

// The README's activity rule for (n-pentane, water) at t over raw x.
std::vector<double> LnGamma(double t, const std::vector<double>& x) {
  double go, gw;
  activity_rule::LnGamma(activity_rule::kPentane, t, x[0], x[1], go, gw);
  return {go, gw};
}

// K2W = p_sat,WATER / P whatever the compositions, K1W = gamma_w(T, X1) K2W
// (X1 normalised); the polymer form the same. At 95 C and four times
// water's vapour pressure K2W is 1/4 (the free-water hand check).
TEST_F(FreeWaterRoutines, WaterKValues) {
  EXPECT_NEAR(PsatWater(95), 0.84478, 5e-5);
  const struct {
    double t, p;
    std::vector<double> x1, y;
  } cases[] = {{95, 4 * PsatWater(95), {0.47909, 0.01}, {0.75, 0.25}},
               {40, 2.0, {0.9, 0.1}, {0.2, 0.8}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    const double k2w = PsatWater(c.t) / c.p;
    Frame plain;
    plain.Real(c.t).Real(c.p).Reals(c.x1).Reals(c.y).Out().Out();
    ASSERT_EQ(plain.Call14(Entry("wql", "YW55IF_gpikvw"), 0, kPentaneWater), 0);
    EXPECT_NEAR(plain.Output(0), k2w * std::exp(LnGamma(c.t, c.x1)[1]), 1e-9);
    EXPECT_NEAR(plain.Output(1), k2w, 1e-11);
    Frame polymer;
    polymer.Real(c.t).Real(c.p).Reals(c.x1).Real(0.01).Reals({1}).Real(10).Reals(c.y).Out().Out();
    ASSERT_EQ(polymer.Call14(Entry("wql", "YW55IF_gpipkvw"), 0, kPentaneWater), 0);
    EXPECT_EQ(polymer.Outputs(0), plain.Outputs(0));
    EXPECT_EQ(polymer.Outputs(1), plain.Outputs(1));
  }
  // Pure water as X1: gamma_w = 1, K1W = K2W.
  Frame pure;
  pure.Real(40).Real(2.0).Reals({0.0, 1.0}).Reals({0.0, 1.0}).Out().Out();
  ASSERT_EQ(pure.Call14(Entry("wql", "YW55IF_gpikvw"), 0, kPentaneWater), 0);
  EXPECT_NEAR(pure.Output(0), pure.Output(1), 1e-15);
  // No pressure, no K: a failure that leaves the outputs alone.
  Frame zero;
  zero.Real(95).Real(0.0).Reals({0.5, 0.5}).Reals({0.5, 0.5}).Out().Out();
  EXPECT_EQ(zero.Call14(Entry("wql", "YW55IF_gpikvw"), 0, kPentaneWater), 4);
  EXPECT_EQ(zero.Output(0), Frame::kFill);
}

// r_i = y_i - EFF1_i K_i x1_i and r_i = y_i - (yin_i + EFF1_i (K_i x1_i -
// yin_i)) with K_i = gamma_i(T, X1) p_sat,i / P (so WATER's is K1W); both
// are differenced by the host (no derivatives of their own).
TEST_F(FreeWaterRoutines, OrganicLiquidResiduals) {
  const double t = 95.0;
  const double p = 4 * PsatWater(t);
  const std::vector<double> y = {0.75, 0.25}, x1 = {0.47909, 0.01}, eff = {0.9, 1.0},
                            yin = {0.7, 0.2};
  const std::vector<double> lng = LnGamma(t, x1);
  const double K[] = {std::exp(lng[0]) * PsatPentane(t) / p, std::exp(lng[1]) * PsatWater(t) / p};
  const struct {
    const char* entry;
    bool murphree;
  } cases[] = {{"YW55IF_spykxw", false}, {"YW55IF_spykx_murphreew", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    auto build = [&](Frame& f) {
      f.Reals(y).Reals(x1).Reals(eff);
      if (c.murphree) f.Reals(yin);
      f.Real(t).Real(p).Outs(2);
    };
    zebexp::Routine14 routine = Entry("DAZedeDor", c.entry);
    Frame f;
    build(f);
    ASSERT_EQ(f.Call14(routine, 0, kPentaneWater), 0);
    for (int i = 0; i < 2; ++i) {
      const double kx = K[i] * x1[i];
      const double r = c.murphree ? y[i] - (yin[i] + eff[i] * (kx - yin[i])) : y[i] - eff[i] * kx;
      EXPECT_NEAR(f.Output(0, i), r, 1e-12) << i;
    }
    Frame g;
    build(g);
    EXPECT_EQ(g.Call14(routine, 4, kPentaneWater), 6);
  }
  // The free-water hand check holds: with EFF 1 and the organic liquid
  // saturated with water (gamma_w x1_w = 1, gamma_p K_p x1_p = 0.75, found
  // by substitution) both residuals vanish.
  std::vector<double> sat = {0.5, 0.01};
  for (int step = 0; step < 100; ++step) {
    const std::vector<double> g = LnGamma(t, sat);
    sat = {0.75 / (std::exp(g[0]) * PsatPentane(t) / p), std::exp(-g[1])};
  }
  Frame solved;
  solved.Reals(y).Reals(sat).Reals({1, 1}).Real(t).Real(p).Outs(2);
  ASSERT_EQ(solved.Call14(Entry("DAZedeDor", "YW55IF_spykxw"), 0, kPentaneWater), 0);
  EXPECT_NEAR(solved.Output(0, 0), 0.0, 1e-12);
  EXPECT_NEAR(solved.Output(0, 1), 0.0, 1e-12);
}

// Liquid water's entropy is the ideal-solution entropy of pure water, P
// not entering; its slope by T against central differences.
TEST_F(FreeWaterRoutines, WaterEntropy) {
  zebexp::Routine14 water = Entry("wql", "YW55IF_gpidlsw");
  auto tp = [](double t, double p) { return [=](Frame& f) { f.Real(t).Real(p).Out(); }; };
  Frame f;
  tp(95, 1.0)(f);
  ASSERT_EQ(f.Call14(water, 0, 0), 0);
  Frame mixture;
  mixture.Real(95).Real(1.0).Reals({0.0, 1.0}).Out();
  ASSERT_EQ(mixture.Call14(Entry("wql", "YW55IF_gpidlsx"), 0, kPentaneWater), 0);
  EXPECT_NEAR(f.Output(0), mixture.Output(0), 1e-9);
  Frame high;
  tp(95, 7.0)(high);
  ASSERT_EQ(high.Call14(water, 0, 0), 0);
  EXPECT_EQ(high.Output(0), f.Output(0));
  CheckDerivatives(water, 0, tp(60, 1.5), 2);
}

}  // namespace
}  // namespace flash_test
