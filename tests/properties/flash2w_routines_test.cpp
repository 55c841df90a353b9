// The stand-in routines only the free-water flashes call: the water
// K-values, the y = K x residuals of the organic liquid with water's K over
// it, and the entropy of liquid water, called directly with hand-packed
// argument lists. Values worked by hand from the README's constants. And
// the free-water flash itself where the liquid beside the vapour is water
// with an alcohol, checked by the independent check of the README's
// physics (phase_equilibrium_check.h).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "activity_rule.h"
#include "common/host_balance.h"
#include "phase_equilibrium_check.h"
#include "routines/routine_frame.h"
#include "zebexp/routines.h"

namespace flash_test {
namespace flash2w_routines_test {
namespace {

using routine_test::CheckDerivatives;
using routine_test::Frame;

constexpr int kPentaneWater = 7;
constexpr int kHexaneEthanolWater = 13;
constexpr int kPentaneEthanolWater = 14;
constexpr int kHexaneWater = 15;
constexpr double kAtm = 1.01325;

class FreeWaterRoutines : public qztest::HostBalancedTest {
 protected:
  static void SetUpTestSuite() {
    const char* names[] = {"N-PENTANE", "WATER"};
    zebexp::DefineRoutineComponentList(kPentaneWater, names, 2);
    const char* hew[] = {"N-HEXANE", "ETHANOL", "WATER"};
    zebexp::DefineRoutineComponentList(kHexaneEthanolWater, hew, 3);
    const char* pew[] = {"N-PENTANE", "ETHANOL", "WATER"};
    zebexp::DefineRoutineComponentList(kPentaneEthanolWater, pew, 3);
    const char* hw[] = {"N-HEXANE", "WATER"};
    zebexp::DefineRoutineComponentList(kHexaneWater, hw, 2);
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

// The free-water flash (PFLASH3 with RIGOR "DECANT") at T, P, Z: vapour,
// liquid 1 and free water as the independent check reads them.
struct Decanted {
  double vf = 0, lf2 = 0;
  std::vector<double> y, x1, x2;
  double hv = 0, hl1 = 0, hl2 = 0;
  std::vector<phase_check::Phase> Phases() const {
    using phase_check::Kind;
    return {{Kind::Vapour, vf, y}, {Kind::Liquid, 1 - vf - lf2, x1}, {Kind::FreeWater, lf2, x2}};
  }
  double Enthalpy() const { return vf * hv + (1 - vf - lf2) * hl1 + lf2 * hl2; }
};

Decanted DecantTP(int list, double t, double p, const std::vector<double>& z) {
  const int n = static_cast<int>(z.size());
  Frame f;
  f.Real(t).Real(p).Reals(z).Text("DECANT").Outs(n).Outs(n).Outs(n).Out().Out().Out().Out().Out();
  EXPECT_EQ(f.Call14(Entry("wql", "YW55IF_gpi3fh"), 0, list), 0);
  return {f.Output(3),  f.Output(4), f.Outputs(0), f.Outputs(1),
          f.Outputs(2), f.Output(5), f.Output(6),  f.Output(7)};
}

// The vapour and one liquid by the README's physics, written again here:
// K_i = gamma_i(x) p_sat,i / P, the Rachford-Rice split at K by bisection,
// gamma taken again at the liquid it gives, from the liquid `start`.
struct Split {
  double vf;
  std::vector<double> x, y;
};
Split SplitByHand(const phase_check::Mixture& m, double t, double p, const std::vector<double>& z,
                  std::vector<double> x) {
  const std::size_t n = z.size();
  std::vector<double> K(n), y(n);
  double vf = 0.5;
  for (int pass = 0; pass < 500; ++pass) {
    const phase_check::Vector g = m.LnGamma(x, t);
    for (std::size_t i = 0; i < n; ++i) K[i] = std::exp(g[i]) * m.Psat(i, t) / p;
    double lo = 0, hi = 1;
    for (int b = 0; b < 200; ++b) {
      vf = (lo + hi) / 2;
      double rr = 0;
      for (std::size_t i = 0; i < n; ++i) rr += z[i] * (K[i] - 1) / (1 + vf * (K[i] - 1));
      (rr > 0 ? lo : hi) = vf;
    }
    for (std::size_t i = 0; i < n; ++i) {
      x[i] = z[i] / (1 + vf * (K[i] - 1));
      y[i] = K[i] * x[i];
    }
  }
  return {vf, x, y};
}

// Where the liquid that forms is water with an alcohol, the free-water
// flash's liquid 1 is that liquid: n-hexane, ethanol and water 0.4/0.2/0.4
// at 105 C and 3 bar. p_sat: hexane 2.790, ethanol 2.687, water 1.209 bar.
// In a liquid mostly water and ethanol (a 0: they mix ideally) gamma of
// both is near 1, hexane's exp(q a 298.15 / T) = exp(1.725 x 7.605 x
// 0.7885) = 3.1e4, so hexane stays in the vapour and K_ethanol = 0.8958,
// K_water = 0.4030: x_e = 0.2 / (1 - 0.1042 V), x_w = 0.4 / (1 - 0.5970 V)
// sum to 1 (less hexane's 1.6e-4) at V = 0.8174. The feed as a vapour is
// therefore not stable: the liquid over it (water 0.82) has a tangent-plane
// distance about -0.2. With gamma taken at the liquid until it settles the
// split is VF 0.817357, liquid 1 water 0.780977, ethanol 0.218859; no free
// water (water's activity x_w gamma_w = 0.781 < 1).
TEST_F(FreeWaterRoutines, LiquidOneIsTheAqueousLiquidThatForms) {
  const phase_check::Mixture m({"N-HEXANE", "ETHANOL", "WATER"});
  const std::vector<double> z = {0.4, 0.2, 0.4};
  const double t = 105, p = 3;
  // The feed as a vapour would condense that liquid.
  phase_check::Vector lnf(3), trial;
  for (std::size_t i = 0; i < 3; ++i) lnf[i] = std::log(z[i] * p);
  EXPECT_LT(phase_check::LeastLiquidTrial(m, t, lnf, &trial), -0.15);
  EXPECT_GT(trial[2] / (trial[0] + trial[1] + trial[2]), 0.75);

  const Split hand = SplitByHand(m, t, p, z, {0, 0, 1});
  EXPECT_NEAR(hand.vf, 0.817357, 1e-6);
  EXPECT_NEAR(hand.x[1], 0.218859, 1e-6);
  EXPECT_NEAR(hand.x[2], 0.780977, 1e-6);

  const Decanted f = DecantTP(kHexaneEthanolWater, t, p, z);
  EXPECT_NEAR(f.vf, hand.vf, 1e-9);
  EXPECT_EQ(f.lf2, 0.0);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(f.x1[i], hand.x[i], 1e-9) << i;
    EXPECT_NEAR(f.y[i], hand.y[i], 1e-9) << i;
  }
  // Stable against every phase: a vapour, a liquid from each member pure
  // (water's too: this liquid is no free water) and free water.
  EXPECT_EQ(phase_check::Check(m, {true, 1, false}, t, p, z, f.Phases()), "")
      << phase_check::Describe(f.Phases());
  EXPECT_EQ(phase_check::Check(m, {true, 1, true}, t, p, z, f.Phases()), "");

  // The enthalpy and pressure give the same state back (the entropy and
  // enthalpy forms search T through the TP flash).
  Frame ph;
  ph.Real(p).Real(f.Enthalpy()).Reals(z).Text("DECANT");
  ph.Out().Out().Outs(3).Outs(3).Outs(3).Out().Out().Out().Out();
  ASSERT_EQ(ph.Call14(Entry("wql", "YW55IF_gpi3ph"), 0, kHexaneEthanolWater), 0);
  EXPECT_NEAR(ph.Output(0), t, 1e-6);
  EXPECT_NEAR(ph.Output(1), f.vf, 1e-8);
  Frame pv;
  pv.Real(p).Real(f.vf).Reals(z).Text("DECANT");
  pv.Out().Outs(3).Outs(3).Outs(3).Out().Out().Out().Out();
  ASSERT_EQ(pv.Call14(Entry("wql", "YW55IF_gpi3pv"), 0, kHexaneEthanolWater), 0);
  EXPECT_NEAR(pv.Output(0), t, 1e-6);
}

// The free-water flash over a table of states, each answer checked by the
// independent check against every phase the flash holds: a vapour, liquid 1
// of any composition (a trial of water holding an alcohol counts) and free
// water. Where the stable state has the aqueous liquid and the vapour alone
// (n-hexane at 75 C, n-pentane at 50 C, 1 bar) liquid 1 is that liquid;
// where free water stands beside a hydrocarbon vapour it stays free water
// (n-hexane and water 0.5/0.5 at 70 C, 1 bar: y_w = p_sat,w / P =
// 0.31087, VF = 0.5 / (1 - 0.31087) = 0.72555; the trial liquid from pure
// water, with hexane at 7e-6, is that free water).
TEST_F(FreeWaterRoutines, EveryAnswerIsStableAgainstThePhasesItHolds) {
  const struct {
    const char* label;
    int list;
    std::vector<const char*> names;
    std::vector<double> z;
    double t, p;
    bool aqueous, freeWater;
  } cases[] = {
      {"hexane, ethanol, water at 105 C",
       kHexaneEthanolWater,
       {"N-HEXANE", "ETHANOL", "WATER"},
       {0.4, 0.2, 0.4},
       105,
       3,
       true,
       false},
      {"hexane, ethanol, water at 75 C",
       kHexaneEthanolWater,
       {"N-HEXANE", "ETHANOL", "WATER"},
       {0.4, 0.2, 0.4},
       75,
       1,
       true,
       false},
      {"pentane, ethanol, water at 50 C",
       kPentaneEthanolWater,
       {"N-PENTANE", "ETHANOL", "WATER"},
       {0.3, 0.3, 0.4},
       50,
       1,
       true,
       false},
      {"hexane, water at 70 C",
       kHexaneWater,
       {"N-HEXANE", "WATER"},
       {0.5, 0.5},
       70,
       1,
       false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const phase_check::Mixture m(c.names);
    const Decanted f = DecantTP(c.list, c.t, c.p, c.z);
    EXPECT_EQ(phase_check::Check(m, {true, 1, true}, c.t, c.p, c.z, f.Phases()), "")
        << phase_check::Describe(f.Phases());
    // Without free water a trial liquid of mostly water is no free water's.
    if (!c.freeWater) {
      EXPECT_EQ(phase_check::Check(m, {true, 1, false}, c.t, c.p, c.z, f.Phases()), "")
          << phase_check::Describe(f.Phases());
    }
    const double lf1 = 1 - f.vf - f.lf2;
    EXPECT_EQ(lf1 > 1e-9, c.aqueous);
    if (c.aqueous) {
      EXPECT_GT(f.x1.back(), 0.5);
    }
    EXPECT_EQ(f.lf2 > 1e-9, c.freeWater);
    if (c.freeWater) {
      EXPECT_NEAR(f.vf, 0.5 / (1 - m.Psat(1, c.t) / c.p), 1e-9);
      EXPECT_NEAR(f.vf, 0.72555, 1e-5);
    }
  }
}

}  // namespace
}  // namespace flash2w_routines_test
}  // namespace flash_test
