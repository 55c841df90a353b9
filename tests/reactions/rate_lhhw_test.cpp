// The LHHW rate model held in the test holder, with a configuration CFG of
// one reaction R1 over A, B and C whose kinetics class is "LHHW": its
// members, the worked examples solved by hand, the statements of its walk
// for each setting (names, groups, tokens) against its count formula, the
// values it refuses to assign, its refusals and its shared helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/token_listing.h"
#include "held_rate.h"
#include "holder/externals_holder.h"
#include "zebexp/consistency.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"

namespace {

using LhhwProblem = reactions_test::HeldRate<QZ_LHHWRXNRATE>;
using qztest::ListedEquation;

using reactions_test::Line;
using reactions_test::NamesAndGroups;
using reactions_test::Setting;
using reactions_test::Settings;
using reactions_test::With;

const std::string kR1 = "CFG.RXNPARAM(\"R1\").";
const std::string kLH = kR1 + "LHHW(1).";

// The power-law worked example: A -> B, "Standard", PRE_EXP 2.0, TEMP_EXP 0,
// ACT_ENERGY 0.01 GJ/kmol, T 126.85 C, "Molarity", EXPONENT(A) 2,
// "Reac-Vol", DRVFORCE(1).CONC(A) 2.0.
Settings PowerLawData() {
  return {{kR1 + "ACTIVECOMPS", "A"},
          {kR1 + "KMETHOD", "Standard"},
          {kR1 + "PRE_EXP", "2.0"},
          {kR1 + "TEMP_EXP", "0"},
          {kR1 + "ACT_ENERGY", "0.01"},
          {kR1 + "CBASIS", "Molarity"},
          {kR1 + "REVERSIBLE", "No"},
          {kR1 + "RBASIS", "Reac-Vol"},
          {kR1 + "EXPONENT(\"A\")", "2"},
          {"H.T", "126.85"},
          {"H.DRVFORCE(1).CONC(\"A\")", "2.0"}};
}

// The same with LHHW kinetics, the LHHW parameters' defaults: one term
// without components.
Settings LhhwData() { return With(PowerLawData(), {{kR1 + "RXNCLASS", "LHHW"}}); }

// The worked example: two adsorption terms, term 1 without components,
// term 2 over {A} with EXPONENT(A) 1 and KADSCOEF(2, 1) = ln 0.5;
// ADS_POWER 2.
Settings HandCase() {
  return With(LhhwData(), {{kLH + "NADSTERM", "2"},
                           {kLH + "ADS_POWER", "2"},
                           {kLH + "KADSCOEF(2,1)", "-0.6931471805599453"},
                           {kLH + "ADSPARAM(2).ACTIVECOMPS", "A"},
                           {kLH + "ADSPARAM(2).EXPONENT(\"A\")", "1"}});
}

// The same with partial pressures in N/sqm: CONC(A) 2e5 N/sqm.
Settings PressureCase() {
  return With(HandCase(), {{kR1 + "CBASIS", "Partial pressure"},
                           {kR1 + "PRESUNIT", "N/sqm"},
                           {"H.DRVFORCE(1).CONC(\"A\")", "200000.0"}});
}

using Lhhw = qztest::HostBalancedTest;

// How the renderer names an operand without a path of its own (an element
// of an array of the configuration).
std::string Unnamed(const QZ_Type* operand) {
  char text[32];
  std::snprintf(text, sizeof text, "<%p>", static_cast<const void*>(operand));
  return text;
}

// The members in registration order: the links, the externals, IRXNCFG,
// then the model's own, QZ_EQUILCALC_SET1 before the array it indexes.
TEST_F(Lhhw, Members) {
  QZ_LHHWRXNRATE model(true, nullptr);
  const qztest::Lines expected = reactions_test::RateModelMembers({
      "DFC dir 0 \"Driving force constant for forward reaction\"",
      "DFCREV dir 0 \"Driving force constant for reverse reaction\"",
      "ADSTERMSET dir 0 \"Set of LHHW adsorption terms\"",
      "ACTIVECOMPS dir 0 null",
      "DRVSCALE dir 0 \"Scaling factor for driving force\"",
      "ADSSCALE dir 0 \"Scaling factor for the adsorption expression\"",
      "KADTERMSCALE dir 0 \"Scaling factor for kadterm\"",
      "LNKADS dir 0 null",
      "KADS dir 0 null",
      "ADSEXPRESS dir 0 null",
      "COMPDRVFORCETERM dir 0 \"Driving force contribution of a component\"",
      "COMPDRVFORCETERMREV dir 0 \"Reverse driving force contribution of a component\"",
      "CONCUSER dir 0 \"Concentration in user-specified units\"",
      "ADSCOMPDRVFORCETERM dir 0 null",
      "QZ_EQUILCALC_SET1 dir 0 null",
      "EQUILCALC dir 0 null",
  });
  EXPECT_EQ(reactions_test::LastMembers(model, expected.size()), expected);
}

// The worked examples, from the model's own starting values and solved, with
// the powers as equations and as procedure calls. Molarity: KADS (1, 0.5),
// ADSSCALE 1.0 (assignments 13 and 31), ADSEXPRESS (1 + 0.5 x 2)^2 = 4,
// RATE = 3600 K 4 / 4 with K = 2 exp(-10000 / (8.31433 x 400)). Partial
// pressures in N/sqm: DRVSCALE 1e5^2, KADTERMSCALE (1, 0.5), ADSSCALE
// (1 + 0.5 x 1e5)^2 = 2500100001, ADSEXPRESS (100001 / 50001)^2, RATE =
// 3600 K 4 1e10 / 100001^2.
TEST_F(Lhhw, WorkedExamplesByHand) {
  const double k = 2.0 * std::exp(-10000.0 / (8.31433 * 400.0));  // 0.0988937
  struct Case {
    const char* what;
    Settings settings;
    double conc, drvScale, kadTermScale2, adsScale, adsExpress, rate;
  } cases[] = {
      {"molarity", HandCase(), 2.0, 1.0, 1.0, 1.0, 4.0, 3600.0 * k},
      {"partial pressure in N/sqm", PressureCase(), 2.0e5, 1e10, 0.5, 2500100001.0,
       (100001.0 / 50001.0) * (100001.0 / 50001.0),
       3600.0 * k * 4.0 * 1e10 / (100001.0 * 100001.0)},
  };
  for (const Case& c : cases) {
    double standard = 0.0;
    for (const char* powers : {"Standard", "Procedure"}) {
      SCOPED_TRACE(std::string(c.what) + ", powers " + powers);
      LhhwProblem p(With(c.settings, {{"H.IRXNCFGMODEL(1).POWMETHOD", powers}}));
      // What the assignments start from.
      EXPECT_NEAR(p.Real("H.K(\"R1\")"), k, 1e-12);
      EXPECT_EQ(p.Real("H.FLASH.DRVSCALE"), c.drvScale);
      EXPECT_EQ(p.Real("H.FLASH.KADTERMSCALE(1)"), 1.0);
      EXPECT_NEAR(p.Real("H.FLASH.KADTERMSCALE(2)"), c.kadTermScale2, 1e-15);
      EXPECT_NEAR(p.Real("H.FLASH.ADSSCALE"), c.adsScale, 1e-6);
      EXPECT_NEAR(p.Real("H.FLASH.KADS(2)"), 0.5, 1e-15);
      EXPECT_NEAR(p.Real("H.FLASH.ADSEXPRESS"), c.adsExpress, 1e-12);
      EXPECT_NEAR(p.Real("H.DRVFORCETERM(\"R1\")"), 4.0, 1e-12);
      ASSERT_TRUE(p.Solve({{"H.T", 126.85}, {"H.DRVFORCE(1).CONC(\"A\")", c.conc}}));
      EXPECT_NEAR(p.Real("H.FLASH.CONCUSER(\"A\")"), c.conc, 1e-9 * c.conc);
      EXPECT_NEAR(p.Real("H.FLASH.ADSCOMPDRVFORCETERM(2,\"A\")"), c.conc, 1e-9 * c.conc);
      EXPECT_NEAR(p.Real("H.FLASH.KADS(1)"), 1.0, 1e-12);
      EXPECT_NEAR(p.Real("H.FLASH.ADSEXPRESS"), c.adsExpress, 1e-12);
      EXPECT_NEAR(p.Real("H.DRVFORCETERM(\"R1\")"), 4.0, 1e-12);
      EXPECT_EQ(p.Real("H.KREV(\"R1\")"), 0.0);
      EXPECT_NEAR(p.Real("H.RATE(\"R1\")"), c.rate, 1e-9 * c.rate);
      if (std::string(powers) == "Standard")
        standard = p.Real("H.RATE(\"R1\")");
      else
        EXPECT_NEAR(p.Real("H.RATE(\"R1\")"), standard, 1e-9);
    }
  }
}

// The token sequences of the model's own statements.
TEST_F(Lhhw, StatementTokens) {
  const Settings twoTerms = {{kLH + "ADSPARAM(1).ACTIVECOMPS", "A,B"},
                             {kLH + "ADSPARAM(2).ACTIVECOMPS", "C"}};
  struct Case {
    Settings settings;
    const char* name;
    const char* line;
  } cases[] = {
      {{},
       "QZ_Eqn1",
       "QZ_Eqn1 1 [20] CONCUSER(A) [22] [20] DRVFORCE(1).CONC(A) CONCUNITCONV2 CONCUNITCONV1"},
      {{}, "KadsTerm", "KadsTerm 2 [20] KADS(1) [36] LNKADS(1)"},
      {twoTerms, "AdsExpressTerm",
       "AdsExpressTerm 4 [20] ADSEXPRESS [21] [22] 1.0 ADSSCALE [24] [44] [21] KADS(1) [45] "
       "ADSCOMPDRVFORCETERM(1,A) ADSCOMPDRVFORCETERM(1,B) [0] [21] KADS(2) [45] "
       "ADSCOMPDRVFORCETERM(2,C) [0] [0] ADS_POWER"},
      {{{kLH + "NADSTERM", "0"}}, "QZ_Eqn6", "QZ_Eqn6 4 [19] -1.0 ADSEXPRESS"},
      {{{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "ACTIVECOMPSREV", "B"}},
       "QZ_Eqn21",
       "QZ_Eqn21 8 [20] [21] KREV(R1) KEQ(R1) K(R1)"},
      {{{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "REVPARAMCALC", "User-Specified"}},
       "DFConst",
       "DFConst 8 [20] DFC [36] [19] [19] AF [22] BF [19] T C_TO_K [19] [21] CF [37] [19] T C_TO_K "
       "[21] DF [19] T C_TO_K"},
      {{}, "QZ_Eqn25", "QZ_Eqn25 8 [19] -1.0 DFC"},
      {{}, "QZ_Eqn26", "QZ_Eqn26 8 [1] DFCREV"},
      {{},
       "ReactionRate",
       "ReactionRate 9 [20] [21] RATE(R1) ADSEXPRESS [21] [21] [22] DRVSCALE ADSSCALE HR_TO_S [21] "
       "RATEUNITCONV [20] [21] K(R1) DRVFORCETERM(R1) [21] KREV(R1) DRVFORCETERMREV(R1)"},
      {{{kR1 + "RBASIS", "Cat-Wt"}, {kR1 + "PHASE", "Vapor"}},
       "ReactionRate",
       "ReactionRate 9 [20] [21] [21] RATE(R1) ADSEXPRESS HOLDUP(Vapor) [21] [21] [22] DRVSCALE "
       "ADSSCALE HR_TO_S [21] [21] RATEUNITCONV [20] 1.0 IRXNCFGMODEL(1).BEDVOIDAGE [21] [21] "
       "IRXNCFGMODEL(1).CATDENSITY CATEFF(Vapor) [20] [21] K(R1) DRVFORCETERM(R1) [21] KREV(R1) "
       "DRVFORCETERMREV(R1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LhhwProblem p(With(c.name == std::string("QZ_Eqn6") ? LhhwData() : HandCase(), c.settings));
    EXPECT_EQ(Line(p.Equations(), c.name), c.line);
  }

  // Operands of the configuration's arrays, which the renderer names by
  // their addresses. "LnKadsTerm": T and C_TO_K three times, eleven operands.
  LhhwProblem p(HandCase());
  const auto equations = p.Equations();
  QZ_VEXRXNPARAMUNION& rp = *(*p.model().IRXNCFG).RXNPARAM.FindElement("R1");
  QZ_LHHWRXNPARAM& lh = *rp.LHHW.FindElement(1);
  const auto coefficient = [&](int j) { return Unnamed(lh.KADSCOEF.FindElement(1, j)); };
  EXPECT_EQ(Line(equations, "LnKadsTerm"),
            "LnKadsTerm 2 [20] LNKADS(1) [19] [19] " + coefficient(1) + " [22] " + coefficient(2) +
                " [19] T C_TO_K [19] [21] " + coefficient(3) + " [37] [19] T C_TO_K [21] " +
                coefficient(4) + " [19] T C_TO_K");
  EXPECT_EQ(Line(equations, "QZ_Eqn4"),
            "QZ_Eqn4 3 [20] 1 [22] ADSCOMPDRVFORCETERM(2,A) [24] [98] CONCUSER(A) 1e-35 " +
                Unnamed(lh.ADSPARAM.FindElement(2)->EXPONENT.FindElement("A")));
  EXPECT_EQ(Line(equations, "QZ_Eqn13"),
            "QZ_Eqn13 6 [20] 1 [22] COMPDRVFORCETERM(A) [24] [98] CONCUSER(A) 1e-35 " +
                Unnamed(rp.EXPONENT.FindElement("A")));
}

// Settings -> the names and groups of the walk, and the own count of the
// model's formula: |ACTIVECOMPS| + 2|ADSTERMSET| + sum of the terms'
// |ACTIVECOMPS| + 1 + 1 + |RP ACTIVECOMPS| + 1 + r + b, r = 4 +
// |ACTIVECOMPSREV| reversible, else 4; b = 1 for "Reac-Vol" or "Cat-Wt".
TEST_F(Lhhw, SettingsDecideTheWalk) {
  using Names = std::vector<std::string>;
  const auto join = [](std::vector<Names> parts) {
    Names all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const Names adsorption = {"LnKadsTerm 2", "KadsTerm 2", "LnKadsTerm 2",
                            "KadsTerm 2",   "QZ_Eqn4 3",  "AdsExpressTerm 4"};
  const Names off = {"QZ_Eqn25 8", "QZ_Eqn26 8", "QZ_Eqn27 8", "QZ_Eqn28 8"};
  const Names automatic = {"QZ_Eqn19 8", "QZ_Eqn20 8", "QZ_Eqn21 8"};
  // Seventeen own equations: one term of one component, two forward and one
  // reverse component, three components in all.
  const Settings seventeen = With(LhhwData(), {{kR1 + "ACTIVECOMPS", "A,B"},
                                               {kR1 + "EXPONENT(\"B\")", "1"},
                                               {kR1 + "REVERSIBLE", "Yes"},
                                               {kR1 + "ACTIVECOMPSREV", "C"},
                                               {kLH + "ADSPARAM(1).ACTIVECOMPS", "A"}});
  const Names seventeenNames =
      join({{"QZ_Eqn1 1", "QZ_Eqn1 1", "QZ_Eqn1 1"},
            {"LnKadsTerm 2", "KadsTerm 2", "QZ_Eqn4 3", "AdsExpressTerm 4"},
            {"RateConstant 5", "QZ_Eqn13 6", "QZ_Eqn13 6", "DFTerm 7"},
            automatic,
            {"QZ_Eqn22 8", "DFTermrev 8", "ReactionRate 9"}});
  struct Case {
    const char* what;
    Settings settings;
    Names expected;
    int own;  // the formula's count
  } cases[] = {
      {"the worked example", HandCase(),
       join({{"QZ_Eqn1 1"},
             adsorption,
             {"RateConstant 5", "QZ_Eqn13 6", "DFTerm 7"},
             off,
             {"ReactionRate 9"}}),
       1 + 2 * 2 + 1 + 1 + 1 + 1 + 1 + 4 + 1},
      {"seventeen own equations", seventeen, seventeenNames, 3 + 2 + 1 + 1 + 1 + 2 + 1 + 5 + 1},
      // The three calls replace the three powers one for one.
      {"procedure powers", With(seventeen, {{"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"}}),
       join({{"QZ_Eqn1 1", "QZ_Eqn1 1", "QZ_Eqn1 1"},
             {"LnKadsTerm 2", "KadsTerm 2", "QZ_Eqn5[1] 3", "AdsExpressTerm 4"},
             {"RateConstant 5", "QZ_Eqn14[1] 6", "QZ_Eqn14[1] 6", "DFTerm 7"},
             automatic,
             {"QZ_Eqn23[1] 8", "DFTermrev 8", "ReactionRate 9"}}),
       3 + 2 + 1 + 1 + 1 + 2 + 1 + 5 + 1},
      {"user-specified reverse parameters",
       With(seventeen, {{kR1 + "REVPARAMCALC", "User-Specified"}}),
       join({{"QZ_Eqn1 1", "QZ_Eqn1 1", "QZ_Eqn1 1"},
             {"LnKadsTerm 2", "KadsTerm 2", "QZ_Eqn4 3", "AdsExpressTerm 4"},
             {"RateConstant 5", "QZ_Eqn13 6", "QZ_Eqn13 6", "DFTerm 7"},
             {"DFConst 8", "DFConstRev 8", "RateConstantRev 8"},
             {"QZ_Eqn22 8", "DFTermrev 8", "ReactionRate 9"}}),
       3 + 2 + 1 + 1 + 1 + 2 + 1 + 5 + 1},
      // No terms: no constants, no powers, ADSEXPRESS = 1.
      {"no adsorption term", With(LhhwData(), {{kLH + "NADSTERM", "0"}}),
       join({{"QZ_Eqn1 1", "QZ_Eqn6 4", "RateConstant 5", "QZ_Eqn13 6", "DFTerm 7"},
             off,
             {"ReactionRate 9"}}),
       1 + 0 + 0 + 1 + 1 + 1 + 1 + 4 + 1},
      // Options compare without regard to case.
      {"partial pressure in N/sqm",
       With(HandCase(), {{kR1 + "CBASIS", "partial PRESSURE"},
                         {kR1 + "PRESUNIT", "n/sqm"},
                         {kR1 + "KMETHOD", "standard"}}),
       join({{"QZ_Eqn1 1"},
             adsorption,
             {"RateConstantP 5", "QZ_Eqn13 6", "DFTerm 7"},
             off,
             {"ReactionRate 9"}}),
       1 + 4 + 1 + 1 + 1 + 1 + 1 + 4 + 1},
      {"partial pressure in bar",
       With(HandCase(), {{kR1 + "CBASIS", "Partial pressure"}, {kR1 + "PRESUNIT", "bar"}}),
       join({{"QZ_Eqn1 1"},
             adsorption,
             {"RateConstant 5", "QZ_Eqn13 6", "DFTerm 7"},
             off,
             {"ReactionRate 9"}}),
       1 + 4 + 1 + 1 + 1 + 1 + 1 + 4 + 1},
      // No HOLDUP or CATEFF element for the phase: the rate is left out.
      {"catalyst weight in a phase the holder lacks",
       With(HandCase(), {{kR1 + "RBASIS", "Cat-Wt"}, {kR1 + "PHASE", "Liquid"}}),
       join({{"QZ_Eqn1 1"}, adsorption, {"RateConstant 5", "QZ_Eqn13 6", "DFTerm 7"}, off}),
       1 + 4 + 1 + 1 + 1 + 1 + 1 + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LhhwProblem p(c.settings);
    EXPECT_EQ(NamesAndGroups(p.Equations()), c.expected);
    EXPECT_EQ(p.model().m_ownEquationCount, c.own);
  }
}

// Options outside their lists: KMETHOD gives K(IRXN) = 0 (the integer 0
// by assignment 35), RBASIS no rate equation and no rate assignment.
TEST_F(Lhhw, OptionsOutsideTheirLists) {
  LhhwProblem p(HandCase());
  p.Direct(kR1 + "KMETHOD", "Other");
  p.Direct(kR1 + "RBASIS", "Other");
  (*p.model().m_externals.RATE).FindElement("R1")->SetCurrentValue(YWValue(7.0));
  EXPECT_EQ(p.model().ExecuteAssignments(1, 0), 0);
  EXPECT_EQ(p.Real("H.K(\"R1\")"), 0.0);
  EXPECT_EQ(p.Real("H.RATE(\"R1\")"), 7.0) << "no rate assigned";
  bool integer = false;
  for (const std::string& a : qztest::Assigned(p.model()))
    integer = integer || a.rfind("35 ", 0) == 0;
  EXPECT_TRUE(integer) << "assignment 35 made";
  const auto equations = p.Equations();
  EXPECT_EQ(Line(equations, "RateConstant"), "RateConstant 5 [1] K(R1)");
  EXPECT_EQ(Line(equations, "ReactionRate"), "(no ReactionRate)");
}

// A zero unit factor would make the lower bounds and the concentrations
// infinite, a temperature below absolute zero the logarithm of the
// adsorption constants NaN: those assignments are skipped, the targets keep
// their earlier values, and the log says so.
TEST_F(Lhhw, NoValueThatIsNotFinite) {
  const std::size_t from = qztest::Mark();
  LhhwProblem p(With(HandCase(), {{kR1 + "CBASIS", "Partial pressure"},
                                  {kR1 + "PRESUNIT", "bar"},
                                  {kR1 + "CONCUNITCONV1", "0"},
                                  {kR1 + "CONCUNITCONV2", "0.0011"},
                                  {"H.T", "-300.0"}}));
  EXPECT_EQ(p.model().CONCUSER.FindElement("A")->LOWER().v(), 0.0);
  EXPECT_TRUE(std::isfinite(p.Real("H.FLASH.CONCUSER(\"A\")")));
  EXPECT_TRUE(std::isfinite(p.Real("H.FLASH.LNKADS(2)")));
  EXPECT_TRUE(std::isfinite(p.Real("H.FLASH.KADS(2)")));
  for (const char* k : {"assignment 23 skipped", "assignment 24 skipped", "assignment 26 skipped"})
    EXPECT_TRUE(qztest::Logged(from, p.model(), k)) << k;
}

// What the model reads beyond its references, missing: the reaction's
// parameters (a reaction the configuration lacks), their LHHW parameters
// (another kinetics class) or an adsorption term (the model's ADSTERMSET
// set by the user beyond LHHW(1)'s terms). The assignments, the set-up and
// the pattern refuse, registering nothing.
TEST_F(Lhhw, RefusesWithoutWhatItReads) {
  struct Case {
    const char* what;
    Settings settings;
    const char* reaction;
  } cases[] = {
      {"reaction parameters", HandCase(), "R9"},
      {"LHHW parameters", With(PowerLawData(), {{kR1 + "RXNCLASS", "PowerLaw"}}), "R1"},
      {"adsorption term", With(HandCase(), {{"H.FLASH.ADSTERMSET", "1,2,3"}}), "R1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LhhwProblem p(c.settings);
    QZ_LHHWRXNRATE& m = p.model();
    (*m.m_externals.IRXN).SetCurrentValue(YWValue(c.reaction));
    const std::size_t from = qztest::Mark();
    EXPECT_EQ(m.ExecuteAssignments(1, 0), qz::kUnboundReference);
    EXPECT_TRUE(qztest::Logged(from, m, std::string("no ") + c.what)) << "said why";
    EXPECT_EQ(m.SetUpEquations(), qz::kUnboundReference);
    int* rows = nullptr;
    int* cols = nullptr;
    EXPECT_EQ(m.JacPattern(rows, cols, nullptr), qz::kUnboundReference);
    EXPECT_TRUE(qztest::RegisteredEquations(m, 0).empty());
  }
}

// The generated helpers at the partial-pressure example's starting values:
// the products with their skip counter, the scale sum 1 x 1 + 0.5 x 1e5 x
// 1e10, the adsorption sum 1 x 1 + 0.5 x 2e5 (and its exported twin); the
// union of the terms' components is one result for every instance, which
// each instance copies into its own ACTIVECOMPS at once.
TEST_F(Lhhw, GeneratedHelpers) {
  LhhwProblem p(With(PressureCase(), {{kR1 + "ACTIVECOMPS", "A,B"},
                                      {kR1 + "EXPONENT(\"B\")", "1"},
                                      {kLH + "ADSPARAM(2).ACTIVECOMPS", "A,C"},
                                      {kLH + "ADSPARAM(2).EXPONENT(\"C\")", "2"}}));
  QZ_LHHWRXNRATE& m = p.model();
  const QZ_IntSetValue second(2, 2);
  QZ_IntegerSetIter term(second);
  EXPECT_EQ(m.Prod106448040(term, -1), 1e5 * 1e10);
  EXPECT_EQ(m.Prod106448040(term, 0), 1e10) << "A left out";
  EXPECT_EQ(m.Prod106448040(term, 1), 1e5) << "C left out";
  EXPECT_EQ(m.Prod106471080(-1), 1e10 * 1e5);
  EXPECT_EQ(m.Prod106471080(1), 1e10) << "B left out";
  EXPECT_EQ(m.Prod106489280(-1), 1.0) << "no reverse components";
  EXPECT_DOUBLE_EQ(m.Sigma106447760(), 1.0 + 0.5 * 1e15);

  LhhwProblem other(PressureCase());
  EXPECT_DOUBLE_EQ(other.model().Sigma106451720(), 100001.0);
  EXPECT_DOUBLE_EQ(other.model().Sigma125750192(), 100001.0);
  QZ_SetValue& mine = m.UnionFn106227624();
  EXPECT_EQ(mine, QZ_StrSetValue("A\"C\""));
  QZ_SetValue& theirs = other.model().UnionFn106227624();
  EXPECT_EQ(&mine, &theirs) << "one result for every instance";
  EXPECT_EQ(theirs, QZ_StrSetValue("A\""));
  EXPECT_EQ(m.ACTIVECOMPS.v(), QZ_StrSetValue("A\"B\"C\""));
  EXPECT_EQ(other.model().ACTIVECOMPS.v(), QZ_StrSetValue("A\""));
}

// The procedure adapters of the pattern come from the throwing allocation:
// an allocation failure anywhere in the pattern with all three power calls
// ends it with std::bad_alloc, and nothing is left behind (the fixture
// counts the host's blocks).
TEST_F(Lhhw, PatternSurvivesEachAllocationFailure) {
  LhhwProblem p(With(HandCase(), {{kR1 + "REVERSIBLE", "Yes"},
                                  {kR1 + "ACTIVECOMPSREV", "B"},
                                  {"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"}}));
  ASSERT_EQ(p.Equations().size(), 17u);
  const int failures = qztest::PatternRunsUnderEachAllocationFailure(p.model());
  EXPECT_GE(failures, 3) << "each adapter's allocation failed once at least";
}

}  // namespace
