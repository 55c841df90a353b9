#include "thermo.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "call.h"
#include "first_stable.h"
#include "liquid_liquid.h"
#include "remembered.h"
#include "root.h"

namespace qzr::thermo {

namespace {

constexpr double kLn10 = 2.302585092994045684;

// 1 + v (K - 1), written so that it stays exact for v = 1 and tiny K.
double Spread(double v, double K) { return (1.0 - v) + v * K; }

// The Rachford-Rice function at vapour fraction v.
double RachfordRice(const Mixture& m, const double* K, double v) {
  double sum = 0.0;
  for (int i = 0; i < m.n; ++i) sum += m.z[i] * (K[i] - 1.0) / Spread(v, K[i]);
  return sum;
}

// Splits the mixture for given K-values: the vapour fraction and the phase
// compositions.
void Split(const Mixture& m, const double* K, Flash& out) {
  double bubble = 0.0;  // sum z K - 1
  double dew = 0.0;     // 1 - sum z / K
  for (int i = 0; i < m.n; ++i) {
    bubble += m.z[i] * (K[i] - 1.0);
    dew += m.z[i] * (1.0 - 1.0 / K[i]);
  }
  if (bubble <= 0.0) {
    // Liquid (at or below its bubble point); the vapour is the first bubble.
    out.vf = 0.0;
    double sum = 0.0;
    for (int i = 0; i < m.n; ++i) sum += K[i] * m.z[i];
    for (int i = 0; i < m.n; ++i) {
      out.x[i] = m.z[i];
      out.y[i] = K[i] * m.z[i] / sum;
    }
    return;
  }
  if (dew >= 0.0) {
    // Vapour (at or above its dew point); the liquid is the first drop.
    out.vf = 1.0;
    double sum = 0.0;
    for (int i = 0; i < m.n; ++i) sum += m.z[i] / K[i];
    for (int i = 0; i < m.n; ++i) {
      out.y[i] = m.z[i];
      out.x[i] = m.z[i] / K[i] / sum;
    }
    return;
  }
  double v = 0.5;
  FindRoot([&](double w) { return RachfordRice(m, K, w); }, 0.0, 1.0, 1e-15, v);
  out.vf = v;
  for (int i = 0; i < m.n; ++i) {
    out.x[i] = m.z[i] / Spread(v, K[i]);
    out.y[i] = K[i] * out.x[i];
  }
}

// The members' vapour pressures p_sat,i(t), bar: a flash at one t takes
// them once, not at every step of its liquid's substitution.
struct Saturation {
  double ps[kListCapacity];
  Saturation(const Mixture& m, double t) {
    for (int i = 0; i < m.n; ++i) ps[i] = VapourPressure(*m.c[i], t);
  }
};

// gamma_i(T, x) p_sat,i(t), bar: the liquid's equilibrium pressures by
// modified Raoult's law, K_i = e_i / P. All are written; kOutOfRange when
// one is not positive and finite.
int Escaping(const Mixture& m, const Saturation& sat, double t, const double* x, double* e) {
  double lng[kListCapacity];
  LogActivityCoefficientsOfAnyList(m.n, m.c, x, t + kKelvin, lng);
  int bad = kOk;
  for (int i = 0; i < m.n; ++i) {
    e[i] = sat.ps[i] * std::exp(lng[i]);
    if (!(e[i] > 0.0) || !std::isfinite(e[i])) bad = kOutOfRange;
  }
  return bad;
}

int Escaping(const Mixture& m, double t, const double* x, double* e) {
  return Escaping(m, Saturation(m, t), t, x, e);
}

int KValues(const Mixture& m, const Saturation& sat, double t, double p, const double* x,
            double* K) {
  const int bad = Escaping(m, sat, t, x, K);
  for (int i = 0; i < m.n; ++i) K[i] /= p;
  return bad;
}

int KValues(const Mixture& m, double t, double p, const double* x, double* K) {
  return KValues(m, Saturation(m, t), t, p, x, K);
}

// The liquid composition at which the activity coefficients are taken. From
// x = start, `liquid(x, next)` solves the flash with gamma held at x and
// gives the liquid it finds (the first drop of a vapour); x follows it until
// no fraction moves by more than kFractionTolerance, so that the flash's
// K-values are those of its own liquid. A two-phase state and a one-phase
// state side by side may send x back and forth: after kPlainSteps, x moves
// half the way. kNoSolution when x does not settle.
constexpr double kFractionTolerance = 1e-12;
constexpr int kPlainSteps = 50;
constexpr int kMostSteps = 1000;

template <class Liquid>
int SettleLiquid(const Mixture& m, const double* start, Liquid liquid) {
  double x[kListCapacity];
  double next[kListCapacity];
  for (int i = 0; i < m.n; ++i) x[i] = start[i];
  for (int step = 0; step < kMostSteps; ++step) {
    if (int bad = liquid(x, next)) return bad;
    double move = 0.0;
    for (int i = 0; i < m.n; ++i) move = std::max(move, std::fabs(next[i] - x[i]));
    if (move <= kFractionTolerance) return kOk;
    const double share = step < kPlainSteps ? 1.0 : 0.5;
    for (int i = 0; i < m.n; ++i) x[i] += share * (next[i] - x[i]);
  }
  return kNoSolution;
}

// The least modified tangent-plane distance that a trial phase reaches
// against the fugacities of a settled answer. The flash holds one liquid,
// so it can add a vapour to a liquid and a liquid (grown from each member
// pure by TestLiquidStability) to a vapour; a two-phase answer has nothing
// to add. With `secondLiquid` a liquid beside the liquid counts too (the
// liquid's own test), a phase the flash cannot hold: an answer stable
// against it as well is one where the vapour is at its equilibrium with
// every liquid. Below -kUnstableDistance the trial lowers the Gibbs
// energy.
//
// The vapour trial of a liquid has W_i = x_i gamma_i p_sat,i / P = K_i x_i,
// so tm = 1 - sum K_i x_i. A vapour's fugacities y_i P are S times those of
// its first drop X, S = sum y_i P / (gamma_i(X) p_sat,i) (X_i is
// proportional to y_i P / (gamma_i p_sat,i)), and p_sat cancels from the
// liquid trials: a trial's amounts are S times those against X, so tm = 1 -
// S (1 - tm_X).
double LeastDistance(const Mixture& m, const Flash& f, bool secondLiquid) {
  const bool both = f.vf > 0.0 && f.vf < 1.0;
  if (both && !secondLiquid) return 0.0;
  double e[kListCapacity];
  Escaping(m, f.t, f.x, e);
  const double liquid = secondLiquid || f.vf == 1.0
                            ? TestLiquidStability(m.n, m.c, f.x, f.t + kKelvin).tm
                            : std::numeric_limits<double>::infinity();
  if (f.vf == 0.0) {
    double bubble = 0.0;
    for (int i = 0; i < m.n; ++i) bubble += f.x[i] * e[i] / f.p;
    return std::min(liquid, 1.0 - bubble);
  }
  if (both) return liquid;
  double S = 0.0;
  for (int i = 0; i < m.n; ++i)
    if (f.y[i] > 0.0) S += f.y[i] * f.p / e[i];
  return 1.0 - S * (1.0 - liquid);
}

// One liquid at a time, the stable one (first_stable.h), from Z first. So
// where the vapour and a liquid of another member than Z's leading one are
// at their equilibrium (n-hexane and water 0.6/0.4 at 68.51 C, 1 bar), that
// answer stands over a split whose vapour would condense that liquid too.
template <class Settle, class Better>
int SettleStable(const Mixture& m, Flash& out, Settle flash, Better better) {
  auto distance = [&m](const Flash& f, bool every) { return LeastDistance(m, f, every); };
  return FirstStable(m, m.z, out, flash, distance, better);
}

// The Gibbs energy of an answer over R T, less that of the members as ideal
// gases at 1 bar: sum_i n_i ln f_i over each phase, f_i = y_i P in the
// vapour and x_i gamma_i p_sat,i in the liquid.
double Gibbs(const Mixture& m, const Flash& f) {
  double e[kListCapacity];
  Escaping(m, f.t, f.x, e);
  double g = 0.0;
  for (int i = 0; i < m.n; ++i) {
    if (f.vf > 0.0 && f.y[i] > 0.0) g += f.vf * f.y[i] * std::log(f.y[i] * f.p);
    if (f.vf < 1.0 && f.x[i] > 0.0) g += (1.0 - f.vf) * f.x[i] * std::log(f.x[i] * e[i]);
  }
  return g;
}

void Enthalpies(const Mixture& m, Flash& out) {
  const double T = out.t + kKelvin;
  out.hv = VapourEnthalpy(m, out.y, T);
  out.hl = LiquidEnthalpy(m, out.x, T);
}

double Lowest(const Mixture& m) { return std::max(kLowestT, LowestTemperature(m)); }

bool StableAgainstEvery(const Mixture& m, const Flash& f) {
  return !(LeastDistance(m, f, true) < -kUnstableDistance);
}

}  // namespace

double VapourPressure(const Component& c, double t, double* dlnp) {
  const double a = c.antoine[0];
  const double b = c.antoine[1];
  const double denominator = t + c.antoine[2];
  if (denominator <= 0.0) {
    if (dlnp != nullptr) *dlnp = 0.0;
    return 0.0;
  }
  if (dlnp != nullptr) *dlnp = kLn10 * b / (denominator * denominator);
  return kBarPerMmHg * std::pow(10.0, a - b / denominator);
}

double IdealGasCp(const Component& c, double T, double* dcp) {
  const double* k = c.cp;
  if (dcp != nullptr) *dcp = k[1] + T * (2.0 * k[2] + T * 3.0 * k[3]);
  return k[0] + T * (k[1] + T * (k[2] + T * k[3]));
}

double IdealGasEnthalpy(const Component& c, double T) {
  const double* k = c.cp;
  auto integral = [k](double x) {
    return x * (k[0] + x * (k[1] / 2.0 + x * (k[2] / 3.0 + x * k[3] / 4.0)));
  };
  return integral(T) - integral(kReferenceK);
}

double IdealGasEntropy(const Component& c, double T) {
  const double* k = c.cp;
  auto integral = [k](double x) {
    return k[0] * std::log(x) + x * (k[1] + x * (k[2] / 2.0 + x * k[3] / 3.0));
  };
  return integral(T) - integral(kReferenceK);
}

double HeatOfVaporisation(const Component& c, double T, double* d1, double* d2) {
  if (T >= c.tc) {
    if (d1 != nullptr) *d1 = 0.0;
    if (d2 != nullptr) *d2 = 0.0;
    return 0.0;
  }
  const double gap = c.tc - T;
  const double dh = 1000.0 * c.dhvb * std::pow(gap / (c.tc - c.tb), 0.38);
  if (d1 != nullptr) *d1 = -0.38 * dh / gap;
  if (d2 != nullptr) *d2 = -0.38 * 0.62 * dh / (gap * gap);
  return dh;
}

double LiquidEnthalpy(const Component& c, double T) {
  return IdealGasEnthalpy(c, T) - HeatOfVaporisation(c, T);
}

double LiquidCp(const Component& c, double T, double* dcp) {
  double dcpGas = 0.0;
  double d1 = 0.0;
  double d2 = 0.0;
  const double cp = IdealGasCp(c, T, &dcpGas);
  HeatOfVaporisation(c, T, &d1, &d2);
  if (dcp != nullptr) *dcp = dcpGas - d2;
  return cp - d1;
}

double LowestTemperature(const Mixture& m) {
  double lowest = -kKelvin;
  for (int i = 0; i < m.n; ++i) lowest = std::max(lowest, 10.0 - m.c[i]->antoine[2]);
  return lowest;
}

void VapourPressureRange(const Mixture& m, double t, double& low, double& high) {
  high = 0.0;
  low = std::numeric_limits<double>::infinity();
  for (int i = 0; i < m.n; ++i) {
    if (!(m.z[i] > 0.0)) continue;
    const double ps = VapourPressure(*m.c[i], t);
    high += ps;
    low = std::min(low, ps);
  }
}

int CheckTemperature(const Mixture* m, double t) {
  if (!std::isfinite(t) || t < kLowestT || t > kHighestT) return kOutOfRange;
  if (m != nullptr && t < LowestTemperature(*m)) return kOutOfRange;
  return kOk;
}

int CheckPressure(double p) { return std::isfinite(p) && p > 0.0 ? kOk : kOutOfRange; }

double VapourEnthalpy(const Mixture& m, const double* y, double T) {
  double h = 0.0;
  for (int i = 0; i < m.n; ++i) h += y[i] * IdealGasEnthalpy(*m.c[i], T);
  return h;
}

double LiquidEnthalpy(const Mixture& m, const double* x, double T) {
  double h = 0.0;
  for (int i = 0; i < m.n; ++i) h += x[i] * LiquidEnthalpy(*m.c[i], T);
  return h;
}

namespace {

// Of a vapour alone the incipient liquid is the drop nearest to forming:
// among the drops the starts settle to (Z's, then each member pure), the
// one of largest S = sum y_i P / (gamma_i(X) p_sat,i), which reaches 1 at
// its dew point. Another drop of smaller S (a liquid rich in another
// member) would jump to the forming one at the dew point, and the liquid
// just below it would not continue the drop above it. Just below that dew
// point the vapour with the other drop passes the stability test by its
// margin; a split from another start whose Gibbs energy is not above the
// vapour's (to rounding: a liquid of 1e-10 lowers it by less) is the
// answer, so that the liquid is the same on both sides of its dew point.
constexpr double kGibbsRounding = 1e-12;

template <class Settle>
void NearestDrop(const Mixture& m, Flash& out, Settle flash) {
  auto share = [&m](const Flash& f) {
    double e[kListCapacity];
    Escaping(m, f.t, f.x, e);
    double s = 0.0;
    for (int i = 0; i < m.n; ++i) s += f.y[i] * f.p / e[i];
    return s;
  };
  double best = share(out);
  const double gibbs = Gibbs(m, out);
  for (int k = 0; k < m.n; ++k) {
    if (!(m.z[k] > 0.0)) continue;
    double pure[kListCapacity] = {};
    pure[k] = 1.0;
    Flash trial;
    if (flash(pure, trial) != kOk) continue;
    if (trial.vf != 1.0) {
      if (Gibbs(m, trial) <= gibbs + kGibbsRounding * (1.0 + std::fabs(gibbs))) {
        out = trial;
        return;
      }
      continue;
    }
    const double s = share(trial);
    if (s > best) {
      best = s;
      out = trial;
    }
  }
}

}  // namespace

int FlashTP(const Mixture& m, double t, double p, Flash& out) {
  if (int bad = CheckTemperature(&m, t)) return bad;
  if (int bad = CheckPressure(p)) return bad;
  const Saturation sat(m, t);
  auto flash = [&](const double* start, Flash& f) {
    f.t = t;
    f.p = p;
    return SettleLiquid(m, start, [&](const double* x, double* next) -> int {
      double K[kListCapacity];
      if (int wrong = KValues(m, sat, t, p, x, K)) return wrong;
      Split(m, K, f);
      for (int i = 0; i < m.n; ++i) next[i] = f.x[i];
      return kOk;
    });
  };
  // At one T and P the answer of least Gibbs energy is the nearest to stable.
  auto lower = [&](const Flash& a, const Flash& b) { return Gibbs(m, a) < Gibbs(m, b); };
  if (int bad = SettleStable(m, out, flash, lower)) return bad;
  if (out.vf == 1.0) NearestDrop(m, out, flash);
  Enthalpies(m, out);
  return kOk;
}

int BalanceHolds(double miss, const char* flash, const char* form, double t, double p) {
  if (miss <= kBalanced) return kOk;
  Explain("%s %s flash at %.6g C and %.6g bar: its phases miss the feed's balance by %.3g", flash,
          form, t, p, std::isnan(miss) ? std::numeric_limits<double>::infinity() : miss);
  return kNoSolution;
}

namespace {

// The balance z_i = VF y_i + (1 - VF) x_i of a two-phase answer.
int Balanced(const Mixture& m, const Flash& f, const char* form) {
  double miss = 0.0;
  for (int i = 0; i < m.n; ++i)
    miss = std::max(miss, std::fabs(f.vf * f.y[i] + (1.0 - f.vf) * f.x[i] - m.z[i]));
  return BalanceHolds(miss, "two-phase", form, f.t, f.p);
}

}  // namespace

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The enthalpy (PH) or vapour fraction (TV) may be met at more than one
// state of one liquid: where the answer at the root `u` (T, or ln P) is
// unstable against a trial liquid, the roots of `excess(u, answer)` (the
// answer's value less the target, NaN where it fails) over the two-phase
// range (to kHighestT, or a factor 1e4 of P, the walk ending where the
// answer has one phase) are compared (root.h): the first whose answer
// is stable against every liquid, else the one whose trial liquid is least
// deep, as the equation bases keep of two answers. `target` scales what
// counts as met.
template <class Excess>
double SteadiestRootAt(const Mixture& m, double u, double target, Excess excess,
                       bool byPressure = false) {
  Flash f;
  auto depth = [&](double at) {
    return std::isfinite(excess(at, f)) ? LeastDistance(m, f, true) : kNaN;
  };
  // The answer's branch: its liquid's leading member (read after excess).
  auto branch = [&] {
    return f.vf > 0.0 && f.vf < 1.0 ? static_cast<int>(std::max_element(f.x, f.x + m.n) - f.x)
                                    : zebexp::kOnePhase;
  };
  return SteadiestRoot([&](double at) { return excess(at, f); }, branch, depth, u,
                       byPressure ? 0.02 : 1.0, byPressure ? std::log(1e4) : kHighestT,
                       1e-8 * std::max(1.0, std::fabs(target)), kUnstableDistance);
}

int SolvePH(const Mixture& m, double p, double h, Flash& out) {
  if (int bad = CheckPressure(p)) return bad;
  if (!std::isfinite(h)) return kOutOfRange;
  Flash trial;
  bool failed = false;
  auto excess = [&](double t) {
    if (FlashTP(m, t, p, trial) != kOk) failed = true;
    return trial.Total() - h;
  };
  double t = 0.0;
  if (!FindRoot(excess, Lowest(m), kHighestT, 1e-10, t) || failed) return kNoSolution;
  if (m.present > 1)
    t = SteadiestRootAt(m, t, h, [&](double u, Flash& f) {
      if (FlashTP(m, u, p, f) != kOk) return kNaN;
      return f.Total() - h;
    });
  if (int bad = FlashTP(m, t, p, out)) return bad;
  if (m.present == 1) {
    // A pure component boils at one temperature: between its saturated
    // liquid and vapour the enthalpy sets the vapour fraction.
    for (int i = 0; i < m.n; ++i) out.x[i] = out.y[i] = m.z[i];
    Enthalpies(m, out);
    const double v = (h - out.hl) / (out.hv - out.hl);
    if (v > 0.0 && v < 1.0) out.vf = v;
    return Balanced(m, out, "PH");
  }
  // A mixture's enthalpy jumps where the TP flash changes answers (where
  // a second liquid would form beside them): neither side has an enthalpy
  // between the two, and no state of one liquid does.
  if (std::fabs(out.Total() - h) > 1e-6 * std::max(1.0, std::fabs(h))) {
    Explain(
        "two-phase flash at %.6g bar: no temperature gives the enthalpy %.6g GJ/kmol with one "
        "liquid: the TP flash's enthalpy jumps past it at %.6g C, where its answer changes (a "
        "three-phase flash holds that state)",
        p, h * 1e-6, t);
    return kNoSolution;
  }
  return Balanced(m, out, "PH");
}

}  // namespace

