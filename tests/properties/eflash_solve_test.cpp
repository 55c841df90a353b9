// The electrolyte flash solved by the host with the stand-in routines and
// checked against the routines' README formulas: vapour and liquid without
// reactions at the pressure that splits the feed in half; reactions of
// components without formation data end as failures naming the routine
// (NaCl in water solves in eflash_qzhost_test.sh).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "eflash_fixture.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

namespace eflash_test {
namespace eflash_solve_test {
namespace {

// The README's data and formulas.
constexpr double kAtm = 1.01325;
double Psat(const double (&a)[3], double t) {
  return kAtm / 760 * std::pow(10, a[0] - a[1] / (t + a[2]));
}

class EflashSolve : public flash_test::FlashTest {
 protected:
  void SetUp() override { zebexp::CallLog::Get().SetEnabled(false); }

  // The flash as instance F on the chemistry of that name (a global
  // structure of the problem's simulation), the user's options given.
  void Make(const char* chemistry, const char* a, const char* b,
            std::initializer_list<std::pair<const char*, const char*>> options) {
    Make(chemistry, {a, b}, options);
  }
  void Make(const char* chemistry, const std::vector<const char*>& names,
            std::initializer_list<std::pair<const char*, const char*>> options) {
    for (const Chemistry& c : Chemistries())
      if (std::string(c.name) == chemistry) m_chemistry = Build(c);
    ASSERT_NE(m_chemistry, nullptr);
    ASSERT_TRUE(m_problem.GetSimulation().AddGlobalStructure(chemistry, m_chemistry.get()));
    auto* flash = new QZ_PROPS_EFLASH(true, nullptr);
    flash->ComponentList.SetComponents(names.data(), static_cast<int>(names.size()));
    SetText(flash->CHEMISTRYNAME, chemistry);
    for (const auto& [option, text] : options)
      SetText(*dynamic_cast<QZ_VarParam*>(flash->FindProperty(option)), text);
    ASSERT_TRUE(m_problem.Add("F", flash));
    std::string why;
    ASSERT_TRUE(m_problem.Build(&why)) << why;
  }
  static void SetText(QZ_VarParam& p, const char* text) { flash_test::SetText(p, text); }

  double Value(const std::string& path) const {
    const auto* v = dynamic_cast<const QZ_VarParam*>(m_problem.Find(("F." + path).c_str()));
    EXPECT_NE(v, nullptr) << path;
    return v != nullptr ? v->CurrentValue().Real() : std::nan("");
  }
  void Near(const std::string& path, double expected) const {
    EXPECT_NEAR(Value(path), expected, 1e-9 * std::max(1.0, std::fabs(expected))) << path;
  }

