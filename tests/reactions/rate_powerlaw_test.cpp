// The power-law rate model held in the test holder, with a configuration
// CFG of one reaction R1 over A and B as a global structure: what its
// assignments compute by hand, its guarded powers, scales and bounds, and
// its refusals. What every rate model shows is in
// rate_model_properties_test.cpp.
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
#include "rate_cases.h"
#include "zebexp/consistency.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"

namespace rate_powerlaw_test {
namespace {

using RateProblem = reactions_test::HeldRate<QZ_POWERLAWRXNRATE>;

using reactions_test::kR1;
using reactions_test::Line;
using reactions_test::NamesAndGroups;
using reactions_test::Operands;
using reactions_test::PowerLawCase;
using reactions_test::Setting;
using reactions_test::With;

using PowerLaw = qztest::HostBalancedTest;

// The worked example: K = 2 exp(-10000 / (8.31433 x 400)), the forward
// term 2^2 = 4, RATE = 3600 K 4; with "Reference" at TREF 25 C the
// constant is 2 exp(-(10000 / 8.31433)(1/400 - 1/298.15)).
TEST_F(PowerLaw, WorkedExampleByHand) {
  RateProblem p(PowerLawCase());
  EXPECT_NEAR(p.Real("H.K(\"R1\")"), 0.0988937, 5e-8);
  EXPECT_EQ(p.Real("H.FLASH.CONCUSER(\"A\")"), 2.0);
  EXPECT_NEAR(p.Real("H.FLASH.COMPDRVFORCETERM(\"A\")"), 4.0, 1e-12);
  EXPECT_NEAR(p.Real("H.DRVFORCETERM(\"R1\")"), 4.0, 1e-12);
  EXPECT_EQ(p.Real("H.KREV(\"R1\")"), 0.0);
  EXPECT_EQ(p.Real("H.DRVFORCETERMREV(\"R1\")"), 0.0);
  EXPECT_EQ(p.Real("H.FLASH.DRVSCALE"), 1.0);
  EXPECT_NEAR(p.Real("H.RATE(\"R1\")"), 1424.069, 1e-3);
  RateProblem reference(With(PowerLawCase(), {{kR1 + "KMETHOD", "Reference"}}));
  EXPECT_NEAR(reference.Real("H.K(\"R1\")"), 5.58626, 5e-6);
}

// The "Reference" form of the rate constant declares a term once per
// occurrence: 13 entries.
TEST_F(PowerLaw, ReferenceFormDeclaresEachOccurrence) {
  RateProblem reference(With(PowerLawCase(), {{kR1 + "KMETHOD", "Reference"}}));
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
    RateProblem p(With(PowerLawCase(), c.settings));
    const std::string line = Line(p.Equations(), c.name);
    EXPECT_EQ(line.substr(0, std::string(c.start).size()), c.start) << line;
  }
}

// Reversible with "Automatic" reverse parameters: the equilibrium
// sub-model exists and names this model's configuration, DFC and DFCREV
// are 1.0 and KREV = K / (KEQ + 1e-05).
TEST_F(PowerLaw, ReversibleAutomatic) {
  RateProblem p(With(PowerLawCase(), {{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "ACTIVECOMPSREV", "B"}}));
  QZ_POWERLAWRXNRATE& m = p.model();
  ASSERT_NE(m.EQUILCALC.FindElement(1), nullptr);
  EXPECT_STREQ(m.EQUILCALC.FindElement(1)->IRXNCFG.v(), "CFG");
  EXPECT_EQ(p.Real("H.FLASH.DFC"), 1.0);
  EXPECT_EQ(p.Real("H.FLASH.DFCREV"), 1.0);
  EXPECT_DOUBLE_EQ(p.Real("H.KREV(\"R1\")"),
                   p.Real("H.K(\"R1\")") / (p.Real("H.KEQ(\"R1\")") + 1e-05));
  RateProblem irreversible(PowerLawCase());
  EXPECT_EQ(irreversible.model().EQUILCALC.FindElement(1), nullptr);
}

// Options outside their lists: KMETHOD gives K(IRXN) = 0 (the integer 0
// by assignment 17), RBASIS no rate equation and no rate assignment.
TEST_F(PowerLaw, OptionsOutsideTheirLists) {
  RateProblem p(PowerLawCase());
  reactions_test::ExpectOptionsOutsideTheirLists(p, 17, 1);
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
  RateProblem nsqm(With(With(PowerLawCase(), twoComponents), {{kR1 + "PRESUNIT", "N/sqm"}}));
  EXPECT_EQ(nsqm.Real("H.FLASH.DRVSCALE"), 1e10);
  RateProblem bar(With(With(PowerLawCase(), twoComponents), {{kR1 + "PRESUNIT", "bar"}}));
  EXPECT_EQ(bar.Real("H.FLASH.DRVSCALE"), 1.0);

  const auto lower = [](RateProblem& p) {
    return p.model().CONCUSER.FindElement("A")->LOWER().v();
  };
  const std::vector<Setting> pressure = {{kR1 + "CBASIS", "Partial pressure"},
                                         {kR1 + "PRESUNIT", "bar"},
                                         {kR1 + "CONCUNITCONV1", "2.0"}};
  RateProblem at(With(With(PowerLawCase(), pressure), {{kR1 + "CONCUNITCONV2", "0.001"}}));
  EXPECT_EQ(lower(at), 0.0);
  RateProblem above(With(With(PowerLawCase(), pressure), {{kR1 + "CONCUNITCONV2", "0.0011"}}));
  EXPECT_DOUBLE_EQ(lower(above), -0.0011 / 2.0);
}

// A reaction the configuration does not hold: the assignments, the set-up
// and the pattern refuse, registering nothing.
TEST_F(PowerLaw, RefusesWithoutItsParameters) {
  RateProblem p(PowerLawCase());
  QZ_POWERLAWRXNRATE& m = p.model();
  auto& irxn = *m.m_externals.IRXN;
  irxn.SetCurrentValue(YWValue("R9"));
  EXPECT_EQ(m.ExecuteAssignments(1, 0), qz::kUnboundReference);
  EXPECT_EQ(m.SetUpEquations(), qz::kUnboundReference);
  int* rows = nullptr;
  int* cols = nullptr;
  EXPECT_EQ(m.JacPattern(rows, cols, nullptr), qz::kUnboundReference);
}

}  // namespace
}  // namespace rate_powerlaw_test