// At a given vapour fraction the answers of several starts lie at different
// temperatures or pressures, whose Gibbs energies do not compare: with none
// stable the one from Z stays.
bool KeepFirst(const Flash&, const Flash&) { return false; }

// The vapour fraction of a TP answer, continued below its bubble point by
// sum z_i K_i - 1 and above its dew point by 2 - sum z_i / K_i (K at the
// answer's liquid): it rises with T and falls with P through each region.
double VapourMeasure(const Mixture& m, const Flash& f) {
  if (f.vf > 0.0 && f.vf < 1.0) return f.vf;
  double K[kListCapacity];
  KValues(m, f.t, f.p, f.x, K);
  double sum = 0.0;
  for (int i = 0; i < m.n; ++i) sum += f.vf == 0.0 ? m.z[i] * K[i] : m.z[i] / K[i];
  return f.vf == 0.0 ? sum - 1.0 : 2.0 - sum;
}

// Where a second liquid would form beside the answer of every start, the
// PV and TV forms' own answers need not be the TP flash's at their
// temperature or pressure, which chooses among such answers (the first
// stable against the phases it can add): there the state at the vapour
// fraction is the TP flash's, the temperature (or ln P) `u` found by
// Brent's method on its VapourMeasure between `low` and `high`. Where
// that measure jumps past vf (the TP flash changes answers there), no
// state has the vapour fraction: kNoSolution.
template <class FlashAt>
int SearchByTP(const Mixture& m, FlashAt flashAt, double low, double high, double tolerance,
               double vf, bool byPressure, Flash& out) {
  int failure = kOk;
  auto excess = [&](double u) {
    if (int bad = flashAt(u, out)) {
      failure = bad;
      return std::numeric_limits<double>::quiet_NaN();
    }
    return VapourMeasure(m, out) - vf;
  };
  double u = 0.0;
  const bool found = FindRoot(excess, low, high, tolerance, u);
  if (failure) return failure;
  if (found) {
    if (int bad = flashAt(u, out)) return bad;
    if (std::fabs(VapourMeasure(m, out) - vf) <= 1e-8) return kOk;
  }
  // The vapour fractions on the two sides of the jump.
  auto side = [&](double at) {
    Flash f;
    if (flashAt(at, f) != kOk) return std::numeric_limits<double>::quiet_NaN();
    return std::clamp(VapourMeasure(m, f), 0.0, 1.0);
  };
  const double step = 1e3 * tolerance;
  const double a = side(byPressure ? u + step : u - step);
  const double b = side(byPressure ? u - step : u + step);
  const char* what = byPressure ? "pressure" : "temperature";
  const double where = byPressure ? std::exp(u) : u;
  const char* unit = byPressure ? "bar" : "C";
  if (found && std::isfinite(a) && std::isfinite(b)) {
    Explain(
        "two-phase flash: no %s gives the vapour fraction %.6g with one liquid: the TP flash's "
        "jumps from %.6g to %.6g at %.6g %s, where its answer changes (a three-phase flash "
        "holds such a state); ask for a vapour fraction outside the jump, or give the "
        "temperature and pressure to the TP flash",
        what, vf, a, b, where, unit);
  } else {
    Explain("two-phase flash: no %s gives the vapour fraction %.6g with one liquid", what, vf);
  }
  return kNoSolution;
}

