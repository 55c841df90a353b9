// The two-phase flash and its two forms over every row of the option table:
// both equation views agree, the own equation count follows the documented
// formula, every call is built with its declaration's mode, and every
// statement of each form's table is registered in some row under its name
// and key. Also the numbering of the tables themselves.
#include <gtest/gtest.h>
#include <strings.h>

#include <string>

#include "flash_fixture.h"
#include "properties/flash2_sites.h"

namespace flash_test {
namespace flash2_views_test {
namespace {

using qz::flash::Flash2Table;

bool Same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The documented option table: FLASHBASIS, PROPMODE, POLYMERPROP, EFFTYPE,
// PROPDAMPING.
const std::vector<OptionColumn> kTable = {
    {"FLASHBASIS",
     {"Equation", "SmoothEquation", "Procedure", "ProcedurePH", "ProcedurePV", "ProcedureTV",
      "smoothequation", "Bogus"}},
    {"PROPMODE", {"Rigorous", "Local"}},
    {"POLYMERPROP", {"No", "Yes"}},
    {"EFFTYPE", {"Vaporization", "Murphree"}},
    {"PROPDAMPING", {"Off", "On"}}};

// The own equation count of one row, as written for n components:
// equation basis, rigorous, no polymer 2n + 14, polymer 3n + 14; local
// 3n + 15; the smoothed basis one fewer; a procedure basis 3n + 14; any
// other basis n + 10. The entropy form: 2 more (equation basis, rigorous),
// 5 more (local), 3 more (every procedure branch).
int OwnCount(const OptionRow& row, int n, bool entropy) {
  const char* basis = row[0];
  if (Same(basis, "Equation") || Same(basis, "SmoothEquation")) {
    const int smoothed = Same(basis, "Equation") ? 0 : 1;
    if (Same(row[1], "Rigorous"))
      return (Same(row[2], "No") ? 2 * n + 14 : 3 * n + 14) - smoothed + (entropy ? 2 : 0);
    return 3 * n + 15 - smoothed + (entropy ? 5 : 0);
  }
  for (const char* flash : {"Procedure", "ProcedurePH", "ProcedurePV", "ProcedureTV"})
    if (Same(basis, flash)) return 3 * n + 14 + (entropy ? 3 : 0);
  return n + 10 + (entropy ? 3 : 0);
}

template <class Flash>
void EveryRow(const Flash2Table& sites, bool entropy) {
  Seen seen;
  EveryOptionRow<Flash>(
      kTable, [entropy](const OptionRow& row, int n) { return OwnCount(row, n, entropy); }, seen);
  ExpectEverySite(sites, seen);
}

TEST_F(FlashTest, Flash2ViewsAgreeOverTheOptionTable) {
  EveryRow<QZ_PROPS_FLASH2>(qz::flash::kFlash2Sites, false);
}
TEST_F(FlashTest, Flash2ExtViewsAgreeOverTheOptionTable) {
  EveryRow<QZ_PROPS_FLASH2_EXT>(qz::flash::kFlash2ExtSites, false);
}
TEST_F(FlashTest, Flash2EntrViewsAgreeOverTheOptionTable) {
  EveryRow<QZ_PROPS_FLASH2_ENTR>(qz::flash::kFlash2EntrSites, true);
}

// Each form's statement count, and its generated labels: "QZ_Eqn20" to
// "QZ_Eqn22" of the flash, "QZ_Eqn22" to "QZ_Eqn25" of the entropy form.
TEST_F(FlashTest, StatementCountsAndGeneratedLabels) {
  const struct {
    const char* form;
    const Flash2Table& sites;
    int statements;
    std::vector<int> unlabelled;
  } forms[] = {{"FLASH2", qz::flash::kFlash2Sites, 58, {20, 21, 22}},
               {"FLASH2_EXT", qz::flash::kFlash2ExtSites, 58, {20, 21, 22}},
               {"FLASH2_ENTR", qz::flash::kFlash2EntrSites, 68, {22, 23, 24, 25}}};
  for (const auto& f : forms) {
    SCOPED_TRACE(f.form);
    ExpectStatementsAndGeneratedLabels(f.sites, f.statements, f.unlabelled);
  }
}

}  // namespace
}  // namespace flash2_views_test
}  // namespace flash_test
