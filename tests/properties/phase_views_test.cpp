// The single-phase and point models over every row of their option tables:
// both equation views agree, every call is built with its declaration's
// mode, and the own equation count is the one the models' tables give.
#include <gtest/gtest.h>
#include <strings.h>

#include <string>

#include "flash_fixture.h"

namespace flash_test {
namespace phase_views_test {
namespace {

bool Same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }
bool RigorousRow(const OptionRow& row) { return Same(row[0], "Rigorous"); }

// PROPMODE × POLYMERPROP, the texts that test both comparisons.
const std::vector<OptionColumn> kModes = {{"PROPMODE", {"Rigorous", "rigorous", "Local", ""}},
                                          {"POLYMERPROP", {"No", "yes", "Maybe"}}};

template <class Model>
void Every(const std::vector<OptionColumn>& table, const CountFormula& count) {
  Seen seen;
  EveryOptionRow<Model>(table, count, seen);
}

TEST_F(FlashTest, VapourAndLiquidViewsAgreeOverTheOptionTable) {
  // Vapour: 2 calls and the molecular weight, 3 local calls and it; its
  // entropy form one more call rigorous, two local.
  Every<QZ_PROPS_VAPOR>(kModes, [](const OptionRow& r, int) { return RigorousRow(r) ? 3 : 4; });
  Every<QZ_PROPS_VAP_ENTR>(kModes, [](const OptionRow& r, int) { return RigorousRow(r) ? 4 : 6; });
  // Liquid: 3 calls and the density relation, 4 local calls and it; the
  // entropy form one and two more.
  Every<QZ_PROPS_LIQUID>(kModes, [](const OptionRow& r, int) { return RigorousRow(r) ? 4 : 5; });
  Every<QZ_PROPS_LIQUID_EXT>(kModes,
                             [](const OptionRow& r, int) { return RigorousRow(r) ? 4 : 5; });
  Every<QZ_PROPS_LIQ_ENTR>(kModes, [](const OptionRow& r, int) { return RigorousRow(r) ? 5 : 7; });
  // The solid tests no option.
  Every<QZ_PROPS_SOLID>({kModes[0]}, [](const OptionRow&, int) { return 3; });
}

TEST_F(FlashTest, MixtureEntropyViewsAgreeOverThePhaseSplits) {
  const std::vector<OptionColumn> table = {
      {"PROPMODE", {"Rigorous", "rigorous", "Local", ""}},
      {"VALIDPHASES",
       {"Vapor-Only", "Liquid-Only", "Vapor-Liquid", "Vapor-Liquid-FreeWater",
        "Vapor-Liquid-Liquid", "vapor-liquid", "Vapor-Liquid ", ""}}};
  Every<QZ_PROPS_ENTR>(table, [](const OptionRow& r, int) {
    const bool rigorous = RigorousRow(r);
    const char* split = r[1];
    if (Same(split, "Vapor-Only") || Same(split, "Liquid-Only")) return rigorous ? 1 : 2;
    if (Same(split, "Vapor-Liquid")) return rigorous ? 3 : 5;
    if (Same(split, "Vapor-Liquid-FreeWater") || Same(split, "Vapor-Liquid-Liquid"))
      return rigorous ? 4 : 7;
    return 0;
  });
}

TEST_F(FlashTest, BubbleAndDewPointViewsAgreeOverTheModes) {
  const std::vector<OptionColumn> table = {{"PROPMODE", {"Rigorous", "rigorous", "Local", ""}}};
  const CountFormula count = [](const OptionRow& r, int n) {
    return 2 * n + (RigorousRow(r) ? 8 : 9);
  };
  Every<QZ_PROPS_BUB2>(table, count);
  Every<QZ_PROPS_DEW2>(table, count);
}

}  // namespace
}  // namespace phase_views_test
}  // namespace flash_test
