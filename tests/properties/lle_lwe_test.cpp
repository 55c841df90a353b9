// The liquid-liquid and liquid-water equilibria and their external-variable
// forms: the members each registers and the assignments of one run against
// the texts written by hand from their tables
// (tests/data/expected/props_lle/, props_lwe/); the key-component texts
// over their own index set; the external forms' refusal of a holder that
// lacks a component or is not there; pattern runs under failing
// allocations; the sums of the phase compositions.
#include <gtest/gtest.h>
#include <strings.h>

#include <cmath>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/expected_texts.h"
#include "common/type_table.h"
#include "flash_fixture.h"
#include "zebexp/alloc.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/log.h"

namespace flash_test {
namespace lle_lwe_test {
namespace {

using qztest::ExpectedCase;

// The names a set option's text lists, one word each.
std::vector<std::string> Names(std::istringstream& words) {
  std::vector<std::string> names;
  for (std::string name; words >> name;) names.push_back(name);
  return names;
}

void SetNames(QZ_VarParam& set, const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\"";
  set.SetCurrentValue(QZ_StrSetValue(text.c_str()));
}

template <class Model>
void Check(const ExpectedCase& c) {
  const Given given = ReadGiven(c);
  Driven<Model> d(given.Components());
  for (const auto& [name, text] : given.options) {
    // A set option takes the names its text lists.
    if (auto* set = dynamic_cast<QZ_STRINGSET*>(d.flash().FindProperty(name.c_str()))) {
      std::istringstream words(text);
      SetNames(*set, Names(words));
    } else {
      ASSERT_TRUE(d.Option(name.c_str(), text.c_str())) << c.where << ": no option " << name;
    }
  }
  EXPECT_GE(d.Assign(), 0);
  ExpectAsWrittenByHand(d, c);
}

class LiquidTexts : public FlashTest, public ::testing::WithParamInterface<ExpectedCase> {};

TEST_P(LiquidTexts, AsWrittenByHand) {
  const ExpectedCase& c = GetParam();
  for (const std::string& error : c.errors) ADD_FAILURE() << error;
  const bool known =
      qztest::ForTypeNamed<QZ_PROPS_LLE, QZ_PROPS_LLE_EXT, QZ_PROPS_LWE, QZ_PROPS_LWE_EXT>(
          c.type, [&](auto* type) { Check<std::remove_pointer_t<decltype(type)>>(c); });
  if (!known) ADD_FAILURE() << c.where << ": no such sub-model " << c.type;
}

std::vector<ExpectedCase> AllCases() {
  std::vector<ExpectedCase> cases =
      qztest::ReadExpectedCases(QZ_TEST_DATA_DIR "/expected/props_lle");
  for (ExpectedCase& c : qztest::ReadExpectedCases(QZ_TEST_DATA_DIR "/expected/props_lwe"))
    cases.push_back(std::move(c));
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Data, LiquidTexts, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<ExpectedCase>& info) {
                           return qztest::CaseName(info.param);
                         });

bool Same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The liquid-liquid equilibrium's options in two tables, to keep the rows
// few: the branch options with a correlation and a property source of the
// K-values on the mole basis, and the bases with every source (the text
// "Property method" and one outside the list among them). Own equations (2 + b) n + 15 + l with the
// smoothed factors, one more with the phase-factor calls; b = 1 for the
// three bases, l = 1 when the local parameters are called (local mode, or
// rigorous without polymer and with the stability check on).
const std::vector<OptionColumn> kLleBranches = {
    {"FLASHBASIS", {"Equation", "smoothequation"}},
    {"PROPMODE", {"Rigorous", "Local"}},
    {"POLYMERPROP", {"No", "Yes"}},
    {"LLSTABILITYCHECK", {"On", "Off"}},
    {"KLLSPEC", {"KLL correlation", "Property method, rigorous"}}};
const std::vector<OptionColumn> kLleBases = {
    {"FLASHBASIS", {"Procedure"}},
    {"PROPMODE", {"Rigorous", "Local"}},
    {"KLLSPEC", {"KLL correlation", "Property method", "Property method, rigorous", "Bogus"}},
    {"KLLBASIS", {"Mole", "Mass", "StdVol", "Bogus"}}};

int LleCount(bool smooth, bool rigorous, bool plain, bool check, bool basis, int n) {
  const int local = !rigorous || (plain && check) ? 1 : 0;
  return (2 + (basis ? 1 : 0)) * n + 15 + (smooth ? 0 : 1) + local;
}

template <class Model>
void EveryLleRow() {
  Seen seen;
  EveryOptionRow<Model>(
      kLleBranches,
      [](const OptionRow& row, int n) {
        return LleCount(Same(row[0], "SmoothEquation"), Same(row[1], "Rigorous"),
                        Same(row[2], "No"), Same(row[3], "On"), true, n);
      },
      seen);
  // The type's defaults: POLYMERPROP "No" after the assignments, the
  // stability check "On" from its global.
  EveryOptionRow<Model>(
      kLleBases,
      [](const OptionRow& row, int n) {
        const bool basis = Same(row[3], "Mole") || Same(row[3], "Mass") || Same(row[3], "StdVol");
        return LleCount(Same(row[0], "SmoothEquation"), Same(row[1], "Rigorous"), true, true, basis,
                        n);
      },
      seen);
  for (const char* name : {"Equilibrium1", "QZ_Eqn14", "QZ_Eqn15", "QZ_Eqn26", "QZ_Eqn30",
                           "Poly_kllvalues", "Loc_lle_par", "Loc_kllvalues", "Rig_kllvalues"}) {
    bool found = false;
    for (const auto& [seenName, key] : seen) found = found || seenName == name;
    EXPECT_TRUE(found) << name;
  }
}

TEST_F(FlashTest, LleViewsAgreeOverTheOptionTables) { EveryLleRow<QZ_PROPS_LLE>(); }
// The external form differs in its access to the holder's members only,
// which every branch shows.
TEST_F(FlashTest, LleExtViewsAgreeOverTheBranchTable) {
  Seen seen;
  EveryOptionRow<QZ_PROPS_LLE_EXT>(
      kLleBranches,
      [](const OptionRow& row, int n) {
        return LleCount(Same(row[0], "SmoothEquation"), Same(row[1], "Rigorous"),
                        Same(row[2], "No"), Same(row[3], "On"), true, n);
      },
      seen);
  EXPECT_EQ(seen.count({"Loc_lle_par", 127526520}), 1u);
  EXPECT_EQ(seen.count({"Loc_lle_par", 127523768}), 1u);
}

// The liquid-water equilibrium's option table, the water named by a
// component of the list (B for n = 3) or by none; own equations 2n + 14
// with the smoothed factors in rigorous mode, one more for the phase-factor
// calls, one more for local mode, whether or not the water is in the list.
const std::vector<OptionColumn> kLweTable = {
    {"FLASHBASIS", {"Equation", "SmoothEquation", "smoothequation", "Procedure"}},
    {"PROPMODE", {"Rigorous", "Local"}},
    {"POLYMERPROP", {"No", "Yes"}},
    {"WATERID", {"B", "Water"}}};

int LweCount(const OptionRow& row, int n) {
  return 2 * n + 14 + (Same(row[0], "SmoothEquation") ? 0 : 1) + (Same(row[1], "Rigorous") ? 0 : 1);
}

TEST_F(FlashTest, LweViewsAgreeOverTheOptionTable) {
  Seen seen;
  EveryOptionRow<QZ_PROPS_LWE>(kLweTable, LweCount, seen);
  for (const char* name : {"QZ_Eqn1", "Equilibrium1", "FW_constraint", "QZ_Eqn21", "QZ_Eqn22",
                           "QZ_Eqn23", "Loc_lwe_par", "Loc_klwvalues"}) {
    bool found = false;
    for (const auto& [seenName, key] : seen) found = found || seenName == name;
    EXPECT_TRUE(found) << name;
  }
}
TEST_F(FlashTest, LweExtViewsAgreeOverTheOptionTable) {
  Seen seen;
  EveryOptionRow<QZ_PROPS_LWE_EXT>(kLweTable, LweCount, seen);
  EXPECT_EQ(seen.count({"Loc_lwe_par", 127507832}), 1u);
}

// The index set of the key-component texts is "0" and the key components,
// in both passes; the texts array has exactly those elements, each key
// named after itself and "0" left at its default; the local parameters
// take them in both views alike.
TEST_F(FlashTest, KeyComponentTextsOverTheirOwnIndexSet) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "external form" : "own form");
    auto run = [](auto& model) {
      SetNames(model.KEYCOMPS, {"B", "A"});
      const std::size_t from = qztest::Mark();
      model.ExecuteAssignments(1, 0);
      int inits = 0;
      const auto& calls = zebexp::CallLog::Get().Calls();
      for (std::size_t i = from; i < calls.size(); ++i)
        if (calls[i].op == "InitialiseInternalIndexSet") ++inits;
      EXPECT_EQ(inits, 2);
      std::string members;
      for (QZ_StringSetIter m(model.QZ_KEYCOMPSA_SET1.v()); m.More(); m.Next())
        members += std::string(m.v()) + " ";
      EXPECT_EQ(members, "0 B A ");
      ASSERT_NE(model.KEYCOMPSA.FindElement("0"), nullptr);
      for (const char* key : {"A", "B"}) {
        ASSERT_NE(model.KEYCOMPSA.FindElement(key), nullptr) << key;
        EXPECT_STREQ(static_cast<const char*>(model.KEYCOMPSA.FindElement(key)->v()), key);
      }
      EXPECT_EQ(model.KEYCOMPSA.FindElement("C"), nullptr);
      // The local parameters take the three texts; both views agree.
      SetText(model.PROPMODE, "Local");
      const zebexp::ConsistencyReport report = zebexp::CheckConsistency(model, 0);
      EXPECT_TRUE(report.ok()) << report.Text();
      EXPECT_EQ(model.m_ownEquationCount, 3 * 3 + 16 + 1);
    };
    if (held) {
      Driven<QZ_PROPS_LLE_EXT> d({"A", "B", "C"});
      run(d.flash());
    } else {
      Driven<QZ_PROPS_LLE> d({"A", "B", "C"});
      run(d.flash());
    }
  }
}

