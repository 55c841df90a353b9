// The assignment step of a problem of many instances: the step keeps each
// target a pass assigns once, found again by its holder and attribute, and
// forgets those whose holder goes away. Hundreds of instances take its
// tables through many growths and removals; what the step reports must be
// what it reports for one instance, once per instance, in instance order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/container_types.h"
#include "common/generic_problem.h"
#include "common/host_balance.h"
#include "frame/assignments.h"
#include "frame/container_ops.h"
#include "zebexp/problem.h"

extern "C" QZ_ModelType* WORKSTREAMFactory();

namespace assignment_step_instances_test {

// clang-format off
// A part with an assignment of its own.
#define QZ_BODY_MANYPART(ROW)                           \
  ROW(MEMBER, LEVEL, QZ_INTEGERPARAMETER, 0, nullptr)   \
  ROW(ASSIGNMENTS)
// FLAG turns over in every run, and a part comes and goes with it.
#define QZ_BODY_MANYFLIP(ROW)                                \
  ROW(MEMBER, FLAG, QZ_LOGICALPARAMETER, 0, nullptr)         \
  ROW(DECLARE, qz::Array_I<QZ_MANYPART> PARTS;)              \
  ROW(MEMBER, QZ_PARTS_SET1, QZ_INTEGERSET, 0, nullptr)      \
  ROW(REGISTER, PARTS, 0, nullptr)                           \
  ROW(DIMENSIONS)                                            \
  ROW(INDEX_SETS)                                            \
  ROW(ASSIGNMENTS)
// clang-format on
QZ_CONTAINER_CLASS(MODEL, MANYPART, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, MANYPART, QZ_GENERICMODEL)
QZ_CONTAINER_CLASS(MODEL, MANYFLIP, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, MANYFLIP, QZ_GENERICMODEL)

void QZ_MANYPART::Assignments(qz::AssignmentRun& run) { run.Assign(1, LEVEL, 2); }

void QZ_MANYFLIP::Dimensions() { PARTS.SetDim(QZ_PARTS_SET1); }
void QZ_MANYFLIP::IndexSets(qz::AssignmentRun& run) {
  if (run.Pass() == 1) run.IndexSet(1, QZ_PARTS_SET1, FLAG.v());
}
void QZ_MANYFLIP::Assignments(qz::AssignmentRun& run) { run.Assign(2, FLAG, !FLAG.v()); }

namespace {

using qztest::GenericFlag;
using qztest::GenericList;

class ManyInstances : public qztest::HostBalancedTest {};

// 400 work streams: the first pass fixes each one's W and SPEED, the second
// changes nothing, as for one stream.
TEST_F(ManyInstances, StepOfManyStreamsSettlesInTwoPasses) {
  zebexp::Problem problem(GenericFlag, GenericList);
  for (int i = 1; i <= 400; ++i)
    ASSERT_TRUE(problem.Add(("S" + std::to_string(i)).c_str(), WORKSTREAMFactory()));
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  EXPECT_EQ(problem.LastStep().passes, 2);
  EXPECT_TRUE(problem.LastStep().settled);
}

// 300 instances whose flag turns over and whose part comes in odd passes
// and goes in even ones: every pass assigns targets whose holders went
// away in the pass before and new ones at their places. One instance's
// step names S.FLAG, S.QZ_PARTS_SET1 and "an element of S.PARTS
// (removed)"; the targets come first, every instance's in turn, then the
// arrays that lost elements, in the order of the instances. The message
// names the first ten of the 900.
TEST_F(ManyInstances, StepThatDoesNotSettleNamesEveryInstanceInOrder) {
  constexpr int kCount = 300;
  zebexp::Problem problem(GenericFlag, GenericList);
  std::vector<std::string> targets, removed;
  for (int i = 1; i <= kCount; ++i) {
    const std::string name = "S" + std::to_string(i);
    ASSERT_TRUE(problem.Add(name.c_str(), new QZ_MANYFLIP));
    targets.push_back(name + ".FLAG");
    targets.push_back(name + ".QZ_PARTS_SET1");
    removed.push_back("an element of " + name + ".PARTS (removed)");
  }
  std::string why;
  EXPECT_FALSE(problem.Build(&why));
  EXPECT_EQ(why,
            "the assignment step did not settle in 4 passes; still changing: S1.FLAG, "
            "S1.QZ_PARTS_SET1, S2.FLAG, S2.QZ_PARTS_SET1, S3.FLAG, S3.QZ_PARTS_SET1, S4.FLAG, "
            "S4.QZ_PARTS_SET1, S5.FLAG, S5.QZ_PARTS_SET1 and 890 more");
  std::vector<std::string> changing = targets;
  changing.insert(changing.end(), removed.begin(), removed.end());
  EXPECT_EQ(problem.LastStep().changing, changing);
  EXPECT_EQ(problem.LastStep().passes, 4);
  EXPECT_FALSE(problem.LastStep().settled);
}

}  // namespace
}  // namespace assignment_step_instances_test
