// The statements of the three-phase flash's equation walk
// (properties/flash3_equations.cpp) and each form's sites of them: its
// number among the form's statements in source order, its label (null for
// "QZ_Eqn<number>") and the key of a procedure call.
//
// The walk's statements in source order, block by block: the frame, the
// equation-based flash, the rigorous properties, the local properties, the
// procedure-based flash. The entropy form adds the rows marked "entropy";
// the plain form gives them the number 0. One row per statement of the
// source: a statement repeated for each component is one row, and so is
// each branch's "Enth_constraint" of the procedure-based flash.
#pragma once

#include "properties/flash_kit.h"

namespace qz::flash {

// The members a form may reach through external references (the
// external-variable form of the three-phase flash): its state, phase
// fractions, compositions, phase enthalpies, the vapour's density and
// molar weight and the efficiency type. The others are the form's own.
namespace by_name {
QZ_FLASH_MEMBER(HL1)
QZ_FLASH_MEMBER(HL2)
QZ_FLASH_MEMBER(LF1)
QZ_FLASH_MEMBER(LF2)
QZ_FLASH_MEMBER(X1)
QZ_FLASH_MEMBER(X2)
}  // namespace by_name

// The values run from 0 without gaps and give each row's place in the two tables below. A value is
// therefore not the site's number: k3PhaseFractions is 0 and has number 1. A new statement goes at
// its place in source order, with a row at the same place in both tables, and the numbers after it
// move up in each form that has the statement.
enum Flash3Statement : int {
  // The frame.
  k3PhaseFractions,
  k3RequiredVF,
  // The first statement the plain form lacks. From here on the entropy form's numbers run ahead:
  // "Enth_constraint" is 3 in the plain table and 4 in the other. Each further entropy row widens
  // the gap by one.
  k3EntrConstraint,  // entropy
  // The equation-based flash.
  k3EnthConstraint,
  k3CompConstraint,
  k3Equilibrium3,
  k3Equilibrium4,
  // The three Call rows carry procedure keys, and the three Smooth rows further down have key 0
  // because they are equations. Both sets use the labels "Equilibrium5" to "Equilibrium7", so a
  // label alone does not identify a statement; the number does, as 7 against 11 for "Equilibrium5"
  // in the plain form.
  k3Equilibrium5Call,
  k3Equilibrium6Call,
  k3Equilibrium7Call,
  // A single row with key 0, standing between the two sets: number 10 in the plain form, after the
  // calls 7 to 9 and before the equations 11 to 13.
  k3Equilibrium8,
  k3Equilibrium5Smooth,
  k3Equilibrium6Smooth,
  k3Equilibrium7Smooth,
  // Rigorous properties.
  k3RigFlash3ParOff,
  // The Off and On rows are handed together to KeyComponentParameters. They share the label
  // "Loc_flash3_par", also with the local pair, yet each has its own number and key, so passing
  // the wrong pair would not show in the label.
  k3RigFlash3ParOn,
  // The two locks have no label, so their names come from their numbers: QZ_Eqn16 and QZ_Eqn17 in
  // the plain form, QZ_Eqn17 and QZ_Eqn18 in the entropy form. The same name thus means the second
  // lock in one form and the first in the other.
  k3RigLock1,
  k3RigLock2,
  // From here to k3RigMWVap the statements are common to the plain and the polymer case; the walk
  // writes them before it splits.
  k3RigEnthMolVap,
  // Moves the vapour density behind it from number 19 to 21, as this is the second entropy row so
  // far.
  k3RigEntrMolVap,  // entropy
  k3RigDensMolVap,
  // Key 0, because this is an equation linking RHOML1, MWL1 and RHOL1 and not a procedure call.
  k3RigMoleDensLiq1,
  k3RigMoleDensLiq2,
  k3RigMWLiq1,
  k3RigMWLiq2,
  k3RigMWVap,
  // The plain liquids, down to k3RigEquilibrium2b. This run and the run of Pol rows after it
  // exclude each other, yet both keep their numbers whichever is taken: with polymers the plain
  // form goes from 24 straight to 35.
  k3RigEnthMolLiq1,
  k3RigEntrMolLiq1,  // entropy
  k3RigDensMolLiq1,
  k3RigEnthMolLiq2,
  k3RigEntrMolLiq2,  // entropy
  k3RigDensMolLiq2,
  // Both K-value rows follow the last row of liquid 2, matching the order of the calls in the
  // walk.
  k3RigKValues1,
  k3RigKValues2,
  // The four plain equilibria, 1a to 2b, all have keys, so each is a procedure call over the
  // component list, including the 1b and 2b rows whose polymer counterparts are written out as
  // equations.
  k3RigEquilibrium1a,
  k3RigEquilibrium2a,
  k3RigEquilibrium1b,
  k3RigEquilibrium2b,
  // The polymer property calls have no labels and are named by number, QZ_Eqn35 here in the plain
  // form and QZ_Eqn39 in the entropy form. Adding a statement anywhere before them changes those
  // names.
  k3RigEnthMolLiq1Pol,
  k3RigEntrMolLiq1Pol,  // entropy
  k3RigDensMolLiq1Pol,
  k3RigEnthMolLiq2Pol,
  k3RigEntrMolLiq2Pol,  // entropy
  k3RigDensMolLiq2Pol,
  k3RigKValues1Pol,
  k3RigKValues2Pol,
  // Takes the label "Rig_Equilibrium1a" of the plain row. The two never meet in one walk, because
  // the plain branch returns before this one.
  k3RigEquilibrium1aPol,
  k3RigEquilibrium2aPol,
  // Key 0 and no label: the equation is written out for each component, and all of those equations
  // stand under this one row.
  k3RigEquilibrium1bPol,
  k3RigEquilibrium2bPol,
  // Local properties.
  k3LocFlash3ParOff,
  // Has the label of the rigorous pair but a key of its own; the local block uses this pair and
  // never the rigorous one.
  k3LocFlash3ParOn,
  // The local equilibria come straight after the key-component parameters, ahead of the property
  // calls, whereas the rigorous block above has its equilibria after them.
  k3LocEquilibrium1a,
  k3LocEquilibrium2a,
  k3LocEquilibrium1b,
  k3LocEquilibrium2b,
  // Three entropy rows in a run, so the distance between the two forms' numbers jumps from 6 to 9:
  // k3LocEquilibrium2b is 50 and 56, k3LocEnthMolVap is 51 and 60.
  k3LocEntrLiq1Par,  // entropy
  k3LocEntrLiq2Par,  // entropy
  k3LocEntrVapPar,   // entropy
  // From here the properties go phase by phase: the vapour, liquid 1, then liquid 2.
  k3LocEnthMolVap,
  k3LocEntrMolVap,  // entropy
  k3LocDensMolVap,
  k3LocEnthMolLiq1,
  k3LocEntrMolLiq1,  // entropy
  k3LocDensMassLiq1,
  k3LocMWLiq1,
  // Key 0, an equation. In the local block it follows its own liquid's density and molar weight
  // rows, while the rigorous block has both such relations ahead of those rows.
  k3LocMoleDensLiq1,
  k3LocEnthMolLiq2,
  k3LocEntrMolLiq2,  // entropy
  k3LocDensMassLiq2,
  k3LocMWLiq2,
  k3LocMoleDensLiq2,
  k3LocMWVap,
  // The local K-values end the block; no polymer rows follow, as the local properties make no such
  // distinction.
  k3LocKValues1,
  k3LocKValues2,
  // The procedure-based flash.
  k3ProcEquilibrium5,
  k3ProcEquilibrium6,
  k3ProcEquilibrium7,
  // An equation with key 0, although the three rows before it are calls with keys in both tables
  // below. LackingFactors receives the four together, in this order.
  k3ProcEquilibrium8,
  // The procedure-based flash has a KC row and a Pol row for each basis, and one walk uses at most
  // one of these eight rows. The walk's own function names the Pol rows; the KC rows belong to the
  // key-component flash of the plain case.
  k3ProcFlashPHKC,
  k3ProcFlashPHPol,
  // One of three rows labelled "Enth_constraint" in this block, for the PV, the TV and the T, P
  // basis: numbers 70, 73 and 76 in the plain form. The PH basis has none, since H is an argument
  // of its flash.
  k3ProcEnthConstraintPV,
  k3ProcFlashPVKC,
  k3ProcFlashPVPol,
  k3ProcEnthConstraintTV,
  k3ProcFlashTVKC,
  k3ProcFlashTVPol,
  // The balance for the basis "Procedure", with T and P specified. It needs its own row although
  // the equation is made by the same helper as for PV and TV, because the site differs.
  k3ProcEnthConstraint,
  k3ProcFlashKC,
  k3ProcFlashPol,
  // The plain liquid calls that follow the flash: density, K-values and entropy of liquid 1, then
  // the same for liquid 2.
  k3ProcDensMolLiq1,
  k3ProcKValues1,
  k3ProcEntrMolLiq1,  // entropy
  k3ProcDensMolLiq2,
  k3ProcKValues2,
  k3ProcEntrMolLiq2,  // entropy
  // The polymer versions of the six rows above, in the same order. They have no labels, so their
  // names depend on the form: this one is QZ_Eqn83 or QZ_Eqn97.
  k3ProcDensMolLiq1Pol,
  k3ProcKValues1Pol,
  k3ProcEntrMolLiq1Pol,  // entropy
  k3ProcDensMolLiq2Pol,
  k3ProcKValues2Pol,
  k3ProcEntrMolLiq2Pol,  // entropy
  // The plain and polymer cases meet again here; the rows from this one to the end are written for
  // both.
  k3ProcDensMolVap,
  k3ProcMoleDensLiq1,
  k3ProcMoleDensLiq2,
  // The vapour's entropy stands after the two density relations and not beside the vapour density:
  // number 106, after 104 and 105.
  k3ProcEntrMolVap,  // entropy
  k3ProcMWLiq1,
  k3ProcMWLiq2,
  k3ProcMWVap,
  // Not a statement but their count, 109. It must stay last, since it sets the length of
  // Flash3Table and the bound of the loop in InStatementOrder.
  kFlash3Statements
};

// A form's row: the statement it is for, then its site.
struct Flash3Row {
  // Repeats what the row's place already says, which lets the compiler catch a row that is
  // misplaced or left out.
  Flash3Statement statement;
  // Number, label and key, in that order: {3, "Enth_constraint", 0} is the third statement of the
  // plain form, labelled, and no procedure call.
  Site site;
};
using Flash3Table = Flash3Row[kFlash3Statements];

// Each row stands at its statement's place.
constexpr bool InStatementOrder(const Flash3Table& table) {
  // A table with too few rows fails as well: the missing ones are zero-filled, so their statement
  // reads k3PhaseFractions, which is right at place 0 only. Too many rows do not compile at all.
  // Numbers, labels and keys are not compared, so a slip in those passes unnoticed.
  for (int i = 0; i < kFlash3Statements; ++i)
    if (table[i].statement != i) return false;
  // Reached only when every place matches; the static_assert at the end then accepts the table.
  return true;
}

// clang-format off
inline constexpr Flash3Table kFlash3Sites = {
  {k3PhaseFractions,       { 1, "Phase_fractions",     0}},
  {k3RequiredVF,           { 2, "Required_VF",         0}},
  {k3EntrConstraint,       { 0, nullptr,               0}},
  {k3EnthConstraint,       { 3, "Enth_constraint",     0}},
  {k3CompConstraint,       { 4, "Comp_constraint",     0}},
  {k3Equilibrium3,         { 5, "Equilibrium3",        0}},
  {k3Equilibrium4,         { 6, "Equilibrium4",        0}},
  {k3Equilibrium5Call,     { 7, "Equilibrium5",        126330240}},
  {k3Equilibrium6Call,     { 8, "Equilibrium6",        126331008}},
  {k3Equilibrium7Call,     { 9, "Equilibrium7",        126329600}},
  {k3Equilibrium8,         {10, "Equilibrium8",        0}},
  {k3Equilibrium5Smooth,   {11, "Equilibrium5",        0}},
  {k3Equilibrium6Smooth,   {12, "Equilibrium6",        0}},
  {k3Equilibrium7Smooth,   {13, "Equilibrium7",        0}},
  {k3RigFlash3ParOff,      {14, "Loc_flash3_par",      126329472}},
  {k3RigFlash3ParOn,       {15, "Loc_flash3_par",      126332416}},
  {k3RigLock1,             {16, nullptr,               0}},
  {k3RigLock2,             {17, nullptr,               0}},
  {k3RigEnthMolVap,        {18, "Rig_enth_mol_vap",    126332992}},
  {k3RigEntrMolVap,        { 0, nullptr,               0}},
  {k3RigDensMolVap,        {19, "Rig_dens_mol_vap",    126332096}},
  {k3RigMoleDensLiq1,      {20, "Rig_mole_dens_liq1",  0}},
  {k3RigMoleDensLiq2,      {21, "Rig_mole_dens_liq2",  0}},
  {k3RigMWLiq1,            {22, "Rig_MW_liq1",         126332160}},
  {k3RigMWLiq2,            {23, "Rig_MW_liq2",         126332544}},
  {k3RigMWVap,             {24, "Rig_MW_vap",          126332224}},
  {k3RigEnthMolLiq1,       {25, "Rig_enth_mol_liq1",   126332736}},
  {k3RigEntrMolLiq1,       { 0, nullptr,               0}},
  {k3RigDensMolLiq1,       {26, "Rig_dens_mol_liq1",   126333376}},
  {k3RigEnthMolLiq2,       {27, "Rig_enth_mol_liq2",   126331840}},
  {k3RigEntrMolLiq2,       { 0, nullptr,               0}},
  {k3RigDensMolLiq2,       {28, "Rig_dens_mol_liq2",   126331520}},
  {k3RigKValues1,          {29, "Rig_kvalues1",        126331584}},
  {k3RigKValues2,          {30, "Rig_kvalues2",        126333120}},
  {k3RigEquilibrium1a,     {31, "Rig_Equilibrium1a",   126333184}},
  {k3RigEquilibrium2a,     {32, "Rig_Equilibrium2a",   126334016}},
  {k3RigEquilibrium1b,     {33, "Rig_Equilibrium1b",   126334784}},
  {k3RigEquilibrium2b,     {34, "Rig_Equilibrium2b",   126333568}},
  {k3RigEnthMolLiq1Pol,    {35, nullptr,               126335488}},
  {k3RigEntrMolLiq1Pol,    { 0, nullptr,               0}},
  {k3RigDensMolLiq1Pol,    {36, nullptr,               126334080}},
  {k3RigEnthMolLiq2Pol,    {37, nullptr,               126334592}},
  {k3RigEntrMolLiq2Pol,    { 0, nullptr,               0}},
  {k3RigDensMolLiq2Pol,    {38, nullptr,               126334208}},
  {k3RigKValues1Pol,       {39, nullptr,               126335360}},
  {k3RigKValues2Pol,       {40, nullptr,               126334272}},
  {k3RigEquilibrium1aPol,  {41, "Rig_Equilibrium1a",   126335040}},
  {k3RigEquilibrium2aPol,  {42, "Rig_Equilibrium2a",   126335168}},
  {k3RigEquilibrium1bPol,  {43, nullptr,               0}},
  {k3RigEquilibrium2bPol,  {44, nullptr,               0}},
  {k3LocFlash3ParOff,      {45, "Loc_flash3_par",      126333632}},
  {k3LocFlash3ParOn,       {46, "Loc_flash3_par",      126333888}},
  {k3LocEquilibrium1a,     {47, "Loc_Equilibrium1a",   126336704}},
  {k3LocEquilibrium2a,     {48, "Loc_Equilibrium2a",   126335744}},
  {k3LocEquilibrium1b,     {49, "Loc_Equilibrium1b",   126336256}},
  {k3LocEquilibrium2b,     {50, "Loc_Equilibrium2b",   126337152}},
  {k3LocEntrLiq1Par,       { 0, nullptr,               0}},
  {k3LocEntrLiq2Par,       { 0, nullptr,               0}},
  {k3LocEntrVapPar,        { 0, nullptr,               0}},
  {k3LocEnthMolVap,        {51, "Loc_enth_mol_vap",    126336128}},
  {k3LocEntrMolVap,        { 0, nullptr,               0}},
  {k3LocDensMolVap,        {52, "Loc_dens_mol_vap",    126337536}},
  {k3LocEnthMolLiq1,       {53, "Loc_enth_mol_liq1",   126337216}},
  {k3LocEntrMolLiq1,       { 0, nullptr,               0}},
  {k3LocDensMassLiq1,      {54, "Loc_dens_mass_liq1",  126337472}},
  {k3LocMWLiq1,            {55, "Loc_MW_liq1",         126336768}},
  {k3LocMoleDensLiq1,      {56, "Loc_mole_dens_liq1",  0}},
  {k3LocEnthMolLiq2,       {57, "Loc_enth_mol_liq2",   126335808}},
  {k3LocEntrMolLiq2,       { 0, nullptr,               0}},
  {k3LocDensMassLiq2,      {58, "Loc_dens_mass_liq2",  126336960}},
  {k3LocMWLiq2,            {59, "Loc_MW_liq2",         126336064}},
  {k3LocMoleDensLiq2,      {60, "Loc_mole_dens_liq2",  0}},
  {k3LocMWVap,             {61, "Loc_MW_vap",          126336448}},
  {k3LocKValues1,          {62, "Loc_kvalues1",        126337600}},
  {k3LocKValues2,          {63, "Loc_kvalues2",        126336640}},
  {k3ProcEquilibrium5,     {64, "Equilibrium5",        126339584}},
  {k3ProcEquilibrium6,     {65, "Equilibrium6",        126338752}},
  {k3ProcEquilibrium7,     {66, "Equilibrium7",        126338176}},
  {k3ProcEquilibrium8,     {67, "Equilibrium8",        0}},
  {k3ProcFlashPHKC,        {68, "Proc_flashPHKC",      126339072}},
  {k3ProcFlashPHPol,       {69, "Proc_flashPHPol",     126338624}},
  {k3ProcEnthConstraintPV, {70, "Enth_constraint",     0}},
  {k3ProcFlashPVKC,        {71, "Proc_flashPVKC",      126339328}},
  {k3ProcFlashPVPol,       {72, "Proc_flashPVPol",     126338880}},
  {k3ProcEnthConstraintTV, {73, "Enth_constraint",     0}},
  {k3ProcFlashTVKC,        {74, "Proc_flashTVKC",      126339456}},
  {k3ProcFlashTVPol,       {75, "Proc_flashTVPol",     126339520}},
  {k3ProcEnthConstraint,   {76, "Enth_constraint",     0}},
  {k3ProcFlashKC,          {77, "Proc_flashKC",        126338304}},
  {k3ProcFlashPol,         {78, "Proc_flashPol",       126340288}},
  {k3ProcDensMolLiq1,      {79, "Proc_dens_mol_liq1",  126341504}},
  {k3ProcKValues1,         {80, "Proc_kvalues1",       126339968}},
  {k3ProcEntrMolLiq1,      { 0, nullptr,               0}},
  {k3ProcDensMolLiq2,      {81, "Proc_dens_mol_liq2",  126340032}},
  {k3ProcKValues2,         {82, "Proc_kvalues2",       126340544}},
  {k3ProcEntrMolLiq2,      { 0, nullptr,               0}},
  {k3ProcDensMolLiq1Pol,   {83, nullptr,               126341632}},
  {k3ProcKValues1Pol,      {84, nullptr,               126340416}},
  {k3ProcEntrMolLiq1Pol,   { 0, nullptr,               0}},
  {k3ProcDensMolLiq2Pol,   {85, nullptr,               126340096}},
  {k3ProcKValues2Pol,      {86, nullptr,               126340608}},
  {k3ProcEntrMolLiq2Pol,   { 0, nullptr,               0}},
  {k3ProcDensMolVap,       {87, "Proc_dens_mol_vap",   126341376}},
  {k3ProcMoleDensLiq1,     {88, "Proc_mole_dens_liq1", 0}},
  {k3ProcMoleDensLiq2,     {89, "Proc_mole_dens_liq2", 0}},
  {k3ProcEntrMolVap,       { 0, nullptr,               0}},
  {k3ProcMWLiq1,           {90, "Proc_MW_liq1",        126340224}},
  {k3ProcMWLiq2,           {91, "Proc_MW_liq2",        126340672}},
  {k3ProcMWVap,            {92, "Proc_MW_vap",         126339776}},
};

// All 109 statements exist in this form, so each number is the row's place plus one, up to 109 for
// k3ProcMWVap. The plain table skips its 17 entropy rows and ends at 92. The keys differ between
// the tables even for the same statement, so a row cannot be copied from one to the other.
inline constexpr Flash3Table kFlash3EntrSites = {
  {k3PhaseFractions,       {  1, "Phase_fractions",     0}},
  {k3RequiredVF,           {  2, "Required_VF",         0}},
  {k3EntrConstraint,       {  3, "Entr_constraint",     0}},
  {k3EnthConstraint,       {  4, "Enth_constraint",     0}},
  {k3CompConstraint,       {  5, "Comp_constraint",     0}},
  {k3Equilibrium3,         {  6, "Equilibrium3",        0}},
  {k3Equilibrium4,         {  7, "Equilibrium4",        0}},
  {k3Equilibrium5Call,     {  8, "Equilibrium5",        126360512}},
  {k3Equilibrium6Call,     {  9, "Equilibrium6",        126361280}},
  {k3Equilibrium7Call,     { 10, "Equilibrium7",        126361408}},
  {k3Equilibrium8,         { 11, "Equilibrium8",        0}},
  {k3Equilibrium5Smooth,   { 12, "Equilibrium5",        0}},
  {k3Equilibrium6Smooth,   { 13, "Equilibrium6",        0}},
  {k3Equilibrium7Smooth,   { 14, "Equilibrium7",        0}},
  {k3RigFlash3ParOff,      { 15, "Loc_flash3_par",      126362112}},
  {k3RigFlash3ParOn,       { 16, "Loc_flash3_par",      126360192}},
  {k3RigLock1,             { 17, nullptr,               0}},
  {k3RigLock2,             { 18, nullptr,               0}},
  {k3RigEnthMolVap,        { 19, "Rig_enth_mol_vap",    126363584}},
  {k3RigEntrMolVap,        { 20, "Rig_entr_mol_vap",    126363648}},
  {k3RigDensMolVap,        { 21, "Rig_dens_mol_vap",    126362240}},
  {k3RigMoleDensLiq1,      { 22, "Rig_mole_dens_liq1",  0}},
  {k3RigMoleDensLiq2,      { 23, "Rig_mole_dens_liq2",  0}},
  {k3RigMWLiq1,            { 24, "Rig_MW_liq1",         126363136}},
  {k3RigMWLiq2,            { 25, "Rig_MW_liq2",         126364224}},
  {k3RigMWVap,             { 26, "Rig_MW_vap",          126362560}},
  {k3RigEnthMolLiq1,       { 27, "Rig_enth_mol_liq1",   126362432}},
  {k3RigEntrMolLiq1,       { 28, "Rig_entr_mol_liq1",   126363840}},
  {k3RigDensMolLiq1,       { 29, "Rig_dens_mol_liq1",   126363072}},
  {k3RigEnthMolLiq2,       { 30, "Rig_enth_mol_liq2",   126363264}},
  {k3RigEntrMolLiq2,       { 31, "Rig_entr_mol_liq2",   126363328}},
  {k3RigDensMolLiq2,       { 32, "Rig_dens_mol_liq2",   126363712}},
  {k3RigKValues1,          { 33, "Rig_kvalues1",        126362368}},
  {k3RigKValues2,          { 34, "Rig_kvalues2",        126362688}},
  {k3RigEquilibrium1a,     { 35, "Rig_Equilibrium1a",   126364928}},
  {k3RigEquilibrium2a,     { 36, "Rig_Equilibrium2a",   126365056}},
  {k3RigEquilibrium1b,     { 37, "Rig_Equilibrium1b",   126365184}},
  {k3RigEquilibrium2b,     { 38, "Rig_Equilibrium2b",   126365568}},
  {k3RigEnthMolLiq1Pol,    { 39, nullptr,               126364992}},
  {k3RigEntrMolLiq1Pol,    { 40, nullptr,               126365376}},
  {k3RigDensMolLiq1Pol,    { 41, nullptr,               126364352}},
  {k3RigEnthMolLiq2Pol,    { 42, nullptr,               126365696}},
  {k3RigEntrMolLiq2Pol,    { 43, nullptr,               126365952}},
  {k3RigDensMolLiq2Pol,    { 44, nullptr,               126365504}},
  {k3RigKValues1Pol,       { 45, nullptr,               126365760}},
  {k3RigKValues2Pol,       { 46, nullptr,               126366080}},
  {k3RigEquilibrium1aPol,  { 47, "Rig_Equilibrium1a",   126366272}},
  {k3RigEquilibrium2aPol,  { 48, "Rig_Equilibrium2a",   126364864}},
  {k3RigEquilibrium1bPol,  { 49, nullptr,               0}},
  {k3RigEquilibrium2bPol,  { 50, nullptr,               0}},
  {k3LocFlash3ParOff,      { 51, "Loc_flash3_par",      126366784}},
  {k3LocFlash3ParOn,       { 52, "Loc_flash3_par",      126367936}},
  {k3LocEquilibrium1a,     { 53, "Loc_Equilibrium1a",   126367168}},
  {k3LocEquilibrium2a,     { 54, "Loc_Equilibrium2a",   126366848}},
  {k3LocEquilibrium1b,     { 55, "Loc_Equilibrium1b",   126367104}},
  {k3LocEquilibrium2b,     { 56, "Loc_Equilibrium2b",   126367296}},
  {k3LocEntrLiq1Par,       { 57, "Loc_entr_liq1_par",   126367424}},
  {k3LocEntrLiq2Par,       { 58, "Loc_entr_liq2_par",   126368128}},
  {k3LocEntrVapPar,        { 59, "Loc_entr_vap_par",    126367488}},
  {k3LocEnthMolVap,        { 60, "Loc_enth_mol_vap",    126366656}},
  {k3LocEntrMolVap,        { 61, "Loc_entr_mol_vap",    126367552}},
  {k3LocDensMolVap,        { 62, "Loc_dens_mol_vap",    126367680}},
  {k3LocEnthMolLiq1,       { 63, "Loc_enth_mol_liq1",   126368256}},
  {k3LocEntrMolLiq1,       { 64, "Loc_entr_mol_liq1",   126366464}},
  {k3LocDensMassLiq1,      { 65, "Loc_dens_mass_liq1",  126367872}},
  {k3LocMWLiq1,            { 66, "Loc_MW_liq1",         126366528}},
  {k3LocMoleDensLiq1,      { 67, "Loc_mole_dens_liq1",  0}},
  {k3LocEnthMolLiq2,       { 68, "Loc_enth_mol_liq2",   126370368}},
  {k3LocEntrMolLiq2,       { 69, "Loc_entr_mol_liq2",   126370112}},
  {k3LocDensMassLiq2,      { 70, "Loc_dens_mass_liq2",  126369472}},
  {k3LocMWLiq2,            { 71, "Loc_MW_liq2",         126370240}},
  {k3LocMoleDensLiq2,      { 72, "Loc_mole_dens_liq2",  0}},
  {k3LocMWVap,             { 73, "Loc_MW_vap",          126369600}},
  {k3LocKValues1,          { 74, "Loc_kvalues1",        126368960}},
  {k3LocKValues2,          { 75, "Loc_kvalues2",        126369728}},
  {k3ProcEquilibrium5,     { 76, "Equilibrium5",        126370176}},
  {k3ProcEquilibrium6,     { 77, "Equilibrium6",        126368384}},
  {k3ProcEquilibrium7,     { 78, "Equilibrium7",        126369792}},
  {k3ProcEquilibrium8,     { 79, "Equilibrium8",        0}},
  {k3ProcFlashPHKC,        { 80, "Proc_flashPHKC",      126368896}},
  {k3ProcFlashPHPol,       { 81, "Proc_flashPHPol",     126368576}},
  {k3ProcEnthConstraintPV, { 82, "Enth_constraint",     0}},
  {k3ProcFlashPVKC,        { 83, "Proc_flashPVKC",      123916480}},
  {k3ProcFlashPVPol,       { 84, "Proc_flashPVPol",     127585464}},
  {k3ProcEnthConstraintTV, { 85, "Enth_constraint",     0}},
  {k3ProcFlashTVKC,        { 86, "Proc_flashTVKC",      127586808}},
  {k3ProcFlashTVPol,       { 87, "Proc_flashTVPol",     127586488}},
  {k3ProcEnthConstraint,   { 88, "Enth_constraint",     0}},
  {k3ProcFlashKC,          { 89, "Proc_flashKC",        127586232}},
  {k3ProcFlashPol,         { 90, "Proc_flashPol",       127585144}},
  {k3ProcDensMolLiq1,      { 91, "Proc_dens_mol_liq1",  127586616}},
  {k3ProcKValues1,         { 92, "Proc_kvalues1",       127585912}},
  {k3ProcEntrMolLiq1,      { 93, "Proc_entr_mol_liq1",  127585976}},
  {k3ProcDensMolLiq2,      { 94, "Proc_dens_mol_liq2",  127586104}},
  {k3ProcKValues2,         { 95, "Proc_kvalues2",       127585080}},
  {k3ProcEntrMolLiq2,      { 96, "Proc_entr_mol_liq2",  127585208}},
  {k3ProcDensMolLiq1Pol,   { 97, nullptr,               127586296}},
  {k3ProcKValues1Pol,      { 98, nullptr,               127586360}},
  {k3ProcEntrMolLiq1Pol,   { 99, nullptr,               127587320}},
  {k3ProcDensMolLiq2Pol,   {100, nullptr,               127588984}},
  {k3ProcKValues2Pol,      {101, nullptr,               127587832}},
  {k3ProcEntrMolLiq2Pol,   {102, nullptr,               127588792}},
  {k3ProcDensMolVap,       {103, "Proc_dens_mol_vap",   127587960}},
  {k3ProcMoleDensLiq1,     {104, "Proc_mole_dens_liq1", 0}},
  {k3ProcMoleDensLiq2,     {105, "Proc_mole_dens_liq2", 0}},
  {k3ProcEntrMolVap,       {106, "Proc_entr_mol_vap",   127587064}},
  {k3ProcMWLiq1,           {107, "Proc_MW_liq1",        127588472}},
  {k3ProcMWLiq2,           {108, "Proc_MW_liq2",        127587192}},
  {k3ProcMWVap,            {109, "Proc_MW_vap",         127587448}},
};
// clang-format on

static_assert(InStatementOrder(kFlash3Sites) && InStatementOrder(kFlash3EntrSites),
              "every row stands at its statement's place");

}  // namespace qz::flash
