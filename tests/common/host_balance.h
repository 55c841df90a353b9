// A test fixture that proves a test leaves the host as it found it: no block
// of MyAllocate left, no host object alive, no block freed to the wrong
// allocator. Every fault switch is disarmed after the test.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "zebexp/alloc.h"
#include "zebexp/log.h"
#include "zebexp/testing.h"
#include "zebexp/vars.h"

namespace qztest {

class HostBalancedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zebexp::CallLog::Get().Clear();
    blocks_ = zebexp::LiveBlocks();
    objects_ = zebexp::LiveObjects();
    foreign_ = zebexp::ForeignFrees();
  }
  void TearDown() override {
    zebexp::FailAllocationAt(0);
    zebexp::FailConstructionAt(0);
    zebexp::FailInitialisationAt(0);
    EXPECT_EQ(zebexp::LiveBlocks(), blocks_) << "blocks leaked";
    if (checkObjects_) {
      EXPECT_EQ(zebexp::LiveObjects(), objects_) << "objects left alive";
    }
    EXPECT_EQ(zebexp::ForeignFrees(), foreign_) << "blocks freed to the wrong allocator";
  }

 protected:
  // Suites whose tests keep host objects for later tests (shared defaults,
  // a simulation's globals) check blocks and frees only.
  bool checkObjects_ = true;

 private:
  std::size_t blocks_ = 0;
  std::uint64_t objects_ = 0;
  std::uint64_t foreign_ = 0;
};

}  // namespace qztest
