// What the tests of the held reaction models share: the component list of
// a problem's instance, the configuration CFG as a global structure, and
// the names of a model's registrations.
#pragma once

#include <string>
#include <vector>

#include "common/host_view.h"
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
// structure of that name; false (with `why`) when either is refused.
inline bool AddConfiguration(zebexp::Problem& problem, std::string* why) {
  QZ_ModelType* cfg = VEXRXNCFGFactory();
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

}  // namespace reactions_test
