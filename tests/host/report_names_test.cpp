// The name lists of the degrees-of-freedom check (zebexp::NameList): names
// read back exactly as they were added, whatever their bytes; copies share
// one store that outlives the list it came from; the reports of a
// problem's solutions share the check its kept system made.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "catalog/container_types.h"
#include "common/generic_problem.h"
#include "common/host_balance.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

extern "C" QZ_ModelType* WORKSTREAMFactory();

namespace report_names_test {
namespace {

using Names = std::vector<std::string>;
using zebexp::NameList;

TEST(NameList, ReadsBackTheNamesItWasBuiltFrom) {
  const Names cases[] = {
      {},
      {""},
      {"S1.W"},
      {"S1.W", "", "S1.IN_WS.W", "S1.OUT_WS.W = S2.IN_WS.W"},
      // A zero byte inside a name, quotes, and text that is not ASCII.
      {std::string("A\0B", 3), "S.K(\"BENZENE\")", "\xc3\xa9", std::string(300, 'x')},
  };
  for (const Names& names : cases) {
    SCOPED_TRACE(names.size());
    NameList::Builder builder;
    for (const std::string& name : names) builder.Add(name);
    EXPECT_EQ(builder.size(), names.size());
    const NameList list = builder.Build();
    EXPECT_EQ(builder.size(), 0u);  // ready for the next list
    EXPECT_EQ(list.size(), names.size());
    EXPECT_EQ(list.empty(), names.empty());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(list[i], names[i]) << i;
    Names iterated;
    for (const std::string_view name : list) iterated.emplace_back(name);
    EXPECT_EQ(iterated, names);
    EXPECT_EQ(list.Strings(), names);
    EXPECT_EQ(NameList(names), names);
  }
}

TEST(NameList, ComparesNameByName) {
  struct Case {
    Names a, b;
    bool equal;
  };
  const Case cases[] = {
      {{}, {}, true},
      {{"A", "B"}, {"A", "B"}, true},
      {{""}, {}, false},
      {{"A", "B"}, {"B", "A"}, false},
      {{"A"}, {"A", ""}, false},
      {{"AB"}, {"A", "B"}, false},  // the same characters, other names
      {{"A", "BC"}, {"AB", "C"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.a) + " and " + testing::PrintToString(c.b));
    const NameList a(c.a);
    EXPECT_EQ(a == c.b, c.equal);
    EXPECT_EQ(c.b == a, c.equal);
    EXPECT_EQ(a != c.b, !c.equal);
    EXPECT_EQ(a == NameList(c.b), c.equal);
    EXPECT_EQ(a != NameList(c.b), !c.equal);
  }
}

TEST(NameList, CopiesShareOneStoreThatOutlivesTheOriginal) {
  NameList copy;
  std::string_view first;
  {
    NameList original{"S1.W", "S1.IN_WS.W"};
    copy = original;
    EXPECT_EQ(copy[1].data(), original[1].data());
    original.clear();
    EXPECT_TRUE(original.empty());
    EXPECT_EQ(original.begin(), original.end());
    first = copy[0];
  }
  EXPECT_EQ(first, "S1.W");
  EXPECT_EQ(copy, (Names{"S1.W", "S1.IN_WS.W"}));
}

class ReportNames : public qztest::HostBalancedTest {
 protected:
  void SetUp() override { zebexp::CallLog::Get().SetEnabled(false); }
};

// The check a problem's kept system made serves every later solution: the
// reports hold the same names from one store, which stays readable after
// the problem and its system are gone.
TEST_F(ReportNames, TheReportsOfAKeptSystemShareItsCheck) {
  const Names under = {"S1.W", "S1.IN_WS.W", "S1.OUT_WS.W"};
  NameList kept;
  {
    zebexp::Problem problem(qztest::GenericFlag);
    ASSERT_TRUE(problem.Add("S1", WORKSTREAMFactory()));
    ASSERT_TRUE(problem.Build());
    ASSERT_TRUE(problem.Free("S1.W"));
    const zebexp::SolveReport first = zebexp::Solve(problem);
    const zebexp::SolveReport second = zebexp::Solve(problem);
    EXPECT_TRUE(first.compiled);
    EXPECT_FALSE(second.compiled);
    EXPECT_EQ(first.structure.underVariables, under);
    EXPECT_EQ(first.structure.underEquations, (Names{"S1.QZ_Eqn1", "S1.QZ_Eqn2"}));
    EXPECT_EQ(second.structure.Text(), first.structure.Text());
    ASSERT_EQ(second.structure.underVariables.size(), under.size());
    EXPECT_EQ(second.structure.underVariables[0].data(), first.structure.underVariables[0].data());
    kept = second.structure.underVariables;
  }
  EXPECT_EQ(kept, under);
}

}  // namespace
}  // namespace report_names_test
