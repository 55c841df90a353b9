// What a pass of the assignment step changed: each target of a holder
// found again in a later pass (so that it is known by its first pass),
// after a watch that ran inside this one, and none left behind by a holder
// that went.

#include "problem/pass_watch.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/host_balance.h"
#include "common/scripted_model.h"
#include "zebexp/vars.h"

namespace pass_watch_test {
namespace {

using qztest::AssignReal;
using qztest::Library;

class PassWatchTest : public qztest::HostBalancedTest {};

// A target first assigned in pass 1 and again in pass 2 is a change of
// pass 2 (an earlier pass's target that moved), whether or not a watch ran
// inside this one and assigned it among others meanwhile.
TEST_F(PassWatchTest, ATargetIsFoundAgainAfterAWatchInsideThisOne) {
  QZ_REALVARIABLE x(true);
  QZ_REALVARIABLE other(true);
  zebexp::PassWatch outer;
  outer.Begin(1);
  AssignReal(x, 1.0, 1, 1);
  {
    zebexp::PassWatch inner;
    inner.Begin(1);
    AssignReal(other, 5.0, 1, 1);
    AssignReal(x, 2.0, 1, 1);  // the inner watch's second target
    ASSERT_EQ(inner.End().targets.size(), 2u);
  }
  ASSERT_EQ(outer.End().targets.size(), 1u);
  outer.Begin(2);
  AssignReal(x, 3.0, 1, 1);
  const zebexp::PassWatch::Changes changes = outer.End();
  ASSERT_EQ(changes.targets.size(), 1u);
  EXPECT_EQ(changes.targets[0]->holder, &x);
  EXPECT_EQ(changes.targets[0]->firstPass, 1);
  EXPECT_EQ(changes.targets[0]->before.Real(), 2.0);
}

// A holder that goes takes all its targets with it (its value and its
// bound); an object made after it, perhaps at its address, is a target of
// its own.
TEST_F(PassWatchTest, AHolderThatWentLeavesNoTarget) {
  QZ_REALVARIABLE kept(true);
  zebexp::PassWatch watch;
  watch.Begin(1);
  auto gone = std::make_unique<QZ_REALVARIABLE>(true);
  AssignReal(*gone, 1.0, 1, 1);
  AssignReal(kept, 2.0, 1, 1);
  Library(gone->LOWER(), -1.0, 1, 1);
  gone.reset();
  auto fresh = std::make_unique<QZ_REALVARIABLE>(true);
  AssignReal(*fresh, 4.0, 1, 1);
  const zebexp::PassWatch::Changes changes = watch.End();
  ASSERT_EQ(changes.targets.size(), 2u);
  EXPECT_EQ(changes.targets[0]->holder, &kept);
  EXPECT_EQ(changes.targets[1]->holder, fresh.get());
  EXPECT_EQ(changes.targets[1]->firstPass, 1);
}

}  // namespace
}  // namespace pass_watch_test
