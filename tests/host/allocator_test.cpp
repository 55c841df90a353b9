#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "common/host_balance.h"
#include "common/set_values.h"
#include "vars/assignment_ledger.h"
#include "zebexp/alloc.h"
#include "zebexp/arrays.h"
#include "zebexp/references.h"
#include "zebexp/simulation.h"
#include "zebexp/types.h"
#include "zebexp/vars.h"

namespace allocator_test {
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
// stays live and whole. The address is an odd one, no block's start: an
// aligned one (block + 16) may be the start of a block freed lately,
// since reused by the system's allocator, and a free of it is then told
// as that block's second.
TEST_P(Allocator, LeavesAnAddressInsideABlockAlone) {
  const std::size_t live = zebexp::LiveBlocks();
  for (unsigned size : {64u, 1000u}) {
    auto* block = static_cast<unsigned char*>(MyAllocate(size));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, size);
    MyFree(block + 17);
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

// The address space limited, for the life of the object, to what the
// process maps now and `more` bytes: requests past it are refused by the
// system itself. Not under AddressSanitizer, whose allocator reports a
// refused request rather than returning null.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(std::size_t more) {
    getrlimit(RLIMIT_AS, &old_);
    unsigned long long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    rlimit limit = old_;
    limit.rlim_cur = pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) + more;
    set_ = pages > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
  }
  ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &old_); }
  bool Set() const { return set_; }

 private:
  rlimit old_{};
  bool set_ = false;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAsan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAsan = true;
#else
constexpr bool kUnderAsan = false;
#endif
#else
constexpr bool kUnderAsan = false;
#endif

// When the system refuses a block, the host counts it (so a creator's null
// is said as out of memory) and gives its reserve back (so the exception
// and the line find room); a request a test fails is not counted. When
// operator new finds no memory, the reserve goes too. The reserve is 1 MiB
// and the limit leaves 256 KiB: a block of 768 KiB fits only once the
// reserve has gone back.
TEST(AllocatorOutOfMemory, ARefusalGivesBackTheReserve) {
  if (kUnderAsan) GTEST_SKIP() << "the sanitizer's allocator does not return null";
  constexpr std::size_t kReserve = std::size_t{1} << 20, kRoom = std::size_t{256} << 10,
                        kAfter = std::size_t{768} << 10;
  const std::uint64_t before = zebexp::RefusedBySystem();
  zebexp::FailAllocationAt(1);
  EXPECT_EQ(MyAllocate(16), nullptr);
  EXPECT_EQ(zebexp::RefusedBySystem(), before);

  enum class Way { kMyAllocate, kOperatorNew };
  for (Way way : {Way::kMyAllocate, Way::kOperatorNew}) {
    SCOPED_TRACE(way == Way::kMyAllocate ? "MyAllocate" : "operator new");
    ASSERT_TRUE(zebexp::KeepReserve(kReserve));
    EXPECT_NE(std::get_new_handler(), nullptr);
    void* after = nullptr;
    std::uint64_t refused = zebexp::RefusedBySystem();
    bool threw = false;
    {
      const AddressSpaceLimit limit(kRoom);
      ASSERT_TRUE(limit.Set());
      if (way == Way::kMyAllocate) {
        EXPECT_EQ(MyAllocate(1u << 30), nullptr);
      } else {
        try {
          delete[] new char[std::size_t{1} << 30];
        } catch (const std::bad_alloc&) {
          threw = true;
        }
      }
      refused = zebexp::RefusedBySystem() - refused;
      after = std::malloc(kAfter);
    }
    EXPECT_NE(after, nullptr) << "the reserve was not given back";
    std::free(after);
    if (way == Way::kMyAllocate)
      EXPECT_EQ(refused, 1u);
    else
      EXPECT_TRUE(threw);
    zebexp::KeepReserve(0);
    EXPECT_EQ(std::get_new_handler(), nullptr);
  }
}

// A reference whose default object cannot be made: its creator throws
// `thrown`, or (null) the system refuses the creator's block and it gives
// null.
class NoDefault : public QZ_VirtualBase {
 public:
  explicit NoDefault(const std::exception* thrown) : QZ_VirtualBase(nullptr), thrown_(thrown) {}
  QZ_Type* NewDefaultVirtual() override {
    if (thrown_ != nullptr) {
      if (dynamic_cast<const std::bad_alloc*>(thrown_) != nullptr) throw std::bad_alloc();
      throw std::runtime_error(thrown_->what());
    }
    const AddressSpaceLimit limit(0);
    return static_cast<QZ_Type*>(MyAllocate(1u << 30));
  }
  const char* VirtualBaseType() override { return "MODEL"; }

