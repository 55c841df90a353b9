// The equilibrium-based rate model held in the test holder, with a
// configuration CFG of one reaction R1 = A -> B of class 1 "Equil" as a
// global structure: what its assignments start from, its refusals, and the
// reaction solved by hand in the steady and the dynamic mode. What every
// rate model shows (members, the statements of every path, the allocation
// failures of its pattern) is in rate_model_properties_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/token_listing.h"
#include "held_problem.h"
#include "held_rate.h"
#include "holder/externals_holder.h"
#include "rate_cases.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/evaluate.h"
#include "zebexp/problem.h"
#include "zebexp/routines.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"

namespace rate_equilibrium_test {
namespace {

using qztest::ListedEquation;
using reactions_test::kPhases;
using reactions_test::kR1;
using reactions_test::Setting;
using reactions_test::Settings;
using reactions_test::Stoich;
using reactions_test::With;

using EquilProblem = reactions_test::HeldRate<QZ_EQUILRXNRATE>;

Settings HandCase(const std::string& a = "A", const std::string& b = "B") {
  return reactions_test::EquilCase(a, b);
}

using EquilRate = qztest::HostBalancedTest;

// The reaction solved by hand: the correlation gives ln K = ln 4, K = 4;
// in the steady state (SOLMODE 1) "SSEquilRate" makes the quotient
// CONC(B) / CONC(A) equal K, so CONC(B) = 4 with CONC(A) 1; the power as a
// procedure gives the same.
TEST_F(EquilRate, SteadyStateSolvesByHand) {
  for (const char* powers : {"Standard", "Procedure"}) {
    SCOPED_TRACE(powers);
    EquilProblem p(With(HandCase(), {{"H.IRXNCFGMODEL(1).POWMETHOD", powers},
                                     {"H.IRXNCFGMODEL(1).EPSPOW", "0.0001"}}));
    ASSERT_TRUE(p.Fix({{"H.T", 126.85}, {"H.DRVFORCE(1).CONC(\"A\")", 1.0}}));
    const zebexp::SolveReport report = zebexp::Solve(p.problem());
    ASSERT_TRUE(report.converged) << report.Text();
    EXPECT_NEAR(p.Real("H.FLASH.EQUILCALC.TEQ"), 126.85, 1e-9);
    EXPECT_NEAR(p.Real("H.LNKEQ(\"R1\")"), 1.3862944, 1e-7);
    EXPECT_NEAR(p.Real("H.KEQ(\"R1\")"), 4.0, 1e-9);
    EXPECT_EQ(p.Real("H.FLASH.SOLMODE"), 1.0);
    EXPECT_NEAR(p.Real("H.FLASH.CONCPROD"), 4.0, 1e-9);
    EXPECT_NEAR(p.Real("H.FLASH.CONCUSER(\"B\")"), 4.0, 1e-9);
    EXPECT_NEAR(p.Real("H.DRVFORCE(1).CONC(\"B\")"), 4.0, 1e-9);
  }
}

}  // namespace
}  // namespace rate_equilibrium_test

namespace rate_equilibrium_test {
namespace {

using qztest::Lines;

const std::string& kClass = reactions_test::kEquilClass;
const std::string& kPowers = reactions_test::kPowers;

// The sub-model is one object, its own references unbound until a holder
// binds them by name.
TEST_F(EquilRate, TheEquilibriumSubModelIsOneObject) {
  QZ_EQUILRXNRATE model(true, nullptr);
  EXPECT_STREQ((*model.EQUILCALC).QZ_ContainerId(), "Model CALCKEQ\tV10");
}

}  // namespace
}  // namespace rate_equilibrium_test

