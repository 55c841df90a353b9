// The statements of the two-phase flash's equation walk
// (properties/flash2_equations.cpp) and each form's sites of them
// (frame/site_rows.h): its label (null for "QZ_Eqn<number>") and the key of
// a procedure call, its number its place among the form's rows.
//
// The walk's statements in source order, block by block: the frame, the
// equation-based flash, the rigorous properties, the local properties, the
// procedure-based flash. The entropy form adds the rows marked "entropy" and
// lacks "Rig_mole_dens_liq"; a form has no row for what it lacks. One
// row per statement of the source: a statement repeated for each component
// is one row, and so is each branch's "Enth_constraint" of the
// procedure-based flash.
// The procedure-based flash's phase factors "Equilibrium3" and
// "Equilibrium4" are equations (each phase's fractions and factor sum to
// 1), not the phase-factor calls of the equation basis: key 0.
#pragma once

#include "frame/site_rows.h"
#include "properties/flash_kit.h"

namespace qz::flash {

// The values index a form's table and have nothing to do with a statement's number, which comes
// from its row's position. kEnthConstraint has the value 3, yet it is the third row of the base
// form and the fourth of the entropy form. A new statement needs an enumerator here and a row in
// every form that emits it.
enum Flash2Statement : int {
  // The frame.
  kPhaseFractions,
  // Part of the frame, so it is emitted under every flash basis; the factors it reads are settled
  // by whichever block follows.
  kRequiredVF,
  // The only statement in group 3 of the entropy form, and the reason the shared statements after
  // it move to group 4.
  kEntrConstraint,  // entropy
  // The equation-based flash.
  kEnthConstraint,
  // A list of five components puts five equations on this one row.
  kCompConstraint,
  // Shared by "Equation" and "SmoothEquation"; the procedure-based flash sums each phase to 1
  // separately instead.
  kEquilibrium2,
  // Three statements carry the label "Equilibrium3": this call, the smoothed equation and the
  // procedure-based one. A walk emits exactly one of them, chosen by FLASHBASIS, so the label
  // alone does not identify the row.
  kEquilibrium3Call,
  // The vapour partner of the call above, on VF and VFACTOR; both share ZFACTOR.
  kEquilibrium4Call,
  // Goes with the two phase-factor calls only. The smoothed pair has no ZFACTOR to hold.
  kEquilibrium5,
  // An equation and not a procedure call, hence key 0 under the same label as the call.
  kEquilibrium3Smooth,
  kEquilibrium4Smooth,
  // Rigorous properties.
  kRigEnthMolVap,
  kRigDensMolVap,
  // The rigorous calls supply RHOL, so this equation is what ties RHOML to it through MWL.
  kRigMoleDensLiq,  // not in the entropy form
  // Depends on x alone, without T or P, and is emitted with or without polymer properties.
  kRigMWLiq,
  kRigMWVap,
  // Stands ahead of the polymer test in the walk, so one row serves both of its branches.
  kRigEntrMolVap,  // entropy
  // From here to kRigEquilibrium1b the rows belong to POLYMERPROP "No"; the Pol rows after them
  // replace them otherwise.
  kRigEnthMolLiq,
  kRigDensMolLiq,
  kRigEntrMolLiq,  // entropy
  kRigEquilibrium1a,
  // Alternative to 1a for any EFFTYPE other than "Vaporization"; its call additionally takes YIN.
  kRigEquilibrium1b,
  // The null label makes the name depend on the row's position. This is the 20th row of the base
  // form but the 22nd of the entropy form, so inserting or removing a row ahead of it changes its
  // name. The same goes for the other null-labelled Pol rows.
  kRigEnthMolLiqPol,
  kRigDensMolLiqPol,
  kRigEntrMolLiqPol,  // entropy
  // Has to accompany kRigEquilibrium1bPol, whose equation reads the K values this call carries.
  kRigKValuesPol,
  kRigEquilibrium1aPol,
  // The one equilibrium statement of the rigorous and local blocks that is an equation, repeated
  // for each component, so its key is 0 where its neighbours have call keys.
  kRigEquilibrium1bPol,
  // Local properties.
  kLocFlash2ParOff,
  // Same label as the Off row but a different key; PROPDAMPING decides which of the two a walk
  // uses.
  kLocFlash2ParOn,
  // Emitted once for each component whose elements are all found, unlike the rigorous call, which
  // takes the whole arrays at once.
  kLocEquilibrium1a,
  kLocEquilibrium1b,
  kLocEnthMolVap,
  kLocDensMolVap,
  kLocEnthMolLiq,
  // Carries RHOML, from which kLocMoleDensLiq obtains RHOL.
  kLocDensMassLiq,
  // Labelled "Loc_MW_liq1" in the base and external-variable forms but "Loc_MW_liq" in the entropy
  // form. Copying rows between tables would rename it.
  kLocMWLiq,
  kLocMoleDensLiq,
  kLocMWVap,
  // Its label differs in the same way: "Loc_kvalues1" in two forms, "Loc_kvalues" in the entropy
  // form.
  kLocKValues,
  // This row and the next precede the two entropy property rows, which use the DSIDs passed in
  // these calls.
  kLocEntrLiqPar,  // entropy
  kLocEntrVapPar,  // entropy
  kLocEntrMolVap,  // entropy
  kLocEntrMolLiq,  // entropy
  // The procedure-based flash.
  kProcEquilibrium3,
  kProcEquilibrium4,
  // Has the same label and residual as kEquilibrium5 but a row of its own, so its number differs.
  kProcEquilibrium5,
  // No enthalpy balance row accompanies the PH pair, because H is an argument of both routines.
  kProcFlashPH,
  kProcFlashPHPol,
  // The PV, TV and plain procedure branches each have a balance row with the identical label
  // "Enth_constraint". Only the statement tells them apart, so each branch must pass its own.
  kProcEnthConstraintPV,
  kProcFlashPV,
  // Its label is spelled "Proc_flashPVOL", and the TV one "Proc_flashTVOL", in all three tables,
  // while the PH and plain ones end in "Pol".
  kProcFlashPVPol,
  kProcEnthConstraintTV,
  kProcFlashTV,
  kProcFlashTVPol,
  kProcEnthConstraint,
  kProcFlash,
  kProcFlashPol,
  // This row and the K-value row after it are the plain versions; the polymer rows further down
  // stand in for them when POLYMERPROP is not "No".
  kProcDensMolLiq,
  kProcKValues,
  kProcEntrMolLiq,  // entropy
  kProcDensMolLiqPol,
  kProcKValuesPol,
  // The liquid's entropy with polymer arguments: the walk passes x and SL. Vapour entropy has its
  // own row below.
  kProcEntrMolPol,  // entropy
  // From here to the end the rows are common to every procedure basis, with or without polymer
  // properties.
  kProcDensMolVap,
  kProcMoleDensLiq,
  kProcMWLiq,
  kProcMWVap,
  kProcEntrMolVap,  // entropy
  // The count, 69, and the size of each table; it must stay last. The base and external-variable
  // forms fill 58 of these entries, leaving out the 11 entropy statements, and the entropy form
  // fills 68, leaving out kRigMoleDensLiq.
  kFlash2Statements
};

using Flash2Row = SiteRow<Flash2Statement>;
using Flash2Table = SiteTable<Flash2Statement, Site, kFlash2Statements>;

// clang-format off
inline constexpr Flash2Row kFlash2Rows[] = {
  {kPhaseFractions,        "Phase_fractions",      0},
  {kRequiredVF,            "Required_VF",          0},
  {kEnthConstraint,        "Enth_constraint",      0},
  {kCompConstraint,        "Comp_constraint",      0},
  {kEquilibrium2,          "Equilibrium2",         0},
  {kEquilibrium3Call,      "Equilibrium3",         126425600},
  {kEquilibrium4Call,      "Equilibrium4",         126423744},
  {kEquilibrium5,          "Equilibrium5",         0},
  {kEquilibrium3Smooth,    "Equilibrium3",         0},
  {kEquilibrium4Smooth,    "Equilibrium4",         0},
  {kRigEnthMolVap,         "Rig_enth_mol_vap",     126425984},
  {kRigDensMolVap,         "Rig_dens_mol_vap",     126426240},
  {kRigMoleDensLiq,        "Rig_mole_dens_liq",    0},
  {kRigMWLiq,              "Rig_MW_liq",           126427584},
  {kRigMWVap,              "Rig_MW_vap",           126427712},
  {kRigEnthMolLiq,         "Rig_enth_mol_liq",     126427328},
  {kRigDensMolLiq,         "Rig_dens_mol_liq",     126426048},
  {kRigEquilibrium1a,      "Rig_Equilibrium1a",    126427008},
  {kRigEquilibrium1b,      "Rig_Equilibrium1b",    126427072},
  {kRigEnthMolLiqPol,      nullptr,                126427136},
  {kRigDensMolLiqPol,      nullptr,                126427200},
  {kRigKValuesPol,         nullptr,                126427392},
  {kRigEquilibrium1aPol,   "Rig_Equilibrium1a",    126426432},
  {kRigEquilibrium1bPol,   "Rig_Equilibrium1b",    0},
  {kLocFlash2ParOff,       "Loc_flash2_par",       126429568},
  {kLocFlash2ParOn,        "Loc_flash2_par",       126428864},
  {kLocEquilibrium1a,      "Loc_Equilibrium1a",    126428224},
  {kLocEquilibrium1b,      "Loc_Equilibrium1b",    126428160},
  {kLocEnthMolVap,         "Loc_enth_mol_vap",     126428288},
  {kLocDensMolVap,         "Loc_dens_mol_vap",     126428544},
  {kLocEnthMolLiq,         "Loc_enth_mol_liq",     126427968},
  {kLocDensMassLiq,        "Loc_dens_mass_liq",    126428800},
  {kLocMWLiq,              "Loc_MW_liq1",          126428992},
  {kLocMoleDensLiq,        "Loc_mole_dens_liq",    0},
  {kLocMWVap,              "Loc_MW_vap",           126427776},
  {kLocKValues,            "Loc_kvalues1",         126429312},
  {kProcEquilibrium3,      "Equilibrium3",         0},
  {kProcEquilibrium4,      "Equilibrium4",         0},
  {kProcEquilibrium5,      "Equilibrium5",         0},
  {kProcFlashPH,           "Proc_flashPH",         126431488},
  {kProcFlashPHPol,        "Proc_flashPHPol",      126430528},
  {kProcEnthConstraintPV,  "Enth_constraint",      0},
  {kProcFlashPV,           "Proc_flashPV",         126430080},
  {kProcFlashPVPol,        "Proc_flashPVOL",       126431232},
  {kProcEnthConstraintTV,  "Enth_constraint",      0},
  {kProcFlashTV,           "Proc_flashTV",         126430592},
  {kProcFlashTVPol,        "Proc_flashTVOL",       126431744},
  {kProcEnthConstraint,    "Enth_constraint",      0},
  {kProcFlash,             "Proc_flash",           126430976},
  {kProcFlashPol,          "Proc_flashPol",        126431296},
  {kProcDensMolLiq,        "Proc_dens_mol_liq",    126430400},
  {kProcKValues,           "Proc_kvalues",         126429952},
  {kProcDensMolLiqPol,     "Proc_dens_mol_liqPol", 126433664},
  {kProcKValuesPol,        "Proc_kvaluesPol",      126432512},
  {kProcDensMolVap,        "Proc_dens_mol_vap",    126433600},
  {kProcMoleDensLiq,       "Proc_mole_dens_liq",   0},
  {kProcMWLiq,             "Proc_MW_liq",          126433536},
  {kProcMWVap,             "Proc_MW_vap",          126432320},
};

// The external-variable form: the same statements under its own keys.
inline constexpr Flash2Row kFlash2ExtRows[] = {
  {kPhaseFractions,        "Phase_fractions",      0},
  {kRequiredVF,            "Required_VF",          0},
  {kEnthConstraint,        "Enth_constraint",      0},
  {kCompConstraint,        "Comp_constraint",      0},
  {kEquilibrium2,          "Equilibrium2",         0},
  {kEquilibrium3Call,      "Equilibrium3",         126437952},
  {kEquilibrium4Call,      "Equilibrium4",         126435968},
  {kEquilibrium5,          "Equilibrium5",         0},
  {kEquilibrium3Smooth,    "Equilibrium3",         0},
  {kEquilibrium4Smooth,    "Equilibrium4",         0},
  {kRigEnthMolVap,         "Rig_enth_mol_vap",     126437760},
  {kRigDensMolVap,         "Rig_dens_mol_vap",     126437120},
  {kRigMoleDensLiq,        "Rig_mole_dens_liq",    0},
  {kRigMWLiq,              "Rig_MW_liq",           126437312},
  {kRigMWVap,              "Rig_MW_vap",           126436224},
  {kRigEnthMolLiq,         "Rig_enth_mol_liq",     126437696},
  {kRigDensMolLiq,         "Rig_dens_mol_liq",     126436864},
  {kRigEquilibrium1a,      "Rig_Equilibrium1a",    126436160},
  {kRigEquilibrium1b,      "Rig_Equilibrium1b",    126436416},
  {kRigEnthMolLiqPol,      nullptr,                126436544},
  {kRigDensMolLiqPol,      nullptr,                126439552},
  {kRigKValuesPol,         nullptr,                126438592},
  {kRigEquilibrium1aPol,   "Rig_Equilibrium1a",    126439424},
  {kRigEquilibrium1bPol,   "Rig_Equilibrium1b",    0},
  {kLocFlash2ParOff,       "Loc_flash2_par",       126438656},
  {kLocFlash2ParOn,        "Loc_flash2_par",       126439168},
  {kLocEquilibrium1a,      "Loc_Equilibrium1a",    126438912},
  {kLocEquilibrium1b,      "Loc_Equilibrium1b",    126439680},
  {kLocEnthMolVap,         "Loc_enth_mol_vap",     126439616},
  {kLocDensMolVap,         "Loc_dens_mol_vap",     126438272},
  {kLocEnthMolLiq,         "Loc_enth_mol_liq",     126439040},
  {kLocDensMassLiq,        "Loc_dens_mass_liq",    126439936},
  {kLocMWLiq,              "Loc_MW_liq1",          126440000},
  {kLocMoleDensLiq,        "Loc_mole_dens_liq",    0},
  {kLocMWVap,              "Loc_MW_vap",           126438144},
  {kLocKValues,            "Loc_kvalues1",         126440576},
  {kProcEquilibrium3,      "Equilibrium3",         0},
  {kProcEquilibrium4,      "Equilibrium4",         0},
  {kProcEquilibrium5,      "Equilibrium5",         0},
  {kProcFlashPH,           "Proc_flashPH",         126441984},
  {kProcFlashPHPol,        "Proc_flashPHPol",      126440192},
  {kProcEnthConstraintPV,  "Enth_constraint",      0},
  {kProcFlashPV,           "Proc_flashPV",         126441152},
  {kProcFlashPVPol,        "Proc_flashPVOL",       126441280},
  {kProcEnthConstraintTV,  "Enth_constraint",      0},
  {kProcFlashTV,           "Proc_flashTV",         126440832},
  {kProcFlashTVPol,        "Proc_flashTVOL",       126441024},
  {kProcEnthConstraint,    "Enth_constraint",      0},
  {kProcFlash,             "Proc_flash",           126441728},
  {kProcFlashPol,          "Proc_flashPol",        126443264},
  {kProcDensMolLiq,        "Proc_dens_mol_liq",    126444032},
  {kProcKValues,           "Proc_kvalues",         126442624},
  {kProcDensMolLiqPol,     "Proc_dens_mol_liqPol", 126442688},
  {kProcKValuesPol,        "Proc_kvaluesPol",      126442752},
  {kProcDensMolVap,        "Proc_dens_mol_vap",    126442944},
  {kProcMoleDensLiq,       "Proc_mole_dens_liq",   0},
  {kProcMWLiq,             "Proc_MW_liq",          126442432},
  {kProcMWVap,             "Proc_MW_vap",          126443776},
};

// The entropy form: its statements, numbers, labels and keys.
inline constexpr Flash2Row kFlash2EntrRows[] = {
  {kPhaseFractions,        "Phase_fractions",      0},
  {kRequiredVF,            "Required_VF",          0},
  {kEntrConstraint,        "Entr_constraint",      0},
  {kEnthConstraint,        "Enth_constraint",      0},
  {kCompConstraint,        "Comp_constraint",      0},
  {kEquilibrium2,          "Equilibrium2",         0},
  {kEquilibrium3Call,      "Equilibrium3",         126315840},
  {kEquilibrium4Call,      "Equilibrium4",         126315456},
  {kEquilibrium5,          "Equilibrium5",         0},
  {kEquilibrium3Smooth,    "Equilibrium3",         0},
  {kEquilibrium4Smooth,    "Equilibrium4",         0},
  {kRigEnthMolVap,         "Rig_enth_mol_vap",     126315776},
  {kRigDensMolVap,         "Rig_dens_mol_vap",     126315968},
  {kRigMWLiq,              "Rig_MW_liq",           126315200},
  {kRigMWVap,              "Rig_MW_vap",           126315328},
  {kRigEntrMolVap,         "Rig_entr_mol_vap",     126316032},
  {kRigEnthMolLiq,         "Rig_enth_mol_liq",     126317760},
  {kRigDensMolLiq,         "Rig_dens_mol_liq",     126317952},
  {kRigEntrMolLiq,         "Rig_entr_mol_liq",     126318912},
  {kRigEquilibrium1a,      "Rig_Equilibrium1a",    126318592},
  {kRigEquilibrium1b,      "Rig_Equilibrium1b",    126318208},
  {kRigEnthMolLiqPol,      nullptr,                126318272},
  {kRigDensMolLiqPol,      nullptr,                126318976},
  {kRigEntrMolLiqPol,      nullptr,                126317376},
  {kRigKValuesPol,         nullptr,                126318400},
  {kRigEquilibrium1aPol,   "Rig_Equilibrium1a",    126318784},
  {kRigEquilibrium1bPol,   "Rig_Equilibrium1b",    0},
  {kLocFlash2ParOff,       "Loc_flash2_par",       126319168},
  {kLocFlash2ParOn,        "Loc_flash2_par",       126317440},
  {kLocEquilibrium1a,      "Loc_Equilibrium1a",    126317888},
  {kLocEquilibrium1b,      "Loc_Equilibrium1b",    126321152},
  {kLocEnthMolVap,         "Loc_enth_mol_vap",     126319232},
  {kLocDensMolVap,         "Loc_dens_mol_vap",     126319680},
  {kLocEnthMolLiq,         "Loc_enth_mol_liq",     126321024},
  {kLocDensMassLiq,        "Loc_dens_mass_liq",    126320000},
  {kLocMWLiq,              "Loc_MW_liq",           126319616},
  {kLocMoleDensLiq,        "Loc_mole_dens_liq",    0},
  {kLocMWVap,              "Loc_MW_vap",           126319744},
  {kLocKValues,            "Loc_kvalues",          126320512},
  {kLocEntrLiqPar,         "Loc_entr_liq_par",     126319424},
  {kLocEntrVapPar,         "Loc_entr_vap_par",     126320960},
  {kLocEntrMolVap,         "Loc_entr_mol_vap",     126320320},
  {kLocEntrMolLiq,         "Loc_entr_mol_liq",     126319872},
  {kProcEquilibrium3,      "Equilibrium3",         0},
  {kProcEquilibrium4,      "Equilibrium4",         0},
  {kProcEquilibrium5,      "Equilibrium5",         0},
  {kProcFlashPH,           "Proc_flashPH",         126322880},
  {kProcFlashPHPol,        "Proc_flashPHPol",      126321984},
  {kProcEnthConstraintPV,  "Enth_constraint",      0},
  {kProcFlashPV,           "Proc_flashPV",         126321856},
  {kProcFlashPVPol,        "Proc_flashPVOL",       126322048},
  {kProcEnthConstraintTV,  "Enth_constraint",      0},
  {kProcFlashTV,           "Proc_flashTV",         126321472},
  {kProcFlashTVPol,        "Proc_flashTVOL",       126321408},
  {kProcEnthConstraint,    "Enth_constraint",      0},
  {kProcFlash,             "Proc_flash",           126322432},
  {kProcFlashPol,          "Proc_flashPol",        126323264},
  {kProcDensMolLiq,        "Proc_dens_mol_liq",    126321664},
  {kProcKValues,           "Proc_kvalues",         126322944},
  {kProcEntrMolLiq,        "Proc_entr_mol_liq",    126321728},
  {kProcDensMolLiqPol,     "Proc_dens_mol_liqPol", 126324160},
  {kProcKValuesPol,        "Proc_kvaluesPol",      126323584},
  {kProcEntrMolPol,        "Proc_entr_mol_pol",    126324672},
  {kProcDensMolVap,        "Proc_dens_mol_vap",    126324352},
  {kProcMoleDensLiq,       "Proc_mole_dens_liq",   0},
  {kProcMWLiq,             "Proc_MW_liq",          126323968},
  {kProcMWVap,             "Proc_MW_vap",          126323776},
  {kProcEntrMolVap,        "Proc_entr_mol_vap",    126324608},
};
// clang-format on

inline constexpr Flash2Table kFlash2Sites{kFlash2Rows};
// Same statements and labels in the same order as the base form, so a statement has the same
// number in both; only the call keys differ.
inline constexpr Flash2Table kFlash2ExtSites{kFlash2ExtRows};
// To be used only with the walk's entropy instantiation, which emits the extra rows and skips the
// rigorous liquid density equation.
inline constexpr Flash2Table kFlash2EntrSites{kFlash2EntrRows};

}  // namespace qz::flash