 private:
  const std::exception* thrown_;
};

// Out of memory is said as such, whether the creator throws std::bad_alloc
// or gives null because the system refused its block; any other failure
// leaves the reference without a default (false, nothing attached).
TEST(AllocatorOutOfMemory, AReferenceWithoutRoomForItsDefaultSaysSo) {
  const std::runtime_error other("no such type");
  const std::bad_alloc none;
  {
    NoDefault reference(&other);
    EXPECT_FALSE(reference.AttachDefault());
    EXPECT_EQ(reference.VirtualLink(), nullptr);
  }
  {
    NoDefault reference(&none);
    EXPECT_THROW(reference.AttachDefault(), std::bad_alloc);
  }
  if (kUnderAsan) GTEST_SKIP() << "the sanitizer's allocator does not return null";
  NoDefault reference(nullptr);
  EXPECT_THROW(reference.AttachDefault(), std::bad_alloc);
}

// A creator that gives null because the system refused the block it asked
// for: nothing else lacks, so only the refusal says why it gave none.
template <class T>
T* RefusedBlock() {
  const AddressSpaceLimit limit(0);
  return static_cast<T*>(MyAllocate(1u << 30));
}

// A structure reference whose name finds nothing, and whose dummy instance
// cannot be made because the system has no room for it.
class StarvedStructureRef : public QZ_GlobalStructureRefBase {
 public:
  StarvedStructureRef() : QZ_GlobalStructureRefBase(nullptr) {}
  bool CheckCompatibleStructureType(QZ_ModelType*) override { return false; }
  QZ_ModelType* CreateDummyInstance() override { return RefusedBlock<QZ_ModelType>(); }
};
struct StructureHolder : QZ_ModelType {
  StructureHolder() { ref.AddProperty(this, "REF", nullptr, 0, false); }
  StarvedStructureRef ref;
};

// An array of one member whose element cannot be made for want of room.
class StarvedArray : public QZ_BASE_S {
 public:
  QZ_Type* NewElement() override { return RefusedBlock<QZ_Type>(); }
};

// A dummy instance or an array's element the system had no room for is out
// of memory, said as such; it is not a missing object the run goes on
// without.
TEST(AllocatorOutOfMemory, AnObjectTheHostMakesWithoutRoomSaysSo) {
  if (kUnderAsan) GTEST_SKIP() << "the sanitizer's allocator does not return null";
  {
    StructureHolder holder;
    zebexp::Simulation simulation;
    EXPECT_THROW(simulation.Bind(holder), std::bad_alloc);
    EXPECT_EQ(holder.ref.Dereference(), nullptr);
  }
  {
    QZ_STRINGSET set;
    ASSERT_EQ(set.SetMembers(qztest::Texts({"A"})), 0);
    StarvedArray array;
    EXPECT_THROW(array.SetDim(set), std::bad_alloc);
    EXPECT_EQ(array.ElementCount(), 0);
  }
}

// The ledger gives numbers back from destructors, so a list of numbers
// that cannot grow drops the number rather than throw: 4 MiB of numbers
// at their capacity, and no room for the 8 MiB the list would take.
TEST(AllocatorOutOfMemory, ANumberGivenBackWithoutRoomIsDropped) {
  if (kUnderAsan) GTEST_SKIP() << "the sanitizer's allocator does not return null";
  constexpr std::size_t kNumbers = std::size_t{1} << 20;
  std::vector<std::uint32_t> free(kNumbers, 1);
  free.shrink_to_fit();
  ASSERT_EQ(free.capacity(), kNumbers);
  {
    const AddressSpaceLimit limit(0);
    ASSERT_TRUE(limit.Set());
    zebexp::AssignmentSources::GiveBack(free, 7);
  }
  EXPECT_EQ(free.size(), kNumbers);
  zebexp::AssignmentSources::GiveBack(free, 7);
  EXPECT_EQ(free.back(), 7u);
}

}  // namespace
}  // namespace allocator_test
