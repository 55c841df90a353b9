// What the tests of the kinetic rate models share: a rate model held in
// the test holder H on the configuration CFG of one reaction R1, the
// settings that make its cases, and the readings of its walk.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/host_view.h"
#include "common/token_listing.h"
#include "held_problem.h"
#include "holder/externals_holder.h"
#include "zebexp/consistency.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

namespace reactions_test {

// A user's setting: a path below the problem ("CFG....", "H....") and its
// value as text.
struct Setting {
  std::string path;
  std::string value;
};
using Settings = std::vector<Setting>;

inline Settings With(Settings base, const Settings& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

// The members a kinetic rate model registers, as qztest::Members writes
// them: the four global links, the 22 external references and IRXNCFG
// that every rate model registers first, then its `own`.
inline qztest::Lines RateModelMembers(const qztest::Lines& own) {
  qztest::Lines all = {"BAR_TO_N_M2 dir 0 null",
                       "C_TO_K dir 0 null",
                       "HR_TO_S dir 0 null",
                       "R dir 0 \"Ideal gas constant (kJ/kmol/k)\"",
                       "CATEFF dir 0 null",
                       "CLSDIST dir 0 null",
                       "DRVFORCE dir 0 null",
                       "DRVFORCETERM dir 0 null",
                       "DRVFORCETERMREV dir 0 null",
                       "HOLDUP dir 0 null",
                       "ICFG dir 0 null",
                       "ICLS dir 0 null",
                       "IRXN dir 0 null",
                       "IRXNCFGMODEL dir 0 null",
                       "IRXNCONCTYPE dir 0 null",
                       "ISUBCLS dir 0 null",
                       "K dir 0 null",
                       "KEQ dir 0 null",
                       "KREV dir 0 null",
                       "LNKEQ dir 0 null",
                       "MW dir 0 null",
                       "P dir 0 null",
                       "RATE dir 0 null",
                       "RHO dir 0 null",
                       "T dir 0 null",
                       "Z dir 0 null",
                       "IRXNCFG dir 0 null"};
  all.insert(all.end(), own.begin(), own.end());
  return all;
}

// The last `n` members `c` registered (all when it registered fewer).
inline qztest::Lines LastMembers(const QZ_Container& c, std::size_t n) {
  qztest::Lines members = qztest::Members(c);
  if (members.size() > n) members.erase(members.begin(), members.end() - static_cast<long>(n));
  return members;
}

// The rate model `Model` held in H (the model H.FLASH) on CFG, one reaction
// R1 of one class and one concentration type, the phase "Vapor" and the
// configuration model IRXNCFGMODEL(1); CFG, H and H.FLASH over
// `components`. The settings apply in rounds, each followed by the
// assignment step: a setting of an element that a step makes (an element
// of a union array, an adsorption term) waits for that step.
template <class Model>
class HeldRate {
 public:
  explicit HeldRate(const Settings& settings,
                    const std::vector<std::string>& components = {"A", "B", "C"})
      : m_problem(nullptr, &ListOf) {
    m_ok = AddConfiguration(m_problem, &m_why);
    m_holder = new qzhold::ExternalsHolder<Model>;
    m_ok = m_ok && m_problem.Add("H", m_holder, &m_why) &&
           m_problem.SetComponents("CFG", components, &m_why) &&
           m_problem.SetComponents("H", components, &m_why) &&
           m_problem.SetComponents("H.FLASH", components, &m_why);
    Settings waiting = {{"CFG.RXNSET", "R1"}, {"CFG.NCLS", "1"},       {"CFG.NCONCTYPE", "1"},
                        {"H.RXNS", "R1"},     {"H.PHASES", "Vapor"},   {"H.CONCTYPES", "1"},
                        {"H.CFGS", "1"},      {"H.CLASSES", "1"},      {"H.IRXN", "R1"},
                        {"H.ICFG", "1"},      {"H.IRXNCONCTYPE", "1"}, {"H.FLASH.IRXNCFG", "CFG"}};
    waiting.insert(waiting.end(), settings.begin(), settings.end());
    std::string why;
    for (int round = 0; round < 5 && m_ok && !waiting.empty(); ++round) {
      Settings later;
      for (const Setting& s : waiting)
        if (!m_problem.Set(s.path.c_str(), s.value.c_str(), &why)) later.push_back(s);
      m_ok = m_problem.RunAssignmentStep(&m_why);
      waiting = later;
    }
    for (const Setting& s : waiting) ADD_FAILURE() << "never set: " << s.path << ": " << why;
    EXPECT_TRUE(m_ok) << m_why;
  }

  Model& model() { return m_holder->FLASH; }
  zebexp::Problem& problem() { return m_problem; }
  double Real(const std::string& path) const {
    auto* value = dynamic_cast<QZ_VarParam*>(m_problem.Find(path.c_str()));
    return value != nullptr ? value->CurrentValue().Real() : std::nan("");
  }
  // A value outside the option's list, as a host that does not check it
  // holds it: set in place, after the assignment step.
  void Direct(const std::string& path, const char* text) {
    auto* value = dynamic_cast<QZ_VarParam*>(m_problem.Find(path.c_str()));
    ASSERT_NE(value, nullptr) << path;
    value->SetCurrentValue(YWValue(text));
  }
  // Both views of the walk, checked against each other, and the equations
  // the pattern registered.
  std::vector<qztest::ListedEquation> Equations(zebexp::ConsistencyReport* report = nullptr) {
    const zebexp::ConsistencyReport r = zebexp::CheckConsistency(model(), 0);
    EXPECT_TRUE(r.ok()) << r.Text();
    if (report != nullptr) *report = r;
    return qztest::RegisteredEquations(model(), 0);
  }
  // The steady state, the problem built with the variables `fixed` fixed.
  bool Solve(const std::vector<std::pair<std::string, double>>& fixed) {
    std::string why;
    bool built = m_problem.Build(&why);
    for (const auto& [path, value] : fixed)
      built = built && m_problem.Fix(path.c_str(), value, &why);
    EXPECT_TRUE(built) << why;
    if (!built) return false;
    const zebexp::SolveReport report = zebexp::Solve(m_problem);
    EXPECT_TRUE(report.converged) << report.Text();
    return report.converged;
  }

 private:
  zebexp::Problem m_problem;
  qzhold::ExternalsHolder<Model>* m_holder = nullptr;
  bool m_ok = false;
  std::string m_why;
};

}  // namespace reactions_test
