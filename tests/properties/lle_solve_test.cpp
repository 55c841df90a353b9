// The liquid-liquid and liquid-water equilibria solved by the host with the
// stand-in routines and checked by hand: benzene and water, Z = (0.5, 0.5),
// at 25 C and 1 bar. The correlation gives K = (4, 1/4) and so X1 = (0.2,
// 0.8), X2 = (0.8, 0.2), LF1 = LF2 = 0.5; the stand-in's activity rule
// (activity_rule.h) gives the pair's mutual solubilities at 25 C, X1 =
// (1 - 0.0029997, 0.0029997), X2 = (4.0906e-4, 1 - 4.0906e-4), LF1 by the
// lever rule; the water distribution KLW = gamma_w(X1) gives the organic
// liquid saturated with water, x_w gamma_w = 1, x_w = 0.0030009, X2 =
// (0, 1) and LF1 = 0.5 / (1 - x_w). The external forms give the same
// numbers on their holder's variables.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "activity_rule.h"
#include "flash_fixture.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

extern "C" QZ_ModelType* PROPS_LLEFactory();
extern "C" QZ_ModelType* PROPS_LWEFactory();

namespace flash_test {
namespace lle_solve_test {
namespace {

const char* const kB = "(\"BENZENE\")";
const char* const kW = "(\"WATER\")";

class LiquidSolve : public FlashTest {
 protected:
  void SetUp() override { zebexp::CallLog::Get().SetEnabled(false); }

  // `top` (taken over by the problem) as instance I, the sub-model at
  // `own` within it; T, P and Z fixed, the options and the fixed values
  // given, the liquids started apart and equal in amount.
  zebexp::SolveReport Solve(QZ_GENERICMODEL* top, QZ_GENERICMODEL& model, const std::string& own,
                            const std::vector<std::pair<const char*, const char*>>& options,
                            const std::vector<std::pair<std::string, double>>& fixed,
                            const std::vector<std::pair<std::string, double>>& start = {},
                            const std::array<double, 4>& x12 = {0.3, 0.7, 0.7, 0.3}) {
    const char* names[] = {"BENZENE", "WATER"};
    top->ComponentList.SetComponents(names, 2);
    model.ComponentList.SetComponents(names, 2);
    EXPECT_TRUE(m_problem->Add("I", top));
    for (const auto& [name, text] : options)
      SetText(*dynamic_cast<QZ_VarParam*>(model.FindProperty(name)), text);
    std::string why;
    EXPECT_TRUE(m_problem->Build(&why)) << why;
    EXPECT_TRUE(m_problem->Fix("I.T", 25.0));
    EXPECT_TRUE(m_problem->Fix("I.P", 1.0));
    EXPECT_TRUE(m_problem->Fix((own + "Z" + kB).c_str(), 0.5));
    EXPECT_TRUE(m_problem->Fix((own + "Z" + kW).c_str(), 0.5));
    for (const auto& [path, value] : fixed)
      EXPECT_TRUE(m_problem->Fix((own + path).c_str(), value));
    EXPECT_TRUE(m_problem->SetValue((std::string("I.X1") + kB).c_str(), x12[0]));
    EXPECT_TRUE(m_problem->SetValue((std::string("I.X1") + kW).c_str(), x12[1]));
    EXPECT_TRUE(m_problem->SetValue((std::string("I.X2") + kB).c_str(), x12[2]));
    EXPECT_TRUE(m_problem->SetValue((std::string("I.X2") + kW).c_str(), x12[3]));
    for (const auto& [path, value] : start)
      EXPECT_TRUE(m_problem->SetValue((own + path).c_str(), value));
    EXPECT_TRUE(m_problem->SetValue("I.LF1", 0.5));
    EXPECT_TRUE(m_problem->SetValue("I.LF2", 0.5));
    return zebexp::Solve(*m_problem);
  }

  // A fresh problem and the model to put in it: the type alone (its
  // factory's), or the external form in the test holder.
  struct Instance {
    QZ_GENERICMODEL* top;
    QZ_GENERICMODEL* model;
    const char* own;  // the model's members' prefix
  };
  template <class External>
  Instance Fresh(bool held, QZ_ModelType* (*factory)()) {
    m_problem = std::make_unique<zebexp::Problem>();
    if (!held) {
      auto* alone = static_cast<QZ_GENERICMODEL*>(factory());
      return {alone, alone, "I."};
    }
    auto* holder = new ExternalsHolder<External>;
    return {holder, &holder->FLASH, "I.FLASH."};
  }