// A holder whose X1 and X2 lack the sub-model's third component: the
// assignments are refused with nothing assigned and the sums are NaN; a
// complete holder goes through.
TEST_F(FlashTest, ExternalFormsRefuseAHolderWithoutAComponent) {
  const std::vector<const char*> holderList = {"A", "B"};
  {
    Driven<QZ_PROPS_LLE_EXT> d({"A", "B", "C"}, &holderList);
    EXPECT_EQ(d.Assign(), qz::kUnboundReference);
    EXPECT_TRUE(zebexp::AssignmentLog::Get().Records().empty());
    EXPECT_TRUE(std::isnan(d.flash().Sigma127995352()));
    QZ_StringSetIter unused(d.flash().ComponentList.v());
    EXPECT_TRUE(std::isnan(d.flash().Sigma126967752(unused)));
  }
  {
    Driven<QZ_PROPS_LWE_EXT> d({"A", "B", "C"}, &holderList);
    EXPECT_EQ(d.Assign(), qz::kUnboundReference);
    EXPECT_TRUE(zebexp::AssignmentLog::Get().Records().empty());
    EXPECT_TRUE(std::isnan(d.flash().Sigma127960280()));
  }
  Driven<QZ_PROPS_LWE_EXT> complete({"A", "B", "C"});
  EXPECT_GE(complete.Assign(), 0);
  EXPECT_FALSE(zebexp::AssignmentLog::Get().Records().empty());
}

