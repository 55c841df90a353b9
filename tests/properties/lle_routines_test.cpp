// The stand-in's liquid-liquid and liquid-water ratios, called directly
// with hand-packed argument lists: K_i = gamma_i(X1) / gamma_i(X2) and the
// water distribution KLW = gamma_w(X1) of the README's activity rule, the
// mutual solubilities it gives (the locks of the liquid-liquid parameter
// routine: activity_routines_test.cpp).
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
namespace lle_routines_test {
namespace {

using routine_test::CheckDerivatives;
using routine_test::Frame;

constexpr int kBenzeneWater = 2;
constexpr int kTolueneWater = 4;
constexpr int kOrganics = 5;
constexpr int kMethanolWater = 6;

class LiquidRoutines : public qztest::HostBalancedTest {
 protected:
  static void SetUpTestSuite() {
    const char* bw[] = {"BENZENE", "WATER"};
    zebexp::DefineRoutineComponentList(kBenzeneWater, bw, 2);
    const char* tw[] = {"TOLUENE", "WATER"};
    zebexp::DefineRoutineComponentList(kTolueneWater, tw, 2);
    const char* organics[] = {"BENZENE", "N-HEXANE", "ETHANOL"};
    zebexp::DefineRoutineComponentList(kOrganics, organics, 3);
    const char* mw[] = {"METHANOL", "WATER"};
    zebexp::DefineRoutineComponentList(kMethanolWater, mw, 2);
  }
  // The lists go with the suite, and the local parameter sets fitted over
  // them with the lists, so later suites start from no kept set.
  static void TearDownTestSuite() {
    for (int id : {kBenzeneWater, kTolueneWater, kOrganics, kMethanolWater})
      zebexp::DefineRoutineComponentList(id, nullptr, 0);
  }
};

zebexp::Routine14 Entry(const char* library, const char* entry) {
  zebexp::Routine14 routine = zebexp::FindRoutine14(library, entry);
  EXPECT_NE(routine, nullptr) << zebexp::LastRoutineError();
  return routine;
}

using activity_rule::kBenzene;
using activity_rule::LnGamma;

// K at hand-worked points, by each form (the polymer form reads X2 after
// the polymer inputs). Pure benzene against pure water at 25 C: ln g_w =
// a = 5.835 in benzene, ln g_b = a q = 7.80723 in water, so K = (e^-7.80723,
// e^5.835) = (4.0678e-4, 342.06); at 60 C both exponents scale by
// 298.15 / 333.15. Two saturated liquids' and equal liquids' K from the
// same lines.
TEST_F(LiquidRoutines, RatiosFollowTheActivityRule) {
  EXPECT_NEAR(std::exp(-5.835 * 1.338), 4.0678e-4, 1e-8);
  EXPECT_NEAR(std::exp(5.835), 342.06, 0.01);
  const struct {
    double t;
    std::vector<double> x1, x2;
  } cases[] = {{25, {1.0, 0.0}, {0.0, 1.0}},
               {60, {1.0, 0.0}, {0.0, 1.0}},
               {25, {0.997, 0.003}, {4.1e-4, 1 - 4.1e-4}},
               {40, {0.3, 0.7}, {0.3, 0.7}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    double gb1, gw1, gb2, gw2;
    LnGamma(kBenzene, c.t, c.x1[0], c.x1[1], gb1, gw1);
    LnGamma(kBenzene, c.t, c.x2[0], c.x2[1], gb2, gw2);
    const std::vector<double> expected = {std::exp(gb1 - gb2), std::exp(gw1 - gw2)};
    Frame plain;
    plain.Real(c.t).Real(1.0).Reals(c.x1).Reals(c.x2).Outs(2);
    ASSERT_EQ(plain.Call14(Entry("wql", "YW55IF_gpidkll"), 0, kBenzeneWater), 0);
    Frame polymer;
    polymer.Real(c.t).Real(1.0).Reals(c.x1).Real(0.01).Reals({1, 2}).Real(10).Reals(c.x2).Outs(2);
    ASSERT_EQ(polymer.Call14(Entry("wql", "YW55IF_gpipkll"), 0, kBenzeneWater), 0);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(plain.Output(0, i), expected[i], 1e-12 * expected[i]) << i;
      EXPECT_EQ(polymer.Output(0, i), plain.Output(0, i)) << i;
    }
    // KLW: water's ratio between free water and X1, gamma_w(X1).
    for (const char* entry : {"YW55IF_gpiklw", "YW55IF_gpipklw"}) {
      Frame f;
      f.Real(c.t).Real(1.0).Reals(c.x1);
      if (std::string(entry) == "YW55IF_gpipklw") f.Real(0.01).Reals({1, 2}).Real(10);
      f.Out();
      ASSERT_EQ(f.Call14(Entry("wql", entry), 0, kBenzeneWater), 0) << entry;
      EXPECT_NEAR(f.Output(0), std::exp(gw1), 1e-12 * std::exp(gw1)) << entry;
    }
  }
}

// The analytic derivatives by T, X1 and X2 (raw fractions, normalised by
// the routine) against differences; P does not enter.
TEST_F(LiquidRoutines, DerivativesAgreeWithDifferences) {
  const std::vector<double> x1 = {0.95, 0.04}, x2 = {0.002, 1.01};
  CheckDerivatives(Entry("wql", "YW55IF_gpidkll"), kBenzeneWater,
                   [&](Frame& f) { f.Real(60).Real(1.5).Reals(x1).Reals(x2).Outs(2); });
  CheckDerivatives(Entry("wql", "YW55IF_gpiklw"), kBenzeneWater,
                   [&](Frame& f) { f.Real(60).Real(1.5).Reals(x1).Out(); });
  const std::vector<double> z1 = {0.5, 0.2, 0.3}, z2 = {0.1, 0.6, 0.3};
  CheckDerivatives(Entry("wql", "YW55IF_gpiklw"), kOrganics,
                   [&](Frame& f) { f.Real(30).Real(1.0).Reals(z1).Out(); });
}

// The rule's two liquids of a water-organic pair at 25 C, found by
// substitution on the routine's K (x1_w = (1 - K_o) / (K_w - K_o), x2 = K
// x1), against the published mutual solubilities: water in benzene 0.0030,
// benzene in water 4.1e-4; water in toluene 0.0026, toluene in water
// 1.0e-4 (within 5 %; the constants were fitted to them).
TEST_F(LiquidRoutines, MutualSolubilitiesAt25C) {
  const struct {
    int list;
    double waterInOrganic, organicInWater;
  } cases[] = {{kBenzeneWater, 0.0030, 4.1e-4}, {kTolueneWater, 0.0026, 1.0e-4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    std::vector<double> x1 = {0.99, 0.01}, x2 = {0.001, 0.999};
    for (int step = 0; step < 200; ++step) {
      Frame f;
      f.Real(25).Real(1.0).Reals(x1).Reals(x2).Outs(2);
      ASSERT_EQ(f.Call14(Entry("wql", "YW55IF_gpidkll"), 0, c.list), 0);
      const double ko = f.Output(0, 0), kw = f.Output(0, 1);
      const double w1 = (1 - ko) / (kw - ko);
      x1 = {1 - w1, w1};
      x2 = {ko * (1 - w1), kw * w1};
    }
    EXPECT_NEAR(x1[1], c.waterInOrganic, 0.05 * c.waterInOrganic);
    EXPECT_NEAR(x2[0], c.organicInWater, 0.05 * c.organicInWater);
    EXPECT_NEAR(x2[0] + x2[1], 1.0, 1e-9);
  }
}

// Miscible: hydrocarbons and alcohols among themselves, and an alcohol
// with water, have K = 1 between any two liquids (one liquid phase).
TEST_F(LiquidRoutines, MisciblePairsHaveUnitRatios) {
  const struct {
    int list;
    std::vector<double> x1, x2;
  } cases[] = {{kOrganics, {0.7, 0.2, 0.1}, {0.1, 0.3, 0.6}},
               {kMethanolWater, {0.9, 0.1}, {0.05, 0.95}}};
  for (const auto& c : cases) {
    Frame f;
    f.Real(25).Real(1.0).Reals(c.x1).Reals(c.x2).Outs(static_cast<int>(c.x1.size()));
    ASSERT_EQ(f.Call14(Entry("wql", "YW55IF_gpidkll"), 0, c.list), 0);
    for (double k : f.Outputs(0)) EXPECT_NEAR(k, 1.0, 1e-15);
  }
}

// Failures leave the outputs alone: a pressure that is not positive or a
// temperature that is not a number (4), a composition with a negative
// element or none above 0 (4), an unknown list (3).
TEST_F(LiquidRoutines, FailuresLeaveTheOutputsAlone) {
  const struct {
    double t, p;
    std::vector<double> x1;
    int list, failure;
  } cases[] = {{25, 0.0, {0.5, 0.5}, kBenzeneWater, 4},
               {std::nan(""), 1.0, {0.5, 0.5}, kBenzeneWater, 4},
               {25, 1.0, {-0.1, 1.1}, kBenzeneWater, 4},
               {25, 1.0, {0.0, 0.0}, kBenzeneWater, 4},
               {25, 1.0, {0.5, 0.5}, 99, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    Frame kll;
    kll.Real(c.t).Real(c.p).Reals(c.x1).Reals({0.5, 0.5}).Outs(2);
    EXPECT_EQ(kll.Call14(Entry("wql", "YW55IF_gpidkll"), 0, c.list), c.failure);
    EXPECT_EQ(kll.Output(0), Frame::kFill);
    Frame klw;
    klw.Real(c.t).Real(c.p).Reals(c.x1).Out();
    EXPECT_EQ(klw.Call14(Entry("wql", "YW55IF_gpiklw"), 0, c.list), c.failure);
    EXPECT_EQ(klw.Output(0), Frame::kFill);
  }
}

}  // namespace
}  // namespace lle_routines_test
}  // namespace flash_test
