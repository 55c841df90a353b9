// The computing routines of wql that the stream sensor's property blocks
// reach beyond the phase properties: the pseudo-critical temperature and
// pressure by Kay's rule, and the true composition of a list without
// electrolyte chemistry (its apparent composition flashed).
#include <cmath>

#include "computing.h"
#include "thermo.h"

namespace qzr::routines {

namespace {

constexpr double kKelvinOffset = 273.15;
constexpr double kPsiPerBar = 14.5037738;

// The unit system of input k: 1 metric, 2 US; any other is out of range.
int UnitSystem(const Call& call, int k, bool& us) {
  const int uom = call.in[k].Integer(0);
  if (uom != 1 && uom != 2) return kOutOfRange;
  us = uom == 2;
  return kOk;
}

// sum z_i q_i over the normalised composition.
template <class Q>
double Kay(const thermo::Mixture& m, Q q) {
  double sum = 0.0;
  for (int i = 0; i < m.n; ++i) sum += m.z[i] * q(*m.c[i]);
  return sum;
}

}  // namespace

// PCRIT_TEMP: Z, UOM -> sum z_i Tc_i, C (UOM 1) or F (UOM 2).
int CriticalTemperature(const Call& call) {
  thermo::Mixture m;
  if (int bad = MixtureOfInput(call, 0, m)) return bad;
  bool us = false;
  if (int bad = UnitSystem(call, 1, us)) return bad;
  const double celsius = Kay(m, [](const Component& c) { return c.tc; }) - kKelvinOffset;
  call.out[0].SetReal(0, us ? celsius * 9.0 / 5.0 + 32.0 : celsius);
  return kOk;
}

// PCRIT_PRESS: Z, UOM -> sum z_i Pc_i, bar (UOM 1) or psia (UOM 2).
int CriticalPressure(const Call& call) {
  thermo::Mixture m;
  if (int bad = MixtureOfInput(call, 0, m)) return bad;
  bool us = false;
  if (int bad = UnitSystem(call, 1, us)) return bad;
  const double bar = Kay(m, [](const Component& c) { return c.pc; });
  call.out[0].SetReal(0, us ? bar * kPsiPerBar : bar);
  return kOk;
}

// PTRUECMPVLS: T, P, Z -> TRUE_Y, TRUE_X, TRUE_S, TRUE_VF, TRUE_SF,
// TRUEAPPRATIO. Without chemistry the true species are the apparent ones:
// the isothermal flash's phases, no solid, one true mole per apparent mole.
int TrueComposition(const Call& call) {
  thermo::Mixture m;
  if (int bad = MixtureOfInput(call, 2, m)) return bad;
  for (int k = 0; k < 3; ++k)
    if (call.out[k].count != m.n) return kBadComponents;
  thermo::Flash f;
  if (int bad = thermo::FlashTP(m, call.in[0].Real(0), call.in[1].Real(0), f)) return bad;
  for (int i = 0; i < m.n; ++i) {
    call.out[0].SetReal(i, f.y[i]);
    call.out[1].SetReal(i, f.x[i]);
    call.out[2].SetReal(i, 0.0);
  }
  call.out[3].SetReal(0, f.vf);
  call.out[4].SetReal(0, 0.0);
  call.out[5].SetReal(0, 1.0);
  return kOk;
}

}  // namespace qzr::routines
