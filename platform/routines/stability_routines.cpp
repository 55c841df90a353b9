// The liquid-liquid stability test of DAZedeDor's three-phase and
// liquid-liquid parameter routines (computing.def): the locks they answer
// beside their parameter set.
//
// The models' equilibrium relations carry the locks as factors. The
// three-phase flash (vapour and two liquids) writes, per component,
//   y_i = EFF1_i (1 + LOCK1) K_i(T, P, X1) x1_i,
//   y_i = EFF2_i (1 + LOCK2) K_i(T, P, X2) x2_i,
// and the liquid-liquid model
//   x2_i (1 + LOCK2) = (1 + LOCK1) EFF_i K_i x1_i;
// each liquid's phase factor is what its fractions lack of 1, held at 0
// for a present liquid. LOCK1 0, LOCK2 0 leave both relations as they are:
// both liquids stand, and the equations split the liquid. LOCK1 0, LOCK2 1
// keep liquid 2 out: its fractions must be half those the relation gives
// liquid 1 (x2 = x1 / 2, K then equal in both), so they sum to 1/2, its
// phase factor is 1/2 and its fraction LF2 0. (LOCK1 1 would do the same to
// liquid 1; no answer gives it.)
//
// Which of the two the routine answers follows the tangent-plane test
// (liquid_liquid.h) of the liquid at the state the routine is given: the
// liquids together, LF1 X1 + LF2 X2 (each normalised, a fraction below 0
// counting as 0, a liquid fraction of at most 1e-12 or at most what the
// liquid's fractions lack of 1 as well), or X1 when neither liquid counts.
// A liquid that
// splits (unstable) gets the locks (0, 0); a stable one (0, 1), with
// liquid 1 the one liquid; a vapour alone whose drop X2 lies apart from
// X1 (two liquids would form) gets (0, 0). At a converged split the liquids together lie
// inside the two-liquid region, so the answer holds there; at a converged
// single liquid they are liquid 1 itself.
#include <algorithm>
#include <cmath>

#include "components.h"
#include "computing.h"
#include "liquid_liquid.h"
#include "thermo.h"

namespace qzr::routines {

// The liquid fraction at or below which a liquid counts as absent. The
// phase fractions sum to 1: an all-vapour answer reached from a
// neighbouring one carries LF1 and LF2 of a few units in the last place
// of 1 (1 - VF of 1.1e-16, 6.5e-19), and Newton's steps move them by as
// much. Weighed by such fractions, the liquids together are whatever the
// rounding mixes (the organic liquid with a part in a hundred or in one of
// the watery one, which splits, or without, which does not): the locks
// would flip between neighbouring points of one state, and with LOCK2 the
// factor 1 + LOCK2 of liquid 2's equilibrium, so that no step along
// Newton's direction reduces the residuals. Far below any liquid a flash
// reports, far above the rounding.
constexpr double kNegligibleLiquid = 1e-12;

// How far a vapour's two drops' fractions (normalised) lie apart where
// they are two liquids: far above what a Newton step leaves of X2 = X1 / 2,
// far below two liquids' difference.
constexpr double kApartDrops = 1e-6;

int LiquidStabilityLocks(const Call& call, int firstFraction) {
  const ComponentList* list = FindList(call.listId);
  if (list == nullptr || list->unknown > 0) return kBadComponents;
  const int n = list->count;
  const double t = call.in[0].Real(0);
  if (int bad = thermo::CheckTemperature(nullptr, t)) return bad;
  if (call.in[2].count != n || call.in[3].count != n) return kBadComponents;
  double x[2][kListCapacity];
  double sums[2] = {0.0, 0.0};
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < n; ++i) {
      x[k][i] = call.in[2 + k].Real(i);
      if (!std::isfinite(x[k][i])) return kOutOfRange;
      if (x[k][i] > 0.0) sums[k] += x[k][i];
    }
  }
  double lf[2];
  for (int k = 0; k < 2; ++k) {
    lf[k] = call.in[firstFraction + k].Real(0);
    if (!std::isfinite(lf[k])) return kOutOfRange;
    // A liquid whose fractions have none above 0 holds nothing to test,
    // and neither does a liquid fraction within the rounding of the phase
    // fractions' sum, 1 (kNegligibleLiquid), nor one at most what the
    // liquid's fractions lack of 1 (its phase factor): an absent liquid of
    // the smoothed complementarity, whose fraction is FLASHSMOOTHTOL / 4
    // over its factor (some 1e-12 at factor 1e-3 and FLASHSMOOTHTOL 1e-14
    // just beyond a dew point), would else be tested as the one liquid
    // there, and its incipient fractions, stable alone, would flip LOCK2
    // (keeping it out, so its factor grows and its fraction falls below
    // kNegligibleLiquid, where the other liquid's test flips it back).
    lf[k] = lf[k] > kNegligibleLiquid && sums[k] > 0.0 && lf[k] > 1.0 - sums[k] ? lf[k] : 0.0;
  }
  // A vapour alone: its drops, X1 and X2, are the liquids that would form.
  // Where X2 is a drop of its own (its fractions normalised apart from
  // X1's, as the hexane-rich and the watery drop of n-hexane and water),
  // both stand as the relations give them, each factor what its drop lacks
  // of 1, as the three-phase flash answers them (a liquid 2 halved by the
  // lock would lack more). Only a liquid 2 at X1's composition is kept out.
  bool apart = false;
  if (!(lf[0] + lf[1] > 0.0)) {
    lf[0] = 1.0;
    lf[1] = 0.0;
    if (sums[0] > 0.0 && sums[1] > 0.0)
      for (int i = 0; i < n; ++i)
        if (std::fabs(std::max(x[0][i], 0.0) / sums[0] - std::max(x[1][i], 0.0) / sums[1]) >
            kApartDrops)
          apart = true;
  }
  double liquid[kListCapacity];
  for (int i = 0; i < n; ++i) {
    liquid[i] = 0.0;
    for (int k = 0; k < 2; ++k)
      if (lf[k] > 0.0 && x[k][i] > 0.0) liquid[i] += lf[k] * x[k][i] / sums[k];
  }
  const thermo::LiquidStability test =
      thermo::TestLiquidStability(n, list->members, liquid, t + thermo::kKelvin);
  call.out[1].SetReal(0, 0.0);                                // LOCK1
  call.out[2].SetReal(0, test.stable && !apart ? 1.0 : 0.0);  // LOCK2
  return kOk;
}

}  // namespace qzr::routines
