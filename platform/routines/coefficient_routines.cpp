// The fugacity coefficients of the table's components (computing.def): an
// ideal gas, and the liquid's by Raoult's law, phi_i = p_sat,i(T) / P; and
// the components' ideal-gas Gibbs energies of formation at T. The liquid's
// activity coefficients are the electrolyte routines'.
#include <cmath>
#include <cstring>

#include "components.h"
#include "computing.h"
#include "thermo.h"

namespace qzr::routines {

namespace {

using thermo::Mixture;

// T (C) input 0, P (bar) input 1, composition input 2 over the call's list,
// and the output array of one element per component: kOk, or the failure.
int Inputs(const Call& call, Mixture& m, double& t, double& p) {
  if (int bad = MixtureOfInput(call, 2, m)) return bad;
  if (call.out[0].count != m.n) return kBadComponents;
  t = call.in[0].Real(0);
  p = call.in[1].Real(0);
  if (int bad = thermo::CheckTemperature(&m, t)) return bad;
  return thermo::CheckPressure(p);
}

// Every coefficient 1; its derivatives, when asked for, 0.
int Unity(const Call& call) {
  Mixture m;
  double t = 0.0;
  double p = 0.0;
  if (int bad = Inputs(call, m, t, p)) return bad;
  for (int i = 0; i < m.n; ++i) call.out[0].SetReal(i, 1.0);
  if (call.WantsDerivatives()) call.derivatives.Clear();
  return kOk;
}

// Enthalpy and Gibbs energy of formation of each component of the table,
// ideal gas at 298.15 K and 1 atm, kJ/mol (sources: README.md).
struct Formation {
  const char* name;
  double hf;
  double gf;
};
// clang-format off
constexpr Formation kFormation[] = {
    {"WATER",    -241.8, -228.6}, {"NITROGEN",     0.0,    0.0}, {"METHANE",  -74.86, -50.87},
    {"ETHANE",   -84.74, -32.93}, {"PROPANE",   -103.9, -23.49}, {"N-BUTANE", -126.2, -17.16},
    {"N-PENTANE", -146.5, -8.38}, {"N-HEXANE",  -167.3,   0.05}, {"N-HEPTANE", -187.9,  8.00},
    {"BENZENE",   82.98,  129.8}, {"TOLUENE",    50.03,  122.1}, {"METHANOL", -201.3, -162.6},
    {"ETHANOL",  -234.8, -168.3}, {"ACETONE",   -217.7, -153.2},
};
// clang-format on

const Formation* FormationOf(const Component& c) {
  for (const Formation& f : kFormation)
    if (std::strcmp(f.name, c.name) == 0) return &f;
  return nullptr;
}

}  // namespace

bool IdealGasFormationEnthalpy(const Component& c, double& hf) {
  const Formation* f = FormationOf(c);
  if (f != nullptr) hf = f->hf;
  return f != nullptr;
}

// PGIBBS_MOL_IDLGAS: T, Z -> G_i(T) = dHf_i + (T / 298.15 K)(dGf_i - dHf_i),
// GJ/kmol (Gibbs-Helmholtz with a constant enthalpy of formation), each
// pure component's: the composition is checked, not used.
int IdealGasGibbsEnergies(const Call& call) {
  Mixture m;
  if (int bad = MixtureOfInput(call, 1, m)) return bad;
  if (call.out[0].count != m.n) return kBadComponents;
  const double t = call.in[0].Real(0);
  if (int bad = thermo::CheckTemperature(nullptr, t)) return bad;
  const double ratio = (t + thermo::kKelvin) / thermo::kReferenceK;
  double g[kListCapacity];
  for (int i = 0; i < m.n; ++i) {
    const Formation* f = FormationOf(*m.c[i]);
    if (f == nullptr) return kBadComponents;
    g[i] = (f->hf + ratio * (f->gf - f->hf)) * 1e-3;  // kJ/mol = 1e-3 GJ/kmol
  }
  for (int i = 0; i < m.n; ++i) call.out[0].SetReal(i, g[i]);
  return kOk;
}

// PFUGA_VAP: T, P, Y -> fugacity coefficients of an ideal gas, 1.
int IdealGasFugacityCoefficients(const Call& call) { return Unity(call); }

// PFUGA_LIQ: T, P, X -> phi_i = p_sat,i(T) / P (Antoine), with
// d phi_i / dT = phi_i d ln p_sat,i / dT and d phi_i / dP = -phi_i / P; the
// composition does not enter.
int RaoultFugacityCoefficients(const Call& call) {
  Mixture m;
  double t = 0.0;
  double p = 0.0;
  if (int bad = Inputs(call, m, t, p)) return bad;
  if (call.WantsDerivatives()) call.derivatives.Clear();
  for (int i = 0; i < m.n; ++i) {
    double dlnp = 0.0;
    const double phi = thermo::VapourPressure(*m.c[i], t, &dlnp) / p;
    call.out[0].SetReal(i, phi);
    if (!call.WantsDerivatives()) continue;
    call.derivatives.Set(i, static_cast<int>(call.inFirst[0]), phi * dlnp);
    call.derivatives.Set(i, static_cast<int>(call.inFirst[1]), -phi / p);
  }
  return kOk;
}

}  // namespace qzr::routines
