#include "phase_amounts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qzr::thermo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Q at the amounts b, or NaN where a component with z > 0 finds no room.
double Objective(const Mixture& m, const Inverse& e, const double* b) {
  double q = b[0] + b[1] + b[2];
  for (int i = 0; i < m.n; ++i) {
    if (!(m.z[i] > 0.0)) continue;
    const double s = b[0] * e.r[0][i] + b[1] * e.r[1][i] + b[2] * e.r[2][i];
    if (!(s > 0.0)) return kNaN;
    q -= m.z[i] * std::log(s);
  }
  return q;
}

// The minimum of Q with the phases of `set` (bit k: phase k) present and
// the others 0: false when Q has none there with every present amount
// above 0. From equal amounts, or from `start` (the face's minimum at
// nearby coefficients, every present amount above 0) where Q is defined
// there: Q is convex, its minimum on the face one, and Newton from near it
// takes a step or two where from equal amounts it takes several.
bool MinimiseOnFace(const Mixture& m, const Inverse& e, unsigned set, double* b, double& q,
                    const double* start = nullptr) {
  int idx[kPhases];
  int s = 0;
  for (int k = 0; k < kPhases; ++k) {
    b[k] = 0.0;
    if (set & (1u << k)) idx[s++] = k;
  }
  bool warm = start != nullptr;
  for (int j = 0; j < s && warm; ++j) warm = start[idx[j]] > 0.0;
  if (warm) {
    for (int j = 0; j < s; ++j) b[idx[j]] = start[idx[j]];
    q = Objective(m, e, b);
    warm = !std::isnan(q);
  }
  if (!warm) {
    for (int j = 0; j < s; ++j) b[idx[j]] = 1.0 / s;
    q = Objective(m, e, b);
  }
  if (std::isnan(q)) return false;
  double g[3];
  for (int step = 0; step < 200; ++step) {
    double H[3][3] = {};
    for (int j = 0; j < s; ++j) g[j] = 1.0;
    for (int i = 0; i < m.n; ++i) {
      if (!(m.z[i] > 0.0)) continue;
      const double si = b[0] * e.r[0][i] + b[1] * e.r[1][i] + b[2] * e.r[2][i];
      double w[3];
      for (int j = 0; j < s; ++j) w[j] = e.r[idx[j]][i] / si;
      for (int j = 0; j < s; ++j) {
        g[j] -= m.z[i] * w[j];
        for (int l = 0; l < s; ++l) H[j][l] += m.z[i] * w[j] * w[l];
      }
    }
    double gmax = 0.0;
    for (int j = 0; j < s; ++j) gmax = std::max(gmax, std::fabs(g[j]));
    if (gmax < 1e-14) break;
    double d[3];
    if (!SolveNewton(s, H, g, d)) return false;
    double trial[kPhases];
    double length = 1.0;
    bool moved = false;
    // Near the minimum Q changes by less than its rounding (its terms are
    // of order 1 whatever Q's own size): there the full Newton step, which
    // converges quadratically, is taken without asking Q to fall.
    double longest = 0.0;
    for (int j = 0; j < s; ++j) longest = std::max(longest, std::fabs(d[j]));
    const bool close = gmax < 1e-6 && longest < 1e-3;
    for (int halving = 0; halving < 60 && !moved; ++halving, length *= 0.5) {
      std::copy(b, b + kPhases, trial);
      for (int j = 0; j < s; ++j) trial[idx[j]] += length * d[j];
      const double v = Objective(m, e, trial);
      if (!std::isnan(v) && (v <= q + 1e-15 * std::max(1.0, std::fabs(q)) || close)) {
        moved = true;
        std::copy(trial, trial + kPhases, b);
        q = v;
      }
    }
    if (!moved) break;
  }
  for (int j = 0; j < s; ++j) {
    if (!(b[idx[j]] > 0.0) || std::fabs(g[j]) > 1e-9) return false;
  }
  return true;
}

