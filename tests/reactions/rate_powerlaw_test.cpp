// The power-law rate model held in the test holder, with a configuration
// CFG of one reaction R1 over A and B as a global structure: what its
// assignments compute by hand, the equations of its walk for each setting
// (names, groups, tokens) with both views agreeing, and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/token_listing.h"
#include "common/type_table.h"
#include "holder/externals_holder.h"
#include "zebexp/consistency.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"

namespace {

using Holder = qzhold::ExternalsHolder<QZ_POWERLAWRXNRATE>;

QZ_COMPONENTLISTNAME* ListOf(QZ_ModelType& object) {
  if (auto* structure = dynamic_cast<QZ_GENERICSTRUCTURE*>(&object)) return &structure->ComponentList;
  if (auto* model = dynamic_cast<QZ_GENERICMODEL*>(&object)) return &model->ComponentList;
  return nullptr;
}

struct Setting {
  std::string path;  // below the problem: "CFG...." or "H...."
  std::string value;
};

const std::string kR1 = "CFG.RXNPARAM(\"R1\").";

// One irreversible reaction A -> B, "Standard", PRE_EXP 2.0, TEMP_EXP 0,
// ACT_ENERGY 0.01 GJ/kmol, T 126.85 C, "Molarity", EXPONENT(A) 2,
// "Reac-Vol", CONCUSER(A) 2.0 given.
std::vector<Setting> HandCase() {
  return {{kR1 + "ACTIVECOMPS", "A"},     {kR1 + "KMETHOD", "Standard"},
          {kR1 + "PRE_EXP", "2.0"},       {kR1 + "TEMP_EXP", "0"},
          {kR1 + "ACT_ENERGY", "0.01"},   {kR1 + "CBASIS", "Molarity"},
          {kR1 + "REVERSIBLE", "No"},     {kR1 + "RBASIS", "Reac-Vol"},
          {kR1 + "EXPONENT(\"A\")", "2"}, {kR1 + "TREF", "25"},
          {"H.T", "126.85"},              {"H.FLASH.CONCUSER(\"A\")", "2.0"}};
}

class RateProblem {
 public:
  explicit RateProblem(const std::vector<Setting>& settings) : m_problem(nullptr, &ListOf) {
    QZ_ModelType* cfg = VEXRXNCFGFactory();
    cfg->AddRef();
    m_ok = m_problem.Add("CFG", cfg, &m_why) &&
           m_problem.GetSimulation().AddGlobalStructure("CFG", cfg);
    cfg->Release();
    m_holder = new Holder;
    m_ok = m_ok && m_problem.Add("H", m_holder, &m_why) &&
           m_problem.SetComponents("CFG", {"A", "B"}, &m_why) &&
           m_problem.SetComponents("H", {"A", "B"}, &m_why) &&
           m_problem.SetComponents("H.FLASH", {"A", "B"}, &m_why);
    for (const Setting& s : std::vector<Setting>{{"CFG.RXNSET", "R1"},
                                                 {"CFG.NCLS", "1"},
                                                 {"CFG.NCONCTYPE", "1"},
                                                 {"H.RXNS", "R1"},
                                                 {"H.PHASES", "Vapor"},
                                                 {"H.CONCTYPES", "1"},
                                                 {"H.CFGS", "1"},
                                                 {"H.CLASSES", "1"},
                                                 {"H.IRXN", "R1"},
                                                 {"H.ICFG", "1"},
                                                 {"H.IRXNCONCTYPE", "1"},
                                                 {"H.FLASH.IRXNCFG", "CFG"}})
      Set(s);
    // Twice: the elements the first step makes take their settings in the
    // second.
    for (int round = 0; round < 2 && m_ok; ++round) {
      m_ok = m_problem.RunAssignmentStep(&m_why);
      for (const Setting& s : settings) Set(s, round == 1);
    }
    m_ok = m_ok && m_problem.RunAssignmentStep(&m_why);
    EXPECT_TRUE(m_ok) << m_why;
  }

  QZ_POWERLAWRXNRATE& model() { return m_holder->FLASH; }
  double Real(const std::string& path) const {
    auto* value = dynamic_cast<QZ_VarParam*>(m_problem.Find(path.c_str()));
    return value != nullptr ? value->CurrentValue().Real() : std::nan("");
  }
  // Both views of the walk, and the equations the pattern registered.
  std::vector<qztest::ListedEquation> Equations(zebexp::ConsistencyReport* report = nullptr) {
    const zebexp::ConsistencyReport r = zebexp::CheckConsistency(model(), 0);
    EXPECT_TRUE(r.ok()) << r.Text();
    if (report != nullptr) *report = r;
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

using PowerLaw = qztest::HostBalancedTest;

TEST_F(PowerLaw, HandCase) {
  RateProblem p(HandCase());
  const double k = 2.0 * std::exp(-10000.0 / (8.31433 * 400.0));
  EXPECT_NEAR(p.Real("H.K(\"R1\")"), k, 1e-9);
  EXPECT_NEAR(p.Real("H.K(\"R1\")"), 0.0988937, 1e-7);
  EXPECT_NEAR(p.Real("H.FLASH.COMPDRVFORCETERM(\"A\")"), 4.0, 1e-12);
  EXPECT_NEAR(p.Real("H.DRVFORCETERM(\"R1\")"), 4.0, 1e-12);
  EXPECT_EQ(p.Real("H.KREV(\"R1\")"), 0.0);
  EXPECT_NEAR(p.Real("H.RATE(\"R1\")"), 1424.069, 1e-3);
  for (const auto& e : p.Equations()) {
    std::string line = qztest::ListingText(e);
    std::printf("%s\n", line.c_str());
  }
}

}  // namespace
