// The routines of the equation basis that follow the liquid's activity
// rule, called directly with hand-packed argument lists: the K-values and
// y = K x residuals of modified Raoult's law, K_i = gamma_i(T, x) p_sat,i /
// P (values by hand from the rule, derivatives against central differences
// over a table of states), and the locks of the three-phase and
// liquid-liquid parameter routines, which follow the tangent-plane test of
// their liquid.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "activity_rule.h"
#include "common/host_balance.h"
#include "routines/routine_frame.h"
#include "zebexp/routines.h"

namespace flash_test {
namespace activity_routines_test {
namespace {

using routine_test::CheckDerivatives;
using routine_test::Frame;

constexpr int kBenzeneWater = 31;
constexpr int kBenzeneToluene = 32;
constexpr int kThreeLiquids = 33;  // BENZENE, TOLUENE, WATER
constexpr int kBrine = 34;         // WATER, NA+, CL-

class ActivityRoutines : public qztest::HostBalancedTest {
 protected:
  static void SetUpTestSuite() {
    const char* bw[] = {"BENZENE", "WATER"};
    const char* bt[] = {"BENZENE", "TOLUENE"};
    const char* btw[] = {"BENZENE", "TOLUENE", "WATER"};
    const char* brine[] = {"WATER", "NA+", "CL-"};
    zebexp::DefineRoutineComponentList(kBenzeneWater, bw, 2);
    zebexp::DefineRoutineComponentList(kBenzeneToluene, bt, 2);
    zebexp::DefineRoutineComponentList(kThreeLiquids, btw, 3);
    zebexp::DefineRoutineComponentList(kBrine, brine, 3);
  }
  // The lists go with the suite, and the parameter sets fitted over them.
  static void TearDownTestSuite() {
    for (int id : {kBenzeneWater, kBenzeneToluene, kThreeLiquids, kBrine})
      zebexp::DefineRoutineComponentList(id, nullptr, 0);
  }
};

zebexp::Routine14 Entry(const char* library, const char* entry) {
  zebexp::Routine14 routine = zebexp::FindRoutine14(library, entry);
  EXPECT_NE(routine, nullptr) << zebexp::LastRoutineError();
  return routine;
}

// The README's Antoine constants (log10 mmHg, Celsius), in bar.
double Psat(double a, double b, double c, double t) {
  return 1.01325 / 760 * std::pow(10, a - b / (t + c));
}
double PsatBenzene(double t) { return Psat(6.90565, 1211.033, 220.790, t); }
double PsatToluene(double t) { return Psat(6.95464, 1344.8, 219.482, t); }
double PsatWater(double t) { return Psat(8.07131, 1730.63, 233.426, t); }

// Benzene and water by the rule, K_i = gamma_i p_sat,i / P, and benzene and
// toluene, which mix ideally (gamma 1: Raoult's law as before). The hand
// line of the first row: at 60 C a = 5.835 x 298.15 / 333.15 = 5.2220; x =
// (0.99, 0.01): Q = 0.01 + 1.338 x 0.99 = 1.33462, B = 5.2220 x 1.338 x
// 0.99 = 6.9171, ln gamma_w = B (Q - x_w) / Q^2 = 5.1440, gamma_w = 171.40;
// p_sat,w = 10^(8.07131 - 1730.63 / 293.426) mmHg = 0.19870 bar, so K_w =
// 0.19870 / 0.5 x 171.40 = 68.117 where Raoult's law gave 0.3974. PKVALUES
// and its polymer form; Y does not enter.
TEST_F(ActivityRoutines, KValuesFollowModifiedRaoultsLaw) {
  double gb = 0.0, gw = 0.0;
  activity_rule::LnGamma(activity_rule::kBenzene, 60, 0.99, 0.01, gb, gw);
  EXPECT_NEAR(gw, 5.1440, 1e-4);
  EXPECT_NEAR(PsatWater(60) / 0.5 * std::exp(gw), 68.117, 1e-3);
  const struct {
    int list;
    double t, p;
    std::vector<double> x;
  } cases[] = {{kBenzeneWater, 60, 0.5, {0.99, 0.01}},
               {kBenzeneWater, 25, 1.0, {0.0002, 0.9998}},
               {kBenzeneWater, 80, 2.0, {0.3, 0.5}},  // unnormalised: gamma at (0.375, 0.625)
               {kBenzeneToluene, 95, 1.2, {0.3, 0.7}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.t) + " C, x1 " + std::to_string(c.x[0]));
    double K[2];
    if (c.list == kBenzeneWater) {
      double go = 0.0, gwater = 0.0;
      activity_rule::LnGamma(activity_rule::kBenzene, c.t, c.x[0], c.x[1], go, gwater);
      K[0] = PsatBenzene(c.t) / c.p * std::exp(go);
      K[1] = PsatWater(c.t) / c.p * std::exp(gwater);
    } else {
      K[0] = PsatBenzene(c.t) / c.p;
      K[1] = PsatToluene(c.t) / c.p;
    }
    auto plain = [&](Frame& f) { f.Real(c.t).Real(c.p).Reals(c.x).Reals({0.5, 0.5}).Outs(2); };
    auto polymer = [&](Frame& f) {
      f.Real(c.t).Real(c.p).Reals(c.x).Real(0.01).Reals({1, 2}).Real(10).Reals({0.5, 0.5});
      f.Outs(2);
    };
    for (const auto& [entry, build] :
         {std::make_pair("YW55IF_gpid0kx", std::function<void(Frame&)>(plain)),
          std::make_pair("YW55IF_gpipkvl", std::function<void(Frame&)>(polymer))}) {
      Frame f;
      build(f);
      ASSERT_EQ(f.Call14(Entry("wql", entry), 0, c.list), 0) << entry;
      for (int i = 0; i < 2; ++i) EXPECT_NEAR(f.Output(0, i), K[i], 1e-12 * K[i]) << entry << i;
    }
  }
}

// r_i = y_i - EFF_i (1 + lock) K_i x_i and the Murphree form r_i = y_i -
// (yin_i + EFF_i ((1 + lock) K_i x_i - yin_i)) with the K-values of
// modified Raoult's law: each form's residuals by hand at the issue's
// state, then every derivative against central differences over a table
// of states (x also moves gamma; three components; a liquid of water and
// ions, whose species mix ideally).
TEST_F(ActivityRoutines, ResidualsFollowModifiedRaoultsLaw) {
  const double t = 60, p = 0.5, lock = 0.5;
  const std::vector<double> y = {0.6, 0.4}, x = {0.99, 0.01}, eff = {0.9, 1.0}, yin = {0.2, 0.1};
  double gb = 0.0, gw = 0.0;
  activity_rule::LnGamma(activity_rule::kBenzene, t, x[0], x[1], gb, gw);
  const double K[] = {PsatBenzene(t) / p * std::exp(gb), PsatWater(t) / p * std::exp(gw)};
  auto vaporisation = [&](Frame& f) {
    f.Reals(y).Reals(x).Reals(eff).Real(lock).Real(t).Real(p).Text("Vapor-Liquid").Outs(2);
  };
  auto murphree = [&](Frame& f) {
    f.Reals(y).Reals(x).Reals(eff).Real(lock).Reals(yin).Real(t).Real(p).Text("V").Outs(2);
  };
  auto polymer = [&](Frame& f) {
    f.Reals(y).Reals(x).Reals(eff).Real(lock).Real(t).Real(p).Real(0.01).Reals({1, 2});
    f.Real(10).Text("Vapor-Liquid").Outs(2);
  };
  const struct {
    const char* library;
    const char* entry;
    std::function<void(Frame&)> build;
    bool murphree;
  } forms[] = {{"DAZedeDor", "YW55IF_spykxD", vaporisation, false},
               {"DAZedeDor", "YW55IF_spykx_murphreeD", murphree, true},
               {"wql", "YW55IF_spykxp", polymer, false}};
  for (const auto& form : forms) {
    Frame f;
    form.build(f);
    ASSERT_EQ(f.Call14(Entry(form.library, form.entry), 0, kBenzeneWater), 0) << form.entry;
    for (int i = 0; i < 2; ++i) {
      const double kx = (1 + lock) * K[i] * x[i];
      const double r =
          form.murphree ? y[i] - (yin[i] + eff[i] * (kx - yin[i])) : y[i] - eff[i] * kx;
      EXPECT_NEAR(f.Output(0, i), r, 1e-12 * std::fabs(r)) << form.entry << i;
    }
  }
  // The free-water form over the organic liquid: the same K, no lock.
  Frame water;
  water.Reals(y).Reals(x).Reals(eff).Real(t).Real(p).Outs(2);
  ASSERT_EQ(water.Call14(Entry("DAZedeDor", "YW55IF_spykxw"), 0, kBenzeneWater), 0);
  EXPECT_NEAR(water.Output(0, 1), y[1] - K[1] * x[1], 1e-12);

  const struct {
    int list;
    double t, p, lock;
    std::vector<double> x;
  } states[] = {{kBenzeneWater, 60, 0.5, 0.0, {0.99, 0.01}},
                {kBenzeneWater, 25, 1.0, 1.0, {0.3, 0.5}},
                {kBenzeneWater, 90, 3.0, 0.0, {0.0004, 0.9996}},
                {kThreeLiquids, 60, 0.5, 0.0, {0.3, 0.3, 0.4}},
                {kThreeLiquids, 40, 1.0, 1.0, {0.35, 0.64, 0.006}},
                {kBrine, 80, 1.0, 0.0, {0.9, 0.05, 0.05}}};
  for (const auto& s : states) {
    SCOPED_TRACE(std::to_string(s.list) + " at " + std::to_string(s.t) + " C");
    const std::vector<double> ys(s.x.size(), 0.3), effs(s.x.size(), 0.8), yins(s.x.size(), 0.1);
    const int n = static_cast<int>(s.x.size());
    CheckDerivatives(
        Entry("DAZedeDor", "YW55IF_spykxD"), s.list,
        [&](Frame& f) {
          f.Reals(ys).Reals(s.x).Reals(effs).Real(s.lock).Real(s.t).Real(s.p).Text("V").Outs(n);
        },
        3 * n + 3);
    CheckDerivatives(
        Entry("DAZedeDor", "YW55IF_spykx_murphreeD"), s.list,
        [&](Frame& f) {
          f.Reals(ys).Reals(s.x).Reals(effs).Real(s.lock).Reals(yins).Real(s.t).Real(s.p);
          f.Text("V").Outs(n);
        },
        4 * n + 3);
    CheckDerivatives(Entry("wql", "YW55IF_gpid0kx"), s.list,
                     [&](Frame& f) { f.Real(s.t).Real(s.p).Reals(s.x).Reals(ys).Outs(n); });
  }
  // Water with dissolved ions and nothing organic: every gamma is 1, so the
  // ions' K is Raoult's (their vapour pressure nil) and water's p_sat / P.
  Frame brine;
  brine.Real(80).Real(1).Reals({0.9, 0.05, 0.05}).Reals({1, 0, 0}).Outs(3);
  ASSERT_EQ(brine.Call14(Entry("wql", "YW55IF_gpid0kx"), 0, kBrine), 0);
  EXPECT_NEAR(brine.Output(0, 0), PsatWater(80), 1e-12);
}

// The locks of the three-phase parameter routines (with and without key
// components) and the liquid-liquid ones, from the tangent-plane test of
// the liquids together, LF1 X1 + LF2 X2: (0, 0), both liquids standing, for
// a liquid that splits; (0, 1), liquid 2 kept out, for a stable one. The
// rule's mutual solubilities of benzene and water at 25 C are 2.9997e-3
// (water in benzene) and 4.0906e-4 (benzene in water), so a liquid within
// them on either side is stable, one a little beyond unstable; at 60 C
// water dissolves further in benzene (a falls as 1 / T). Benzene and
// toluene mix ideally: stable whatever the split. Liquid fractions at the
// rounding of the phase fractions' sum, 1, are no liquids: liquid 1 is
// tested alone, not half and half with water.
TEST_F(ActivityRoutines, LocksFollowTheStabilityOfTheLiquid) {
  double w25 = 0.0, b25 = 0.0, w60 = 0.0, b60 = 0.0;
  activity_rule::MutualSolubilities(activity_rule::kBenzene, 25, w25, b25);
  activity_rule::MutualSolubilities(activity_rule::kBenzene, 60, w60, b60);
  EXPECT_NEAR(w25, 2.9997e-3, 1e-7);
  EXPECT_NEAR(b25, 4.0906e-4, 1e-8);
  ASSERT_GT(w60, 1.2 * w25);
  struct Case {
    const char* what;
    int list;
    double t;
    std::vector<double> x1, x2;
    double lf1, lf2;
    double lock2;
  };
  // clang-format off
  const Case cases[] = {
      {"benzene and toluene split", kBenzeneToluene, 95, {0.39, 0.61}, {0.2, 0.3}, 0.5, 0.5, 1},
      {"benzene and water, half and half", kBenzeneWater, 25, {0.5, 0.5}, {0.5, 0.5}, 1, 0, 0},
      {"the liquids together half and half", kBenzeneWater, 25, {1 - w25, w25}, {b25, 1 - b25},
       0.5013, 0.4987, 0},
      {"benzene below its water solubility", kBenzeneWater, 25, {1 - 0.93 * w25, 0.93 * w25},
       {0, 1}, 1, 0, 1},
      {"benzene beyond its water solubility", kBenzeneWater, 25, {1 - 1.07 * w25, 1.07 * w25},
       {0, 1}, 1, 0, 0},
      {"the same at 60 C", kBenzeneWater, 60, {1 - 1.07 * w25, 1.07 * w25}, {0, 1}, 1, 0, 1},
      {"water below its benzene solubility, liquid 1 below 0", kBenzeneWater, 25, {0.5, 0.5},
       {0.93 * b25, 1 - 0.93 * b25}, -0.1, 1, 1},
      {"water beyond its benzene solubility", kBenzeneWater, 25, {1.07 * b25, 1 - 1.07 * b25},
       {0, 1}, 1, 0, 0},
      {"no liquid: liquid 1 tested", kBenzeneWater, 25, {0.5, 0.5}, {0, 1}, 0, 0, 0},
      {"liquid fractions at rounding: liquid 1 tested", kBenzeneWater, 25,
       {1 - 0.93 * w25, 0.93 * w25}, {(1 - 0.93 * w25) / 2, 0.93 * w25 / 2}, 1.1e-16, 1.1e-16, 1},
      // A vapour alone whose drop X2 is a liquid of its own (the water drop
      // beside the benzene one): both stand as their relations give them.
      {"no liquid, two drops of their own", kBenzeneWater, 25, {1 - 0.93 * w25, 0.93 * w25},
       {0, 1}, 1.1e-16, 1.1e-16, 0},
      // A liquid whose fraction lies below what its fractions lack of 1 is
      // absent (smoothed relations keep it a little above 0, here above the
      // rounding's 1e-12): the two drops again.
      {"liquid 1 smoothed above 0 below its factor", kBenzeneWater, 25,
       {0.8 * (1 - 0.93 * w25), 0.8 * 0.93 * w25}, {0, 0.9}, 2e-12, 0, 0},
      {"three components", kThreeLiquids, 60, {0.3, 0.3, 0.4}, {0.3, 0.3, 0.4}, 1, 0, 0},
  };
  // clang-format on
  // The argument lists: T, P, X1, X2, then the three-phase routines' Y,
  // LF1, LF2, K1, K2, eleven reals and the damping flag, the liquid-liquid
  // routines' LF1, LF2, K and eight reals; the key-component forms add the
  // identification method and the key components.
  auto threePhase = [](const Case& c, bool keys) {
    return [&c, keys](Frame& f) {
      const std::vector<double> k(c.x1.size(), 1.0);
      f.Real(c.t).Real(1).Reals(c.x1).Reals(c.x2).Reals(c.x1).Real(c.lf1).Real(c.lf2);
      f.Reals(k).Reals(k);
      for (int i = 0; i < 11; ++i) f.Real(i < 3 ? 0.0 : 10.0);
      f.Int(0);
      if (keys) f.Text("Density").Texts({"0"});
      f.Out().Out().Out();
    };
  };
  auto liquids = [](const Case& c, bool keys) {
    return [&c, keys](Frame& f) {
      f.Real(c.t).Real(1).Reals(c.x1).Reals(c.x2).Real(c.lf1).Real(c.lf2);
      f.Reals(std::vector<double>(c.x1.size(), 1.0));
      for (int i = 0; i < 8; ++i) f.Real(i < 2 ? 0.0 : 10.0);
      if (keys) f.Text("Density").Texts({"0"});
      f.Out().Out().Out();
    };
  };
  const struct {
    const char* entry;
    std::function<std::function<void(Frame&)>(const Case&)> build;
  } routines[] = {
      {"YW55IF_gpl3pfkc", [&](const Case& c) { return threePhase(c, true); }},
      {"YW55IF_gpl3pf", [&](const Case& c) { return threePhase(c, false); }},
      {"YW55IF_gplllekc", [&](const Case& c) { return liquids(c, true); }},
      {"YW55IF_gpllle", [&](const Case& c) { return liquids(c, false); }},
  };
  for (const auto& r : routines) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(r.entry) + ": " + c.what);
      Frame f;
      r.build(c)(f);
      ASSERT_EQ(f.Call14(Entry("DAZedeDor", r.entry), 0, c.list), 0);
      EXPECT_GE(f.Output(0), 1.0);  // a parameter set's name
      EXPECT_EQ(f.Output(1), 0.0);
      EXPECT_EQ(f.Output(2), c.lock2);
    }
  }
  // A liquid fraction that is not a number: failure 4, no output written.
  Case bad = cases[1];
  bad.lf2 = std::nan("");
  for (const auto& r : routines) {
    Frame f;
    r.build(bad)(f);
    EXPECT_EQ(f.Call14(Entry("DAZedeDor", r.entry), 0, bad.list), 4) << r.entry;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(f.Output(k), Frame::kFill) << r.entry;
  }
}

}  // namespace
}  // namespace activity_routines_test
}  // namespace flash_test
