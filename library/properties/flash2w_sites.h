// The statements of the free-water flash's equation walks
// (properties/flash2w_equations.cpp) and each form's sites of them, in the
// form's own source order: its number among the form's statements, its
// label (null for "QZ_Eqn<number>") and the key of a procedure call.
// The procedure-based flash's phase factors "Equilibrium5" to "Equilibrium7"
// are equations (each phase's fractions and factor sum to 1), not the
// phase-factor calls of the equation basis: key 0.
//
// One row per statement of the source: a statement repeated for each
// component (or for the water component) is one row, and so is each
// branch's "Enth_constraint" of the procedure-based flash. A form lists
// only the statements it has; the external-variable form registers its
// rigorous and procedure-based blocks in an order of its own.
#pragma once

#include <iterator>

#include "properties/flash_kit.h"

namespace qz::flash {

// Names each statement independently of its place in a form, so a walk can ask for, say,
// kWRigEquilibrium1a and receive number 28, 16 or 32 depending on the table. The values run from 0
// without gaps and only identify a row: lookup compares them and never uses them as an index into
// a table. The order here is that of the entropy form, where a row's number is its value plus one.
// The plain form keeps that order with its missing statements left out, while the
// external-variable form departs from it from the rigorous block on.
enum FreeWaterStatement : int {
  // The frame.
  kWPhaseFractions,
  // Number 2 in all three tables. The numbers of the forms part after this row, because the
  // entropy form puts its balance third.
  kWRequiredVF,
  // Only the entropy table has this row, as number 3. It shifts the rows after it by one against
  // the plain form: "Enth_constraint" is 4 there and 5 in the entropy form. The shift grows with
  // each further entropy row.
  kWEntrConstraint,
  // Has no label in any form, so its name comes from its number: "QZ_Eqn3" in the plain and
  // external-variable forms, "QZ_Eqn4" in the entropy form. Renumbering this row therefore changes
  // its name as well.
  kWMolarWeightWater,  // MWW = MWL2
  // The equation-based flash.
  kWEnthConstraint,
  kWMoleFractions,
  kWEquilibrium3,
  kWEquilibrium4,
  // The label "Equilibrium5" belongs to three rows of each table: this call, the Smooth row and
  // the procedure-based row, numbers 8, 12 and 58 in the plain form. A label thus cannot identify
  // a site, and the separate enumerators keep the three apart. Of these rows only the call has a
  // key other than 0.
  kWEquilibrium5Call,
  kWEquilibrium6Call,
  kWEquilibrium7Call,
  // Shares its label with kWProcEquilibrium8, numbers 11 and 61 in the plain form. Both have key
  // 0, so only the statement and the number tell the two rows apart.
  kWEquilibrium8,
  // The three Smooth rows repeat the labels of the three Call rows but have key 0, since they are
  // equations and not procedure calls. Copying a key over from the row with the same label would
  // turn the site into that of a call.
  kWEquilibrium5Smooth,
  kWEquilibrium6Smooth,
  kWEquilibrium7Smooth,
  // The last row whose number follows the same order in all three tables: 15 in the plain and
  // external-variable forms, 16 in the entropy form. The blocks after it are ordered by each form
  // for itself.
  kWFreeWater,
  // Rigorous properties.
  kWRigDensMolVap,
  // Not to be confused with kWRigDensMolLiq1, whose name differs mainly in word order. This one is
  // labelled "Rig_mole_dens_liq1" and has key 0. The other is "Rig_dens_mol_liq1", a procedure
  // call with a key. The same pair exists for liquid 2 and again in the procedure-based block.
  kWRigMoleDensLiq1,
  kWRigMoleDensLiq2,
  kWRigMWLiq1,
  kWRigMWVap,
  kWRigEnthMolVap,
  kWRigDensMolLiq2,
  kWRigEnthMolLiq2,
  // The rigorous entropy statements, this one, kWRigEntrMolLiq2, kWRigEntrMolLiq1 and its polymer
  // form, have rows in the entropy table only. Code shared by the forms must not ask the other two
  // tables for them.
  kWRigEntrMolVap,
  kWRigEntrMolLiq2,
  // From here to kWRigEquilibrium2b stand the nine statements that have a polymer form. The nine
  // Pol enumerators after them repeat the same order, so a statement added to one run needs its
  // counterpart at the same place in the other to keep the two parallel.
  kWRigDensMolLiq1,
  kWRigEnthMolLiq1,
  kWRigKValues1,
  kWRigKValues2,
  kWRigEntrMolLiq1,
  // The external-variable form puts the four equilibria at the head of its rigorous block, numbers
  // 16 to 19, where the plain form has them after the K-values as 28 to 31.
  kWRigEquilibrium1a,
  // Key 0 in each table, as for 2b, while 1a and 1b are procedure calls with keys of their own.
  // The local equilibria follow the same pattern.
  kWRigEquilibrium2a,
  kWRigEquilibrium1b,
  kWRigEquilibrium2b,
  // The rigorous polymer statements have null labels and so take their names from their numbers:
  // this one is "QZ_Eqn32" in the plain form and "QZ_Eqn36" in the entropy form. The
  // external-variable table has none of them.
  kWRigDensMolLiq1Pol,
  kWRigEnthMolLiq1Pol,
  kWRigKValues1Pol,
  kWRigKValues2Pol,
  kWRigEntrMolLiq1Pol,
  // The four polymer equilibria have key 0 throughout, including 1a and 1b, whose counterparts
  // without Pol are procedure calls.
  kWRigEquilibrium1aPol,
  kWRigEquilibrium2aPol,
  kWRigEquilibrium1bPol,
  kWRigEquilibrium2bPol,
  // Local properties.
  kWLocEquilibrium1a,
  kWLocEquilibrium2a,
  kWLocEquilibrium1b,
  kWLocEquilibrium2b,
  // A procedure call that each table places directly after the four local equilibria and before
  // the local property calls.
  kWLocFlash2wPar,
  kWLocEnthMolVap,
  kWLocDensMolVap,
  kWLocEnthMolLiq1,
  kWLocDensMassLiq1,
  kWLocMolewtLiq1,
  // Key 0, unlike the mass density and molecular weight rows just before it, which are procedure
  // calls. The liquid 2 row of this kind has key 0 too.
  kWLocMoleDensLiq1,
  kWLocEnthMolLiq2,
  kWLocDensMassLiq2,
  kWLocMoleDensLiq2,
  kWLocMolewtVap,
  kWLocKValues1,
  // An equation with key 0 between two K-value calls. It keeps a number of its own, 56 in the
  // plain form, so kWLocKValues2 is 57 and not 56.
  kWLocK1W,
  kWLocKValues2,
  // The procedure-based flash.
  kWProcEquilibrium5,
  kWProcEquilibrium6,
  kWProcEquilibrium7,
  kWProcEquilibrium8,
  kWProcFlashPH,
  // The four flash calls with Pol keep readable labels such as "Proc_flashPHPol", whereas the
  // property calls with Pol further down have null ones. All of them are absent from the
  // external-variable form.
  kWProcFlashPHPol,
  // One of three procedure-based rows labelled "Enth_constraint", a label the equation-based row
  // uses as well. In the plain form the four are numbers 4, 64, 67 and 70, so each branch needs an
  // enumerator of its own to reach the right number.
  kWProcEnthConstraintPV,
  kWProcFlashPV,
  kWProcFlashPVPol,
  kWProcEnthConstraintTV,
  kWProcFlashTV,
  kWProcFlashTVPol,
  kWProcEnthConstraint,
  // Labelled "Proc_flash" in the plain and entropy forms but null in the external-variable form,
  // where its name is "QZ_Eqn60". kWProcFlashPH differs in the same way and is "QZ_Eqn54" there.
  kWProcFlash,
  kWProcFlashPol,
  kWProcDensMolVap,
  kWProcDensMolLiq2,
  kWProcMoleDensLiq1,
  kWProcMoleDensLiq2,
  kWProcMWLiq1,
  kWProcMWVap,
  // As in the rigorous block, the procedure-based entropy statements have rows in the entropy
  // table only: two here, one after the K-values and one polymer form at the end.
  kWProcEntrMolVap,
  kWProcEntrMolLiq2,
  // This and the next three statements have polymer forms, which follow as a group in the same
  // order.
  kWProcDensMolLiq1,
  kWProcKValues1,
  kWProcKValues2,
  kWProcEntrMolLiq1,
  kWProcDensMolLiq1Pol,
  kWProcKValues1Pol,
  kWProcKValues2Pol,
  kWProcEntrMolLiq1Pol,
  // Not a statement but their count, 93, which holds only while it stays last and no enumerator is
  // given an explicit value. The entropy table has a row for each of the 93. The plain one lacks
  // the nine entropy statements and has 84, and the external-variable one also lacks the fifteen
  // polymer statements and has 69.
  kFreeWaterStatements
};

// A form's row: the statement it is for, then its site.
struct FreeWaterRow {
  // The search key. It must be unique within a table, which the assertion at the end of the header
  // checks when compiling.
  FreeWaterStatement statement;
  // Given in the tables as number, label and key, in that order. The numbers are written by hand
  // and rise by one from row to row, so inserting a row means renumbering those below it.
  Site site;
};

// A form's rows in its source order.
struct FreeWaterTable {
  // Points at an array the table does not own. The arrays used here are constexpr variables at
  // namespace scope and live as long as the program, so references handed out by the lookup stay
  // valid.
  const FreeWaterRow* rows;
  // An int although std::size gives a size_t. The braces accept the narrowing because the value is
  // a constant that fits.
  int count;
  // Together with end() this lets a table stand directly in a range-based for loop, as the lookups
  // and the uniqueness check use it.
  constexpr const FreeWaterRow* begin() const { return rows; }
  constexpr const FreeWaterRow* end() const { return rows + count; }
  // The site of a statement the form has (the walk asks for no other).
  constexpr const Site& operator[](FreeWaterStatement s) const {
    // Searches from the front and stops at the first match, at most 93 comparisons in the longest
    // table. Position and enumerator value need not agree: kWRigEquilibrium1a has the value 31 but
    // is the sixteenth row of the external-variable table. Since a statement stands only once in a
    // table, the first match is the only one.
    for (const FreeWaterRow& row : *this)
      if (row.statement == s) return row.site;
    // Gives the function a valid reference on its last path, which requires a table of at least
    // one row. Where a form may lack a statement, as for kWEntrConstraint outside the entropy
    // form, the caller has to ask Has first, because a miss gives the first row's site and no
    // error.
    return rows[0].site;  // not reached: every form's walk asks for its own
  }
  // Tells whether the form has the statement at all, for code that serves several forms.
  // Has(kWRigDensMolLiq1Pol) is true for the plain and entropy tables and false for the
  // external-variable one.
  constexpr bool Has(FreeWaterStatement s) const {
    for (const FreeWaterRow& row : *this)
      if (row.statement == s) return true;
    // Reached after all rows have been compared without a match, and at once for an empty table.
    return false;
  }
};

// clang-format off
inline constexpr FreeWaterRow kFlash2wRows[] = {
  {kWPhaseFractions,       { 1, "Phase_fractions",     0}},
  {kWRequiredVF,           { 2, "Required_VF",         0}},
  {kWMolarWeightWater,     { 3, nullptr,               0}},
  {kWEnthConstraint,       { 4, "Enth_constraint",     0}},
  {kWMoleFractions,        { 5, "Mole_fractions",      0}},
  {kWEquilibrium3,         { 6, "Equilibrium3",        0}},
  {kWEquilibrium4,         { 7, "Equilibrium4",        0}},
  {kWEquilibrium5Call,     { 8, "Equilibrium5",        127593336}},
  {kWEquilibrium6Call,     { 9, "Equilibrium6",        127594360}},
  {kWEquilibrium7Call,     {10, "Equilibrium7",        127593976}},
  {kWEquilibrium8,         {11, "Equilibrium8",        0}},
  {kWEquilibrium5Smooth,   {12, "Equilibrium5",        0}},
  {kWEquilibrium6Smooth,   {13, "Equilibrium6",        0}},
  {kWEquilibrium7Smooth,   {14, "Equilibrium7",        0}},
  {kWFreeWater,            {15, "FW_Constraint",       0}},
  {kWRigDensMolVap,        {16, "Rig_dens_mol_vap",    127461816}},
  {kWRigMoleDensLiq1,      {17, "Rig_mole_dens_liq1",  0}},
  {kWRigMoleDensLiq2,      {18, "Rig_mole_dens_liq2",  0}},
  {kWRigMWLiq1,            {19, "Rig_MW_liq1",         127461432}},
  {kWRigMWVap,             {20, "Rig_MW_vap",          127460152}},
  {kWRigEnthMolVap,        {21, "Rig_enth_mol_vap",    127461112}},
  {kWRigDensMolLiq2,       {22, "Rig_dens_mol_liq2",   127461880}},
  {kWRigEnthMolLiq2,       {23, "Rig_enth_mol_liq2",   127460856}},
  {kWRigDensMolLiq1,       {24, "Rig_dens_mol_liq1",   127460216}},
  {kWRigEnthMolLiq1,       {25, "Rig_enth_mol_liq1",   127461304}},
  {kWRigKValues1,          {26, "Rig_kvalues1",        127460408}},
  {kWRigKValues2,          {27, "Rig_kvalues2",        127462008}},
  {kWRigEquilibrium1a,     {28, "Rig_Equilibrium1a",   127461368}},
  {kWRigEquilibrium2a,     {29, "Rig_Equilibrium2a",   0}},
  {kWRigEquilibrium1b,     {30, "Rig_Equilibrium1b",   127460792}},
  {kWRigEquilibrium2b,     {31, "Rig_Equilibrium2b",   0}},
  {kWRigDensMolLiq1Pol,    {32, nullptr,               127462392}},
  {kWRigEnthMolLiq1Pol,    {33, nullptr,               127462840}},
  {kWRigKValues1Pol,       {34, nullptr,               127463992}},
  {kWRigKValues2Pol,       {35, nullptr,               127463800}},
  {kWRigEquilibrium1aPol,  {36, nullptr,               0}},
  {kWRigEquilibrium2aPol,  {37, nullptr,               0}},
  {kWRigEquilibrium1bPol,  {38, nullptr,               0}},
  {kWRigEquilibrium2bPol,  {39, nullptr,               0}},
  {kWLocEquilibrium1a,     {40, "Loc_Equilibrium1a",   127462456}},
  {kWLocEquilibrium2a,     {41, "Loc_Equilibrium2a",   0}},
  {kWLocEquilibrium1b,     {42, "Loc_Equilibrium1b",   127463288}},
  {kWLocEquilibrium2b,     {43, "Loc_Equilibrium2b",   0}},
  {kWLocFlash2wPar,        {44, "Loc_flash2w_par",     127463544}},
  {kWLocEnthMolVap,        {45, "Loc_enth_mol_vap",    127463416}},
  {kWLocDensMolVap,        {46, "Loc_dens_mol_vap",    127463480}},
  {kWLocEnthMolLiq1,       {47, "Loc_enth_mol_liq1",   127464056}},
  {kWLocDensMassLiq1,      {48, "Loc_dens_mass_liq1",  127462584}},
  {kWLocMolewtLiq1,        {49, "Loc_molewt_liq1",     127463736}},
  {kWLocMoleDensLiq1,      {50, "Loc_mole_dens_liq1",  0}},
  {kWLocEnthMolLiq2,       {51, "Loc_enth_mol_liq2",   127466104}},
  {kWLocDensMassLiq2,      {52, "Loc_dens_mass_liq2",  127465336}},
  {kWLocMoleDensLiq2,      {53, "Loc_mole_dens_liq2",  0}},
  {kWLocMolewtVap,         {54, "Loc_molewt_vap",      127464632}},
  {kWLocKValues1,          {55, "Loc_kvalues1",        127465976}},
  {kWLocK1W,               {56, "Loc_K1W",             0}},
  {kWLocKValues2,          {57, "Loc_kvalues2",        127465656}},
  {kWProcEquilibrium5,     {58, "Equilibrium5",        0}},
  {kWProcEquilibrium6,     {59, "Equilibrium6",        0}},
  {kWProcEquilibrium7,     {60, "Equilibrium7",        0}},
  {kWProcEquilibrium8,     {61, "Equilibrium8",        0}},
  {kWProcFlashPH,          {62, "Proc_flashPH",        127465592}},
  {kWProcFlashPHPol,       {63, "Proc_flashPHPol",     127464504}},
  {kWProcEnthConstraintPV, {64, "Enth_constraint",     0}},
  {kWProcFlashPV,          {65, "Proc_flashPV",        127464440}},
  {kWProcFlashPVPol,       {66, "Proc_flashPVPol",     127464376}},
  {kWProcEnthConstraintTV, {67, "Enth_constraint",     0}},
  {kWProcFlashTV,          {68, "Proc_flashTV",        127468088}},
  {kWProcFlashTVPol,       {69, "Proc_flashTVPol",     127466808}},
  {kWProcEnthConstraint,   {70, "Enth_constraint",     0}},
  {kWProcFlash,            {71, "Proc_flash",          127466552}},
  {kWProcFlashPol,         {72, "Proc_flashPol",       127466744}},
  {kWProcDensMolVap,       {73, "Proc_dens_mol_vap",   127466488}},
  {kWProcDensMolLiq2,      {74, "Proc_dens_mol_liq2",  127466872}},
  {kWProcMoleDensLiq1,     {75, "Proc_mole_dens_liq1", 0}},
  {kWProcMoleDensLiq2,     {76, "Proc_mole_dens_liq2", 0}},
  {kWProcMWLiq1,           {77, "Proc_MW_liq1",        127467000}},
  {kWProcMWVap,            {78, "Proc_MW_vap",         127467192}},
  {kWProcDensMolLiq1,      {79, "Proc_dens_mol_liq1",  127467512}},
  {kWProcKValues1,         {80, "Proc_kvalues1",       127467704}},
  {kWProcKValues2,         {81, "Proc_kvalues2",       127467960}},
  {kWProcDensMolLiq1Pol,   {82, nullptr,               127468664}},
  {kWProcKValues1Pol,      {83, nullptr,               127469048}},
  {kWProcKValues2Pol,      {84, nullptr,               127469944}},
};

// The external-variable form: the equilibria first in the rigorous block,
// no polymer forms, its own order of the procedure-based flash.
inline constexpr FreeWaterRow kFlash2wExtRows[] = {
  {kWPhaseFractions,       { 1, "Phase_fractions",     0}},
  {kWRequiredVF,           { 2, "Required_VF",         0}},
  {kWMolarWeightWater,     { 3, nullptr,               0}},
  {kWEnthConstraint,       { 4, "Enth_constraint",     0}},
  {kWMoleFractions,        { 5, "Mole_fractions",      0}},
  {kWEquilibrium3,         { 6, "Equilibrium3",        0}},
  {kWEquilibrium4,         { 7, "Equilibrium4",        0}},
  {kWEquilibrium5Call,     { 8, "Equilibrium5",        127474232}},
  {kWEquilibrium6Call,     { 9, "Equilibrium6",        127472824}},
  {kWEquilibrium7Call,     {10, "Equilibrium7",        127474104}},
  {kWEquilibrium8,         {11, "Equilibrium8",        0}},
  {kWEquilibrium5Smooth,   {12, "Equilibrium5",        0}},
  {kWEquilibrium6Smooth,   {13, "Equilibrium6",        0}},
  {kWEquilibrium7Smooth,   {14, "Equilibrium7",        0}},
  {kWFreeWater,            {15, "FW_Constraint",       0}},
  {kWRigEquilibrium1a,     {16, "Rig_Equilibrium1a",   127473144}},
  {kWRigEquilibrium2a,     {17, "Rig_Equilibrium2a",   0}},
  {kWRigEquilibrium1b,     {18, "Rig_Equilibrium1b",   127472568}},
  {kWRigEquilibrium2b,     {19, "Rig_Equilibrium2b",   0}},
  {kWRigDensMolVap,        {20, "Rig_dens_mol_vap",    127472696}},
  {kWRigDensMolLiq1,       {21, "Rig_dens_mol_liq1",   127473016}},
  {kWRigDensMolLiq2,       {22, "Rig_dens_mol_liq2",   127473592}},
  {kWRigMoleDensLiq1,      {23, "Rig_mole_dens_liq1",  0}},
  {kWRigMoleDensLiq2,      {24, "Rig_mole_dens_liq2",  0}},
  {kWRigMWLiq1,            {25, "Rig_MW_liq1",         127473656}},
  {kWRigMWVap,             {26, "Rig_MW_vap",          127473784}},
  {kWRigEnthMolVap,        {27, "Rig_enth_mol_vap",    127474744}},
  {kWRigEnthMolLiq1,       {28, "Rig_enth_mol_liq1",   127474680}},
  {kWRigEnthMolLiq2,       {29, "Rig_enth_mol_liq2",   127474936}},
  {kWRigKValues1,          {30, "Rig_kvalues1",        127474808}},
  {kWRigKValues2,          {31, "Rig_kvalues2",        127475704}},
  {kWLocEquilibrium1a,     {32, "Loc_Equilibrium1a",   127475064}},
  {kWLocEquilibrium2a,     {33, "Loc_Equilibrium2a",   0}},
  {kWLocEquilibrium1b,     {34, "Loc_Equilibrium1b",   127475320}},
  {kWLocEquilibrium2b,     {35, "Loc_Equilibrium2b",   0}},
  {kWLocFlash2wPar,        {36, "Loc_flash2w_par",     127475512}},
  {kWLocEnthMolVap,        {37, "Loc_enth_mol_vap",    127475640}},
  {kWLocDensMolVap,        {38, "Loc_dens_mol_vap",    127475896}},
  {kWLocEnthMolLiq1,       {39, "Loc_enth_mol_liq1",   127476088}},
  {kWLocDensMassLiq1,      {40, "Loc_dens_mass_liq1",  127474424}},
  {kWLocMolewtLiq1,        {41, "Loc_molewt_liq1",     127474488}},
  {kWLocMoleDensLiq1,      {42, "Loc_mole_dens_liq1",  0}},
  {kWLocEnthMolLiq2,       {43, "Loc_enth_mol_liq2",   127474616}},
  {kWLocDensMassLiq2,      {44, "Loc_dens_mass_liq2",  127476664}},
  {kWLocMoleDensLiq2,      {45, "Loc_mole_dens_liq2",  0}},
  {kWLocMolewtVap,         {46, "Loc_molewt_vap",      127478328}},
  {kWLocKValues1,          {47, "Loc_kvalues1",        127476984}},
  {kWLocK1W,               {48, "Loc_K1W",             0}},
  {kWLocKValues2,          {49, "Loc_kvalues2",        127477240}},
  {kWProcEquilibrium5,     {50, "Equilibrium5",        0}},
  {kWProcEquilibrium6,     {51, "Equilibrium6",        0}},
  {kWProcEquilibrium7,     {52, "Equilibrium7",        0}},
  {kWProcEquilibrium8,     {53, "Equilibrium8",        0}},
  {kWProcFlashPH,          {54, nullptr,               127477432}},
  {kWProcEnthConstraintPV, {55, "Enth_constraint",     0}},
  {kWProcFlashPV,          {56, "Proc_flashPV",        127477560}},
  {kWProcEnthConstraintTV, {57, "Enth_constraint",     0}},
  {kWProcFlashTV,          {58, "Proc_flashTV",        127476472}},
  {kWProcEnthConstraint,   {59, "Enth_constraint",     0}},
  {kWProcFlash,            {60, nullptr,               127478136}},
  {kWProcDensMolVap,       {61, "Proc_dens_mol_vap",   127479352}},
  {kWProcDensMolLiq1,      {62, "Proc_dens_mol_liq1",  127478968}},
  {kWProcDensMolLiq2,      {63, "Proc_dens_mol_liq2",  127479416}},
  {kWProcMoleDensLiq1,     {64, "Proc_mole_dens_liq1", 0}},
  {kWProcMoleDensLiq2,     {65, "Proc_mole_dens_liq2", 0}},
  {kWProcMWLiq1,           {66, "Proc_MW_liq1",        127479096}},
  {kWProcMWVap,            {67, "Proc_MW_vap",         127478776}},
  {kWProcKValues1,         {68, "Proc_kvalues1",       127479032}},
  {kWProcKValues2,         {69, "Proc_kvalues2",       127479608}},
};

// The entropy form: its balance in group 3, MWW = MWL2 in group 4, the
// entropy calls, its own numbers and keys.
inline constexpr FreeWaterRow kFlash2wEntrRows[] = {
  {kWPhaseFractions,       { 1, "Phase_fractions",     0}},
  {kWRequiredVF,           { 2, "Required_VF",         0}},
  {kWEntrConstraint,       { 3, "Entr_constraint",     0}},
  {kWMolarWeightWater,     { 4, nullptr,               0}},
  {kWEnthConstraint,       { 5, "Enth_constraint",     0}},
  {kWMoleFractions,        { 6, "Mole_fractions",      0}},
  {kWEquilibrium3,         { 7, "Equilibrium3",        0}},
  {kWEquilibrium4,         { 8, "Equilibrium4",        0}},
  {kWEquilibrium5Call,     { 9, "Equilibrium5",        127486008}},
  {kWEquilibrium6Call,     {10, "Equilibrium6",        127486328}},
  {kWEquilibrium7Call,     {11, "Equilibrium7",        127486200}},
  {kWEquilibrium8,         {12, "Equilibrium8",        0}},
  {kWEquilibrium5Smooth,   {13, "Equilibrium5",        0}},
  {kWEquilibrium6Smooth,   {14, "Equilibrium6",        0}},
  {kWEquilibrium7Smooth,   {15, "Equilibrium7",        0}},
  {kWFreeWater,            {16, "FW_Constraint",       0}},
  {kWRigDensMolVap,        {17, "Rig_dens_mol_vap",    127485624}},
  {kWRigMoleDensLiq1,      {18, "Rig_mole_dens_liq1",  0}},
  {kWRigMoleDensLiq2,      {19, "Rig_mole_dens_liq2",  0}},
  {kWRigMWLiq1,            {20, "Rig_MW_liq1",         127487096}},
  {kWRigMWVap,             {21, "Rig_MW_vap",          127488440}},
  {kWRigEnthMolVap,        {22, "Rig_enth_mol_vap",    127486648}},
  {kWRigDensMolLiq2,       {23, "Rig_dens_mol_liq2",   127488184}},
  {kWRigEnthMolLiq2,       {24, "Rig_enth_mol_liq2",   127488312}},
  {kWRigEntrMolVap,        {25, "Rig_entr_mol_vap",    127486712}},
  {kWRigEntrMolLiq2,       {26, "Rig_entr_mol_liq2",   127487160}},
  {kWRigDensMolLiq1,       {27, "Rig_dens_mol_liq1",   127487928}},
  {kWRigEnthMolLiq1,       {28, "Rig_enth_mol_liq1",   127488504}},
  {kWRigKValues1,          {29, "Rig_kvalues1",        127486776}},
  {kWRigKValues2,          {30, "Rig_kvalues2",        127487736}},
  {kWRigEntrMolLiq1,       {31, "Rig_entr_mol_liq1",   127488248}},
  {kWRigEquilibrium1a,     {32, "Rig_Equilibrium1a",   127486840}},
  {kWRigEquilibrium2a,     {33, "Rig_Equilibrium2a",   0}},
  {kWRigEquilibrium1b,     {34, "Rig_Equilibrium1b",   127489848}},
  {kWRigEquilibrium2b,     {35, "Rig_Equilibrium2b",   0}},
  {kWRigDensMolLiq1Pol,    {36, nullptr,               127489016}},
  {kWRigEnthMolLiq1Pol,    {37, nullptr,               127489656}},
  {kWRigKValues1Pol,       {38, nullptr,               127488760}},
  {kWRigKValues2Pol,       {39, nullptr,               127490488}},
  {kWRigEntrMolLiq1Pol,    {40, nullptr,               127489080}},
  {kWRigEquilibrium1aPol,  {41, nullptr,               0}},
  {kWRigEquilibrium2aPol,  {42, nullptr,               0}},
  {kWRigEquilibrium1bPol,  {43, nullptr,               0}},
  {kWRigEquilibrium2bPol,  {44, nullptr,               0}},
  {kWLocEquilibrium1a,     {45, "Loc_Equilibrium1a",   127488824}},
  {kWLocEquilibrium2a,     {46, "Loc_Equilibrium2a",   0}},
  {kWLocEquilibrium1b,     {47, "Loc_Equilibrium1b",   127488696}},
  {kWLocEquilibrium2b,     {48, "Loc_Equilibrium2b",   0}},
  {kWLocFlash2wPar,        {49, "Loc_flash2w_par",     127489592}},
  {kWLocEnthMolVap,        {50, "Loc_enth_mol_vap",    127489720}},
  {kWLocDensMolVap,        {51, "Loc_dens_mol_vap",    127490424}},
  {kWLocEnthMolLiq1,       {52, "Loc_enth_mol_liq1",   127490232}},
  {kWLocDensMassLiq1,      {53, "Loc_dens_mass_liq1",  127492600}},
  {kWLocMolewtLiq1,        {54, "Loc_molewt_liq1",     127491128}},
  {kWLocMoleDensLiq1,      {55, "Loc_mole_dens_liq1",  0}},
  {kWLocEnthMolLiq2,       {56, "Loc_enth_mol_liq2",   127491320}},
  {kWLocDensMassLiq2,      {57, "Loc_dens_mass_liq2",  127491256}},
  {kWLocMoleDensLiq2,      {58, "Loc_mole_dens_liq2",  0}},
  {kWLocMolewtVap,         {59, "Loc_molewt_vap",      127490936}},
  {kWLocKValues1,          {60, "Loc_kvalues1",        127492024}},
  {kWLocK1W,               {61, "Loc_K1W",             0}},
  {kWLocKValues2,          {62, "Loc_kvalues2",        127491448}},
  {kWProcEquilibrium5,     {63, "Equilibrium5",        0}},
  {kWProcEquilibrium6,     {64, "Equilibrium6",        0}},
  {kWProcEquilibrium7,     {65, "Equilibrium7",        0}},
  {kWProcEquilibrium8,     {66, "Equilibrium8",        0}},
  {kWProcFlashPH,          {67, "Proc_flashPH",        127492280}},
  {kWProcFlashPHPol,       {68, "Proc_flashPHPol",     127492408}},
  {kWProcEnthConstraintPV, {69, "Enth_constraint",     0}},
  {kWProcFlashPV,          {70, "Proc_flashPV",        127493752}},
  {kWProcFlashPVPol,       {71, "Proc_flashPVPol",     127493816}},
  {kWProcEnthConstraintTV, {72, "Enth_constraint",     0}},
  {kWProcFlashTV,          {73, "Proc_flashTV",        127493304}},
  {kWProcFlashTVPol,       {74, "Proc_flashTVPol",     127492984}},
  {kWProcEnthConstraint,   {75, "Enth_constraint",     0}},
  {kWProcFlash,            {76, "Proc_flash",          127493560}},
  {kWProcFlashPol,         {77, "Proc_flashPol",       127493496}},
  {kWProcDensMolVap,       {78, "Proc_dens_mol_vap",   127494456}},
  {kWProcDensMolLiq2,      {79, "Proc_dens_mol_liq2",  127494520}},
  {kWProcMoleDensLiq1,     {80, "Proc_mole_dens_liq1", 0}},
  {kWProcMoleDensLiq2,     {81, "Proc_mole_dens_liq2", 0}},
  {kWProcMWLiq1,           {82, "Proc_MW_liq1",        127492792}},
  {kWProcMWVap,            {83, "Proc_MW_vap",         127493368}},
  {kWProcEntrMolVap,       {84, "Proc_entr_mol_vap",   127493176}},
  {kWProcEntrMolLiq2,      {85, "Proc_entr_mol_liq2",  127496568}},
  {kWProcDensMolLiq1,      {86, "Proc_dens_mol_liq1",  127495032}},
  {kWProcKValues1,         {87, "Proc_kvalues1",       127495160}},
  {kWProcKValues2,         {88, "Proc_kvalues2",       127495096}},
  {kWProcEntrMolLiq1,      {89, "Proc_entr_mol_liq1",  127495928}},
  {kWProcDensMolLiq1Pol,   {90, nullptr,               127495352}},
  {kWProcKValues1Pol,      {91, nullptr,               127496312}},
  {kWProcKValues2Pol,      {92, nullptr,               127495992}},
  {kWProcEntrMolLiq1Pol,   {93, nullptr,               127495672}},
};
// clang-format on

inline constexpr FreeWaterTable kFlash2wSites{kFlash2wRows, std::size(kFlash2wRows)};
// The count comes from the array itself, so adding or removing a row needs no change here.
inline constexpr FreeWaterTable kFlash2wExtSites{kFlash2wExtRows, std::size(kFlash2wExtRows)};
// The only table with as many rows as kFreeWaterStatements.
inline constexpr FreeWaterTable kFlash2wEntrSites{kFlash2wEntrRows, std::size(kFlash2wEntrRows)};

// Each statement stands once in a form's table.
constexpr bool EachStatementOnce(const FreeWaterTable& table) {
  // Compares each row with all rows of the table, itself included. The cost grows with the square
  // of the row count, 93 times 93 comparisons for the entropy form, but the assertion below spends
  // it while compiling and not at run time.
  for (const FreeWaterRow& a : table) {
    // Starts afresh for each outer row and ends at 1 or more, because the row meets itself once.
    int times = 0;
    for (const FreeWaterRow& b : table) times += a.statement == b.statement ? 1 : 0;
    // A second row for the same statement gives 2 for both and fails here. Without this check the
    // later row would never be found, as the lookup stops at the first.
    if (times != 1) return false;
  }
  // Also the result for an empty table, so the check says nothing about whether a table has rows.
  return true;
}
// Stops the build when a row is entered twice, for instance after copying a line and changing only
// its number. It compares statements only: a statement left out, a gap in the numbers or a
// repeated key passes, so these need care when a table is edited.
static_assert(EachStatementOnce(kFlash2wSites) && EachStatementOnce(kFlash2wExtSites) &&
                  EachStatementOnce(kFlash2wEntrSites),
              "a statement has one site in each form");

}  // namespace qz::flash
