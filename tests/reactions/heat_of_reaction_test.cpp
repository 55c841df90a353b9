// The heat of reaction as the configuration model holds it (element 1 of
// CALCDHRXN), with a configuration CFG as a global structure: the statements
// of each reaction and option (names, groups, tokens) with both views
// agreeing, a coefficient the configuration lacks, and the heats of reaction
// solved by hand with simple properties.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/token_listing.h"
#include "configuration_model_problem.h"
#include "held_problem.h"
#include "zebexp/log.h"
#include "zebexp/solver.h"

namespace heat_of_reaction_test {
namespace {

using reactions_test::ExpectConsistent;
using reactions_test::kR1;
using reactions_test::Listed;
using reactions_test::ModelProblem;
using reactions_test::Reaction;
using reactions_test::Settings;
using reactions_test::Statements;
using reactions_test::With;
using Lines = std::vector<std::string>;

using HeatOfReactionTest = qztest::HostBalancedTest;

// A -> B with -1 and +1, C taking no part.
Settings AToB() { return Reaction("A", "B", {{"A", "-1.0"}, {"B", "1.0"}}); }

// Group +1 per reaction: one ZREAC and one ZPROD equation per component;
// group +2: the two enthalpies, DHPROP, the holder's quantities by the
// option, one DHRXNCORRPHASE equation per active phase.
TEST_F(HeatOfReactionTest, EachReactionAndOptionRegistersItsStatements) {
  const Lines mixturesAToB = {"QZ_Eqn1 (group 1)", "QZ_Eqn2 (group 1)", "QZ_Eqn3 (group 1)",
                              "QZ_Eqn4 (group 1)", "QZ_Eqn5 (group 1)", "QZ_Eqn6 (group 1)",
                              "QZ_Eqn7 (group 1)", "QZ_Eqn8 (group 1)"};
  const auto then = [](Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Lines vapourCalls = {"QZ_Eqn9[1] (group 2)", "QZ_Eqn10[1] (group 2)"};
  const Lines calculated = {"QZ_Eqn15 (group 2)", "QZ_Eqn21 (group 2)", "QZ_Eqn22 (group 2)",
                            "QZ_Eqn23 (group 2)"};
  const struct Case {
    const char* what;
    Settings settings;
    Lines statements;
  } cases[] = {
      {"A -> B with an inert C", AToB(), then(then(mixturesAToB, vapourCalls), calculated)},
      {"2A -> B", Reaction("A", "B", {{"A", "-2.0"}, {"B", "1.0"}}),
       then(then(mixturesAToB, vapourCalls), calculated)},
      {"A both reactant and product", Reaction("A", "A,B", {{"A", "-1.0"}, {"B", "1.0"}}),
       then(then({"QZ_Eqn1 (group 1)", "QZ_Eqn2 (group 1)", "QZ_Eqn3 (group 1)",
                  "QZ_Eqn4 (group 1)", "QZ_Eqn5 (group 1)", "QZ_Eqn5 (group 1)",
                  "QZ_Eqn7 (group 1)", "QZ_Eqn8 (group 1)"},
                 vapourCalls),
            calculated)},
      {"liquid reference phase", With(AToB(), {{kR1 + "PHASE_DH", "Liquid"}}),
       then(then(mixturesAToB, {"QZ_Eqn11[1] (group 2)", "QZ_Eqn12[1] (group 2)"}), calculated)},
      {"\"vapor\" in lower case", With(AToB(), {{kR1 + "PHASE_DH", "vapor"}}),
       then(then(mixturesAToB, vapourCalls), calculated)},
      {"rigorous, user-specified", With(AToB(), {{kR1 + "DHOPT", "User-Specified"}}),
       then(then(mixturesAToB, vapourCalls), {"QZ_Eqn15 (group 2)", "QZ_Eqn19 (group 2)",
                                              "QZ_Eqn20 (group 2)", "QZ_Eqn23 (group 2)"})},
      {"simple, user-specified",
       With(AToB(), {{"CFG.PROPOPTION", "Simple"}, {kR1 + "DHOPT", "User-Specified"}}),
       then(mixturesAToB,
            {"QZ_Eqn13 (group 2)", "QZ_Eqn14 (group 2)", "QZ_Eqn15 (group 2)", "QZ_Eqn16 (group 2)",
             "QZ_Eqn17 (group 2)", "QZ_Eqn18 (group 2)", "QZ_Eqn23 (group 2)"})},
      {"the reaction's phase is no active phase",
       {{"CFG.RXNSET", "R1"},
        {"build", ""},
        {kR1 + "REACTANTS", "A"},
        {kR1 + "PRODUCTS", "B"},
        {"CFG.ACTIVEPHASE", "Liquid,Liquid2"}},
       then(then({"QZ_Eqn1 (group 1)", "QZ_Eqn2 (group 1)", "QZ_Eqn4 (group 1)",
                  "QZ_Eqn6 (group 1)", "QZ_Eqn7 (group 1)", "QZ_Eqn8 (group 1)"},
                 vapourCalls),
            {"QZ_Eqn15 (group 2)", "QZ_Eqn21 (group 2)", "QZ_Eqn22 (group 2)", "QZ_Eqn24 (group 2)",
             "QZ_Eqn24 (group 2)"})},
      {"no reactions", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelProblem p(c.settings);
    ASSERT_TRUE(p.Build()) << p.why();
    ASSERT_NE(p.heat(), nullptr);
    EXPECT_EQ(Statements(*p.heat()), c.statements);
    ExpectConsistent(*p.heat(), c.what);
  }
}

// The tokens of the sensible heat with simple properties (13 non-zeros per
// component: ZREAC, CPMC, MWC, T, TREF_DH) and of the correction for a
// specified heat of reaction with rigorous properties.
TEST_F(HeatOfReactionTest, TokensOfTheSensibleHeatAndTheCorrection) {
  const std::string perComponent[] = {"A", "B", "C"};
  std::string sensible = "QZ_Eqn13 2 [20] [21] 1000000.0 HREAC(R1) [44]";
  for (const std::string& c : perComponent)
    sensible += " [21] [21] ZREAC(R1," + c + ") CPMC(" + c + ") [21] MWC(" + c + ") [20] T TREF_DH";
  sensible += " [0]";
  ModelProblem simple(With(AToB(), {{"CFG.PROPOPTION", "Simple"}}));
  ASSERT_TRUE(simple.Build()) << simple.why();
  ASSERT_NE(simple.heat(), nullptr);
  EXPECT_EQ(Listed(*simple.heat(), simple.heat()->m_groupBase, {13, 13}), Lines{sensible});

  ModelProblem specified(With(AToB(), {{kR1 + "DHOPT", "User-Specified"}}));
  ASSERT_TRUE(specified.Build()) << specified.why();
  ASSERT_NE(specified.heat(), nullptr);
  EXPECT_EQ(Listed(*specified.heat(), specified.heat()->m_groupBase, {19, 20}),
            (Lines{"QZ_Eqn19 2 [20] DHRXNREF(R1) DHRXNREF",
                   "QZ_Eqn20 2 [19] DHRXNCORR(R1) [20] DHRXNREF(R1) DHPROP(R1)"}));
}

// A reactant without a coefficient in the configuration: its term leaves
// SUMREAC, its "QZ_Eqn3" is skipped in both views, and the run's log names
// the coefficient.
TEST_F(HeatOfReactionTest, AMissingCoefficientDropsItsTermsAndIsNamed) {
  ModelProblem p(Reaction("A,C", "B", {{"A", "-1.0"}, {"B", "1.0"}}));
  ASSERT_TRUE(p.Build()) << p.why();
  ASSERT_NE(p.heat(), nullptr);
  EXPECT_EQ(
      Statements(*p.heat()),
      (Lines{"QZ_Eqn1 (group 1)", "QZ_Eqn2 (group 1)", "QZ_Eqn3 (group 1)", "QZ_Eqn4 (group 1)",
             "QZ_Eqn5 (group 1)", "QZ_Eqn6 (group 1)", "QZ_Eqn6 (group 1)", "QZ_Eqn9[1] (group 2)",
             "QZ_Eqn10[1] (group 2)", "QZ_Eqn15 (group 2)", "QZ_Eqn21 (group 2)",
             "QZ_Eqn22 (group 2)", "QZ_Eqn23 (group 2)"}));
  // SUMREAC(R1) = the sum of one coefficient: [20] SUMREAC [44] nu(A) [0].
  const std::vector<qztest::ListedEquation> sums =
      qztest::RegisteredEquations(*p.heat(), p.heat()->m_groupBase, {1, 1});
  ASSERT_EQ(sums.size(), 1u);
  EXPECT_EQ(sums[0].tokens.size(), 5u) << qztest::ListingText(sums[0]);
  ExpectConsistent(*p.heat(), "a missing coefficient");
  bool named = false;
  for (const zebexp::HostCall& call : zebexp::CallLog::Get().Calls())
    named =
        named || (call.op == "Message" &&
                  call.text.find("CSTOICH(\"Vapor\", \"C\").COEF(\"R1\")") != std::string::npos);
  EXPECT_TRUE(named);
}

// BENZENE -> TOLUENE in the vapour with simple properties, CPMC (1.5, 1.6)
// kJ/kg/K, MWS (78.114, 92.141), T 126.85 C from TREF_DH 25 C, a specified
// heat of reaction of -0.05 GJ/kmol: HREAC = 1.5 x 78.114 x 101.85 / 1e6,
// HPROD = 1.6 x 92.141 x 101.85 / 1e6, DHPROP = HPROD - HREAC, HREACTION =
// -0.05 + DHPROP, no correction. With 2 BENZENE -> TOLUENE the reactant
// mixture is still pure benzene and DHPROP = HPROD - 2 HREAC.
TEST_F(HeatOfReactionTest, TheHeatOfReactionWithSimplePropertiesSolvesByHand) {
  const double hreac = 1.5 * 78.114 * 101.85 / 1e6;  // 0.0119339
  const double hprod = 1.6 * 92.141 * 101.85 / 1e6;  // 0.0150153
  const struct {
    const char* benzene;
    double dhprop;
  } cases[] = {{"-1.0", hprod - hreac}, {"-2.0", hprod - 2.0 * hreac}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.benzene);
    ModelProblem p(
        With(Reaction("BENZENE", "TOLUENE", {{"BENZENE", c.benzene}, {"TOLUENE", "1.0"}}),
             {{"CFG.PROPOPTION", "Simple"},
              {kR1 + "DHRXNREF", "-0.05"},
              {"M.CPMC(\"BENZENE\")", "1.5"},
              {"M.CPMC(\"TOLUENE\")", "1.6"}}),
        {"BENZENE", "TOLUENE"});
    ASSERT_TRUE(p.Build()) << p.why();
    std::string why;
    for (const auto& [path, value] : std::vector<std::pair<const char*, double>>{
             {"M.T", 126.85}, {"M.MWS(\"BENZENE\")", 78.114}, {"M.MWS(\"TOLUENE\")", 92.141}})
      ASSERT_TRUE(p.problem().Fix(path, value, &why)) << why;
    const zebexp::SolveReport report = zebexp::Solve(p.problem());
    ASSERT_TRUE(report.converged) << report.Text();
    EXPECT_NEAR(p.Real("M.CALCDHRXN(1).HREAC(\"R1\")"), hreac, 1e-6 * hreac);
    EXPECT_NEAR(p.Real("M.CALCDHRXN(1).HPROD(\"R1\")"), hprod, 1e-6 * hprod);
    EXPECT_NEAR(p.Real("M.CALCDHRXN(1).DHPROP(\"R1\")"), c.dhprop, 1e-6 * std::abs(c.dhprop));
    EXPECT_NEAR(p.Real("M.DHRXNREF(\"R1\")"), -0.05, 1e-12);
    EXPECT_NEAR(p.Real("M.HREACTION(\"R1\")"), -0.05 + c.dhprop, 1e-6 * 0.05);
    EXPECT_EQ(p.Real("M.DHRXNCORR(\"R1\")"), 0.0);
    EXPECT_EQ(p.Real("M.DHRXNCORRPHASE(\"Vapor\",\"R1\")"), 0.0);
  }
  EXPECT_NEAR(hreac, 0.0119339, 1e-7);
  EXPECT_NEAR(hprod, 0.0150153, 1e-7);
}

}  // namespace
}  // namespace heat_of_reaction_test
