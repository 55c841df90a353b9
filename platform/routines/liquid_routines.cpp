// The liquid-liquid and liquid-water ratios of the stand-in, from the
// liquid's activity coefficients (liquid_liquid.h).
#include <cmath>

#include "components.h"
#include "computing.h"
#include "liquid_liquid.h"
#include "thermo.h"

namespace qzr::routines {

namespace {

// T (Celsius) input 0 in the routines' range, P (bar) input 1 positive.
int StateOf(const Call& call, double& T) {
  const double t = call.in[0].Real(0);
  if (int bad = thermo::CheckTemperature(nullptr, t)) return bad;
  if (int bad = thermo::CheckPressure(call.in[1].Real(0))) return bad;
  T = t + thermo::kKelvin;
  return kOk;
}

// The fractions of input k over the list's n members: finite, some above 0.
int FractionsOf(const Call& call, int k, int n, double* x) {
  if (call.in[k].count != n) return kBadComponents;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    x[i] = call.in[k].Real(i);
    if (!std::isfinite(x[i]) || x[i] < 0.0) return kOutOfRange;
    sum += x[i];
  }
  return sum > 0.0 ? kOk : kOutOfRange;
}

}  // namespace

// PKLLVALUES: T, P, X1, X2 -> K; PKLLVALUESP_MOL: T, P, X1, ZMOMC, SFLOWC,
// SMOMC, X2 -> K. K_i = x2_i / x1_i = gamma_i(T, X1) / gamma_i(T, X2): equal
// fugacities in the two liquids. Derivatives by T, X1 and X2 (P and the
// polymer inputs do not enter).
int LiquidLiquidKValues(const Call& call) {
  const ComponentList* list = FindList(call.listId);
  if (list == nullptr || list->unknown > 0) return kBadComponents;
  const int n = list->count;
  const int second = call.shape->nIn == 7 ? 6 : 3;
  if (call.out[0].count != n) return kBadComponents;
  double T = 0.0;
  double x1[kListCapacity];
  double x2[kListCapacity];
  if (int bad = StateOf(call, T)) return bad;
  if (int bad = FractionsOf(call, 2, n, x1)) return bad;
  if (int bad = FractionsOf(call, second, n, x2)) return bad;
  double g1[kListCapacity], t1[kListCapacity], d1[kListCapacity * kListCapacity];
  double g2[kListCapacity], t2[kListCapacity], d2[kListCapacity * kListCapacity];
  if (!thermo::LogActivityCoefficients(n, list->members, x1, T, g1, t1, d1) ||
      !thermo::LogActivityCoefficients(n, list->members, x2, T, g2, t2, d2)) {
    return kBadComponents;
  }
  double K[kListCapacity];
  for (int i = 0; i < n; ++i) K[i] = std::exp(g1[i] - g2[i]);
  for (int i = 0; i < n; ++i) call.out[0].SetReal(i, K[i]);
  if (call.WantsDerivatives()) {
    call.derivatives.Clear();
    const int at1 = static_cast<int>(call.inFirst[2]);
    const int at2 = static_cast<int>(call.inFirst[second]);
    for (int i = 0; i < n; ++i) {
      call.derivatives.Set(i, static_cast<int>(call.inFirst[0]), K[i] * (t1[i] - t2[i]));
      for (int j = 0; j < n; ++j) {
        call.derivatives.Set(i, at1 + j, K[i] * d1[i * n + j]);
        call.derivatives.Set(i, at2 + j, -K[i] * d2[i * n + j]);
      }
    }
  }
  return kOk;
}

// PKLWVALUES: T, P, X1 -> KLW; PKLWVALUESP: T, P, X1, ZMOMC, SFLOWC, SMOMC
// -> KLW. KLW = x2_w / x1_w of water between free water (activity 1) and
// the organic liquid X1: gamma_w(T, X1). Derivatives by T and X1.
int WaterDistribution(const Call& call) {
  const ComponentList* list = FindList(call.listId);
  if (list == nullptr || list->unknown > 0) return kBadComponents;
  const int n = list->count;
  double T = 0.0;
  double x1[kListCapacity];
  if (int bad = StateOf(call, T)) return bad;
  if (int bad = FractionsOf(call, 2, n, x1)) return bad;
  double g = 0.0;
  double dT = 0.0;
  double dx[kListCapacity];
  if (!thermo::LogWaterActivityCoefficient(n, list->members, x1, T, g, &dT, dx)) {
    return kBadComponents;
  }
  const double klw = std::exp(g);
  call.out[0].SetReal(0, klw);
  if (call.WantsDerivatives()) {
    call.derivatives.Clear();
    call.derivatives.Set(0, static_cast<int>(call.inFirst[0]), klw * dT);
    for (int j = 0; j < n; ++j) {
      call.derivatives.Set(0, static_cast<int>(call.inFirst[2]) + j, klw * dx[j]);
    }
  }
  return kOk;
}

}  // namespace qzr::routines
