// The checks every suite relies on (tests/common) can fail: the base
// fixture fails a test that leaves the host unbalanced, the numbering check
// finds numbers out of order, and the reader of expected texts refuses a
// line it cannot take.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/expected_texts.h"
#include "common/host_balance.h"
#include "common/numbering.h"
#include "quorlith/generic.h"
#include "zebexp/alloc.h"
#include "zebexp/assignment_log.h"

extern "C" QZ_ModelType* WORKSTREAMFactory();

namespace common_checks_test {
namespace {

using qztest::Lines;

// A test of the base fixture run inside this one: the fixture is built, the
// body runs, the fixture is destroyed (its check). The failures it reported,
// one line each (the last line of each message: what the check says).
class Child : public qztest::HostBalancedTest {
 public:
  void TestBody() override {}
  using HostBalancedTest::ExpectBadFrees;
};

Lines FailuresOf(const std::function<void(Child&)>& body) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    Child child;
    body(child);
  }
  Lines failures;
  for (int i = 0; i < results.size(); ++i) {
    const std::string message = results.GetTestPartResult(i).message();
    const std::size_t cut = message.rfind('\n');
    failures.push_back(cut == std::string::npos ? message : message.substr(cut + 1));
  }
  return failures;
}

using HostBalance = qztest::HostBalancedTest;

// Each fault planted by hand fails the test that planted it, with its own
// message; what a test plants and declares passes.
TEST_F(HostBalance, APlantedFaultFailsTheTestThatPlantedIt) {
  void* kept = nullptr;
  QZ_ModelType* instance = nullptr;
  int onStack = 0;
  struct Case {
    const char* what;
    std::function<void(Child&)> plant;
    Lines failures;
  } cases[] = {
      {"nothing", [](Child&) {}, {}},
      {"a library instance not released",
       [&](Child&) { instance = WORKSTREAMFactory(); },
       {"host blocks leaked (or freed too many)", "host objects left alive"}},
      {"a block not freed",
       [&](Child&) { kept = MyAllocate(8); },
       {"host blocks leaked (or freed too many)"}},
      {"a block freed twice",
       [](Child&) {
         void* block = MyAllocate(8);
         MyFree(block);
         MyFree(block);
       },
       {"host blocks freed twice"}},
      {"a block the host never handed out",
       [&](Child&) { MyFree(&onStack); },
       {"blocks freed to the host that it never handed out"}},
      {"a double free the test declares",
       [](Child& child) {
         void* block = MyAllocate(8);
         MyFree(block);
         MyFree(block);
         child.ExpectBadFrees(0, 1);
       },
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FailuresOf(c.plant), c.failures) << c.what;
  ASSERT_NE(instance, nullptr);
  instance->Release();
  MyFree(kept);
  ExpectBadFrees(1, 2);
}

// The next test starts from a host in its starting state, whatever the last
// one left.
TEST_F(HostBalance, TheNextTestStartsFromTheStartingState) {
  QZ_ModelType::m_stLastGroup = 17;
  zebexp::FailAllocationAt(3);
  EXPECT_TRUE(FailuresOf([](Child&) {
                EXPECT_EQ(QZ_ModelType::m_stLastGroup, 0);
                void* a = MyAllocate(1);
                void* b = MyAllocate(1);
                void* c = MyAllocate(1);
                EXPECT_NE(c, nullptr);
                for (void* block : {a, b, c}) MyFree(block);
              }).empty());
}

// --- numbering ------------------------------------------------------------------

using Numbering = qztest::HostBalancedTest;

// Equations of the type's own level (groups above its base 10) in
// registration order: names and groups.
TEST_F(Numbering, StatementNumbersAndGroupsNeverDecrease) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, int>> equations;  // name, absolute group
    Lines problems;
  } cases[] = {
      {"in order, a loop repeating its number, a label between",
       {{"QZ_Eqn1", 11}, {"QZ_Eqn2", 11}, {"QZ_Eqn2", 11}, {"FW_constraint", 9}, {"QZ_Eqn4", 13}},
       {}},
      {"a base level's equations come first", {{"QZ_Eqn7", 3}, {"QZ_Eqn1", 11}}, {}},
      {"a number typed one too low",
       {{"QZ_Eqn1", 11}, {"QZ_Eqn3", 12}, {"QZ_Eqn2", 13}},
       {"QZ_Eqn2 (group 3) follows QZ_Eqn3 (group 2)"}},
      {"a group typed one too low",
       {{"QZ_Eqn1", 12}, {"QZ_Eqn2", 11}},
       {"QZ_Eqn2 (group 1) follows QZ_Eqn1 (group 2): its group is lower"}},
      {"QZ_Eqn with no number is a label", {{"QZ_Eqn2", 11}, {"QZ_Eqn", 11}, {"QZ_Eqn1x", 11}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QZ_GENERICMODEL model;
    int counter = 0;
    for (const auto& [name, group] : c.equations) model.AddEquation(name, counter, group);
    EXPECT_EQ(qztest::EquationNumbering(model, 10), c.problems);
  }
}

// Runs split where the level (its first argument) or the pass changes.
TEST_F(Numbering, AssignmentNumbersNeverDecreaseWithinOneRunOfAHook) {
  auto record = [](int k, int a, int pass) {
    zebexp::AssignmentRecord r;
    r.k = k;
    r.a = a;
    r.pass = pass;
    r.name = "X";
    return r;
  };
  struct Case {
    const char* what;
    std::vector<zebexp::AssignmentRecord> records;
    Lines problems;
  } cases[] = {
      {"a base level, then the level's index sets, assignments and index sets again",
       {record(1, 0, -1), record(2, 0, -1), record(3, 1, 0), record(1, 1, -1), record(1, 1, -1),
        record(4, 1, -1), record(3, 1, 1)},
       {}},
      {"a number typed too low",
       {record(1, 1, -1), record(5, 1, -1), record(4, 1, -1)},
       {"assignment 4 (X) follows 5 in one run of level a = 1"}},
      {"index sets of one pass out of order",
       {record(7, 1, 1), record(6, 1, 1)},
       {"assignment 6 (X) follows 7 in one run of level a = 1"}},
  };
  QZ_GENERICMODEL top;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(qztest::AssignmentNumbering(c.records, top), c.problems);
  }
}

