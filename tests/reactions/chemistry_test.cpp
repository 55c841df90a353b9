// The chemistry structure's derived members on a small fixture: a salt
// reaction and a dissociation reaction over four components, written by
// hand from the structure's rules (coefficients of absolute value 1 and 2,
// the salt reaction leaving out "Salt" and "Dis" components, GENARRAY and
// RXNSET following membership of REAC and PROD only); the tolerances
// derived from XTOL, and XTOL 0, which would give non-finite values.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/expected_texts.h"
#include "common/host_balance.h"
#include "common/host_view.h"
#include "frame/container_ops.h"
#include "reactions/reaction_types.h"
#include "zebexp/log.h"
#include "zebexp/simulation.h"
#include "zebexp/values.h"

namespace chemistry_test {
namespace {

using ChemistryTest = qztest::HostBalancedTest;

std::vector<std::string> Names(const YWValue& set) {
  std::vector<std::string> out;
  for (int i = 0; i < set.SetSize(); ++i)
    out.push_back(set.ValueType() == YWValue::kIntSet ? std::to_string(set.Integer(i))
                                                      : set.String(i));
  return out;
}

void SetReal(QZ_REALPARAMETER* p, double v) {
  ASSERT_NE(p, nullptr);
  p->SetCurrentValue(YWValue(v));
}
void SetText(QZ_VarParam* p, const char* text) {
  ASSERT_NE(p, nullptr);
  p->SetCurrentValue(YWValue(text));
}
void SetNames(QZ_STRINGSET* s, const char* quoted) {
  ASSERT_NE(s, nullptr);
  s->SetCurrentValue(QZ_StrSetValue(quoted));
}

// Components A ("Salt"), B ("Ion"), C ("Dis"), D ("VLE").
//   1 (type "salt"): A + 2 C -> 2 B; A and C are left out of R1 and R2.
//   2 (type "Dis"):  C + 1.5 D + X -> 2 B + A (coefficient -1 for A);
//                    X lies outside the component list, D's 1.5 enters no set.
class Fixture {
 public:
  Fixture() {
    qztest::SetComponents(chem.ComponentList, {"A", "B", "C", "D"});
    chem.NRXN.SetCurrentValue(QZ_IntSetValue(1, 2));
    chem.SetDims();
    SetText(chem.CTYPE.FindElement("A"), "Salt");
    SetText(chem.CTYPE.FindElement("B"), "Ion");
    SetText(chem.CTYPE.FindElement("C"), "Dis");
    SetText(chem.RXN_TYPE.FindElement(1), "salt");
    SetText(chem.RXN_TYPE.FindElement(2), "Dis");
    SetNames(chem.REAC.FindElement(1), "A\"C\"");
    SetNames(chem.PROD.FindElement(1), "B\"");
    SetNames(chem.REAC.FindElement(2), "C\"D\"X\"");
    SetNames(chem.PROD.FindElement(2), "B\"A\"");
    SetReal(chem.STOIC.FindElement(1, "A"), -1.0);
    SetReal(chem.STOIC.FindElement(1, "C"), -2.0);
    SetReal(chem.STOIC.FindElement(1, "B"), 2.0);
    SetReal(chem.STOIC.FindElement(2, "C"), -1.0);
    SetReal(chem.STOIC.FindElement(2, "D"), -1.5);
    SetReal(chem.STOIC.FindElement(2, "B"), 2.0);
    SetReal(chem.STOIC.FindElement(2, "A"), -1.0);
  }
  QZ_CHEMISTRY chem{true, nullptr};
};

TEST_F(ChemistryTest, DerivedSetsFollowCoefficientsTypesAndMembership) {
  Fixture f;
  QZ_CHEMISTRY& c = f.chem;
  ASSERT_GE(c.ExecuteAssignments(1, 0), 0);
  using V = std::vector<std::string>;
  const struct {
    qz::Array_I<QZ_STRINGSET>& set;
    int reaction;
    V expected;
  } sets[] = {
      {c.R1, 1, {}},    {c.R2, 1, {}}, {c.P1, 1, {}},    {c.P2, 1, {"B"}},
      {c.R1, 2, {"C"}}, {c.R2, 2, {}}, {c.P1, 2, {"A"}}, {c.P2, 2, {"B"}},
  };
  for (const auto& s : sets) {
    const QZ_STRINGSET* set = s.set.FindElement(s.reaction);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Names(set->v()), s.expected) << "reaction " << s.reaction;
  }
  const struct {
    const char* component;
    int gen1, gen2;
    V rxnset;
  } members[] = {
      {"A", 1, 2, {"1", "2"}},
      {"B", 1, 2, {"1", "2"}},
      {"C", 1, 2, {"1", "2"}},
      {"D", 0, 2, {"2"}},
  };
  for (const auto& m : members) {
    EXPECT_EQ(c.GENARRAY.FindElement(1, m.component)->v(), m.gen1) << m.component;
    EXPECT_EQ(c.GENARRAY.FindElement(2, m.component)->v(), m.gen2) << m.component;
    EXPECT_EQ(Names(c.RXNSET.FindElement(m.component)->v()), m.rxnset) << m.component;
  }
  // The per-element form: assigned only where the component qualifies.
  EXPECT_STREQ(c.P2ARRAY.FindElement(1, "B")->v(), "B");
  EXPECT_STREQ(c.R1ARRAY.FindElement(1, "A")->v(), "");
  EXPECT_STREQ(c.R2ARRAY.FindElement(1, "C")->v(), "");
  EXPECT_STREQ(c.R1ARRAY.FindElement(2, "D")->v(), "");
  EXPECT_STREQ(c.METHOD.v(), "NoLog");
}

// Without reactions no per-reaction element exists and every RXNSET is
// empty; the shared set-union results do not carry one chemistry's sets
// into another's.
TEST_F(ChemistryTest, NoReactionsGiveEmptySetsAfterAnotherChemistry) {
  Fixture f;
  ASSERT_GE(f.chem.ExecuteAssignments(1, 0), 0);
  QZ_CHEMISTRY empty(true, nullptr);
  qztest::SetComponents(empty.ComponentList, {"A", "B"});
  empty.SetDims();
  ASSERT_GE(empty.ExecuteAssignments(1, 0), 0);
  EXPECT_EQ(empty.R1.FindElement(1), nullptr);
  EXPECT_TRUE(Names(empty.RXNSET.FindElement("A")->v()).empty());
  EXPECT_TRUE(Names(empty.RXNSET.FindElement("B")->v()).empty());
}

// XTOL2, ALOG and DLOG follow XTOL; XTOL 0 leaves ALOG and DLOG as they
// were (ln 0 and 1/0 are not finite) and the log names their assignments.
TEST_F(ChemistryTest, TolerancesFollowXtolAndNeverTakeANonFiniteValue) {
  QZ_CHEMISTRY c(true, nullptr);
  c.SetDims();
  ASSERT_GE(c.ExecuteAssignments(1, 0), 0);
  EXPECT_DOUBLE_EQ(c.XTOL2.v(), 1e-60);
  EXPECT_NEAR(c.ALOG.v(), -69.07755278982137, 1e-12);
  EXPECT_DOUBLE_EQ(c.DLOG.v(), 1e30);

  c.XTOL.SetCurrentValue(YWValue(1e-4));
  ASSERT_GE(c.ExecuteAssignments(1, 0), 0);
  EXPECT_DOUBLE_EQ(c.XTOL2.v(), 1e-8);
  EXPECT_NEAR(c.ALOG.v(), -9.210340371976182, 1e-12);
  EXPECT_DOUBLE_EQ(c.DLOG.v(), 1e4);

  const std::size_t mark = qztest::Mark();
  c.XTOL.SetCurrentValue(YWValue(0.0));
  ASSERT_GE(c.ExecuteAssignments(1, 0), 0);
  EXPECT_EQ(c.XTOL2.v(), 0.0);
  EXPECT_NEAR(c.ALOG.v(), -9.210340371976182, 1e-12);
  EXPECT_DOUBLE_EQ(c.DLOG.v(), 1e4);
  int messages = 0;
  const auto& calls = zebexp::CallLog::Get().Calls();
  for (std::size_t i = mark; i < calls.size(); ++i)
    if (calls[i].op == "Message" && calls[i].text.find("skipped") != std::string::npos) ++messages;
  EXPECT_EQ(messages, 2);
  EXPECT_TRUE(qztest::Logged(mark, c, "assignment 13 skipped: its value is not finite"));
  EXPECT_TRUE(qztest::Logged(mark, c, "assignment 14 skipped: its value is not finite"));
}

// The members and the assignments of one run, against the texts written
// by hand (tests/data/expected/reactions_chemistry/).
class ChemistryTexts : public qztest::HostBalancedTest,
                       public ::testing::WithParamInterface<qztest::ExpectedCase> {};

TEST_P(ChemistryTexts, AsWrittenByHand) {
  const qztest::ExpectedCase& c = GetParam();
  for (const std::string& error : c.errors) ADD_FAILURE() << error;
  QZ_CHEMISTRY chem(true, nullptr);
  std::vector<std::string> names;
  for (const std::string& line : c.given) {
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    ASSERT_EQ(keyword, "components") << c.where << ": " << line;
    for (std::string name; words >> name;) names.push_back(name);
  }
  std::vector<const char*> list;
  for (const std::string& name : names) list.push_back(name.c_str());
  chem.ComponentList.SetComponents(list.data(), static_cast<int>(list.size()));
  EXPECT_EQ(qztest::Members(chem), c.members) << c.where;
  zebexp::Simulation simulation;
  EXPECT_GE(qztest::Drive(simulation, chem), 0) << c.where;
  EXPECT_EQ(qztest::Assigned(chem), c.assignments) << c.where;
}

INSTANTIATE_TEST_SUITE_P(Data, ChemistryTexts,
                         ::testing::ValuesIn(qztest::ReadExpectedCases(
                             QZ_TEST_DATA_DIR "/expected/reactions_chemistry")),
                         [](const ::testing::TestParamInfo<qztest::ExpectedCase>& info) {
                           return qztest::CaseName(info.param);
                         });

}  // namespace
}  // namespace chemistry_test
