// A converged flash answer is a stable one: an answer that a trial phase
// would lower in Gibbs energy is no solution. The three-phase flash on the
// equation basis, rigorous properties, at 1 bar:
//   n-hexane/water 0.6/0.4 at 68.51 C, started on the all-vapour branch
//   (VF 1, Y = Z, no liquid): Newton meets the equations there, but the
//   vapour holds water above saturation. By hand (Antoine for water,
//   10^(8.07131 - 1730.63 / (t + 233.426)) mmHg): p_sat = 0.291364 bar, so
//   a liquid of water alone (gamma 1) takes W_w = y_w / K_w = 0.4 /
//   0.291364 = 1.37285 and the hexane it holds is nothing beside it (gamma
//   at infinite dilution exp(1.725 x 7.605 x 298.15 / 341.66) = 9.4e4): the
//   tangent-plane distance is 1 - sum W = -0.373. The stable answer: that
//   liquid nearly pure water, y_w = p_sat, and the water balance 0.4 = VF
//   y_w + (1 - VF) gives VF = 0.6 / (1 - 0.291364) = 0.84670 (the water's
//   few ppm of hexane aside);
//   benzene/toluene 0.5/0.5 at 95 C: one liquid and a vapour, Raoult's law
//   (gamma 1), stable and left alone: X1("BENZENE") = (1 - K_T) / (K_B -
//   K_T) with K = p_sat / P = 1.5689951, 0.6357767: 0.390287, VF = (0.5 -
//   x1) / (K_B x1 - x1) = 0.494042.
// The liquid over free water (rigorous, 1 bar, 25 C), benzene/water
// 0.005/0.995, started as one liquid (LF1 1, no free water): Newton meets
// the equations there (the liquid's water activity, X2w = KLW x1w =
// 0.99526, below 1, so no free water forms), but the liquid holds the
// benzene far above its solubility (4.1e-4). By hand (the activity rule,
// ln gamma_B = q x_w (a Q - B) / Q^2 with a 5.835, q 1.338, Q = x_w + q
// x_B, B = a q x_B): gamma_B(z) = 2215.6, so a_B(z) = 0.005 x 2215.6 =
// 11.078, and the stationary trial, nearly dry benzene (x_w 2.6e-4, a_B
// 0.99974), lies ln 0.99974 - ln 11.078 = -2.41 below the tangent plane.
// The stable answer: the organic liquid saturated with water, x1w =
// 0.0030009 (x_w gamma_w = 1, tests/properties/lwe_hand_check.solve),
// beside free water, LF1 = 0.005 / (1 - 0.0030009) = 0.0050150.
// Two liquids at one composition (smoothed basis, rigorous, 3 bar),
// n-hexane/water 0.5/0.5 with VFR fixed at 0.9983275 and T free, started
// at 56.586862 C with both liquids at x_h 0.519554: Newton meets the
// equations there, but the one liquid in two places is unstable against
// a liquid of nearly pure water, which the element holds as its second
// liquid. The stable answer: T 111.2632 C, where water's vapour pressure
// meets y_w P / x_w = 0.4991626 x 3 / 0.999982 = 1.497515 bar, the liquid
// LF 1 - VF (tests/properties/stream_linked_vapour_fraction.solve).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/host_balance.h"
#include "quorlith/generic.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

extern "C" QZ_ModelType* PROPS_FLASH3Factory();
extern "C" QZ_ModelType* PROPS_LWEFactory();

namespace flash_stability_test {
namespace {

QZ_VarParam* Flag(QZ_PortType& port) {
  auto* generic = dynamic_cast<QZ_GENERICPORT*>(&port);
  return generic != nullptr ? &generic->IsConnected : nullptr;
}
QZ_COMPONENTLISTNAME* List(QZ_ModelType& object) {
  auto* model = dynamic_cast<QZ_GENERICMODEL*>(&object);
  return model != nullptr ? &model->ComponentList : nullptr;
}

class FlashStability : public qztest::HostBalancedTest {
 protected:
  void SetUp() override { zebexp::CallLog::Get().SetEnabled(false); }

