// The free-water flash and its two forms over every row of the option
// table, WATERID naming a component of the list or none: both equation
// views agree, the own equation count follows the documented formula (the water
// equations only when the list holds the water), every call is built with
// its declaration's mode, and every statement of each form's table is
// registered in some row under its name and key. Also the numbering of the
// tables themselves.
#include <gtest/gtest.h>
#include <strings.h>

#include <cmath>
#include <string>

#include "flash_fixture.h"
#include "properties/flash2w_sites.h"
#include "zebexp/simulation.h"

namespace flash_test {
namespace flash2w_views_test {
namespace {

using qz::flash::FreeWaterTable;

bool Same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// FLASHBASIS, PROPMODE, EFFTYPE, WATERID, then POLYMERPROP where the form
// has it. PROPDAMPING is read by no statement of these forms, and letter
// case goes through the flash kit's one test (both shown by the two-phase
// flash's table); left out to keep the table cheap.
std::vector<OptionColumn> Table(bool polymer) {
  std::vector<OptionColumn> table = {{"FLASHBASIS",
                                      {"Equation", "SmoothEquation", "Procedure", "ProcedurePH",
                                       "ProcedurePV", "ProcedureTV", "Bogus"}},
                                     {"PROPMODE", {"Rigorous", "Local"}},
                                     {"EFFTYPE", {"Vaporization", "Murphree"}},
                                     {"WATERID", {"Water", "Nobody"}}};
  if (polymer) table.push_back({"POLYMERPROP", {"No", "Yes"}});
  return table;
}

// Lists without the water, of the water alone, and with it among others.
const ComponentLists kLists = {{}, {"Water"}, {"A", "B", "Water"}};

// The own equation count of one row for n components, w = 1 when WATERID
// names one of them: equation basis, rigorous 4n + 22, local 4n + 22 + w,
// the smoothed basis one fewer; a procedure basis 4n + 22; any other basis
// n + 16. The entropy form: 4 more, except 1 more in local mode.
int OwnCount(const OptionRow& row, int n, bool entropy) {
  const char* basis = row[0];
  const int w = n > 0 && Same(row[3], "Water") ? 1 : 0;
  if (Same(basis, "Equation") || Same(basis, "SmoothEquation")) {
    const int smoothed = Same(basis, "Equation") ? 0 : 1;
    if (Same(row[1], "Rigorous")) return 4 * n + 22 - smoothed + (entropy ? 4 : 0);
    return 4 * n + 22 + w - smoothed + (entropy ? 1 : 0);
  }
  for (const char* flash : {"Procedure", "ProcedurePH", "ProcedurePV", "ProcedureTV"})
    if (Same(basis, flash)) return 4 * n + 22 + (entropy ? 4 : 0);
  return n + 16 + (entropy ? 4 : 0);
}

template <class Flash>
void EveryRow(const FreeWaterTable& sites, bool polymer, bool entropy) {
  Seen seen;
  EveryOptionRow<Flash>(
      Table(polymer), [entropy](const OptionRow& row, int n) { return OwnCount(row, n, entropy); },
      seen, kLists);
  ExpectEverySite(sites, seen);
}

TEST_F(FlashTest, Flash2wViewsAgreeOverTheOptionTable) {
  EveryRow<QZ_PROPS_FLASH2W>(qz::flash::kFlash2wSites, true, false);
}
TEST_F(FlashTest, Flash2wExtViewsAgreeOverTheOptionTable) {
  EveryRow<QZ_PROPS_FLASH2W_EXT>(qz::flash::kFlash2wExtSites, false, false);
}
TEST_F(FlashTest, Flash2wEntrViewsAgreeOverTheOptionTable) {
  EveryRow<QZ_PROPS_FLASH2W_ENTR>(qz::flash::kFlash2wEntrSites, true, true);
}

// Each form's statement count, and the statements that carry generated
// labels ("QZ_Eqn<n>").
TEST_F(FlashTest, FreeWaterStatementCountsAndGeneratedLabels) {
  const struct {
    const char* form;
    const FreeWaterTable& sites;
    int statements;
    std::vector<int> unlabelled;
  } forms[] = {
      {"FLASH2W", qz::flash::kFlash2wSites, 84, {3, 32, 33, 34, 35, 36, 37, 38, 39, 82, 83, 84}},
      {"FLASH2W_EXT", qz::flash::kFlash2wExtSites, 69, {3, 54, 60}},
      {"FLASH2W_ENTR",
       qz::flash::kFlash2wEntrSites,
       93,
       {4, 36, 37, 38, 39, 40, 41, 42, 43, 44, 90, 91, 92, 93}}};
  for (const auto& f : forms) {
    SCOPED_TRACE(f.form);
    ExpectStatementsAndGeneratedLabels(f.sites, f.statements, f.unlabelled);
  }
}

// The documented token sequences: 1000 an integer, 1.0 and -1.0 reals,
// the empty sums, code 1 holding X2 at zero, the water's equilibrium with
// its product first in one place and last in the other, and MWW as an
// operand, the global parameter itself.
TEST_F(FlashTest, FreeWaterTokenSequencesAreTheDocumentedOnes) {
  const std::vector<const char*> aw = {"A", "Water"};
  Options smoothed;
  smoothed.basis = "SmoothEquation";
  Options polymer;
  polymer.polymer = "Yes";
  const struct {
    const char* equation;
    std::vector<const char*> components;
    const char* tokens;
  } frame[] = {
      {"Phase_fractions", aw, "20 real(1.0) 19 19 VF LF1 LF2"},
      {"Required_VF", aw, "20 VFR 19 20 VF VFACTOR 21 int(1000) 21 L1FACTOR L2FACTOR"},
      {"QZ_Eqn3", aw, "20 MWW MWL2"},
      {"Enth_constraint", aw, "20 H 19 19 21 VF HV 21 LF1 HL1 21 LF2 HL2"},
      {"Mole_fractions", aw, "20 Z(\"A\") 19 19 21 VF Y(\"A\") 21 LF1 X1(\"A\") 21 LF2 X2(\"A\")"},
      {"Equilibrium3", {}, "20 19 VFACTOR 44 0 19 L1FACTOR 44 0"},
      {"Equilibrium4", {}, "20 19 VFACTOR 44 0 19 L2FACTOR 44 0"},
      {"Equilibrium8", aw, "19 real(-1.0) ZFACTOR"},
      {"FW_Constraint", aw, "1 X2(\"A\")"},
      {"Rig_Equilibrium2a", aw, "20 21 21 EFF2 K2W X2(\"Water\") Y(\"Water\")"},
      {"Rig_mole_dens_liq2", aw, "20 22 21 real(0.05) RHOML2 MWW 21 real(0.05) RHOL2"}};
  for (const auto& f : frame) {
    SCOPED_TRACE(f.equation);
    EXPECT_EQ(TokensIn<QZ_PROPS_FLASH2W>(Options{}, f.components, f.equation), f.tokens);
  }
  EXPECT_EQ(TokensIn<QZ_PROPS_FLASH2W>(polymer, aw, "QZ_Eqn37"),
            "20 Y(\"Water\") 21 21 EFF2 K2W X2(\"Water\")");
  EXPECT_EQ(TokensIn<QZ_PROPS_FLASH2W>(smoothed, aw, "Equilibrium6"),
            "20 L2FACTOR 21 real(0.5) 19 20 L2FACTOR LF2 35 19 40 20 L2FACTOR LF2 FLASHSMOOTHTOL");
  EXPECT_EQ(TokensIn<QZ_PROPS_FLASH2W_ENTR>(Options{}, aw, "Entr_constraint"),
            "20 S 19 19 21 VF SV 21 LF1 SL1 21 LF2 SL2");
  EXPECT_EQ(TokensIn<QZ_PROPS_FLASH2W_ENTR>(Options{}, aw, "QZ_Eqn4"), "20 MWW MWL2");
  EXPECT_EQ(TokensIn<QZ_PROPS_FLASH2W_EXT>(Options{}, aw, "Mole_fractions"),
            "20 FLASH.Z(\"A\") 19 19 21 VF Y(\"A\") 21 LF1 X1(\"A\") 21 LF2 X2(\"A\")");
}

// The external-variable form refuses while a reference is unbound, and
// while the holder's X1, X2 or Y lacks the element of one of its
// components; its sums are then NaN. Once the holder has it, all goes
// through.
TEST_F(FlashTest, TheFreeWaterExternalFormRefusesWhatItCannotReach) {
  {
    zebexp::Simulation simulation;
    QZ_PROPS_FLASH2W_EXT flash(true, nullptr);
    qztest::SetComponents(flash.ComponentList, {"A", "Water"});
    EXPECT_EQ(simulation.Bind(flash), 14);  // the fourteen externals
    flash.SetDims();
    ExpectRefusedWithNothingLeft(Operate(flash));
    EXPECT_TRUE(std::isnan(flash.Sigma127618800()));
  }
  const std::vector<const char*> holderList = {"A"};
  Driven<QZ_PROPS_FLASH2W_EXT> d({"A", "Water"}, &holderList);
  ExpectRefusedWithNothingLeft(Operate(d.flash()));
  EXPECT_TRUE(std::isnan(d.flash().Sigma127618608()));
  qztest::SetComponents(d.holder().ComponentList, {"A", "Water"});
  d.holder().SetDims();
  const Refusals r = Operate(d.flash());
  EXPECT_GE(r.assigned, 0);
  EXPECT_GE(r.setUp, 0);
  EXPECT_EQ(r.patternEquations, 4 * 2 + 22);
  d.holder().X2.FindElement("Water")->SetCurrentValue(YWValue(0.75));
  d.holder().X2.FindElement("A")->SetCurrentValue(YWValue(0.125));
  EXPECT_DOUBLE_EQ(d.flash().Sigma127618800(), 0.875);
}

// The free-water flash's sums, over its own arrays in list order.
TEST_F(FlashTest, FreeWaterSumsOfThePhaseCompositions) {
  Driven<QZ_PROPS_FLASH2W> none({});
  EXPECT_EQ(none.flash().Sigma127645392(), 0.0);
  Driven<QZ_PROPS_FLASH2W_ENTR> d({"A", "Water"});
  d.flash().Y.FindElement("A")->SetCurrentValue(YWValue(0.25));
  d.flash().Y.FindElement("Water")->SetCurrentValue(YWValue(0.5));
  EXPECT_DOUBLE_EQ(d.flash().Sigma127844392(), 0.75);
  EXPECT_DOUBLE_EQ(d.flash().Sigma127845672(), 0.75);
}

}  // namespace
}  // namespace flash2w_views_test
}  // namespace flash_test