// Whether a face's minimum b is Q's minimum over b >= 0: no absent phase
// k would lower Q, dQ/db_k = 1 - sum_i z_i r_ki / s_i >= 0, that is its
// fractions sum to at most 1 (Q is convex, so this first-order condition
// suffices). Decided on the gradient, not on Q itself: a trace phase of
// amount b lowers Q only by about b^2, below Q's rounding where b is below
// about 1e-6, but its absent form's fractions sum to 1 + O(b).
bool Optimal(const Mixture& m, const Inverse& e, unsigned set, const double* b) {
  for (int k = 0; k < kPhases; ++k) {
    if (set & (1u << k)) continue;
    double sum = 0.0;
    for (int i = 0; i < m.n; ++i) {
      if (!(m.z[i] > 0.0)) continue;
      sum += m.z[i] * e.r[k][i] / (b[0] * e.r[0][i] + b[1] * e.r[1][i] + b[2] * e.r[2][i]);
    }
    if (sum > 1.0 + 1e-12) return false;
  }
  return true;
}

}  // namespace

namespace {

// Eliminate's steps, for a count of unknowns known when compiled (the phase
// amounts' Newton steps solve for 1 to 3 at every substitution of the
// three-phase flash) or given: the same operations in the same order.
template <int kFixed>
bool EliminateRows(int given, double* a, double* d) {
  const int s = kFixed > 0 ? kFixed : given;
  const int w = s + 1;
  double scale = 0.0;
  for (int j = 0; j < s; ++j)
    for (int l = 0; l < s; ++l) scale = std::max(scale, std::fabs(a[j * w + l]));
  if (!(scale > 0.0)) return false;
  for (int c = 0; c < s; ++c) {
    int pivot = c;
    for (int j = c + 1; j < s; ++j)
      if (std::fabs(a[j * w + c]) > std::fabs(a[pivot * w + c])) pivot = j;
    if (std::fabs(a[pivot * w + c]) < 1e-12 * scale) return false;
    for (int l = 0; l <= s; ++l) std::swap(a[c * w + l], a[pivot * w + l]);
    for (int j = c + 1; j < s; ++j) {
      const double f = a[j * w + c] / a[c * w + c];
      for (int l = c; l <= s; ++l) a[j * w + l] -= f * a[c * w + l];
    }
  }
  for (int c = s - 1; c >= 0; --c) {
    double v = a[c * w + s];
    for (int l = c + 1; l < s; ++l) v -= a[c * w + l] * d[l];
    d[c] = v / a[c * w + c];
  }
  return true;
}

}  // namespace

bool Eliminate(int s, double* a, double* d) {
  switch (s) {
    case 1:
      return EliminateRows<1>(s, a, d);
    case 2:
      return EliminateRows<2>(s, a, d);
    case 3:
      return EliminateRows<3>(s, a, d);
    default:
      return EliminateRows<0>(s, a, d);
  }
}

bool SolveNewton(int s, double H[3][3], const double* g, double* d) {
  double a[3 * 4];
  for (int j = 0; j < s; ++j) {
    for (int l = 0; l < s; ++l) a[j * (s + 1) + l] = H[j][l];
    a[j * (s + 1) + s] = -g[j];
  }
  return Eliminate(s, a, d);
}

bool Amounts(const Mixture& m, const Inverse& e, double* beta, unsigned allowed,
             FaceMinima* faces) {
  bool found = false;
  bool optimal = false;
  double best = 0.0;
  for (int count = 1; count <= kPhases; ++count) {
    for (unsigned set = 1; set < (1u << kPhases); ++set) {
      if (__builtin_popcount(set) != count || (set & ~allowed) != 0) continue;
      double b[kPhases];
      double q = 0.0;
      const bool minimum =
          MinimiseOnFace(m, e, set, b, q, faces != nullptr ? (*faces)[set] : nullptr);
      if (faces != nullptr) {
        for (int k = 0; k < kPhases; ++k) (*faces)[set][k] = minimum ? b[k] : 0.0;
      }
      if (!minimum) continue;
      const bool kkt = Optimal(m, e, set, b);
      if (optimal && !kkt) continue;
      if (!found || (kkt && !optimal) || q < best - 1e-13 * std::max(1.0, std::fabs(best))) {
        found = true;
        optimal = kkt;
        best = q;
        std::copy(b, b + kPhases, beta);
      }
    }
    // An optimal face's minimum is Q's over b >= 0 (Q is convex): a face
    // of more phases falls below it by no more than rounding (the
    // optimality test's 1e-12 leaves some 1e-24 of Q), never by the
    // margin that would take its place.
    if (optimal) break;
  }
  return found;
}

}  // namespace qzr::thermo
