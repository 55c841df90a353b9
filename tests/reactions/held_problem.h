// What the tests of the held reaction models share: the component list of
// a problem's instance, the configuration CFG as a global structure, and
// the names of a model's registrations.
#pragma once

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "common/host_view.h"
#include "common/token_listing.h"
#include "common/type_table.h"
#include "quorlith/generic.h"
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
  const bool added = problem.Add("CFG", cfg, why) &&
                     problem.GetSimulation().AddGlobalStructure("CFG", cfg);
  cfg->Release();
  return added;
}

// "NAME (group g)", "IF ..." and the like of each registration in order,
// and a "views differ" line when the two views disagree.
inline std::vector<std::string> Statements(QZ_ModelType& model) {
  std::vector<std::string> out;
  for (const std::string& line : qztest::Equations(model))
    out.push_back(line.substr(0, line.find(':')));
  return out;
}

// Settings in order, each a path and a value: {"build", ""} builds the
// problem so far (paths into arrays exist once it is built over the sets
// they follow); a value starting with '!' is set in place, as a host that
// does not check an option's list holds it. False, with `why`, at the first
// that is refused; `built` false when a build failed.
inline bool ApplySettings(zebexp::Problem& problem,
                          const std::vector<std::pair<std::string, std::string>>& settings,
                          bool& built, std::string* why) {
  built = true;
  for (const auto& [path, value] : settings) {
    if (path == "build") {
      built = built && problem.Build(why);
    } else if (!value.empty() && value[0] == '!') {
      auto* option = dynamic_cast<QZ_VarParam*>(problem.Find(path.c_str()));
      if (option == nullptr) {
        *why = "no option " + path;
        return false;
      }
      option->SetCurrentValue(YWValue(value.c_str() + 1));
    } else if (!problem.Set(path.c_str(), value.c_str(), why)) {
      return false;
    }
  }
  return true;
}

// "NAME GROUP" of every registered equation, in order.
inline std::vector<std::string> NamesAndGroups(const std::vector<qztest::ListedEquation>& equations) {
  std::vector<std::string> out;
  for (const qztest::ListedEquation& e : equations)
    out.push_back(e.name + " " + std::to_string(e.group));
  return out;
}

// The listing line of the first equation of that name, or "(no NAME)".
inline std::string Line(const std::vector<qztest::ListedEquation>& equations,
                        const std::string& name) {
  for (const qztest::ListedEquation& e : equations)
    if (e.name == name) return qztest::ListingText(e);
  return "(no " + name + ")";
}

}  // namespace reactions_test