  double Value(const std::string& path) const {
    const auto* v = dynamic_cast<const QZ_VarParam*>(m_problem->Find(path.c_str()));
    EXPECT_NE(v, nullptr) << path;
    return v != nullptr ? v->CurrentValue().Real() : std::nan("");
  }
  void Near(const std::string& path, double expected) const {
    EXPECT_NEAR(Value(path), expected, 1e-9 * std::max(1.0, std::fabs(expected))) << path;
  }

  // The split on the state's paths (`state`: T, P, X1, X2, LF1, LF2, HL1,
  // HL2) and the sub-model's own (`own`).
  void ExpectSplit(const std::string& state, const std::string& own, const double x1[2],
                   const double x2[2], double lf1) const {
    Near(state + "X1" + kB, x1[0]);
    Near(state + "X1" + kW, x1[1]);
    Near(state + "X2" + kB, x2[0]);
    Near(state + "X2" + kW, x2[1]);
    Near(state + "LF1", lf1);
    Near(state + "LF2", 1 - lf1);
    Near(own + "L1FACTOR", 0.0);
    Near(own + "L2FACTOR", 0.0);
    Near(own + "H", lf1 * Value(state + "HL1") + (1 - lf1) * Value(state + "HL2"));
    Near(own + "RHOML1", Value(own + "RHOL1") * Value(own + "MWL1"));
    Near(own + "RHOML2", Value(own + "RHOL2") * Value(own + "MWL2"));
  }

