// The computing routines of wql. Inputs and outputs are read by position in
// the declaration's argument list; the polymer forms keep temperature,
// pressure and composition in the same places as their plain forms, so one
// function serves both. Every routine reads and checks all it needs first
// and writes its outputs (and derivatives) only once it has succeeded.
//
// Units at the argument list: temperature C, pressure bar, molar enthalpy
// GJ/kmol, heat capacity kJ/kmol/K, molar density kmol/m3, molar weight
// kg/kmol.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "computing.h"
#include "liquid_liquid.h"
#include "thermo.h"

namespace qzr::routines {

namespace {

using thermo::Flash;
using thermo::Mixture;

constexpr double kGJPerJmol = 1e-6;  // J/mol = kJ/kmol = 1e-6 GJ/kmol

int ListOf(const Call& call, const ComponentList*& list) {
  list = FindList(call.listId);
  return list == nullptr || list->unknown > 0 ? kBadComponents : kOk;
}

// The list's members with the composition `a`, normalised. A composition
// with a negative or non-finite entry, or one whose sum is zero or not
// finite (finite entries near the largest double overflow it), is out of
// range.
int MixtureOf(const ComponentList& list, const Argument& a, Mixture& m) {
  if (a.count != list.count) return kBadComponents;
  m.n = list.count;
  m.sum = 0.0;
  m.present = 0;
  for (int i = 0; i < m.n; ++i) {
    const double v = a.Real(i);
    if (!std::isfinite(v) || v < 0.0) return kOutOfRange;
    m.c[i] = list.members[i];
    m.sum += v;
    if (v > 0.0) ++m.present;
  }
  if (!(m.sum > 0.0) || !std::isfinite(m.sum)) return kOutOfRange;
  for (int i = 0; i < m.n; ++i) m.z[i] = a.Real(i) / m.sum;
  return kOk;
}

// The mixture over the list named by the call, from composition input k.
int MixtureOf(const Call& call, int k, Mixture& m) {
  const ComponentList* list = nullptr;
  if (int bad = ListOf(call, list)) return bad;
  return MixtureOf(*list, call.in[k], m);
}

// Temperature input k (Celsius) and pressure input k + 1 (bar).
int TemperaturePressure(const Call& call, int k, const Mixture* m, double& t, double& p) {
  t = call.in[k].Real(0);
  p = call.in[k + 1].Real(0);
  if (int bad = thermo::CheckTemperature(m, t)) return bad;
  return thermo::CheckPressure(p);
}

bool Sized(const Argument& a, int n) { return a.count == n; }

void Store(const Argument& a, const double* values, int n, double scale = 1.0) {
  for (int i = 0; i < n; ++i) a.SetReal(i, values[i] * scale);
}

const Component& Water() {
  static const Component& water = kComponents[FindComponent("WATER")];
  return water;
}

// Derivatives of a normalised mixture property sum(z_i q_i) / sum(z) with
// respect to the raw composition elements of input k: (q_k - Q) / sum.
void CompositionDerivatives(const Call& call, int k, const Mixture& m, const double* q, double Q,
                            double scale) {
  for (int i = 0; i < m.n; ++i) {
    call.derivatives.Set(0, static_cast<int>(call.inFirst[k] + i), (q[i] - Q) / m.sum * scale);
  }
}

// Flash outputs: compositions must have the list's length.
int CheckFlashOutputs(const Call& call, int n, std::initializer_list<int> arrays) {
  for (int k : arrays) {
    if (!Sized(call.out[k], n)) return kBadComponents;
  }
  return kOk;
}

}  // namespace

int MixtureOfInput(const Call& call, int k, Mixture& m) { return MixtureOf(call, k, m); }

void Lacking::Add(const char* name) {
  if (count_ < kNamed) names_[count_] = name;
  ++count_;
}

int Lacking::Fail(const char* property, const char* datum) const {
  char names[96] = "";
  for (int i = 0; i < count_ && i < kNamed; ++i) {
    const std::size_t used = std::strlen(names);
    std::snprintf(names + used, sizeof names - used, "%s%s", i == 0 ? "" : ", ", names_[i]);
  }
  if (count_ > kNamed) {
    const std::size_t used = std::strlen(names);
    std::snprintf(names + used, sizeof names - used, " and %d more", count_ - kNamed);
  }
  Explain("%s needs each member's %s: %s %s none in the component data", property, datum, names,
          count_ == 1 ? "has" : "have");
  return kBadComponents;
}

namespace {

// A TP answer of one phase carries its absent phase incipient, as the
// three-phase flash gives an absent phase: the fractions that phase's
// relations give, unnormalised, their shortfall from 1 its phase factor.
void Incipient(const Mixture& m, Flash& f) {
  if (f.vf == 1.0) {
    // Of a vapour alone the liquid is its incipient drop, x_i = y_i / K_i,
    // as the three-phase flash gives an absent phase: its fractions sum to
    // less than 1 above the dew point, the shortfall its phase factor, so
    // that the vapour fraction continued by it (VFR = VF - VFACTOR +
    // LFACTOR) rises on past the dew point. HL stays the drop's.
    double lng[kListCapacity];
    thermo::LogActivityCoefficientsOfAnyList(m.n, m.c, f.x, f.t + thermo::kKelvin, lng);
    double sum = 0.0;
    for (int i = 0; i < m.n; ++i)
      sum += f.y[i] * f.p / (thermo::VapourPressure(*m.c[i], f.t) * std::exp(lng[i]));
    if (sum > 0.0 && sum < 1.0)
      for (int i = 0; i < m.n; ++i) f.x[i] *= sum;
  } else if (f.vf == 0.0) {
    // Of a liquid alone the vapour is its incipient bubble, y_i = K_i x_i
    // unnormalised: its fractions sum to sum K_i x_i, less than 1 above the
    // bubble pressure (below the bubble temperature), the shortfall its
    // phase factor, so that VF - VFACTOR + LFACTOR falls on past the bubble
    // point as it rises past the dew point. HV stays the bubble's.
    double lng[kListCapacity];
    thermo::LogActivityCoefficientsOfAnyList(m.n, m.c, f.x, f.t + thermo::kKelvin, lng);
    double sum = 0.0;
    for (int i = 0; i < m.n; ++i)
      sum += f.x[i] * thermo::VapourPressure(*m.c[i], f.t) * std::exp(lng[i]) / f.p;
    if (sum > 0.0 && sum < 1.0)
      for (int i = 0; i < m.n; ++i) f.y[i] *= sum;
  }
}

}  // namespace

// PFLASH, PFLASHP_MOL: T, P, Z -> Y, X, VF, HV, HL.
int FlashTP(const Call& call) {
  Mixture m;
  if (int bad = MixtureOf(call, 2, m)) return bad;
  if (int bad = CheckFlashOutputs(call, m.n, {0, 1})) return bad;
  Flash f;
  if (int bad = thermo::FlashTP(m, call.in[0].Real(0), call.in[1].Real(0), f)) return bad;
  Incipient(m, f);
  Store(call.out[0], f.y, m.n);
  Store(call.out[1], f.x, m.n);
  call.out[2].SetReal(0, f.vf);
  call.out[3].SetReal(0, f.hv * kGJPerJmol);
  call.out[4].SetReal(0, f.hl * kGJPerJmol);
  return kOk;
}

// PFLASHPH, PFLASHPHP: P, H, Z -> T, VF, Y, X, HV, HL.
int FlashPH(const Call& call) {
  Mixture m;
  if (int bad = MixtureOf(call, 2, m)) return bad;
  if (int bad = CheckFlashOutputs(call, m.n, {2, 3})) return bad;
  Flash f;
  if (int bad = thermo::FlashPH(m, call.in[0].Real(0), call.in[1].Real(0) / kGJPerJmol, f)) {
    return bad;
  }
  // Below its bubble point (above its dew point) the answer's factors
  // continue VFR as the TP flash's do at the same T.
  Incipient(m, f);
  call.out[0].SetReal(0, f.t);
  call.out[1].SetReal(0, f.vf);
  Store(call.out[2], f.y, m.n);
  Store(call.out[3], f.x, m.n);
  call.out[4].SetReal(0, f.hv * kGJPerJmol);
  call.out[5].SetReal(0, f.hl * kGJPerJmol);
  return kOk;
}

// PFLASHPV, PFLASHPVP: P, VF, Z -> T, Y, X, HV, HL.
int FlashPV(const Call& call) {
  Mixture m;
  if (int bad = MixtureOf(call, 2, m)) return bad;
  if (int bad = CheckFlashOutputs(call, m.n, {1, 2})) return bad;
  Flash f;
  if (int bad = thermo::FlashPV(m, call.in[0].Real(0), call.in[1].Real(0), f)) return bad;
  call.out[0].SetReal(0, f.t);
  Store(call.out[1], f.y, m.n);
  Store(call.out[2], f.x, m.n);
  call.out[3].SetReal(0, f.hv * kGJPerJmol);
  call.out[4].SetReal(0, f.hl * kGJPerJmol);
  return kOk;
}

// PFLASHTV, PFLASHTVP: T, VF, Z -> P, Y, X, HV, HL.
int FlashTV(const Call& call) {
  Mixture m;
  if (int bad = MixtureOf(call, 2, m)) return bad;
  if (int bad = CheckFlashOutputs(call, m.n, {1, 2})) return bad;
  Flash f;
  if (int bad = thermo::FlashTV(m, call.in[0].Real(0), call.in[1].Real(0), f)) return bad;
  call.out[0].SetReal(0, f.p);
  Store(call.out[1], f.y, m.n);
  Store(call.out[2], f.x, m.n);
  call.out[3].SetReal(0, f.hv * kGJPerJmol);
  call.out[4].SetReal(0, f.hl * kGJPerJmol);
  return kOk;
}

namespace {

// The liquid's ln gamma_i(T, x) over the list by the activity rule
// (liquid_liquid.h), from the raw fractions of input k (a fraction below 0
// counts as 0, none above 0 is ideal), with d/dT and d/dx_j (x raw) when
// asked; a list with aqueous species computes, they mixing ideally. Out of
// range for a fraction that is not finite.
int LiquidActivity(const Call& call, int k, const Mixture& m, double t, double* lng,
                   double* dT = nullptr, double* dx = nullptr) {
  double x[kListCapacity];
  for (int i = 0; i < m.n; ++i) {
    x[i] = call.in[k].Real(i);
    if (!std::isfinite(x[i])) return kOutOfRange;
  }
  thermo::LogActivityCoefficientsOfAnyList(m.n, m.c, x, t + thermo::kKelvin, lng, dT, dx);
  return kOk;
}

}  // namespace

// PKVALUES: T, P, X, Y -> K; PKVALUESP_MOL: T, P, X, ZMOMC, SFLOWC, SMOMC,
// Y -> K. Modified Raoult's law over the liquid X, K_i = gamma_i(T, X)
// p_sat,i(T) / P; Y does not enter. Derivatives by T, P and X.
int KValues(const Call& call) {
  const ComponentList* list = nullptr;
  if (int bad = ListOf(call, list)) return bad;
  const int n = list->count;
  const Argument& x = call.in[2];
  const Argument& y = call.in[call.shape->nIn - 1];
  if (!Sized(x, n) || !Sized(y, n) || !Sized(call.out[0], n)) return kBadComponents;
  Mixture m;
  m.n = n;
  for (int i = 0; i < n; ++i) m.c[i] = list->members[i];
  double t = 0.0;
  double p = 0.0;
  if (int bad = TemperaturePressure(call, 0, &m, t, p)) return bad;
  const bool slopes = call.WantsDerivatives();
  double lng[kListCapacity];
  double lngT[kListCapacity];
  double lngX[kListCapacity * kListCapacity];
  if (int bad = LiquidActivity(call, 2, m, t, lng, lngT, slopes ? lngX : nullptr)) return bad;
  double K[kListCapacity];
  double dlnp[kListCapacity];
  for (int i = 0; i < n; ++i) {
    K[i] = thermo::VapourPressure(*m.c[i], t, &dlnp[i]) / p * std::exp(lng[i]);
    if (!std::isfinite(K[i])) return kOutOfRange;
  }
  Store(call.out[0], K, n);
  if (slopes) {
    call.derivatives.Clear();
    const int atX = static_cast<int>(call.inFirst[2]);
    for (int i = 0; i < n; ++i) {
      call.derivatives.Set(i, static_cast<int>(call.inFirst[0]), K[i] * (dlnp[i] + lngT[i]));
      call.derivatives.Set(i, static_cast<int>(call.inFirst[1]), -K[i] / p);
      for (int j = 0; j < n; ++j) call.derivatives.Set(i, atX + j, K[i] * lngX[i * n + j]);
    }
  }
  return kOk;
}

// PDEWT: P, Z -> dew temperature: sum z_i P / p_sat,i(T) = 1.
int DewTemperature(const Call& call) {
  Mixture m;
  if (int bad = MixtureOf(call, 1, m)) return bad;
  double t = 0.0;
  if (int bad = thermo::DewTemperature(m, call.in[0].Real(0), t)) return bad;
  call.out[0].SetReal(0, t);
  return kOk;
}

namespace {

// T, P, composition -> a mixture property: the average of pure-component
// terms sum z_i q_i(T, P), scaled, and with `mixing` the ideal entropy of
// mixing -R sum z_i ln z_i (J/mol/K; terms with z_i = 0 are 0). `pure(c, t,
// p, dT, dP)` gives q_i with its slopes by T and P; with `vapourPressures`
// the temperature must suit every member's vapour pressure. Derivatives by
// T, P and the raw composition: (q_k - Q + mixing_k) / sum z with mixing_k
// = -R (ln z_k - sum z_i ln z_i), whose slope, unbounded at a zero
// fraction, is taken there with ln z_k as 0.
template <class Pure>
int MixtureProperty(const Call& call, double scale, bool mixing, bool vapourPressures, Pure pure) {
  Mixture m;
  if (int bad = MixtureOf(call, 2, m)) return bad;
  double t = 0.0;
  double p = 0.0;
  if (int bad = TemperaturePressure(call, 0, vapourPressures ? &m : nullptr, t, p)) return bad;
  double q[kListCapacity];
  double byT = 0.0;
  double byP = 0.0;
  double Q = 0.0;
  double zlnz = 0.0;
  for (int i = 0; i < m.n; ++i) {
    double dT = 0.0;
    double dP = 0.0;
    q[i] = pure(*m.c[i], t, p, dT, dP);
    Q += m.z[i] * q[i];
    byT += m.z[i] * dT;
    byP += m.z[i] * dP;
    if (mixing && m.z[i] > 0.0) zlnz += m.z[i] * std::log(m.z[i]);
  }
  const double value = Q - thermo::kGasConstant * zlnz;
  if (!std::isfinite(value)) return kOutOfRange;
  call.out[0].SetReal(0, value * scale);
  if (call.WantsDerivatives()) {
    call.derivatives.Clear();
    call.derivatives.Set(0, static_cast<int>(call.inFirst[0]), byT * scale);
    call.derivatives.Set(0, static_cast<int>(call.inFirst[1]), byP * scale);
    for (int i = 0; i < m.n; ++i) {
      const double lnz = mixing && m.z[i] > 0.0 ? std::log(m.z[i]) : 0.0;
      const double mixed = mixing ? -thermo::kGasConstant * (lnz - zlnz) : 0.0;
      call.derivatives.Set(0, static_cast<int>(call.inFirst[2] + i),
                           (q[i] - Q + mixed) / m.sum * scale);
    }
  }
  return kOk;
}

// A mixing rule sum z_i q_i(T): `pure(c, T, slope)` at T kelvin; P does not
// enter. `scale` converts J/mol-based values.
template <class Pure>
int MixingRule(const Call& call, Pure pure, double scale) {
  return MixtureProperty(call, scale, false, false,
                         [&pure](const Component& c, double t, double, double& dT, double& dP) {
                           dP = 0.0;
                           return pure(c, t + thermo::kKelvin, dT);
                         });
}

}  // namespace

// PENTH_MOL_VAP(P): T, P, Y -> ideal-gas enthalpy, GJ/kmol.
int VapourEnthalpy(const Call& call) {
  return MixingRule(
      call,
      [](const Component& c, double T, double& slope) {
        slope = thermo::IdealGasCp(c, T);
        return thermo::IdealGasEnthalpy(c, T);
      },
      kGJPerJmol);
}

// PENTH_MOL_LIQ(P): T, P, X -> liquid enthalpy (ideal gas minus heat of
// vaporisation), GJ/kmol.
int LiquidEnthalpy(const Call& call) {
  return MixingRule(
      call,
      [](const Component& c, double T, double& slope) {
        slope = thermo::LiquidCp(c, T);
        return thermo::LiquidEnthalpy(c, T);
      },
      kGJPerJmol);
}

// PENTH_MOL_SOL_PK: T, P, X -> solid enthalpy, GJ/kmol: each component
// with the constant heat capacity of its ideal gas at 25 C, from 25 C (no
// solid data in the table).
int SolidEnthalpy(const Call& call) {
  return MixingRule(
      call,
      [](const Component& c, double T, double& slope) {
        slope = thermo::IdealGasCp(c, thermo::kReferenceK);
        return slope * (T - thermo::kReferenceK);
      },
      kGJPerJmol);
}

// PCP_MOL_VAP: T, P, Y -> ideal-gas heat capacity, kJ/kmol/K.
int VapourCp(const Call& call) {
  return MixingRule(
      call,
      [](const Component& c, double T, double& slope) { return thermo::IdealGasCp(c, T, &slope); },
      1.0);
}

// PCP_MOL_LIQ(P): T, P, X -> liquid heat capacity, kJ/kmol/K.
int LiquidCp(const Call& call) {
  return MixingRule(
      call,
      [](const Component& c, double T, double& slope) { return thermo::LiquidCp(c, T, &slope); },
      1.0);
}

// PENTH_MOL_WAT: T, P -> liquid water enthalpy, GJ/kmol.
int WaterEnthalpy(const Call& call) {
  double t = 0.0;
  double p = 0.0;
  if (int bad = TemperaturePressure(call, 0, nullptr, t, p)) return bad;
  const double T = t + thermo::kKelvin;
  call.out[0].SetReal(0, thermo::LiquidEnthalpy(Water(), T) * kGJPerJmol);
  if (call.WantsDerivatives()) {
    call.derivatives.Clear();
    call.derivatives.Set(0, 0, thermo::LiquidCp(Water(), T) * kGJPerJmol);
  }
  return kOk;
}

// PDENS_MOL_VAP(P): T, P, Y -> ideal-gas molar density P / (R T), kmol/m3.
int VapourDensity(const Call& call) {
  Mixture m;
  if (int bad = MixtureOf(call, 2, m)) return bad;
  double t = 0.0;
  double p = 0.0;
  if (int bad = TemperaturePressure(call, 0, nullptr, t, p)) return bad;
  const double T = t + thermo::kKelvin;
  const double rho = p * 100.0 / (thermo::kGasConstant * T);  // bar -> kPa; kJ/kmol/K
  call.out[0].SetReal(0, rho);
  if (call.WantsDerivatives()) {
    call.derivatives.Clear();
    call.derivatives.Set(0, static_cast<int>(call.inFirst[0]), -rho / T);
    call.derivatives.Set(0, static_cast<int>(call.inFirst[1]), rho / p);
  }
  return kOk;
}

// PDENS_MOL_LIQ(P): T, P, X -> ideal-liquid molar density 1 / sum x_i v_i,
// kmol/m3, with constant pure-liquid volumes.
int LiquidDensity(const Call& call) {
  Mixture m;
  if (int bad = MixtureOf(call, 2, m)) return bad;
  double t = 0.0;
  double p = 0.0;
  if (int bad = TemperaturePressure(call, 0, nullptr, t, p)) return bad;
  double v[kListCapacity];
  double volume = 0.0;
  for (int i = 0; i < m.n; ++i) {
    v[i] = thermo::LiquidVolume(*m.c[i]);
    volume += m.z[i] * v[i];
  }
  const double rho = 1.0 / volume;
  call.out[0].SetReal(0, rho);
  if (call.WantsDerivatives()) {
    call.derivatives.Clear();
    // d(1/v)/dx_k = -(dv/dx_k) / v^2.
    CompositionDerivatives(call, 2, m, v, volume, -rho * rho);
  }
  return kOk;
}

// PDENS_MOL_WAT: T, P -> liquid water molar density, kmol/m3.
int WaterDensity(const Call& call) {
  double t = 0.0;
  double p = 0.0;
  if (int bad = TemperaturePressure(call, 0, nullptr, t, p)) return bad;
  call.out[0].SetReal(0, 1.0 / thermo::LiquidVolume(Water()));
  if (call.WantsDerivatives()) call.derivatives.Clear();
  return kOk;
}

// PVAP_PRESSURE: T, Z -> bubble pressure sum z_i p_sat,i(T), bar.
int BubblePressure(const Call& call) {
  Mixture m;
  if (int bad = MixtureOf(call, 1, m)) return bad;
  const double t = call.in[0].Real(0);
  if (int bad = thermo::CheckTemperature(&m, t)) return bad;
  double p = 0.0;
  for (int i = 0; i < m.n; ++i) p += m.z[i] * thermo::VapourPressure(*m.c[i], t);
  call.out[0].SetReal(0, p);
  return kOk;
}

// PVAP_PRESSURES: T -> p_sat of every component, bar.
int VapourPressures(const Call& call) {
  const ComponentList* list = nullptr;
  if (int bad = ListOf(call, list)) return bad;
  if (!Sized(call.out[0], list->count)) return kBadComponents;
  Mixture m;
  m.n = list->count;
  for (int i = 0; i < m.n; ++i) m.c[i] = list->members[i];
  const double t = call.in[0].Real(0);
  if (int bad = thermo::CheckTemperature(&m, t)) return bad;
  for (int i = 0; i < m.n; ++i) call.out[0].SetReal(i, thermo::VapourPressure(*m.c[i], t));
  return kOk;
}

// PMOLWEIGHT: Z -> sum z_i M_i, kg/kmol.
int MolarWeight(const Call& call) {
  Mixture m;
  if (int bad = MixtureOf(call, 0, m)) return bad;
  double mw = 0.0;
  for (int i = 0; i < m.n; ++i) mw += m.z[i] * m.c[i]->mw;
  call.out[0].SetReal(0, mw);
  return kOk;
}

// PMOLWEIGHTS: -> M_i of every component, kg/kmol.
int MolarWeights(const Call& call) {
  const ComponentList* list = nullptr;
  if (int bad = ListOf(call, list)) return bad;
  if (!Sized(call.out[0], list->count)) return kBadComponents;
  for (int i = 0; i < list->count; ++i) call.out[0].SetReal(i, list->members[i]->mw);
  return kOk;
}

}  // namespace qzr::routines

