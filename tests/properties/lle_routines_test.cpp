// The stand-in's liquid-liquid and liquid-water rules, called directly with
// hand-packed argument lists: the fixed immiscibility ratios of a
// water-organic pair (s = 0.01, the water solubility in the organic
// liquid), the water distribution coefficient, and the local parameters of
// the liquid-liquid equilibrium without a stability analysis.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/host_balance.h"
#include "routines/routine_frame.h"
#include "zebexp/routines.h"

namespace flash_test {
namespace {

using routine_test::Frame;

constexpr int kBenzeneWater = 2;

class LiquidRoutines : public qztest::HostBalancedTest {
 protected:
  static void SetUpTestSuite() {
    const char* bw[] = {"BENZENE", "WATER"};
    zebexp::DefineRoutineComponentList(kBenzeneWater, bw, 2);
  }
};

zebexp::Routine14 Entry(const char* library, const char* entry) {
  zebexp::Routine14 routine = zebexp::FindRoutine14(library, entry);
  EXPECT_NE(routine, nullptr) << zebexp::LastRoutineError();
  return routine;
}

// Each form with its inputs at T and P, its outputs written by hand:
// K = (s/(1 - s), (1 - s)/s) = (1/99, 99) for (BENZENE, WATER), KLW = 1/s.
TEST_F(LiquidRoutines, FixedRatiosOfAWaterOrganicPair) {
  const std::vector<double> x1 = {0.99, 0.01}, x2 = {0.01, 0.99};
  const struct {
    const char* entry;
    std::function<void(Frame&, double t, double p)> build;
    std::vector<double> expected;
  } cases[] = {
      {"YW55IF_gpidkll",
       [&](Frame& f, double t, double p) { f.Real(t).Real(p).Reals(x1).Reals(x2).Outs(2); },
       {1.0 / 99, 99.0}},
      {"YW55IF_gpipkll",
       [&](Frame& f, double t, double p) {
         f.Real(t).Real(p).Reals(x1).Real(0.01).Reals({1, 2}).Real(10).Reals(x2).Outs(2);
       },
       {1.0 / 99, 99.0}},
      {"YW55IF_gpiklw",
       [&](Frame& f, double t, double p) { f.Real(t).Real(p).Reals(x1).Out(); },
       {100.0}},
      {"YW55IF_gpipklw",
       [&](Frame& f, double t, double p) {
         f.Real(t).Real(p).Reals(x1).Real(0.01).Reals({1, 2}).Real(10).Out();
       },
       {100.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    zebexp::Routine14 routine = Entry("wql", c.entry);
    Frame f;
    c.build(f, 25.0, 1.0);
    ASSERT_EQ(f.Call14(routine, 4, kBenzeneWater), 0);
    const std::vector<double> out = f.Outputs(0);
    ASSERT_EQ(out.size(), c.expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-12) << i;
    for (std::size_t i = 0; i + 1 < f.derivatives.size(); ++i)
      EXPECT_EQ(f.derivatives[i], 0.0) << "derivative " << i;
    // A pressure that is not positive, or a temperature that is not a
    // number, is out of range and leaves the outputs alone.
    for (const auto& [t, p] : {std::pair{25.0, 0.0}, std::pair{std::nan(""), 1.0}}) {
      Frame bad;
      c.build(bad, t, p);
      EXPECT_EQ(bad.Call14(routine, 0, kBenzeneWater), 4);
      EXPECT_EQ(bad.Output(0), Frame::kFill);
    }
  }
  // The ratios follow the list: a list without WATER has 1/99 throughout.
  const char* bt[] = {"BENZENE", "TOLUENE"};
  zebexp::DefineRoutineComponentList(3, bt, 2);
  Frame organic;
  organic.Real(25).Real(1).Reals(x1).Reals(x2).Outs(2);
  ASSERT_EQ(organic.Call14(Entry("wql", "YW55IF_gpidkll"), 0, 3), 0);
  EXPECT_NEAR(organic.Output(0, 1), 1.0 / 99, 1e-15);
  Frame unknown;
  unknown.Real(25).Real(1).Reals(x1).Reals(x2).Outs(2);
  EXPECT_EQ(unknown.Call14(Entry("wql", "YW55IF_gpidkll"), 0, 99), 3);
}

// No stability analysis: parameter set 1, both locks 0, whatever the
// seventeen inputs (three composition arrays among the fifteen reals, the
// identification method, the key-component texts).
TEST_F(LiquidRoutines, LiquidLiquidParametersWithoutStabilityAnalysis) {
  const std::vector<double> z = {0.5, 0.5};
  Frame f;
  f.Real(25).Real(1).Reals(z).Reals(z).Real(0.5).Real(0.5).Reals(z);
  for (int i = 7; i < 15; ++i) f.Real(0.0);
  f.Text("Density").Texts({"0"}).Out().Out().Out();
  ASSERT_EQ(f.Call14(Entry("DAZedeDor", "YW55IF_gplllekc"), 0, kBenzeneWater), 0);
  EXPECT_EQ(f.Output(0), 1.0);
  EXPECT_EQ(f.Output(1), 0.0);
  EXPECT_EQ(f.Output(2), 0.0);
}

}  // namespace
}  // namespace flash_test
