// A count the user set outside the bounds the assignment step gives it
// refuses the step, naming the bound; once the user sets it right, the
// step run again forgets that refusal and the problem builds.
//
// The logic gate of kind NOT takes one input: its step sets NINPUTS's
// lower bound to 1 and its upper bound to 1 (the gate's own rows).

#include <gtest/gtest.h>

#include <string>

#include "common/host_balance.h"
#include "zebexp/problem.h"

extern "C" QZ_ModelType* LOGICGATEFactory();

namespace bound_refusal_test {
namespace {

class BoundRefusal : public qztest::HostBalancedTest {};

TEST_F(BoundRefusal, ACountSetRightAfterARefusalBuilds) {
  zebexp::Problem problem;
  problem.RefuseValuesOutsideBounds(true);
  std::string why;
  ASSERT_TRUE(problem.Add("G", LOGICGATEFactory(), &why)) << why;
  ASSERT_TRUE(problem.Set("G.LOGICGA", "NOT", &why)) << why;
  ASSERT_TRUE(problem.Set("G.NINPUTS", "3", &why)) << why;
  EXPECT_FALSE(problem.Build(&why));
  EXPECT_EQ(why, "G.NINPUTS is 3, above its upper bound 1: set it to 1 or less");

  ASSERT_TRUE(problem.Set("G.NINPUTS", "1", &why)) << why;
  why.clear();
  EXPECT_TRUE(problem.Build(&why)) << why;
  // And set wrong again, refused again: the check runs at every step.
  ASSERT_TRUE(problem.Set("G.NINPUTS", "2", &why)) << why;
  EXPECT_FALSE(problem.Build(&why));
  EXPECT_EQ(why, "G.NINPUTS is 2, above its upper bound 1: set it to 1 or less");
}

}  // namespace
}  // namespace bound_refusal_test