// --- entropies -------------------------------------------------------------------------

namespace qzr::routines {

// PENTR_MOL_VAP: T, P, Y -> ideal-gas entropy: the pure gases at T and P,
// sum y_i (s0_i(T) - R ln(P / 1.01325)), and the entropy of mixing.
int VapourEntropy(const Call& call) {
  return MixtureProperty(call, 1.0, true, false,
                         [](const Component& c, double t, double p, double& dT, double& dP) {
                           const double T = t + thermo::kKelvin;
                           dT = thermo::IdealGasCp(c, T) / T;
                           dP = -thermo::kGasConstant / p;
                           return thermo::IdealGasEntropy(c, T) -
                                  thermo::kGasConstant * std::log(p / thermo::kReferenceBar);
                         });
}

// The entropy of pure liquid c at t (C) and its own vapour pressure: its
// vapour's entropy there less dHvap / T; dT its derivative by t.
double PureLiquidEntropy(const Component& c, double t, double& dT) {
  const double T = t + thermo::kKelvin;
  double dlnp = 0.0;
  const double psat = thermo::VapourPressure(c, t, &dlnp);
  double ddh = 0.0;
  const double dh = thermo::HeatOfVaporisation(c, T, &ddh);
  dT = thermo::IdealGasCp(c, T) / T - thermo::kGasConstant * dlnp - (ddh * T - dh) / (T * T);
  return thermo::IdealGasEntropy(c, T) -
         thermo::kGasConstant * std::log(psat / thermo::kReferenceBar) - dh / T;
}

// PENTR_MOL_LIQ, PENTR_MOL_LIQP: T, P, X -> ideal-solution entropy: each
// pure liquid at its own vapour pressure, its vapour's entropy there less
// dHvap / T, and the entropy of mixing; P does not enter.
int LiquidEntropy(const Call& call) {
  return MixtureProperty(call, 1.0, true, true,
                         [](const Component& c, double t, double, double& dT, double& dP) {
                           dP = 0.0;
                           return PureLiquidEntropy(c, t, dT);
                         });
}

// PENTR_MOL_WAT: T, P -> the entropy of pure liquid water by the same rule.
int WaterEntropy(const Call& call) {
  double t = 0.0;
  double p = 0.0;
  if (int bad = TemperaturePressure(call, 0, nullptr, t, p)) return bad;
  double dT = 0.0;
  const double s = PureLiquidEntropy(Water(), t, dT);
  if (!std::isfinite(s)) return kOutOfRange;
  call.out[0].SetReal(0, s);
  if (call.WantsDerivatives()) {
    call.derivatives.Clear();
    call.derivatives.Set(0, static_cast<int>(call.inFirst[0]), dT);
  }
  return kOk;
}

// --- equilibrium residuals -------------------------------------------------------------

namespace {

// Where the inputs of a y = K x residual stand in its argument list.
struct ResidualInputs {
  int y, x, eff, lock, yin, t, p;  // yin < 0: the vaporisation form; lock < 0: none (0)
};

// Per component of the list, by modified Raoult's law over the liquid x,
// K_i = gamma_i(T, x) p_sat,i(T) / P (liquid_liquid.h):
//   vaporisation: r_i = y_i - EFF_i (1 + lock) K_i x_i
//   Murphree:     r_i = y_i - (yin_i + EFF_i ((1 + lock) K_i x_i - yin_i))
// Fractions enter the products as given (not normalised); gamma takes them
// normalised. Derivatives by every input element, x also through gamma:
// dr_i/dx_j = -EFF_i (1 + lock) K_i (delta_ij + x_i d ln gamma_i / dx_j);
// the text input has none.
int Residuals(const Call& call, const ResidualInputs& at) {
  const ComponentList* list = nullptr;
  if (int bad = ListOf(call, list)) return bad;
  const int n = list->count;
  const bool murphree = at.yin >= 0;
  for (int k : {at.y, at.x, at.eff}) {
    if (!Sized(call.in[k], n)) return kBadComponents;
  }
  if ((murphree && !Sized(call.in[at.yin], n)) || !Sized(call.out[0], n)) return kBadComponents;
  Mixture m;
  m.n = n;
  for (int i = 0; i < n; ++i) m.c[i] = list->members[i];
  double t = 0.0;
  double p = 0.0;
  if (int bad = TemperaturePressure(call, at.t, &m, t, p)) return bad;
  const double lock = at.lock >= 0 ? call.in[at.lock].Real(0) : 0.0;
  if (!std::isfinite(lock)) return kOutOfRange;
  const bool slopes = call.WantsDerivatives();
  double lng[kListCapacity];
  double lngT[kListCapacity];
  double lngX[kListCapacity * kListCapacity];
  if (int bad = LiquidActivity(call, at.x, m, t, lng, lngT, slopes ? lngX : nullptr)) return bad;
  double r[kListCapacity];
  double K[kListCapacity];
  double dlnK[kListCapacity];  // d ln K_i / dT
  for (int i = 0; i < n; ++i) {
    const double y = call.in[at.y].Real(i);
    const double x = call.in[at.x].Real(i);
    const double eff = call.in[at.eff].Real(i);
    const double yin = murphree ? call.in[at.yin].Real(i) : 0.0;
    double dlnp = 0.0;
    K[i] = thermo::VapourPressure(*m.c[i], t, &dlnp) / p * std::exp(lng[i]);
    dlnK[i] = dlnp + lngT[i];
    const double kx = (1.0 + lock) * K[i] * x;
    r[i] = murphree ? y - (yin + eff * (kx - yin)) : y - eff * kx;
    if (!std::isfinite(r[i])) return kOutOfRange;
  }
  Store(call.out[0], r, n);
  if (slopes) {
    call.derivatives.Clear();
    auto at_ = [&call](int k, int i) { return static_cast<int>(call.inFirst[k] + i); };
    for (int i = 0; i < n; ++i) {
      const double x = call.in[at.x].Real(i);
      const double eff = call.in[at.eff].Real(i);
      const double yin = murphree ? call.in[at.yin].Real(i) : 0.0;
      const double kx = (1.0 + lock) * K[i] * x;
      call.derivatives.Set(i, at_(at.y, i), 1.0);
      for (int j = 0; j < n; ++j) {
        const double own = i == j ? (1.0 + lock) * K[i] : 0.0;
        call.derivatives.Set(i, at_(at.x, j), -eff * (own + kx * lngX[i * n + j]));
      }
      call.derivatives.Set(i, at_(at.eff, i), murphree ? -(kx - yin) : -kx);
      if (at.lock >= 0) call.derivatives.Set(i, at_(at.lock, 0), -eff * K[i] * x);
      if (murphree) call.derivatives.Set(i, at_(at.yin, i), eff - 1.0);
      call.derivatives.Set(i, at_(at.t, 0), -eff * kx * dlnK[i]);
      call.derivatives.Set(i, at_(at.p, 0), eff * kx / p);
    }
  }
  return kOk;
}

}  // namespace

// PYKX: Y, X, EFF, lock, T, P, valid phases -> RESID; PYKXP: the same with
// the polymer inputs after P, which do not enter.
int EquilibriumResiduals(const Call& call) { return Residuals(call, {0, 1, 2, 3, -1, 4, 5}); }

// PYKX_MURPHREE: Y, X, EFF, lock, YIN, T, P, valid phases -> RESID.
int MurphreeResiduals(const Call& call) { return Residuals(call, {0, 1, 2, 3, 4, 5, 6}); }

// PYKX_WAT: Y, X1, EFF1, T, P -> RESID; PYKX_MURPHREE_WAT: Y, X1, EFF1, YIN,
// T, P -> RESID. As PYKX with no lock (0), over the organic liquid X1, so
// WATER's K is K1W below.
int WaterEquilibriumResiduals(const Call& call) { return Residuals(call, {0, 1, 2, -1, -1, 3, 4}); }
int WaterMurphreeResiduals(const Call& call) { return Residuals(call, {0, 1, 2, -1, 3, 4, 5}); }

// PKVALUES_WAT: T, P, X1, Y -> K1W, K2W; PKVALUESP_WAT: T, P, X1, ZMOMC,
// SFLOWC, SMOMC, Y -> K1W, K2W. K2W = p_sat,WATER(T) / P (water over free
// water), K1W = gamma_w(T, X1) K2W (water over the organic liquid X1); Y
// does not enter.
int WaterKValues(const Call& call) {
  double t = 0.0;
  double p = 0.0;
  if (int bad = TemperaturePressure(call, 0, nullptr, t, p)) return bad;
  const ComponentList* list = nullptr;
  if (int bad = ListOf(call, list)) return bad;
  if (!Sized(call.in[2], list->count)) return kBadComponents;
  double x1[kListCapacity];
  for (int i = 0; i < list->count; ++i) {
    x1[i] = call.in[2].Real(i);
    if (!std::isfinite(x1[i])) return kOutOfRange;
  }
  double lngw = 0.0;
  if (!thermo::LogWaterActivityCoefficient(list->count, list->members, x1, t + thermo::kKelvin,
                                           lngw)) {
    return kBadComponents;
  }
  const double k2w = thermo::VapourPressure(Water(), t) / p;
  if (!std::isfinite(k2w)) return kOutOfRange;
  call.out[0].SetReal(0, k2w * std::exp(lngw));
  call.out[1].SetReal(0, k2w);
  return kOk;
}

}  // namespace qzr::routines
