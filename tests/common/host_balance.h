// The base fixture of every suite: each test starts from a host in its
// starting state and must leave it balanced.
//
// Before the test (in the constructor, so before a derived fixture builds
// its members): both logs cleared and recording, the last group number 0,
// no named component list, every fault switch disarmed, no update
// controller, simulation time 0. After it (in the destructor, so after a
// derived fixture's members are gone): the same reset, then the test fails
// when a block of MyAllocate is left, a host object is left alive, or a
// block was freed to the wrong allocator or freed twice.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace qztest {

// Puts the global host state back to its start (see above).
void ResetHostState();

class HostBalancedTest : public ::testing::Test {
 protected:
  HostBalancedTest();
  ~HostBalancedTest() override;

  // A test that frees foreign or repeated blocks on purpose says how many;
  // the check then expects exactly these.
  void ExpectBadFrees(std::uint64_t foreign, std::uint64_t doubles) {
    expectedForeign_ = foreign;
    expectedDoubles_ = doubles;
  }

  // Suites whose tests keep host objects for later tests (shared defaults,
  // a simulation's globals) check blocks and frees only.
  bool checkObjects_ = true;

 private:
  std::size_t blocks_ = 0;
  std::uint64_t objects_ = 0;
  std::uint64_t foreign_ = 0;
  std::uint64_t doubles_ = 0;
  std::uint64_t expectedForeign_ = 0;
  std::uint64_t expectedDoubles_ = 0;
};

}  // namespace qztest
