// The computing routines (computing.def) and the dispatch table the entries
// read.
#pragma once

#include "call.h"

namespace qzr::thermo {
struct Mixture;
}

namespace qzr::routines {

// The mixture over the list the call names, from its composition input k,
// normalised: kOk, or the failure of the list or of the composition
// (property_routines.cpp).
int MixtureOfInput(const Call& call, int k, thermo::Mixture& m);

// Property routines of wql, and the equilibrium residuals of wql and
// DAZedeDor (property_routines.cpp).
int FlashTP(const Call& call);
int FlashPH(const Call& call);
int FlashPV(const Call& call);
int FlashTV(const Call& call);
int KValues(const Call& call);
int DewTemperature(const Call& call);
int VapourEnthalpy(const Call& call);
int LiquidEnthalpy(const Call& call);
int WaterEnthalpy(const Call& call);
int SolidEnthalpy(const Call& call);
int VapourCp(const Call& call);
int LiquidCp(const Call& call);
int VapourDensity(const Call& call);
int LiquidDensity(const Call& call);
int WaterDensity(const Call& call);
int BubblePressure(const Call& call);
int VapourPressures(const Call& call);
int MolarWeight(const Call& call);
int MolarWeights(const Call& call);
int VapourEntropy(const Call& call);
int LiquidEntropy(const Call& call);
int EquilibriumResiduals(const Call& call);
int MurphreeResiduals(const Call& call);
int WaterEquilibriumResiduals(const Call& call);
int WaterMurphreeResiduals(const Call& call);
int WaterKValues(const Call& call);
int WaterEntropy(const Call& call);
int ReactionEquilibriumResidual(const Call& call);

// The non-conventional solids of wql (solid_routines.cpp).
int NcSolidEnthalpy(const Call& call);
int NcSolidDensity(const Call& call);

// Activity and fugacity coefficients, Gibbs energies of formation
// (coefficient_routines.cpp).
int IdealGasFugacityCoefficients(const Call& call);
int IdealActivityCoefficients(const Call& call);
int RaoultFugacityCoefficients(const Call& call);
int IdealGasGibbsEnergies(const Call& call);
// The liquid-liquid and liquid-water rules (liquid_routines.cpp).
int LiquidLiquidKValues(const Call& call);
int WaterDistribution(const Call& call);
int LiquidLiquidParameters(const Call& call);

// The stream sensor's critical properties by Kay's rule and its true
// composition of a list without electrolyte chemistry (sensor_routines.cpp).
int CriticalTemperature(const Call& call);
int CriticalPressure(const Call& call);
int TrueComposition(const Call& call);

// Utility routines of tarnbrook (utility_routines.cpp).
int Copy(const Call& call);
int Power(const Call& call);
int PhaseFactor(const Call& call);
int SolutionMode(const Call& call);
int IntegerPart(const Call& call);
int GaussianDeviate(const Call& call);

// The liquid-liquid stability routine of DAZedeDor (stability_routines.cpp).
int KeyComponentLocks(const Call& call);

// The molar weights of a list's polymer segments (segment_routines.cpp).
int SegmentMolarWeights(const Call& call);

}  // namespace qzr::routines

namespace qzr {

#define QZR_DERIVATIVES_yes true
#define QZR_DERIVATIVES_no false
#define QZR_COMPUTES(NAME, FUNCTION, DERIVATIVES)                                      \
  template <>                                                                          \
  inline constexpr Compute kCompute<Row::NAME> = &routines::FUNCTION;                  \
  template <>                                                                          \
  inline constexpr bool kComputesDerivatives<Row::NAME> = QZR_DERIVATIVES_##DERIVATIVES;
#include "computing.def"

struct ComputingRow {
  Row row;
  bool derivatives;
};
inline constexpr ComputingRow kComputingRows[] = {
#define QZR_COMPUTES(NAME, FUNCTION, DERIVATIVES) {Row::NAME, QZR_DERIVATIVES_##DERIVATIVES},
#include "computing.def"
};

// A declaration that asks its routine for derivatives gets them from a
// computing routine, never a failure by design; a computing row is one that
// defines its entry; no row is listed twice.
constexpr bool ComputingConsistent() {
  const int n = sizeof(kComputingRows) / sizeof(kComputingRows[0]);
  for (int i = 0; i < n; ++i) {
    const int row = static_cast<int>(kComputingRows[i].row);
    if (AsksDerivatives(qz::kProcedureRows[row]) && !kComputingRows[i].derivatives) return false;
    if (kRepeatMarked[row]) return false;
    for (int j = 0; j < i; ++j) {
      if (kComputingRows[j].row == kComputingRows[i].row) return false;
    }
  }
  return true;
}
static_assert(ComputingConsistent(), "computing.def agrees with procedures.def");

}  // namespace qzr
