// The one-answer-at-a-time search of the flashes (thermo.cpp, flash3.cpp):
// a flash settles its liquids' activity coefficients by substitution from a
// start, and which answer it reaches depends on the start. This gives the
// stable one.
#pragma once

#include "call.h"
#include "liquid_liquid.h"
#include "thermo.h"

namespace qzr::thermo {

// `settle(start, answer)` settles the flash from the liquid `start` (kOk or
// a Failure); `distance(answer, every)` is the least tangent-plane distance
// a trial phase reaches against the answer: with `every` of any phase, a
// liquid the flash cannot hold too, otherwise of the phases it can add.
// Starts: `first`, then each member of m present pure, in list order. The
// first answer stable against every phase is kept; where a phase the flash
// cannot hold would form beside every answer, the first stable against the
// phases it can add; with none, the one `better(a, b)` prefers. When no
// start settles, the failure of the first.
template <class Answer, class Settle, class Distance, class Better>
int FirstStable(const Mixture& m, const double* first, Answer& out, Settle settle,
                Distance distance, Better better) {
  auto stable = [&](const Answer& a, bool every) {
    return !(distance(a, every) < -kUnstableDistance);
  };
  const int failure = settle(first, out);
  if (failure == kOk && stable(out, true)) return kOk;
  bool settled = failure == kOk;
  bool found = settled && stable(out, false);
  Answer addable = out;  // the first stable against the phases it can add
  Answer best = out;
  for (int k = 0; k < m.n; ++k) {
    if (!(m.z[k] > 0.0)) continue;
    double pure[kListCapacity] = {};
    pure[k] = 1.0;
    Answer trial;
    if (settle(pure, trial) != kOk) continue;
    if (stable(trial, true)) {
      out = trial;
      return kOk;
    }
    if (!found && stable(trial, false)) {
      addable = trial;
      found = true;
    }
    if (!settled || better(trial, best)) best = trial;
    settled = true;
  }
  if (!settled) return failure;
  out = found ? addable : best;
  return kOk;
}

}  // namespace qzr::thermo
