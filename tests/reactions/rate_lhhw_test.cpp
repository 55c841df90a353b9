// The LHHW rate model held in the test holder, with a configuration CFG of
// one reaction R1 over A, B and C whose kinetics class is "LHHW": the
// worked examples solved by hand, the tokens of operands without a name,
// its refusals and its shared helpers. What every rate model shows is in
// rate_model_properties_test.cpp.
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
#include "rate_cases.h"
#include "zebexp/consistency.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"

namespace rate_lhhw_test {
namespace {

using LhhwProblem = reactions_test::HeldRate<QZ_LHHWRXNRATE>;
using qztest::ListedEquation;

using reactions_test::kLH;
using reactions_test::kR1;
using reactions_test::LhhwCase;
using reactions_test::LhhwData;
using reactions_test::LhhwPressureCase;
using reactions_test::Line;
using reactions_test::NamesAndGroups;
using reactions_test::Setting;
using reactions_test::Settings;
using reactions_test::With;

using Lhhw = qztest::HostBalancedTest;

// How the renderer names an operand without a path of its own (an element
// of an array of the configuration).
std::string Unnamed(const QZ_Type* operand) {
  char text[32];
  std::snprintf(text, sizeof text, "<%p>", static_cast<const void*>(operand));
  return text;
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
      {"molarity", LhhwCase(), 2.0, 1.0, 1.0, 1.0, 4.0, 3600.0 * k},
      {"partial pressure in N/sqm", LhhwPressureCase(), 2.0e5, 1e10, 0.5, 2500100001.0,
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

// Operands of the configuration's arrays, which the renderer names by their
// addresses. "LnKadsTerm": T and C_TO_K three times, eleven operands.
TEST_F(Lhhw, UnnamedOperandTokens) {
  LhhwProblem p(LhhwCase());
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

// Options outside their lists: KMETHOD gives K(IRXN) = 0 (the integer 0
// by assignment 35), RBASIS no rate equation and no rate assignment.
TEST_F(Lhhw, OptionsOutsideTheirLists) {
  LhhwProblem p(LhhwCase());
  reactions_test::ExpectOptionsOutsideTheirLists(p, 35, 5);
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
      {"reaction parameters", LhhwCase(), "R9"},
      {"LHHW parameters", With(reactions_test::PowerLawExample(), {{kR1 + "RXNCLASS", "PowerLaw"}}),
       "R1"},
      {"adsorption term", With(LhhwCase(), {{"H.FLASH.ADSTERMSET", "1,2,3"}}), "R1"},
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
  LhhwProblem p(With(LhhwPressureCase(), {{kR1 + "ACTIVECOMPS", "A,B"},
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

  LhhwProblem other(LhhwPressureCase());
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

}  // namespace
}  // namespace rate_lhhw_test
