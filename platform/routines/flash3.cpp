#include "flash3.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "call.h"
#include "first_stable.h"
#include "liquid_liquid.h"
#include "phase_amounts.h"
#include "remembered.h"
#include "root.h"

namespace qzr::thermo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double Sum(const double* x, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += x[i];
  return s;
}

// The mass density of a liquid of fractions x, kg/m3 (the liquid rule of
// the phase routines: molar volumes M_i / rho_i add).
double MassDensity(const Mixture& m, const double* x) {
  double mass = 0.0;
  double volume = 0.0;
  for (int i = 0; i < m.n; ++i) {
    mass += x[i] * m.c[i]->mw;
    volume += x[i] * LiquidVolume(*m.c[i]);
  }
  return mass / volume;
}

double KeyShare(const Mixture& m, const LiquidOrder& order, const double* x) {
  double s = 0.0;
  for (int i = 0; i < m.n; ++i)
    if (order.key[i]) s += x[i];
  return s / Sum(x, m.n);
}

// The two liquids' labels exchanged: each one's amount, composition and
// enthalpy go together.
void SwapLiquids(Flash3& f, int n) {
  std::swap(f.beta[1], f.beta[2]);
  std::swap(f.h[1], f.h[2]);
  for (int i = 0; i < n; ++i) std::swap(f.x[1][i], f.x[2][i]);
}

// Liquid 1 is a present liquid; of two present ones liquid 2 is the denser
// or the one richer in the key components. Of a vapour alone liquid 1 is
// the drop nearest to forming, its fractions summing highest: the liquid
// present just below the dew point, so that the labels, and the
// derivatives a finite difference across the dew point takes, do not jump
// there.
void OrderLiquids(const Mixture& m, const LiquidOrder& order, Flash3& f) {
  if (!(f.beta[1] > 0.0) && !(f.beta[2] > 0.0)) {
    if (Sum(f.x[2], m.n) > Sum(f.x[1], m.n)) SwapLiquids(f, m.n);
    return;
  }
  if (!(f.beta[2] > 0.0)) return;
  if (!(f.beta[1] > 0.0)) {
    SwapLiquids(f, m.n);
    return;
  }
  const bool swap = order.byKeys ? KeyShare(m, order, f.x[1]) > KeyShare(m, order, f.x[2])
                                 : MassDensity(m, f.x[1]) > MassDensity(m, f.x[2]);
  if (swap) SwapLiquids(f, m.n);
}

int WaterIndex(const Mixture& m) {
  static const Component* water = &kComponents[FindComponent("WATER")];
  for (int i = 0; i < m.n; ++i)
    if (m.c[i] == water) return i;
  return -1;
}

double Lowest(const Mixture& m) { return std::max(kLowestT, LowestTemperature(m)); }

// The enthalpy of a phase's fractions normalised (0 when they sum to 0).
double PhaseEnthalpy(const Mixture& m, const double* x, double T, bool vapour) {
  const double s = Sum(x, m.n);
  if (!(s > 0.0)) return 0.0;
  double xn[kListCapacity];
  for (int i = 0; i < m.n; ++i) xn[i] = x[i] / s;
  return vapour ? VapourEnthalpy(m, xn, T) : LiquidEnthalpy(m, xn, T);
}

// The largest miss of the feed's balance z_i = sum_k beta_k x_ik over the
// members, or infinity where the amounts do not sum to 1.
double BalanceMiss(const Mixture& m, const Flash3& f) {
  if (!(std::fabs(f.beta[0] + f.beta[1] + f.beta[2] - 1.0) <= 1e-9))
    return std::numeric_limits<double>::infinity();
  double miss = 0.0;
  for (int i = 0; i < m.n; ++i) {
    double s = 0.0;
    for (int k = 0; k < kPhases; ++k) s += f.beta[k] > 0.0 ? f.beta[k] * f.x[k][i] : 0.0;
    miss = std::max(miss, std::fabs(s - m.z[i]));
  }
  return std::isnan(miss) ? std::numeric_limits<double>::infinity() : miss;
}

