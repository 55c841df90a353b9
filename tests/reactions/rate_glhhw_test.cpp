// The generalised LHHW rate model and the adsorption model of its class,
// held in the test holder with a configuration CFG of one reaction R1 over
// A, B and C and one class of one subclass as a global structure. The rate
// model finds its adsorption model as CLSDIST(1).GLHHW(1), made by the
// class union; the adsorption model is also held alone. What the
// assignments compute by hand, the helpers of the adsorption model, and the
// refusals and left-out statements when a model or a parameter is missing.
// What every rate model shows is in rate_model_properties_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/token_listing.h"
#include "common/type_table.h"
#include "held_rate.h"
#include "holder/externals_holder.h"
#include "rate_cases.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"

namespace rate_glhhw_test {
namespace {

using reactions_test::GlhhwCase;
using reactions_test::GlhhwPressureClass;
using reactions_test::kLnHalf;
using reactions_test::kR1;
using reactions_test::Line;
using reactions_test::NamesAndGroups;
using reactions_test::Setting;
using reactions_test::With;

const std::string& kP = reactions_test::kGP;

using RateProblem = reactions_test::HeldRate<QZ_GLHHWRXNRATE>;
using ClassProblem = reactions_test::HeldRate<QZ_GLHHWCLSDIST>;

// The adsorption model: the one the class union CLSDIST(1) holds for the
// rate model, the held one itself; and the path to it.
QZ_GLHHWCLSDIST* Adsorption(RateProblem& p) {
  QZ_VEXCLSDISTUNION* u = p.holder().CLSDIST.FindElement(1);
  return u != nullptr ? u->GLHHW.FindElement(1) : nullptr;
}
std::string Ads(RateProblem&) { return "H.CLSDIST(1).GLHHW(1)."; }
std::string Ads(ClassProblem&) { return "H.FLASH."; }

// Solved with T and the concentrations fixed, the first term's logarithm
// started at its solution (the host's 1.0 is too far for Newton's steps).
template <class Problem>
zebexp::SolveReport SolveFromTheFirstTerm(Problem& p) {
  std::string why;
  EXPECT_TRUE(p.problem().Fix("H.T", 126.85, &why)) << why;
  EXPECT_TRUE(
      p.problem().Fix("H.DRVFORCE(1).CONC(\"A\")", p.Real("H.DRVFORCE(1).CONC(\"A\")"), &why))
      << why;
  EXPECT_TRUE(p.problem().Build(&why)) << why;
  EXPECT_TRUE(p.problem().SetValue((Ads(p) + "LNKADS(1)").c_str(), 0.0, &why)) << why;
  return zebexp::Solve(p.problem());
}

using Glhhw = qztest::HostBalancedTest;

// An operand the listing cannot name, "<address>", as "<>".
std::string Unnamed(std::string line) {
  for (std::size_t at = line.find("<0x"); at != std::string::npos; at = line.find("<0x", at + 2))
    line.erase(at + 1, line.find('>', at) - at - 1);
  return line;
}

using reactions_test::Operands;

// The assignments of one run of `model`, "k target := value".
template <class M>
qztest::Lines OneRun(M& model) {
  zebexp::AssignmentLog::Get().Clear();
  EXPECT_GE(model.ExecuteAssignments(1, 0), 0);
  return qztest::Assigned(model);
}

int Made(const qztest::Lines& assigned, int k) {
  int n = 0;
  for (const std::string& a : assigned) n += a.rfind(std::to_string(k) + " ", 0) == 0 ? 1 : 0;
  return n;
}

// --- members ----------------------------------------------------------------------------

// The members the table of rate models does not list: the rate model's
// links and externals before its own, and the class union's own.
TEST_F(Glhhw, RateReferencesAndTheClassUnionsMembers) {
  const qztest::Lines unionOwn = {"IRXNCFG dir 0 null",
                                  "ICLS dir 0 \"VEX internal parameter; do not modify.\"",
                                  "ICLSCONCTYPE dir 0 \"VEX internal parameter; do not modify.\"",
                                  "QZ_GLHHW_SET1 dir 0 null", "GLHHW dir 0 null"};
  QZ_GLHHWRXNRATE rate(true, nullptr);
  qztest::Lines rateAll = qztest::Members(rate);
  ASSERT_GE(rateAll.size(), 36u);
  EXPECT_EQ(rateAll[rateAll.size() - 36], "BAR_TO_N_M2 dir 0 null");
  EXPECT_EQ(rateAll[rateAll.size() - 36 + 4], "CATEFF dir 0 null");
  EXPECT_EQ(rateAll[rateAll.size() - 36 + 25], "Z dir 0 null");
  QZ_VEXCLSDISTUNION classUnion(true, nullptr);
  EXPECT_EQ(reactions_test::LastMembers(classUnion, unionOwn.size()), unionOwn);
}

// The class parameters' coefficients KADSCOEF(1, 1) to (1, 4), elements of
// a structure outside the model, are listed without a name: "LnKadsTerm"
// with T and C_TO_K three times, 11 operands.
TEST_F(Glhhw, ClassModelUnnamedOperands) {
  ClassProblem p(With(GlhhwCase(), {{kP + "ADSPARAM(1).ACTIVECOMPS", "A,B"},
                                    {kP + "ADSPARAM(1).EXPONENT(\"A\")", "1"},
                                    {kP + "ADSPARAM(1).EXPONENT(\"B\")", "1"},
                                    {kP + "ADSPARAM(2).ACTIVECOMPS", "C"},
                                    {kP + "ADSPARAM(2).EXPONENT(\"C\")", "1"},
                                    {"H.DRVFORCE(1).CONC(\"B\")", "1.0"},
                                    {"H.DRVFORCE(1).CONC(\"C\")", "1.0"}}));
  const auto equations = p.Equations();
  EXPECT_EQ(Unnamed(Line(equations, "LnKadsTerm")),
            "LnKadsTerm 1 [20] LNKADS(1) [19] [19] <> [22] <> [19] T C_TO_K [19] [21] <> [37] [19] "
            "T C_TO_K [21] <> [19] T C_TO_K");
  EXPECT_EQ(Operands(equations, "LnKadsTerm"), 11);
}

// The model the class union holds walks as the one held alone.
TEST_F(Glhhw, TheHeldAdsorptionModelWalksAsTheOneAlone) {
  RateProblem held(GlhhwCase());
  ASSERT_NE(Adsorption(held), nullptr);
  EXPECT_EQ(NamesAndGroups(RateProblem::EquationsOf(*Adsorption(held))),
            (std::vector<std::string>{"LnKadsTerm 1", "KadsTerm 1", "LnKadsTerm 1", "KadsTerm 1",
                                      "QZ_Eqn3 2", "QZ_Eqn4 3", "AdsExpressTerm 4"}));
}

// --- the worked examples ------------------------------------------------------------------

// Through CLSDIST(1).GLHHW(1): ADSSCALE 1.0, Sigma = 1 x 1 + 1 x 1e5 (the
// scales the integer 1), ADSEXPRESS (1 + 0.5 x 2)^2 = 4 and RATE = 3600 K
// 4 / 4 with K = 2 exp(-10000 / (8.31433 x 400)) = 0.0988937; the class
// union gave its model the configuration's name and subclass 1.
TEST_F(Glhhw, RateThroughTheClassModelByHand) {
  for (const char* powers : {"Standard", "Procedure"}) {
    SCOPED_TRACE(powers);
    RateProblem p(With(GlhhwCase(), {{"H.IRXNCFGMODEL(1).POWMETHOD", powers},
                                     {"H.IRXNCFGMODEL(1).EPSPOW", "0.0001"}}));
    QZ_GLHHWCLSDIST* ads = Adsorption(p);
    ASSERT_NE(ads, nullptr);
    EXPECT_STREQ(ads->IRXNCFG.v(), "CFG");
    EXPECT_EQ(ads->ISUBCLS.v(), 1);
    EXPECT_EQ(ads->ICLSCONCTYPE.v(), 1);
    EXPECT_EQ(p.Real(Ads(p) + "ADSSCALE"), 1.0);
    EXPECT_EQ(ads->Sigma106161232(), 100001.0);
    const zebexp::SolveReport report = SolveFromTheFirstTerm(p);
    ASSERT_TRUE(report.converged) << report.Text();
    EXPECT_NEAR(p.Real("H.K(\"R1\")"), 0.0988937086, 1e-9);
    EXPECT_NEAR(p.Real("H.DRVFORCETERM(\"R1\")"), 4.0, 1e-9);
    EXPECT_NEAR(p.Real(Ads(p) + "KADS(2)"), 0.5, 1e-9);
    EXPECT_NEAR(p.Real(Ads(p) + "ADSEXPRESS"), 4.0, 1e-9);
    EXPECT_NEAR(p.Real("H.RATE(\"R1\")"), 356.017351, 1e-6);
  }
}

// Alone in partial pressures in N/sqm: KADTERMSCALE (1, 0.5), Sigma = 1 +
// 0.5 x 1e5 = 50001, ADSSCALE = 50001^2, and solved ADSEXPRESS = (1 + 0.5 x
// 2e5)^2 / 50001^2 = 3.99992.
TEST_F(Glhhw, ClassModelInPartialPressuresByHand) {
  for (const char* powers : {"Standard", "Procedure"}) {
    SCOPED_TRACE(powers);
    ClassProblem p(
        With(With(GlhhwCase(), GlhhwPressureClass()),
             {{"H.IRXNCFGMODEL(1).POWMETHOD", powers}, {"H.IRXNCFGMODEL(1).EPSPOW", "0.0001"}}));
    EXPECT_EQ(p.Real("H.FLASH.KADTERMSCALE(1)"), 1.0);
    EXPECT_DOUBLE_EQ(p.Real("H.FLASH.KADTERMSCALE(2)"), 0.5);
    EXPECT_DOUBLE_EQ(p.model().Sigma106161232(), 50001.0);
    EXPECT_DOUBLE_EQ(p.Real("H.FLASH.ADSSCALE"), 2500100001.0);
    const zebexp::SolveReport report = SolveFromTheFirstTerm(p);
    ASSERT_TRUE(report.converged) << report.Text();
    EXPECT_NEAR(p.Real("H.FLASH.CONCUSER(\"A\")"), 2.0e5, 1e-6);
    EXPECT_NEAR(p.Real("H.FLASH.ADSEXPRESS"), (100001.0 / 50001.0) * (100001.0 / 50001.0), 1e-9);
  }
}

// --- the adsorption model's helpers ----------------------------------------------------------

// One term over {A, B} with exponents 1 and 2: the product of the bar
// factors 1e5^1 x 1e5^2, leaving out the first (skip 0), the second (1) or
// none (-1); the sum with KADTERMSCALE(1) 1.0 is 1.0e15. No term: 0.0 and
// an empty union.
TEST_F(Glhhw, ClassModelSumAndProduct) {
  ClassProblem p(With(GlhhwCase(1), {{kP + "ADSPARAM(1).ACTIVECOMPS", "A,B"},
                                     {kP + "ADSPARAM(1).EXPONENT(\"A\")", "1"},
                                     {kP + "ADSPARAM(1).EXPONENT(\"B\")", "2"}}));
  QZ_GLHHWCLSDIST& m = p.model();
  EXPECT_EQ(p.Real("H.FLASH.KADTERMSCALE(1)"), 1.0);
  EXPECT_DOUBLE_EQ(m.Sigma106161232(), 1.0e15);
  const QZ_IntSetValue one(1, 1);
  const struct {
    int skip;
    double product;
  } cases[] = {{0, 1.0e10}, {1, 1.0e5}, {-1, 1.0e15}};
  for (const auto& c : cases) {
    QZ_IntegerSetIter term(one);
    EXPECT_DOUBLE_EQ(m.Prod106160712(term, c.skip), c.product) << "skip " << c.skip;
  }

  ClassProblem none(GlhhwCase(0));
  EXPECT_EQ(none.model().ADSTERMSET.v().SetSize(), 0);
  EXPECT_EQ(none.model().Sigma106161232(), 0.0);
  EXPECT_EQ(none.model().UnionFn106138832().SetSize(), 0);
}

// Terms {A, B} and {B, C}: the union holds A, B and C once each. The
// result is one set for every instance: another instance's call replaces
// its contents, while each instance's ACTIVECOMPS keeps its own copy.
TEST_F(Glhhw, ClassModelUnionIsSharedAndCopied) {
  ClassProblem two(With(GlhhwCase(), {{kP + "ADSPARAM(1).ACTIVECOMPS", "A,B"},
                                      {kP + "ADSPARAM(2).ACTIVECOMPS", "B,C"}}));
  ClassProblem base(GlhhwCase());
  const QZ_SetValue& first = two.model().UnionFn106138832();
  ASSERT_EQ(first.SetSize(), 3);
  std::vector<std::string> names;
  for (QZ_StringSetIter c(first); c.More(); c.Next()) names.push_back(c.v());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
  const QZ_SetValue& second = base.model().UnionFn106138832();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first.SetSize(), 1) << "the later call's set, {A}";
  EXPECT_EQ(two.model().ACTIVECOMPS.v().SetSize(), 3);
  EXPECT_EQ(base.model().ACTIVECOMPS.v().SetSize(), 1);
}

// --- equations ------------------------------------------------------------------------------

// --- assignments ----------------------------------------------------------------------------

// ADSSCALE: 1.0 in moles per volume; in "psig" the scales are the integer
// 1, ADSSCALE 1.0 and the concentrations bounded below by -1e5 / 6894.7573
// N/sqm; with ADS_POWER 0 in N/sqm, 1.0 whatever the sum.
TEST_F(Glhhw, ClassModelScales) {
  ClassProblem molarity(GlhhwCase());
  EXPECT_EQ(molarity.Real("H.FLASH.ADSSCALE"), 1.0);
  EXPECT_EQ(molarity.model().ADSSCALE.CurrentSpec(), QZ_SPEC_FIXED);

  ClassProblem psig(With(With(GlhhwCase(), GlhhwPressureClass()), {{kP + "PRESUNIT", "psig"}}));
  const qztest::Lines run = OneRun(psig.model());
  EXPECT_NE(std::find(run.begin(), run.end(), "15 KADTERMSCALE(2) := integer 1"), run.end());
  EXPECT_EQ(Made(run, 14), 0);
  EXPECT_EQ(psig.Real("H.FLASH.ADSSCALE"), 1.0);
  EXPECT_DOUBLE_EQ(psig.model().CONCUSER.FindElement("A")->LOWER().v(), -100000.0 / 6894.7573);

  ClassProblem power0(With(With(GlhhwCase(), GlhhwPressureClass()), {{kP + "ADS_POWER", "0"}}));
  EXPECT_EQ(power0.Real("H.FLASH.ADSSCALE"), 1.0);
  EXPECT_EQ(Made(OneRun(power0.model()), 18), 1);
}

// ICLSCONCTYPE: no concentration type matching the class's phase and
// basis, no assignment 6; two matching, two assignments, the later last.
TEST_F(Glhhw, ClassConcentrationType) {
  ClassProblem none(With(GlhhwCase(), {{kP + "CBASIS", "Mole fraction"}}));
  EXPECT_EQ(Made(OneRun(none.model()), 6), 0);

  ClassProblem two(With(GlhhwCase(), {{"CFG.NCONCTYPE", "2"},
                                      {"CFG.ACTIVECONCTYPE(2,1)", "vapor"},
                                      {"CFG.ACTIVECONCTYPE(2,2)", "MOLARITY"},
                                      {"H.CONCTYPES", "1,2"}}));
  const qztest::Lines run = OneRun(two.model());
  EXPECT_EQ(Made(run, 6), 2);
  EXPECT_EQ(two.model().ICLSCONCTYPE.v(), 2);
}

// --- what is missing ------------------------------------------------------------------------

// Without its reaction's parameters, or with parameters of another kind
// (no GLHHW(1)), the rate model refuses; without its class parameters the
// adsorption model does. Nothing is registered.
TEST_F(Glhhw, RefusesWithoutItsParameters) {
  int* rows = nullptr;
  int* cols = nullptr;
  RateProblem p(GlhhwCase());
  (*p.model().m_externals.IRXN).SetCurrentValue(YWValue("R9"));
  EXPECT_EQ(p.model().ExecuteAssignments(1, 0), qz::kUnboundReference);
  EXPECT_EQ(p.model().SetUpEquations(), qz::kUnboundReference);
  EXPECT_EQ(p.model().JacPattern(rows, cols, nullptr), qz::kUnboundReference);

  RateProblem power(With(GlhhwCase(), {{kR1 + "RXNCLASS", "PowerLaw"}}));
  EXPECT_EQ(power.model().ExecuteAssignments(1, 0), qz::kUnboundReference);
  EXPECT_EQ(power.model().SetUpEquations(), qz::kUnboundReference);

  ClassProblem c(GlhhwCase());
  c.model().ISUBCLS.SetCurrentValue(YWValue(2));
  EXPECT_EQ(c.model().ExecuteAssignments(1, 0), qz::kUnboundReference);
  EXPECT_EQ(c.model().SetUpEquations(), qz::kUnboundReference);
  EXPECT_EQ(c.model().JacPattern(rows, cols, nullptr), qz::kUnboundReference);
}

// Subclass 2 of a class that holds one adsorption model: the rate is
// neither assigned nor registered, and the degrees-of-freedom check names
// RATE(R1). A class whose concentration type matches none: the check names
// its concentration.
TEST_F(Glhhw, MissingPartsShowInTheDegreesOfFreedom) {
  RateProblem p(With(GlhhwCase(), {{"H.ISUBCLS", "2"}}));
  EXPECT_EQ(Made(OneRun(p.model()), 34), 0);
  const zebexp::SolveReport report = SolveFromTheFirstTerm(p);
  EXPECT_NE(report.structure.Text().find("RATE(\"R1\")"), std::string::npos)
      << report.structure.Text();

  ClassProblem c(With(GlhhwCase(), {{kP + "CBASIS", "Mole fraction"}}));
  const zebexp::SolveReport unmatched = SolveFromTheFirstTerm(c);
  EXPECT_FALSE(unmatched.structure.ok());
  EXPECT_NE(unmatched.structure.Text().find("H.FLASH.CONCUSER(\"A\")"), std::string::npos)
      << unmatched.structure.Text();
}

}  // namespace
}  // namespace rate_glhhw_test
