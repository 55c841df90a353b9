// The equilibrium-based rate model held in the test holder, with a
// configuration CFG of one reaction R1 = A -> B of class 1 "Equil" as a
// global structure: its members, the statements of every path (names,
// groups, conditional blocks, counts against the count formulas, tokens),
// what its assignments start from, its refusals, and the reaction solved by
// hand in the steady and the dynamic mode.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/token_listing.h"
#include "held_problem.h"
#include "holder/externals_holder.h"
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
};
using Settings = std::vector<Setting>;

const std::string kR1 = "CFG.RXNPARAM(\"R1\").";
const char* const kPhases[] = {"Vapor", "Liquid", "Liquid1", "Liquid2"};

std::string Stoich(const char* phase, const char* component) {
  return std::string("CFG.CSTOICH(\"") + phase + "\",\"" + component + "\").";
}

// A -> B in "Liquid", class 1 "Equil", COEF(A) -1 and COEF(B) +1 in every
// phase, "Correlation" with KEQCOEF(1, 1) = ln 4, T 126.85 C,
// DRVFORCE(1).CONC(A) 1.0.
Settings HandCase() {
  Settings s = {{kR1 + "RXNCLASS", "Equil"},
                {"CFG.CLSPARAM(1).RXNCLASS", "Equil"},
                {kR1 + "PHASE", "Liquid"},
                {kR1 + "REACTANTS", "A"},
                {kR1 + "PRODUCTS", "B"},
                {kR1 + "KEQMETHOD", "Correlation"},
                {kR1 + "KEQCOEF(1,1)", "1.3862943611198906"}};
  for (const char* phase : kPhases) {
    s.push_back({Stoich(phase, "A") + "ACTIVERXN", "R1"});
    s.push_back({Stoich(phase, "B") + "ACTIVERXN", "R1"});
    s.push_back({Stoich(phase, "A") + "COEF(\"R1\")", "-1.0"});
    s.push_back({Stoich(phase, "B") + "COEF(\"R1\")", "1.0"});
  }
  return s;
}

Settings With(Settings base, const Settings& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

class EquilProblem {
 public:
  explicit EquilProblem(const Settings& settings) : m_problem(nullptr, &ListOf) {
    m_ok = reactions_test::AddConfiguration(m_problem, &m_why);
    m_holder = new Holder;
    m_ok = m_ok && m_problem.Add("H", m_holder, &m_why) &&
           m_problem.SetComponents("CFG", {"A", "B"}, &m_why) &&
           m_problem.SetComponents("H", {"A", "B"}, &m_why) &&
           m_problem.SetComponents("H.FLASH", {"A", "B"}, &m_why);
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
      for (const Setting& s : settings) Set(s, round == 2);
    }
    m_ok = m_ok && m_problem.RunAssignmentStep(&m_why);
    EXPECT_TRUE(m_ok) << m_why;
  }

  zebexp::Problem& problem() { return m_problem; }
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
    if (required) EXPECT_TRUE(set) << s.path << ": " << why;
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
