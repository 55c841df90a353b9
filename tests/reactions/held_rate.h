// What the tests of the kinetic rate models share: a rate model held in
// the test holder H on the configuration CFG of one reaction R1, the
// settings that make its cases, and the readings of its walk.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/host_view.h"
#include "common/token_listing.h"
#include "held_problem.h"
#include "holder/externals_holder.h"
#include "reactions/reaction_types.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

namespace reactions_test {

// A user's setting: a path below the problem ("CFG....", "H....") and its
// value as text; a value starting with '!' is set in place, as a host that
// does not check an option's list holds it. An optional setting names a
// target that exists only on some paths.
struct Setting {
  std::string path;
  std::string value;
  bool optional = false;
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

// What a rate model's holder needs beyond the settings every one takes:
// the components of its problem and the settings of its kind.
template <class Model>
struct HeldRateSetUp {
  static std::vector<std::string> Components() { return {"A", "B", "C"}; }
  static Settings Fixed() { return {}; }
};

// An equilibrium-based rate over the four phases and class 1.
template <>
struct HeldRateSetUp<QZ_EQUILRXNRATE> {
  static std::vector<std::string> Components() { return {"A", "B"}; }
  static Settings Fixed() {
    return {{"CFG.ACTIVEPHASE", "Vapor,Liquid,Liquid1,Liquid2"},
            {"H.PHASES", "Vapor,Liquid,Liquid1,Liquid2"},
            {"H.ICLS", "1"}};
  }
};

// The generalised LHHW rate reads the adsorption model its class's union
// CLSDIST(1) holds for subclass 1.
template <>
struct HeldRateSetUp<QZ_GLHHWRXNRATE> {
  static std::vector<std::string> Components() { return {"A", "B", "C"}; }
  static Settings Fixed() {
    return {{"H.ICLS", "1"},
            {"H.ISUBCLS", "1"},
            {"H.CLSDIST(1).IRXNCFG", "CFG"},
            {"H.CLSDIST(1).ICLS", "1"}};
  }
};

// The adsorption model alone, held as the rate model's class union holds it.
template <>
struct HeldRateSetUp<QZ_GLHHWCLSDIST> {
  static std::vector<std::string> Components() { return {"A", "B", "C"}; }
  static Settings Fixed() {
    return With(HeldRateSetUp<QZ_GLHHWRXNRATE>::Fixed(), {{"H.FLASH.ISUBCLS", "1"}});
  }
};

// The equilibrium constant of a reaction of class "Equil" in the vapour.
template <>
struct HeldRateSetUp<QZ_CALCKEQ> {
  static std::vector<std::string> Components() { return {"A", "B", "C"}; }
  static Settings Fixed() {
    return {{"CFG.ACTIVEPHASE", "Vapor"}, {"CFG.RXNPARAM(\"R1\").RXNCLASS", "Equil"}};
  }
};

// The custom rate of a reaction of class "Custom".
template <>
struct HeldRateSetUp<QZ_CUSTOMRXNRATE> {
  static std::vector<std::string> Components() { return {"A", "B"}; }
  static Settings Fixed() { return {{"CFG.RXNPARAM(\"R1\").RXNCLASS", "Custom"}}; }
};

// The model `Model` (a rate model, or a model a rate model holds) held in
// H (the model H.FLASH) on CFG, one reaction R1 of one class and one
// concentration type, the phase "Vapor" and the configuration model
// IRXNCFGMODEL(1); CFG, H and H.FLASH over
// `components` (the model's own list when none is given). The settings
// apply in rounds, each followed by the assignment step: a setting of an
// element that a step makes (an element of a union array, an adsorption
// term) waits for that step.
template <class Model>
class HeldRate : public HeldProblem {
 public:
  using Holder = qzhold::ExternalsHolder<Model>;

