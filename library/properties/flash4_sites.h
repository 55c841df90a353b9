// The statements of the four-phase polymer flash's equation walk
// (properties/flash4_equations.cpp), one row each in source order: its
// group (+k from the group base) and its site: its number among the
// statements, its label (null for "QZ_Eqn<number>") and the key of a
// procedure call. A statement repeated for each member of a set is one row.
#pragma once

#include "properties/flash_kit.h"

namespace qz::flash {

enum Flash4Statement : int {
  k4PhaseFractions,
  k4Equilibrium3,
  k4Equilibrium4,
  k4Equilibrium5,
  k4Equilibrium6,
  k4Equilibrium7,
  k4Equilibrium8,
  k4Flash3ParOff,
  k4Flash3ParOn,
  k4Equilibrium1a,
  k4Equilibrium2a,
  k4NoPolymerInVapour,
  k4NoPolymerInLiquid1,
  k4NoPolymerInLiquid2,
  k4EnthMolVap,
  k4DensMolVap,
  k4EnthMolLiq1,
  k4DensMassLiq1,
  k4MWLiq1,
  k4EnthMolLiq2,
  k4DensMassLiq2,
  k4MWLiq2,
  k4MoleDensLiq2,
  k4MWVap,
  k4KValues1,
  k4KValues2,
  k4PolymerEnthalpy,
  k4PolymerMolWeight,
  k4PolymerFractions,
  k4Partition,
  k4FloryHuggins,
  kFlash4Statements
};

struct Flash4Row {
  Flash4Statement statement;
  int group;
  Site site;
};

// clang-format off
inline constexpr Flash4Row kFlash4Sites[kFlash4Statements] = {
  {k4PhaseFractions,     1, { 1, "Phase_fractions",    0}},
  {k4Equilibrium3,       2, { 2, "Equilibrium3",       0}},
  {k4Equilibrium4,       3, { 3, "Equilibrium4",       0}},
  {k4Equilibrium5,       4, { 4, "Equilibrium5",       127546488}},
  {k4Equilibrium6,       5, { 5, "Equilibrium6",       127546552}},
  {k4Equilibrium7,       6, { 6, "Equilibrium7",       127548088}},
  {k4Equilibrium8,       7, { 7, "Equilibrium8",       0}},
  {k4Flash3ParOff,       8, { 8, "Loc_flash3_par",     127548728}},
  {k4Flash3ParOn,        8, { 9, "Loc_flash3_par",     127549944}},
  {k4Equilibrium1a,      9, {10, "Loc_Equilibrium1a",  127549688}},
  {k4Equilibrium2a,      9, {11, "Loc_Equilibrium2a",  127548408}},
  {k4NoPolymerInVapour, 10, {12, nullptr,              0}},
  {k4NoPolymerInLiquid1,11, {13, nullptr,              0}},
  {k4NoPolymerInLiquid2,12, {14, nullptr,              0}},
  {k4EnthMolVap,        13, {15, "Loc_enth_mol_vap",   127548856}},
  {k4DensMolVap,        14, {16, "Loc_dens_mol_vap",   127549880}},
  {k4EnthMolLiq1,       15, {17, "Loc_enth_mol_liq1",  127549432}},
  {k4DensMassLiq1,      16, {18, "Loc_dens_mass_liq1", 127548216}},
  {k4MWLiq1,            17, {19, "Loc_MW_liq1",        127549496}},
  {k4EnthMolLiq2,       18, {20, "Loc_enth_mol_liq2",  127549112}},
  {k4DensMassLiq2,      19, {21, "Loc_dens_mass_liq2", 127549816}},
  {k4MWLiq2,            20, {22, "Loc_MW_liq2",        127549176}},
  {k4MoleDensLiq2,      21, {23, "Loc_mole_dens_liq2", 0}},
  {k4MWVap,             22, {24, "Loc_MW_vap",         127550520}},
  {k4KValues1,          23, {25, "Loc_kvalues1",       127551352}},
  {k4KValues2,          24, {26, "Loc_kvalues2",       127550584}},
  {k4PolymerEnthalpy,   25, {27, "hlp_pr",             127550648}},
  {k4PolymerMolWeight,  26, {28, "Mwp_pr",             127550328}},
  {k4PolymerFractions,  27, {29, nullptr,              0}},
  {k4Partition,         28, {30, nullptr,              0}},
  {k4FloryHuggins,      29, {31, nullptr,              0}},
};
// clang-format on

constexpr bool InStatementOrder(const Flash4Row (&table)[kFlash4Statements]) {
  for (int i = 0; i < kFlash4Statements; ++i)
    if (table[i].statement != i) return false;
  return true;
}
static_assert(InStatementOrder(kFlash4Sites), "every row stands at its statement's place");

// The sets the four-phase flash builds afresh at each use, from the sets
// as the caller reads them: the components that are not polymers, and
// those that are neither polymers nor members of the set MONSET links to
// (the partition set), each in the component list's order.
QZ_StrSetValue NonPolymerSet(const QZ_SetValue& components, const QZ_SetValue& polymer);
QZ_StrSetValue PartitionSet(const QZ_SetValue& components, const QZ_SetValue& polymer,
                            const QZ_SetValue& monomers);

}  // namespace qz::flash
