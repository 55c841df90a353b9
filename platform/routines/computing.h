// The computing routines (computing.def) and the dispatch table the entries
// read.
#pragma once

#include "call.h"

namespace qzr {
struct Component;
}
namespace qzr::thermo {
struct Mixture;
}

namespace qzr::routines {

// The mixture over the list the call names, from its composition input k,
// normalised: kOk, or the failure of the list or of the composition
// (property_routines.cpp).
int MixtureOfInput(const Call& call, int k, thermo::Mixture& m);

// The members of a mixture without a datum a property needs: a routine adds
// each by name, and where any is, fails through Fail, which says so and
// returns kBadComponents (property_routines.cpp): "Cetane Number
// (CETANENO) needs each member's cetane number: TOLUENE, WATER have none
// in the component data".
class Lacking {
 public:
  void Add(const char* name);
  bool Any() const { return count_ > 0; }
  int Fail(const char* property, const char* datum) const;

 private:
  static constexpr int kNamed = 3;  // the members a reason names; the others counted
  const char* names_[kNamed] = {};
  int count_ = 0;
};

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
// The entropy of pure liquid c at t (C) and its own vapour pressure, J/mol/K,
// with its slope by t (the liquid entropies and their local models).
double PureLiquidEntropy(const Component& c, double t, double& dT);

// The non-conventional solids of wql (solid_routines.cpp).
int NcSolidEnthalpy(const Call& call);
int NcSolidDensity(const Call& call);

// Activity and fugacity coefficients, Gibbs energies of formation
// (coefficient_routines.cpp).
int IdealGasFugacityCoefficients(const Call& call);
int RaoultFugacityCoefficients(const Call& call);
int IdealGasGibbsEnergies(const Call& call);
// The ideal-gas enthalpy of formation of c at 25 C, kJ/mol; false when the
// table has none.
bool IdealGasFormationEnthalpy(const Component& c, double& hf);
// The liquid-liquid and liquid-water rules (liquid_routines.cpp).
int LiquidLiquidKValues(const Call& call);
int WaterDistribution(const Call& call);

// The three-phase and free-water flashes of wql (flash3_routines.cpp).
int Flash3TP(const Call& call);
int Flash3PH(const Call& call);
int Flash3PV(const Call& call);
int Flash3TV(const Call& call);
int Flash3TPKeys(const Call& call);
int Flash3PHKeys(const Call& call);
int Flash3PVKeys(const Call& call);
int Flash3TVKeys(const Call& call);
int Flash3TPPolymer(const Call& call);
int Flash3PHPolymer(const Call& call);
int Flash3PVPolymer(const Call& call);
int Flash3TVPolymer(const Call& call);

// The stream sensor's critical properties by Kay's rule and its true
// composition of a list without electrolyte chemistry (sensor_routines.cpp).
int CriticalTemperature(const Call& call);
int CriticalPressure(const Call& call);
int TrueComposition(const Call& call);

// Electrolyte equilibrium from formation data, the salt's entropy, the
// liquid's activity coefficients and the pH (electrolyte_routines.cpp).
int ElectrolyteEquilibriumConstant(const Call& call);
int ReactionEquilibriumResidual(const Call& call);
int SaltEquilibriumResidual(const Call& call);
int SolidEntropy(const Call& call);
int LiquidActivityCoefficients(const Call& call);
int Ph(const Call& call);

// The sensor's viscosities and thermal conductivities
// (transport_routines.cpp) and petroleum properties
// (petroleum_routines.cpp).
int LiquidViscosity(const Call& call);
int VapourViscosity(const Call& call);
int LiquidConductivity(const Call& call);
int VapourConductivity(const Call& call);
int PetroleumProperty(const Call& call);
int DistillationTemperature(const Call& call);

// Utility routines of tarnbrook (utility_routines.cpp).
int Copy(const Call& call);
int Power(const Call& call);
int PhaseFactor(const Call& call);
int SolutionMode(const Call& call);
int IntegerPart(const Call& call);
int GaussianDeviate(const Call& call);

// The locks of DAZedeDor's three-phase and liquid-liquid parameter routines
// from the tangent-plane test of their liquid (stability_routines.cpp):
// LOCK1 and LOCK2 into outputs 1 and 2, the call's temperature input 0,
// liquid 1 and 2 fractions inputs 2 and 3, LF1 and LF2 inputs
// firstFraction and firstFraction + 1. Nothing is written on a failure.
int LiquidStabilityLocks(const Call& call, int firstFraction);

// The local-parameter and local property routines of DAZedeDor
// (local_routines.cpp).
int TwoPhaseParameters(const Call& call);
int FreeWaterParameters(const Call& call);
int ThreePhaseParameters(const Call& call);
int LiquidLiquidLocalParameters(const Call& call);
int LiquidWaterParameters(const Call& call);
int LiquidParameters(const Call& call);
int LiquidEntropyParameters(const Call& call);
int VapourParameters(const Call& call);
int WaterParameters(const Call& call);
int LocalKValues(const Call& call);
int LocalWaterKValue(const Call& call);
int LocalLiquidLiquidKValues(const Call& call);
int LocalWaterDistribution(const Call& call);
int LocalEquilibriumResidual(const Call& call);
int LocalMurphreeResidual(const Call& call);
int LocalVapourEnthalpy(const Call& call);
int LocalLiquidEnthalpy(const Call& call);
int LocalWaterEnthalpy(const Call& call);
int LocalVapourEntropy(const Call& call);
int LocalLiquidEntropy(const Call& call);
int LocalWaterEntropy(const Call& call);
int LocalVapourDensity(const Call& call);
int LocalLiquidMassDensity(const Call& call);
int LocalWaterMassDensity(const Call& call);
int LocalMolarWeight(const Call& call);
// The molar weights of a list's polymer segments (segment_routines.cpp).
int SegmentMolarWeights(const Call& call);

}  // namespace qzr::routines

namespace qzr {

#define QZR_DERIVATIVES_yes true
#define QZR_DERIVATIVES_no false
#define QZR_COMPUTES(NAME, FUNCTION, DERIVATIVES)                     \
  template <>                                                         \
  inline constexpr Compute kCompute<Row::NAME> = &routines::FUNCTION; \
  template <>                                                         \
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
