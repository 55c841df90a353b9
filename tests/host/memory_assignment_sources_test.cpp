// Library assignments to one object from many runners, as a global parameter
// hears from every holder of a flowsheet: the winner by precedence, then by
// the latest; a runner's new assignment between the others' and the
// withdrawal of what a rerun no longer makes, with the runners before and
// after it left as they were.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/host_balance.h"
#include "zebexp/assignment_log.h"
#include "zebexp/vars.h"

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

// The standing assignments as "runner:a:k=value", the winner first.
std::string Standing(const QZ_VarParam& holder, const std::vector<Runner>& runners) {
  std::string text;
  for (const zebexp::StandingAssignment& s :
       zebexp::StandingAssignments(holder, zebexp::Attribute::kValue)) {
    int r = 0;
    while (r < static_cast<int>(runners.size()) && &runners[r] != s.source) ++r;
    text += (text.empty() ? "R" : " R") + std::to_string(r) + ":" + std::to_string(s.a) + ":" +
            std::to_string(s.k) + "=" + std::to_string(static_cast<int>(s.value.Real()));
  }
  return text;
}

TEST_F(AssignmentSources, ManyRunnersKeepTheirOwnAssignmentsThroughReruns) {
  QZ_REALVARIABLE global(true);
  // Twelve runners, more than a short list holds: each assigns 100 + its
  // number at equal precedence, so the last run wins.
  std::vector<Runner> runners(12);
  for (std::size_t r = 0; r < runners.size(); ++r) {
    runners[r].target = &global;
    runners[r].makes = {{1, 1, 100.0 + static_cast<double>(r)}};
    zebexp::RunAssignments(runners[r], 0, 0);
  }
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

}  // namespace
