// The unit tables of the reaction parameters: the pressure units in which a
// user gives partial pressures, with their factor to N/sqm and the offset
// of a gauge unit, and the rate units with their factor to kmol/cum-s or
// kmol/kg-s. One copy serves every structure that converts units, so their
// factors cannot drift apart.
#pragma once

#include <cstddef>

class QZ_VarParamProp;

namespace qz {

class AssignmentRun;

namespace reactions {

// One pressure unit. A gauge unit also has an offset (every gauge offset is
// 100000.0 N/sqm, one bar, not the standard atmosphere); a whole factor is
// handed to the host as an integer.
struct PressureUnit {
  const char* text;
  double factor;
  bool wholeFactor;
  bool gauge;
};
inline constexpr double kGaugeOffset = 100000.0;
inline constexpr PressureUnit kPressureUnits[] = {
    {"N/sqm", 1, true, false},
    {"psi", 6894.7573, false, false},
    {"atm", 101325.0, false, false},
    {"lbf/sqft", 47.880259, false, false},
    {"bar", 100000.0, false, false},
    {"torr", 133.32237, false, false},
    {"in-water", 249.0889, false, false},
    {"kg/sqcm", 98066.5, false, false},
    {"mmHg", 133.3223684, false, false},
    {"kPa", 1000.0, false, false},
    {"mm-water", 9.80665, false, false},
    {"mbar", 100, true, false},
    {"psig", 6894.7573, false, true},
    {"atmg", 101325.0, false, true},
    {"barg", 100000.0, false, true},
    {"kg/sqcmg", 98066.5, false, true},
};
inline constexpr std::size_t kPressureUnitCount = sizeof kPressureUnits / sizeof kPressureUnits[0];
static_assert(kPressureUnitCount == 16, "sixteen pressure units");

// The assignments a pressure unit makes, numbered from `first` in the
// table's order (a factor, then a gauge unit's offset): `unit` compared with
// each text without regard to case; the unit that matches assigns `factor`
// and, for a gauge unit, `offset`. A unit that matches none assigns nothing.
// The table takes 20 numbers in all.
void AssignPressureUnit(AssignmentRun& run, int first, const char* unit, QZ_VarParamProp& factor,
                        QZ_VarParamProp& offset);
inline constexpr int kPressureAssignments = 20;

// One rate unit on one rate basis (the reactor volume, or the catalyst
// weight), with its assignment number.
struct RateUnit {
  int k;
  bool volumeBasis;
  const char* text;
  double factor;
  bool wholeFactor;
};
inline constexpr RateUnit kRateUnits[] = {
    {50, true, "kmol/cum-s", 1, true},
    {51, true, "lbmol/cuft-hr", 0.004449573, false},
    {52, true, "kmol/cum-hr", 0.00027777778, false},
    {53, true, "mol/cc-s", 1000.0, false},
    {54, false, "kmol/kg-s", 1, true},
    {55, false, "lbmol/lb-hr", 0.00027777778, false},
    {56, false, "kmol/kg-hr", 0.00027777778, false},
    {57, false, "mol/gm-s", 1.0, false},
};
static_assert(sizeof kRateUnits / sizeof kRateUnits[0] == 8, "eight rate units");

// The rate-unit conversion: on the "Reac-Vol" basis (without regard to
// case) `volumeUnit` is compared with the volume units, else
// `catalystUnit` with the catalyst-weight units; a match assigns its
// factor to `conversion`.
void AssignRateUnit(AssignmentRun& run, const char* basis, const char* volumeUnit,
                    const char* catalystUnit, QZ_VarParamProp& conversion);

}  // namespace reactions
}  // namespace qz