// At a root x of a specification whose measure jumps there (a binary's
// three phases coexist at one temperature at a given pressure, as a pure
// component's two do), the state is made of the phases of the two sides,
// each phase's composition (and enthalpy) from a side where it is present,
// a liquid present on both sides counted once (matched by composition, not
// by label: a liquid alone is liquid 1 whichever it is). Their amounts b
// meet the feed's balance, sum_k b_k x_ik = z_i, and the target, sum_k b_k
// w_k = target with w_k = weight(side, k) (the vapour fraction: 1 for the
// vapour; the enthalpy: the phase's), by least squares; where those miss,
// no state at x meets the target: kNoSolution.
template <class FlashAt, class Measure, class Weight>
int Settle(const Mixture& m, Rigour rigour, const LiquidOrder& order, FlashAt flashAt,
           Measure measure, Weight weight, double target, double x, double dx, Flash3& out) {
  if (int bad = flashAt(x, out)) return bad;
  if (std::fabs(measure(out) - target) <= 1e-8 * std::max(1.0, std::fabs(target))) return kOk;
  Flash3 sides[2];
  if (int bad = flashAt(x - dx, sides[0])) return bad;
  if (int bad = flashAt(x + dx, sides[1])) return bad;
  struct Phase {
    const Flash3* from;
    int k;
  };
  Phase phases[2 * kPhases];
  int count = 0;
  for (const Flash3& side : sides) {
    for (int k = 0; k < kPhases; ++k) {
      if (!(side.beta[k] > 0.0)) continue;
      bool seen = false;
      for (int j = 0; j < count && !seen; ++j) {
        // The vapour is one phase; a liquid is the same as another where
        // their compositions agree (the free-water slot is always water).
        if ((phases[j].k == 0) != (k == 0)) continue;
        if (rigour == Rigour::kDecant && phases[j].k != k) continue;
        double apart = 0.0;
        for (int i = 0; i < m.n; ++i)
          apart = std::max(apart, std::fabs(phases[j].from->x[phases[j].k][i] - side.x[k][i]));
        seen = k == 0 || rigour == Rigour::kDecant || apart < 1e-6;
      }
      if (!seen) phases[count++] = {&side, k};
    }
  }
  auto refuse = [&]() {
    Explain(
        "three-phase flash at %.6g C and %.6g bar: the state jumps there (from %.6g to %.6g), "
        "and no amounts of the phases on its two sides both balance the feed and meet the target "
        "%.6g",
        out.t, out.p, measure(sides[0]), measure(sides[1]), target);
    return kNoSolution;
  };
  if (count > kPhases) return refuse();
  // Least squares over the rows of the balance and of the target (that row
  // scaled to the members' size): the normal equations.
  double scale = std::fabs(target);
  for (int j = 0; j < count; ++j)
    scale = std::max(scale, std::fabs(weight(*phases[j].from, phases[j].k)));
  if (!(scale > 0.0)) scale = 1.0;
  double H[3][3] = {};
  double g[3] = {};
  auto row = [&](const double* a, double rhs) {
    for (int j = 0; j < count; ++j) {
      g[j] -= a[j] * rhs;
      for (int l = 0; l < count; ++l) H[j][l] += a[j] * a[l];
    }
  };
  double a[3];
  for (int i = 0; i < m.n; ++i) {
    for (int j = 0; j < count; ++j) a[j] = phases[j].from->x[phases[j].k][i];
    row(a, m.z[i]);
  }
  for (int j = 0; j < count; ++j) a[j] = weight(*phases[j].from, phases[j].k) / scale;
  row(a, target / scale);
  double b[3] = {};
  if (count == 0 || !SolveNewton(count, H, g, b)) return refuse();
  Flash3 settled = out;
  std::fill(settled.beta, settled.beta + kPhases, 0.0);
  int liquid = 1;
  for (int j = 0; j < count; ++j) {
    if (b[j] < -1e-9) return refuse();
    const int k = phases[j].k == 0 ? 0 : rigour == Rigour::kDecant ? phases[j].k : liquid++;
    settled.beta[k] = std::max(0.0, b[j]);
    std::copy(phases[j].from->x[phases[j].k], phases[j].from->x[phases[j].k] + kListCapacity,
              settled.x[k]);
    settled.h[k] = phases[j].from->h[phases[j].k];
  }
  double total = 0.0;
  for (int j = 0; j < count; ++j)
    total += weight(*phases[j].from, phases[j].k) * std::max(0.0, b[j]);
  if (!(std::fabs(total - target) <= 1e-7 * std::max(1.0, std::fabs(target))) ||
      !(BalanceMiss(m, settled) <= kBalanced))
    return refuse();
  if (rigour == Rigour::kFull) OrderLiquids(m, order, settled);
  out = settled;
  return kOk;
}

// The vapour fraction, continued below the bubble point by the bubble's
// sum - 1 and above the dew point by 1 - the larger drop's sum: rises with
// T and falls with P through every phase region.
double VapourMeasure(const Mixture& m, const Flash3& f) {
  if (!(f.beta[0] > 0.0)) return Sum(f.x[0], m.n) - 1.0;
  if (!(f.beta[1] > 0.0) && !(f.beta[2] > 0.0)) {
    return 2.0 - std::max(Sum(f.x[1], m.n), Sum(f.x[2], m.n));
  }
  return f.beta[0];
}

// The vapour fraction's weight of a phase: 1 for the vapour.
double VapourWeight(const Flash3&, int k) { return k == 0 ? 1.0 : 0.0; }

// A vapour fraction below 1 leaves a liquid: where the answer at the root
// holds none (a dew point within rounding: a liquid of amount b lowers the
// Gibbs function by about b^2 only), the liquid nearest to forming, whose
// fractions sum highest, stands as that trace, of amount 1 - vf. At vf 1,
// the dew point, it is the liquid that forms there. Either way it is
// liquid 1 unless it is free water, as the liquid present just below the
// dew point is: the labels do not jump as vf reaches 1. The trace stands
// only where the root's measure is within 1e-8 of vf, so the answer still
// balances the feed within kBalanced: a PH, PV or TV answer is the split
// of a TP answer, whose amounts balance the feed, or the amounts Settle
// checks at a jump, and needs no check of its own.
void TraceLiquid(const Mixture& m, double vf, Rigour rigour, Flash3& f) {
  if (f.beta[1] > 0.0 || f.beta[2] > 0.0) return;
  const int k = Sum(f.x[2], m.n) > Sum(f.x[1], m.n) ? 2 : 1;
  if (vf < 1.0) {
    f.beta[0] = vf;
    f.beta[k] = 1.0 - vf;
  }
  if (k == 2 && rigour == Rigour::kFull) SwapLiquids(f, m.n);
}

