#include <gtest/gtest.h>

#include <vector>

#include "common/host_balance.h"
#include "zebexp/alloc.h"
#include "zebexp/types.h"

namespace {

using Allocator = qztest::HostBalancedTest;

TEST_F(Allocator, CountsLiveBlocksAndRemembersTheLastFreed) {
  const std::size_t live = zebexp::LiveBlocks();
  void* a = MyAllocate(16);
  void* b = MyAllocate(0);  // a size of 0 still gives a block of its own
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(zebexp::LiveBlocks(), live + 2);
  MyFree(a);
  EXPECT_EQ(zebexp::LastFreedBlock(), a);
  MyFree(b);
  MyFree(nullptr);
  EXPECT_EQ(zebexp::LiveBlocks(), live);
}

// Blocks given back in any order leave every other one live: none is lost
// from the registry as it grows and closes up (the fixture counts a lost
// one as a foreign free).
TEST_F(Allocator, KeepsEveryBlockGivenBackInAnyOrder) {
  const std::size_t live = zebexp::LiveBlocks();
  std::vector<void*> blocks;
  for (unsigned i = 0; i < 3000; ++i) blocks.push_back(MyAllocate(8 + i % 64));
  for (std::size_t i = 0; i < blocks.size(); i += 3) {
    MyFree(blocks[i]);
    blocks[i] = nullptr;
  }
  EXPECT_EQ(zebexp::LiveBlocks(), live + 2000);
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) MyFree(*it);
  EXPECT_EQ(zebexp::LiveBlocks(), live);
}

TEST_F(Allocator, FailsExactlyTheRequestItWasToldTo) {
  zebexp::FailAllocationAt(2);
  void* first = MyAllocate(8);
  void* second = MyAllocate(8);
  void* third = MyAllocate(8);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  MyFree(first);
  MyFree(third);

  zebexp::FailAllocationsFrom(1);
  EXPECT_EQ(MyAllocate(8), nullptr);
  EXPECT_EQ(MyAllocate(8), nullptr);
  zebexp::FailAllocationsFrom(0);
  void* again = MyAllocate(8);
  EXPECT_NE(again, nullptr);
  MyFree(again);
}

// Both count as foreign frees; the repeated one also as a double free.
TEST_F(Allocator, LeavesForeignAndRepeatedFreesAlone) {
  const std::uint64_t foreign = zebexp::ForeignFrees();
  const std::uint64_t doubles = zebexp::DoubleFrees();
  const std::size_t live = zebexp::LiveBlocks();
  int onStack = 0;
  MyFree(&onStack);
  EXPECT_EQ(zebexp::DoubleFrees(), doubles);
  void* block = MyAllocate(4);
  MyFree(block);
  MyFree(block);
  EXPECT_EQ(zebexp::ForeignFrees(), foreign + 2);
  EXPECT_EQ(zebexp::DoubleFrees(), doubles + 1);
  EXPECT_EQ(zebexp::LiveBlocks(), live);
  ExpectBadFrees(1, 1);
}

TEST_F(Allocator, HostObjectsLiveInHostBlocks) {
  const std::size_t live = zebexp::LiveBlocks();
  auto* object = new QZ_ModelType;
  EXPECT_EQ(zebexp::LiveBlocks(), live + 1);
  object->AddRef();
  object->Release();  // the last reference deletes it
  EXPECT_EQ(zebexp::LastFreedBlock(), static_cast<void*>(object));
  EXPECT_EQ(zebexp::LiveBlocks(), live);

  zebexp::FailAllocationAt(1);
  EXPECT_THROW(new QZ_ModelType, std::bad_alloc);
  zebexp::FailAllocationAt(1);
  EXPECT_EQ(new (std::nothrow) QZ_ModelType, nullptr);
  EXPECT_EQ(zebexp::LiveBlocks(), live);
}

}  // namespace
