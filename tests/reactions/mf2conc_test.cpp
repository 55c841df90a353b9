// The concentration conversion held in the test holder: every basis of its
// table with three components (n conversions, 2n with a procedure call, a
// run-time pair counted once), the water-only bases without water, the
// liquid call for any phase but "Vapor", both views alike; molarity,
// partial pressure, mass concentration and both branches of molality solved
// by hand; the concentration copier.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/type_table.h"
#include "held_problem.h"
#include "holder/externals_holder.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"

namespace mf2conc_test {
namespace {

using reactions_test::ListOf;
using reactions_test::Statements;

using Held = qzhold::ExternalsHolder<QZ_MF2CONC>;
using Lines = std::vector<std::string>;

// The holder H over `components`, its conversion given CBASIS and PHASE,
// and the configuration model IRXNCFGMODEL(1) with the molar weights MWS
// `weights` (in component order), which ICFG = 1 selects.
class ConcProblem : public reactions_test::HeldProblem {
 public:
  ConcProblem(const std::vector<std::string>& components, const char* basis, const char* phase,
              const std::vector<double>& weights = {18.0, 44.0, 18.015}, const char* icfg = "1") {
    m_holder = new Held;
    EXPECT_TRUE(m_problem.Add("H", m_holder, &m_why)) << m_why;
    EXPECT_TRUE(m_problem.SetComponents("H", components, &m_why)) << m_why;
    EXPECT_TRUE(m_problem.Set("H.FLASH.CBASIS", basis, &m_why)) << m_why;
    EXPECT_TRUE(m_problem.Set("H.FLASH.PHASE", phase, &m_why)) << m_why;
    EXPECT_TRUE(m_problem.Set("H.CFGS", "1", &m_why)) << m_why;  // IRXNCFGMODEL(1)
    m_built = m_problem.Build(&m_why);
    QZ_VEXRXNCFGMODEL* model = m_holder->IRXNCFGMODEL.FindElement(1);
    EXPECT_NE(model, nullptr);
    if (model == nullptr) return;
    for (std::size_t i = 0; i < components.size() && i < weights.size(); ++i)
      model->MWS.FindElement(components[i].c_str())->SetCurrentValue(YWValue(weights[i]));
    EXPECT_TRUE(m_problem.Set("H.ICFG", icfg, &m_why)) << m_why;
    m_built = m_built && m_problem.Build(&m_why);
  }
  bool built() const { return m_built; }
  QZ_MF2CONC& conc() { return m_holder->FLASH; }

