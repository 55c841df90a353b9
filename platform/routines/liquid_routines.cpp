// The liquid-liquid and liquid-water rules of the stand-in: a water-organic
// pair treated as immiscible but for the documented water solubility in
// the organic liquid, and a local-parameter routine without a stability
// analysis.
#include <cmath>

#include "components.h"
#include "computing.h"

namespace qzr::routines {

namespace {

// The mole fraction of water in an organic liquid saturated with water.
constexpr double kWaterSolubility = 0.01;

bool IsWater(const Component* c) {
  static const int water = FindComponent("WATER");
  return water >= 0 && c == &kComponents[water];
}

// T (Celsius) and P (bar) of inputs 0 and 1, finite and P positive.
bool StateInRange(const Call& call) {
  const double t = call.in[0].Real(0);
  const double p = call.in[1].Real(0);
  return std::isfinite(t) && std::isfinite(p) && p > 0.0;
}

}  // namespace

// PKLLVALUES: T, P, X1, X2 -> K; PKLLVALUESP_MOL: T, P, X1, ZMOMC, SFLOWC,
// SMOMC, X2 -> K. K = X2/X1 of a water-organic pair with liquid 1 the
// organic: (1 - s)/s for WATER, s/(1 - s) for every other component, s
// the water solubility; nothing depends on the inputs.
int LiquidLiquidKValues(const Call& call) {
  const ComponentList* list = FindList(call.listId);
  if (list == nullptr || list->unknown > 0) return kBadComponents;
  const int n = list->count;
  if (call.out[0].count != n) return kBadComponents;
  if (!StateInRange(call)) return kOutOfRange;
  constexpr double s = kWaterSolubility;
  for (int i = 0; i < n; ++i)
    call.out[0].SetReal(i, IsWater(list->members[i]) ? (1.0 - s) / s : s / (1.0 - s));
  if (call.WantsDerivatives()) call.derivatives.Clear();
  return kOk;
}

// PKLWVALUES: T, P, X1 -> KLW; PKLWVALUESP: T, P, X1, ZMOMC, SFLOWC, SMOMC
// -> KLW. KLW = 1/s, the free water's water over the organic liquid's.
int WaterDistribution(const Call& call) {
  if (!StateInRange(call)) return kOutOfRange;
  call.out[0].SetReal(0, 1.0 / kWaterSolubility);
  if (call.WantsDerivatives()) call.derivatives.Clear();
  return kOk;
}

// PLLEKC_PAR: no stability analysis. DSID 1, both locks 0: the two liquids
// stay as the equations split them.
int LiquidLiquidParameters(const Call& call) {
  call.out[0].SetReal(0, 1.0);
  call.out[1].SetReal(0, 0.0);
  call.out[2].SetReal(0, 0.0);
  return kOk;
}

}  // namespace qzr::routines
