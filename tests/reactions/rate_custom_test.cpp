// The custom rate model held in the test holder, with a configuration CFG
// of one reaction R1 of class "Custom" as a global structure: what its
// assignments compute by hand (the switches as the host keeps them, the
// custom variables), its refusals, and its rate and property blocks solved
// by hand. What every rate model shows (members, the walk for each setting,
// values that are not finite left out) is in
// rate_model_properties_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/token_listing.h"
#include "common/type_table.h"
#include "held_problem.h"
#include "held_rate.h"
#include "holder/externals_holder.h"
#include "rate_cases.h"
#include "reactions/reaction_types.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"

namespace rate_custom_test {
namespace {

using qztest::ListedEquation;
using reactions_test::Line;
using reactions_test::NamesAndGroups;

using reactions_test::kR1;
using reactions_test::Settings;
using reactions_test::With;

using CustomProblem = reactions_test::HeldRate<QZ_CUSTOMRXNRATE>;

// The worked example of the custom rate block.
Settings RateCase() { return reactions_test::CustomCase(); }

// The records of the model's last run of its assignments (the host's
// runs name the model as their source).
std::vector<zebexp::AssignmentRecord> OwnRecords(QZ_CUSTOMRXNRATE& model) {
  std::vector<zebexp::AssignmentRecord> out;
  for (const auto& r : zebexp::AssignmentLog::Get().Records()) {
    if (r.source != &model) continue;
    if (r.k == 1) out.clear();
    out.push_back(r);
  }
  return out;
}

// The numbers of the assignments the model made in its last run, in order.
std::vector<int> Numbers(QZ_CUSTOMRXNRATE& model) {
  std::vector<int> out;
  for (const auto& r : OwnRecords(model)) out.push_back(r.k);
  return out;
}

// Whether assignment k gave an integer value.
bool IntegerAssigned(QZ_CUSTOMRXNRATE& model, int k) {
  for (const auto& r : OwnRecords(model))
    if (r.k == k) return r.value.ValueType() == YWValue::kInteger;
  return false;
}

using CustomRate = qztest::HostBalancedTest;

// The worked example's starting values: K = 2 exp(-10000 / (8.31433 x
// 400)) by assignment 39, CONCUSER(A) 2.0 (36), the term 2^2 = 4 (42),
// DRVSCALE 1.0 (44), DRVFORCETERM = 1 x 1 x 4 (45), the reverse terms 0
// (47, 48), CUSTOMTERM fixed at the integer 1 (25, 26). The assignments run
// in their order, 31 to 34 not at all without custom variables.
TEST_F(CustomRate, AssignmentsOfTheWorkedExample) {
  CustomProblem p(RateCase());
  ASSERT_TRUE(p.Build()) << p.why();
  EXPECT_NEAR(p.Real("H.K(\"R1\")"), 0.0988937, 5e-8);
  EXPECT_EQ(p.Real("H.FLASH.CONCUSER(\"A\")"), 2.0);
  EXPECT_NEAR(p.Real("H.FLASH.COMPDRVFORCETERM(\"A\")"), 4.0, 1e-12);
  EXPECT_EQ(p.Real("H.FLASH.DRVSCALE"), 1.0);
  EXPECT_NEAR(p.Real("H.DRVFORCETERM(\"R1\")"), 4.0, 1e-12);
  EXPECT_EQ(p.Real("H.KREV(\"R1\")"), 0.0);
  EXPECT_EQ(p.Real("H.DRVFORCETERMREV(\"R1\")"), 0.0);
  EXPECT_EQ(p.Real("H.FLASH.CUSTOMTERM"), 1.0);
  EXPECT_EQ(p.model().CUSTOMTERM.SPEC().v(), QZ_SPEC_FIXED);
  const std::vector<int> expected = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                     14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                     27, 29, 30, 36, 37, 38, 39, 42, 44, 45, 46, 47, 48};
  EXPECT_EQ(Numbers(p.model()), expected);
  EXPECT_TRUE(IntegerAssigned(p.model(), 26)) << "CUSTOMTERM given the integer 1";
  // The uncalled product member computes what assignment 45's computes.
  EXPECT_EQ(p.model().Prod125953816(-1), p.model().Prod107020208(-1));
}

// The switches: every one assigned false at every run, so one is true only
// as the user's value; 37 and 38 read them as the host keeps them.
TEST_F(CustomRate, DerivedSwitchesReadTheSwitchesAsTheHostKeepsThem) {
  const struct Case {
    const char* what;
    Settings settings;
    bool moleFractions;  // MOLEFRACCOMPNEEDED, 37
    bool vapour;         // VAPORPHASE, 38
  } cases[] = {
      {"none", {}, false, false},
      {"CALCULATEPP", {{"H.FLASH.CALCULATEPP", "true"}}, true, true},
      {"CALCULATEPHI alone", {{"H.FLASH.CALCULATEPHI", "true"}}, true, false},
      {"CALCULATEGAMMA alone", {{"H.FLASH.CALCULATEGAMMA", "true"}}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CustomProblem p(With(RateCase(), c.settings));
    ASSERT_TRUE(p.Build()) << p.why();
    EXPECT_EQ(p.Logical("H.FLASH.MOLEFRACCOMPNEEDED"), c.moleFractions);
    EXPECT_EQ(p.Logical("H.FLASH.VAPORPHASE"), c.vapour);
    EXPECT_FALSE(p.Logical("H.FLASH.CALCULATEPSAT"));
  }
}

// CORVANECUSTOM compared without regard to case: "yes" makes 39 to 48;
// "No" ends the run after 38, and K, DRVFORCETERM and the reverse terms
// keep the values they had.
TEST_F(CustomRate, TheRateBlockFollowsCorvanecustom) {
  CustomProblem lower(With(RateCase(), {{kR1 + "CORVANECUSTOM", "!yes"}}));
  ASSERT_TRUE(lower.Build()) << lower.why();
  EXPECT_NEAR(lower.Real("H.K(\"R1\")"), 0.0988937, 5e-8);
  EXPECT_EQ(Numbers(lower.model()).back(), 48);

  CustomProblem no(With(
      RateCase(),
      {{kR1 + "CORVANECUSTOM", "No"}, {"H.K(\"R1\")", "7.0"}, {"H.DRVFORCETERM(\"R1\")", "3.0"}}));
  ASSERT_TRUE(no.Build()) << no.why();
  EXPECT_EQ(no.Real("H.K(\"R1\")"), 7.0);
  EXPECT_EQ(no.Real("H.DRVFORCETERM(\"R1\")"), 3.0);
  EXPECT_EQ(Numbers(no.model()).back(), 38);
}

// DRVSCALE is the product of BAR_TO_N_M2 ^ EXPONENT(i) for partial
// pressures in N/sqm, the options in other letter case (exponents 1 and
// 2: 1e15), else 1.0; KMETHOD "Reference" at T = TREF gives K = PRE_EXP;
// neither "Standard" nor "Reference" gives the integer 0 (41).
TEST_F(CustomRate, ScaleAndRateConstant) {
  const Settings twoComponents = {{kR1 + "ACTIVECOMPS", "A,B"},
                                  {kR1 + "EXPONENT(\"A\")", "1"},
                                  {kR1 + "EXPONENT(\"B\")", "2"},
                                  {kR1 + "CBASIS", "!partial PRESSURE"}};
  CustomProblem nsqm(With(With(RateCase(), twoComponents), {{kR1 + "PRESUNIT", "!n/SQM"}}));
  ASSERT_TRUE(nsqm.Build()) << nsqm.why();
  EXPECT_EQ(nsqm.Real("H.FLASH.DRVSCALE"), 1e15);
  CustomProblem bar(With(With(RateCase(), twoComponents), {{kR1 + "PRESUNIT", "bar"}}));
  ASSERT_TRUE(bar.Build()) << bar.why();
  EXPECT_EQ(bar.Real("H.FLASH.DRVSCALE"), 1.0);

  CustomProblem reference(
      With(RateCase(), {{kR1 + "KMETHOD", "Reference"}, {kR1 + "TREF", "126.85"}}));
  ASSERT_TRUE(reference.Build()) << reference.why();
  EXPECT_DOUBLE_EQ(reference.Real("H.K(\"R1\")"), 2.0);
  CustomProblem other(With(RateCase(), {{kR1 + "KMETHOD", "!Other"}}));
  ASSERT_TRUE(other.Build()) << other.why();
  EXPECT_TRUE(IntegerAssigned(other.model(), 41)) << "assignment 41 made with the integer 0";
}

// The custom variables: 29 and 30 copy the names and the output name,
// 31 to 34 each variable's four texts before the next variable's. A name
// the configuration has no CUSTOMVARS element for (the user's own list
// here) is skipped, and the log says so.
TEST_F(CustomRate, CustomVariablesAreCopiedOneAfterTheOther) {
  const std::string custom = kR1 + "CUSTOM(1).";
  const Settings variables = {{custom + "VARNAMELIST", "V1,V2"},
                              {custom + "OUTPUTVARNAME", "RATEOUT"},
                              {custom + "CUSTOMVARS(\"V1\").VARTYPE", "Temperature"},
                              {custom + "CUSTOMVARS(\"V2\").VARTYPE", "Partial Pressure"},
                              {custom + "CUSTOMVARS(\"V2\").VARPHASE", "Vapor"}};
  CustomProblem p(With(RateCase(), variables));
  ASSERT_TRUE(p.Build()) << p.why();
  QZ_CUSTOMRXNRATE& m = p.model();
  ASSERT_NE(m.CUSTOMVARS.FindElement("V2"), nullptr);
  EXPECT_STREQ(m.OUTPUTVARNAME.v(), "RATEOUT");
  EXPECT_STREQ(m.CUSTOMVARS.FindElement("V1")->VARTYPE.v(), "Temperature");
  EXPECT_STREQ(m.CUSTOMVARS.FindElement("V1")->VARUNITS.v(), "C");
  EXPECT_STREQ(m.CUSTOMVARS.FindElement("V2")->VARTYPE.v(), "Partial Pressure");
  EXPECT_STREQ(m.CUSTOMVARS.FindElement("V2")->VARPHASE.v(), "Vapor");
  EXPECT_STREQ(m.CUSTOMVARS.FindElement("V2")->VARUNITS.v(), "bar");
  std::vector<int> copies;
  for (int k : Numbers(m))
    if (k >= 29 && k <= 34) copies.push_back(k);
  EXPECT_EQ(copies, (std::vector<int>{29, 30, 31, 32, 33, 34, 31, 32, 33, 34}));

  const std::size_t from = qztest::Mark();
  CustomProblem user(With(With(RateCase(), variables), {{"H.FLASH.VARNAMELIST", "V1,V9"}}));
  ASSERT_TRUE(user.Build()) << user.why();
  ASSERT_NE(user.model().CUSTOMVARS.FindElement("V9"), nullptr);
  EXPECT_STREQ(user.model().CUSTOMVARS.FindElement("V1")->VARTYPE.v(), "Temperature");
  copies.clear();
  for (int k : Numbers(user.model()))
    if (k >= 31 && k <= 34) copies.push_back(k);
  EXPECT_EQ(copies, (std::vector<int>{31, 32, 33, 34}));
  EXPECT_TRUE(
      qztest::Logged(from, user.model(), "no CUSTOMVARS element for custom variable \"V9\""));
}

// A reaction the configuration does not hold: the assignments after the
// global defaults, the set-up and the pattern refuse. No configuration
// model: the set-up refuses when the rate block would read it. A reaction without
// custom-rate parameters (another kinetics class): the assignments refuse
// after the global defaults and say why; the equations, which do not read
// those parameters, stand.
TEST_F(CustomRate, RefusesWithoutItsConfiguration) {
  CustomProblem p(RateCase());
  ASSERT_TRUE(p.Build()) << p.why();
  QZ_CUSTOMRXNRATE& m = p.model();
  (*m.m_externals.IRXN).SetCurrentValue(YWValue("R9"));
  EXPECT_EQ(zebexp::RunAssignments(m, 1, 0), qz::kUnboundReference);
  EXPECT_EQ(Numbers(m), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(m.SetUpEquations(), qz::kUnboundReference);
  int* rows = nullptr;
  int* cols = nullptr;
  EXPECT_EQ(m.JacPattern(rows, cols, nullptr), qz::kUnboundReference);

  // No configuration model: the rate block, which reads it, refuses; without
  // the rate block the equations stand.
  for (const char* corvanecustom : {"Yes", "No"}) {
    CustomProblem model(With(RateCase(), {{kR1 + "CORVANECUSTOM", corvanecustom}}));
    ASSERT_TRUE(model.Build()) << model.why();
    (*model.model().m_externals.ICFG).SetCurrentValue(YWValue(9));
    EXPECT_EQ(model.model().SetUpEquations() < 0, std::string(corvanecustom) == "Yes")
        << corvanecustom;
  }

  const std::size_t from = qztest::Mark();
  CustomProblem other(With(RateCase(), {{kR1 + "RXNCLASS", "PowerLaw"}}));
  other.Build();
  EXPECT_EQ(zebexp::RunAssignments(other.model(), 1, 0), qz::kUnboundReference);
  EXPECT_EQ(Numbers(other.model()), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(qztest::Logged(from, other.model(), "no custom-rate parameters CUSTOM(1)"));
}

// Solved by hand. The worked example: RATE = 3600 x 1 x (1 x (K x 4)) x 1
// = 1424.069 with K = 0.0988937, the powers as equations and as calls.
// BENZENE and TOLUENE at 100 C and 1 bar, Y (0.6, 0.4) fixed: the Antoine
// pressures (mmHg, C) 10^(6.90565 - 1211.033 / 320.790) and 10^(6.95464 -
// 1344.8 / 319.482) times 1.01325 / 760 are 1.80051 and 0.741702 bar, the
// partial pressures Y P; with CALCULATEPHI the ideal gas gives PHIV 1 and
// FUGV = Y P.
TEST_F(CustomRate, SolvesByHand) {
  for (const char* powers : {"Standard", "Procedure"}) {
    SCOPED_TRACE(powers);
    CustomProblem p(With(RateCase(), {{"H.IRXNCFGMODEL(1).POWMETHOD", powers},
                                      {"H.IRXNCFGMODEL(1).EPSPOW", "0.0001"}}));
    std::string why;
    ASSERT_TRUE(p.problem().Fix("H.T", 126.85, &why)) << why;
    ASSERT_TRUE(p.problem().Fix("H.DRVFORCE(1).CONC(\"A\")", 2.0, &why)) << why;
    const zebexp::SolveReport report = zebexp::Solve(p.problem());
    ASSERT_TRUE(report.converged) << report.Text();
    EXPECT_NEAR(p.Real("H.K(\"R1\")"), 0.0988937086, 1e-9);
    EXPECT_NEAR(p.Real("H.DRVFORCETERM(\"R1\")"), 4.0, 1e-9);
    EXPECT_NEAR(p.Real("H.RATE(\"R1\")"), 1424.069404, 1e-6);
  }
  for (const char* phi : {"false", "true"}) {
    SCOPED_TRACE(phi);
    CustomProblem p({{kR1 + "CORVANECUSTOM", "No"},
                     {kR1 + "ACTIVECOMPS", "BENZENE"},
                     {"H.FLASH.CALCULATEPSAT", "true"},
                     {"H.FLASH.CALCULATEPP", "true"},
                     {"H.FLASH.CALCULATEPHI", phi}},
                    {"BENZENE", "TOLUENE"});
    std::string why;
    for (const auto& [path, value] :
         std::vector<std::pair<const char*, double>>{{"H.T", 100.0},
                                                     {"H.P", 1.0},
                                                     {"H.DRVFORCE(1).CONC(\"BENZENE\")", 0.6},
                                                     {"H.FLASH.Y(\"BENZENE\")", 0.6},
                                                     {"H.FLASH.Y(\"TOLUENE\")", 0.4}})
      ASSERT_TRUE(p.problem().Fix(path, value, &why)) << path << ": " << why;
    const zebexp::SolveReport report = zebexp::Solve(p.problem());
    ASSERT_TRUE(report.converged) << report.Text();
    EXPECT_NEAR(p.Real("H.FLASH.PSAT(\"BENZENE\")"), 1.80051, 5e-6);
    EXPECT_NEAR(p.Real("H.FLASH.PSAT(\"TOLUENE\")"), 0.741702, 5e-7);
    EXPECT_NEAR(p.Real("H.FLASH.PARTIALPRESSURE(\"BENZENE\")"), 0.6, 1e-12);
    EXPECT_NEAR(p.Real("H.FLASH.PARTIALPRESSURE(\"TOLUENE\")"), 0.4, 1e-12);
    if (std::string(phi) == "true") {
      EXPECT_NEAR(p.Real("H.FLASH.PHIV(\"BENZENE\")"), 1.0, 1e-12);
      EXPECT_NEAR(p.Real("H.FLASH.PHIV(\"TOLUENE\")"), 1.0, 1e-12);
      EXPECT_NEAR(p.Real("H.FLASH.FUGV(\"BENZENE\")"), 0.6, 1e-12);
      EXPECT_NEAR(p.Real("H.FLASH.FUGV(\"TOLUENE\")"), 0.4, 1e-12);
    }
  }
}

}  // namespace
}  // namespace rate_custom_test
