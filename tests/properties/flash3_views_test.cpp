// The three-phase flash and its entropy form over every row of the option
// table with the stability check and the key components: both equation
// views agree, the own equation count follows the documented formula, every
// call is built with its declaration's mode, and every statement of each
// form's table is registered in some row under its name and key. Also the
// numbering of the tables themselves.
#include <gtest/gtest.h>
#include <strings.h>

#include <string>

#include "flash_fixture.h"
#include "properties/flash3_sites.h"

namespace flash_test {
namespace flash3_views_test {
namespace {

using qz::flash::Flash3Table;

bool Same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// FLASHBASIS, PROPMODE, POLYMERPROP, EFFTYPE, PROPDAMPING, LLSTABILITYCHECK,
// KEYCOMPS (a set's text: empty, or A and B whatever the list holds). The
// two-phase flash's table (but for a basis in other letter case: the same
// test of the kit) with the check on and given key components, and
// a smaller one over both values of the check and of the key components
// (each row costs six runs of both views; the whole product would cost
// four times the first).
const std::vector<OptionColumn> kTable = {{"FLASHBASIS",
                                           {"Equation", "SmoothEquation", "Procedure",
                                            "ProcedurePH", "ProcedurePV", "ProcedureTV", "Bogus"}},
                                          {"PROPMODE", {"Rigorous", "Local"}},
                                          {"POLYMERPROP", {"No", "Yes"}},
                                          {"EFFTYPE", {"Vaporization", "Murphree"}},
                                          {"PROPDAMPING", {"Off", "On"}},
                                          {"LLSTABILITYCHECK", {"On"}},
                                          {"KEYCOMPS", {"A\"B\""}}};
const std::vector<OptionColumn> kKeyTable = {{"FLASHBASIS", {"Equation", "Procedure"}},
                                             {"PROPMODE", {"Rigorous", "Local"}},
                                             {"POLYMERPROP", {"No", "Yes"}},
                                             {"EFFTYPE", {"Vaporization"}},
                                             {"PROPDAMPING", {"On"}},
                                             {"LLSTABILITYCHECK", {"On", "Off"}},
                                             {"KEYCOMPS", {"", "A\"B\""}}};

// The own equation count of one row for n components: equation basis,
// rigorous, with the key-component call 5n + 23, without it 5n + 22;
// local 5n + 23; the smoothed basis one fewer; a procedure basis 5n + 20;
// any other basis 2n + 14. The entropy form: 4, 4, 7, 4 and 4 more.
int OwnCount(const OptionRow& row, int n, bool entropy) {
  const char* basis = row[0];
  const int extra = entropy ? 4 : 0;
  if (Same(basis, "Equation") || Same(basis, "SmoothEquation")) {
    const int smoothed = Same(basis, "Equation") ? 0 : 1;
    if (Same(row[1], "Rigorous")) {
      const bool keyCall = Same(row[2], "No") && Same(row[5], "On");
      return 5 * n + (keyCall ? 23 : 22) - smoothed + extra;
    }
    return 5 * n + 23 - smoothed + (entropy ? 7 : 0);
  }
  for (const char* flash : {"Procedure", "ProcedurePH", "ProcedurePV", "ProcedureTV"})
    if (Same(basis, flash)) return 5 * n + 20 + extra;
  return 2 * n + 14 + extra;
}

template <class Flash>
void EveryRow(const Flash3Table& sites, bool entropy) {
  Seen seen;
  const CountFormula count = [entropy](const OptionRow& row, int n) {
    return OwnCount(row, n, entropy);
  };
  EveryOptionRow<Flash>(kTable, count, seen);
  EveryOptionRow<Flash>(kKeyTable, count, seen);
  ExpectEverySite(sites, seen);
}

TEST_F(FlashTest, Flash3ViewsAgreeOverTheOptionTable) {
  EveryRow<QZ_PROPS_FLASH3>(qz::flash::kFlash3Sites, false);
}
TEST_F(FlashTest, Flash3EntrViewsAgreeOverTheOptionTable) {
  EveryRow<QZ_PROPS_FLASH3_ENTR>(qz::flash::kFlash3EntrSites, true);
}

// Each form's statement count, and the statements that carry the
// documented generated labels.
TEST_F(FlashTest, Flash3StatementCountsAndGeneratedLabels) {
  const struct {
    const char* form;
    const Flash3Table& sites;
    int statements;
    std::vector<int> unlabelled;
  } forms[] = {{"FLASH3",
                qz::flash::kFlash3Sites,
                92,
                {16, 17, 35, 36, 37, 38, 39, 40, 43, 44, 83, 84, 85, 86}},
               {"FLASH3_ENTR",
                qz::flash::kFlash3EntrSites,
                109,
                {17, 18, 39, 40, 41, 42, 43, 44, 45, 46, 49, 50, 97, 98, 99, 100, 101, 102}}};
  for (const auto& f : forms) {
    SCOPED_TRACE(f.form);
    ExpectStatementsAndGeneratedLabels(f.sites, f.statements, f.unlabelled);
  }
}

}  // namespace
}  // namespace flash3_views_test
}  // namespace flash_test
