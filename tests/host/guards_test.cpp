// Two guards of the build and the solver's set-up that ordinary problems
// never reach: connected ports whose arrays lack an element their index
// sets call for (one the host could not make) fail the build, naming the
// array; and a matched group takes the value of the member that is fixed,
// whichever member it is.
//
// Two material streams A and B over BENZENE and TOLUENE, A.OUT_P connected
// to B.IN_F.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/generic_problem.h"
#include "common/host_balance.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"
#include "zebexp/testing.h"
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

// An element the host could not make (its construction fails) leaves its
// array short of what its index sets call for. Where that array is a
// connected port's, the build fails naming it; without the check its
// elements would be paired by key, the missing one passed over, and the
// ports solved as if matched. Constructions are failed one at a time, every
// 7th of those the build makes, until one falls in a port's array.
TEST_F(Guards, AConnectedArrayShortOfElementsFailsTheBuild) {
  std::uint64_t made = 0;
  {
    zebexp::Problem problem{qztest::GenericFlag, qztest::GenericList};
    Streams(problem);
    const std::uint64_t before = zebexp::ConstructionCount();
    std::string why;
    ASSERT_TRUE(problem.Build(&why)) << why;
    made = zebexp::ConstructionCount() - before;
  }
  ASSERT_GT(made, 0u);
  const std::string said = " where its index sets call for ";
  std::string refusal;
  for (std::uint64_t n = 1; n <= made && refusal.empty(); n += 7) {
    zebexp::Problem problem{qztest::GenericFlag, qztest::GenericList};
    Streams(problem);
    zebexp::FailConstructionAt(n);
    std::string why;
    const bool built = problem.Build(&why);
    zebexp::FailConstructionAt(0);
    if (!built && why.find(said) != std::string::npos) refusal = why;
  }
  ASSERT_FALSE(refusal.empty()) << "no failed construction left a connected array short";
  EXPECT_EQ(refusal.rfind("connecting A.OUT_P to B.IN_F: ", 0), 0u) << refusal;
}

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
