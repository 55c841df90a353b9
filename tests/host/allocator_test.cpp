#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/host_balance.h"
#include "zebexp/alloc.h"
#include "zebexp/types.h"

namespace {

// Every test runs twice: small blocks from the pool's slabs, and every block
// from malloc. Blocks of the other way stay live in the host meanwhile and
// must not be disturbed.
class Allocator : public qztest::HostBalancedTest, public ::testing::WithParamInterface<bool> {
 protected:
  Allocator() : wasPooling_(zebexp::PoolSmallBlocks(GetParam())) {}
  ~Allocator() override { zebexp::PoolSmallBlocks(wasPooling_); }

 private:
  bool wasPooling_;
};

INSTANTIATE_TEST_SUITE_P(Ways, Allocator, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Pooled" : "Malloc"; });

TEST_P(Allocator, CountsLiveBlocksAndRemembersTheLastFreed) {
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
TEST_P(Allocator, KeepsEveryBlockGivenBackInAnyOrder) {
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

// Sizes around every edge of the pool (a class's last and next byte, the
// largest pooled size, the first one past it), enough blocks of the
// smallest class for several slabs, twice over so that slabs emptied in the
// first round are given up or used again in the second. Every block holds
// its whole size without touching another and is aligned as malloc's are.
TEST_P(Allocator, BlocksOfEverySizeHoldTheirBytesApart) {
  const std::size_t live = zebexp::LiveBlocks();
  std::vector<unsigned> sizes;
  for (unsigned size :
       {0u, 1u, 15u, 16u, 17u, 24u, 31u, 32u, 33u, 80u, 255u, 256u, 257u, 511u, 512u, 513u, 4096u})
    for (int k = 0; k < 40; ++k) sizes.push_back(size);
  sizes.insert(sizes.end(), 10000, 16u);  // 160 kB of 16-byte blocks: three 64 kB slabs or more
  for (int round = 0; round < 2; ++round) {
    std::vector<unsigned char*> blocks;
    for (unsigned size : sizes) {
      auto* block = static_cast<unsigned char*>(MyAllocate(size));
      ASSERT_NE(block, nullptr) << size;
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << size;
      blocks.push_back(block);
    }
    EXPECT_EQ(zebexp::LiveBlocks(), live + sizes.size());
    for (std::size_t i = 0; i < blocks.size(); ++i)
      std::memset(blocks[i], static_cast<int>(i % 251), sizes[i]);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const auto expected = static_cast<unsigned char>(i % 251);
      const bool intact = std::all_of(blocks[i], blocks[i] + sizes[i],
                                      [expected](unsigned char c) { return c == expected; });
      ASSERT_TRUE(intact) << "block " << i << " of " << sizes[i] << " bytes overwritten";
    }
    // Every other block first, then the rest from the end.
    for (std::size_t i = 0; i < blocks.size(); i += 2) MyFree(blocks[i]);
    for (std::size_t i = blocks.size(); i-- > 0;)
      if (i % 2 == 1) MyFree(blocks[i]);
    EXPECT_EQ(zebexp::LiveBlocks(), live);
  }
}

TEST_P(Allocator, FailsExactlyTheRequestItWasToldTo) {
  for (unsigned size : {8u, 2000u}) {
    zebexp::FailAllocationAt(2);
    void* first = MyAllocate(size);
    void* second = MyAllocate(size);
    void* third = MyAllocate(size);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    MyFree(first);
    MyFree(third);

    zebexp::FailAllocationsFrom(1);
    EXPECT_EQ(MyAllocate(size), nullptr);
    EXPECT_EQ(MyAllocate(size), nullptr);
    zebexp::FailAllocationsFrom(0);
    void* again = MyAllocate(size);
    EXPECT_NE(again, nullptr);
    MyFree(again);
  }
}

// Both count as foreign frees; the repeated one also as a double free.
TEST_P(Allocator, LeavesForeignAndRepeatedFreesAlone) {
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

// An address inside a live block is not a block: counted, and the block
// stays live and whole.
TEST_P(Allocator, LeavesAnAddressInsideABlockAlone) {
  const std::size_t live = zebexp::LiveBlocks();
  for (unsigned size : {64u, 1000u}) {
    auto* block = static_cast<unsigned char*>(MyAllocate(size));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, size);
    MyFree(block + 16);
    EXPECT_EQ(zebexp::LiveBlocks(), live + 1);
    EXPECT_EQ(block[size - 1], 0x5A);
    MyFree(block);
    EXPECT_EQ(zebexp::LiveBlocks(), live);
  }
  ExpectBadFrees(2, 0);
}

// Blocks taken in one way are given back after a change to the other.
TEST_P(Allocator, GivesBackBlocksOfTheOtherWay) {
  const std::size_t live = zebexp::LiveBlocks();
  void* small = MyAllocate(40);
  void* large = MyAllocate(1000);
  zebexp::PoolSmallBlocks(!GetParam());
  void* other = MyAllocate(40);
  MyFree(small);
  MyFree(large);
  EXPECT_EQ(zebexp::LiveBlocks(), live + 1);
  zebexp::PoolSmallBlocks(GetParam());
  MyFree(other);
  EXPECT_EQ(zebexp::LastFreedBlock(), other);
  EXPECT_EQ(zebexp::LiveBlocks(), live);
}

TEST_P(Allocator, HostObjectsLiveInHostBlocks) {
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

// The place of a pooled block given back serves the next request of its
// size: the host's many short-lived blocks do not spread over new memory.
class PooledAllocator : public qztest::HostBalancedTest {
 protected:
  PooledAllocator() : wasPooling_(zebexp::PoolSmallBlocks(true)) {}
  ~PooledAllocator() override { zebexp::PoolSmallBlocks(wasPooling_); }

 private:
  bool wasPooling_;
};

TEST_F(PooledAllocator, UsesAFreedPlaceAgain) {
  void* first = MyAllocate(48);
  MyFree(first);
  void* second = MyAllocate(48);
  EXPECT_EQ(second, first);
  // The same place freed again is a block given back twice.
  MyFree(second);
  MyFree(first);
  ExpectBadFrees(0, 1);
}

}  // namespace
