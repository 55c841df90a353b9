// A guard of the solver's set-up that ordinary problems never reach: a
// matched group takes the value of the member that is fixed, whichever
// member it is.
//
// Two material streams A and B over BENZENE and TOLUENE, A.OUT_P connected
// to B.IN_F.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/generic_problem.h"
#include "common/host_balance.h"
#include "common/set_values.h"
#include "zebexp/arrays.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"
#include "zebexp/testing.h"
#include "zebexp/vars.h"

extern "C" QZ_ModelType* MATERIALSTREAMFactory();

namespace guards_test {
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

// A port holding an array of variables V over its set S = {"A", "B"},
// inside a model; a gapped array makes no element for its second member
// (its creation fails, every time it is tried), so it holds one element
// where its set calls for two.
class GappedArray : public QZ_BASE_S {
 public:
  explicit GappedArray(bool gap) : gap_(gap) {}
  QZ_Type* NewElement() override {
    if (gap_ && made_ == 1) return nullptr;
    ++made_;
    return new QZ_REALVARIABLE();
  }

 private:
  bool gap_;
  int made_ = 0;
};
struct ArrayPort : QZ_GENERICPORT {
  explicit ArrayPort(bool gap) : V(gap) {
    S.AddProperty(this, "S", nullptr, 0, false);
    V.AddProperty(this, "V", nullptr, 0, false);
    S.SetMembers(qztest::Texts({"A", "B"}));
    V.SetDim(S);
  }
  const char* QZ_DefaultDESCRIPTION() const override { return "ARRAYPORT"; }
  bool ContainerDerivesFrom(const char* id) const override {
    return std::string(id) == "ARRAYPORT";
  }
  QZ_STRINGSET S;
  GappedArray V;
};
struct ArrayModel : QZ_GENERICMODEL {
  explicit ArrayModel(bool gap) : P(gap) { P.AddProperty(this, "P", nullptr, 0, false); }
  ArrayPort P;
};

// Connected ports whose arrays are over the same members, one of them
// lacking an element: the elements cannot be paired by position, and the
// one missing would leave its partner unmatched. The build refuses the
// connection, naming the array that lacks it, whichever side it is on.
TEST_F(Guards, AConnectedArrayMissingAnElementIsRefused) {
  for (const bool gapFirst : {true, false}) {
    SCOPED_TRACE(gapFirst ? "from" : "to");
    zebexp::Problem problem{qztest::GenericFlag, qztest::GenericList};
    auto* a = new ArrayModel(gapFirst);
    auto* b = new ArrayModel(!gapFirst);
    ASSERT_TRUE(problem.Add("A", a));
    ASSERT_TRUE(problem.Add("B", b));
    ASSERT_EQ((gapFirst ? a : b)->P.V.MissingElements(), 1);
    std::string why;
    ASSERT_TRUE(problem.Connect(a->P, b->P, &why)) << why;
    EXPECT_FALSE(problem.Build(&why));
    EXPECT_EQ(why, std::string("connecting A.P to B.P: ") + (gapFirst ? "A" : "B") +
                       ".P.V holds 1 element(s) where its index sets call for 2");
  }
}

}  // namespace
}  // namespace guards_test