 private:
  Held* m_holder = nullptr;
  bool m_built = false;
};

using Mf2ConcTest = qztest::HostBalancedTest;

// Every basis with A, B and Water: its statements in order. A procedure
// basis first registers its call's three outputs; a run-time pair registers
// its THEN and ELSE statements and counts one equation per component.
TEST_F(Mf2ConcTest, EveryBasisRegistersItsStatements) {
  const auto repeat = [](const std::string& name, int times) {
    return Lines(times, name + " (group 1)");
  };
  const auto call = [](const std::string& label) {
    return Lines{label + "[1_1] (group 1)", label + "[1_2] (group 1)", label + "[1_3] (group 1)"};
  };
  const auto join = [](Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  Lines pairs4, pairs11;
  for (int i = 0; i < 3; ++i) {
    pairs4.insert(pairs4.end(), {"IF QZ_If5 (depth 1)", "  THEN QZ_Eqn4 (group 1)",
                                 "  ELSE QZ_Eqn5 (group 1)", "END QZ_If5"});
    pairs11.insert(pairs11.end(), {"IF QZ_If10 (depth 1)", "  THEN QZ_Eqn11 (group 1)",
                                   "  ELSE QZ_Eqn12 (group 1)", "END QZ_If10"});
  }
  const struct {
    const char* basis;
    const char* phase;
    Lines statements;
    int equations;
  } cases[] = {
      {"Mole fraction", "Vapor", repeat("QZ_Eqn1", 3), 3},
      {"Mass fraction", "Vapor", repeat("QZ_Eqn2", 3), 3},
      {"molarity", "Liquid", repeat("QZ_Eqn3", 3), 3},
      {"Molality", "Liquid", pairs4, 3},
      {"Partial pressure", "Vapor", repeat("QZ_Eqn6", 3), 3},
      {"Mass concentration", "Liquid", repeat("QZ_Eqn7", 3), 3},
      {"Mole gamma", "Liquid", join(call("QZ_Eqn8"), repeat("QZ_Eqn9", 3)), 6},
      {"Molal gamma", "Liquid", join(call("QZ_Eqn10"), pairs11), 6},
      {"Fugacity", "vapor", join(call("QZ_Eqn13"), repeat("QZ_Eqn14", 3)), 6},
      {"Fugacity", "Liquid1", join(call("QZ_Eqn15"), repeat("QZ_Eqn16", 3)), 6},
      {"Activity", "Vapor", join(call("QZ_Eqn17"), repeat("QZ_Eqn18", 3)), 6},
      {"Activity", "Liquid2", join(call("QZ_Eqn19"), repeat("QZ_Eqn20", 3)), 6},
      {"Normality", "Liquid", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.basis) + " " + c.phase);
    ConcProblem p({"A", "B", "Water"}, c.basis, c.phase);
    ASSERT_TRUE(p.built()) << p.why();
    EXPECT_EQ(Statements(p.conc()), c.statements);
    EXPECT_EQ(p.conc().m_ownEquationCount, c.equations);
  }
}

// Without the global WATERID's component the water bases register nothing:
// no conversion and, for "Molal gamma", no call.
TEST_F(Mf2ConcTest, WaterBasesWithoutWaterRegisterNothing) {
  for (const char* basis : {"Molality", "Molal gamma"}) {
    SCOPED_TRACE(basis);
    ConcProblem p({"A", "B"}, basis, "Liquid");
    ASSERT_TRUE(p.built()) << p.why();
    EXPECT_TRUE(Statements(p.conc()).empty());
  }
}

// A configuration model that ICFG does not select leaves MWS unread: the
// bases that read it register nothing, and a run-time pair is left out
// whole in both views, never its ELSE branch alone.
TEST_F(Mf2ConcTest, WithoutMolarWeightsTheirBasesRegisterNothing) {
  for (const char* basis : {"Mass fraction", "Molality", "Mass concentration"}) {
    SCOPED_TRACE(basis);
    ConcProblem p({"A", "Water"}, basis, "Liquid", {18.0, 18.015}, "2");
    ASSERT_TRUE(p.built()) << p.why();
    EXPECT_TRUE(Statements(p.conc()).empty());
  }
}

// The fugacity coefficients' upper bounds are 1e6; GAMMA keeps its type's.
TEST_F(Mf2ConcTest, FugacityBoundsReplaceTheTypes) {
  ConcProblem p({"A"}, "Molarity", "Liquid");
  ASSERT_TRUE(p.built()) << p.why();
  EXPECT_EQ(p.conc().FUGA_COEFF_VAP.FindElement("A")->UPPER().v(), 1e6);
  EXPECT_EQ(p.conc().FUGA_COEFF_LIQ.FindElement("A")->UPPER().v(), 1e6);
  EXPECT_EQ(p.conc().GAMMA.FindElement("A")->UPPER().v(), 30.0);
}

// Z = (0.6, 0.4), RHO = 0.0322316 kmol/m3, P = 1 bar, MWS = (78.114,
// 92.141) kg/kmol: molarity Z RHO, partial pressure Z P 1e5 N/sqm, mass
// concentration Z RHO MWS.
TEST_F(Mf2ConcTest, MolarityAndPartialPressureSolveByHand) {
  const struct {
    const char* basis;
    double a, b;
  } cases[] = {{"Molarity", 0.6 * 0.0322316, 0.4 * 0.0322316},
               {"Partial pressure", 60000.0, 40000.0},
               {"Mass concentration", 0.6 * 0.0322316 * 78.114, 0.4 * 0.0322316 * 92.141}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.basis);
    ConcProblem p({"A", "B"}, c.basis, "Vapor", {78.114, 92.141});
    ASSERT_TRUE(p.built()) << p.why();
    std::string why;
    for (const auto& [path, value] :
         std::vector<std::pair<const char*, double>>{{"H.FLASH.Z(\"A\")", 0.6},
                                                     {"H.FLASH.Z(\"B\")", 0.4},
                                                     {"H.FLASH.RHO", 0.0322316},
                                                     {"H.P", 1.0},
                                                     {"H.IRXNCFGMODEL(1).MWS(\"A\")", 78.114},
                                                     {"H.IRXNCFGMODEL(1).MWS(\"B\")", 92.141}})
      ASSERT_TRUE(p.problem().Fix(path, value, &why)) << why;
    const zebexp::SolveReport report = zebexp::Solve(p.problem());
    ASSERT_TRUE(report.converged) << report.Text();
    EXPECT_NEAR(p.conc().CONC.FindElement("A")->v(), c.a, 1e-9 * c.a);
    EXPECT_NEAR(p.conc().CONC.FindElement("B")->v(), c.b, 1e-9 * c.b);
  }
}

// Molality with no water at the solution point (Zw = 0): the run-time
// condition takes the ELSE branch, the molarity form Z RHO; with water, the
// THEN branch Z 1000 / (Zw MWSw) mol/kg.
TEST_F(Mf2ConcTest, MolalityFollowsTheWaterAtTheSolution) {
  const struct {
    double a, water, expected;
  } cases[] = {{0.6, 0.0, 0.6 * 0.0322316}, {0.2, 0.8, 0.2 * 1000.0 / (0.8 * 18.015)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.water);
    ConcProblem p({"A", "Water"}, "Molality", "Liquid", {78.114, 18.015});
    ASSERT_TRUE(p.built()) << p.why();
    std::string why;
    for (const auto& [path, value] :
         std::vector<std::pair<const char*, double>>{{"H.FLASH.Z(\"A\")", c.a},
                                                     {"H.FLASH.Z(\"Water\")", c.water},
                                                     {"H.FLASH.RHO", 0.0322316},
                                                     {"H.IRXNCFGMODEL(1).MWS(\"A\")", 78.114},
                                                     {"H.IRXNCFGMODEL(1).MWS(\"Water\")", 18.015}})
      ASSERT_TRUE(p.problem().Fix(path, value, &why)) << why;
    const zebexp::SolveReport report = zebexp::Solve(p.problem());
    ASSERT_TRUE(report.converged) << report.Text();
    EXPECT_NEAR(p.conc().CONC.FindElement("A")->v(), c.expected, 1e-9 * c.expected);
  }
}

namespace calcconc {

// What the copier reads of its holder, as the point model holds it: one
// conversion per concentration type (DRVFORCE over TYPES) and the phase
// properties over the phase names PHASES.
class CopierHolder : public QZ_GENERICMODEL {
 public:
  CopierHolder() : QZ_GENERICMODEL(false, nullptr) {
    QZ_GENERICMODEL::Construct();
    for (auto [member, name] :
         std::initializer_list<std::pair<QZ_Type*, const char*>>{{&TYPES, "TYPES"},
                                                                 {&PHASES, "PHASES"},
                                                                 {&DRVFORCE, "DRVFORCE"},
                                                                 {&ICFG, "ICFG"},
                                                                 {&IRXNCFGMODEL, "IRXNCFGMODEL"},
                                                                 {&MW, "MW"},
                                                                 {&P, "P"},
                                                                 {&RHO, "RHO"},
                                                                 {&T, "T"},
                                                                 {&Z, "Z"},
                                                                 {&COPY, "COPY"}})
      member->AddProperty(this, name, nullptr, 0, false);
  }
  void SetDims() override {
    DRVFORCE.SetDim(TYPES);
    MW.SetDim(PHASES);
    RHO.SetDim(PHASES);
    Z.SetDim(PHASES, ComponentList.Components());
    QZ_GENERICMODEL::SetDims();
  }
  QZ_INTEGERSET TYPES;
  QZ_STRINGSET PHASES;
  qz::Array_I<QZ_MF2CONC> DRVFORCE;
  QZ_INTEGERPARAMETER ICFG;
  qz::Array_I<QZ_VEXRXNCFGMODEL> IRXNCFGMODEL;
  qz::Array_S<QZ_MOLWEIGHT> MW;
  QZ_PRESSURE P;
  qz::Array_S<QZ_DENS_MOL> RHO;
  QZ_TEMPERATURE T;
  qz::Array_SS<QZ_MOLEFRACTION> Z;
  QZ_CALCCONC COPY{true, nullptr};
};

// CFG with `types` concentration types, each of the vapour; the holder
// with the conversions `drvforce` (a set text) over A and B.
Lines Copies(const char* types, const char* drvforce) {
  zebexp::Problem problem(nullptr, &ListOf);
  std::string why;
  EXPECT_TRUE(reactions_test::AddConfiguration(problem, &why)) << why;
  auto* holder = new CopierHolder;
  EXPECT_TRUE(problem.Add("H", holder, &why)) << why;
  for (const auto& [path, value] :
       std::vector<std::pair<const char*, const char*>>{{"CFG.NCONCTYPE", types},
                                                        {"H.TYPES", drvforce},
                                                        {"H.PHASES", "Vapor"},
                                                        {"H.COPY.IRXNCFG", "CFG"}})
    EXPECT_TRUE(problem.Set(path, value, &why)) << why;
  EXPECT_TRUE(problem.SetComponents("H", {"A", "B"}, &why)) << why;
  EXPECT_TRUE(problem.SetComponents("CFG", {"A", "B"}, &why)) << why;
  EXPECT_TRUE(problem.Build(&why)) << why;
  for (int i = 1; i <= std::atoi(types); ++i) {
    const std::string row = "CFG.ACTIVECONCTYPE(" + std::to_string(i) + ",1)";
    EXPECT_TRUE(problem.Set(row.c_str(), "Vapor", &why)) << why;
  }
  EXPECT_TRUE(problem.Build(&why)) << why;
  return Statements(holder->COPY);
}

using CalcConcTest = qztest::HostBalancedTest;

// k types and n components give k(n + 2) equations; none without types; a
// type whose conversion DRVFORCE(i) the holder lacks registers nothing.
TEST_F(CalcConcTest, EachTypeCopiesDensityCompositionAndMolarWeight) {
  const Lines one = {"QZ_Eqn1 (group 1)", "QZ_Eqn2 (group 1)", "QZ_Eqn2 (group 1)",
                     "QZ_Eqn3 (group 1)"};
  Lines two = one;
  two.insert(two.end(), one.begin(), one.end());
  EXPECT_EQ(Copies("2", "1,2"), two);
  EXPECT_EQ(Copies("0", "1"), Lines{});
  EXPECT_EQ(Copies("2", "1"), one);
}

}  // namespace calcconc

}  // namespace
}  // namespace mf2conc_test