// Unbound: each external form alone, its eight references bound to
// nothing. A holder whose X1 and X2 lack the third component: assignments,
// set-up and pattern refused alike, one message each, nothing registered;
// once the holder has it, all goes through with the default options'
// count (LLE: Mole basis, stability check on; LWE: phase-factor calls).
TEST_F(FlashTest, ExternalFormsRefuseWhatTheyCannotReach) {
  {
    SCOPED_TRACE("PROPS_LLE_EXT");
    ExpectRefusalsUntilTheHolderHasC<QZ_PROPS_LLE_EXT>(8, (2 + 1) * 3 + 16 + 1);
  }
  {
    SCOPED_TRACE("PROPS_LWE_EXT");
    ExpectRefusalsUntilTheHolderHasC<QZ_PROPS_LWE_EXT>(8, 2 * 3 + 15);
  }
}

// Every allocation of a pattern run failing in turn, over option sets that
// between them reach every kind of call site (LLE's key-component argument
// with a key component set): the run ends with std::bad_alloc, no call
// without its adapter, nothing leaked.
template <class Model>
void SweepTwoLiquids(const std::vector<std::vector<std::pair<const char*, const char*>>>& rows) {
  zebexp::CallLog::Get().SetEnabled(false);
  for (const auto& row : rows) {
    std::string trace;
    for (const auto& [option, text] : row) trace += std::string(option) + " " + text + "; ";
    SCOPED_TRACE(trace);
    const std::size_t blocks = zebexp::LiveBlocks();
    {
      Driven<Model> d({"A", "B", "Water"});
      for (const auto& [option, text] : row) ASSERT_TRUE(d.Option(option, text)) << option;
      ASSERT_GE(d.Assign(), 0);
      ASSERT_GE(d.flash().SetUpEquations(), 0);
      EXPECT_GT(PatternRunsUnderEachAllocationFailure(d.flash()), 10);
    }
    EXPECT_EQ(zebexp::LiveBlocks(), blocks);
  }
}