// How many substitutions the liquids' activity coefficients get before
// Newton's method takes over.
constexpr int kSubstitutions = 2000;
// Settled: no ln gamma moves by more than this in a substitution.
constexpr double kSettled = 1e-13;

// The liquids' activity coefficients of the three-phase flash at T (kelvin)
// and p (bar): ln gamma of liquid 1 and of liquid 2 (0 for free water),
// settled where the fractions that the phase amounts give at them (Amounts)
// give them back. Merged, liquid 2 takes liquid 1's coefficients (the
// two-phase answer, X2 = X1).
class Liquids {
 public:
  Liquids(const Mixture& m, double T, double p, const double* psat, bool decant, int w)
      : m(m), T(T), p(p), psat(psat), decant(decant), w(w) {}

  double lng1[kListCapacity] = {};
  double lng2[kListCapacity] = {};
  // The liquids held without the vapour (its fractions those of the
  // liquids' first bubble, summing to what they sum): a liquid followed
  // through its bubble point.
  bool liquidsAlone = false;
  const char* why = "the liquids' activity coefficients did not settle in 2000 substitutions";

  // Successive substitution from lng1, lng2, at most `steps` of it; the
  // last amounts and fractions in f.
  bool Substitute(bool merged, int steps, Flash3& f) {
    for (int step = 0; step < steps; ++step) {
      double next1[kListCapacity];
      double next2[kListCapacity];
      if (!Map(lng1, lng2, merged, f, next1, next2)) return false;
      double change = 0.0;
      for (int i = 0; i < m.n; ++i) {
        change = std::max({change, std::fabs(next1[i] - lng1[i]), std::fabs(next2[i] - lng2[i])});
        lng1[i] = next1[i];
        lng2[i] = next2[i];
      }
      if (change < kSettled) return true;
    }
    return false;
  }

  // Near a plait point the substitution converges ever more slowly (its
  // rate approaches 1 as the two liquids become alike): Newton's method on
  // its fixed point, G(u) - u = 0 over the coefficients u of the members
  // present (of liquid 1, and of liquid 2 unless merged or free water),
  // from lng1, lng2. The Jacobian by forward differences; each step halved
  // until the sum of squares of G(u) - u falls. Where it settles, the
  // substitution's own test closes it.
  bool Newton(bool merged, Flash3& f) {
    int member[kListCapacity];
    int a = 0;
    for (int i = 0; i < m.n; ++i)
      if (m.z[i] > 0.0) member[a++] = i;
    const bool both = !decant && !merged;
    const int s = both ? 2 * a : a;
    std::vector<double> u(static_cast<std::size_t>(s));
    std::vector<double> r(u.size());
    std::vector<double> shifted(u.size());
    std::vector<double> trial(u.size());
    std::vector<double> step(u.size());
    std::vector<double> system(u.size() * (u.size() + 1));
    for (int j = 0; j < a; ++j) {
      u[static_cast<std::size_t>(j)] = lng1[member[j]];
      if (both) u[static_cast<std::size_t>(a + j)] = lng2[member[j]];
    }
    // G(v) - v into out, or false where no amounts are found; the sum of
    // its squares into ss.
    auto residual = [&](const std::vector<double>& v, std::vector<double>& out, double& ss) {
      double a1[kListCapacity];
      double a2[kListCapacity];
      std::copy(lng1, lng1 + m.n, a1);
      std::copy(lng2, lng2 + m.n, a2);
      for (int j = 0; j < a; ++j) {
        a1[member[j]] = v[static_cast<std::size_t>(j)];
        if (both) a2[member[j]] = v[static_cast<std::size_t>(a + j)];
      }
      if (merged) std::copy(a1, a1 + m.n, a2);
      double next1[kListCapacity];
      double next2[kListCapacity];
      if (!Map(a1, a2, merged, f, next1, next2)) return false;
      ss = 0.0;
      for (int j = 0; j < a; ++j) {
        out[static_cast<std::size_t>(j)] = next1[member[j]] - a1[member[j]];
        if (both) out[static_cast<std::size_t>(a + j)] = next2[member[j]] - a2[member[j]];
      }
      for (double x : out) ss += x * x;
      return true;
    };
    double ss = 0.0;
    if (!residual(u, r, ss)) return false;
    for (int iteration = 0; iteration < 50; ++iteration) {
      double largest = 0.0;
      for (double x : r) largest = std::max(largest, std::fabs(x));
      if (largest < 0.1 * kSettled) break;
      const std::size_t width = u.size() + 1;
      for (std::size_t k = 0; k < u.size(); ++k) {
        const double h = 1e-7 * std::max(1.0, std::fabs(u[k]));
        trial = u;
        trial[k] += h;
        double unused = 0.0;
        if (!residual(trial, shifted, unused)) return false;
        for (std::size_t j = 0; j < u.size(); ++j) system[j * width + k] = (shifted[j] - r[j]) / h;
      }
      for (std::size_t j = 0; j < u.size(); ++j) system[j * width + u.size()] = -r[j];
      if (!Eliminate(s, system.data(), step.data())) break;
      bool moved = false;
      double length = 1.0;
      for (int halving = 0; halving < 30 && !moved; ++halving, length *= 0.5) {
        for (std::size_t k = 0; k < u.size(); ++k) trial[k] = u[k] + length * step[k];
        double next = 0.0;
        if (residual(trial, shifted, next) && next < ss) {
          moved = true;
          u.swap(trial);
          r.swap(shifted);
          ss = next;
        }
      }
      if (!moved) break;
    }
    for (int j = 0; j < a; ++j) {
      lng1[member[j]] = u[static_cast<std::size_t>(j)];
      if (both) lng2[member[j]] = u[static_cast<std::size_t>(a + j)];
    }
    if (merged) std::copy(lng1, lng1 + m.n, lng2);
    if (Substitute(merged, 100, f)) return true;
    why =
        "the liquids' activity coefficients settled neither in 2000 substitutions nor by "
        "Newton's method";
    return false;
  }

