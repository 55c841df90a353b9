// The two-phase flash and its two forms over every row of the option table:
// both equation views agree, the own equation count follows the Parts'
// formula, every call is built with its declaration's mode, and every
// statement of each form's table is registered in some row under its name
// and key. Also the numbering of the tables themselves.
#include <gtest/gtest.h>
#include <strings.h>

#include <set>
#include <string>
#include <utility>

#include "flash_fixture.h"
#include "procedures/procedure_table.h"
#include "properties/flash2_sites.h"
#include "zebexp/consistency.h"
#include "zebexp/equations.h"
#include "zebexp/log.h"
#include "zebexp/procedures.h"

namespace flash_test {
namespace {

using qz::flash::Flash2Table;

bool Same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The own equation count of one row, as the Parts give it for n components:
// equation basis, rigorous, no polymer 2n + 14, polymer 3n + 14; local
// 3n + 15; the smoothed basis one fewer; a procedure basis 3n + 14; any
// other basis n + 10. The entropy form: 2 more (equation basis, rigorous),
// 5 more (local), 3 more (every procedure branch).
int OwnCount(const Options& o, int n, bool entropy) {
  if (Same(o.basis, "Equation") || Same(o.basis, "SmoothEquation")) {
    const int smoothed = Same(o.basis, "Equation") ? 0 : 1;
    if (Same(o.propmode, "Rigorous"))
      return (Same(o.polymer, "No") ? 2 * n + 14 : 3 * n + 14) - smoothed + (entropy ? 2 : 0);
    return 3 * n + 15 - smoothed + (entropy ? 5 : 0);
  }
  for (const char* flash : {"Procedure", "ProcedurePH", "ProcedurePV", "ProcedureTV"})
    if (Same(o.basis, flash)) return 3 * n + 14 + (entropy ? 3 : 0);
  return n + 10 + (entropy ? 3 : 0);
}

const char* const kBases[] = {"Equation",    "SmoothEquation", "Procedure",      "ProcedurePH",
                              "ProcedurePV", "ProcedureTV",    "smoothequation", "Bogus"};
const char* const kPropModes[] = {"Rigorous", "Local"};
const char* const kPolymer[] = {"No", "Yes"};
const char* const kEfficiency[] = {"Vaporization", "Murphree"};
const char* const kDamping[] = {"Off", "On"};

// A statement as registered: its name and key (0 for a token equation).
using Seen = std::set<std::pair<std::string, int>>;

const qz::ProcedureRow* Declaration(const QZ_ProcedureType& procedure) {
  for (const qz::ProcedureRow& row : qz::kProcedureRows)
    if (std::string(row.entry) == procedure.ProcedureName() &&
        std::string(row.library) == procedure.DLLName())
      return &row;
  return nullptr;
}

template <class Flash>
void EveryRow(const Flash2Table& sites, bool entropy) {
  zebexp::CallLog::Get().SetEnabled(false);  // many calls, none read (the fixture turns it on)
  Seen seen;
  for (int n : {0, 1, 3}) {
    const std::vector<const char*> all = {"A", "B", "C"};
    const std::vector<const char*> components(all.begin(), all.begin() + n);
    for (bool segmented : {false, true}) {
      Driven<Flash> d(components);
      ASSERT_GE(d.Assign(), 0);
      if (segmented) d.Segments({"S1", "S2"});
      for (const char* basis : kBases)
        for (const char* propmode : kPropModes)
          for (const char* polymer : kPolymer)
            for (const char* efftype : kEfficiency)
              for (const char* damping : kDamping) {
                const Options o{basis, propmode, polymer, efftype, damping};
                SCOPED_TRACE(std::to_string(n) + " components, " + basis + ", " + propmode + ", " +
                             polymer + ", " + efftype + ", " + damping +
                             (segmented ? ", 2 segments" : ""));
                d.Set(o);
                const zebexp::ConsistencyReport report = zebexp::CheckConsistency(d.flash(), 0);
                ASSERT_TRUE(report.ok()) << report.Text();
                EXPECT_EQ(d.flash().m_ownEquationCount, OwnCount(o, n, entropy));
                EXPECT_EQ(report.equations, OwnCount(o, n, entropy));
                const zebexp::EquationRecord record(d.flash());
                for (int i = 0; i < record.EquationCount(); ++i) {
                  const QZ_EquationType* e = record.Equation(i);
                  const auto* call = dynamic_cast<const QZ_ProcedureEquationType*>(e);
                  seen.insert({e->Name(), call != nullptr ? call->Key() : 0});
                  if (call == nullptr) continue;
                  const qz::ProcedureRow* row = Declaration(*call->Procedure());
                  ASSERT_NE(row, nullptr) << e->Name();
                  EXPECT_EQ(call->Procedure()->Mode(), row->mode) << e->Name();
                }
              }
    }
  }
  // Every statement of the form's table, somewhere, under its name and key.
  for (const auto& row : sites) {
    if (row.site.number == 0) continue;
    const std::string name =
        row.site.label != nullptr ? row.site.label : "QZ_Eqn" + std::to_string(row.site.number);
    EXPECT_EQ(seen.count({name, row.site.key}), 1u)
        << "statement " << row.site.number << " " << name << " key " << row.site.key;
  }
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

// Each statement's number is its place among its form's statements in
// source order (so "QZ_Eqn20" to "QZ_Eqn22" of the flash, "QZ_Eqn22" to
// "QZ_Eqn25" of the entropy form), and the unlabelled ones are exactly
// those.
TEST_F(FlashTest, StatementNumbersArePlacesInSourceOrder) {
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
    int place = 0;
    std::vector<int> unlabelled;
    for (const auto& row : f.sites) {
      if (row.site.number == 0) continue;
      EXPECT_EQ(row.site.number, ++place) << (row.site.label ? row.site.label : "(numbered)");
      if (row.site.label == nullptr) unlabelled.push_back(row.site.number);
    }
    EXPECT_EQ(place, f.statements);
    EXPECT_EQ(unlabelled, f.unlabelled);
  }
}

}  // namespace
}  // namespace flash_test