TEST_F(FlashTest, TwoLiquidPatternRunsSurviveEachAllocationFailure) {
  SweepTwoLiquids<QZ_PROPS_LLE>({{{"KEYCOMPS", "A\""}},
                                 {{"FLASHBASIS", "SmoothEquation"},
                                  {"PROPMODE", "Local"},
                                  {"KEYCOMPS", "A\""},
                                  {"KLLBASIS", "Mass"}},
                                 {{"POLYMERPROP", "Yes"}, {"KLLSPEC", "KLL correlation"}}});
  SweepTwoLiquids<QZ_PROPS_LWE>(
      {{}, {{"FLASHBASIS", "SmoothEquation"}, {"PROPMODE", "Local"}}, {{"POLYMERPROP", "Yes"}}});
}

// The sums: plain and weighted, over the own list in list order.
TEST_F(FlashTest, SumsOfTheLiquidCompositions) {
  Driven<QZ_PROPS_LLE> d({"A", "B"});
  QZ_PROPS_LLE& m = d.flash();
  auto set = [](auto& array, const char* c, double v) {
    array.FindElement(c)->SetCurrentValue(YWValue(v));
  };
  set(m.X1, "A", 0.25), set(m.X1, "B", 0.75);
  set(m.X2, "A", 0.5), set(m.X2, "B", 0.125);
  set(m.MWC, "A", 2.0), set(m.MWC, "B", 4.0);
  set(m.VLSTDC, "A", 8.0), set(m.VLSTDC, "B", 0.0);
  EXPECT_DOUBLE_EQ(m.SigmaX1(), 1.0);
  EXPECT_DOUBLE_EQ(m.SigmaX2(), 0.625);
  EXPECT_DOUBLE_EQ(m.SigmaX1MWC(), 3.5);
  EXPECT_DOUBLE_EQ(m.SigmaX2MWC(), 1.5);
  EXPECT_DOUBLE_EQ(m.SigmaX1VLSTDC(), 2.0);
  EXPECT_DOUBLE_EQ(m.SigmaX2VLSTDC(), 4.0);

  Driven<QZ_PROPS_LLE_EXT> held({"A", "B"});
  set(held.holder().X2, "A", 0.5), set(held.holder().X2, "B", 0.125);
  set(held.flash().MWC, "A", 2.0), set(held.flash().MWC, "B", 4.0);
  QZ_StringSetIter unused(held.flash().ComponentList.v());
  EXPECT_DOUBLE_EQ(held.flash().Sigma126968392(unused), 1.5);
  EXPECT_DOUBLE_EQ(held.flash().Sigma127931032(), 0.625);

  Driven<QZ_PROPS_LWE> lwe({"A", "B"});
  set(lwe.flash().X2, "A", 0.5), set(lwe.flash().X2, "B", 0.125);
  EXPECT_DOUBLE_EQ(lwe.flash().Sigma127821352(), 0.625);
}

}  // namespace
}  // namespace lle_lwe_test
}  // namespace flash_test