 private:
  // One substitution: the amounts and fractions at the coefficients a1, a2
  // into f, and the coefficients of those fractions into next1, next2.
  bool Map(const double* a1, const double* a2, bool merged, Flash3& f, double* next1,
           double* next2) {
    const int n = m.n;
    Inverse e;
    for (int i = 0; i < n; ++i) {
      e.r[0][i] = 1.0 / p;
      e.r[1][i] = 1.0 / (std::exp(a1[i]) * psat[i]);
      e.r[2][i] = decant ? (i == w ? 1.0 / psat[i] : 0.0) : 1.0 / (std::exp(a2[i]) * psat[i]);
    }
    if (!Amounts(m, e, f.beta, liquidsAlone ? 6u : 7u, &faces)) {
      why = "no phase amounts minimise the flash's Gibbs function";
      return false;
    }
    for (int i = 0; i < n; ++i) {
      double s = 0.0;
      for (int k = 0; k < kPhases; ++k) s += f.beta[k] * e.r[k][i];
      const double fi = m.z[i] > 0.0 ? m.z[i] / s : 0.0;
      for (int k = 0; k < kPhases; ++k) f.x[k][i] = fi * e.r[k][i];
    }
    std::fill(next2, next2 + n, 0.0);
    LogActivityCoefficients(n, m.c, f.x[1], T, next1);
    if (!decant) LogActivityCoefficients(n, m.c, f.x[2], T, next2);
    if (merged) std::copy(next1, next1 + n, next2);
    return true;
  }

  const Mixture& m;
  const double T;
  const double p;
  const double* psat;
  const bool decant;
  const int w;  // water's member, -1 without
  // Each face's minimum at the last substitution's coefficients, where
  // the next starts (Amounts).
  FaceMinima faces = {};
};

// Liquid 2 absent at liquid 1's composition, one liquid (present, or the
// vapour's drop) that the stability test finds stable alone: liquid 2 is
// kept out as the equation bases' lock keeps it (LOCK2 1), x2 = x1 / 2,
// its factor 1 - sum x1 / 2 (1/2 where liquid 1 is present). With X2 = X1
// both factors would vanish together at the dew point, and the vapour
// fraction's term 1000 L1FACTOR L2FACTOR be flat in both there: a fixed
// VFR of 1 would not determine T.
void KeepOutAlike(const Mixture& m, double T, Flash3& f) {
  const int n = m.n;
  if (f.beta[2] > 0.0) return;
  const double s1 = Sum(f.x[1], n), s2 = Sum(f.x[2], n);
  if (!(s1 > 0.0) || !(s2 > 0.0)) return;
  double x1[kListCapacity];
  for (int i = 0; i < n; ++i) {
    x1[i] = f.x[1][i] / s1;
    if (!(std::fabs(x1[i] - f.x[2][i] / s2) <= 1e-9)) return;
  }
  if (!TestLiquidStability(n, m.c, x1, T).stable) return;
  for (int i = 0; i < n; ++i) f.x[2][i] = 0.5 * f.x[1][i];
}