  std::unique_ptr<zebexp::Problem> m_problem = std::make_unique<zebexp::Problem>();
};

const double kLn4 = std::log(4.0);

struct LleCase {
  const char* name;
  const char* kllspec;
  const char* basis;
  const char* stability;
  double x1[2], x2[2];
  bool rule = false;  // the property method: X1, X2 from the activity rule
};

class LleSolve : public LiquidSolve, public ::testing::WithParamInterface<LleCase> {};

// The correlation on each basis (equal weights, so the same split) with
// and without the stand-in's local parameters, and the property method.
TEST_P(LleSolve, SplitsAsByHand) {
  const LleCase& c = GetParam();
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "external form" : "own form");
    const Instance i = Fresh<QZ_PROPS_LLE_EXT>(held, PROPS_LLEFactory);
    QZ_GENERICMODEL* top = i.top;
    QZ_GENERICMODEL* model = i.model;
    const std::string own = i.own;
    const zebexp::SolveReport report =
        Solve(top, *model, own,
              {{"KLLSPEC", c.kllspec}, {"KLLBASIS", c.basis}, {"LLSTABILITYCHECK", c.stability}},
              {{std::string("KLL_A") + kB, kLn4},
               {std::string("KLL_A") + kW, -kLn4},
               {std::string("KLL_B") + kB, 0},
               {std::string("KLL_B") + kW, 0},
               {std::string("KLL_C") + kB, 0},
               {std::string("KLL_C") + kW, 0},
               {std::string("KLL_D") + kB, 0},
               {std::string("KLL_D") + kW, 0},
               {std::string("MWC") + kB, 50},
               {std::string("MWC") + kW, 50},
               {std::string("VLSTDC") + kB, 0.1},
               {std::string("VLSTDC") + kW, 0.1}},
              // Equal K-values leave the split undetermined (a singular
              // Jacobian): the user starts them apart. With the property
              // method the user starts liquid 1 as the benzene liquid, the
              // K-values as that start's ratios.
              {{std::string("K") + kB, c.rule ? 0.01 / 0.99 : 2.0},
               {std::string("K") + kW, c.rule ? 0.99 / 0.01 : 0.5}},
              c.rule ? std::array<double, 4>{0.99, 0.01, 0.01, 0.99}
                     : std::array<double, 4>{0.3, 0.7, 0.7, 0.3});
    ASSERT_TRUE(report.converged) << report.Text();
    double x1[] = {c.x1[0], c.x1[1]}, x2[] = {c.x2[0], c.x2[1]};
    if (c.rule) {
      activity_rule::MutualSolubilities(activity_rule::kBenzene, 25, x1[1], x2[0]);
      EXPECT_NEAR(x1[1], 0.0029997, 1e-7);
      EXPECT_NEAR(x2[0], 4.0906e-4, 1e-8);
      x1[0] = 1 - x1[1];
      x2[1] = 1 - x2[0];
    }
    ExpectSplit("I.", own, x1, x2, (0.5 - x2[0]) / (x1[0] - x2[0]));
    Near(own + "LOCK1", 0.0);
    Near(own + "LOCK2", 0.0);
    Near(own + "K" + kB, x2[0] / x1[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lle, LleSolve,
    ::testing::Values(
        LleCase{"correlation", "KLL correlation", "Mole", "Off", {0.2, 0.8}, {0.8, 0.2}},
        LleCase{"stability", "KLL correlation", "Mole", "On", {0.2, 0.8}, {0.8, 0.2}},
        LleCase{"mass", "KLL correlation", "Mass", "Off", {0.2, 0.8}, {0.8, 0.2}},
        LleCase{"stdvol", "KLL correlation", "StdVol", "Off", {0.2, 0.8}, {0.8, 0.2}},
        LleCase{"property", "Property method", "Mole", "Off", {}, {}, true}),
    [](const ::testing::TestParamInfo<LleCase>& info) { return std::string(info.param.name); });

// The organic liquid takes water up to its solubility; the free water holds
// nothing else; MWL2 is the water's, 18.01528.
TEST_F(LiquidSolve, LweSplitsAsByHand) {
  const double xw = activity_rule::WaterSolubility(activity_rule::kBenzene, 25);
  EXPECT_NEAR(xw, 0.0030009, 1e-7);
  const double x1[] = {1 - xw, xw}, x2[] = {0.0, 1.0};
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "external form" : "own form");
    const Instance i = Fresh<QZ_PROPS_LWE_EXT>(held, PROPS_LWEFactory);
    QZ_GENERICMODEL* top = i.top;
    QZ_GENERICMODEL* model = i.model;
    const std::string own = i.own;
    // The user starts the organic liquid as the benzene liquid, and KLW as
    // that start's ratio.
    const zebexp::SolveReport report =
        Solve(top, *model, own, {}, {}, {{"KLW", 100.0}}, {0.99, 0.01, 0.01, 0.99});
    ASSERT_TRUE(report.converged) << report.Text();
    ExpectSplit("I.", own, x1, x2, 0.5 / (1 - xw));
    Near(own + "KLW", 1 / xw);
    Near(own + "MWL2", 18.01528);
  }
}

// With no component named by WATERID there is no water equilibrium: the
// free water holds nothing, and the organic liquid is the whole mixture,
// its phase factor 0 and the free water's 1.
TEST_F(LiquidSolve, LweWithoutWaterIsOneLiquid) {
  auto* model = static_cast<QZ_GENERICMODEL*>(PROPS_LWEFactory());
  const char* names[] = {"BENZENE", "TOLUENE"};
  model->ComponentList.SetComponents(names, 2);
  ASSERT_TRUE(m_problem->Add("I", model));
  std::string why;
  ASSERT_TRUE(m_problem->Build(&why)) << why;
  for (const auto& [path, value] :
       {std::pair{"I.T", 25.0}, std::pair{"I.P", 1.0}, std::pair{"I.Z(\"BENZENE\")", 0.5},
        std::pair{"I.Z(\"TOLUENE\")", 0.5}})
    EXPECT_TRUE(m_problem->Fix(path, value));
  // Equal starting compositions cannot tell the liquids apart (a singular
  // Jacobian): the free water starts empty.
  EXPECT_TRUE(m_problem->SetValue("I.X2(\"BENZENE\")", 0.0));
  EXPECT_TRUE(m_problem->SetValue("I.X2(\"TOLUENE\")", 0.0));
  const zebexp::SolveReport report = zebexp::Solve(*m_problem);
  ASSERT_TRUE(report.converged) << report.Text();
  Near("I.LF1", 1.0);
  Near("I.LF2", 0.0);
  Near("I.X1(\"BENZENE\")", 0.5);
  Near("I.X2(\"BENZENE\")", 0.0);
  Near("I.X2(\"TOLUENE\")", 0.0);
  Near("I.L1FACTOR", 0.0);
  Near("I.L2FACTOR", 1.0);
}

}  // namespace
}  // namespace lle_solve_test
}  // namespace flash_test
