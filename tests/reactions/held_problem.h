// What the tests of the held reaction models share: the component list of
// a problem's instance, the configuration CFG as a global structure, a
// problem's values read by path, settings applied as a user gives them,
// and the names of a model's registrations.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "common/host_view.h"
#include "common/token_listing.h"
#include "common/type_table.h"
#include "quorlith/generic.h"
#include "zebexp/consistency.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"

namespace reactions_test {

inline QZ_COMPONENTLISTNAME* ListOf(QZ_ModelType& object) {
  if (auto* s = dynamic_cast<QZ_GENERICSTRUCTURE*>(&object)) return &s->ComponentList;
  if (auto* m = dynamic_cast<QZ_GENERICMODEL*>(&object)) return &m->ComponentList;
  return nullptr;
}

// A reaction configuration added as the instance CFG and as the global
// structure of that name; false (with `why`) when either is refused. The
// factory gives null when the host gives no block: std::bad_alloc, as the
// host reports a failed allocation.
inline bool AddConfiguration(zebexp::Problem& problem, std::string* why) {
  QZ_ModelType* cfg = VEXRXNCFGFactory();
  if (cfg == nullptr) throw std::bad_alloc();
  cfg->AddRef();  // kept for the global structure while the problem takes its own
  const bool added =
      problem.Add("CFG", cfg, why) && problem.GetSimulation().AddGlobalStructure("CFG", cfg);
  cfg->Release();
  return added;
}

// The last `n` members `c` registered (all when it registered fewer).
inline qztest::Lines LastMembers(const QZ_Container& c, std::size_t n) {
  qztest::Lines members = qztest::Members(c);
  if (members.size() > n) members.erase(members.begin(), members.end() - static_cast<long>(n));
  return members;
}

// "NAME (group g)", "IF ..." and the like of each registration in order,
// and a "views differ" line when the two views disagree.
inline std::vector<std::string> Statements(QZ_ModelType& model) {
  std::vector<std::string> out;
  for (const std::string& line : qztest::Equations(model))
    out.push_back(line.substr(0, line.find(':')));
  return out;
}

// One user's setting of `path` to `value`; a value starting with '!' is set
// in place, as a host that does not check an option's list holds it. False,
// with `why`, when it is refused or its target does not exist (yet).
inline bool ApplySetting(zebexp::Problem& problem, const std::string& path,
                         const std::string& value, std::string* why) {
  if (value.empty() || value[0] != '!') return problem.Set(path.c_str(), value.c_str(), why);
  auto* option = dynamic_cast<QZ_VarParam*>(problem.Find(path.c_str()));
  if (option == nullptr) {
    *why = "no option " + path;
    return false;
  }
  option->SetCurrentValue(YWValue(value.c_str() + 1));
  return true;
}

// The problem of a held model's test, over the components' lists ListOf
// reads: its values read by path, and the reason of its last refusal.
class HeldProblem {
 public:
  HeldProblem() : m_problem(nullptr, &ListOf) {}
  HeldProblem(const HeldProblem&) = delete;
  HeldProblem& operator=(const HeldProblem&) = delete;

  zebexp::Problem& problem() { return m_problem; }
  const std::string& why() const { return m_why; }
  // The current value at `path` as a real; NaN when there is no value.
  double Real(const std::string& path) const {
    auto* value = dynamic_cast<QZ_VarParam*>(m_problem.Find(path.c_str()));
    return value != nullptr ? value->CurrentValue().Real() : std::nan("");
  }
  // The current value at `path` as text; "(none)" when there is no value.
  std::string Text(const std::string& path) const {
    auto* value = dynamic_cast<QZ_VarParam*>(m_problem.Find(path.c_str()));
    return value != nullptr ? value->CurrentValue().String() : "(none)";
  }
  // The renderer's name of an operand it cannot reach from the model it
  // lists (an element of the configuration's arrays): its address.
  std::string Address(const std::string& path) const {
    char text[40];
    std::snprintf(text, sizeof text, "<%p>", static_cast<void*>(m_problem.Find(path.c_str())));
    return text;
  }

 protected:
  zebexp::Problem m_problem;
  std::string m_why;
};

// Both views of the walk of `model`, checked against each other, and the
// equations the pattern registered.
inline std::vector<qztest::ListedEquation> CheckedEquations(
    QZ_ModelType& model, zebexp::ConsistencyReport* report = nullptr) {
  const zebexp::ConsistencyReport r = zebexp::CheckConsistency(model, 0);
  EXPECT_TRUE(r.ok()) << r.Text();
  if (report != nullptr) *report = r;
  return qztest::RegisteredEquations(model, 0);
}

// "NAME GROUP" of every registered equation, in order.
inline std::vector<std::string> NamesAndGroups(
    const std::vector<qztest::ListedEquation>& equations) {
  std::vector<std::string> out;
  for (const qztest::ListedEquation& e : equations)
    out.push_back(e.name + " " + std::to_string(e.group));
  return out;
}

// The listing line of each equation, in order.
inline std::vector<std::string> ListingLines(const std::vector<qztest::ListedEquation>& equations) {
  std::vector<std::string> out;
  for (const qztest::ListedEquation& e : equations) out.push_back(qztest::ListingText(e));
  return out;
}

// The operands of the first equation of that name; -1 without one.
inline int Operands(const std::vector<qztest::ListedEquation>& equations, const std::string& name) {
  for (const qztest::ListedEquation& e : equations) {
    if (e.name != name) continue;
    int n = 0;
    for (const auto& t : e.tokens) n += t.kind == qztest::ListedToken::kOperand ? 1 : 0;
    return n;
  }
  return -1;
}

// The listing line of the first equation of that name, or "(no NAME)".
inline std::string Line(const std::vector<qztest::ListedEquation>& equations,
                        const std::string& name) {
  for (const qztest::ListedEquation& e : equations)
    if (e.name == name) return qztest::ListingText(e);
  return "(no " + name + ")";
}

}  // namespace reactions_test