// The TP flash (Flash3TP); with `branch` given, the answer its liquid 1
// settles at from that start alone, whatever its stability: the same
// liquid followed through a search.
int FlashTP(const Mixture& m, double t, double p, Rigour rigour, const LiquidOrder& order,
            const double* branch, Flash3& out) {
  if (int bad = CheckTemperature(&m, t)) return bad;
  if (int bad = CheckPressure(p)) return bad;
  const int n = m.n;
  const double T = t + kKelvin;
  const int w = WaterIndex(m);
  const bool decant = rigour == Rigour::kDecant;
  double psat[kListCapacity];
  for (int i = 0; i < n; ++i) {
    psat[i] = VapourPressure(*m.c[i], t);
    if (!(psat[i] > 0.0) || !std::isfinite(psat[i])) return kOutOfRange;
  }
  {
    double lng[kListCapacity];
    if (!LogActivityCoefficients(n, m.c, m.z, T, lng)) return kBadComponents;
  }
  // The first start of liquid 1: the feed without its water; liquid 2
  // starts as water (of two liquids of any composition, as the feed without
  // its water where liquid 1 starts as water).
  double organic = 0.0;
  for (int i = 0; i < n; ++i)
    if (i != w) organic += m.z[i];
  double dry[kListCapacity];
  double wet[kListCapacity];
  for (int i = 0; i < n; ++i) {
    dry[i] = organic > 0.0 ? (i == w ? 0.0 : m.z[i]) : m.z[i];
    wet[i] = w >= 0 ? (i == w ? 1.0 : 0.0) : m.z[i];
  }
  // The liquids' activity coefficients settled by successive substitution
  // from the start x1 of liquid 1; on the second pass, where that does not
  // settle, by Newton's method from where it stopped.
  bool newton = false;
  auto settle = [&](const double* x1, Flash3& f) -> int {
    const double* x2 = w >= 0 && x1[w] == 1.0 ? dry : wet;
    Liquids liquids(m, T, p, psat, decant, w);
    liquids.liquidsAlone = branch != nullptr;
    LogActivityCoefficients(n, m.c, x1, T, liquids.lng1);
    if (!decant) LogActivityCoefficients(n, m.c, x2, T, liquids.lng2);
    if (liquids.Substitute(false, kSubstitutions, f)) return kOk;
    // Merged from where the substitution stopped: liquid `into` alone, the
    // other taking its coefficients.
    const Liquids stopped = liquids;
    auto merge = [&](int into) {
      Liquids merged = stopped;
      double* from = into == 1 ? merged.lng1 : merged.lng2;
      std::copy(from, from + n, into == 1 ? merged.lng2 : merged.lng1);
      return merged.Substitute(true, kSubstitutions, f) || (newton && merged.Newton(true, f));
    };
    // Where one liquid stands alone and is stable, the absent liquid's
    // composition approaches it only linearly, and more slowly the nearer
    // the two-liquid region: the two-phase answer is taken instead, the
    // absent liquid the present one (LF2 = 0; KeepOutAlike halves X2).
    const int present = f.beta[1] > 0.0 ? 1 : 2;
    const bool alone = !decant && !(f.beta[3 - present] > 0.0) && f.beta[present] > 0.0 &&
                       TestLiquidStability(n, m.c, f.x[present], T).stable;
    if (alone && merge(present)) return kOk;
    if (newton) {
      const int larger = f.beta[1] >= f.beta[2] ? 1 : 2;
      if (liquids.Newton(false, f)) return kOk;
      // Just past a plait point's edge of the two-liquid region the
      // substitution still holds two liquids of nearly one composition, the
      // smaller fading ever more slowly, and Newton's method finds no
      // isolated answer (they become one): the larger taken alone.
      if (!decant && !alone && merge(larger)) return kOk;
    }
    Explain("three-phase flash at %.6g C and %.6g bar: %s", t, p, liquids.why);
    return kNoSolution;
  };
  // The amounts minimise the Gibbs function at the liquids' activity
  // coefficients, so the vapour and free water, whose fugacity
  // coefficients do not move, cannot form beside an answer; a liquid of
  // another composition can. Every phase shares the fugacities f_i =
  // x_ik e_ik, and a liquid's fractions x_i = f_i / (gamma_i p_sat,i), an
  // absent one's summing to S < 1: its trials' amounts are S times those
  // against its fractions normalised, tm = 1 - S (1 - tm_X) (as a vapour's
  // first drop in the two-phase flash). A general liquid can be added where
  // one is absent: liquid 1 beside free water, either of two liquids.
  auto distance = [&](const Flash3& f, bool every) {
    const int general = decant ? 1 : 2;
    int present = 0;
    int from = 1;
    for (int k = 1; k <= general; ++k) {
      if (f.beta[k] > 0.0) {
        ++present;
        if (present == 1) from = k;
      }
    }
    if (!every && present == general) return std::numeric_limits<double>::infinity();
    const double S = Sum(f.x[from], n);
    const double tm = TestLiquidStability(n, m.c, f.x[from], T, decant ? w : -1).tm;
    return 1.0 - S * (1.0 - tm);
  };
  // The Gibbs energy over R T less that of the members as ideal gases at
  // 1 bar: sum_i z_i ln f_i, f_i = x_iV P.
  auto lower = [&](const Flash3& a, const Flash3& b) {
    double ga = 0.0;
    double gb = 0.0;
    for (int i = 0; i < n; ++i) {
      if (!(m.z[i] > 0.0)) continue;
      ga += m.z[i] * std::log(a.x[0][i] * p);
      gb += m.z[i] * std::log(b.x[0][i] * p);
    }
    return ga < gb;
  };
  // Newton's method serves only where no start settles by substitution:
  // where one does, its answer stands as it always has.
  auto choose = [&] {
    return branch != nullptr ? settle(branch, out)
                             : FirstStable(m, dry, out, settle, distance, lower);
  };
  int bad = choose();
  if (bad == kNoSolution) {
    newton = true;
    bad = choose();
  }
  if (bad) return bad;
  // Beside free water a vapour alone's liquid 1 is the drop nearest to
  // forming, as of two absent liquids (OrderLiquids): the liquid that forms
  // at the dew point and stands below it. The organic liquid's drop settles
  // from the feed without its water; the one from the whole feed, where
  // water leads, takes its place where it sums higher and is a liquid of
  // its own (a watery alcohol's, below 99 % water) that forms before the
  // free water too (summing above the free water's incipient fraction),
  // not the free water holding traces.
  if (decant && branch == nullptr && w >= 0 && !(out.beta[1] > 0.0) && !(out.beta[2] > 0.0)) {
    Flash3 wetDrop;
    if (settle(m.z, wetDrop) == kOk && !(wetDrop.beta[1] > 0.0) && !(wetDrop.beta[2] > 0.0)) {
      const double s = Sum(wetDrop.x[1], n);
      if (s > Sum(out.x[1], n) && s > out.x[2][w] && wetDrop.x[1][w] < 0.99 * s) out = wetDrop;
    }
  }
  out.t = t;
  out.p = p;
  if (!decant) OrderLiquids(m, order, out);
  if (!decant) KeepOutAlike(m, T, out);
  out.h[0] = PhaseEnthalpy(m, out.x[0], T, true);
  out.h[1] = PhaseEnthalpy(m, out.x[1], T, false);
  out.h[2] = decant ? LiquidEnthalpy(kComponents[FindComponent("WATER")], T)
                    : PhaseEnthalpy(m, out.x[2], T, false);
  return kOk;
}

