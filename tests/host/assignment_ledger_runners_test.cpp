// Library assignments to one object from many runners, as a global parameter
// hears from every holder of a flowsheet: the winner by precedence, then by
// the latest; a runner's new assignment between the others' and the
// withdrawal of what a rerun no longer makes, with the runners before and
// after it left as they were.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/scripted_model.h"
#include "zebexp/assignment_log.h"
#include "zebexp/values.h"
#include "zebexp/vars.h"

namespace assignment_ledger_runners_test {
namespace {

// A model whose run assigns its list to one shared variable.
class Runner : public QZ_ModelType {
 public:
  struct Made {
    int a;
    int k;
    double value;
  };
  QZ_VarParam* target = nullptr;
  std::vector<Made> makes;

  long ExecuteAssignments(int, int) override {
    for (const Made& m : makes) {
      QZ_Value value(m.value, 0, m.a, m.k);
      target->Assign(&value);
    }
    return 0;
  }
};

class AssignmentSources : public qztest::HostBalancedTest {};

using qztest::Standing;

// Runners that each assign 100 + their number to `target` at equal
// precedence; the first `run` of them run.
void AssignEach(std::vector<Runner>& runners, QZ_VarParam& target, std::size_t run) {
  for (std::size_t r = 0; r < runners.size(); ++r) {
    runners[r].target = &target;
    runners[r].makes = {{1, 1, 100.0 + static_cast<double>(r)}};
    if (r < run) zebexp::RunAssignments(runners[r], 0, 0);
  }
}

TEST_F(AssignmentSources, ManyRunnersKeepTheirOwnAssignmentsThroughReruns) {
  QZ_REALVARIABLE global(true);
  // Twelve runners, more than a short list holds: each assigns 100 + its
  // number at equal precedence, so the last run wins.
  std::vector<Runner> runners(12);
  AssignEach(runners, global, runners.size());
  EXPECT_EQ(global.v(), 111.0);
  EXPECT_EQ(Standing(global, runners),
            "R11:1:1=111 R10:1:1=110 R9:1:1=109 R8:1:1=108 R7:1:1=107 R6:1:1=106 R5:1:1=105 "
            "R4:1:1=104 R3:1:1=103 R2:1:1=102 R1:1:1=101 R0:1:1=100");

  // R5 runs again with a second assignment of higher precedence: it wins,
  // and R5's first assignment is now the latest of the others.
  runners[5].makes = {{1, 1, 105.0}, {5, 2, 55.0}};
  zebexp::RunAssignments(runners[5], 0, 0);
  EXPECT_EQ(global.v(), 55.0);
  EXPECT_EQ(Standing(global, runners),
            "R5:5:2=55 R5:1:1=105 R11:1:1=111 R10:1:1=110 R9:1:1=109 R8:1:1=108 R7:1:1=107 "
            "R6:1:1=106 R4:1:1=104 R3:1:1=103 R2:1:1=102 R1:1:1=101 R0:1:1=100");

  // Without it again: withdrawn, and the latest of the rest wins.
  runners[5].makes = {{1, 1, 105.0}};
  zebexp::RunAssignments(runners[5], 0, 0);
  EXPECT_EQ(global.v(), 105.0);

  // R3 makes nothing any more; R2 makes its assignment at a higher
  // precedence, a new one, and its old one goes.
  runners[3].makes.clear();
  zebexp::RunAssignments(runners[3], 0, 0);
  runners[2].makes = {{3, 1, 23.0}};
  zebexp::RunAssignments(runners[2], 0, 0);
  EXPECT_EQ(global.v(), 23.0);
  // The last runner and the first run again, each once more the latest of
  // its precedence.
  zebexp::RunAssignments(runners[11], 0, 0);
  zebexp::RunAssignments(runners[0], 0, 0);
  EXPECT_EQ(global.v(), 23.0);
  EXPECT_EQ(Standing(global, runners),
            "R2:3:1=23 R0:1:1=100 R11:1:1=111 R5:1:1=105 R10:1:1=110 R9:1:1=109 R8:1:1=108 "
            "R7:1:1=107 R6:1:1=106 R4:1:1=104 R1:1:1=101");

  // Every runner withdraws: the variable is back at its default.
  for (Runner& r : runners) {
    r.makes.clear();
    zebexp::RunAssignments(r, 0, 0);
  }
  EXPECT_EQ(Standing(global, runners), "");
  EXPECT_EQ(global.v(), 1.0);
}

using qztest::AssignReal;
using qztest::Scripted;

// The standing assignments' numbers k, the winner first.
std::vector<int> StandingNumbers(const QZ_VarParam& holder) {
  std::vector<int> ks;
  for (const zebexp::StandingAssignment& s :
       zebexp::StandingAssignments(holder, zebexp::Attribute::kValue))
    ks.push_back(s.k);
  return ks;
}

// Values the host's comparison calls equal (texts without regard to case,
// 0.0 and -0.0) are still different assignments: each keeps its own value,
// and the one that falls back to another gets that other's exactly.
TEST_F(AssignmentSources, ValuesThatOnlyCompareEqualKeepTheirOwnForm) {
  QZ_STRINGPARAMETER text(true);
  QZ_REALVARIABLE real(true);
  Scripted first;
  Scripted second;
  first.body = [&](Scripted&) {
    QZ_Value no("No", 0, 1, 1);
    text.Assign(&no);
    AssignReal(real, -0.0, 1, 1);
  };
  second.body = [&](Scripted&) {
    QZ_Value no("NO", 0, 1, 1);
    text.Assign(&no);
    AssignReal(real, 0.0, 1, 1);
  };
  zebexp::RunAssignments(first, 0, 0);
  zebexp::RunAssignments(second, 0, 0);
  EXPECT_STREQ(text.CurrentValue().String(), "NO");
  EXPECT_FALSE(std::signbit(real.v()));
  const std::vector<zebexp::StandingAssignment> standing =
      zebexp::StandingAssignments(text, zebexp::Attribute::kValue);
  ASSERT_EQ(standing.size(), 2u);
  EXPECT_STREQ(standing[0].value.String(), "NO");
  EXPECT_STREQ(standing[1].value.String(), "No");

  second.body = nullptr;  // withdraws both
  zebexp::RunAssignments(second, 0, 0);
  EXPECT_STREQ(text.CurrentValue().String(), "No");
  EXPECT_EQ(real.v(), 0.0);
  EXPECT_TRUE(std::signbit(real.v()));
}

// A run of an object inside a run of the same object: the inner run ends
// by withdrawing what the outer made before it, and the outer by
// withdrawing what the inner made; an inner run that fails withdraws
// nothing, and what it made is still not the outer run's.
TEST_F(AssignmentSources, ARunInsideARunOfTheSameObjectOwnsWhatItMade) {
  struct Case {
    const char* name;
    bool innerRemakesFirst;
    bool innerFails;
    std::vector<int> standing;  // the numbers k, the winner first
  };
  const Case cases[] = {
      {"inner run ends", false, false, {3}},
      {"inner run makes the outer's first again", true, false, {3}},
      {"inner run fails", false, true, {3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QZ_REALVARIABLE v(true);
    Scripted runner;
    int depth = 0;
    runner.body = [&](Scripted& self) {
      if (depth == 0) {
        AssignReal(v, 1.0, 1, 1);
        ++depth;
        try {
          zebexp::RunAssignments(self, 0, 0);
        } catch (const std::runtime_error&) {
        }
        --depth;
        AssignReal(v, 3.0, 1, 3);
        return;
      }
      if (c.innerRemakesFirst) AssignReal(v, 1.0, 1, 1);
      AssignReal(v, 2.0, 1, 2);
      if (c.innerFails) throw std::runtime_error("inner run fails");
    };
    zebexp::RunAssignments(runner, 0, 0);
    EXPECT_EQ(StandingNumbers(v), c.standing);
    EXPECT_EQ(v.v(), 3.0);
    // A plain run making nothing withdraws all of it.
    runner.body = nullptr;
    zebexp::RunAssignments(runner, 0, 0);
    EXPECT_TRUE(StandingNumbers(v).empty());
    EXPECT_EQ(v.v(), 1.0);  // the default
  }
}

// One runner making more assignments to an object than a short list holds,
// a later runner between them, and reruns that withdraw from the middle:
// precedence, then the latest, decides throughout.
TEST_F(AssignmentSources, OneRunnersLongListAndAnotherRunnerBetween) {
  QZ_REALVARIABLE v(true);
  Scripted many;
  Scripted other;
  int made = 10;
  many.body = [&](Scripted&) {
    for (int k = 1; k <= made; ++k) AssignReal(v, k, 1, k);
  };
  other.body = [&](Scripted&) { AssignReal(v, 50.0, 2, 1); };
  zebexp::RunAssignments(many, 0, 0);
  EXPECT_EQ(v.v(), 10.0);
  EXPECT_EQ(StandingNumbers(v), (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  zebexp::RunAssignments(other, 0, 0);
  EXPECT_EQ(v.v(), 50.0);
  made = 3;
  zebexp::RunAssignments(many, 0, 0);
  EXPECT_EQ(v.v(), 50.0);
  EXPECT_EQ(StandingNumbers(v), (std::vector<int>{1, 3, 2, 1}));  // other's first
  other.body = nullptr;
  zebexp::RunAssignments(other, 0, 0);
  EXPECT_EQ(v.v(), 3.0);
  made = 12;  // grows again past its old length
  zebexp::RunAssignments(many, 0, 0);
  EXPECT_EQ(v.v(), 12.0);
  EXPECT_EQ(StandingNumbers(v).size(), 12u);
  made = 0;
  zebexp::RunAssignments(many, 0, 0);
  EXPECT_TRUE(StandingNumbers(v).empty());
  EXPECT_EQ(v.v(), 1.0);
}

// An object its runner assigned is destroyed; the runner's next run, which
// no longer reaches it, leaves the objects made since alone and withdraws
// nothing it still makes.
TEST_F(AssignmentSources, AnObjectGoneBeforeItsRunnersNextRun) {
  QZ_REALVARIABLE kept(true);
  auto gone = std::make_unique<QZ_REALVARIABLE>(true);
  Scripted runner;
  runner.body = [&](Scripted&) {
    AssignReal(kept, 7.0, 1, 1);
    if (gone) AssignReal(*gone, 8.0, 1, 2);
  };
  zebexp::RunAssignments(runner, 0, 0);
  gone.reset();
  QZ_REALVARIABLE fresh(true);
  AssignReal(fresh, 9.0, 1, 2);  // outside a run: never withdrawn
  zebexp::RunAssignments(runner, 0, 0);
  EXPECT_EQ(kept.v(), 7.0);
  EXPECT_EQ(fresh.v(), 9.0);
  ASSERT_EQ(zebexp::StandingAssignments(fresh, zebexp::Attribute::kValue).size(), 1u);
  EXPECT_EQ(zebexp::StandingAssignments(fresh, zebexp::Attribute::kValue)[0].source, nullptr);
}

// An object given another's attributes takes their values, not the record
// of the assignments that stand on the other: the copy's going and its own
// assignments leave the original's as they were, and the original's next run
// withdraws only its own.
TEST_F(AssignmentSources, ACopyKeepsARecordOfItsOwn) {
  QZ_REALVARIABLE original(true);
  Scripted runner;
  bool assign = true;
  runner.body = [&](Scripted&) {
    if (assign) AssignReal(original, 7.0, 1, 1);
  };
  zebexp::RunAssignments(runner, 0, 0);
  {
    auto copy = std::make_unique<QZ_REALVARIABLE>(true);
    *copy = original;
    EXPECT_EQ(copy->v(), 7.0);
    EXPECT_TRUE(zebexp::StandingAssignments(*copy, zebexp::Attribute::kValue).empty());
    AssignReal(*copy, 8.0, 1, 2);
    ASSERT_EQ(zebexp::StandingAssignments(*copy, zebexp::Attribute::kValue).size(), 1u);
  }
  const auto standing = zebexp::StandingAssignments(original, zebexp::Attribute::kValue);
  ASSERT_EQ(standing.size(), 1u);
  EXPECT_EQ(standing[0].source, &runner);
  EXPECT_EQ(standing[0].value.Real(), 7.0);
  assign = false;
  zebexp::RunAssignments(runner, 0, 0);
  EXPECT_TRUE(zebexp::StandingAssignments(original, zebexp::Attribute::kValue).empty());
}

// Runners that withdraw all they made give way to new ones on an object
// many runners assign: each new runner's rerun finds its own assignment and
// replaces its value, and the order of the others is kept.
TEST_F(AssignmentSources, NewRunnersAfterOthersWentFindTheirOwnAssignments) {
  QZ_REALVARIABLE global(true);
  std::vector<Runner> runners(12);
  AssignEach(runners, global, 10);
  for (std::size_t r : {2u, 4u}) {
    runners[r].makes.clear();
    zebexp::RunAssignments(runners[r], 0, 0);
  }
  zebexp::RunAssignments(runners[10], 0, 0);
  zebexp::RunAssignments(runners[11], 0, 0);
  EXPECT_EQ(global.v(), 111.0);
  // R10 runs again with a new value: still one assignment, now the latest.
  runners[10].makes = {{1, 1, 210.0}};
  zebexp::RunAssignments(runners[10], 0, 0);
  EXPECT_EQ(global.v(), 210.0);
  EXPECT_EQ(Standing(global, runners),
            "R10:1:1=210 R11:1:1=111 R9:1:1=109 R8:1:1=108 R7:1:1=107 R6:1:1=106 R5:1:1=105 "
            "R3:1:1=103 R1:1:1=101 R0:1:1=100");
  runners[10].makes.clear();
  zebexp::RunAssignments(runners[10], 0, 0);
  runners[11].makes.clear();
  zebexp::RunAssignments(runners[11], 0, 0);
  EXPECT_EQ(global.v(), 109.0);
}

}  // namespace
}  // namespace assignment_ledger_runners_test
