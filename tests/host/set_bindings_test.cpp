// How sets keep the arrays bound to them and how an array keeps a binding
// that holds nothing else: a set passing between one array, a few and many
// keeps them in the order they bound, and an array of several indices on
// sets without members reads as bound and follows them once they have some.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/set_values.h"
#include "zebexp/arrays.h"
#include "zebexp/log.h"
#include "zebexp/vars.h"

namespace set_bindings_test {
namespace {

using qztest::Integers;
using qztest::Texts;

class Reals : public QZ_BASE_S {
 public:
  QZ_Type* NewElement() override { return new QZ_REALPARAMETER(); }
};

// An array of a text index and an integer index.
class Grid : public QZ_Matrix {
 public:
  QZ_Type* NewElement() override { return new QZ_REALPARAMETER(); }
  int SetDims(QZ_Set& texts, QZ_Set& integers) {
    QZ_Set* sets[] = {&texts, &integers};
    return Bind("SI", sets);
  }
  QZ_Type* At(const char* text, int integer) const {
    const IndexValue values[] = {{0, text}, {integer, nullptr}};
    return Lookup(values, 2);
  }
};

// The arrays that made an element, in the order the log records them.
std::vector<const QZ_Matrix*> Made() {
  std::vector<const QZ_Matrix*> out;
  for (const zebexp::HostCall& c : zebexp::CallLog::Get().Calls())
    if (c.op == std::string("NewElement")) out.push_back(static_cast<const QZ_Matrix*>(c.self));
  return out;
}

using Bindings = qztest::HostBalancedTest;

// Past 64 arrays a set indexes them by address; below, it keeps them in a
// list without gaps. Each count crosses between the two or stays on one
// side, with arrays leaving from the front, the middle and the end: the
// others follow the set in the order they bound, and those that left do not.
TEST_F(Bindings, ArraysFollowInTheOrderTheyBoundAcrossEveryCount) {
  struct Case {
    int bound;                 // arrays bound in turn
    std::vector<int> leaving;  // then these bind elsewhere
    int late;                  // then these more bind
  };
  const Case cases[] = {
      {2, {0}, 0},
      {3, {1}, 1},
      {64, {0, 31, 63}, 2},
      {65, {64}, 0},
      {65, {0, 10}, 3},
      {70, {5, 6, 7, 8, 9, 69}, 1},
      {130, {0, 64, 129}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("bound " + std::to_string(c.bound));
    QZ_STRINGSET set, elsewhere;
    std::vector<std::unique_ptr<Reals>> arrays;
    for (int i = 0; i < c.bound + c.late; ++i) arrays.push_back(std::make_unique<Reals>());
    for (int i = 0; i < c.bound; ++i)
      ASSERT_EQ(0, arrays[static_cast<std::size_t>(i)]->SetDim(set));
    std::vector<const QZ_Matrix*> expected;
    for (int i = 0; i < c.bound; ++i) {
      bool leaves = false;
      for (int l : c.leaving) leaves = leaves || l == i;
      if (leaves)
        ASSERT_EQ(0, arrays[static_cast<std::size_t>(i)]->SetDim(elsewhere));
      else
        expected.push_back(arrays[static_cast<std::size_t>(i)].get());
    }
    for (int i = c.bound; i < c.bound + c.late; ++i) {
      ASSERT_EQ(0, arrays[static_cast<std::size_t>(i)]->SetDim(set));
      expected.push_back(arrays[static_cast<std::size_t>(i)].get());
    }
    EXPECT_EQ(static_cast<int>(expected.size()), set.BoundArrays());
    EXPECT_EQ(static_cast<int>(c.leaving.size()), elsewhere.BoundArrays());

    zebexp::CallLog::Get().Clear();
    ASSERT_EQ(0, set.SetMembers(Texts({"A"})));
    EXPECT_EQ(expected, Made());
    for (const auto& array : arrays)
      EXPECT_EQ(array->BoundSet(0) == &set ? 1 : 0, array->ElementCount());
  }
}

// An array on two sets holds no element until both have members, and none
// again once either has none; it reads as bound to both all along, keeps
// attributes given meanwhile, and is unbound when either set goes.
TEST_F(Bindings, AnArrayOnSetsWithoutMembersReadsBoundAndFollowsThem) {
  auto names = std::make_unique<QZ_STRINGSET>();
  QZ_INTEGERSET stages;
  Grid grid;
  ASSERT_EQ(0, grid.SetDims(*names, stages));
  // Rows: members of the names, members of the stages, elements then.
  struct Step {
    std::initializer_list<const char*> names;
    std::initializer_list<int> stages;
    int elements;
  };
  const Step steps[] = {
      {{"A"}, {}, 0}, {{"A", "B"}, {1, 2, 3}, 6}, {{"B"}, {3}, 1},
      {{}, {3}, 0},   {{"C"}, {3, 4}, 2},         {{"C"}, {}, 0},
  };
  for (const Step& step : steps) {
    ASSERT_EQ(0, names->SetMembers(Texts(step.names)));
    ASSERT_EQ(0, stages.SetMembers(Integers(step.stages)));
    EXPECT_EQ(step.elements, grid.ElementCount());
    EXPECT_EQ(2, grid.Rank());
    EXPECT_EQ(names.get(), grid.BoundSet(0));
    EXPECT_EQ(&stages, grid.BoundSet(1));
    EXPECT_EQ(1, names->BoundArrays());
    EXPECT_EQ(1, stages.BoundArrays());
    EXPECT_EQ(0, grid.MissingElements());
  }
  ASSERT_EQ(0, stages.SetMembers(Integers({7})));
  EXPECT_EQ(1, grid.ElementCount());
  EXPECT_NE(nullptr, grid.At("c", 7));
  EXPECT_EQ(nullptr, grid.At("C", 3));

  // Attributes given while it holds nothing stay.
  ASSERT_EQ(0, stages.SetMembers(Integers({})));
  grid.HostPortType(5);
  ASSERT_EQ(0, stages.SetMembers(Integers({1})));
  ASSERT_EQ(0, stages.SetMembers(Integers({})));
  EXPECT_EQ(5, grid.HostPortType());

  // Bound anew, an array leaves the sets it was on; a set that goes
  // unbinds its arrays from every set.
  Grid twice;
  auto more = std::make_unique<QZ_STRINGSET>();
  QZ_INTEGERSET one;
  ASSERT_EQ(0, twice.SetDims(*more, one));
  ASSERT_EQ(0, twice.SetDims(*names, one));
  EXPECT_EQ(0, more->BoundArrays());
  EXPECT_EQ(2, names->BoundArrays());
  more.reset();
  names.reset();
  for (const Grid* array : {&grid, &twice}) {
    EXPECT_EQ(0, array->Rank());
    EXPECT_EQ(nullptr, array->BoundSet(0));
    EXPECT_EQ(nullptr, array->BoundSet(1));
  }
  EXPECT_EQ(0, stages.BoundArrays());
  EXPECT_EQ(0, one.BoundArrays());
}

}  // namespace
}  // namespace set_bindings_test
