// The one-answer-at-a-time search of the flashes (thermo.cpp, flash3.cpp):
// a flash settles its liquids' activity coefficients by substitution from a
// start, and which answer it reaches depends on the start. This gives the
// stable one, by the rule the host's reading of a PT form shares
// (zebexp/first_stable.h).
#pragma once

#include "call.h"
#include "liquid_liquid.h"
#include "thermo.h"
#include "zebexp/first_stable.h"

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
  static_assert(kOk == 0, "the shared rule reads 0 as settled");
  auto from = [&](int k, Answer& a) {
    if (k < 0) return settle(first, a);
    double pure[kListCapacity] = {};
    pure[k] = 1.0;
    return settle(pure, a);
  };
  auto stable = [&](const Answer& a, bool every) {
    return !(distance(a, every) < -kUnstableDistance);
  };
  return zebexp::FirstStable(m.n, m.z, out, from, stable, better);
}

}  // namespace qzr::thermo
