// The local parameter sets of DAZedeDor: what a local-parameter routine
// fits at the phase state it receives, and what the local property routines
// evaluate. README.md ("Local parameter sets") tells how a set is named,
// refreshed and released, and each local model with its parameters.
#pragma once

#include "components.h"

namespace qzr::local {

// The parameter groups of a set. A fit fills every group its inputs allow;
// the local routine that needs a group the set lacks fails with 3.
enum Group : unsigned {
  kVapourLiquidK = 1u << 0,      // ln K = A + B / T - ln(P / P0), liquids 1 and 2
  kVapour = 1u << 1,             // vapour enthalpy and entropy
  kLiquid = 1u << 2,             // liquid enthalpy
  kLiquidEntropy = 1u << 3,      // liquid entropy (needs vapour pressures)
  kWater = 1u << 4,              // free water: K2W, enthalpy, entropy, mass density
  kLiquidLiquidK = 1u << 5,      // ln K = A + B / T over the liquid-liquid rule
  kWaterDistribution = 1u << 6,  // ln KLW = A + B / T over the liquid-water rule
  kLiquid1Density = 1u << 7,     // the fitted composition of liquid 1
  kLiquid2Density = 1u << 8,     // ... of liquid 2
};

// A value anchored at the fitting temperature with a slope:
// value(T0) exact, slope blended when damped.
struct Anchored {
  double at = 0.0;     // the value at the fitting point
  double slope = 0.0;  // B (ln K forms), cp (enthalpy) or T ds/dT (entropy)
};

struct Set {
  int name = 0;                  // the DSID
  const void* caller = nullptr;  // the caller's DSID output slot
  int listId = 0;
  unsigned groups = 0;
  int n = 0;
  const Component* c[kListCapacity] = {};
  double T0 = 0.0;  // K
  double p0 = 0.0;  // bar
  // Per component: ln K of liquids 1 and 2 at (T0, p0) with B; enthalpy
  // (J/mol) and entropy (J/mol/K) of the vapour and the liquid.
  Anchored lnK[2][kListCapacity];
  Anchored hV[kListCapacity], sV[kListCapacity];
  Anchored hL[kListCapacity], sL[kListCapacity];
  Anchored lnKLL[kListCapacity];
  Anchored lnKLW;
  Anchored lnK2W, hW, sW;
  double rhoM[2] = {0.0, 0.0};  // liquid mass densities at the fitted compositions, kg/m3
};

// The set a DSID names: the one whose name is the whole number nearest to
// it; null when none is, or the DSID is not finite.
const Set* Named(double dsid);

// The caller's set over the list (a new one, named by the lowest free
// number, at its first call), or null when no more can be kept. `fresh`
// tells whether it was just made.
Set* ForCaller(const void* caller, int listId, bool& fresh);

// Drops a set that could not be fitted at its first call.
void Drop(const Set* set);

// Drops every set fitted over list `id`: the host redefines or releases it.
void ForgetList(int id);

// The number of sets kept (tests).
int Count();

}  // namespace qzr::local
