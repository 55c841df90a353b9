// The local-property routines of DAZedeDor: the local-parameter routines
// (..._PAR) fit a parameter set at the phase state they receive and answer
// its name, DSID; the local property, K-value and y = K x routines evaluate
// the local models of the set their DSID names. Every local model equals the
// rigorous routine's value, and its slopes the rigorous slopes, at the
// point its set was fitted (README.md, "Local parameter sets").
//
// Units as the rigorous routines: temperature C, pressure bar, enthalpy
// GJ/kmol, entropy kJ/kmol/K, mass density kg/m3, molar density kmol/m3.
#include <cmath>
#include <limits>

#include "computing.h"
#include "liquid_liquid.h"
#include "local_sets.h"
#include "thermo.h"

namespace qzr::routines {

namespace {

using local::Anchored;
using local::Set;
using thermo::kGasConstant;
using thermo::kKelvin;

constexpr double kGJPerJmol = 1e-6;
// PROPDAMPING "On": the slopes of a refit are this share of the fitted ones,
// the rest the last set's.
constexpr double kDampingShare = 0.5;

const Component& Water() { return kComponents[FindComponent("WATER")]; }

// --- fitting ---------------------------------------------------------------------------

// Where a local-parameter routine finds its inputs; -1 where it has none.
struct Layout {
  int x1;          // liquid 1 (or the only liquid) composition
  int x2;          // liquid 2 composition
  int damping;     // the damping flag (integer)
  unsigned needs;  // the groups the fit must give
  enum Locks { kNone, kThreePhase, kLiquidLiquid } locks;
};

// An argument over `count` reals at `data`.
Argument Reals(double* data, long count, int rank) {
  Argument a;
  a.type = 4;
  a.rank = rank;
  a.dim[0] = static_cast<int>(count);
  a.count = count;
  a.data = reinterpret_cast<unsigned char*>(data);
  return a;
}

// The K-values of a liquid follow modified Raoult's law, K_i = gamma_i(T,
// x) p_sat,i / P, as the rigorous K-value and y = K x routines take them:
// ln gamma_i at the liquid's fitted composition (input k) into each value,
// its temperature slope into B. At the fitted composition the local
// K-values are exact; between fits the composition is held (the set is
// refitted at every evaluation). False for a fraction that is not finite.
bool LiquidActivity(const Call& call, int k, const Set& s, double T0, Anchored* lnK) {
  if (call.in[k].count != s.n) return false;
  double x[kListCapacity];
  for (int i = 0; i < s.n; ++i) {
    x[i] = call.in[k].Real(i);
    if (!std::isfinite(x[i])) return false;
  }
  double lng[kListCapacity];
  double dT[kListCapacity];
  thermo::LogActivityCoefficientsOfAnyList(s.n, s.c, x, T0, lng, dT);
  for (int i = 0; i < s.n; ++i) {
    lnK[i].at += lng[i];
    lnK[i].slope -= T0 * T0 * dT[i];
  }
  return true;
}

// ln K = A + B / T over a rigorous rule `rule` called with the inputs
// T, P and the compositions of `call` at `from` (the argument list of
// `row`), derivatives asked: the value and B = -T0^2 dlnK/dT per output.
bool FitRule(const Call& call, Row row, int compute(const Call&), const int* from, int arrays,
             int outputs, Anchored* fitted) {
  const int n = outputs;
  double t = call.in[0].Real(0);
  double p = call.in[1].Real(0);
  double x[2][kListCapacity];
  double out[kListCapacity];
  const long inputs = 2 + static_cast<long>(arrays) * call.in[from[0]].count;
  double block[kListCapacity * (2 + 2 * kListCapacity)];
  Call rule;
  rule.shape = &ShapeOf(row);
  rule.in[0] = Reals(&t, 1, 0);
  rule.in[1] = Reals(&p, 1, 0);
  long first = 2;
  rule.inFirst[0] = 0;
  rule.inFirst[1] = 1;
  for (int k = 0; k < arrays; ++k) {
    const Argument& a = call.in[from[k]];
    for (long e = 0; e < a.count; ++e) x[k][e] = a.Real(e);
    rule.in[2 + k] = Reals(x[k], a.count, 1);
    rule.inFirst[2 + k] = first;
    first += a.count;
  }
  rule.out[0] = Reals(out, n, row == Row::PKLWVALUES ? 0 : 1);
  rule.inElements = inputs;
  rule.outElements = n;
  rule.callType = 4;
  rule.listId = call.listId;
  rule.derivatives.block = block;
  rule.derivatives.count = n * inputs;
  rule.derivatives.inElements = static_cast<int>(inputs);
  if (compute(rule) != kOk) return false;
  const double T0 = t + kKelvin;
  for (int i = 0; i < n; ++i) {
    const double dK = block[i * inputs];
    fitted[i] = {std::log(out[i]), -T0 * T0 * dK / out[i]};
    if (!(out[i] > 0.0) || !std::isfinite(fitted[i].at) || !std::isfinite(fitted[i].slope))
      return false;
  }
  return true;
}

bool Finite(const Anchored& a) { return std::isfinite(a.at) && std::isfinite(a.slope); }

bool AllFinite(const Anchored* a, int n) {
  for (int i = 0; i < n; ++i)
    if (!Finite(a[i])) return false;
  return true;
}

// The mass density sum x M / sum x v of composition input k over the list;
// kOutOfRange for a composition the rigorous routines refuse.
int MassDensity(const Argument& a, const Set& s, double& rho) {
  if (a.count != s.n) return kBadComponents;
  double mass = 0.0;
  double volume = 0.0;
  double sum = 0.0;
  for (int i = 0; i < s.n; ++i) {
    const double x = a.Real(i);
    if (!std::isfinite(x) || x < 0.0) return kOutOfRange;
    sum += x;
    mass += x * s.c[i]->mw;
    volume += x * thermo::LiquidVolume(*s.c[i]);
  }
  if (!(sum > 0.0)) return kOutOfRange;
  rho = mass / volume;
  return kOk;
}

// Every group the inputs allow, fitted at the call's state into `s`.
int FitAll(const Call& call, const Layout& at, const ComponentList& list, Set& s) {
  const double t = call.in[0].Real(0);
  const double p = call.in[1].Real(0);
  if (int bad = thermo::CheckTemperature(nullptr, t)) return bad;
  if (int bad = thermo::CheckPressure(p)) return bad;
  s.n = list.count;
  thermo::Mixture m;
  m.n = list.count;
  for (int i = 0; i < s.n; ++i) s.c[i] = m.c[i] = list.members[i];
  s.T0 = t + kKelvin;
  s.p0 = p;
  s.groups = 0;
  const double T0 = s.T0;
  const double R = kGasConstant;

  // Vapour-liquid K-values and liquid entropies: where every member's vapour
  // pressure holds at t.
  if (thermo::CheckTemperature(&m, t) == kOk) {
    for (int i = 0; i < s.n; ++i) {
      double dlnp = 0.0;
      const double psat = thermo::VapourPressure(*s.c[i], t, &dlnp);
      s.lnK[0][i] = s.lnK[1][i] = {std::log(psat / p), -T0 * T0 * dlnp};
      double dT = 0.0;
      s.sL[i].at = PureLiquidEntropy(*s.c[i], t, dT);
      s.sL[i].slope = T0 * dT;
    }
    // Each liquid's K-values at its own composition; a set without a
    // second liquid keeps Raoult's law there.
    const int liquids[2] = {at.x1, at.x2};
    for (int k = 0; k < 2; ++k)
      if (liquids[k] >= 0 && !LiquidActivity(call, liquids[k], s, T0, s.lnK[k]))
        s.lnK[k][0].at = std::numeric_limits<double>::quiet_NaN();
    if (AllFinite(s.lnK[0], s.n) && AllFinite(s.lnK[1], s.n)) s.groups |= local::kVapourLiquidK;
    if (AllFinite(s.sL, s.n)) s.groups |= local::kLiquidEntropy;
  }
  for (int i = 0; i < s.n; ++i) {
    s.hV[i] = {thermo::IdealGasEnthalpy(*s.c[i], T0), thermo::IdealGasCp(*s.c[i], T0)};
    s.sV[i] = {thermo::IdealGasEntropy(*s.c[i], T0) - R * std::log(p / thermo::kReferenceBar),
               thermo::IdealGasCp(*s.c[i], T0)};
    s.hL[i] = {thermo::LiquidEnthalpy(*s.c[i], T0), thermo::LiquidCp(*s.c[i], T0)};
  }
  if (AllFinite(s.hV, s.n) && AllFinite(s.sV, s.n)) s.groups |= local::kVapour;
  if (AllFinite(s.hL, s.n)) s.groups |= local::kLiquid;

  // Free water: its K over free water p_sat / P, its liquid enthalpy and
  // entropy.
  thermo::Mixture water;
  water.n = 1;
  water.c[0] = &Water();
  if (thermo::CheckTemperature(&water, t) == kOk) {
    double dlnp = 0.0;
    const double psat = thermo::VapourPressure(Water(), t, &dlnp);
    double dT = 0.0;
    s.lnK2W = {std::log(psat / p), -T0 * T0 * dlnp};
    s.hW = {thermo::LiquidEnthalpy(Water(), T0), thermo::LiquidCp(Water(), T0)};
    s.sW.at = PureLiquidEntropy(Water(), t, dT);
    s.sW.slope = T0 * dT;
    if (Finite(s.lnK2W) && Finite(s.hW) && Finite(s.sW)) s.groups |= local::kWater;
  }

  // The liquids' fitted compositions, and the liquid-liquid and
  // liquid-water rules at them.
  const int liquids[2] = {at.x1, at.x2};
  for (int k = 0; k < 2; ++k) {
    if (liquids[k] < 0) continue;
    if (int bad = MassDensity(call.in[liquids[k]], s, s.rhoM[k])) return bad;
    s.groups |= k == 0 ? local::kLiquid1Density : local::kLiquid2Density;
  }
  if (at.x1 >= 0 && at.x2 >= 0 &&
      FitRule(call, Row::PKLLVALUES, LiquidLiquidKValues, liquids, 2, s.n, s.lnKLL))
    s.groups |= local::kLiquidLiquidK;
  if (at.x1 >= 0 && FitRule(call, Row::PKLWVALUES, WaterDistribution, liquids, 1, 1, &s.lnKLW))
    s.groups |= local::kWaterDistribution;
  return (s.groups & at.needs) == at.needs ? kOk : kOutOfRange;
}

void Blend(Anchored* to, const Anchored* last, int n) {
  for (int i = 0; i < n; ++i)
    to[i].slope = kDampingShare * to[i].slope + (1.0 - kDampingShare) * last[i].slope;
}

// The slopes of `next` blended with those of `last` where both hold the
// group; the values at the fitting point stay next's.
void Damp(Set& next, const Set& last) {
  const unsigned both = next.groups & last.groups;
  if (next.n != last.n) return;
  const int n = next.n;
  if (both & local::kVapourLiquidK) {
    Blend(next.lnK[0], last.lnK[0], n);
    Blend(next.lnK[1], last.lnK[1], n);
  }
  if (both & local::kVapour) {
    Blend(next.hV, last.hV, n);
    Blend(next.sV, last.sV, n);
  }
  if (both & local::kLiquid) Blend(next.hL, last.hL, n);
  if (both & local::kLiquidEntropy) Blend(next.sL, last.sL, n);
  if (both & local::kLiquidLiquidK) Blend(next.lnKLL, last.lnKLL, n);
  if (both & local::kWaterDistribution) Blend(&next.lnKLW, &last.lnKLW, 1);
  if (both & local::kWater) {
    Blend(&next.lnK2W, &last.lnK2W, 1);
    Blend(&next.hW, &last.hW, 1);
    Blend(&next.sW, &last.sW, 1);
  }
}

// A local-parameter routine: the caller's set refitted at the call's state,
// its name in output 0, the locks (where the routine has them) from the
// tangent-plane test of its liquid (stability_routines.cpp). A fit that fails keeps the
// set's last parameters and the failure is the routine's answer.
int FitParameters(const Call& call, const Layout& at) {
  const ComponentList* list = FindList(call.listId);
  if (list == nullptr || list->unknown > 0) return kBadComponents;
  static Set next;  // one fit at a time: the host calls from one thread
  next = Set{};
  if (int bad = FitAll(call, at, *list, next)) return bad;
  bool fresh = false;
  Set* set = local::ForCaller(call.out[0].data, call.listId, fresh);
  if (set == nullptr) return kNoSolution;
  const bool damped = at.damping >= 0 && call.in[at.damping].Integer(0) != 0;
  if (damped && !fresh) Damp(next, *set);
  if (at.locks != Layout::kNone) {
    // LF1 and LF2 follow Y in the three-phase list, X2 in the
    // liquid-liquid one.
    const int locks = LiquidStabilityLocks(call, at.locks == Layout::kThreePhase ? 5 : 4);
    if (locks != kOk) {
      if (fresh) local::Drop(set);
      return locks;
    }
  }
  next.name = set->name;
  next.caller = set->caller;
  next.listId = set->listId;
  *set = next;
  call.out[0].SetReal(0, set->name);
  return kOk;
}

constexpr unsigned kFlashNeeds =
    local::kVapourLiquidK | local::kVapour | local::kLiquid | local::kLiquid1Density;
constexpr unsigned kLiquidsNeeds =
    local::kLiquid | local::kLiquid1Density | local::kLiquid2Density | local::kLiquidLiquidK;

// --- evaluating ------------------------------------------------------------------------

// The set input k names, holding `groups`; kBadComponents when none does,
// or when the set was fitted over another component list than the one the
// host hands this call (a DSID that names another caller's set), or over
// another number of components than the call's arguments hold.
int SetOf(const Call& call, int k, unsigned groups, const Set*& s) {
  const double dsid = call.in[k].Real(0);
  s = local::Named(dsid);
  if (s == nullptr) {
    Explain(
        "the local parameter set DSID %.6g names is unknown: no set is fitted under that name "
        "(DSID takes its parameter routine's answer: give it no start value)",
        dsid);
    return kBadComponents;
  }
  if ((s->groups & groups) != groups) return kBadComponents;
  if (call.listId > 0 && s->listId != call.listId) return kBadComponents;
  return kOk;
}

// Temperature input k (C), in the routines' range; its kelvin.
int Kelvin(const Call& call, int k, double& T) {
  const double t = call.in[k].Real(0);
  if (int bad = thermo::CheckTemperature(nullptr, t)) return bad;
  T = t + kKelvin;
  return kOk;
}

int Pressure(const Call& call, int k, double& p) {
  p = call.in[k].Real(0);
  return thermo::CheckPressure(p);
}

// The liquid-phase number of input k: 1 or 2, else out of range.
int Liquid(const Call& call, int k, int& phase) {
  phase = call.in[k].Integer(0);
  return phase == 1 || phase == 2 ? kOk : kOutOfRange;
}

double LnK(const Anchored& a, double T, double T0) { return a.at + a.slope * (1.0 / T - 1.0 / T0); }

void Clear(const Call& call) {
  if (call.WantsDerivatives()) call.derivatives.Clear();
}

int At(const Call& call, int k) { return static_cast<int>(call.inFirst[k]); }

// K-values of the form ln K = A + B / T (- ln(P / P0) with pressure input
// kp >= 0) into output 0, one per element of `a`; derivatives by T (input
// kt) and P.
int KForm(const Call& call, const Set& s, const Anchored* a, int n, int kt, int kp) {
  double T = 0.0;
  if (int bad = Kelvin(call, kt, T)) return bad;
  double p = s.p0;
  if (kp >= 0)
    if (int bad = Pressure(call, kp, p)) return bad;
  if (call.out[0].count != n) return kBadComponents;
  double K[kListCapacity];
  for (int i = 0; i < n; ++i) {
    K[i] = std::exp(LnK(a[i], T, s.T0) - std::log(p / s.p0));
    if (!std::isfinite(K[i])) return kOutOfRange;
  }
  for (int i = 0; i < n; ++i) call.out[0].SetReal(i, K[i]);
  Clear(call);
  if (call.WantsDerivatives()) {
    for (int i = 0; i < n; ++i) {
      call.derivatives.Set(i, At(call, kt), -K[i] * a[i].slope / (T * T));
      if (kp >= 0) call.derivatives.Set(i, At(call, kp), -K[i] / p);
    }
  }
  return kOk;
}

// A composition input k over the set's members, normalised as the rigorous
// routines do.
struct Composition {
  double z[kListCapacity];
  double sum = 0.0;
};
int CompositionOf(const Call& call, int k, const Set& s, Composition& x) {
  const Argument& a = call.in[k];
  if (a.count != s.n) return kBadComponents;
  x.sum = 0.0;
  for (int i = 0; i < s.n; ++i) {
    const double v = a.Real(i);
    if (!std::isfinite(v) || v < 0.0) return kOutOfRange;
    x.sum += v;
  }
  if (!(x.sum > 0.0)) return kOutOfRange;
  for (int i = 0; i < s.n; ++i) x.z[i] = a.Real(i) / x.sum;
  return kOk;
}

// sum z_i q_i (- R sum z_i ln z_i with `mixing`) over composition input kx,
// scaled; q(i, dT, dP) gives the pure term with its slopes by T and P.
// Derivatives by T (kt), P (kp >= 0) and the raw composition, the slope of
// the mixing term taken with ln z_k as 0 at a zero fraction.
template <class Pure>
int MixtureForm(const Call& call, const Set& s, int kx, int kt, int kp, bool mixing, double scale,
                Pure q) {
  Composition x;
  if (int bad = CompositionOf(call, kx, s, x)) return bad;
  double terms[kListCapacity];
  double Q = 0.0;
  double byT = 0.0;
  double byP = 0.0;
  double zlnz = 0.0;
  for (int i = 0; i < s.n; ++i) {
    double dT = 0.0;
    double dP = 0.0;
    terms[i] = q(i, dT, dP);
    Q += x.z[i] * terms[i];
    byT += x.z[i] * dT;
    byP += x.z[i] * dP;
    if (mixing && x.z[i] > 0.0) zlnz += x.z[i] * std::log(x.z[i]);
  }
  const double value = Q - kGasConstant * zlnz;
  if (!std::isfinite(value) || !std::isfinite(byT) || !std::isfinite(byP)) return kOutOfRange;
  call.out[0].SetReal(0, value * scale);
  Clear(call);
  if (call.WantsDerivatives()) {
    if (kt >= 0) call.derivatives.Set(0, At(call, kt), byT * scale);
    if (kp >= 0) call.derivatives.Set(0, At(call, kp), byP * scale);
    for (int i = 0; i < s.n; ++i) {
      const double lnz = mixing && x.z[i] > 0.0 ? std::log(x.z[i]) : 0.0;
      const double mixed = mixing ? -kGasConstant * (lnz - zlnz) : 0.0;
      call.derivatives.Set(0, At(call, kx) + i, (terms[i] - Q + mixed) / x.sum * scale);
    }
  }
  return kOk;
}

// h = at + cp (T - T0), with its slope.
double Enthalpy(const Anchored& a, double T, double T0, double& dT) {
  dT = a.slope;
  return a.at + a.slope * (T - T0);
}

// s = at + c ln(T / T0), with its slope.
double Entropy(const Anchored& a, double T, double T0, double& dT) {
  dT = a.slope / T;
  return a.at + a.slope * std::log(T / T0);
}

// One scalar water property of T (input 0) from the set of input 1.
template <class Form>
int WaterForm(const Call& call, double scale, Form form) {
  const Set* s = nullptr;
  if (int bad = SetOf(call, 1, local::kWater, s)) return bad;
  double T = 0.0;
  if (int bad = Kelvin(call, 0, T)) return bad;
  double dT = 0.0;
  const double value = form(*s, T, dT);
  if (!std::isfinite(value) || !std::isfinite(dT)) return kOutOfRange;
  call.out[0].SetReal(0, value * scale);
  Clear(call);
  if (call.WantsDerivatives()) call.derivatives.Set(0, 0, dT * scale);
  return kOk;
}

// Where the inputs of a local y = K x residual stand.
struct LocalResidual {
  int y, x, eff, lock, yin, t, p, name, dsid, phase;  // yin < 0: vaporisation form
};

// r = y - EFF (1 + lock) K x, or y - (yin + EFF ((1 + lock) K x - yin)), for
// the one component the name input gives, K that of the set's liquid.
int LocalResiduals(const Call& call, const LocalResidual& at) {
  const ComponentList* list = FindList(call.listId);
  if (list == nullptr || list->unknown > 0) return kBadComponents;
  const Set* s = nullptr;
  if (int bad = SetOf(call, at.dsid, local::kVapourLiquidK, s)) return bad;
  char name[41];
  call.in[at.name].Text(0, name);
  const int index = FindComponent(name);
  const Component* c = index < 0 ? nullptr : &kComponents[index];
  int j = -1;
  bool listed = false;
  for (int i = 0; i < list->count; ++i) listed = listed || list->members[i] == c;
  for (int i = 0; i < s->n && j < 0; ++i)
    if (s->c[i] == c) j = i;
  if (c == nullptr || !listed || j < 0) return kBadComponents;
  int phase = 0;
  if (int bad = Liquid(call, at.phase, phase)) return bad;
  double T = 0.0;
  double p = 0.0;
  if (int bad = Kelvin(call, at.t, T)) return bad;
  if (int bad = Pressure(call, at.p, p)) return bad;
  const Anchored& a = s->lnK[phase - 1][j];
  const double K = std::exp(LnK(a, T, s->T0) - std::log(p / s->p0));
  const double y = call.in[at.y].Real(0);
  const double x = call.in[at.x].Real(0);
  const double eff = call.in[at.eff].Real(0);
  const double lock = call.in[at.lock].Real(0);
  const bool murphree = at.yin >= 0;
  const double yin = murphree ? call.in[at.yin].Real(0) : 0.0;
  const double kx = (1.0 + lock) * K * x;
  const double r = murphree ? y - (yin + eff * (kx - yin)) : y - eff * kx;
  if (!std::isfinite(r) || !std::isfinite(K)) return kOutOfRange;
  call.out[0].SetReal(0, r);
  Clear(call);
  if (call.WantsDerivatives()) {
    call.derivatives.Set(0, At(call, at.y), 1.0);
    call.derivatives.Set(0, At(call, at.x), -eff * (1.0 + lock) * K);
    call.derivatives.Set(0, At(call, at.eff), murphree ? -(kx - yin) : -kx);
    call.derivatives.Set(0, At(call, at.lock), -eff * K * x);
    if (murphree) call.derivatives.Set(0, At(call, at.yin), eff - 1.0);
    call.derivatives.Set(0, At(call, at.t), eff * kx * a.slope / (T * T));
    call.derivatives.Set(0, At(call, at.p), eff * kx / p);
  }
  return kOk;
}

}  // namespace

// --- the local-parameter routines --------------------------------------------------------

// PFLASH2_PAR: T, P, X, Y, LF, K, HL, HV, RHOML, RHOV, MWL, MWV, damping.
int TwoPhaseParameters(const Call& call) {
  return FitParameters(call, {2, -1, 12, kFlashNeeds, Layout::kNone});
}
// PFLASH2W_PAR: T, P, X1, Y, ... (no damping); liquid 1 the organic liquid
// beside free water.
int FreeWaterParameters(const Call& call) {
  return FitParameters(call, {2, -1, -1, kFlashNeeds | local::kWater, Layout::kNone});
}
// PFLASH3_PAR, PFLASH3KC_PAR: T, P, X1, X2, Y, ..., damping (input 21); the
// locks from the stability test.
int ThreePhaseParameters(const Call& call) {
  return FitParameters(call, {2, 3, 20, kFlashNeeds | local::kLiquid2Density, Layout::kThreePhase});
}
// PLLE_PAR, PLLEKC_PAR: T, P, X1, X2, LF1, LF2, ...; the locks from the
// stability test.
int LiquidLiquidLocalParameters(const Call& call) {
  return FitParameters(call, {2, 3, -1, kLiquidsNeeds, Layout::kLiquidLiquid});
}
// PLWE_PAR: T, P, X1, ...
int LiquidWaterParameters(const Call& call) {
  return FitParameters(
      call, {2, -1, -1,
             local::kLiquid | local::kWater | local::kLiquid1Density | local::kWaterDistribution,
             Layout::kNone});
}
// PLIQUID_PAR: T, P, X; PLIQ_ENTR_PAR the same for the entropy.
int LiquidParameters(const Call& call) {
  return FitParameters(call, {2, -1, -1, local::kLiquid | local::kLiquid1Density, Layout::kNone});
}
int LiquidEntropyParameters(const Call& call) {
  return FitParameters(call, {2, -1, -1, local::kLiquidEntropy, Layout::kNone});
}
// PVAPOR_PAR, PVAP_ENTR_PAR: T, P, Y.
int VapourParameters(const Call& call) {
  return FitParameters(call, {-1, -1, -1, local::kVapour, Layout::kNone});
}
// PWAT_PAR, PWAT_ENTR_PAR: T, P.
int WaterParameters(const Call& call) {
  return FitParameters(call, {-1, -1, -1, local::kWater, Layout::kNone});
}

// --- the local K-value and y = K x routines -----------------------------------------------

// PKVALUESL: T, P, DSID, liquid -> K of that liquid.
int LocalKValues(const Call& call) {
  const Set* s = nullptr;
  if (int bad = SetOf(call, 2, local::kVapourLiquidK, s)) return bad;
  int phase = 0;
  if (int bad = Liquid(call, 3, phase)) return bad;
  return KForm(call, *s, s->lnK[phase - 1], s->n, 0, 1);
}

// PKVALUES_WATL: T, P, DSID -> K2W.
int LocalWaterKValue(const Call& call) {
  const Set* s = nullptr;
  if (int bad = SetOf(call, 2, local::kWater, s)) return bad;
  return KForm(call, *s, &s->lnK2W, 1, 0, 1);
}

// PKLLVALUESL: T, DSID -> K = X2 / X1.
int LocalLiquidLiquidKValues(const Call& call) {
  const Set* s = nullptr;
  if (int bad = SetOf(call, 1, local::kLiquidLiquidK, s)) return bad;
  return KForm(call, *s, s->lnKLL, s->n, 0, -1);
}

// PKLWVALUEL: T, DSID -> KLW.
int LocalWaterDistribution(const Call& call) {
  const Set* s = nullptr;
  if (int bad = SetOf(call, 1, local::kWaterDistribution, s)) return bad;
  return KForm(call, *s, &s->lnKLW, 1, 0, -1);
}

// PYKXL: Y, X, EFF, lock, T, P, name, DSID, liquid -> RESID.
int LocalEquilibriumResidual(const Call& call) {
  return LocalResiduals(call, {0, 1, 2, 3, -1, 4, 5, 6, 7, 8});
}
// PYKX_MURPHREEL: Y, X, EFF, lock, YIN, T, P, name, DSID, liquid -> RESID.
int LocalMurphreeResidual(const Call& call) {
  return LocalResiduals(call, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
}

// --- the local property routines ---------------------------------------------------------

// PENTH_MOL_VAPL: T, P, Y, DSID -> h.
int LocalVapourEnthalpy(const Call& call) {
  const Set* s = nullptr;
  if (int bad = SetOf(call, 3, local::kVapour, s)) return bad;
  double T = 0.0;
  double p = 0.0;
  if (int bad = Kelvin(call, 0, T)) return bad;
  if (int bad = Pressure(call, 1, p)) return bad;
  return MixtureForm(call, *s, 2, 0, 1, false, kGJPerJmol,
                     [&](int i, double& dT, double&) { return Enthalpy(s->hV[i], T, s->T0, dT); });
}

// PENTH_MOL_LIQL: T, X, DSID, liquid -> h.
int LocalLiquidEnthalpy(const Call& call) {
  const Set* s = nullptr;
  if (int bad = SetOf(call, 2, local::kLiquid, s)) return bad;
  int phase = 0;
  if (int bad = Liquid(call, 3, phase)) return bad;
  double T = 0.0;
  if (int bad = Kelvin(call, 0, T)) return bad;
  return MixtureForm(call, *s, 1, 0, -1, false, kGJPerJmol,
                     [&](int i, double& dT, double&) { return Enthalpy(s->hL[i], T, s->T0, dT); });
}

// PENTR_MOL_VAPL: T, P, Y, DSID -> s.
int LocalVapourEntropy(const Call& call) {
  const Set* s = nullptr;
  if (int bad = SetOf(call, 3, local::kVapour, s)) return bad;
  double T = 0.0;
  double p = 0.0;
  if (int bad = Kelvin(call, 0, T)) return bad;
  if (int bad = Pressure(call, 1, p)) return bad;
  return MixtureForm(call, *s, 2, 0, 1, true, 1.0, [&](int i, double& dT, double& dP) {
    dP = -kGasConstant / p;
    return Entropy(s->sV[i], T, s->T0, dT) - kGasConstant * std::log(p / s->p0);
  });
}

// PENTR_MOL_LIQL: T, X, DSID -> s.
int LocalLiquidEntropy(const Call& call) {
  const Set* s = nullptr;
  if (int bad = SetOf(call, 2, local::kLiquidEntropy, s)) return bad;
  double T = 0.0;
  if (int bad = Kelvin(call, 0, T)) return bad;
  return MixtureForm(call, *s, 1, 0, -1, true, 1.0,
                     [&](int i, double& dT, double&) { return Entropy(s->sL[i], T, s->T0, dT); });
}

// PMOLWEIGHTL: X, DSID -> sum z_i M_i.
int LocalMolarWeight(const Call& call) {
  const Set* s = nullptr;
  if (int bad = SetOf(call, 1, 0, s)) return bad;
  return MixtureForm(call, *s, 0, -1, -1, false, 1.0,
                     [&](int i, double&, double&) { return s->c[i]->mw; });
}

// PDENS_MOL_VAPL: T, P, DSID -> P / (R T), kmol/m3.
int LocalVapourDensity(const Call& call) {
  const Set* s = nullptr;
  if (int bad = SetOf(call, 2, 0, s)) return bad;
  double T = 0.0;
  double p = 0.0;
  if (int bad = Kelvin(call, 0, T)) return bad;
  if (int bad = Pressure(call, 1, p)) return bad;
  const double rho = p * 100.0 / (kGasConstant * T);
  call.out[0].SetReal(0, rho);
  Clear(call);
  if (call.WantsDerivatives()) {
    call.derivatives.Set(0, 0, -rho / T);
    call.derivatives.Set(0, 1, rho / p);
  }
  return kOk;
}

// PDENS_MASS_LIQL: T, DSID, liquid -> the liquid's mass density at its
// fitted composition.
int LocalLiquidMassDensity(const Call& call) {
  int phase = 0;
  if (int bad = Liquid(call, 2, phase)) return bad;
  const Set* s = nullptr;
  if (int bad = SetOf(call, 1, phase == 1 ? local::kLiquid1Density : local::kLiquid2Density, s))
    return bad;
  double T = 0.0;
  if (int bad = Kelvin(call, 0, T)) return bad;
  call.out[0].SetReal(0, s->rhoM[phase - 1]);
  Clear(call);
  return kOk;
}

// PDENS_MASS_WATL, PENTH_MOL_WATL, PENTR_MOL_WATL: T, DSID -> a property of
// the free water.
int LocalWaterMassDensity(const Call& call) {
  return WaterForm(call, 1.0, [](const Set&, double, double& dT) {
    dT = 0.0;
    return Water().rhoL;
  });
}
int LocalWaterEnthalpy(const Call& call) {
  return WaterForm(call, kGJPerJmol,
                   [](const Set& s, double T, double& dT) { return Enthalpy(s.hW, T, s.T0, dT); });
}
int LocalWaterEntropy(const Call& call) {
  return WaterForm(call, 1.0,
                   [](const Set& s, double T, double& dT) { return Entropy(s.sW, T, s.T0, dT); });
}

}  // namespace qzr::routines
