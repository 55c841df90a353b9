// A guard of the solver's set-up that ordinary problems never reach: a
// matched group takes the value of the member that is fixed, whichever
// member it is.
//
// Two material streams A and B over BENZENE and TOLUENE, A.OUT_P connected
// to B.IN_F.

#include <gtest/gtest.h>

#include <string>

#include "common/generic_problem.h"
#include "common/host_balance.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"
#include "zebexp/vars.h"

extern "C" QZ_ModelType* MATERIALSTREAMFactory();

namespace {

class Guards : public qztest::HostBalancedTest {
 protected:
  static void Streams(zebexp::Problem& problem) {
    for (const char* name : {"A", "B"}) {
      ASSERT_TRUE(problem.Add(name, MATERIALSTREAMFactory()));
      std::string why;
      ASSERT_TRUE(problem.SetComponents(name, {"BENZENE", "TOLUENE"}, &why)) << why;
    }
    ASSERT_TRUE(problem.Connect("A.OUT_P", "B.IN_F"));
  }
};

// The group's members take the fixed member's value, whichever member of
// the group it is (the first, A.OUT_P.T, or the second, B.IN_F.T): here
// the fixed member is given its specification and value directly, as a
// library assignment would, so the other member holds another start.
TEST_F(Guards, AMatchedGroupTakesItsFixedMembersValue) {
  for (const char* fixed : {"A.OUT_P.T", "B.IN_F.T"}) {
    SCOPED_TRACE(fixed);
    const char* other = std::string(fixed) == "A.OUT_P.T" ? "B.IN_F.T" : "A.OUT_P.T";
    zebexp::Problem problem{qztest::GenericFlag, qztest::GenericList};
    Streams(problem);
    std::string why;
    ASSERT_TRUE(problem.Build(&why)) << why;
    auto* f = dynamic_cast<QZ_Variable*>(problem.Find(fixed));
    auto* o = dynamic_cast<QZ_Variable*>(problem.Find(other));
    ASSERT_NE(f, nullptr);
    ASSERT_NE(o, nullptr);
    ASSERT_FALSE(problem.Matched(f).empty());
    f->SPEC().SetCurrentValue(YWValue(QZ_SPEC_FIXED));
    o->SPEC().SetCurrentValue(YWValue(QZ_SPEC_FREE));
    f->SetCurrentValue(95.0);
    o->SetCurrentValue(25.0);
    const zebexp::SteadyStateSystem system(problem);
    EXPECT_EQ(f->v(), 95.0);
    EXPECT_EQ(o->v(), 95.0);
  }
}

}  // namespace
