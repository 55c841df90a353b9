// The labels of a converged answer's two liquids: the element's rule
// (LIQIDMETHOD) names them, never the start. Liquid 2 is the denser
// ("Density"), or the one whose key components sum higher ("Key
// components" with at least one key), as the procedure basis and the
// initialisation's split tell them apart.

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "solver/initialise.h"
#include "solver/steps.h"

namespace zebexp {

namespace detail {

namespace {

using Members = std::map<std::string, Member>;

// The members that come in a pair, one of each liquid: swapped together.
constexpr std::pair<const char*, const char*> kLiquidPairs[] = {
    {"X1", "X2"},       {"LF1", "LF2"},       {"L1FACTOR", "L2FACTOR"}, {"K1", "K2"},
    {"LOCK1", "LOCK2"}, {"RHOML1", "RHOML2"}, {"RHOL1", "RHOL2"},       {"MWL1", "MWL2"},
};

const Member* Find(const Members& members, const char* name) {
  const auto it = members.find(name);
  return it == members.end() || it->second.column.empty() ? nullptr : &it->second;
}

// A liquid is present where its fraction is above 1e-7 and not below what
// its fractions lack of 1 (a smoothed basis keeps an absent one a little
// above 0), as the stability check reads it.
bool Present(InitialiseStep& step, const Members& m, const char* fraction, const char* factor) {
  const Member* f = Find(m, fraction);
  const Member* g = Find(m, factor);
  if (f == nullptr) return false;
  const double lf = step.value(*f, 0);
  return lf > 1e-7 && !(g != nullptr && step.value(*g, 0) > lf);
}

// Whether the element's liquids stand the wrong way round.
bool Swapped(InitialiseStep& step, const std::string& owner, Members& m) {
  const Member* x1 = Find(m, "X1");
  const Member* x2 = Find(m, "X2");
  if (x1 == nullptr || x2 == nullptr || x1->index != x2->index) return false;
  const std::vector<std::string> keys = step.keyComponents(owner);
  if (!keys.empty()) {
    double in1 = 0.0, in2 = 0.0;
    for (std::size_t i = 0; i < x1->index.size(); ++i)
      for (const std::string& key : keys)
        if (x1->index[i] == key) {
          in1 += step.value(*x1, i);
          in2 += step.value(*x2, i);
        }
    return in1 > in2;
  }
  // The densities the answer holds: RHOML, or RHOL times MWL.
  auto density = [&](const char* mass, const char* molar, const char* weight) {
    const Member* rho = Find(m, mass);
    if (rho != nullptr) return step.value(*rho, 0);
    const Member* r = Find(m, molar);
    const Member* w = Find(m, weight);
    return r != nullptr && w != nullptr ? step.value(*r, 0) * step.value(*w, 0) : kNaN;
  };
  const double rho1 = density("RHOML1", "RHOL1", "MWL1");
  const double rho2 = density("RHOML2", "RHOL2", "MWL2");
  return rho1 > 0.0 && rho2 > 0.0 && rho1 > rho2;
}

}  // namespace

std::vector<std::string> RelabelLiquids(SteadyStateSystem& system) {
  InitialiseStep step(system);
  step.ReadLayout();
  std::vector<std::string> relabelled;
  std::vector<char> placed(static_cast<std::size_t>(step.c.n), 0);
  for (auto& [owner, m] : step.owners) {
    // Free water is a liquid of its own form, not a label.
    if (Find(m, "K2W") != nullptr || Find(m, "KLW") != nullptr) continue;
    if (!Present(step, m, "LF1", "L1FACTOR") || !Present(step, m, "LF2", "L2FACTOR") ||
        !Swapped(step, owner, m))
      continue;
    for (const auto& [one, two] : kLiquidPairs) {
      const Member* a = Find(m, one);
      const Member* b = Find(m, two);
      if (a == nullptr || b == nullptr || a->column.size() != b->column.size()) continue;
      for (std::size_t i = 0; i < a->column.size(); ++i) {
        const int ca = a->column[i], cb = b->column[i];
        if (ca < 0 || cb < 0 || placed[static_cast<std::size_t>(ca)]) continue;
        const double va = step.s.x[static_cast<std::size_t>(ca)];
        step.s.Set(ca, step.s.x[static_cast<std::size_t>(cb)]);
        step.s.Set(cb, va);
        placed[static_cast<std::size_t>(ca)] = placed[static_cast<std::size_t>(cb)] = 1;
      }
    }
    relabelled.push_back(owner);
  }
  if (!relabelled.empty()) {
    step.s.Flush();
    step.StartAround(relabelled, placed);
  }
  return relabelled;
}

}  // namespace detail

}  // namespace zebexp
