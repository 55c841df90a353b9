// The power-law rate model held in the test holder, with a configuration
// CFG of one reaction R1 over A and B as a global structure: what its
// assignments compute by hand, the equations of its walk for each setting
// (names, groups, tokens) with both views agreeing, and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/token_listing.h"
#include "common/type_table.h"
#include "held_rate.h"
#include "holder/externals_holder.h"
#include "zebexp/consistency.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"

namespace {

using RateProblem = reactions_test::HeldRate<QZ_POWERLAWRXNRATE>;

using reactions_test::Line;
using reactions_test::NamesAndGroups;
using reactions_test::Setting;
using reactions_test::With;

const std::string kR1 = "CFG.RXNPARAM(\"R1\").";

// One irreversible reaction A -> B, "Standard", PRE_EXP 2.0, TEMP_EXP 0,
// ACT_ENERGY 0.01 GJ/kmol, T 126.85 C, "Molarity", EXPONENT(A) 2,
// "Reac-Vol", DRVFORCE(1).CONC(A) 2.0 given.
std::vector<Setting> HandCase() {
  return {{kR1 + "ACTIVECOMPS", "A"},
          {kR1 + "KMETHOD", "Standard"},
          {kR1 + "PRE_EXP", "2.0"},
          {kR1 + "TEMP_EXP", "0"},
          {kR1 + "ACT_ENERGY", "0.01"},
          {kR1 + "CBASIS", "Molarity"},
          {kR1 + "REVERSIBLE", "No"},
          {kR1 + "RBASIS", "Reac-Vol"},
          {kR1 + "EXPONENT(\"A\")", "2"},
          {kR1 + "TREF", "25"},
          {"H.T", "126.85"},
          {"H.DRVFORCE(1).CONC(\"A\")", "2.0"}};
}

using PowerLaw = qztest::HostBalancedTest;
using qztest::ListedEquation;

int Operands(const std::vector<ListedEquation>& equations, const std::string& name) {
  for (const ListedEquation& e : equations) {
    if (e.name != name) continue;
    int n = 0;
    for (const auto& t : e.tokens) n += t.kind == qztest::ListedToken::kOperand ? 1 : 0;
    return n;
  }
  return -1;
}

// The members in registration order: the links, the externals, IRXNCFG,
// then the model's own, QZ_EQUILCALC_SET1 before the array it indexes.
TEST_F(PowerLaw, Members) {
  QZ_POWERLAWRXNRATE model(true, nullptr);
  const qztest::Lines expected = reactions_test::RateModelMembers({
      "DFC dir 0 \"Driving force constant for forward reaction\"",
      "DFCREV dir 0 \"Driving force constant for reverse reaction\"",
      "QZ_EQUILCALC_SET1 dir 0 null",
      "EQUILCALC dir 0 null",
      "COMPDRVFORCETERM dir 0 \"Driving force contribution for a component\"",
      "COMPDRVFORCETERMREV dir 0 \"Reverse driving force contribution for a component\"",
      "ACTIVECOMPS dir 0 null",
      "CONCUSER dir 0 \"Concentration in user-specified units\"",
      "DRVSCALE dir 0 \"Scaling factor for driving force\"",
  });
  EXPECT_EQ(reactions_test::LastMembers(model, expected.size()), expected);
}

// The worked example: K = 2 exp(-10000 / (8.31433 x 400)), the forward
// term 2^2 = 4, RATE = 3600 K 4; with "Reference" at TREF 25 C the
// constant is 2 exp(-(10000 / 8.31433)(1/400 - 1/298.15)).
TEST_F(PowerLaw, WorkedExampleByHand) {
  RateProblem p(HandCase());
  EXPECT_NEAR(p.Real("H.K(\"R1\")"), 0.0988937, 5e-8);
  EXPECT_EQ(p.Real("H.FLASH.CONCUSER(\"A\")"), 2.0);
  EXPECT_NEAR(p.Real("H.FLASH.COMPDRVFORCETERM(\"A\")"), 4.0, 1e-12);
  EXPECT_NEAR(p.Real("H.DRVFORCETERM(\"R1\")"), 4.0, 1e-12);
  EXPECT_EQ(p.Real("H.KREV(\"R1\")"), 0.0);
  EXPECT_EQ(p.Real("H.DRVFORCETERMREV(\"R1\")"), 0.0);
  EXPECT_EQ(p.Real("H.FLASH.DRVSCALE"), 1.0);
  EXPECT_NEAR(p.Real("H.RATE(\"R1\")"), 1424.069, 1e-3);
  RateProblem reference(With(HandCase(), {{kR1 + "KMETHOD", "Reference"}}));
  EXPECT_NEAR(reference.Real("H.K(\"R1\")"), 5.58626, 5e-6);
}

// The token sequences of the statements whose operands all have names.
TEST_F(PowerLaw, StatementTokens) {
  struct Case {
    std::vector<Setting> settings;
    const char* name;
    const char* line;
  } cases[] = {
      {{},
       "RateConstant",
       "RateConstant 1 [20] K(R1) [21] [21] PRE_EXP [24] [19] T C_TO_K TEMP_EXP [36] [22] [21] "
       "-1000000.0 ACT_ENERGY [21] R [19] T C_TO_K"},
      {{{kR1 + "KMETHOD", "Reference"}},
       "RateConstant",
       "RateConstant 1 [20] K(R1) [21] [21] PRE_EXP [24] [22] [19] T C_TO_K [19] TREF C_TO_K "
       "TEMP_EXP [36] [15] [21] [22] [21] 1000000.0 ACT_ENERGY R [20] [22] 1 [19] T C_TO_K [22] 1 "
       "[19] TREF C_TO_K"},
      {{{kR1 + "CBASIS", "Partial pressure"}, {kR1 + "PRESUNIT", "N/sqm"}},
       "RateConstantP",
       "RateConstantP 1 [20] [22] K(R1) [19] 1e-35 PRE_EXP [21] [24] [19] T C_TO_K TEMP_EXP [36] "
       "[22] [21] -1000000.0 ACT_ENERGY [21] R [19] T C_TO_K"},
      {{{kR1 + "CBASIS", "Partial pressure"},
        {kR1 + "PRESUNIT", "N/sqm"},
        {kR1 + "KMETHOD", "Reference"}},
       "RateConstantP",
       "RateConstantP 1 [20] [22] K(R1) [19] 1e-35 PRE_EXP [21] [24] [22] [19] T C_TO_K [19] TREF "
       "C_TO_K TEMP_EXP [36] [15] [21] [22] [21] 1000000.0 ACT_ENERGY R [20] [22] 1 [19] T C_TO_K "
       "[22] 1 [19] TREF C_TO_K"},
      {{{kR1 + "ACTIVECOMPS", ""}},
       "DFTerm",
       "DFTerm 4 [20] DRVFORCETERM(R1) [21] [21] [22] 1.0 DRVSCALE DFC [45] [0]"},
      {{},
       "QZ_Eqn6",
       "QZ_Eqn6 2 [20] CONCUSER(A) [22] [20] DRVFORCE(1).CONC(A) CONCUNITCONV2 CONCUNITCONV1"},
      {{}, "QZ_Eqn20", "QZ_Eqn20 5 [19] -1.0 DFC"},
      {{}, "QZ_Eqn21", "QZ_Eqn21 5 [1] DRVFORCETERMREV(R1)"},
      {{}, "QZ_Eqn22", "QZ_Eqn22 5 [1] KREV(R1)"},
      {{{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "REVPARAMCALC", "User-Specified"}},
       "DFConst",
       "DFConst 5 [20] DFC [36] [19] [19] AF [22] BF [19] T C_TO_K [19] [21] CF [37] [19] T C_TO_K "
       "[21] DF [19] T C_TO_K"},
      {{{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "REVPARAMCALC", "User-Specified"}},
       "DFConstRev",
       "DFConstRev 5 [20] DFCREV [36] [19] [19] AR [22] BR [19] T C_TO_K [19] [21] CR [37] [19] T "
       "C_TO_K [21] DR [19] T C_TO_K"},
      {{{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "REVPARAMCALC", "User-Specified"}},
       "RateConstantRev",
       "RateConstantRev 5 [20] KREV(R1) K(R1)"},
      {{{kR1 + "REVERSIBLE", "yes"}}, "QZ_Eqn16", "QZ_Eqn16 5 [20] [21] KREV(R1) KEQ(R1) K(R1)"},
      {{{kR1 + "REVERSIBLE", "Yes"}}, "QZ_Eqn15", "QZ_Eqn15 5 [19] -1.0 DFCREV"},
      {{{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "ACTIVECOMPSREV", "B"}},
       "DFTermrev",
       "DFTermrev 5 [20] DRVFORCETERMREV(R1) [21] [21] [22] 1.0 DRVSCALE DFCREV [45] "
       "COMPDRVFORCETERMREV(B) [0]"},
      {{},
       "ReactionRate",
       "ReactionRate 6 [20] RATE(R1) [21] [21] HR_TO_S RATEUNITCONV [21] DRVSCALE [20] [21] K(R1) "
       "DRVFORCETERM(R1) [21] KREV(R1) DRVFORCETERMREV(R1)"},
      {{{kR1 + "RBASIS", "Cat-Wt"}, {kR1 + "PHASE", "Vapor"}},
       "ReactionRate",
       "ReactionRate 6 [20] [21] RATE(R1) HOLDUP(Vapor) [21] [21] HR_TO_S RATEUNITCONV [21] [21] "
       "DRVSCALE [20] 1.0 IRXNCFGMODEL(1).BEDVOIDAGE [21] [21] IRXNCFGMODEL(1).CATDENSITY "
       "CATEFF(Vapor) [20] [21] K(R1) "
       "DRVFORCETERM(R1) [21] KREV(R1) DRVFORCETERMREV(R1)"},
  };
  for (const Case& c : cases) {
    RateProblem p(With(HandCase(), c.settings));
    EXPECT_EQ(Line(p.Equations(), c.name), c.line);
  }
  // The "Reference" form declares a term once per occurrence: 13 entries.
  RateProblem reference(With(HandCase(), {{kR1 + "KMETHOD", "Reference"}}));
  EXPECT_EQ(Operands(reference.Equations(), "RateConstant"), 13);
}

// The guarded powers: their tokens up to the exponent, whose operand is the
// configuration's (EXPONENT(i), EXPONENTREV(i)).
TEST_F(PowerLaw, GuardedPowers) {
  struct Case {
    std::vector<Setting> settings;
    const char* name;
    const char* start;
  } cases[] = {
      {{{kR1 + "CBASIS", "Fugacity"}},
       "QZ_Eqn7",
       "QZ_Eqn7 3 [15] [21] 0.001 [21] CONCUNITCONV1 [20] COMPDRVFORCETERM(A) [24] [98] "
       "CONCUSER(A) 1e-35 "},
      {{{kR1 + "CBASIS", "Mole fraction"}},
       "QZ_Eqn8",
       "QZ_Eqn8 3 [15] [21] 100 [20] COMPDRVFORCETERM(A) [24] [98] CONCUSER(A) 1e-35 "},
      {{{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "ACTIVECOMPSREV", "B"}},
       "QZ_Eqn17",
       "QZ_Eqn17 5 [20] 1 [22] COMPDRVFORCETERMREV(B) [24] [98] CONCUSER(B) 1e-35 "},
  };
  for (const Case& c : cases) {
    RateProblem p(With(HandCase(), c.settings));
    const std::string line = Line(p.Equations(), c.name);
    EXPECT_EQ(line.substr(0, std::string(c.start).size()), c.start) << line;
  }
}

// Settings -> the names and groups of the walk, and the own count the
// model's formula gives: 1 + |ACTIVECOMPS| + |RP ACTIVECOMPS| + 1 +
// (|ACTIVECOMPSREV| + 4 reversible, else 3) + (1 with a valid RBASIS).
TEST_F(PowerLaw, SettingsDecideTheWalk) {
  const auto conc = [](int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back("QZ_Eqn6 2");
    return v;
  };
  const auto join = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    const char* what;
    std::vector<Setting> settings;
    std::vector<std::string> expected;
    int own;  // the formula's count
  };
  const std::vector<std::string> off = {"QZ_Eqn20 5", "QZ_Eqn21 5", "QZ_Eqn22 5"};
  const std::vector<std::string> automatic = {"QZ_Eqn14 5", "QZ_Eqn15 5", "QZ_Eqn16 5"};
  const std::vector<Setting> reversible = {{kR1 + "ACTIVECOMPS", "A,B"},
                                           {kR1 + "REVERSIBLE", "Yes"},
                                           {kR1 + "ACTIVECOMPSREV", "B"},
                                           {kR1 + "EXPONENT(\"B\")", "1"}};
  const Case cases[] = {
      {"irreversible, two components",
       {{kR1 + "ACTIVECOMPS", "A,B"}, {kR1 + "EXPONENT(\"B\")", "1"}},
       join({{"RateConstant 1"},
             conc(2),
             {"QZ_Eqn8 3", "QZ_Eqn8 3", "DFTerm 4"},
             off,
             {"ReactionRate 6"}}),
       1 + 2 + 2 + 1 + 3 + 1},
      {"reversible, automatic", reversible,
       join({{"RateConstant 1"},
             conc(2),
             {"QZ_Eqn8 3", "QZ_Eqn8 3", "DFTerm 4"},
             automatic,
             {"QZ_Eqn17 5", "DFTermrev 5", "ReactionRate 6"}}),
       1 + 2 + 2 + 1 + (1 + 4) + 1},
      {"reversible, user-specified", With(reversible, {{kR1 + "REVPARAMCALC", "User-Specified"}}),
       join({{"RateConstant 1"},
             conc(2),
             {"QZ_Eqn8 3", "QZ_Eqn8 3", "DFTerm 4"},
             {"DFConst 5", "DFConstRev 5", "RateConstantRev 5", "QZ_Eqn17 5", "DFTermrev 5",
              "ReactionRate 6"}}),
       1 + 2 + 2 + 1 + (1 + 4) + 1},
      {"procedure powers", With(reversible, {{"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"}}),
       join({{"RateConstant 1"},
             conc(2),
             {"QZ_Eqn9[1] 3", "QZ_Eqn9[1] 3", "DFTerm 4"},
             automatic,
             {"QZ_Eqn18[1] 5", "DFTermrev 5", "ReactionRate 6"}}),
       1 + 2 + 2 + 1 + (1 + 4) + 1},
      {"partial pressure in N/sqm",
       {{kR1 + "CBASIS", "Partial pressure"}, {kR1 + "PRESUNIT", "N/sqm"}},
       join({{"RateConstantP 1"}, conc(1), {"QZ_Eqn7 3", "DFTerm 4"}, off, {"ReactionRate 6"}}),
       1 + 1 + 1 + 1 + 3 + 1},
      {"partial pressure in bar",
       {{kR1 + "CBASIS", "Partial pressure"}, {kR1 + "PRESUNIT", "bar"}},
       join({{"RateConstant 1"}, conc(1), {"QZ_Eqn7 3", "DFTerm 4"}, off, {"ReactionRate 6"}}),
       1 + 1 + 1 + 1 + 3 + 1},
      {"fugacity",
       {{kR1 + "CBASIS", "Fugacity"}},
       join({{"RateConstant 1"}, conc(1), {"QZ_Eqn7 3", "DFTerm 4"}, off, {"ReactionRate 6"}}),
       1 + 1 + 1 + 1 + 3 + 1},
      {"mole fraction",
       {{kR1 + "CBASIS", "Mole fraction"}},
       join({{"RateConstant 1"}, conc(1), {"QZ_Eqn8 3", "DFTerm 4"}, off, {"ReactionRate 6"}}),
       1 + 1 + 1 + 1 + 3 + 1},
      {"catalyst weight in a phase the holder has",
       {{kR1 + "RBASIS", "Cat-Wt"}, {kR1 + "PHASE", "Vapor"}},
       join({{"RateConstant 1"}, conc(1), {"QZ_Eqn8 3", "DFTerm 4"}, off, {"ReactionRate 6"}}),
       1 + 1 + 1 + 1 + 3 + 1},
      // No HOLDUP or CATEFF element for the phase: the rate is left out.
      {"catalyst weight in a phase the holder lacks",
       {{kR1 + "RBASIS", "Cat-Wt"}, {kR1 + "PHASE", "Liquid"}},
       join({{"RateConstant 1"}, conc(1), {"QZ_Eqn8 3", "DFTerm 4"}, off}),
       1 + 1 + 1 + 1 + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RateProblem p(With(HandCase(), c.settings));
    zebexp::ConsistencyReport report;
    const auto equations = p.Equations(&report);
    EXPECT_EQ(NamesAndGroups(equations), c.expected);
    EXPECT_EQ(p.model().m_ownEquationCount, c.own);
  }
}

// Reversible with "Automatic" reverse parameters: the equilibrium
// sub-model exists and names this model's configuration, DFC and DFCREV
// are 1.0 and KREV = K / (KEQ + 1e-05).
TEST_F(PowerLaw, ReversibleAutomatic) {
  RateProblem p(With(HandCase(), {{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "ACTIVECOMPSREV", "B"}}));
  QZ_POWERLAWRXNRATE& m = p.model();
  ASSERT_NE(m.EQUILCALC.FindElement(1), nullptr);
  EXPECT_STREQ(m.EQUILCALC.FindElement(1)->IRXNCFG.v(), "CFG");
  EXPECT_EQ(p.Real("H.FLASH.DFC"), 1.0);
  EXPECT_EQ(p.Real("H.FLASH.DFCREV"), 1.0);
  EXPECT_DOUBLE_EQ(p.Real("H.KREV(\"R1\")"),
                   p.Real("H.K(\"R1\")") / (p.Real("H.KEQ(\"R1\")") + 1e-05));
  RateProblem irreversible(HandCase());
  EXPECT_EQ(irreversible.model().EQUILCALC.FindElement(1), nullptr);
}

// Options outside their lists: KMETHOD gives K(IRXN) = 0 (the integer 0
// by assignment 17), RBASIS no rate equation and no rate assignment.
TEST_F(PowerLaw, OptionsOutsideTheirLists) {
  RateProblem p(HandCase());
  p.Direct(kR1 + "KMETHOD", "Other");
  p.Direct(kR1 + "RBASIS", "Other");
  (*p.model().m_externals.RATE).FindElement("R1")->SetCurrentValue(YWValue(7.0));
  EXPECT_EQ(p.model().ExecuteAssignments(1, 0), 0);
  EXPECT_EQ(p.Real("H.K(\"R1\")"), 0.0);
  EXPECT_EQ(p.Real("H.RATE(\"R1\")"), 7.0) << "no rate assigned";
  bool integer = false;
  for (const std::string& a : qztest::Assigned(p.model()))
    integer = integer || a.rfind("17 ", 0) == 0;
  EXPECT_TRUE(integer) << "assignment 17 made";
  const auto equations = p.Equations();
  EXPECT_EQ(Line(equations, "RateConstant"), "RateConstant 1 [1] K(R1)");
  EXPECT_EQ(Line(equations, "ReactionRate"), "(no ReactionRate)");
  EXPECT_EQ(p.model().m_ownEquationCount, 1 + 1 + 1 + 1 + 3);
}

// DRVSCALE is the product of BAR_TO_N_M2 powers for partial pressures in
// N/sqm (two exponents 1: 1e10), else 1.0; a CONCUNITCONV2 above 0.001
// lowers the bounds of CONCUSER to -CONCUNITCONV2 / CONCUNITCONV1.
TEST_F(PowerLaw, ScaleAndBounds) {
  const std::vector<Setting> twoComponents = {{kR1 + "ACTIVECOMPS", "A,B"},
                                              {kR1 + "EXPONENT(\"A\")", "1"},
                                              {kR1 + "EXPONENT(\"B\")", "1"},
                                              {kR1 + "CBASIS", "Partial pressure"}};
  RateProblem nsqm(With(With(HandCase(), twoComponents), {{kR1 + "PRESUNIT", "N/sqm"}}));
  EXPECT_EQ(nsqm.Real("H.FLASH.DRVSCALE"), 1e10);
  RateProblem bar(With(With(HandCase(), twoComponents), {{kR1 + "PRESUNIT", "bar"}}));
  EXPECT_EQ(bar.Real("H.FLASH.DRVSCALE"), 1.0);

  const auto lower = [](RateProblem& p) {
    return p.model().CONCUSER.FindElement("A")->LOWER().v();
  };
  const std::vector<Setting> pressure = {{kR1 + "CBASIS", "Partial pressure"},
                                         {kR1 + "PRESUNIT", "bar"},
                                         {kR1 + "CONCUNITCONV1", "2.0"}};
  RateProblem at(With(With(HandCase(), pressure), {{kR1 + "CONCUNITCONV2", "0.001"}}));
  EXPECT_EQ(lower(at), 0.0);
  RateProblem above(With(With(HandCase(), pressure), {{kR1 + "CONCUNITCONV2", "0.0011"}}));
  EXPECT_DOUBLE_EQ(lower(above), -0.0011 / 2.0);
}

// A zero unit factor would make the lower bound and the concentration
// infinite: those assignments are skipped, the targets keep their earlier
// values, and the log says so.
TEST_F(PowerLaw, NoValueThatIsNotFinite) {
  const std::size_t from = qztest::Mark();
  RateProblem p(With(HandCase(), {{kR1 + "CBASIS", "Partial pressure"},
                                  {kR1 + "PRESUNIT", "bar"},
                                  {kR1 + "CONCUNITCONV1", "0"},
                                  {kR1 + "CONCUNITCONV2", "0.0011"},
                                  {"H.FLASH.CONCUSER(\"A\")", "2.5"}}));
  EXPECT_EQ(p.model().CONCUSER.FindElement("A")->LOWER().v(), 0.0);
  // The concentration, (CONC - CONCUNITCONV2) / 0, keeps the user's value.
  EXPECT_EQ(p.Real("H.FLASH.CONCUSER(\"A\")"), 2.5);
  for (const char* k : {"assignment 18 skipped", "assignment 19 skipped"})
    EXPECT_TRUE(qztest::Logged(from, p.model(), k)) << k;
}

// A reaction the configuration does not hold: the assignments, the set-up
// and the pattern refuse, registering nothing.
TEST_F(PowerLaw, RefusesWithoutItsParameters) {
  RateProblem p(HandCase());
  QZ_POWERLAWRXNRATE& m = p.model();
  auto& irxn = *m.m_externals.IRXN;
  irxn.SetCurrentValue(YWValue("R9"));
  EXPECT_EQ(m.ExecuteAssignments(1, 0), qz::kUnboundReference);
  EXPECT_EQ(m.SetUpEquations(), qz::kUnboundReference);
  int* rows = nullptr;
  int* cols = nullptr;
  EXPECT_EQ(m.JacPattern(rows, cols, nullptr), qz::kUnboundReference);
}

// The procedure adapters of the pattern come from the throwing allocation:
// an allocation failure anywhere in the pattern with both power calls ends
// it with std::bad_alloc, and nothing is left behind (the fixture counts the
// host's blocks).
TEST_F(PowerLaw, PatternSurvivesEachAllocationFailure) {
  RateProblem p(With(HandCase(), {{kR1 + "REVERSIBLE", "Yes"},
                                  {kR1 + "ACTIVECOMPSREV", "B"},
                                  {"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"}}));
  ASSERT_EQ(p.Equations().size(), 11u);
  const int failures = qztest::PatternRunsUnderEachAllocationFailure(p.model());
  EXPECT_GE(failures, 2) << "each adapter's allocation failed once at least";
}

}  // namespace
