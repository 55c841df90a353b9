// The equilibrium-based rate model held in the test holder, with a
// configuration CFG of one reaction R1 = A -> B of class 1 "Equil" as a
// global structure: its members, the statements of every path (names,
// groups, conditional blocks, counts against the count formulas, tokens),
// what its assignments start from, its refusals, and the reaction solved by
// hand in the steady and the dynamic mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/token_listing.h"
#include "held_problem.h"
#include "holder/externals_holder.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/evaluate.h"
#include "zebexp/problem.h"
#include "zebexp/routines.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"

namespace {

using Holder = qzhold::ExternalsHolder<QZ_EQUILRXNRATE>;
using qztest::ListedEquation;
using reactions_test::ListOf;

struct Setting {
  std::string path;  // below the problem: "CFG...." or "H...."
  std::string value;
  bool optional = false;  // a target that exists only on some paths
};
using Settings = std::vector<Setting>;

const std::string kR1 = "CFG.RXNPARAM(\"R1\").";
const char* const kPhases[] = {"Vapor", "Liquid", "Liquid1", "Liquid2"};

std::string Stoich(const char* phase, const char* component) {
  return std::string("CFG.CSTOICH(\"") + phase + "\",\"" + component + "\").";
}

// A -> B in "Liquid", class 1 "Equil", COEF(A) -1 and COEF(B) +1 in every
// phase, "Correlation" with KEQCOEF(1, 1) = ln 4 (the coefficients exist
// for that method only), DRVFORCE(1).CONC(A) 1.0.
Settings HandCase(const std::string& a = "A", const std::string& b = "B") {
  Settings s = {{kR1 + "RXNCLASS", "Equil"},
                {"CFG.CLSPARAM(1).RXNCLASS", "Equil"},
                {kR1 + "PHASE", "Liquid"},
                {kR1 + "REACTANTS", a},
                {kR1 + "PRODUCTS", b},
                {kR1 + "KEQMETHOD", "Correlation"},
                {kR1 + "KEQCOEF(1,1)", "1.3862943611198906", true},
                {"H.DRVFORCE(1).CONC(\"" + a + "\")", "1.0"}};
  for (const char* phase : kPhases) {
    s.push_back({Stoich(phase, a.c_str()) + "ACTIVERXN", "R1"});
    s.push_back({Stoich(phase, b.c_str()) + "ACTIVERXN", "R1"});
    s.push_back({Stoich(phase, a.c_str()) + "COEF(\"R1\")", "-1.0"});
    s.push_back({Stoich(phase, b.c_str()) + "COEF(\"R1\")", "1.0"});
  }
  return s;
}

Settings With(Settings base, const Settings& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

class EquilProblem {
 public:
  explicit EquilProblem(const Settings& settings,
                        const std::vector<std::string>& components = {"A", "B"})
      : m_problem(nullptr, &ListOf) {
    m_ok = reactions_test::AddConfiguration(m_problem, &m_why);
    m_holder = new Holder;
    m_ok = m_ok && m_problem.Add("H", m_holder, &m_why) &&
           m_problem.SetComponents("CFG", components, &m_why) &&
           m_problem.SetComponents("H", components, &m_why) &&
           m_problem.SetComponents("H.FLASH", components, &m_why);
    for (const Setting& s : Settings{{"CFG.RXNSET", "R1"},
                                     {"CFG.NCLS", "1"},
                                     {"CFG.NCONCTYPE", "1"},
                                     {"CFG.ACTIVEPHASE", "Vapor,Liquid,Liquid1,Liquid2"},
                                     {"H.RXNS", "R1"},
                                     {"H.PHASES", "Vapor,Liquid,Liquid1,Liquid2"},
                                     {"H.CONCTYPES", "1"},
                                     {"H.CFGS", "1"},
                                     {"H.CLASSES", "1"},
                                     {"H.IRXN", "R1"},
                                     {"H.ICFG", "1"},
                                     {"H.ICLS", "1"},
                                     {"H.IRXNCONCTYPE", "1"},
                                     {"H.FLASH.IRXNCFG", "CFG"}})
      Set(s);
    // Three steps: the class parameters follow the classes, the
    // coefficients the reactions a component takes part in; the last round
    // of settings must all find their targets.
    for (int round = 0; round < 3 && m_ok; ++round) {
      m_ok = m_problem.RunAssignmentStep(&m_why);
      for (const Setting& s : settings) Set(s, round == 2 && !s.optional);
    }
    m_ok = m_ok && m_problem.RunAssignmentStep(&m_why);
    EXPECT_TRUE(m_ok) << m_why;
  }

  zebexp::Problem& problem() { return m_problem; }
  const std::string& why() const { return m_why; }
  // One more pass of the model's assignments, alone in the assignment log.
  long Reassign() {
    zebexp::AssignmentLog::Get().Clear();
    return model().ExecuteAssignments(1, 0);
  }
  // A text outside an option's valid values, as a host that does not check
  // it holds it: set in place, after the assignment step.
  void Direct(const std::string& path, const char* text) {
    auto* value = dynamic_cast<QZ_VarParam*>(m_problem.Find(path.c_str()));
    ASSERT_NE(value, nullptr) << path;
    value->SetCurrentValue(YWValue(text));
  }
  // The renderer's name of an operand it cannot reach from the model (the
  // configuration's coefficients): its address.
  std::string Address(const std::string& path) const {
    char text[40];
    std::snprintf(text, sizeof text, "<%p>", static_cast<void*>(m_problem.Find(path.c_str())));
    return text;
  }
  // Builds the problem and fixes the variables at their values.
  bool Fix(const std::vector<std::pair<std::string, double>>& fixed) {
    bool ok = m_problem.Build(&m_why);
    for (const auto& [path, value] : fixed) ok = ok && m_problem.Fix(path.c_str(), value, &m_why);
    EXPECT_TRUE(ok) << m_why;
    return ok;
  }
  QZ_EQUILRXNRATE& model() { return m_holder->FLASH; }
  double Real(const std::string& path) const {
    auto* value = dynamic_cast<QZ_VarParam*>(m_problem.Find(path.c_str()));
    return value != nullptr ? value->CurrentValue().Real() : std::nan("");
  }
  // Both views of the walk, and the equations the pattern registered.
  std::vector<ListedEquation> Equations() {
    const zebexp::ConsistencyReport r = zebexp::CheckConsistency(model(), 0);
    EXPECT_TRUE(r.ok()) << r.Text();
    return qztest::RegisteredEquations(model(), 0);
  }

 private:
  void Set(const Setting& s, bool required = true) {
    std::string why;
    const bool set = m_problem.Set(s.path.c_str(), s.value.c_str(), &why);
    if (required) {
      EXPECT_TRUE(set) << s.path << ": " << why;
    }
  }

  zebexp::Problem m_problem;
  Holder* m_holder = nullptr;
  bool m_ok = false;
  std::string m_why;
};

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

namespace {

using qztest::Lines;

const std::string kClass = "CFG.CLSPARAM(1).EQUIL(1).";
const std::string kPowers = "H.IRXNCFGMODEL(1).POWMETHOD";

std::string Line(const std::vector<ListedEquation>& equations, const std::string& name) {
  for (const ListedEquation& e : equations)
    if (e.name == name) return qztest::ListingText(e);
  return "(no " + name + ")";
}

std::string Condition(QZ_EQUILRXNRATE& model, const std::string& name) {
  return Line(qztest::RegisteredConditions(model), name);
}

// The members in registration order: the fifteen references, then the
// model's own, EQUILCALC as one member.
TEST_F(EquilRate, Members) {
  QZ_EQUILRXNRATE model(true, nullptr);
  const Lines expected = {"CLSDIST dir 0 null",
                          "DRVFORCE dir 0 null",
                          "ICFG dir 0 null",
                          "ICLS dir 0 null",
                          "IRXN dir 0 null",
                          "IRXNCFGMODEL dir 0 null",
                          "IRXNCONCTYPE dir 0 null",
                          "ISUBCLS dir 0 null",
                          "KEQ dir 0 null",
                          "LNKEQ dir 0 null",
                          "MW dir 0 null",
                          "P dir 0 null",
                          "RATE dir 0 null",
                          "T dir 0 null",
                          "Z dir 0 null",
                          "IRXNCFG dir 0 null",
                          "P_REF dir 0 null",
                          "EPS dir 0 null",
                          "ZEQ dir 0 null",
                          "FUGA_COEFF_VAP dir 0 null",
                          "FUGA_COEFF_LIQ dir 0 null",
                          "A dir 0 null",
                          "GAMMA dir 0 null",
                          "ACTIVECOMPS dir 0 null",
                          "COMPDRVFORCETERM dir 0 \"Driving force contribution of a component\"",
                          "CONCUSER dir 0 \"Concentration in user-specified units\"",
                          "EQUILCALC dir 0 null",
                          "CONCPROD dir 0 null",
                          "SOLMODE dir 0 null"};
  Lines members = qztest::Members(model);
  ASSERT_GE(members.size(), expected.size());
  members.erase(members.begin(), members.end() - static_cast<long>(expected.size()));
  EXPECT_EQ(members, expected);
  // The sub-model is one object, its own references unbound until a holder
  // binds them by name.
  EXPECT_STREQ((*model.EQUILCALC).QZ_ContainerId(), "Model CALCKEQ\tV10");
}

// The token sequences: the quotient with its guarded powers (the
// coefficient is the configuration's CSTOICH(PHASE, i).COEF(R1)), the
// activities as left-nested products, and the six rate branches with the
// one condition abs(-1.0 + SOLMODE) < 1e-05.
TEST_F(EquilRate, StatementTokens) {
  const std::string liquidA = Stoich("Liquid", "A") + "COEF(\"R1\")";
  const std::string liquidB = Stoich("Liquid", "B") + "COEF(\"R1\")";
  const Settings rigorous = {{kR1 + "KEQMETHOD", "Rigorous"}, {kR1 + "HASIONS", "No"}};
  const Settings noQuotient = {{kClass + "USECONCPRODUCT", "false"}};
  const std::string steady = " 1 [10] [39] [19] -1.0 SOLMODE 1e-05";
  struct Case {
    Settings settings;
    const char* name;
    // The expected line, "{A}" and "{B}" standing for the coefficients.
    std::string line;
  } cases[] = {
      {{},
       "QZ_Eqn3",
       "QZ_Eqn3 2 [20] CONCPROD [45] [24] [98] CONCUSER(A) 1e-35 {A} [24] [98] CONCUSER(B) "
       "1e-35 {B} [0]"},
      {{{kR1 + "REACTANTS", ""}, {kR1 + "PRODUCTS", ""}}, "QZ_Eqn3", "QZ_Eqn3 2 [20] CONCPROD [45] [0]"},
      {{}, "QZ_Eqn2",
       "QZ_Eqn2 2 [20] CONCUSER(A) [22] [20] DRVFORCE(1).CONC(A) CONCUNITCONV2 CONCUNITCONV1"},
      {{{kPowers, "Procedure"}}, "QZ_Eqn5",
       "QZ_Eqn5 2 [20] CONCPROD [45] COMPDRVFORCETERM(A) COMPDRVFORCETERM(B) [0]"},
      {With(rigorous, {{kR1 + "PHASE", "Vapor"}}), "QZ_Eqn6", "QZ_Eqn6 2 [20] ZEQ(A) Z(Vapor,A)"},
      {With(rigorous, {{kR1 + "PHASE", "Vapor"}}), "VapAct",
       "VapAct 2 [20] A(A) [22] [21] [21] FUGA_COEFF_VAP(A) P ZEQ(A) P_REF"},
      {rigorous, "LiqAct", "LiqAct 2 [20] A(A) [22] [21] [21] FUGA_COEFF_LIQ(A) ZEQ(A) P P_REF"},
      {{{kR1 + "KEQMETHOD", "Rigorous"}, {kR1 + "HASIONS", "Yes"}}, "ElecAct",
       "ElecAct 2 [20] A(A) [21] GAMMA(A) ZEQ(A)"},
      {rigorous, "QZ_Eqn13",
       "QZ_Eqn13 2 [20] CONCPROD [45] [24] [98] A(A) 1e-35 {A} [24] [98] A(B) 1e-35 {B} [0]"},
      {With(rigorous, {{kPowers, "Procedure"}}), "QZ_Eqn15",
       "QZ_Eqn15 2 [20] CONCPROD [45] COMPDRVFORCETERM(A) COMPDRVFORCETERM(B) [0]"},
      {{}, "SSEquilRate", "SSEquilRate 3 [20] KEQ(R1) CONCPROD"},
      {{}, "DynEquilRate",
       "DynEquilRate 3 [20] RATE(R1) [22] [21] K [20] KEQ(R1) CONCPROD [98] KEQ(R1) 1e-05"},
      {{}, "QZ_If11", "QZ_If11" + steady},
      {With(rigorous, noQuotient), "QZ_Eqn18",
       "QZ_Eqn18 3 [20] [22] [45] [24] [98] A(B) 1e-35 {B} [0] [98] KEQ(R1) 1e-05 [45] [24] [98] "
       "A(A) 1e-35 [15] {A} [0]"},
      {With(rigorous, noQuotient), "EquilRateRig",
       "EquilRateRig 3 [20] RATE(R1) [21] K [20] [45] [24] [98] A(A) 1e-35 [15] {A} [0] [22] [45] "
       "[24] [98] A(B) 1e-35 {B} [0] [98] KEQ(R1) 1e-05"},
      {With(rigorous, noQuotient), "QZ_If13", "QZ_If13" + steady},
      {noQuotient, "QZ_Eqn20",
       "QZ_Eqn20 3 [20] [22] [45] [24] [98] CONCUSER(B) 1e-35 {B} [0] [98] KEQ(R1) 1e-05 [45] [24] "
       "[98] CONCUSER(A) 1e-35 [15] {A} [0]"},
      {noQuotient, "EquilRate",
       "EquilRate 3 [20] RATE(R1) [21] K [20] [45] [24] [98] CONCUSER(A) 1e-35 [15] {A} [0] [22] "
       "[45] [24] [98] CONCUSER(B) 1e-35 {B} [0] [98] KEQ(R1) 1e-05"},
      {noQuotient, "QZ_If14", "QZ_If14" + steady},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EquilProblem p(With(HandCase(), c.settings));
    std::string line = c.line;
    for (const auto& [mark, path] : {std::pair<std::string, std::string>{"{A}", liquidA},
                                     std::pair<std::string, std::string>{"{B}", liquidB}})
      for (std::size_t at; (at = line.find(mark)) != std::string::npos;)
        line.replace(at, mark.size(), p.Address(path));
    const auto equations = p.Equations();
    const std::string name = c.name;
    EXPECT_EQ(name.rfind("QZ_If", 0) == 0 ? Condition(p.model(), name) : Line(equations, name),
              line);
  }
}

}  // namespace

namespace {

// Settings -> the statements of the walk in order (names, groups, the one
// run-time block) and the own count by the formula: concentration path
// 1 + nA + q + 1, activity path 1 + 2 nC + nRP + q + 1, neither 1 + 1,
// with q = 1 (quotient, "Standard"), n + 1 (quotient, "Procedure": n the
// power calls), 0 (no quotient). Here nA = nC = nRP = 2 (A and B) unless
// the reaction is empty.
TEST_F(EquilRate, SettingsDecideTheWalk) {
  using V = std::vector<std::string>;
  const auto join = [](std::vector<V> parts) {
    V all;
    for (V& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const auto times = [](int n, const std::string& line) { return V(n, line); };
  const auto block = [](int n, const char* first, const char* second) {
    const std::string name = "QZ_If" + std::to_string(n);
    return V{"IF " + name + " (depth 1)", "  THEN " + std::string(first) + " (group 3)",
             "  ELSE " + std::string(second) + " (group 3)", "END " + name};
  };
  const V mode = {"QZ_Eqn1[1] (group 1)"};
  const V quotient = block(11, "SSEquilRate", "DynEquilRate");
  const V activityForm = block(13, "QZ_Eqn18", "EquilRateRig");
  const V concentrationForm = block(14, "QZ_Eqn20", "EquilRate");
  const V conc = times(2, "QZ_Eqn2 (group 2)");
  const V zeq = times(2, "QZ_Eqn6 (group 2)");
  // A call's equations, one per output: "[1]" for a single value, "[1_i]"
  // for element i of an array output.
  const auto call = [](const char* label, int elements) {
    V lines;
    if (elements == 0) lines.push_back(std::string(label) + "[1] (group 2)");
    for (int i = 1; i <= elements; ++i)
      lines.push_back(std::string(label) + "[1_" + std::to_string(i) + "] (group 2)");
    return lines;
  };
  const Settings rigorous = {{kR1 + "KEQMETHOD", "Rigorous"}, {kR1 + "HASIONS", "No"}};
  const Settings procedure = {{kPowers, "Procedure"}, {"H.IRXNCFGMODEL(1).EPSPOW", "0.0001"}};
  const Settings noQuotient = {{kClass + "USECONCPRODUCT", "false"}};
  const Settings empty = {{kR1 + "REACTANTS", ""}, {kR1 + "PRODUCTS", ""}};
  struct Case {
    const char* what;
    Settings settings;
    V expected;
    int own;
  };
  const Case cases[] = {
      {"correlation, quotient, standard powers", {},
       join({mode, conc, {"QZ_Eqn3 (group 2)"}, quotient}), 1 + 2 + 1 + 1},
      {"correlation, quotient, power procedure", procedure,
       join({mode, conc, call("QZ_Eqn4", 0), call("QZ_Eqn4", 0), {"QZ_Eqn5 (group 2)"}, quotient}),
       1 + 2 + (2 + 1) + 1},
      {"correlation, no quotient: the concentration form", noQuotient,
       join({mode, conc, concentrationForm}), 1 + 2 + 0 + 1},
      {"rigorous with the simple property option: the concentration path",
       With(With(rigorous, {{"CFG.PROPOPTION", "Simple"}}), noQuotient),
       join({mode, conc, concentrationForm}), 1 + 2 + 0 + 1},
      {"rigorous, vapour, quotient", With(rigorous, {{kR1 + "PHASE", "Vapor"}}),
       join({mode, zeq, call("VapFugCoef", 2), times(2, "VapAct (group 2)"),
             {"QZ_Eqn13 (group 2)"}, quotient}),
       1 + 2 * 2 + 2 + 1 + 1},
      {"rigorous in lower case", {{kR1 + "KEQMETHOD", "rigorous"}, {kR1 + "HASIONS", "no"},
                                  {kR1 + "PHASE", "vapor"}},
       join({mode, zeq, call("VapFugCoef", 2), times(2, "VapAct (group 2)"),
             {"QZ_Eqn13 (group 2)"}, quotient}),
       1 + 2 * 2 + 2 + 1 + 1},
      {"rigorous, liquid, power procedure", With(rigorous, procedure),
       join({mode, zeq, call("LiqFugCoef", 2), times(2, "LiqAct (group 2)"),
             call("QZ_Eqn14", 0), call("QZ_Eqn14", 0), {"QZ_Eqn15 (group 2)"}, quotient}),
       1 + 2 * 2 + 2 + (2 + 1) + 1},
      {"rigorous, second liquid without ions, no quotient: the activity form",
       With(With(rigorous, {{kR1 + "PHASE", "Liquid2"}}), noQuotient),
       join({mode, zeq, call("LiqFugCoef", 2), times(2, "LiqAct (group 2)"), activityForm}),
       1 + 2 * 2 + 2 + 0 + 1},
      {"rigorous, second liquid with ions",
       {{kR1 + "KEQMETHOD", "Rigorous"}, {kR1 + "HASIONS", "Yes"}, {kR1 + "PHASE", "Liquid2"}},
       join({mode, zeq, call("ActCoeff", 2), times(2, "ElecAct (group 2)"),
             {"QZ_Eqn13 (group 2)"}, quotient}),
       1 + 2 * 2 + 2 + 1 + 1},
      {"rigorous, no reactants or products", With(With(rigorous, {{kR1 + "PHASE", "Vapor"}}), empty),
       join({mode, zeq, call("VapFugCoef", 2), {"QZ_Eqn13 (group 2)"}, quotient}),
       1 + 2 * 2 + 0 + 1 + 1},
      {"rigorous, no reactants or products, power procedure", With(With(rigorous, procedure), empty),
       join({mode, zeq, call("LiqFugCoef", 2), {"QZ_Eqn15 (group 2)"}, quotient}),
       1 + 2 * 2 + 0 + (0 + 1) + 1},
      {"correlation, no reactants or products", empty,
       join({mode, {"QZ_Eqn3 (group 2)"}, quotient}), 1 + 0 + 1 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EquilProblem p(With(HandCase(), c.settings));
    p.Equations();  // both views, checked to agree
    EXPECT_EQ(reactions_test::Statements(p.model()), c.expected);
    EXPECT_EQ(p.model().m_ownEquationCount, c.own);
  }
  // A method outside the list takes neither path: the solution mode and
  // the rate, 1 + 1; without the quotient, the concentration form.
  for (const bool product : {true, false}) {
    SCOPED_TRACE(product ? "neither path, quotient" : "neither path, no quotient");
    EquilProblem p(product ? HandCase() : With(HandCase(), noQuotient));
    p.Direct(kR1 + "KEQMETHOD", "Other");
    p.Equations();
    EXPECT_EQ(reactions_test::Statements(p.model()),
              join({mode, product ? quotient : concentrationForm}));
    EXPECT_EQ(p.model().m_ownEquationCount, 1 + 1);
  }
}

}  // namespace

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
  EXPECT_EQ(qztest::Assigned(p.model()),
            (Lines{"1 P_REF := real 1.01325",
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
  const Settings pressure = {{kR1 + "CBASIS", "Partial pressure"},
                             {kR1 + "CONCUNITCONV1", "2.0"}};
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

// The procedure adapters of the pattern come from the throwing allocation:
// an allocation failure anywhere in the pattern, on every path with
// procedure calls, ends it with std::bad_alloc and leaves nothing behind
// (the fixture counts the host's blocks).
TEST_F(EquilRate, PatternSurvivesEachAllocationFailure) {
  const Settings procedure = {{kPowers, "Procedure"}, {"H.IRXNCFGMODEL(1).EPSPOW", "0.0001"}};
  const Settings rigorous = {{kR1 + "KEQMETHOD", "Rigorous"}, {kR1 + "HASIONS", "No"}};
  const struct {
    const char* what;
    Settings settings;
    int calls;  // the adapters the pattern allocates
  } cases[] = {
      {"concentration path, power procedure", procedure, 1 + 2},
      {"vapour fugacities, power procedure",
       With(With(rigorous, procedure), {{kR1 + "PHASE", "Vapor"}}), 1 + 1 + 2},
      {"liquid fugacities", rigorous, 1 + 1},
      {"activity coefficients", {{kR1 + "KEQMETHOD", "Rigorous"}, {kR1 + "HASIONS", "Yes"}},
       1 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EquilProblem p(With(HandCase(), c.settings));
    p.Equations();
    EXPECT_GE(qztest::PatternRunsUnderEachAllocationFailure(p.model()), c.calls);
  }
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
  ASSERT_TRUE(p.Fix({{"H.T", 126.85},
                     {"H.DRVFORCE(1).CONC(\"A\")", 1.0},
                     {"H.DRVFORCE(1).CONC(\"B\")", 2.0}}));
  const zebexp::SolveReport report = zebexp::Solve(p.problem());
  ASSERT_TRUE(report.converged) << report.Text();
  EXPECT_EQ(p.Real("H.FLASH.SOLMODE"), 2.0);
  EXPECT_NEAR(p.Real("H.KEQ(\"R1\")"), 4.0, 1e-9);
  EXPECT_NEAR(p.Real("H.FLASH.CONCPROD"), 2.0, 1e-9);
  EXPECT_NEAR(p.Real("H.RATE(\"R1\")"), 500.0, 1e-6);
  const QZ_EQUILRXNRATE& m = p.model();
  Lines active;
  for (const QZ_EquationType* e : zebexp::ActiveEquations(m))
    if (e != nullptr && e->Group() == m.m_groupBase + 3) active.push_back(p.problem().EquationName(*e));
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
  ASSERT_TRUE(p.Fix({{"H.T", 25.0},
                     {"H.P", 1.0},
                     {"H.Z(\"Liquid\",\"BENZENE\")", 0.5}}));
  const zebexp::SolveReport report = zebexp::Solve(p.problem());
  EXPECT_FALSE(report.converged);
  EXPECT_NE(report.Text().find("YW55IF_gpikeq_elec"), std::string::npos) << report.Text();
}

}  // namespace

namespace {

// The product helpers over the current values, with CONCUSER (0.5, 2) from
// the concentrations, A (0.25, 0.75) set after the pass and the
// contributions (3, 5): the products run over the products, the reactants
// (their coefficient negated: 0.5^1) or both; an element below 1e-35
// enters as 1e-35, a negative position skips nothing.
TEST_F(EquilRate, ProductHelpers) {
  EquilProblem p(With(HandCase(), {{"H.DRVFORCE(1).CONC(\"A\")", "0.5"},
                                   {"H.DRVFORCE(1).CONC(\"B\")", "2.0"}}));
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