  std::unique_ptr<QZ_CHEMISTRY> m_chemistry;  // outlives the problem's references to it
  zebexp::Problem m_problem;
};

// N-PENTANE -> N-HEXANE in the liquid alone: components without formation
// data of aqueous species, which the equilibrium routine names through its
// failure flag, so the solve ends as a failure naming it.
TEST_F(EflashSolve, AReactionWithoutFormationDataFailsByName) {
  Make("PH", "N-PENTANE", "N-HEXANE",
       {{"VALIDPHASES", "Liquid-Only"}, {"MATERIALBALANCE", "Yes"}, {"FLASHBASIS", "Equation"}});
  ASSERT_TRUE(m_problem.Fix("F.T", 25));
  ASSERT_TRUE(m_problem.Fix("F.P", 1));
  ASSERT_TRUE(m_problem.Fix("F.ZF(\"N-PENTANE\")", 1));
  ASSERT_TRUE(m_problem.Fix("F.ZF(\"N-HEXANE\")", 0));
  const zebexp::SolveReport report = zebexp::Solve(m_problem);
  EXPECT_FALSE(report.converged);
  EXPECT_NE(report.Text().find("YW55IF_gppEqResid"), std::string::npos) << report.Text();
}

// Benzene and toluene at 95 C and P = sqrt(p_B p_T): K_B = 1 / K_T, so the
// equimolar feed splits in half, x_B = 1 / (1 + K_B), y_B = K_B x_B.
TEST_F(EflashSolve, VapourAndLiquidWithoutReactions) {
  Make("BT", "BENZENE", "TOLUENE",
       {{"VALIDPHASES", "Vapor-Liquid"}, {"MATERIALBALANCE", "Yes"}, {"FLASHBASIS", "Equation"}});
  const double pb = Psat({6.90565, 1211.033, 220.790}, 95);
  const double pt = Psat({6.95464, 1344.8, 219.482}, 95);
  const double p = std::sqrt(pb * pt);
  const double k = std::sqrt(pb / pt);
  ASSERT_TRUE(m_problem.Fix("F.T", 95));
  ASSERT_TRUE(m_problem.Fix("F.P", p));
  ASSERT_TRUE(m_problem.Fix("F.ZF(\"BENZENE\")", 0.5));
  ASSERT_TRUE(m_problem.Fix("F.ZF(\"TOLUENE\")", 0.5));
  for (const auto& [path, v] : {std::pair{"F.Y(\"BENZENE\")", 0.6},
                                {"F.Y(\"TOLUENE\")", 0.4},
                                {"F.X(\"BENZENE\")", 0.4},
                                {"F.X(\"TOLUENE\")", 0.6}})
    ASSERT_TRUE(m_problem.SetValue(path, v));
  const zebexp::SolveReport report = zebexp::Solve(m_problem);
  ASSERT_TRUE(report.converged) << report.Text();
  EXPECT_NEAR(p, 0.998765, 1e-6);
  EXPECT_NEAR(k, 1.57094, 1e-5);
  Near("VF", 0.5);
  Near("LF", 0.5);
  Near("VFR", 0.5);
  Near("X(\"BENZENE\")", 1 / (1 + k));
  Near("X(\"TOLUENE\")", k / (1 + k));
  Near("Y(\"BENZENE\")", k / (1 + k));
  Near("Y(\"TOLUENE\")", 1 / (1 + k));
  Near("VFACTOR", 0.0);
  Near("LFACTOR", 0.0);
  Near("ZFACTOR", 1.0);
  Near("GEN(\"BENZENE\")", 0.0);
  Near("GEN(\"TOLUENE\")", 0.0);
}

// Above the dew point on every basis, from the user's statements only: the
// liquid and with it the liquid-plus-salt mixture are absent (LF = LSF =
// 0; on the smoothed basis FLASHSMOOTHTOL / (4 LFACTOR)), and the mixture
// stands at the incipient liquid, as the liquid does, however little of it
// the basis keeps. Raoult's law (organic members mix ideally) gives x_i =
// z_i P / p_i(T), summing to 1 - LFACTOR, short of 1 as an absent phase's
// are: benzene and toluene 0.5/0.5 at 115 C and 1 bar, p_B = 2.6545 bar,
// p_T = 1.1457 bar (the README's Antoine constants), x_B = 0.18836, x_T =
// 0.43641; propane, n-butane and n-hexane 0.3/0.3/0.4 at 65 C and 1 bar,
// p = 22.73, 7.122 and 0.8998 bar, x = 0.01320, 0.04212, 0.4445.
struct AbsentMixtureState {
  const char* chemistry;
  std::vector<const char*> members;
  std::vector<double> z;
  std::vector<std::array<double, 3>> antoine;
  double t;
};
const AbsentMixtureState kAbsentMixtureStates[] = {
    {"BT",
     {"BENZENE", "TOLUENE"},
     {0.5, 0.5},
     {{6.90565, 1211.033, 220.790}, {6.95464, 1344.8, 219.482}},
     115},
    {"C3C4C6",
     {"PROPANE", "N-BUTANE", "N-HEXANE"},
     {0.3, 0.3, 0.4},
     {{6.82973, 813.20, 248.00}, {6.80896, 935.86, 238.73}, {6.87601, 1171.17, 224.41}},
     65},
};

class EflashAbsentMixture
    : public EflashSolve,
      public ::testing::WithParamInterface<std::tuple<const char*, AbsentMixtureState>> {};

TEST_P(EflashAbsentMixture, StandsAtTheIncipientLiquid) {
  const auto& [basis, state] = GetParam();
  // A smoothing tolerance far below the default, which keeps LF near
  // tol / 4 on the smoothed bases: the liquid absent on every basis.
  std::string why;
  ASSERT_TRUE(m_problem.SetGlobal("GLOBALFLASHSMOOTHTOL", "1e-14", &why)) << why;
  Make(state.chemistry, state.members,
       {{"VALIDPHASES", "Vapor-Liquid"}, {"MATERIALBALANCE", "Yes"}, {"FLASHBASIS", basis}});
  ASSERT_TRUE(m_problem.Fix("F.T", state.t));
  ASSERT_TRUE(m_problem.Fix("F.P", 1));
  for (std::size_t i = 0; i < state.members.size(); ++i)
    ASSERT_TRUE(
        m_problem.Fix(("F.ZF(\"" + std::string(state.members[i]) + "\")").c_str(), state.z[i]));
  zebexp::SolveOptions options;
  options.initialise = true;  // as qzhost solve: the start from what the user fixed
  const zebexp::SolveReport report = zebexp::Solve(m_problem, options);
  ASSERT_TRUE(report.converged) << report.Text();
  Near("VF", 1.0);
  Near("LF", 0.0);
  Near("LSF", 0.0);
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"HLS", "HL"}, {"RHOLS", "RHOL"}, {"RHOMLS", "RHOML"}, {"MWLS", "MWL"}};
  for (std::size_t i = 0; i < state.members.size(); ++i) {
    const std::string member = "(\"" + std::string(state.members[i]) + "\")";
    const double p =
        kAtm / 760 *
        std::pow(10, state.antoine[i][0] - state.antoine[i][1] / (state.t + state.antoine[i][2]));
    EXPECT_NEAR(Value("X" + member), state.z[i] / p, 1e-7) << member;
    pairs.emplace_back("XS" + member, "X" + member);
  }
  for (const auto& [mixture, liquid] : pairs) Near(mixture, Value(liquid));
}

INSTANTIATE_TEST_SUITE_P(EveryBasis, EflashAbsentMixture,
                         ::testing::Combine(::testing::Values("Procedure", "Equation",
                                                              "SmoothEquation"),
                                            ::testing::ValuesIn(kAbsentMixtureStates)));

// A local salt reaction of components without formation data: the salt
// equilibrium routine names them through its failure flag, and the solve
// ends as a reported failure naming it.
TEST_F(EflashSolve, ALocalSaltReactionWithoutFormationDataFailsByName) {
  Make("PHSALT", "N-PENTANE", "N-HEXANE",
       {{"VALIDPHASES", "Liquid-Only"}, {"MATERIALBALANCE", "Yes"}});
  ASSERT_TRUE(m_problem.Fix("F.T", 25));
  ASSERT_TRUE(m_problem.Fix("F.P", 1));
  ASSERT_TRUE(m_problem.Fix("F.ZF(\"N-PENTANE\")", 0.5));
  ASSERT_TRUE(m_problem.Fix("F.ZF(\"N-HEXANE\")", 0.5));
  const zebexp::SolveReport report = zebexp::Solve(m_problem);
  EXPECT_FALSE(report.converged);
  EXPECT_NE(report.Text().find("YW55IF_gppSaltResid"), std::string::npos)
      << report.Text() << report.structure.Text();
}

}  // namespace
}  // namespace eflash_solve_test
}  // namespace eflash_test
