// The non-conventional solids' routines of wql. The table holds no solid
// data: the enthalpy rests on one documented mass heat capacity, the
// density on the table's liquid densities. Both read and check all their
// inputs (the component attributes included, which do not enter) before
// writing their one output.
//
// Arguments: T (C), P (bar), the mass fractions over the NC component
// list, the four attribute arrays; output MJ/kg or g/cm3.
#include <cmath>

#include "computing.h"
#include "thermo.h"

namespace qzr::routines {

namespace {

// Mass heat capacity of an NC solid, kJ/(kg K): a round value inside the
// range handbooks give for dry coals near room temperature (about 1.0 to
// 1.5 kJ/(kg K), Perry's Chemical Engineers' Handbook, heat capacities of
// solids); held constant, from 25 C.
constexpr double kNcHeatCapacity = 1.3;

// The list, T and P, the mass fractions (normalised into w) and the
// attribute arrays of an NC call.
int NcInputs(const Call& call, const ComponentList*& list, double& t, double* w) {
  list = FindList(call.listId);
  if (list == nullptr || list->unknown > 0) return kBadComponents;
  t = call.in[0].Real(0);
  if (int bad = thermo::CheckTemperature(nullptr, t)) return bad;
  if (int bad = thermo::CheckPressure(call.in[1].Real(0))) return bad;
  const Argument& z = call.in[2];
  if (z.count != list->count) return kBadComponents;
  double sum = 0.0;
  for (int i = 0; i < list->count; ++i) {
    const double v = z.Real(i);
    if (!std::isfinite(v) || v < 0.0) return kOutOfRange;
    sum += v;
  }
  if (!(sum > 0.0)) return kOutOfRange;
  for (int i = 0; i < list->count; ++i) w[i] = z.Real(i) / sum;
  for (int k = 3; k < 7; ++k)
    for (long e = 0; e < call.in[k].count; ++e)
      if (!std::isfinite(call.in[k].Real(e))) return kOutOfRange;
  return kOk;
}

}  // namespace

// PENTH_MASS_NCSOLID: cp (T - 25 C), MJ/kg.
int NcSolidEnthalpy(const Call& call) {
  const ComponentList* list = nullptr;
  double t = 0.0;
  double w[kListCapacity];
  if (int bad = NcInputs(call, list, t, w)) return bad;
  call.out[0].SetReal(0, kNcHeatCapacity * (t - 25.0) * 1e-3);
  return kOk;
}

// PDENS_MASS_NCSOLID: 1 / sum w_i / rho_i, rho_i the table's liquid
// density, g/cm3.
int NcSolidDensity(const Call& call) {
  const ComponentList* list = nullptr;
  double t = 0.0;
  double w[kListCapacity];
  if (int bad = NcInputs(call, list, t, w)) return bad;
  double volume = 0.0;  // cm3/g
  for (int i = 0; i < list->count; ++i) volume += w[i] / (list->members[i]->rhoL * 1e-3);
  call.out[0].SetReal(0, 1.0 / volume);
  return kOk;
}

}  // namespace qzr::routines
