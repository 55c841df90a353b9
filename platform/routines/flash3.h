// The three-phase flash of the stand-in: a vapour and two liquids, by
// modified Raoult's law f_i = gamma_i(T, x) x_i p_sat,i = y_i P with the
// liquid's activity coefficients (liquid_liquid.h).
//
// The phase amounts minimise Q(b) = sum_k b_k - sum_i z_i ln(sum_k b_k / e_ik)
// over b >= 0 (e_iV = P, e_ik = gamma_ik p_sat,i for a liquid), a convex
// function whose minimum is the three-phase Rachford-Rice solution: with
// f_i = z_i / sum_k (b_k / e_ik) every phase holds x_ik = f_i / e_ik, a
// present phase's fractions sum to 1 and an absent phase's to at most 1
// (the stability condition). The activity coefficients follow the liquids'
// compositions by successive substitution, and where no start settles so
// (near a plait point), by Newton's method from where it stopped. An
// absent phase keeps the fractions f_i / e_ik, which sum to less than 1:
// those of the equilibrium relations written as equations, with the phase
// factor 1 - sum. Where a liquid of another composition would form beside
// the answer, liquid 1 starts again from each member pure and the stable
// answer is kept (first_stable.h).
#pragma once

#include "components.h"
#include "thermo.h"

namespace qzr::thermo {

enum class Rigour {
  kFull,    // two liquids of any composition, liquid 2 told apart below
  kDecant,  // liquid 2 is free water: the table's WATER alone
};

// Which of two liquids is liquid 2 (rigour kFull): the denser one, or the
// one whose key components' mole fractions sum higher.
struct LiquidOrder {
  bool byKeys = false;
  bool key[kListCapacity] = {};
};

// Phase 0 the vapour, 1 and 2 the liquids. Temperature Celsius, pressure
// bar, enthalpies J/mol (ideal mixing, as the phase routines).
struct Flash3 {
  double t = 0.0;
  double p = 0.0;
  double beta[3] = {};
  double x[3][kListCapacity] = {};
  double h[3] = {};
  double Total() const { return beta[0] * h[0] + beta[1] * h[1] + beta[2] * h[2]; }
};

// Each returns kOk or a Failure (call.h): kBadComponents for a member
// without liquid constants, kOutOfRange for a state outside the range,
// kNoSolution when no state meets the given enthalpy, vapour fraction or
// pressure.
int Flash3TP(const Mixture& m, double t, double p, Rigour rigour, const LiquidOrder& order,
             Flash3& out);
int Flash3PH(const Mixture& m, double p, double h, Rigour rigour, const LiquidOrder& order,
             Flash3& out);
int Flash3PV(const Mixture& m, double p, double vf, Rigour rigour, const LiquidOrder& order,
             Flash3& out);
int Flash3TV(const Mixture& m, double t, double vf, Rigour rigour, const LiquidOrder& order,
             Flash3& out);

}  // namespace qzr::thermo
