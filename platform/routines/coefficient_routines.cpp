// The activity and fugacity coefficients of the table's components
// (computing.def): an ideal gas, an ideal solution, and the liquid's
// fugacity coefficient by Raoult's law, phi_i = p_sat,i(T) / P.
#include <cmath>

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

}  // namespace

// PFUGA_VAP: T, P, Y -> fugacity coefficients of an ideal gas, 1.
int IdealGasFugacityCoefficients(const Call& call) { return Unity(call); }

// PACT_COEFF_LIQ: T, P, X -> activity coefficients of an ideal solution, 1.
int IdealActivityCoefficients(const Call& call) { return Unity(call); }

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