namespace {

int SolvePV(const Mixture& m, double p, double vf, Flash& out) {
  if (int bad = CheckPressure(p)) return bad;
  if (!(vf >= 0.0 && vf <= 1.0)) return kOutOfRange;
  auto flash = [&](const double* start, Flash& f) {
    f.p = p;
    f.vf = vf;
    return SettleLiquid(m, start, [&](const double* x, double* next) -> int {
      double K[kListCapacity];
      auto balance = [&](double t) {
        KValues(m, t, p, x, K);
        return RachfordRice(m, K, vf);
      };
      double t = 0.0;
      if (!FindRoot(balance, Lowest(m), kHighestT, 1e-12, t)) return kNoSolution;
      if (int wrong = KValues(m, t, p, x, K)) return wrong;
      f.t = t;
      for (int i = 0; i < m.n; ++i) {
        next[i] = f.x[i] = m.z[i] / Spread(vf, K[i]);
        f.y[i] = K[i] * f.x[i];
      }
      return kOk;
    });
  };
  if (int bad = SettleStable(m, out, flash, KeepFirst)) return bad;
  if (!StableAgainstEvery(m, out)) {
    auto flashAt = [&](double t, Flash& f) { return FlashTP(m, t, p, f); };
    if (int bad = SearchByTP(m, flashAt, Lowest(m), kHighestT, 1e-11, vf, false, out)) return bad;
  }
  Enthalpies(m, out);
  return Balanced(m, out, "PV");
}

int SolveTV(const Mixture& m, double t, double vf, Flash& out) {
  if (int bad = CheckTemperature(&m, t)) return bad;
  if (!(vf >= 0.0 && vf <= 1.0)) return kOutOfRange;
  const Saturation sat(m, t);
  auto flash = [&](const double* start, Flash& f) {
    f.t = t;
    f.vf = vf;
    return SettleLiquid(m, start, [&](const double* x, double* next) -> int {
      double e[kListCapacity];  // gamma_i p_sat,i, so K_i = e_i / P
      if (int wrong = Escaping(m, sat, t, x, e)) return wrong;
      double bubble = 0.0;
      double inverseDew = 0.0;
      for (int i = 0; i < m.n; ++i) {
        bubble += m.z[i] * e[i];
        inverseDew += m.z[i] / e[i];
      }
      const double dew = 1.0 / inverseDew;
      double p = bubble;
      if (vf == 1.0) {
        p = dew;
      } else if (vf > 0.0 && bubble > dew) {
        double K[kListCapacity];
        auto balance = [&](double lnp) {
          for (int i = 0; i < m.n; ++i) K[i] = e[i] / std::exp(lnp);
          return RachfordRice(m, K, vf);
        };
        double lnp = 0.0;
        if (!FindRoot(balance, std::log(dew), std::log(bubble), 1e-14, lnp)) return kNoSolution;
        p = std::exp(lnp);
      }
      f.p = p;
      for (int i = 0; i < m.n; ++i) {
        const double K = e[i] / p;
        next[i] = f.x[i] = m.z[i] / Spread(vf, K);
        f.y[i] = K * f.x[i];
      }
      return kOk;
    });
  };
  if (int bad = SettleStable(m, out, flash, KeepFirst)) return bad;
  if (!StableAgainstEvery(m, out)) {
    // A bracket from the vapour pressures, widened until it holds the root:
    // the measure above vf at the low end, below it at the high end.
    auto flashAt = [&](double lnp, Flash& f) { return FlashTP(m, t, std::exp(lnp), f); };
    double low = 0.0, high = 0.0;
    VapourPressureRange(m, t, low, high);
    double lnLow = std::log(low) - std::log(10.0);
    double lnHigh = std::log(high) + std::log(2.0);
    Flash probe;
    auto measureAt = [&](double lnp) {
      return flashAt(lnp, probe) == kOk ? VapourMeasure(m, probe) - vf
                                        : std::numeric_limits<double>::quiet_NaN();
    };
    for (int widen = 0; widen < 30 && measureAt(lnLow) <= 0.0; ++widen) lnLow -= std::log(10.0);
    for (int widen = 0; widen < 30 && measureAt(lnHigh) >= 0.0; ++widen) lnHigh += std::log(10.0);
    if (int bad = SearchByTP(m, flashAt, lnLow, lnHigh, 1e-13, vf, true, out)) return bad;
    const double lnp = std::log(out.p);
    const double steadiest = SteadiestRootAt(
        m, lnp, 1.0,
        [&](double u, Flash& f) { return flashAt(u, f) == kOk ? VapourMeasure(m, f) - vf : kNaN; },
        true);
    if (steadiest != lnp)
      if (int bad = flashAt(steadiest, out)) return bad;
    // Another liquid's answer may hold the vapour fraction at another P,
    // one the TP flash does not give there: of those of each start, the
    // one stable against every liquid, else the least deep, stands.
    double deepest = LeastDistance(m, out, true);
    for (int k = -1; k < m.n && deepest < -kUnstableDistance; ++k) {
      if (k >= 0 && !(m.z[k] > 0.0)) continue;
      double pure[kListCapacity] = {};
      if (k >= 0) pure[k] = 1.0;
      Flash trial;
      if (flash(k < 0 ? m.z : pure, trial) != kOk) continue;
      const double d = LeastDistance(m, trial, true);
      if (d > deepest) {
        deepest = d;
        out = trial;
      }
    }
  }
  Enthalpies(m, out);
  return Balanced(m, out, "TV");
}

}  // namespace