  // The flash F (three-phase, or `type`) of `components` at t C, 1 bar
  // and feed z, on the equation basis; `starts` the user's start values.
  void Build(const std::vector<std::string>& components, double t, const std::vector<double>& z,
             const std::vector<std::pair<std::string, double>>& starts,
             QZ_ModelType* (*type)() = PROPS_FLASH3Factory) {
    std::string why;
    ASSERT_TRUE(m_problem.Add("F", type(), &why)) << why;
    ASSERT_TRUE(m_problem.SetComponents("F", components, &why)) << why;
    for (const auto& [option, text] :
         {std::pair<const char*, const char*>{"F.FLASHBASIS", "Equation"},
          {"F.PROPMODE", "Rigorous"},
          {"F.POLYMERPROP", "No"}})
      ASSERT_TRUE(m_problem.Set(option, text, &why)) << option << ": " << why;
    ASSERT_TRUE(m_problem.Build(&why)) << why;
    ASSERT_TRUE(m_problem.Fix("F.T", t));
    ASSERT_TRUE(m_problem.Fix("F.P", 1.0));
    for (std::size_t i = 0; i < components.size(); ++i)
      ASSERT_TRUE(m_problem.Fix(("F.Z(\"" + components[i] + "\")").c_str(), z[i]));
    for (const auto& [path, value] : starts)
      ASSERT_TRUE(m_problem.SetValue(path.c_str(), value, &why)) << path << ": " << why;
  }
  void BuildHexaneWater() {
    // The all-vapour branch: no liquid, the vapour the feed, the liquids'
    // fractions the incipient ones of a hexane-rich liquid.
    Build({"N-HEXANE", "WATER"}, 68.51, {0.6, 0.4},
          {{"F.VF", 1.0},
           {"F.LF1", 0.0},
           {"F.LF2", 0.0},
           {"F.Y(\"N-HEXANE\")", 0.6},
           {"F.Y(\"WATER\")", 0.4},
           {"F.X1(\"N-HEXANE\")", 0.6},
           {"F.X1(\"WATER\")", 0.02},
           {"F.X2(\"N-HEXANE\")", 0.3},
           {"F.X2(\"WATER\")", 0.01}});
  }
  void BuildOneWetLiquid() {
    // One liquid, the feed, and no free water.
    Build({"BENZENE", "WATER"}, 25.0, {0.005, 0.995},
          {{"F.LF1", 1.0},
           {"F.LF2", 0.0},
           {"F.X1(\"BENZENE\")", 0.005},
           {"F.X1(\"WATER\")", 0.995},
           {"F.X2(\"WATER\")", 0.995}},
          PROPS_LWEFactory);
  }
  zebexp::SolveReport Solve(int restarts) {
    zebexp::SolveOptions options;
    options.initialise = true;
    options.stabilityRestarts = restarts;
    return zebexp::Solve(m_problem, options);
  }
  double Value(const char* path) const {
    const auto* v = dynamic_cast<const QZ_VarParam*>(m_problem.Find(path));
    EXPECT_NE(v, nullptr) << path;
    return v != nullptr ? v->CurrentValue().Real() : std::nan("");
  }

