// The routine libraries take component lists of at most 64 names: a
// problem whose model calls a routine over a longer list fails its build,
// naming the model and the count, before any routine is called; a list of
// 64 builds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/generic_problem.h"
#include "common/host_balance.h"
#include "zebexp/problem.h"
#include "zebexp/routines.h"

extern "C" QZ_ModelType* MATERIALSTREAMFactory();

namespace list_limit_test {
namespace {

class ListLimit : public qztest::HostBalancedTest {};

TEST_F(ListLimit, AListLongerThanTheRoutinesTakeFailsTheBuild) {
  static_assert(zebexp::kMaxListComponents == 64, "the routine libraries' limit");
  for (const int count : {64, 65}) {
    SCOPED_TRACE(count);
    zebexp::Problem problem{qztest::GenericFlag, qztest::GenericList};
    ASSERT_TRUE(problem.Add("S", MATERIALSTREAMFactory()));
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back("C" + std::to_string(i));
    ASSERT_TRUE(problem.SetComponents("S", names));
    std::string why;
    const bool built = problem.Build(&why);
    if (count == 64) {
      EXPECT_TRUE(built) << why;
    } else {
      EXPECT_FALSE(built);
      EXPECT_EQ(why,
                "the component list of S holds 65 components; the routine libraries take at most "
                "64");
    }
  }
}

}  // namespace
}  // namespace list_limit_test