// A vapour fraction of 0 is the bubble point: the liquid's first vapour,
// in equilibrium with it, its fractions summing to 1. Where the TP flash
// has two answers over a range (a liquid below its bubble point, and a
// vapour beside another liquid: with the liquids' activity following their
// compositions the vapour fraction folds back over T), its choice between
// them jumps, and the search's root `root` lies at that jump: the vapour
// fraction is met there only by the vapour's amount 0 beside a liquid
// whose bubble lies further on. The liquid of the side without vapour
// (back from the root in steps from `dx`, doubling; `toward` +1 where the
// measure rises with the coordinate, -1 where it falls) is followed
// instead: the TP
// flash (`flashFrom(x, start, f)`) settled from that side's liquid 1 alone
// with the liquids held without the vapour, to where their bubble's sum
// reaches 1 (Brent's method, within `tolerance`): the bubble point the
// equation bases' relations hold (y_i = K_i x_i summing to 1). False where
// the root is no such jump (the side without vapour at its bubble there
// already, as at a binary's three-phase temperature) or that liquid's
// bubble is not found within `reach` of the root: the root stands. The
// bubble point into `bubble`, the liquid's start into `start`.
template <class FlashFrom>
bool BubbleAlongLiquid(const Mixture& m, FlashFrom flashFrom, double root, double dx, double toward,
                       double reach, double tolerance, double& bubble,
                       double (&start)[kListCapacity]) {
  // The side without vapour: back from the root (which Brent's method
  // leaves on either side of the jump) until the vapour is gone.
  Flash3 f;
  double low = root;
  for (int k = 0; k <= 30; ++k) {
    low = root - toward * std::ldexp(dx, k);
    if (flashFrom(low, nullptr, f) != kOk) return false;
    if (!(f.beta[0] > 0.0)) break;
  }
  if (f.beta[0] > 0.0 || !(VapourMeasure(m, f) < -1e-6)) return false;
  const int k = f.beta[1] > 0.0 ? 1 : 2;
  const double s = Sum(f.x[k], m.n);
  if (!(f.beta[k] > 0.0) || !(s > 0.0)) return false;
  for (int i = 0; i < m.n; ++i) start[i] = f.x[k][i] / s;
  bool failed = false;
  auto excess = [&](double x) {
    if (flashFrom(x, start, f) != kOk) {
      failed = true;
      return kNaN;
    }
    return VapourMeasure(m, f);
  };
  for (double step = reach / 512.0; step <= reach; step *= 2.0) {
    const double high = root + toward * step;
    const double e = excess(high);
    if (failed) return false;
    if (e > 0.0) return FindRoot(excess, low, high, tolerance, bubble) && !failed;
  }
  return false;
}

// The least tangent-plane distance of a liquid against the free-water
// answer f at T: liquid 1's place takes any liquid but the free water (a
// trial of at least kFreeWaterShare water), present or absent (an absent
// liquid 1's fractions sum to S, tm = 1 - S (1 - tm of them normalised)).
double ReplacingDistance(const Mixture& m, const Flash3& f, double T) {
  const double S = Sum(f.x[1], m.n);
  return 1.0 - S * (1.0 - TestLiquidStability(m.n, m.c, f.x[1], T, WaterIndex(m)).tm);
}

