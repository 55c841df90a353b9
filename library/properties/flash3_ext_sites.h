// The external-variable three-phase flash's sites of the three-phase
// flashes' statements (flash3_sites.h), in the form's own source order: its
// rigorous properties and its procedure-based flash run in their own order
// (flash3_ext_equations.cpp). It has no row for the entropy and polymer
// statements.
// The procedure-based flash's phase factors "Equilibrium5" to "Equilibrium7"
// are equations (each phase's fractions and factor sum to 1), not the
// phase-factor calls of the equation basis: key 0.
#pragma once

#include "properties/flash3_sites.h"

namespace qz::flash {

// clang-format off
inline constexpr Flash3Row kFlash3ExtRows[] = {
  {k3PhaseFractions,       "Phase_fractions",     0},
  {k3RequiredVF,           "Required_VF",         0},
  {k3EnthConstraint,       "Enth_constraint",     0},
  {k3CompConstraint,       "Comp_constraint",     0},
  {k3Equilibrium3,         "Equilibrium3",        0},
  {k3Equilibrium4,         "Equilibrium4",        0},
  {k3Equilibrium5Call,     "Equilibrium5",        126347456},
  {k3Equilibrium6Call,     "Equilibrium6",        126346496},
  {k3Equilibrium7Call,     "Equilibrium7",        126347200},
  {k3Equilibrium8,         "Equilibrium8",        0},
  {k3Equilibrium5Smooth,   "Equilibrium5",        0},
  {k3Equilibrium6Smooth,   "Equilibrium6",        0},
  {k3Equilibrium7Smooth,   "Equilibrium7",        0},
  {k3RigFlash3ParOff,      "Loc_flash3_par",      126346752},
  {k3RigFlash3ParOn,       "Loc_flash3_par",      126345856},
  {k3RigLock1,             nullptr,               0},
  {k3RigLock2,             nullptr,               0},
  {k3RigEquilibrium1a,     "Rig_Equilibrium1a",   126347008},
  {k3RigEquilibrium2a,     "Rig_Equilibrium2a",   126347840},
  {k3RigEquilibrium1b,     "Rig_Equilibrium1b",   126347264},
  {k3RigEquilibrium2b,     "Rig_Equilibrium2b",   126345984},
  {k3RigEnthMolVap,        "Rig_enth_mol_vap",    126347712},
  {k3RigDensMolVap,        "Rig_dens_mol_vap",    126346112},
  {k3RigEnthMolLiq1,       "Rig_enth_mol_liq1",   126349760},
  {k3RigDensMolLiq1,       "Rig_dens_mol_liq1",   126348672},
  {k3RigMoleDensLiq1,      "Rig_mole_dens_liq1",  0},
  {k3RigEnthMolLiq2,       "Rig_enth_mol_liq2",   126348032},
  {k3RigDensMolLiq2,       "Rig_dens_mol_liq2",   126348736},
  {k3RigMoleDensLiq2,      "Rig_mole_dens_liq2",  0},
  {k3RigKValues1,          "Rig_kvalues1",        126349184},
  {k3RigKValues2,          "Rig_kvalues2",        126348928},
  {k3RigMWLiq1,            "Rig_MW_liq1",         126349056},
  {k3RigMWLiq2,            "Rig_MW_liq2",         126348544},
  {k3RigMWVap,             "Rig_MW_vap",          126348800},
  {k3LocFlash3ParOff,      "Loc_flash3_par",      126348096},
  {k3LocFlash3ParOn,       "Loc_flash3_par",      126349248},
  {k3LocEquilibrium1a,     "Loc_Equilibrium1a",   126349632},
  {k3LocEquilibrium2a,     "Loc_Equilibrium2a",   126349696},
  {k3LocEquilibrium1b,     "Loc_Equilibrium1b",   126348224},
  {k3LocEquilibrium2b,     "Loc_Equilibrium2b",   126350464},
  {k3LocEnthMolVap,        "Loc_enth_mol_vap",    126351616},
  {k3LocDensMolVap,        "Loc_dens_mol_vap",    126350528},
  {k3LocEnthMolLiq1,       "Loc_enth_mol_liq1",   126350016},
  {k3LocDensMassLiq1,      "Loc_dens_mass_liq1",  126351104},
  {k3LocMWLiq1,            "Loc_MW_liq1",         126350784},
  {k3LocMoleDensLiq1,      "Loc_mole_dens_liq1",  0},
  {k3LocEnthMolLiq2,       "Loc_enth_mol_liq2",   126351360},
  {k3LocDensMassLiq2,      "Loc_dens_mass_liq2",  126350336},
  {k3LocMWLiq2,            "Loc_MW_liq2",         126351744},
  {k3LocMoleDensLiq2,      "Loc_mole_dens_liq2",  0},
  {k3LocMWVap,             "Loc_MW_vap",          126351936},
  {k3LocKValues1,          "Loc_kvalues1",        126351488},
  {k3LocKValues2,          "Loc_kvalues2",        126351168},
  {k3ProcEquilibrium5,     "Equilibrium5",        0},
  {k3ProcEquilibrium6,     "Equilibrium6",        0},
  {k3ProcEquilibrium7,     "Equilibrium7",        0},
  {k3ProcEquilibrium8,     "Equilibrium8",        0},
  {k3ProcFlashPHKC,        nullptr,               126352384},
  {k3ProcEnthConstraintPV, "Enth_constraint",     0},
  {k3ProcFlashPVKC,        "Proc_flashPV",        126352768},
  {k3ProcEnthConstraintTV, "Enth_constraint",     0},
  {k3ProcFlashTVKC,        "Proc_flashTV",        126353920},
  {k3ProcEnthConstraint,   "Enth_constraint",     0},
  {k3ProcFlashKC,          nullptr,               126352128},
  {k3ProcDensMolVap,       "Proc_dens_mol_vap",   126352512},
  {k3ProcDensMolLiq1,      "Proc_dens_mol_liq1",  126353600},
  {k3ProcMoleDensLiq1,     "Proc_mole_dens_liq1", 0},
  {k3ProcDensMolLiq2,      "Proc_dens_mol_liq2",  126353024},
  {k3ProcMoleDensLiq2,     "Proc_mole_dens_liq2", 0},
  {k3ProcMWLiq1,           "Proc_MW_liq1",        126353664},
  {k3ProcMWLiq2,           "Proc_MW_liq2",        126352896},
  {k3ProcMWVap,            "Proc_MW_vap",         126353728},
  {k3ProcKValues1,         "Proc_kvalues1",       126353280},
  {k3ProcKValues2,         "Proc_kvalues2",       126355712},
};
// clang-format on

inline constexpr Flash3Table kFlash3ExtSites{kFlash3ExtRows};

}  // namespace qz::flash
