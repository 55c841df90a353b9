// The free-water flash and its two forms over every row of the option
// table, WATERID naming a component of the list or none: both equation
// views agree, the own equation count follows the Parts' formula (the water
// equations only when the list holds the water), every call is built with
// its declaration's mode, and every statement of each form's table is
// registered in some row under its name and key. Also the numbering of the
// tables themselves.
#include <gtest/gtest.h>
#include <strings.h>

#include <string>

#include "flash_fixture.h"
#include "properties/flash2w_sites.h"

namespace flash_test {
namespace {

using qz::flash::FreeWaterTable;

bool Same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// FLASHBASIS, PROPMODE, EFFTYPE, WATERID, then POLYMERPROP where the form
// has it. PROPDAMPING is read by no statement of these forms, and letter
// case goes through the flash kit's one test (both shown by the two-phase
// flash's table); left out to keep the table cheap.
std::vector<OptionColumn> Table(bool polymer) {
  std::vector<OptionColumn> table = {
      {"FLASHBASIS",
       {"Equation", "SmoothEquation", "Procedure", "ProcedurePH", "ProcedurePV", "ProcedureTV",
        "Bogus"}},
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

// Each statement's number is its place among its form's statements in
// source order, and the numbered ("QZ_Eqn<n>") ones are exactly those the
// Parts name.
TEST_F(FlashTest, FreeWaterStatementNumbersArePlacesInSourceOrder) {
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
    int place = 0;
    std::vector<int> unlabelled;
    for (const auto& row : f.sites) {
      EXPECT_EQ(row.site.number, ++place) << (row.site.label ? row.site.label : "(numbered)");
      if (row.site.label == nullptr) unlabelled.push_back(row.site.number);
    }
    EXPECT_EQ(place, f.statements);
    EXPECT_EQ(unlabelled, f.unlabelled);
  }
}

}  // namespace
}  // namespace flash_test
