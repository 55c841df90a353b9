/*
 * Global host state is reset around each test, and the host's counters are compared before and
 * after it. The constructor resets and then takes its readings; the destructor resets first as
 * well, so both readings are made in the same state.
 */
#include "common/host_balance.h"

#include "zebexp/alloc.h"
#include "zebexp/assignment_log.h"
#include "zebexp/evaluate.h"
#include "zebexp/log.h"
#include "zebexp/procedures.h"
#include "zebexp/routines.h"
#include "zebexp/testing.h"
#include "zebexp/types.h"
#include "zebexp/vars.h"

namespace qztest {

void ResetHostState() {
  // The fault switches go first, so one left armed cannot hit the calls below.
  zebexp::FailAllocationAt(0);
  zebexp::FailAllocationsFrom(0);
  zebexp::FailConstructionAt(0);
  zebexp::FailScriptConstructionAt(0);
  zebexp::FailInitialisationAt(0);
  zebexp::FailSetModeAt(0);
  zebexp::CallLog::Get().Clear();
  zebexp::CallLog::Get().SetEnabled(true);
  zebexp::AssignmentLog::Get().Clear();
  zebexp::AssignmentLog::Get().SetEnabled(true);
  zebexp::RemoveComponentLists();
  zebexp::SetSolutionMode(zebexp::kSteadyStateMode);
  zebexp::SetUpdateController(nullptr);
  zebexp::SetSimulationTime(0.0);
  QZ_ModelType::m_stLastGroup = 0;
}

// Only differences from these readings count, so leftovers of earlier tests are not charged to
// this one.
HostBalancedTest::HostBalancedTest() {
  ResetHostState();
  blocks_ = zebexp::LiveBlocks();
  objects_ = zebexp::LiveObjects();
  foreign_ = zebexp::ForeignFrees();
  doubles_ = zebexp::DoubleFrees();
}

HostBalancedTest::~HostBalancedTest() {
  ResetHostState();
  EXPECT_EQ(zebexp::LiveBlocks(), blocks_) << "host blocks leaked (or freed too many)";
  if (checkObjects_) {
    EXPECT_EQ(zebexp::LiveObjects(), objects_) << "host objects left alive";
  }
  // Repeated frees are subtracted from the foreign count below: with 3 foreign and 1 double, 2 are
  // compared with expectedForeign_.
  const std::uint64_t doubles = zebexp::DoubleFrees() - doubles_;
  EXPECT_EQ(doubles, expectedDoubles_) << "host blocks freed twice";
  EXPECT_EQ(zebexp::ForeignFrees() - foreign_ - doubles, expectedForeign_)
      << "blocks freed to the host that it never handed out";
}

}  // namespace qztest