  zebexp::Problem m_problem{Flag, List};
};

TEST_F(FlashStability, AVapourAboveWatersSaturationIsRefused) {
  BuildHexaneWater();
  const zebexp::SolveReport report = Solve(0);
  EXPECT_FALSE(report.converged);
  EXPECT_EQ(report.Text(),
            "not converged: F is not a stable phase state: a liquid of mostly WATER would form "
            "(tangent-plane distance -0.373)");
  // The values are the answer refused, which the message is about.
  EXPECT_NEAR(Value("F.VF"), 1.0, 1e-9);
}

TEST_F(FlashStability, AnUnstableAnswerStartsAgainFromTheLiquidThatWouldForm) {
  BuildHexaneWater();
  const zebexp::SolveReport report = Solve(3);
  ASSERT_TRUE(report.converged) << report.Text();
  // The procedure basis's three-phase flash (its own Rachford-Rice of
  // three phases and stability test) at this state: VF 0.846692, the
  // aqueous liquid the rest.
  EXPECT_NEAR(Value("F.VF"), 0.846692, 1e-6);
  EXPECT_NEAR(Value("F.LF1") + Value("F.LF2"), 0.153308, 1e-6);
  EXPECT_GT(std::max(Value("F.X1(\"WATER\")"), Value("F.X2(\"WATER\")")), 0.999);
}

TEST_F(FlashStability, AStableAnswerIsLeftAlone) {
  Build({"BENZENE", "TOLUENE"}, 95.0, {0.5, 0.5}, {});
  const zebexp::SolveReport report = Solve(0);
  ASSERT_TRUE(report.converged) << report.Text();
  const double kb = 1.5689951, kt = 0.6357767, x1 = (1 - kt) / (kb - kt);
  EXPECT_NEAR(Value("F.X1(\"BENZENE\")"), x1, 1e-6);
  EXPECT_NEAR(Value("F.VF"), (0.5 - x1) / (kb * x1 - x1), 1e-6);
  EXPECT_NEAR(Value("F.LF2"), 0.0, 1e-9);
}

TEST_F(FlashStability, ALiquidOverFreeWaterThatHoldsTheOrganicAboveItsSolubilityIsRefused) {
  BuildOneWetLiquid();
  const zebexp::SolveReport report = Solve(0);
  EXPECT_FALSE(report.converged);
  EXPECT_EQ(report.Text(),
            "not converged: F is not a stable phase state: a liquid of mostly BENZENE would form "
            "(tangent-plane distance -2.41)");
  EXPECT_NEAR(Value("F.LF2"), 0.0, 1e-9);
}

TEST_F(FlashStability, ALiquidOverFreeWaterStartsAgainFromTheOrganicLiquid) {
  BuildOneWetLiquid();
  const zebexp::SolveReport report = Solve(3);
  ASSERT_TRUE(report.converged) << report.Text();
  EXPECT_NEAR(Value("F.X1(\"WATER\")"), 0.0030009, 1e-7);
  EXPECT_NEAR(Value("F.X2(\"WATER\")"), 1.0, 1e-9);
  EXPECT_NEAR(Value("F.LF1"), 0.005 / (1 - 0.0030009), 1e-7);
}

// The restart itself reaches the answer: the benzene liquid placed beside
// the free water, each at the amount the benzene gives (LF1 = 0.005 / (1 -
// 2.6e-4) = 0.0050013, the rest free water), not in the wet liquid's whole
// amount with no free water, from which Newton fails and only the
// fallback for a given start (the ordinary start) would find the answer.
TEST_F(FlashStability, ALiquidOverFreeWaterRestartsBesideTheFreeWater) {
  BuildOneWetLiquid();
  zebexp::SolveOptions options;
  options.initialise = true;
  options.stabilityRestarts = 3;
  std::vector<std::string> lines;
  options.restarted = [&](const std::string& line) { lines.push_back(line); };
  const zebexp::SolveReport report = zebexp::Solve(m_problem, options);
  ASSERT_TRUE(report.converged) << report.Text();
  EXPECT_EQ(lines, std::vector<std::string>{"F is not a stable phase state: a liquid of mostly "
                                            "BENZENE would form (tangent-plane distance -2.41); "
                                            "started again with it"});
  EXPECT_NEAR(Value("F.LF1"), 0.005 / (1 - 0.0030009), 1e-7);
  EXPECT_NEAR(Value("F.X2(\"WATER\")"), 1.0, 1e-9);
}

TEST_F(FlashStability, TwoLiquidsAtOneCompositionAreOneAndTheWaterLiquidFormsBesideIt) {
  std::string why;
  ASSERT_TRUE(m_problem.Add("F", PROPS_FLASH3Factory(), &why)) << why;
  ASSERT_TRUE(m_problem.SetComponents("F", {"N-HEXANE", "WATER"}, &why)) << why;
  for (const auto& [option, text] :
       {std::pair<const char*, const char*>{"F.FLASHBASIS", "SmoothEquation"},
        {"F.FLASHSMOOTHTOL", "1e-14"},
        {"F.PROPMODE", "Rigorous"},
        {"F.POLYMERPROP", "No"}})
    ASSERT_TRUE(m_problem.Set(option, text, &why)) << option << ": " << why;
  ASSERT_TRUE(m_problem.Build(&why)) << why;
  ASSERT_TRUE(m_problem.Fix("F.P", 3.0));
  ASSERT_TRUE(m_problem.Fix("F.VFR", 0.9983275191));
  ASSERT_TRUE(m_problem.Fix("F.Z(\"N-HEXANE\")", 0.5));
  ASSERT_TRUE(m_problem.Fix("F.Z(\"WATER\")", 0.5));
  ASSERT_TRUE(m_problem.Free("F.T", &why)) << why;
  for (const auto& [path, value] :
       std::vector<std::pair<const char*, double>>{{"F.T", 56.586862},
                                                   {"F.VF", 0.998328},
                                                   {"F.LF1", 0.000836},
                                                   {"F.LF2", 0.000836},
                                                   {"F.Y(\"N-HEXANE\")", 0.499967},
                                                   {"F.Y(\"WATER\")", 0.500033},
                                                   {"F.X1(\"N-HEXANE\")", 0.519554},
                                                   {"F.X1(\"WATER\")", 0.480446},
                                                   {"F.X2(\"N-HEXANE\")", 0.519554},
                                                   {"F.X2(\"WATER\")", 0.480446}})
    ASSERT_TRUE(m_problem.SetValue(path, value, &why)) << path << ": " << why;
  zebexp::SolveOptions options;
  options.initialise = true;
  options.stabilityRestarts = 3;
  std::vector<std::string> lines;
  options.restarted = [&](const std::string& line) { lines.push_back(line); };
  const zebexp::SolveReport report = zebexp::Solve(m_problem, options);
  ASSERT_TRUE(report.converged) << report.Text();
  EXPECT_NEAR(Value("F.T"), 111.2632, 1e-4);
  EXPECT_NEAR(Value("F.LF1") + Value("F.LF2"), 1.0 - 0.9983275191, 1e-8);
  EXPECT_GT(std::max(Value("F.X1(\"WATER\")"), Value("F.X2(\"WATER\")")), 0.9999);
  // The water liquid is one the element adds, not one in its liquid's
  // place: the check starts it there at once.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(),
            "F is not a stable phase state: a liquid of mostly WATER would form (tangent-plane "
            "distance -7.86); started again with it");
  for (const std::string& line : lines) EXPECT_EQ(line.find("beside its own"), std::string::npos);
}

}  // namespace
}  // namespace flash_stability_test
