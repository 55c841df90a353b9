// Ideal gas, ideal liquid enthalpies and (modified) Raoult's law over the
// component table.
//
// Temperatures are in degrees Celsius and pressures in bar where the
// routines' variables use them; the correlations below take kelvin where
// they say so. Molar energies are J/mol (= kJ/kmol) here; the routines
// convert to GJ/kmol.
#pragma once

#include "components.h"

namespace qzr::thermo {

inline constexpr double kKelvin = 273.15;
inline constexpr double kGasConstant = 8.314462618;  // J/mol/K
inline constexpr double kBarPerMmHg = 1.01325 / 760.0;
inline constexpr double kReferenceK = 298.15;     // ideal gas at 25 C has enthalpy 0
inline constexpr double kReferenceBar = 1.01325;  // ... and, at this pressure, entropy 0
// The temperature range of the routines, Celsius; the vapour-pressure
// correlation also needs t + C > 10 for every component of a mixture.
inline constexpr double kLowestT = -200.0;
inline constexpr double kHighestT = 1000.0;

// Vapour pressure, bar, at t Celsius, with d ln p / dt.
double VapourPressure(const Component& c, double t, double* dlnp = nullptr);
// Ideal-gas heat capacity, J/mol/K, at T kelvin, with d cp / dT.
double IdealGasCp(const Component& c, double T, double* dcp = nullptr);
// Ideal-gas enthalpy, J/mol, at T kelvin, relative to the ideal gas at 25 C.
double IdealGasEnthalpy(const Component& c, double T);
// Ideal-gas entropy at the reference pressure, J/mol/K, at T kelvin: the
// integral of cp / T from 298.15 K.
double IdealGasEntropy(const Component& c, double T);
// Heat of vaporisation, J/mol, at T kelvin (Watson: dHvap(Tb) times
// ((Tc - T) / (Tc - Tb))^0.38; 0 at and above Tc), with its first and
// second derivatives.
double HeatOfVaporisation(const Component& c, double T, double* d1 = nullptr, double* d2 = nullptr);
// Liquid enthalpy: the ideal gas's minus the heat of vaporisation, J/mol.
double LiquidEnthalpy(const Component& c, double T);
// Liquid heat capacity, the derivative of LiquidEnthalpy, J/mol/K.
double LiquidCp(const Component& c, double T, double* dcp = nullptr);
// Liquid molar volume, m3/kmol (constant).
inline double LiquidVolume(const Component& c) { return c.mw / c.rhoL; }

// A mixture of a component list's members with a normalised composition.
struct Mixture {
  int n = 0;
  const Component* c[kListCapacity] = {};
  double z[kListCapacity] = {};
  double sum = 0.0;  // the sum of the composition as given
  int present = 0;   // members with a non-zero fraction
};

// The lowest temperature, Celsius, at which every member's vapour pressure
// is used.
double LowestTemperature(const Mixture& m);

// The least and the sum of the vapour pressures, bar, at t Celsius, of the
// members present: a pressure search's bracket starts from them.
void VapourPressureRange(const Mixture& m, double t, double& low, double& high);

// What a specified form (PH, PV, TV) answers must balance its feed: kOk
// where the largest miss of z_i = sum_k beta_k x_ik is within kBalanced,
// else kNoSolution with the reason ("two-phase PV flash at ...").
inline constexpr double kBalanced = 1e-7;
int BalanceHolds(double miss, const char* flash, const char* form, double t, double p);

// kOk, or kOutOfRange for a temperature (Celsius) outside the routines'
// range (for m's members, when given) or a pressure that is not positive;
// not-a-number is out of range.
int CheckTemperature(const Mixture* m, double t);
int CheckPressure(double p);

// Result of a two-phase flash. Temperatures Celsius, pressure bar,
// enthalpies J/mol. In one phase the other phase's composition is the
// incipient one (the first bubble or drop) and its enthalpy is that
// composition's.
//
// The flashes take modified Raoult's law, K_i = gamma_i(T, x) p_sat,i / P,
// with the activity coefficients of liquid_liquid.h
// (LogActivityCoefficientsOfAnyList) at their own liquid x (the first drop
// of a vapour, Z of a liquid): a Rachford-Rice split, or a search of T or
// P, at gamma held fixed, inside a successive substitution on x that ends
// when no fraction moves by more than 1e-12. The liquid enthalpy stays
// ideal. Where gamma is 1 it is Raoult's law. One liquid at a time, the
// stable one: where a trial liquid from a pure member (or a vapour beside a
// liquid) would lower the answer's Gibbs energy, x starts again from each
// member pure and the first stable answer is kept; where a second liquid
// would form beside every answer, the first stable against the phases the
// flash can add (README.md, "Two-phase flash").
struct Flash {
  double t = 0.0;
  double p = 0.0;
  double vf = 0.0;
  double x[kListCapacity] = {};
  double y[kListCapacity] = {};
  double hv = 0.0;
  double hl = 0.0;
  double Total() const { return vf * hv + (1.0 - vf) * hl; }
};

// Each returns kOk or a Failure (call.h).
int FlashTP(const Mixture& m, double t, double p, Flash& out);
int FlashPH(const Mixture& m, double p, double h, Flash& out);
int FlashPV(const Mixture& m, double p, double vf, Flash& out);
int FlashTV(const Mixture& m, double t, double vf, Flash& out);
// The dew temperature by Raoult's law, without activity: sum z_i P /
// p_sat,i(T) = 1.
int DewTemperature(const Mixture& m, double p, double& t);

// Mixture enthalpies, J/mol, of a composition over m's members (need not be
// m.z).
double VapourEnthalpy(const Mixture& m, const double* y, double T);
double LiquidEnthalpy(const Mixture& m, const double* x, double T);

}  // namespace qzr::thermo
