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

#include "solver/flash_answer.h"
#include "solver/flash_members.h"
#include "solver/initialise.h"
#include "solver/steps.h"

namespace zebexp {

using namespace flash;

namespace detail {

namespace {

// A liquid is present where its fraction is above kAbsent and not below what
// its fractions lack of 1 (a smoothed basis keeps an absent one a little
// above 0), as the stability check reads it.
bool Present(InitialiseStep& step, const Members& m, Role fraction, Role factor) {
  const Member* f = Find(m, fraction);
  const Member* g = Find(m, factor);
  if (f == nullptr) return false;
  const double lf = step.value(*f, 0);
  return lf > kAbsent && !(g != nullptr && step.value(*g, 0) > lf);
}

// The element's key components: its own LIQIDMETHOD's, or, of a holder
// whose liquids its element binds (a stream's X1 and X2, its ports'), the
// rule of the element it holds; empty for the density rule.
std::vector<std::string> KeysOf(InitialiseStep& step, const std::string& owner) {
  if (step.problem.Find((owner + ".LIQIDMETHOD").c_str()) != nullptr)
    return step.keyComponents(owner);
  // The element of the same holder that has a rule (a stream's flash
  // element, whose liquids the stream and its ports bind).
  const std::string root = owner.substr(0, owner.find('.')) + ".";
  for (const auto& entry : step.elements())
    if (entry.first.compare(0, root.size(), root) == 0 &&
        step.problem.Find((entry.first + ".LIQIDMETHOD").c_str()) != nullptr)
      return step.keyComponents(entry.first);
  return {};
}

// Whether the element's own relation names its liquids: two liquids
// without a vapour, X2 = K X1, K from the element's equations (a user's
// correlation) and no routine.
bool NamedByRelation(InitialiseStep& step, const Members& m) {
  const Member* k = Find(m, kRatio);
  if (k == nullptr || Find(m, kVapour) != nullptr) return false;
  for (int col : k->column)
    if (col >= 0 && step.routineRow(col) >= 0) return false;
  return true;
}

// Whether the element's liquids stand the wrong way round.
bool Swapped(InitialiseStep& step, const std::string& owner, const Members& m) {
  const Member* x1 = Find(m, kLiquid1);
  const Member* x2 = Find(m, kLiquid2);
  if (x1 == nullptr || x2 == nullptr || x1->index != x2->index) return false;
  const std::vector<std::string> keys = KeysOf(step, owner);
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
  auto density = [&](const Density& liquid) {
    const Member* rho = Find(m, liquid.mass);
    if (rho != nullptr) return step.value(*rho, 0);
    const Member* r = Find(m, liquid.molar);
    const Member* w = Find(m, liquid.molarMass);
    return r != nullptr && w != nullptr ? step.value(*r, 0) * step.value(*w, 0) : kNaN;
  };
  const double rho1 = density(kDensity1);
  const double rho2 = density(kDensity2);
  return rho1 > 0.0 && rho2 > 0.0 && rho1 > rho2;
}

}  // namespace

std::vector<std::string> MislabelledLiquids(SteadyStateSystem& system) {
  // Without an element of two liquids there is nothing to label (the
  // layout the stability check read says so).
  const CompiledSystem& c = SystemAccess::Of(system).C();
  if (c.flashLayout != nullptr && !c.flashLayout->twoLiquids) return {};
  InitialiseStep step(system);
  step.ReadLayout();
  std::vector<std::string> wrong;
  for (const auto& [owner, m] : step.elements()) {
    // Free water is a liquid of its own form, not a label.
    if (Find(m, kWaterRatio2) != nullptr || Find(m, kWaterRatioLiquid) != nullptr) continue;
    if (Present(step, m, kLiquid1Fraction, kLiquid1Factor) &&
        Present(step, m, kLiquid2Fraction, kLiquid2Factor) && !NamedByRelation(step, m) &&
        Swapped(step, owner, m))
      wrong.push_back(owner);
  }
  return wrong;
}

void RelabelLiquids(SteadyStateSystem& system, const std::vector<std::string>& elements) {
  if (elements.empty()) return;
  InitialiseStep step(system);
  step.ReadLayout();
  std::vector<char> placed(static_cast<std::size_t>(step.c.n), 0);
  for (const std::string& owner : elements) {
    const auto it = step.elements().find(owner);
    if (it == step.elements().end()) continue;
    const Members& m = it->second;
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
  }
  step.s.Flush();
  step.StartAround(elements, placed);
}

}  // namespace detail

}  // namespace zebexp
