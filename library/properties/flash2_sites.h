// The statements of the two-phase flash's equation walk
// (properties/flash2_equations.cpp) and each form's sites of them: its
// number among the form's statements in source order, its label (null for
// "QZ_Eqn<number>") and the key of a procedure call.
//
// The walk's statements in source order, block by block: the frame, the
// equation-based flash, the rigorous properties, the local properties, the
// procedure-based flash. The entropy form adds the rows marked "entropy" and
// lacks "Rig_mole_dens_liq"; a form gives a row it lacks the number 0. One
// row per statement of the source: a statement repeated for each component
// is one row, and so is each branch's "Enth_constraint" of the
// procedure-based flash.
// The procedure-based flash's phase factors "Equilibrium3" and
// "Equilibrium4" are equations (each phase's fractions and factor sum to
// 1), not the phase-factor calls of the equation basis: key 0.
#pragma once

#include "properties/flash_kit.h"

namespace qz::flash {

enum Flash2Statement : int {
  // The frame.
  kPhaseFractions,
  kRequiredVF,
  kEntrConstraint,  // entropy
  // The equation-based flash.
  kEnthConstraint,
  kCompConstraint,
  kEquilibrium2,
  kEquilibrium3Call,
  kEquilibrium4Call,
  kEquilibrium5,
  kEquilibrium3Smooth,
  kEquilibrium4Smooth,
  // Rigorous properties.
  kRigEnthMolVap,
  kRigDensMolVap,
  kRigMoleDensLiq,  // not in the entropy form
  kRigMWLiq,
  kRigMWVap,
  kRigEntrMolVap,  // entropy
  kRigEnthMolLiq,
  kRigDensMolLiq,
  kRigEntrMolLiq,  // entropy
  kRigEquilibrium1a,
  kRigEquilibrium1b,
  kRigEnthMolLiqPol,
  kRigDensMolLiqPol,
  kRigEntrMolLiqPol,  // entropy
  kRigKValuesPol,
  kRigEquilibrium1aPol,
  kRigEquilibrium1bPol,
  // Local properties.
  kLocFlash2ParOff,
  kLocFlash2ParOn,
  kLocEquilibrium1a,
  kLocEquilibrium1b,
  kLocEnthMolVap,
  kLocDensMolVap,
  kLocEnthMolLiq,
  kLocDensMassLiq,
  kLocMWLiq,
  kLocMoleDensLiq,
  kLocMWVap,
  kLocKValues,
  kLocEntrLiqPar,  // entropy
  kLocEntrVapPar,  // entropy
  kLocEntrMolVap,  // entropy
  kLocEntrMolLiq,  // entropy
  // The procedure-based flash.
  kProcEquilibrium3,
  kProcEquilibrium4,
  kProcEquilibrium5,
  kProcFlashPH,
  kProcFlashPHPol,
  kProcEnthConstraintPV,
  kProcFlashPV,
  kProcFlashPVPol,
  kProcEnthConstraintTV,
  kProcFlashTV,
  kProcFlashTVPol,
  kProcEnthConstraint,
  kProcFlash,
  kProcFlashPol,
  kProcDensMolLiq,
  kProcKValues,
  kProcEntrMolLiq,  // entropy
  kProcDensMolLiqPol,
  kProcKValuesPol,
  kProcEntrMolPol,  // entropy
  kProcDensMolVap,
  kProcMoleDensLiq,
  kProcMWLiq,
  kProcMWVap,
  kProcEntrMolVap,  // entropy
  kFlash2Statements
};

// A form's row: the statement it is for, then its site.
struct Flash2Row {
  Flash2Statement statement;
  Site site;
};
using Flash2Table = Flash2Row[kFlash2Statements];

// Each row stands at its statement's place.
constexpr bool InStatementOrder(const Flash2Table& table) {
  for (int i = 0; i < kFlash2Statements; ++i)
    if (table[i].statement != i) return false;
  return true;
}

// clang-format off
inline constexpr Flash2Table kFlash2Sites = {
  {kPhaseFractions,        { 1, "Phase_fractions",      0}},
  {kRequiredVF,            { 2, "Required_VF",          0}},
  {kEntrConstraint,        { 0, nullptr,                0}},
  {kEnthConstraint,        { 3, "Enth_constraint",      0}},
  {kCompConstraint,        { 4, "Comp_constraint",      0}},
  {kEquilibrium2,          { 5, "Equilibrium2",         0}},
  {kEquilibrium3Call,      { 6, "Equilibrium3",         126425600}},
  {kEquilibrium4Call,      { 7, "Equilibrium4",         126423744}},
  {kEquilibrium5,          { 8, "Equilibrium5",         0}},
  {kEquilibrium3Smooth,    { 9, "Equilibrium3",         0}},
  {kEquilibrium4Smooth,    {10, "Equilibrium4",         0}},
  {kRigEnthMolVap,         {11, "Rig_enth_mol_vap",     126425984}},
  {kRigDensMolVap,         {12, "Rig_dens_mol_vap",     126426240}},
  {kRigMoleDensLiq,        {13, "Rig_mole_dens_liq",    0}},
  {kRigMWLiq,              {14, "Rig_MW_liq",           126427584}},
  {kRigMWVap,              {15, "Rig_MW_vap",           126427712}},
  {kRigEntrMolVap,         { 0, nullptr,                0}},
  {kRigEnthMolLiq,         {16, "Rig_enth_mol_liq",     126427328}},
  {kRigDensMolLiq,         {17, "Rig_dens_mol_liq",     126426048}},
  {kRigEntrMolLiq,         { 0, nullptr,                0}},
  {kRigEquilibrium1a,      {18, "Rig_Equilibrium1a",    126427008}},
  {kRigEquilibrium1b,      {19, "Rig_Equilibrium1b",    126427072}},
  {kRigEnthMolLiqPol,      {20, nullptr,                126427136}},
  {kRigDensMolLiqPol,      {21, nullptr,                126427200}},
  {kRigEntrMolLiqPol,      { 0, nullptr,                0}},
  {kRigKValuesPol,         {22, nullptr,                126427392}},
  {kRigEquilibrium1aPol,   {23, "Rig_Equilibrium1a",    126426432}},
  {kRigEquilibrium1bPol,   {24, "Rig_Equilibrium1b",    0}},
  {kLocFlash2ParOff,       {25, "Loc_flash2_par",       126429568}},
  {kLocFlash2ParOn,        {26, "Loc_flash2_par",       126428864}},
  {kLocEquilibrium1a,      {27, "Loc_Equilibrium1a",    126428224}},
  {kLocEquilibrium1b,      {28, "Loc_Equilibrium1b",    126428160}},
  {kLocEnthMolVap,         {29, "Loc_enth_mol_vap",     126428288}},
  {kLocDensMolVap,         {30, "Loc_dens_mol_vap",     126428544}},
  {kLocEnthMolLiq,         {31, "Loc_enth_mol_liq",     126427968}},
  {kLocDensMassLiq,        {32, "Loc_dens_mass_liq",    126428800}},
  {kLocMWLiq,              {33, "Loc_MW_liq1",          126428992}},
  {kLocMoleDensLiq,        {34, "Loc_mole_dens_liq",    0}},
  {kLocMWVap,              {35, "Loc_MW_vap",           126427776}},
  {kLocKValues,            {36, "Loc_kvalues1",         126429312}},
  {kLocEntrLiqPar,         { 0, nullptr,                0}},
  {kLocEntrVapPar,         { 0, nullptr,                0}},
  {kLocEntrMolVap,         { 0, nullptr,                0}},
  {kLocEntrMolLiq,         { 0, nullptr,                0}},
  {kProcEquilibrium3,      {37, "Equilibrium3",         0}},
  {kProcEquilibrium4,      {38, "Equilibrium4",         0}},
  {kProcEquilibrium5,      {39, "Equilibrium5",         0}},
  {kProcFlashPH,           {40, "Proc_flashPH",         126431488}},
  {kProcFlashPHPol,        {41, "Proc_flashPHPol",      126430528}},
  {kProcEnthConstraintPV,  {42, "Enth_constraint",      0}},
  {kProcFlashPV,           {43, "Proc_flashPV",         126430080}},
  {kProcFlashPVPol,        {44, "Proc_flashPVOL",       126431232}},
  {kProcEnthConstraintTV,  {45, "Enth_constraint",      0}},
  {kProcFlashTV,           {46, "Proc_flashTV",         126430592}},
  {kProcFlashTVPol,        {47, "Proc_flashTVOL",       126431744}},
  {kProcEnthConstraint,    {48, "Enth_constraint",      0}},
  {kProcFlash,             {49, "Proc_flash",           126430976}},
  {kProcFlashPol,          {50, "Proc_flashPol",        126431296}},
  {kProcDensMolLiq,        {51, "Proc_dens_mol_liq",    126430400}},
  {kProcKValues,           {52, "Proc_kvalues",         126429952}},
  {kProcEntrMolLiq,        { 0, nullptr,                0}},
  {kProcDensMolLiqPol,     {53, "Proc_dens_mol_liqPol", 126433664}},
  {kProcKValuesPol,        {54, "Proc_kvaluesPol",      126432512}},
  {kProcEntrMolPol,        { 0, nullptr,                0}},
  {kProcDensMolVap,        {55, "Proc_dens_mol_vap",    126433600}},
  {kProcMoleDensLiq,       {56, "Proc_mole_dens_liq",   0}},
  {kProcMWLiq,             {57, "Proc_MW_liq",          126433536}},
  {kProcMWVap,             {58, "Proc_MW_vap",          126432320}},
  {kProcEntrMolVap,        { 0, nullptr,                0}},
};

// The external-variable form: the same statements under its own keys.
inline constexpr Flash2Table kFlash2ExtSites = {
  {kPhaseFractions,        { 1, "Phase_fractions",      0}},
  {kRequiredVF,            { 2, "Required_VF",          0}},
  {kEntrConstraint,        { 0, nullptr,                0}},
  {kEnthConstraint,        { 3, "Enth_constraint",      0}},
  {kCompConstraint,        { 4, "Comp_constraint",      0}},
  {kEquilibrium2,          { 5, "Equilibrium2",         0}},
  {kEquilibrium3Call,      { 6, "Equilibrium3",         126437952}},
  {kEquilibrium4Call,      { 7, "Equilibrium4",         126435968}},
  {kEquilibrium5,          { 8, "Equilibrium5",         0}},
  {kEquilibrium3Smooth,    { 9, "Equilibrium3",         0}},
  {kEquilibrium4Smooth,    {10, "Equilibrium4",         0}},
  {kRigEnthMolVap,         {11, "Rig_enth_mol_vap",     126437760}},
  {kRigDensMolVap,         {12, "Rig_dens_mol_vap",     126437120}},
  {kRigMoleDensLiq,        {13, "Rig_mole_dens_liq",    0}},
  {kRigMWLiq,              {14, "Rig_MW_liq",           126437312}},
  {kRigMWVap,              {15, "Rig_MW_vap",           126436224}},
  {kRigEntrMolVap,         { 0, nullptr,                0}},
  {kRigEnthMolLiq,         {16, "Rig_enth_mol_liq",     126437696}},
  {kRigDensMolLiq,         {17, "Rig_dens_mol_liq",     126436864}},
  {kRigEntrMolLiq,         { 0, nullptr,                0}},
  {kRigEquilibrium1a,      {18, "Rig_Equilibrium1a",    126436160}},
  {kRigEquilibrium1b,      {19, "Rig_Equilibrium1b",    126436416}},
  {kRigEnthMolLiqPol,      {20, nullptr,                126436544}},
  {kRigDensMolLiqPol,      {21, nullptr,                126439552}},
  {kRigEntrMolLiqPol,      { 0, nullptr,                0}},
  {kRigKValuesPol,         {22, nullptr,                126438592}},
  {kRigEquilibrium1aPol,   {23, "Rig_Equilibrium1a",    126439424}},
  {kRigEquilibrium1bPol,   {24, "Rig_Equilibrium1b",    0}},
  {kLocFlash2ParOff,       {25, "Loc_flash2_par",       126438656}},
  {kLocFlash2ParOn,        {26, "Loc_flash2_par",       126439168}},
  {kLocEquilibrium1a,      {27, "Loc_Equilibrium1a",    126438912}},
  {kLocEquilibrium1b,      {28, "Loc_Equilibrium1b",    126439680}},
  {kLocEnthMolVap,         {29, "Loc_enth_mol_vap",     126439616}},
  {kLocDensMolVap,         {30, "Loc_dens_mol_vap",     126438272}},
  {kLocEnthMolLiq,         {31, "Loc_enth_mol_liq",     126439040}},
  {kLocDensMassLiq,        {32, "Loc_dens_mass_liq",    126439936}},
  {kLocMWLiq,              {33, "Loc_MW_liq1",          126440000}},
  {kLocMoleDensLiq,        {34, "Loc_mole_dens_liq",    0}},
  {kLocMWVap,              {35, "Loc_MW_vap",           126438144}},
  {kLocKValues,            {36, "Loc_kvalues1",         126440576}},
  {kLocEntrLiqPar,         { 0, nullptr,                0}},
  {kLocEntrVapPar,         { 0, nullptr,                0}},
  {kLocEntrMolVap,         { 0, nullptr,                0}},
  {kLocEntrMolLiq,         { 0, nullptr,                0}},
  {kProcEquilibrium3,      {37, "Equilibrium3",         0}},
  {kProcEquilibrium4,      {38, "Equilibrium4",         0}},
  {kProcEquilibrium5,      {39, "Equilibrium5",         0}},
  {kProcFlashPH,           {40, "Proc_flashPH",         126441984}},
  {kProcFlashPHPol,        {41, "Proc_flashPHPol",      126440192}},
  {kProcEnthConstraintPV,  {42, "Enth_constraint",      0}},
  {kProcFlashPV,           {43, "Proc_flashPV",         126441152}},
  {kProcFlashPVPol,        {44, "Proc_flashPVOL",       126441280}},
  {kProcEnthConstraintTV,  {45, "Enth_constraint",      0}},
  {kProcFlashTV,           {46, "Proc_flashTV",         126440832}},
  {kProcFlashTVPol,        {47, "Proc_flashTVOL",       126441024}},
  {kProcEnthConstraint,    {48, "Enth_constraint",      0}},
  {kProcFlash,             {49, "Proc_flash",           126441728}},
  {kProcFlashPol,          {50, "Proc_flashPol",        126443264}},
  {kProcDensMolLiq,        {51, "Proc_dens_mol_liq",    126444032}},
  {kProcKValues,           {52, "Proc_kvalues",         126442624}},
  {kProcEntrMolLiq,        { 0, nullptr,                0}},
  {kProcDensMolLiqPol,     {53, "Proc_dens_mol_liqPol", 126442688}},
  {kProcKValuesPol,        {54, "Proc_kvaluesPol",      126442752}},
  {kProcEntrMolPol,        { 0, nullptr,                0}},
  {kProcDensMolVap,        {55, "Proc_dens_mol_vap",    126442944}},
  {kProcMoleDensLiq,       {56, "Proc_mole_dens_liq",   0}},
  {kProcMWLiq,             {57, "Proc_MW_liq",          126442432}},
  {kProcMWVap,             {58, "Proc_MW_vap",          126443776}},
  {kProcEntrMolVap,        { 0, nullptr,                0}},
};

// The entropy form: its statements, numbers, labels and keys.
inline constexpr Flash2Table kFlash2EntrSites = {
  {kPhaseFractions,        { 1, "Phase_fractions",      0}},
  {kRequiredVF,            { 2, "Required_VF",          0}},
  {kEntrConstraint,        { 3, "Entr_constraint",      0}},
  {kEnthConstraint,        { 4, "Enth_constraint",      0}},
  {kCompConstraint,        { 5, "Comp_constraint",      0}},
  {kEquilibrium2,          { 6, "Equilibrium2",         0}},
  {kEquilibrium3Call,      { 7, "Equilibrium3",         126315840}},
  {kEquilibrium4Call,      { 8, "Equilibrium4",         126315456}},
  {kEquilibrium5,          { 9, "Equilibrium5",         0}},
  {kEquilibrium3Smooth,    {10, "Equilibrium3",         0}},
  {kEquilibrium4Smooth,    {11, "Equilibrium4",         0}},
  {kRigEnthMolVap,         {12, "Rig_enth_mol_vap",     126315776}},
  {kRigDensMolVap,         {13, "Rig_dens_mol_vap",     126315968}},
  {kRigMoleDensLiq,        { 0, nullptr,                0}},
  {kRigMWLiq,              {14, "Rig_MW_liq",           126315200}},
  {kRigMWVap,              {15, "Rig_MW_vap",           126315328}},
  {kRigEntrMolVap,         {16, "Rig_entr_mol_vap",     126316032}},
  {kRigEnthMolLiq,         {17, "Rig_enth_mol_liq",     126317760}},
  {kRigDensMolLiq,         {18, "Rig_dens_mol_liq",     126317952}},
  {kRigEntrMolLiq,         {19, "Rig_entr_mol_liq",     126318912}},
  {kRigEquilibrium1a,      {20, "Rig_Equilibrium1a",    126318592}},
  {kRigEquilibrium1b,      {21, "Rig_Equilibrium1b",    126318208}},
  {kRigEnthMolLiqPol,      {22, nullptr,                126318272}},
  {kRigDensMolLiqPol,      {23, nullptr,                126318976}},
  {kRigEntrMolLiqPol,      {24, nullptr,                126317376}},
  {kRigKValuesPol,         {25, nullptr,                126318400}},
  {kRigEquilibrium1aPol,   {26, "Rig_Equilibrium1a",    126318784}},
  {kRigEquilibrium1bPol,   {27, "Rig_Equilibrium1b",    0}},
  {kLocFlash2ParOff,       {28, "Loc_flash2_par",       126319168}},
  {kLocFlash2ParOn,        {29, "Loc_flash2_par",       126317440}},
  {kLocEquilibrium1a,      {30, "Loc_Equilibrium1a",    126317888}},
  {kLocEquilibrium1b,      {31, "Loc_Equilibrium1b",    126321152}},
  {kLocEnthMolVap,         {32, "Loc_enth_mol_vap",     126319232}},
  {kLocDensMolVap,         {33, "Loc_dens_mol_vap",     126319680}},
  {kLocEnthMolLiq,         {34, "Loc_enth_mol_liq",     126321024}},
  {kLocDensMassLiq,        {35, "Loc_dens_mass_liq",    126320000}},
  {kLocMWLiq,              {36, "Loc_MW_liq",           126319616}},
  {kLocMoleDensLiq,        {37, "Loc_mole_dens_liq",    0}},
  {kLocMWVap,              {38, "Loc_MW_vap",           126319744}},
  {kLocKValues,            {39, "Loc_kvalues",          126320512}},
  {kLocEntrLiqPar,         {40, "Loc_entr_liq_par",     126319424}},
  {kLocEntrVapPar,         {41, "Loc_entr_vap_par",     126320960}},
  {kLocEntrMolVap,         {42, "Loc_entr_mol_vap",     126320320}},
  {kLocEntrMolLiq,         {43, "Loc_entr_mol_liq",     126319872}},
  {kProcEquilibrium3,      {44, "Equilibrium3",         0}},
  {kProcEquilibrium4,      {45, "Equilibrium4",         0}},
  {kProcEquilibrium5,      {46, "Equilibrium5",         0}},
  {kProcFlashPH,           {47, "Proc_flashPH",         126322880}},
  {kProcFlashPHPol,        {48, "Proc_flashPHPol",      126321984}},
  {kProcEnthConstraintPV,  {49, "Enth_constraint",      0}},
  {kProcFlashPV,           {50, "Proc_flashPV",         126321856}},
  {kProcFlashPVPol,        {51, "Proc_flashPVOL",       126322048}},
  {kProcEnthConstraintTV,  {52, "Enth_constraint",      0}},
  {kProcFlashTV,           {53, "Proc_flashTV",         126321472}},
  {kProcFlashTVPol,        {54, "Proc_flashTVOL",       126321408}},
  {kProcEnthConstraint,    {55, "Enth_constraint",      0}},
  {kProcFlash,             {56, "Proc_flash",           126322432}},
  {kProcFlashPol,          {57, "Proc_flashPol",        126323264}},
  {kProcDensMolLiq,        {58, "Proc_dens_mol_liq",    126321664}},
  {kProcKValues,           {59, "Proc_kvalues",         126322944}},
  {kProcEntrMolLiq,        {60, "Proc_entr_mol_liq",    126321728}},
  {kProcDensMolLiqPol,     {61, "Proc_dens_mol_liqPol", 126324160}},
  {kProcKValuesPol,        {62, "Proc_kvaluesPol",      126323584}},
  {kProcEntrMolPol,        {63, "Proc_entr_mol_pol",    126324672}},
  {kProcDensMolVap,        {64, "Proc_dens_mol_vap",    126324352}},
  {kProcMoleDensLiq,       {65, "Proc_mole_dens_liq",   0}},
  {kProcMWLiq,             {66, "Proc_MW_liq",          126323968}},
  {kProcMWVap,             {67, "Proc_MW_vap",          126323776}},
  {kProcEntrMolVap,        {68, "Proc_entr_mol_vap",    126324608}},
};
// clang-format on

static_assert(InStatementOrder(kFlash2Sites) && InStatementOrder(kFlash2ExtSites) &&
                  InStatementOrder(kFlash2EntrSites),
              "every row stands at its statement's place");

}  // namespace qz::flash