  explicit HeldRate(const Settings& settings, std::vector<std::string> components = {}) {
    if (components.empty()) components = HeldRateSetUp<Model>::Components();
    m_ok = AddConfiguration(m_problem, &m_why);
    m_holder = new Holder;
    m_ok = m_ok && m_problem.Add("H", m_holder, &m_why) &&
           m_problem.SetComponents("CFG", components, &m_why) &&
           m_problem.SetComponents("H", components, &m_why) &&
           m_problem.SetComponents("H.FLASH", components, &m_why);
    Settings waiting = {{"CFG.RXNSET", "R1"}, {"CFG.NCLS", "1"},       {"CFG.NCONCTYPE", "1"},
                        {"H.RXNS", "R1"},     {"H.PHASES", "Vapor"},   {"H.CONCTYPES", "1"},
                        {"H.CFGS", "1"},      {"H.CLASSES", "1"},      {"H.IRXN", "R1"},
                        {"H.ICFG", "1"},      {"H.IRXNCONCTYPE", "1"}, {"H.FLASH.IRXNCFG", "CFG"}};
    waiting = With(With(waiting, HeldRateSetUp<Model>::Fixed()), settings);
    std::string why;
    for (int round = 0; round < 5 && m_ok && !waiting.empty(); ++round) {
      Settings later;
      for (const Setting& s : waiting)
        if (!ApplySetting(m_problem, s.path, s.value, &why)) later.push_back(s);
      m_ok = m_problem.RunAssignmentStep(&m_why);
      waiting = later;
    }
    for (const Setting& s : waiting)
      if (!s.optional) ADD_FAILURE() << "never set: " << s.path << ": " << why;
    EXPECT_TRUE(m_ok) << m_why;
  }

  Model& model() { return m_holder->FLASH; }
  Holder& holder() { return *m_holder; }
  bool Logical(const std::string& path) {
    auto* value = dynamic_cast<QZ_LOGICALPARAMETER*>(m_problem.Find(path.c_str()));
    EXPECT_NE(value, nullptr) << path;
    return value != nullptr && value->v();
  }
  // A value outside the option's list, as a host that does not check it
  // holds it: set in place, after the assignment step.
  void Direct(const std::string& path, const char* text) {
    auto* value = dynamic_cast<QZ_VarParam*>(m_problem.Find(path.c_str()));
    ASSERT_NE(value, nullptr) << path;
    value->SetCurrentValue(YWValue(text));
  }
  // One more pass of the model's assignments, alone in the assignment log.
  long Reassign() {
    zebexp::AssignmentLog::Get().Clear();
    return model().ExecuteAssignments(1, 0);
  }
  // The assignment step again (the values set since take part), then the
  // build.
  bool Build() { return m_ok && m_problem.Reassign(&m_why) && m_problem.Build(&m_why); }
  // Both views of the walk of `m`, checked against each other, and the
  // equations the pattern registered.
  static std::vector<qztest::ListedEquation> EquationsOf(
      QZ_ModelType& m, zebexp::ConsistencyReport* report = nullptr) {
    return CheckedEquations(m, report);
  }
  std::vector<qztest::ListedEquation> Equations(zebexp::ConsistencyReport* report = nullptr) {
    return CheckedEquations(model(), report);
  }
  // The problem built with the variables `fixed` fixed at those values.
  bool Fix(const std::vector<std::pair<std::string, double>>& fixed) {
    bool built = m_problem.Build(&m_why);
    for (const auto& [path, value] : fixed)
      built = built && m_problem.Fix(path.c_str(), value, &m_why);
    EXPECT_TRUE(built) << m_why;
    return built;
  }
  // The steady state, the problem built with the variables `fixed` fixed.
  bool Solve(const std::vector<std::pair<std::string, double>>& fixed) {
    if (!Fix(fixed)) return false;
    const zebexp::SolveReport report = zebexp::Solve(m_problem);
    EXPECT_TRUE(report.converged) << report.Text();
    return report.converged;
  }

 private:
  Holder* m_holder = nullptr;
  bool m_ok = false;
};

}  // namespace reactions_test