// Beside free water the enthalpy (or the vapour fraction) may be met at
// more than one T: where no answer at a T is stable against every liquid,
// the TP flash gives one stable against those it can add, and another
// answer (another liquid 1) may hold the same value elsewhere. Of the
// roots of the TP answer's `measure` less `target` over the two-phase range
// (the walk ending where the vapour or every liquid is gone, or at
// kHighestT), found by its sign changes on a 1 K grid and narrowed by
// bisection to 1e-10 K (a jump, where the answer changes, is no root), the
// first whose answer is stable against every liquid is taken (above the
// root first, then below); where none is, the one whose liquid that would
// take liquid 1's place is least deep, as the host keeps of two answers at
// different T.
template <class FlashAt, class Measure>
double SteadiestRoot(const Mixture& m, FlashAt flashAt, Measure measure, double target,
                     double root) {
  Flash3 f;
  auto excess = [&](double t) { return flashAt(t, f) == kOk ? measure(f) - target : kNaN; };
  auto depth = [&](double t) {
    return flashAt(t, f) == kOk ? ReplacingDistance(m, f, t + kKelvin) : kNaN;
  };
  // One branch: the grid's sign changes alone.
  auto branch = [&] { return f.beta[0] > 0.0 && f.beta[0] < 1.0 ? 0 : zebexp::kOnePhase; };
  return thermo::SteadiestRoot(excess, branch, depth, root, 1.0, kHighestT,
                               1e-8 * std::max(1.0, std::fabs(target)), kUnstableDistance);
}

}  // namespace

int Flash3TP(const Mixture& m, double t, double p, Rigour rigour, const LiquidOrder& order,
             Flash3& out) {
  return FlashTP(m, t, p, rigour, order, nullptr, out);
}

