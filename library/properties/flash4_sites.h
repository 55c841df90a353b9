// The statements of the four-phase polymer flash's equation walk
// (properties/flash4_equations.cpp), one row each in source order
// (frame/site_rows.h): its label (null for "QZ_Eqn<number>"), the key of a
// procedure call and its group (+k from the group base), its number its
// place among the rows. A statement repeated for each member of a set is
// one row.
#pragma once

#include "frame/site_rows.h"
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

// A row of the flash's table: a site row with the statement's group.
struct Flash4Row {
  Flash4Statement statement;
  const char* label;
  int key;
  int group;
};

// clang-format off
inline constexpr Flash4Row kFlash4Rows[] = {
  {k4PhaseFractions,     "Phase_fractions",    0,         1},
  {k4Equilibrium3,       "Equilibrium3",       0,         2},
  {k4Equilibrium4,       "Equilibrium4",       0,         3},
  {k4Equilibrium5,       "Equilibrium5",       127546488, 4},
  {k4Equilibrium6,       "Equilibrium6",       127546552, 5},
  {k4Equilibrium7,       "Equilibrium7",       127548088, 6},
  {k4Equilibrium8,       "Equilibrium8",       0,         7},
  {k4Flash3ParOff,       "Loc_flash3_par",     127548728, 8},
  {k4Flash3ParOn,        "Loc_flash3_par",     127549944, 8},
  {k4Equilibrium1a,      "Loc_Equilibrium1a",  127549688, 9},
  {k4Equilibrium2a,      "Loc_Equilibrium2a",  127548408, 9},
  {k4NoPolymerInVapour,  nullptr,              0,         10},
  {k4NoPolymerInLiquid1, nullptr,              0,         11},
  {k4NoPolymerInLiquid2, nullptr,              0,         12},
  {k4EnthMolVap,         "Loc_enth_mol_vap",   127548856, 13},
  {k4DensMolVap,         "Loc_dens_mol_vap",   127549880, 14},
  {k4EnthMolLiq1,        "Loc_enth_mol_liq1",  127549432, 15},
  {k4DensMassLiq1,       "Loc_dens_mass_liq1", 127548216, 16},
  {k4MWLiq1,             "Loc_MW_liq1",        127549496, 17},
  {k4EnthMolLiq2,        "Loc_enth_mol_liq2",  127549112, 18},
  {k4DensMassLiq2,       "Loc_dens_mass_liq2", 127549816, 19},
  {k4MWLiq2,             "Loc_MW_liq2",        127549176, 20},
  {k4MoleDensLiq2,       "Loc_mole_dens_liq2", 0,         21},
  {k4MWVap,              "Loc_MW_vap",         127550520, 22},
  {k4KValues1,           "Loc_kvalues1",       127551352, 23},
  {k4KValues2,           "Loc_kvalues2",       127550584, 24},
  {k4PolymerEnthalpy,    "hlp_pr",             127550648, 25},
  {k4PolymerMolWeight,   "Mwp_pr",             127550328, 26},
  {k4PolymerFractions,   nullptr,              0,         27},
  {k4Partition,          nullptr,              0,         28},
  {k4FloryHuggins,       nullptr,              0,         29},
};
// clang-format on

inline constexpr SiteTable<Flash4Statement, Site, kFlash4Statements> kFlash4Sites{kFlash4Rows};

// The group of statement `s` (+k from the group base).
constexpr int Flash4Group(Flash4Statement s) {
  for (const Flash4Row& row : kFlash4Rows)
    if (row.statement == s) return row.group;
  return 0;
}

// The sets the four-phase flash builds afresh at each use, from the sets
// as the caller reads them: the components that are not polymers, and
// those that are neither polymers nor members of the set MONSET links to
// (the partition set), each in the component list's order.
QZ_StrSetValue NonPolymerSet(const QZ_SetValue& components, const QZ_SetValue& polymer);
QZ_StrSetValue PartitionSet(const QZ_SetValue& components, const QZ_SetValue& polymer,
                            const QZ_SetValue& monomers);

}  // namespace qz::flash
