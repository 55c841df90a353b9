// The search for the condition a fixed vapour fraction asks for: the T
// (or P) of an element whose vapour fraction is fixed while that one of
// its conditions is free, where the split at its K-values gives it.

#include <cmath>
#include <functional>
#include <string>

#include "solver/flash_members.h"
#include "solver/flash_split.h"
#include "solver/initialise.h"

namespace zebexp {

using namespace flash;
using detail::MonotoneRoot;

// The vapour fraction an element fixes while its T or P is free: VF
// known, or VFR known where VF and VFACTOR are free (VFR = VF - VFACTOR
// + the liquids' factor term, VF itself wherever the fraction lies in
// [0, 1]); false outside [0, 1].
bool InitialiseStep::fixedSplit(Members& members, double& target) {
  const Member& vf = Of(members, kVapourFraction);
  if (isKnown(vf)) {
    target = value(vf, 0);
  } else if (isOpen(vf) && Has(members, kVapourFractionAsked) &&
             isKnown(Of(members, kVapourFractionAsked)) &&
             (!Has(members, kVapourFactor) || isOpen(Of(members, kVapourFactor)))) {
    target = value(Of(members, kVapourFractionAsked), 0);
  } else {
    return false;
  }
  return target >= 0.0 && target <= 1.0;
}

// The element's free one of T and P (the other known): T, or P where T
// is known; null when neither or both are free.
const Member* InitialiseStep::freeCondition(Members& members) {
  const Member& t = Of(members, kTemperature);
  const Member& p = Of(members, kPressure);
  const bool byT = isOpen(t) && isKnown(p) && t.column.size() == 1;
  const bool byP = isOpen(p) && isKnown(t) && p.column.size() == 1;
  return byT ? &t : byP ? &p : nullptr;
}

// The temperature (or pressure) at which the element's extended vapour
// fraction, `extended` at the trial values, takes `target`: it rises
// with T through the K-values, and falls with P, searched on ln P. From
// the unknown's value, by steps of `step` (kelvin, or ln P). The unknown
// at the root (a trial value, not yet known); false, the unknown moved,
// when no trial brackets the root.
bool InitialiseStep::searchCondition(const Member& u, bool byT, double target, double step,
                                     const std::function<bool(double&)>& extended) {
  const std::size_t col = static_cast<std::size_t>(u.column[0]);
  const CompiledSystem::Bounds& b = c.BoundsOf(col);
  double lower = b.lower, upper = b.upper, start = s.x[col];
  if (!byT) {
    lower = b.lower > 0.0 ? std::log(b.lower) : -kInfinity;
    upper = b.upper > 0.0 ? std::log(b.upper) : -kInfinity;
    start = start > 0.0 ? std::log(start) : 0.0;
  }
  auto trial = [&](double w, double& f) {
    put(u, 0, byT ? w : std::exp(w));
    double e = 0.0;
    if (!extended(e)) return false;
    f = e - target;
    return true;
  };
  double root = 0.0;
  if (!MonotoneRoot(trial, start, step, byT, lower, upper, root)) return false;
  put(u, 0, byT ? root : std::exp(root));
  return true;
}

// The condition a search found, as a split's report names it: "T 350, ".
std::string InitialiseStep::conditionText(bool byT, double value) {
  return std::string(Name(byT ? kTemperature : kPressure)) + " " + Short(value) + ", ";
}

}  // namespace zebexp
