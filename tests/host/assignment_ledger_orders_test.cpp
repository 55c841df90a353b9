// The compact store of standing library assignments and of attribute
// properties: orders numbered again when they would pass their limit
// (inside runs, nested runs included) decide exactly as before; properties
// of many objects, made and destroyed in turns, stay each its holder's.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/scripted_model.h"
#include "zebexp/assignment_log.h"
#include "zebexp/values.h"
#include "zebexp/vars.h"

namespace assignment_ledger_orders_test {
namespace {

using qztest::AssignReal;
using qztest::Scripted;

using qztest::Standing;

class AssignmentOrders : public qztest::HostBalancedTest {
 protected:
  ~AssignmentOrders() override { zebexp::SetAssignmentOrderLimit(UINT32_MAX); }
};

// With the orders numbered again every few assignments, or at nearly every
// one, a shared variable with many runners (a long list), a variable with
// two runners (a block) and one with a single runner (kept in its record)
// see the winners and withdrawals the rules give.
TEST_F(AssignmentOrders, OrdersNumberedAgainDecideAsBefore) {
  for (std::uint32_t limit : {1u, 7u, 40u, UINT32_MAX}) {
    SCOPED_TRACE(limit);
    zebexp::SetAssignmentOrderLimit(limit);
    QZ_REALVARIABLE global(true);
    QZ_REALVARIABLE pair(true);
    QZ_REALVARIABLE single(true);
    std::vector<Scripted> runners(12);
    std::vector<std::vector<int>> makes(12);  // each runner's (a, k) pairs on `global`
    for (int r = 0; r < 12; ++r) {
      makes[r] = {1, 1};
      runners[r].body = [&, r](Scripted&) {
        for (std::size_t i = 0; i + 1 < makes[r].size(); i += 2)
          AssignReal(global, makes[r][i + 1] == 2 ? 55.0 : 100.0 + r, makes[r][i], makes[r][i + 1]);
        if (r < 2) AssignReal(pair, 10.0 + r, 1, 1);
        if (r == 0) AssignReal(single, 7.0, 1, 1);
      };
      zebexp::RunAssignments(runners[r], 0, 0);
    }
    // Equal precedence everywhere: the latest run wins.
    EXPECT_EQ(global.v(), 111.0);
    EXPECT_EQ(pair.v(), 11.0);
    EXPECT_EQ(single.v(), 7.0);

    // R5 adds one of higher precedence; then drops it again: its first
    // one, made again in both runs, is now the latest at its precedence.
    makes[5] = {1, 1, 5, 2};
    zebexp::RunAssignments(runners[5], 0, 0);
    EXPECT_EQ(global.v(), 55.0);
    makes[5] = {1, 1};
    zebexp::RunAssignments(runners[5], 0, 0);
    EXPECT_EQ(global.v(), 105.0);

    // R3 makes nothing; R2 moves to a higher precedence; R0 runs again
    // and is the latest of the rest, on `pair` too.
    makes[3].clear();
    zebexp::RunAssignments(runners[3], 0, 0);
    makes[2] = {3, 1};
    zebexp::RunAssignments(runners[2], 0, 0);
    zebexp::RunAssignments(runners[0], 0, 0);
    EXPECT_EQ(global.v(), 102.0);  // R2's value, 100 + 2, now at precedence 3
    EXPECT_EQ(Standing(global, runners),
              "R2:3:1=102 R0:1:1=100 R5:1:1=105 R11:1:1=111 R10:1:1=110 R9:1:1=109 R8:1:1=108 "
              "R7:1:1=107 R6:1:1=106 R4:1:1=104 R1:1:1=101");
    EXPECT_EQ(Standing(pair, runners), "R0:1:1=10 R1:1:1=11");
    EXPECT_EQ(pair.v(), 10.0);

    // Everything withdrawn: the defaults again.
    for (int r = 0; r < 12; ++r) {
      makes[r].clear();
      runners[r].body = nullptr;
      zebexp::RunAssignments(runners[r], 0, 0);
    }
    EXPECT_EQ(Standing(global, runners), "");
    EXPECT_EQ(Standing(pair, runners), "");
    EXPECT_EQ(Standing(single, runners), "");
    EXPECT_EQ(global.v(), 1.0);
    EXPECT_EQ(single.v(), 1.0);
  }
}

// Orders numbered again while an object's run holds a run of the same
// object: the inner run still withdraws what the outer one made before it
// (k = 1, made again by neither), and the outer one what the inner made
// (k = 2); k = 3, the outer run's latest, stands.
TEST_F(AssignmentOrders, OrdersNumberedAgainInsideNestedRuns) {
  for (std::uint32_t limit : {1u, 3u, UINT32_MAX}) {
    SCOPED_TRACE(limit);
    zebexp::SetAssignmentOrderLimit(limit);
    QZ_REALVARIABLE v(true);
    QZ_REALVARIABLE other(true);
    Scripted runner;
    int depth = 0;
    runner.body = [&](Scripted& self) {
      if (depth == 0) {
        AssignReal(v, 1.0, 1, 1);
        ++depth;
        zebexp::RunAssignments(self, 0, 0);
        --depth;
        for (int i = 0; i < 5; ++i) AssignReal(other, i, 1, 1);  // orders pass the limit
        AssignReal(v, 3.0, 1, 3);
        return;
      }
      for (int i = 0; i < 5; ++i) AssignReal(other, i, 1, 1);
      AssignReal(v, 2.0, 1, 2);
    };
    zebexp::RunAssignments(runner, 0, 0);
    std::vector<int> ks;
    for (const zebexp::StandingAssignment& s :
         zebexp::StandingAssignments(v, zebexp::Attribute::kValue))
      ks.push_back(s.k);
    EXPECT_EQ(ks, std::vector<int>{3});
    EXPECT_EQ(v.v(), 3.0);
    EXPECT_EQ(other.v(), 4.0);
  }
}

// More attribute properties than one block of slots holds, with objects
// destroyed between them: each property keeps its holder, its attribute and
// its value; the slots of those that went serve new ones.
TEST_F(AssignmentOrders, AttributePropertiesOfManyObjectsStayTheirHolders) {
  constexpr int kObjects = 3000;
  std::vector<std::unique_ptr<QZ_REALVARIABLE>> vars;
  for (int i = 0; i < kObjects; ++i) {
    vars.push_back(std::make_unique<QZ_REALVARIABLE>(true));
    vars.back()->LOWER().SetCurrentValue(YWValue(static_cast<double>(i)));
    vars.back()->SPEC();
  }
  for (int i = 0; i < kObjects; i += 2) vars[i].reset();
  for (int i = 0; i < kObjects; i += 2) {
    vars[i] = std::make_unique<QZ_REALVARIABLE>(true);
    vars[i]->UPPER().SetCurrentValue(YWValue(-static_cast<double>(i)));
  }
  for (int i = 0; i < kObjects; ++i) {
    QZ_REALVARIABLE& v = *vars[i];
    if (i % 2 == 0) {
      ASSERT_EQ(&v.UPPER().Holder(), &v);
      EXPECT_EQ(v.UPPER().Which(), zebexp::Attribute::kUpper);
      EXPECT_EQ(v.UPPER().v(), -static_cast<double>(i));
    } else {
      ASSERT_EQ(&v.LOWER().Holder(), &v);
      EXPECT_EQ(v.LOWER().v(), static_cast<double>(i));
      EXPECT_EQ(v.SPEC().Which(), zebexp::Attribute::kSpec);
      EXPECT_EQ(&v.SPEC(), &v.SPEC());
    }
  }
}

}  // namespace
}  // namespace assignment_ledger_orders_test
