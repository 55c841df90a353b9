// The transport properties of wql that the stream sensor measures: liquid
// and vapour viscosity (cP) and thermal conductivity (W/m/K), each from a
// per-component rule and a named mixing rule (README.md gives the
// equations and the constants' sources). Pressure does not enter: these are
// low-pressure rules. A component without transport data (the aqueous
// species) fails with 3, named.
#include <cmath>
#include <cstring>

#include "components.h"
#include "computing.h"
#include "thermo.h"

namespace qzr::routines {

namespace {

using thermo::Mixture;

// Liquid viscosity mu_ref (mPa s) and thermal conductivity k_ref (W/m/K)
// at T_ref (25 C, or the normal boiling point for the components that are
// gases at 25 C), and the viscosity's temperature coefficient B (K) of
// ln mu = ln mu_ref + B (1/T - 1/T_ref).
struct Transport {
  const char* name;
  double tRef;
  double mu;
  double b;
  double k;
};
// clang-format off
constexpr Transport kTransport[] = {
    {"WATER",     298.15, 0.890, 1876.0, 0.607},
    {"NITROGEN",   77.35, 0.158,  240.0, 0.1396},
    {"METHANE",   111.66, 0.118,  270.0, 0.1836},
    {"ETHANE",    184.55, 0.167,  350.0, 0.1669},
    {"PROPANE",   231.04, 0.200,  730.0, 0.1289},
    {"N-BUTANE",  272.65, 0.210,  830.0, 0.1168},
    {"N-PENTANE", 298.15, 0.224,  770.0, 0.113},
    {"N-HEXANE",  298.15, 0.300,  860.0, 0.120},
    {"N-HEPTANE", 298.15, 0.387,  985.0, 0.123},
    {"BENZENE",   298.15, 0.604, 1256.0, 0.141},
    {"TOLUENE",   298.15, 0.560, 1109.0, 0.131},
    {"METHANOL",  298.15, 0.544, 1224.0, 0.200},
    {"ETHANOL",   298.15, 1.074, 1683.0, 0.167},
    {"ACETONE",   298.15, 0.306,  841.0, 0.161},
};
// clang-format on

const Transport* TransportOf(const Component& c) {
  for (const Transport& t : kTransport)
    if (std::strcmp(t.name, c.name) == 0) return &t;
  return nullptr;
}

// A pure-component value q_i(T) with dq_i/dT, and the weight of component
// i in the mixing rule.
struct Pure {
  double q = 0.0;
  double dT = 0.0;
  double weight = 1.0;
};

// T (C), P (bar) and composition (input 2) -> the blend of the members'
// values: Q = sum w_i z_i q_i / sum w_i z_i, or with `logarithmic` ln Q =
// sum z_i ln q_i (weights 1). Derivatives by T and the raw composition.
// `property` names it where members lack transport data.
template <class PureOf>
int Blend(const Call& call, const char* property, bool logarithmic, PureOf pureOf) {
  Mixture m;
  if (int bad = MixtureOfInput(call, 2, m)) return bad;
  const double t = call.in[0].Real(0);
  if (int bad = thermo::CheckTemperature(nullptr, t)) return bad;
  if (int bad = thermo::CheckPressure(call.in[1].Real(0))) return bad;
  const double T = t + thermo::kKelvin;
  Pure pure[kListCapacity];
  Lacking lacking;
  for (int i = 0; i < m.n; ++i)
    if (TransportOf(*m.c[i]) == nullptr) lacking.Add(m.c[i]->name);
  if (lacking.Any()) return lacking.Fail(property, "transport data");
  for (int i = 0; i < m.n; ++i) {
    pure[i] = pureOf(*m.c[i], *TransportOf(*m.c[i]), T);
    if (!(pure[i].q > 0.0) || !std::isfinite(pure[i].dT)) return kOutOfRange;
  }
  double weights = 0.0;  // sum w_i z_i
  double sum = 0.0;      // sum w_i z_i q_i, or sum z_i ln q_i
  double slope = 0.0;    // its derivative by T
  for (int i = 0; i < m.n; ++i) {
    const double wz = pure[i].weight * m.z[i];
    weights += wz;
    sum += logarithmic ? m.z[i] * std::log(pure[i].q) : wz * pure[i].q;
    slope += logarithmic ? m.z[i] * pure[i].dT / pure[i].q : wz * pure[i].dT;
  }
  const double Q = logarithmic ? std::exp(sum) : sum / weights;
  call.out[0].SetReal(0, Q);
  if (call.WantsDerivatives()) {
    call.derivatives.Clear();
    call.derivatives.Set(0, static_cast<int>(call.inFirst[0]),
                         logarithmic ? Q * slope : slope / weights);
    for (int i = 0; i < m.n; ++i) {
      // By a raw fraction: the normalised z_k moves by (1 - z_k) / sum and
      // the others by -z_i / sum.
      const double d = logarithmic ? Q * (std::log(pure[i].q) - sum)
                                   : pure[i].weight * (pure[i].q - Q) / weights;
      call.derivatives.Set(0, static_cast<int>(call.inFirst[2] + i), d / m.sum);
    }
  }
  return kOk;
}

// Lucas's corresponding-states viscosity of a low-pressure gas (without
// polar or quantum corrections), cP, with its slope by T.
Pure GasViscosity(const Component& c, double T) {
  const double xi = 0.176 * std::pow(c.tc / (c.mw * c.mw * c.mw * std::pow(c.pc, 4.0)), 1.0 / 6.0);
  const double tr = T / c.tc;
  const double g = 0.807 * std::pow(tr, 0.618) - 0.357 * std::exp(-0.449 * tr) +
                   0.340 * std::exp(-4.058 * tr) + 0.018;
  const double dg = 0.807 * 0.618 * std::pow(tr, -0.382) + 0.357 * 0.449 * std::exp(-0.449 * tr) -
                    0.340 * 4.058 * std::exp(-4.058 * tr);
  constexpr double kCpPerMicropoise = 1e-4;
  return {g / xi * kCpPerMicropoise, dg / (xi * c.tc) * kCpPerMicropoise, std::sqrt(c.mw)};
}

// Sato and Riedel's temperature function of a liquid's conductivity,
// 3 + 20 (1 - Tr)^(2/3) (3 at and above Tc), with its slope by T.
double SatoRiedel(const Component& c, double T, double* dT = nullptr) {
  const double gap = 1.0 - T / c.tc;
  if (gap <= 0.0) {
    if (dT != nullptr) *dT = 0.0;
    return 3.0;
  }
  if (dT != nullptr) *dT = -20.0 * (2.0 / 3.0) * std::pow(gap, -1.0 / 3.0) / c.tc;
  return 3.0 + 20.0 * std::pow(gap, 2.0 / 3.0);
}

}  // namespace

// PVISC_LIQ, PVISC_MOL_LIQP: T, P, X -> ln mu = sum x_i ln mu_i(T),
// mu_i = mu_ref,i exp(B_i (1/T - 1/T_ref,i)), cP (the polymer attributes do
// not enter).
int LiquidViscosity(const Call& call) {
  return Blend(call, "the liquid viscosity", true,
               [](const Component&, const Transport& d, double T) {
                 const double mu = d.mu * std::exp(d.b * (1.0 / T - 1.0 / d.tRef));
                 return Pure{mu, -d.b / (T * T) * mu};
               });
}

// PVISC_VAP: T, P, Y -> Herning and Zipperer's rule over Lucas's pure-gas
// viscosities: sum y_i sqrt(M_i) mu_i / sum y_i sqrt(M_i), cP.
int VapourViscosity(const Call& call) {
  return Blend(call, "the vapour viscosity", false,
               [](const Component& c, const Transport&, double T) { return GasViscosity(c, T); });
}

// PCOND_LIQ, PCOND_LIQP: T, P, X -> the mass-fraction average of k_i(T) =
// k_ref,i f(T) / f(T_ref,i), f Sato and Riedel's temperature function,
// W/m/K.
int LiquidConductivity(const Call& call) {
  return Blend(call, "the liquid thermal conductivity", false,
               [](const Component& c, const Transport& d, double T) {
                 double df = 0.0;
                 const double f = SatoRiedel(c, T, &df);
                 const double scale = d.k / SatoRiedel(c, d.tRef);
                 return Pure{scale * f, scale * df, c.mw};
               });
}

// PCOND_VAP: T, P, Y -> the mole-fraction average of Eucken's pure-gas
// conductivities k_i = mu_i (cp_i + 9/4 R - R) / M_i (mu_i Lucas's), W/m/K.
int VapourConductivity(const Call& call) {
  return Blend(call, "the vapour thermal conductivity", false,
               [](const Component& c, const Transport&, double T) {
                 const Pure mu = GasViscosity(c, T);
                 double dcp = 0.0;
                 const double cp = thermo::IdealGasCp(c, T, &dcp);
                 const double perCp = 1e-3 / (c.mw * 1e-3);  // cP -> Pa s, over kg/mol
                 const double heat = cp + 1.25 * thermo::kGasConstant;
                 return Pure{mu.q * heat * perCp, (mu.dT * heat + mu.q * dcp) * perCp};
               });
}

}  // namespace qzr::routines
