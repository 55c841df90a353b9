// The equilibrium constant held in the test holder, with a configuration of
// one reaction as a global structure: the statements of each method (names,
// groups, counts, the "QZ_Eqn7"/"QZ_Eqn8" split over the list), assignment
// 11 only when rigorous, the refusal of a reaction the configuration lacks,
// and the correlation solved by hand, its cap included.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/type_table.h"
#include "held_problem.h"
#include "held_rate.h"
#include "holder/externals_holder.h"
#include "reactions/reaction_types.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"

namespace calckeq_test {
namespace {

using reactions_test::Statements;

using Lines = std::vector<std::string>;

// CFG with the reaction R1 (equilibrium kinetics, so it needs a constant)
// over A, B, C; the holder H over the same components, naming `reaction`
// and CFG.
class KeqProblem : public reactions_test::HeldRate<QZ_CALCKEQ> {
 public:
  explicit KeqProblem(const reactions_test::Settings& settings, const char* reaction = "R1",
                      const std::vector<std::string>& components = {})
      : HeldRate(reactions_test::With(settings, {{"H.RXNS", reaction}, {"H.IRXN", reaction}}),
                 components) {}
  QZ_CALCKEQ& keq() { return model(); }
};

using CalcKeqTest = qztest::HostBalancedTest;

const std::string kR1 = "CFG.RXNPARAM(\"R1\").";

// 2 A -> C in the vapour: ν(A) = -2, ν(C) = 1; B takes no part.
const reactions_test::Settings kStoichiometry = {
    {"CFG.CSTOICH(\"Vapor\",\"A\").ACTIVERXN", "R1"},
    {"CFG.CSTOICH(\"Vapor\",\"C\").ACTIVERXN", "R1"},
    {"CFG.CSTOICH(\"Vapor\",\"A\").COEF(\"R1\")", "-2.0"},
    {"CFG.CSTOICH(\"Vapor\",\"C\").COEF(\"R1\")", "1.0"}};

reactions_test::Settings With(const reactions_test::Settings& options) {
  return reactions_test::With(options, kStoichiometry);
}

// Each method's statements with three components: correlation 3, ideal gas
// n + 4 (the call's n outputs), electrolyte n + 3 (A and C take part: two
// "QZ_Eqn7", B one "QZ_Eqn8"), neither only "QZ_Eqn1"; assignment 11 (the
// equimolar composition) only in the rigorous cases.
TEST_F(CalcKeqTest, EachMethodRegistersItsStatements) {
  const struct Case {
    const char* name;
    reactions_test::Settings options;
    Lines statements;
    bool equimolar;
  } cases[] = {
      {"correlation",
       {{kR1 + "KEQMETHOD", "Correlation"}},
       {"QZ_Eqn1 (group 1)", "LnKeqTermCorr (group 2)", "KeqTermCorr (group 2)"},
       false},
      {"simple properties force the correlation",
       {{kR1 + "KEQMETHOD", "Rigorous"}, {"CFG.PROPOPTION", "Simple"}},
       {"QZ_Eqn1 (group 1)", "LnKeqTermCorr (group 2)", "KeqTermCorr (group 2)"},
       false},
      {"ideal gas",
       With({{kR1 + "KEQMETHOD", "Rigorous"},
             {kR1 + "HASIONS", "no"},
             {kR1 + "REACTANTS", "A"},
             {kR1 + "PRODUCTS", "C"}}),
       {"QZ_Eqn1 (group 1)", "QZ_Eqn4[1_1] (group 2)", "QZ_Eqn4[1_2] (group 2)",
        "QZ_Eqn4[1_3] (group 2)", "QZ_Eqn5 (group 2)", "LnKeqTermRig (group 2)",
        "QZ_Eqn10 (group 2)"},
       true},
      {"electrolyte",
       With({{kR1 + "KEQMETHOD", "Rigorous"},
             {kR1 + "HASIONS", "Yes"},
             {kR1 + "REACTANTS", "A"},
             {kR1 + "PRODUCTS", "C"}}),
       {"QZ_Eqn1 (group 1)", "QZ_Eqn7 (group 2)", "QZ_Eqn8 (group 2)", "QZ_Eqn7 (group 2)",
        "LnKeqTermRigElec[1] (group 2)", "QZ_Eqn10 (group 2)"},
       true},
      {"neither", {{kR1 + "KEQMETHOD", "!none"}}, {"QZ_Eqn1 (group 1)"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeqProblem p(c.options);
    ASSERT_TRUE(p.Build()) << p.why();
    EXPECT_EQ(Statements(p.keq()), c.statements);
    const QZ_MOLEFRACTION* z = p.keq().ZEQ.FindElement("B");
    ASSERT_NE(z, nullptr);
    if (c.equimolar) {
      EXPECT_NEAR(z->v(), 1.0 / 3.0, 1e-15);
    }
  }
}

// A reaction the configuration has no parameters for refuses the model's
// operations, naming the reaction and the structure.
TEST_F(CalcKeqTest, AReactionWithoutParametersRefuses) {
  KeqProblem p({{kR1 + "KEQMETHOD", "Correlation"}}, "R9");
  EXPECT_FALSE(p.Build());
  bool named = false;
  for (const zebexp::HostCall& call : zebexp::CallLog::Get().Calls())
    named =
        named || (call.op == "Message" && call.text.find("RXNPARAM(\"R9\")") != std::string::npos);
  EXPECT_TRUE(named);
}

// The correlation at T = 26.85 C (Tk 300): ln K = 1 + 300/300 = 2 and
// K = e^2; with A = 40 the cap gives ln K = 35 exactly (an integer term),
// and K = min(e^35, 1e15) = 1e15.
TEST_F(CalcKeqTest, TheCorrelationSolvesByHandAndItsCapsBind) {
  const struct {
    const char* a;
    double lnK;
    double k;
  } cases[] = {{"1.0", 2.0, std::exp(2.0)}, {"40.0", 35.0, 1e15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a);
    KeqProblem p({{kR1 + "KEQMETHOD", "Correlation"},
                  {kR1 + "KEQCOEF(1,1)", c.a},
                  {kR1 + "KEQCOEF(1,2)", "300.0"}});
    ASSERT_TRUE(p.Build()) << p.why();
    std::string why;
    ASSERT_TRUE(p.problem().Fix("H.T", 26.85, &why)) << why;
    const zebexp::SolveReport report = zebexp::Solve(p.problem());
    ASSERT_TRUE(report.converged) << report.Text();
    EXPECT_NEAR(p.keq().TEQ.v(), 26.85, 1e-12);
    EXPECT_NEAR(p.holder().LNKEQ.FindElement("R1")->v(), c.lnK, 1e-9);
    EXPECT_NEAR(p.holder().KEQ.FindElement("R1")->v(), c.k, 1e-9 * c.k);
  }
}

// The ideal-gas case for 2 PROPANE -> ETHANE + N-BUTANE at 25 C: the
// Gibbs energies are those of formation (the stand-in's table, kJ/mol:
// propane -23.49, ethane -32.93, n-butane -17.16), so
// ln K = -dGr / (R T) with dGr = -32.93 - 17.16 + 2 (23.49) kJ/mol.
TEST_F(CalcKeqTest, TheIdealGasCaseSolvesByHand) {
  const std::string stoich = "CFG.CSTOICH(\"Vapor\",\"";
  KeqProblem p({{kR1 + "KEQMETHOD", "Rigorous"},
                {kR1 + "HASIONS", "No"},
                {kR1 + "REACTANTS", "PROPANE"},
                {kR1 + "PRODUCTS", "ETHANE,N-BUTANE"},
                {stoich + "PROPANE\").ACTIVERXN", "R1"},
                {stoich + "ETHANE\").ACTIVERXN", "R1"},
                {stoich + "N-BUTANE\").ACTIVERXN", "R1"},
                {stoich + "PROPANE\").COEF(\"R1\")", "-2.0"},
                {stoich + "ETHANE\").COEF(\"R1\")", "1.0"},
                {stoich + "N-BUTANE\").COEF(\"R1\")", "1.0"}},
               "R1", {"PROPANE", "ETHANE", "N-BUTANE"});
  ASSERT_TRUE(p.Build()) << p.why();
  std::string why;
  ASSERT_TRUE(p.problem().Fix("H.T", 25.0, &why)) << why;
  const zebexp::SolveReport report = zebexp::Solve(p.problem());
  ASSERT_TRUE(report.converged) << report.Text();
  const double dGr = (-32.93 - 17.16 + 2 * 23.49) * 1000.0;  // kJ/kmol
  const double lnK = -dGr / (8.31433 * 298.15);
  EXPECT_NEAR(p.keq().DG_0.v(), dGr * 1e-6, 1e-12);
  EXPECT_NEAR(p.holder().LNKEQ.FindElement("R1")->v(), lnK, 1e-9);
  EXPECT_NEAR(p.holder().KEQ.FindElement("R1")->v(), std::exp(lnK), 1e-9);
}

// The electrolyte case over components the routine has no formation data
// for: the routine names them through its failure flag, and the solution
// ends as a failure that names the routine.
TEST_F(CalcKeqTest, TheElectrolyteRoutineFailsByNameWithoutData) {
  KeqProblem p(With({{kR1 + "KEQMETHOD", "Rigorous"},
                     {kR1 + "HASIONS", "Yes"},
                     {kR1 + "REACTANTS", "A"},
                     {kR1 + "PRODUCTS", "C"}}));
  ASSERT_TRUE(p.Build()) << p.why();
  std::string why;
  ASSERT_TRUE(p.problem().Fix("H.T", 25.0, &why)) << why;
  const zebexp::SolveReport report = zebexp::Solve(p.problem());
  EXPECT_FALSE(report.converged);
  EXPECT_NE(report.Text().find("YW55IF_gpikeq_elec"), std::string::npos) << report.Text();
}

}  // namespace
}  // namespace calckeq_test