namespace {

int Solve3PH(const Mixture& m, double p, double h, Rigour rigour, const LiquidOrder& order,
             Flash3& out) {
  if (int bad = CheckPressure(p)) return bad;
  if (!std::isfinite(h)) return kOutOfRange;
  int failure = kOk;
  auto flashAt = [&](double t, Flash3& f) { return Flash3TP(m, t, p, rigour, order, f); };
  Flash3 trial;
  auto excess = [&](double t) {
    if (int bad = flashAt(t, trial)) {
      failure = bad;
      return kNaN;
    }
    return trial.Total() - h;
  };
  double t = 0.0;
  if (!FindRoot(excess, Lowest(m), kHighestT, 1e-10, t)) {
    if (failure) return failure;
    Explain(
        "three-phase flash at %.6g bar: no temperature from %.6g C to %.6g C gives the "
        "enthalpy %.6g GJ/kmol",
        p, Lowest(m), kHighestT, h * 1e-6);
    return kNoSolution;
  }
  if (rigour == Rigour::kDecant)
    t = SteadiestRoot(
        m, flashAt, [](const Flash3& f) { return f.Total(); }, h, t);
  if (int bad = Settle(
          m, rigour, order, flashAt, [](const Flash3& f) { return f.Total(); },
          [](const Flash3& f, int k) { return f.h[k]; }, h, t, 1e-9, out))
    return bad;
  return kOk;
}

int Solve3PV(const Mixture& m, double p, double vf, Rigour rigour, const LiquidOrder& order,
             Flash3& out) {
  if (int bad = CheckPressure(p)) return bad;
  if (!(vf >= 0.0 && vf <= 1.0)) return kOutOfRange;
  int failure = kOk;
  auto flashAt = [&](double t, Flash3& f) { return Flash3TP(m, t, p, rigour, order, f); };
  auto measure = [&m](const Flash3& f) { return VapourMeasure(m, f); };
  Flash3 trial;
  auto excess = [&](double t) {
    if (int bad = flashAt(t, trial)) {
      failure = bad;
      return kNaN;
    }
    return measure(trial) - vf;
  };
  double t = 0.0;
  if (!FindRoot(excess, Lowest(m), kHighestT, 1e-11, t)) {
    if (failure) return failure;
    Explain(
        "three-phase flash at %.6g bar: no temperature from %.6g C to %.6g C gives the "
        "vapour fraction %.6g",
        p, Lowest(m), kHighestT, vf);
    return kNoSolution;
  }
  if (vf == 0.0) {
    auto from = [&](double x, const double* start, Flash3& f) {
      return FlashTP(m, x, p, rigour, order, start, f);
    };
    // The bubble point of the liquid below it at a jump (BubbleAlongLiquid).
    double bubble = 0.0;
    double start[kListCapacity] = {};
    if (BubbleAlongLiquid(m, from, t, 1e-9, 1.0, 50.0, 1e-11, bubble, start)) {
      auto along = [&](double x, Flash3& f) { return from(x, start, f); };
      Flash3 settled;
      if (Settle(m, rigour, order, along, measure, VapourWeight, vf, bubble, 1e-9, settled) ==
          kOk) {
        out = settled;
        TraceLiquid(m, vf, rigour, out);
        return kOk;
      }
    }
  }
  // Inside (0, 1) the fraction may be met at other T too, as the enthalpy
  // is (Flash3PH); at its ends it stands over a range of T.
  if (rigour == Rigour::kDecant && vf > 0.0 && vf < 1.0)
    t = SteadiestRoot(m, flashAt, measure, vf, t);
  if (int bad = Settle(m, rigour, order, flashAt, measure, VapourWeight, vf, t, 1e-9, out))
    return bad;
  TraceLiquid(m, vf, rigour, out);
  return kOk;
}

int Solve3TV(const Mixture& m, double t, double vf, Rigour rigour, const LiquidOrder& order,
             Flash3& out) {
  if (int bad = CheckTemperature(&m, t)) return bad;
  if (!(vf >= 0.0 && vf <= 1.0)) return kOutOfRange;
  int failure = kOk;
  auto flashAt = [&](double lnp, Flash3& f) {
    return Flash3TP(m, t, std::exp(lnp), rigour, order, f);
  };
  auto measure = [&m](const Flash3& f) { return VapourMeasure(m, f); };
  Flash3 trial;
  auto excess = [&](double lnp) {
    if (int bad = flashAt(lnp, trial)) {
      failure = bad;
      return kNaN;
    }
    return measure(trial) - vf;
  };
  // A bracket from the vapour pressures, widened until it holds the root:
  // all vapour at the low end, all liquid at the high end.
  double low = 0.0, high = 0.0;
  VapourPressureRange(m, t, low, high);
  if (!(high > 0.0) || !std::isfinite(high)) return kOutOfRange;
  double lnLow = std::log(low) - std::log(10.0);
  double lnHigh = std::log(high) + std::log(2.0);
  for (int widen = 0; widen < 30 && excess(lnLow) <= 0.0 && !failure; ++widen)
    lnLow -= std::log(10.0);
  for (int widen = 0; widen < 30 && excess(lnHigh) >= 0.0 && !failure; ++widen)
    lnHigh += std::log(10.0);
  if (failure) return failure;
  double lnp = 0.0;
  if (!FindRoot(excess, lnLow, lnHigh, 1e-13, lnp)) {
    if (failure) return failure;
    Explain(
        "three-phase flash at %.6g C: no pressure from %.6g bar to %.6g bar gives the "
        "vapour fraction %.6g",
        t, std::exp(lnLow), std::exp(lnHigh), vf);
    return kNoSolution;
  }
  // The bubble pressure of the liquid below its bubble point at a jump
  // (BubbleAlongLiquid): the measure falls with ln P.
  if (vf == 0.0) {
    auto from = [&](double x, const double* start, Flash3& f) {
      return FlashTP(m, t, std::exp(x), rigour, order, start, f);
    };
    double bubble = 0.0;
    double start[kListCapacity] = {};
    if (BubbleAlongLiquid(m, from, lnp, 1e-11, -1.0, 5.0, 1e-13, bubble, start)) {
      auto along = [&](double x, Flash3& f) { return from(x, start, f); };
      Flash3 settled;
      if (Settle(m, rigour, order, along, measure, VapourWeight, vf, bubble, 1e-11, settled) ==
          kOk) {
        out = settled;
        TraceLiquid(m, vf, rigour, out);
        return kOk;
      }
    }
  }
  if (int bad = Settle(m, rigour, order, flashAt, measure, VapourWeight, vf, lnp, 1e-11, out))
    return bad;
  TraceLiquid(m, vf, rigour, out);
  return kOk;
}

// The forms that search keep their last answers (remembered.h).
Remembered<Flash3>& Kept() {
  static Remembered<Flash3> kept;
  return kept;
}

enum Form { kPH = 11, kPV, kTV };

FlashInputs InputsOf(Form form, const Mixture& m, double a, double b, Rigour rigour,
                     const LiquidOrder& order) {
  FlashInputs inputs(form, m);
  inputs.Add(a);
  inputs.Add(b);
  inputs.Add(rigour == Rigour::kDecant);
  inputs.Add(order.byKeys);
  for (int i = 0; i < m.n; ++i) inputs.Add(order.key[i]);
  return inputs;
}

}  // namespace

int Flash3PH(const Mixture& m, double p, double h, Rigour rigour, const LiquidOrder& order,
             Flash3& out) {
  return Kept().Find(InputsOf(kPH, m, p, h, rigour, order), out,
                     [&](Flash3& f) { return Solve3PH(m, p, h, rigour, order, f); });
}

int Flash3PV(const Mixture& m, double p, double vf, Rigour rigour, const LiquidOrder& order,
             Flash3& out) {
  return Kept().Find(InputsOf(kPV, m, p, vf, rigour, order), out,
                     [&](Flash3& f) { return Solve3PV(m, p, vf, rigour, order, f); });
}

int Flash3TV(const Mixture& m, double t, double vf, Rigour rigour, const LiquidOrder& order,
             Flash3& out) {
  return Kept().Find(InputsOf(kTV, m, t, vf, rigour, order), out,
                     [&](Flash3& f) { return Solve3TV(m, t, vf, rigour, order, f); });
}

}  // namespace qzr::thermo