int DewTemperature(const Mixture& m, double p, double& t) {
  if (int bad = CheckPressure(p)) return bad;
  auto dew = [&](double temperature) {
    double sum = 0.0;
    for (int i = 0; i < m.n; ++i) {
      if (m.z[i] > 0.0) sum += m.z[i] / VapourPressure(*m.c[i], temperature);
    }
    return 1.0 - p * sum;
  };
  if (!FindRoot(dew, Lowest(m), kHighestT, 1e-10, t)) return kNoSolution;
  return kOk;
}

namespace {

// The forms that search keep their last answers (remembered.h).
Remembered<Flash>& Kept() {
  static Remembered<Flash> kept;
  return kept;
}

enum Form { kPH = 1, kPV, kTV };

}  // namespace

int FlashPH(const Mixture& m, double p, double h, Flash& out) {
  FlashInputs inputs(kPH, m);
  inputs.Add(p);
  inputs.Add(h);
  return Kept().Find(inputs, out, [&](Flash& f) { return SolvePH(m, p, h, f); });
}

int FlashPV(const Mixture& m, double p, double vf, Flash& out) {
  FlashInputs inputs(kPV, m);
  inputs.Add(p);
  inputs.Add(vf);
  return Kept().Find(inputs, out, [&](Flash& f) { return SolvePV(m, p, vf, f); });
}

int FlashTV(const Mixture& m, double t, double vf, Flash& out) {
  FlashInputs inputs(kTV, m);
  inputs.Add(t);
  inputs.Add(vf);
  return Kept().Find(inputs, out, [&](Flash& f) { return SolveTV(m, t, vf, f); });
}

}  // namespace qzr::thermo
