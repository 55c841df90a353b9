// The three-phase flash's phase amounts at given phase coefficients
// (flash3.h: the amounts b minimise the convex Q(b) = sum_k b_k - sum_i z_i
// ln(sum_k b_k / e_ik) over b >= 0), and the small linear solve it and
// the flash's Newton steps share.
#pragma once

#include "components.h"
#include "thermo.h"

namespace qzr::thermo {

inline constexpr int kPhases = 3;

// r[k][i] = 1 / e_ik; 0 where component i cannot enter phase k.
struct Inverse {
  double r[kPhases][kListCapacity];
};

// Solves A d = b for s unknowns by elimination with partial pivoting: `a`
// holds A's rows, each followed by its entry of b (s rows of s + 1, worked
// on in place); false when A is singular to rounding.
bool Eliminate(int s, double* a, double* d);
// Solves H d = -g (s unknowns, at most 3); false when H is singular to
// rounding.
bool SolveNewton(int s, double H[3][3], const double* g, double* d);

// Each face's (set of phases present, bit k: phase k) last minimum.
using FaceMinima = double[1u << kPhases][kPhases];

// The amounts that minimise Q over b >= 0: the face with fewest phases
// whose minimum is optimal; where rounding leaves none so, the least
// minimum among the faces, on a tie the face with fewer phases. Only the
// phases of `allowed` (bit k: phase k) may be present. `faces`, where
// given, holds each face's last minimum (amounts all 0 where none was
// found), each face's start and its record (a face not tried keeps its
// own).
bool Amounts(const Mixture& m, const Inverse& e, double* beta, unsigned allowed = 7u,
             FaceMinima* faces = nullptr);

}  // namespace qzr::thermo