// --- expected texts -------------------------------------------------------------

using ExpectedTextFiles = qztest::HostBalancedTest;

TEST_F(ExpectedTextFiles, ReadsCasesAndRefusesWhatItCannotTake) {
  const std::string dir = ::testing::TempDir() + "qz_expected_texts";
  std::remove((dir + "/cases.txt").c_str());
  std::remove(dir.c_str());
  ASSERT_TRUE(qztest::ReadExpectedCases(dir).front().errors == Lines{"no data files"});
  std::filesystem::create_directories(dir);
  std::FILE* f = std::fopen((dir + "/cases.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(
      "# legend\n"
      "member X dir 0 null\n"
      "case WORKSTREAM input connected\n"
      "connect IN_WS\n"
      "member W dir 0 \"Power\"\n"
      "assign 4 W.SPEC := spec 1 (Free)\n"
      "equation QZ_Eqn1 (group 1): W = IN_WS.W\n"
      "known equations the reason\n"
      "known colours no such aspect\n"
      "members W\n",
      f);
  std::fclose(f);
  const std::vector<qztest::ExpectedCase> cases = qztest::ReadExpectedCases(dir);
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0].errors, Lines{"member X dir 0 null: before any case"});
  const qztest::ExpectedCase& c = cases[1];
  EXPECT_EQ(c.where, "cases.txt:3");
  EXPECT_EQ(qztest::CaseName(c), "WORKSTREAM_input_connected");
  EXPECT_EQ(c.given, Lines{"connect IN_WS"});
  EXPECT_EQ(c.members, Lines{"W dir 0 \"Power\""});
  EXPECT_EQ(c.assignments, Lines{"4 W.SPEC := spec 1 (Free)"});
  EXPECT_EQ(c.equations, Lines{"QZ_Eqn1 (group 1): W = IN_WS.W"});
  EXPECT_EQ(c.known.at("equations"), "the reason");
  EXPECT_EQ(c.errors, (Lines{"cases.txt:9: no such aspect: colours",
                             "cases.txt:10: no such keyword: members"}));
  std::remove((dir + "/cases.txt").c_str());
  std::remove(dir.c_str());
}

}  // namespace
}  // namespace common_checks_test