namespace rate_equilibrium_test {
namespace {

// The lines of the assignment log whose target is `target` ("CONCPROD"
// matches "CONCPROD" and "CONCPROD.LOWER"; elements as the log writes them,
// CONCUSER("A")).
Lines AssignedTo(QZ_EQUILRXNRATE& model, const std::string& target) {
  Lines out;
  for (const std::string& a : qztest::Assigned(model)) {
    const std::size_t space = a.find(' ');
    const std::string rest = a.substr(space + 1);
    if (rest.rfind(target + " ", 0) == 0 || rest.rfind(target + ".", 0) == 0) out.push_back(a);
  }
  return out;
}

// Branch C starts from the concentrations: CONCUSER = (CONC - 0) / 1, the
// quotient 1^-1 x 2^1 = 2 by the product helper (17), or, with the power
// procedure, the contributions (CONCUSER + 1e-35)^COEF (18) and their
// product (19). Every pass starts the arrays over the list and names the
// configuration in EQUILCALC.
TEST_F(EquilRate, BranchCStartsFromTheConcentrations) {
  const Settings concB = {{"H.DRVFORCE(1).CONC(\"B\")", "2.0"}};
  EquilProblem p(With(HandCase(), concB));
  QZ_EQUILRXNRATE& m = p.model();
  EXPECT_EQ(p.Real("H.FLASH.P_REF"), 1.01325);
  EXPECT_EQ(p.Real("H.FLASH.EPS"), 1e-8);
  for (const char* c : {"A", "B"}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(m.ZEQ.FindElement(c)->v(), 0.0);
    EXPECT_EQ(m.FUGA_COEFF_VAP.FindElement(c)->v(), 1.0);
    EXPECT_EQ(m.FUGA_COEFF_LIQ.FindElement(c)->v(), 1.0);
    EXPECT_EQ(m.A.FindElement(c)->v(), 0.0);
    EXPECT_EQ(m.A.FindElement(c)->CurrentSpec(), QZ_SPEC_FREE);
    EXPECT_EQ(m.GAMMA.FindElement(c)->v(), 1.0);
    EXPECT_EQ(m.CONCUSER.FindElement(c)->LOWER().v(), 0.0);
    EXPECT_EQ(m.COMPDRVFORCETERM.FindElement(c)->LOWER().v(), 0.0);
  }
  Lines active;
  for (QZ_StringSetIter i(m.ACTIVECOMPS.v()); i.More(); i.Next()) active.push_back(i.v());
  EXPECT_EQ(active, (Lines{"A", "B"}));
  EXPECT_STREQ((*m.EQUILCALC).IRXNCFG.v(), "CFG");
  EXPECT_EQ(p.Real("H.FLASH.CONCUSER(\"A\")"), 1.0);
  EXPECT_EQ(p.Real("H.FLASH.CONCUSER(\"B\")"), 2.0);
  EXPECT_DOUBLE_EQ(p.Real("H.FLASH.CONCPROD"), 2.0);
  EXPECT_EQ(m.Prod106810560(-1), p.Real("H.FLASH.CONCPROD"));
  // The helper leaves out the element at a position: A (0) or B (1).
  EXPECT_DOUBLE_EQ(m.Prod106810560(0), 2.0);
  EXPECT_DOUBLE_EQ(m.Prod106810560(1), 1.0);

  EquilProblem procedure(With(HandCase(), With(concB, {{kPowers, "Procedure"}})));
  EXPECT_DOUBLE_EQ(procedure.Real("H.FLASH.COMPDRVFORCETERM(\"A\")"), 1.0);
  EXPECT_DOUBLE_EQ(procedure.Real("H.FLASH.COMPDRVFORCETERM(\"B\")"), 2.0);
  EXPECT_DOUBLE_EQ(procedure.Real("H.FLASH.CONCPROD"), 2.0);
  EXPECT_EQ(procedure.Reassign(), 0);
  const Lines last = AssignedTo(procedure.model(), "CONCPROD");
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(last.back().rfind("19 ", 0), 0u) << last.back();
}

// Branch R starts A(i) and ZEQ(i) at the phase's mole fractions Z(PHASE, i)
// and the quotient at prod max(A, 1e-35)^COEF = 0.25^-1 x 0.75 = 3 (22).
TEST_F(EquilRate, BranchRStartsFromThePhaseComposition) {
  EquilProblem p(With(HandCase(), {{kR1 + "KEQMETHOD", "Rigorous"},
                                   {kR1 + "HASIONS", "No"},
                                   {"H.Z(\"Liquid\",\"A\")", "0.25"},
                                   {"H.Z(\"Liquid\",\"B\")", "0.75"}}));
  EXPECT_EQ(p.Real("H.FLASH.A(\"A\")"), 0.25);
  EXPECT_EQ(p.Real("H.FLASH.ZEQ(\"A\")"), 0.25);
  EXPECT_EQ(p.Real("H.FLASH.A(\"B\")"), 0.75);
  EXPECT_EQ(p.Real("H.FLASH.ZEQ(\"B\")"), 0.75);
  EXPECT_DOUBLE_EQ(p.Real("H.FLASH.CONCPROD"), 3.0);
  // One pass in the table's order, with the holder's KEQ(R1) at 1.0: the
  // concentrations receive only their bounds.
  EXPECT_EQ(p.Reassign(), 0);
  EXPECT_EQ(qztest::Assigned(p.model()), (Lines{"1 P_REF := real 1.01325",
                                                "2 EPS := real 1e-08",
                                                "3 ZEQ(\"A\") := real 0.0",
                                                "3 ZEQ(\"B\") := real 0.0",
                                                "4 FUGA_COEFF_VAP(\"A\") := real 1.0",
                                                "4 FUGA_COEFF_VAP(\"B\") := real 1.0",
                                                "5 FUGA_COEFF_LIQ(\"A\") := real 1.0",
                                                "5 FUGA_COEFF_LIQ(\"B\") := real 1.0",
                                                "6 A(\"A\") := real 0.0",
                                                "6 A(\"B\") := real 0.0",
                                                "7 A(\"A\").SPEC := spec 1 (Free)",
                                                "7 A(\"B\").SPEC := spec 1 (Free)",
                                                "8 GAMMA(\"A\") := real 1.0",
                                                "8 GAMMA(\"B\") := real 1.0",
                                                "9 ACTIVECOMPS := set {\"A\", \"B\"}",
                                                "10 COMPDRVFORCETERM(\"A\").LOWER := integer 0",
                                                "10 COMPDRVFORCETERM(\"B\").LOWER := integer 0",
                                                "11 CONCUSER(\"A\").LOWER := integer 0",
                                                "11 CONCUSER(\"B\").LOWER := integer 0",
                                                "12 EQUILCALC.IRXNCFG := text \"CFG\"",
                                                "13 CONCPROD.LOWER := integer 0",
                                                "14 CONCPROD := real 1.0",
                                                "20 A(\"A\") := real 0.25",
                                                "21 ZEQ(\"A\") := real 0.25",
                                                "20 A(\"B\") := real 0.75",
                                                "21 ZEQ(\"B\") := real 0.75",
                                                "22 CONCPROD := real 3.0"}));
}

// A partial-pressure offset above 0.001 lowers the bound of every CONCUSER
// to -CONCUNITCONV2 / CONCUNITCONV1 (-0.002 / 2 = -0.001); exactly 0.001
// leaves the bound 0 of assignment 11 (the test is strict).
TEST_F(EquilRate, PartialPressureOffsetLowersTheBound) {
  const Settings pressure = {{kR1 + "CBASIS", "Partial pressure"}, {kR1 + "CONCUNITCONV1", "2.0"}};
  const struct {
    const char* offset;
    double lower;
  } cases[] = {{"0.001", 0.0}, {"0.002", -0.001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    EquilProblem p(With(HandCase(), With(pressure, {{kR1 + "CONCUNITCONV2", c.offset}})));
    for (const char* i : {"A", "B"})
      EXPECT_DOUBLE_EQ(p.model().CONCUSER.FindElement(i)->LOWER().v(), c.lower) << i;
    EXPECT_DOUBLE_EQ(p.Real("H.FLASH.CONCUSER(\"A\")"), (1.0 - std::atof(c.offset)) / 2.0);
  }
}

// Without the quotient the only value CONCPROD receives is KEQ(R1) (14),
// and the contributions receive none.
TEST_F(EquilRate, WithoutTheQuotientOnlyKeqStartsIt) {
  for (const char* powers : {"Standard", "Procedure"}) {
    SCOPED_TRACE(powers);
    EquilProblem p(With(HandCase(), {{kClass + "USECONCPRODUCT", "false"}, {kPowers, powers}}));
    EXPECT_EQ(p.Reassign(), 0);
    Lines values;
    for (const std::string& a : AssignedTo(p.model(), "CONCPROD"))
      if (a.find("CONCPROD :=") != std::string::npos) values.push_back(a.substr(0, 3));
    EXPECT_EQ(values, Lines(values.size(), "14 "));
    EXPECT_FALSE(values.empty());
    const Lines contributions = AssignedTo(p.model(), "COMPDRVFORCETERM(\"A\")");
    EXPECT_EQ(contributions, Lines{"10 COMPDRVFORCETERM(\"A\").LOWER := integer 0"});
  }
}

}  // namespace
}  // namespace rate_equilibrium_test

namespace rate_equilibrium_test {
namespace {

// The settings without those whose path starts with `prefix`.
Settings Without(Settings settings, const std::string& prefix) {
  Settings kept;
  for (Setting& s : settings)
    if (s.path.rfind(prefix, 0) != 0) kept.push_back(std::move(s));
  return kept;
}

// A configuration element the model reads missing: a reaction the
// configuration does not hold (not in RXNSET), a class without parameters,
// a configuration model that is not there. The assignments, the set-up and
// the pattern refuse with a message and make or register nothing.
TEST_F(EquilRate, RefusesWithoutItsConfiguration) {
  const struct {
    const char* what;
    std::function<void(QZ_EQUILRXNRATE&)> change;
    const char* message;
  } cases[] = {
      {"reaction not in RXNSET",
       [](QZ_EQUILRXNRATE& m) { (*m.m_externals.IRXN).SetCurrentValue(YWValue("R9")); },
       "no reaction parameters for reaction \"R9\""},
      {"class without parameters",
       [](QZ_EQUILRXNRATE& m) { (*m.m_externals.ICLS).SetCurrentValue(YWValue(2)); },
       "no equilibrium class parameters for reaction \"R1\""},
      {"no configuration model",
       [](QZ_EQUILRXNRATE& m) { (*m.m_externals.ICFG).SetCurrentValue(YWValue(2)); },
       "no configuration model for reaction \"R1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EquilProblem p(HandCase());
    QZ_EQUILRXNRATE& m = p.model();
    c.change(m);
    const std::size_t from = qztest::Mark();
    EXPECT_EQ(p.Reassign(), qz::kUnboundReference);
    EXPECT_EQ(qztest::Assigned(m), Lines{});
    EXPECT_TRUE(qztest::Logged(from, m, c.message));
    EXPECT_EQ(m.SetUpEquations(), qz::kUnboundReference);
    const std::size_t before = qztest::Mark();
    int* rows = nullptr;
    int* cols = nullptr;
    EXPECT_EQ(m.JacPattern(rows, cols, nullptr), qz::kUnboundReference);
    EXPECT_EQ(qztest::Calls(before, {"AddEquation", "AddConditional"}, m), Lines{});
  }
}

// A component without its coefficient CSTOICH(PHASE, B).COEF(R1): the
// products that read it are left out in both views (the quotient, or the
// whole run-time block of the rate), and the quotient's start (17) is
// skipped with a message; what does not read it stands.
TEST_F(EquilRate, AComponentWithoutItsCoefficientIsLeftOut) {
  const Settings noB = Without(HandCase(), Stoich("Liquid", "B"));
  const std::size_t from = qztest::Mark();
  EquilProblem quotient(noB);
  quotient.Equations();
  EXPECT_EQ(reactions_test::Statements(quotient.model()),
            (Lines{"QZ_Eqn1[1] (group 1)", "QZ_Eqn2 (group 2)", "QZ_Eqn2 (group 2)",
                   "IF QZ_If11 (depth 1)", "  THEN SSEquilRate (group 3)",
                   "  ELSE DynEquilRate (group 3)", "END QZ_If11"}));
  EXPECT_EQ(quotient.model().m_ownEquationCount, 1 + 2 + 0 + 1);
  EXPECT_TRUE(qztest::Logged(from, quotient.model(), "assignment 17 skipped"));

  EquilProblem form(With(noB, {{kClass + "USECONCPRODUCT", "false"}}));
  form.Equations();
  EXPECT_EQ(reactions_test::Statements(form.model()),
            (Lines{"QZ_Eqn1[1] (group 1)", "QZ_Eqn2 (group 2)", "QZ_Eqn2 (group 2)"}));
  EXPECT_EQ(form.model().m_ownEquationCount, 1 + 2);
}

// The host's solution mode for one test.
class SolutionMode {
 public:
  explicit SolutionMode(int mode) { EXPECT_TRUE(zebexp::SetSolutionMode(mode)); }
  ~SolutionMode() { zebexp::SetSolutionMode(zebexp::kSteadyStateMode); }
  SolutionMode(const SolutionMode&) = delete;
  SolutionMode& operator=(const SolutionMode&) = delete;
};

// In the dynamic mode (SOLMODE 2) the second branch holds: with CONC(B)
// fixed at 2, "DynEquilRate" gives RATE = K (KEQ - CONCPROD) / KEQ =
// 1000 (4 - 2) / 4 = 500.
TEST_F(EquilRate, DynamicModeTakesTheRateBranch) {
  const SolutionMode dynamic(zebexp::kDynamicMode);
  EquilProblem p(HandCase());
  ASSERT_TRUE(p.Fix(
      {{"H.T", 126.85}, {"H.DRVFORCE(1).CONC(\"A\")", 1.0}, {"H.DRVFORCE(1).CONC(\"B\")", 2.0}}));
  const zebexp::SolveReport report = zebexp::Solve(p.problem());
  ASSERT_TRUE(report.converged) << report.Text();
  EXPECT_EQ(p.Real("H.FLASH.SOLMODE"), 2.0);
  EXPECT_NEAR(p.Real("H.KEQ(\"R1\")"), 4.0, 1e-9);
  EXPECT_NEAR(p.Real("H.FLASH.CONCPROD"), 2.0, 1e-9);
  EXPECT_NEAR(p.Real("H.RATE(\"R1\")"), 500.0, 1e-6);
  const QZ_EQUILRXNRATE& m = p.model();
  Lines active;
  for (const QZ_EquationType* e : zebexp::ActiveEquations(m))
    if (e != nullptr && e->Group() == m.m_groupBase + 3)
      active.push_back(p.problem().EquationName(*e));
  ASSERT_EQ(active.size(), 1u);
  EXPECT_NE(active[0].find("DynEquilRate"), std::string::npos) << active[0];
}

// The electrolyte path reaches the equilibrium constant's electrolyte
// routine over components without formation data of aqueous species
// (benzene, toluene): the routine names them through its failure flag, and
// the solution is a failure that names it, never converged.
TEST_F(EquilRate, TheElectrolytePathFailsByNameWithoutData) {
  EquilProblem p(With(HandCase("BENZENE", "TOLUENE"),
                      {{kR1 + "KEQMETHOD", "Rigorous"}, {kR1 + "HASIONS", "Yes"}}),
                 {"BENZENE", "TOLUENE"});
  ASSERT_TRUE(p.Fix({{"H.T", 25.0}, {"H.P", 1.0}, {"H.Z(\"Liquid\",\"BENZENE\")", 0.5}}));
  const zebexp::SolveReport report = zebexp::Solve(p.problem());
  EXPECT_FALSE(report.converged);
  EXPECT_NE(report.Text().find("YW55IF_gpikeq_elec"), std::string::npos) << report.Text();
}

}  // namespace
}  // namespace rate_equilibrium_test

namespace rate_equilibrium_test {
namespace {

// The product helpers over the current values, with CONCUSER (0.5, 2) from
// the concentrations, A (0.25, 0.75) set after the pass and the
// contributions (3, 5): the products run over the products, the reactants
// (their coefficient negated: 0.5^1) or both; an element below 1e-35
// enters as 1e-35, a negative position skips nothing.
TEST_F(EquilRate, ProductHelpers) {
  EquilProblem p(With(
      HandCase(), {{"H.DRVFORCE(1).CONC(\"A\")", "0.5"}, {"H.DRVFORCE(1).CONC(\"B\")", "2.0"}}));
  QZ_EQUILRXNRATE& m = p.model();
  m.A.FindElement("A")->SetCurrentValue(YWValue(0.25));
  m.A.FindElement("B")->SetCurrentValue(YWValue(0.75));
  m.COMPDRVFORCETERM.FindElement("A")->SetCurrentValue(YWValue(3.0));
  m.COMPDRVFORCETERM.FindElement("B")->SetCurrentValue(YWValue(5.0));
  using Helper = double (QZ_EQUILRXNRATE::*)(int);
  const struct {
    const char* name;
    Helper helper;
    double value;
  } cases[] = {
      {"Prod106810560", &QZ_EQUILRXNRATE::Prod106810560, 2.0 / 0.5},
      {"Prod106815520", &QZ_EQUILRXNRATE::Prod106815520, 15.0},
      {"Prod106826080", &QZ_EQUILRXNRATE::Prod106826080, 0.75 / 0.25},
      {"Prod106830440", &QZ_EQUILRXNRATE::Prod106830440, 15.0},
      {"Prod125761672", &QZ_EQUILRXNRATE::Prod125761672, 2.0 / 0.5},
      {"Prod125764992", &QZ_EQUILRXNRATE::Prod125764992, 15.0},
      {"Prod125766432", &QZ_EQUILRXNRATE::Prod125766432, 0.75 / 0.25},
      {"Prod125768592", &QZ_EQUILRXNRATE::Prod125768592, 15.0},
      {"Prod125769592", &QZ_EQUILRXNRATE::Prod125769592, 0.75},
      {"Prod125771072", &QZ_EQUILRXNRATE::Prod125771072, 0.25},
      {"Prod125773952", &QZ_EQUILRXNRATE::Prod125773952, 0.25},
      {"Prod125775072", &QZ_EQUILRXNRATE::Prod125775072, 0.75},
      {"Prod125775912", &QZ_EQUILRXNRATE::Prod125775912, 2.0},
      {"Prod125776672", &QZ_EQUILRXNRATE::Prod125776672, 0.5},
      {"Prod125935256", &QZ_EQUILRXNRATE::Prod125935256, 0.5},
      {"Prod125996152", &QZ_EQUILRXNRATE::Prod125996152, 2.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ((m.*c.helper)(-1), c.value) << c.name;
  // A zero concentration enters the quotient as 1e-35: (1e-35)^-1 x 2.
  m.CONCUSER.FindElement("A")->SetCurrentValue(YWValue(0.0));
  EXPECT_DOUBLE_EQ(m.Prod106810560(-1), 2.0 / 1e-35);
  EXPECT_DOUBLE_EQ(m.Prod106810560(1), 1.0 / 1e-35);
}

}  // namespace
}  // namespace rate_equilibrium_test
