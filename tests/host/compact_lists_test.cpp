// The host's compact lists: a container's member slots, which hold a
// member's distance from its owner in two, four or eight bytes as far as
// the member lies, and the simulation's flat list of the global links it
// bound, from which a link leaves in any order.

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "quorlith/generic.h"
#include "zebexp/alloc.h"
#include "zebexp/references.h"
#include "zebexp/simulation.h"
#include "zebexp/vars.h"

namespace compact_lists_test {
namespace {

using Names = std::vector<std::string>;

Names Registered(const QZ_Container& owner) {
  Names out;
  for (int i = 0; i < owner.PropertyCount(); ++i) out.push_back(owner.Property(i)->Name());
  return out;
}

std::string Nth(const char* prefix, int i) { return prefix + std::to_string(i); }

// Eight gigabytes of address space, reserved but not backed, with the owner
// in the middle: objects are placed at chosen distances from it. Only the
// pages an object takes are made usable.
class Region {
 public:
  static constexpr std::uintptr_t kSize = std::uintptr_t{8} << 30;
  static constexpr std::intptr_t kGiB = std::intptr_t{1} << 30;

  Region() {
    void* at = mmap(nullptr, kSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    m_base = at == MAP_FAILED ? 0 : reinterpret_cast<std::uintptr_t>(at);
  }
  ~Region() {
    if (m_base != 0) munmap(reinterpret_cast<void*>(m_base), kSize);
  }
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  bool Usable() const { return m_base != 0; }

  // A T built `distance` bytes from the middle; the caller ends it (End).
  template <class T>
  T* Place(std::intptr_t distance) {
    const std::uintptr_t at = m_base + kSize / 2 + static_cast<std::uintptr_t>(distance);
    const std::uintptr_t page = 4096;
    const std::uintptr_t from = at & ~(page - 1);
    const std::uintptr_t to = (at + sizeof(T) + page - 1) & ~(page - 1);
    if (mprotect(reinterpret_cast<void*>(from), to - from, PROT_READ | PROT_WRITE) != 0)
      return nullptr;
    return ::new (reinterpret_cast<void*>(at)) T();
  }
  template <class T>
  static void End(T*& object) {
    if (object != nullptr) object->~T();
    object = nullptr;
  }

 private:
  std::uintptr_t m_base = 0;
};

struct Placement {
  const char* what;
  std::intptr_t distance;  // of the odd member from its owner
};

class MemberSlots : public qztest::HostBalancedTest,
                    public ::testing::WithParamInterface<Placement> {};

// Forty members close to the owner, with one odd member among them placed
// as the case says. Whatever width the odd member needs, the list keeps the
// order of registration, finds every member by name (in order and, once
// searched often, through its index), closes up after members leave, and
// lets the members go when the owner goes first.
TEST_P(MemberSlots, KeepOrderAndNamesWhereverAMemberLies) {
  Region region;
  ASSERT_TRUE(region.Usable());
  constexpr std::intptr_t kStep = 512;  // between near members
  static_assert(sizeof(QZ_REALVARIABLE) <= kStep && sizeof(QZ_GENERICMODEL) <= kStep);
  // Near members lie after the owner and behind it, within a few pages.
  auto nearAt = [](int i) { return (i % 2 == 0 ? 1 : -1) * kStep * (i / 2 + 2); };
  constexpr int kNear = 40;

  auto* owner = region.Place<QZ_GENERICMODEL>(0);
  ASSERT_NE(owner, nullptr);
  std::vector<QZ_REALVARIABLE*> near(kNear, nullptr);
  Names expected;
  for (int i = 0; i < kNear / 2; ++i) {
    near[i] = region.Place<QZ_REALVARIABLE>(nearAt(i));
    ASSERT_NE(near[i], nullptr);
    near[i]->AddProperty(owner, Nth("N", i).c_str(), nullptr, 0, false);
    expected.push_back(Nth("N", i));
  }
  // Read once (the list is fitted to its members) and searched often
  // enough to be indexed before the odd member comes.
  ASSERT_EQ(Registered(*owner), expected);
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < kNear / 2; ++i)
      ASSERT_EQ(owner->FindProperty(Nth("n", i).c_str()), near[i]) << i;

  auto* odd = region.Place<QZ_REALVARIABLE>(GetParam().distance);
  ASSERT_NE(odd, nullptr);
  odd->AddProperty(owner, "ODD", nullptr, 0, false);
  expected.push_back("ODD");
  for (int i = kNear / 2; i < kNear; ++i) {
    near[i] = region.Place<QZ_REALVARIABLE>(nearAt(i));
    ASSERT_NE(near[i], nullptr);
    near[i]->AddProperty(owner, Nth("N", i).c_str(), nullptr, 0, false);
    expected.push_back(Nth("N", i));
  }
  EXPECT_EQ(Registered(*owner), expected);
  EXPECT_EQ(owner->FindProperty("odd"), odd);
  for (int i = 0; i < kNear; ++i) EXPECT_EQ(owner->FindProperty(Nth("N", i).c_str()), near[i]);

  // Members leave from the middle and from the end; the odd one comes back
  // last, under its name.
  Region::End(near[3]);
  Region::End(odd);
  Region::End(near[kNear - 1]);
  Names after;
  for (int i = 0; i < kNear - 1; ++i)
    if (i != 3) after.push_back(Nth("N", i));
  EXPECT_EQ(Registered(*owner), after);
  EXPECT_EQ(owner->FindProperty("ODD"), nullptr);
  EXPECT_EQ(owner->FindProperty("N3"), nullptr);
  odd = region.Place<QZ_REALVARIABLE>(GetParam().distance);
  ASSERT_NE(odd, nullptr);
  odd->AddProperty(owner, "ODD", nullptr, 0, false);
  after.push_back("ODD");
  EXPECT_EQ(Registered(*owner), after);
  EXPECT_EQ(owner->FindProperty("Odd"), odd);
  EXPECT_EQ(owner->FindProperty("n38"), near[38]);

  // The owner goes first: its members are let go, wherever they lie, and
  // leave no trace when they go in turn.
  Region::End(owner);
  EXPECT_EQ(odd->Owner(), nullptr);
  EXPECT_EQ(near[0]->Owner(), nullptr);
  Region::End(odd);
  for (auto*& member : near) Region::End(member);
}

INSTANTIATE_TEST_SUITE_P(Distances, MemberSlots,
                         ::testing::Values(Placement{"WithinTheOwnersWords", 96 * 1024},
                                           Placement{"WordsBehindTheOwner", -96 * 1024},
                                           Placement{"JustPastTwoByteWords", 8 * 32768},
                                           Placement{"AMegabyteAway", 1 << 20},
                                           Placement{"AMegabyteBehind", -(1 << 20)},
                                           Placement{"GigabytesAway", 3 * Region::kGiB},
                                           Placement{"GigabytesBehind", -3 * Region::kGiB}),
                         [](const ::testing::TestParamInfo<Placement>& info) {
                           return std::string(info.param.what);
                         });

// A global link of a real parameter.
class Link : public QZ_GlobalBase {
 public:
  Link() : QZ_GlobalBase(nullptr) {}
  Link& operator=(const Link& other) {
    QZ_GlobalBase::operator=(other);
    return *this;
  }
  QZ_Type* NewDefaultGlobal() override { return new QZ_REALPARAMETER(true); }
};

using GlobalLinks = qztest::HostBalancedTest;

// Links leave the simulation that bound them in any order: destroyed,
// taken over by another simulation through an assignment, or bound again.
// The simulation then unbinds just the links it still holds as it goes;
// a link it forgot and then touched would be a block freed before (the
// sanitizer's build reports it).
TEST_F(GlobalLinks, LeaveTheirSimulationInAnyOrder) {
  constexpr int kLinks = 9;
  QZ_GENERICMODEL first(true, nullptr), second(true, nullptr);
  std::vector<std::unique_ptr<Link>> links;
  for (int i = 0; i < kLinks; ++i) {
    links.push_back(std::make_unique<Link>());
    links.back()->AddProperty(&first, Nth("G", i % 4).c_str(), nullptr, 0, false);
  }
  Link other;
  other.AddProperty(&second, "G0", nullptr, 0, false);

  auto a = std::make_unique<zebexp::Simulation>();
  zebexp::Simulation b;
  ASSERT_EQ(a->Bind(first), 0);
  ASSERT_EQ(a->Bind(first), 0) << "bound again: tracked once";
  ASSERT_EQ(b.Bind(second), 0);
  EXPECT_EQ(a->GlobalCount(), 4);
  for (int i = 0; i < kLinks; ++i)
    EXPECT_EQ(links[i]->GlobalLink(), a->Global(Nth("G", i % 4).c_str())) << i;

  // Gone from the front, the middle and the back of what the simulation
  // holds.
  for (int i : {0, 4, kLinks - 1}) links[i].reset();
  // Taken over by the other simulation, and one of its links taken back.
  *links[2] = other;
  EXPECT_EQ(links[2]->GlobalLink(), b.Global("G0"));
  other = *links[5];
  EXPECT_EQ(other.GlobalLink(), a->Global("G1"));

  a.reset();
  for (int i : {1, 3, 5, 6, 7})
    EXPECT_EQ(links[i]->GlobalLink(), nullptr) << "unbound with the first simulation: " << i;
  EXPECT_EQ(other.GlobalLink(), nullptr);
  EXPECT_EQ(links[2]->GlobalLink(), b.Global("G0")) << "the second simulation's now";
  links[6].reset();  // after its simulation

  // Bound by the second simulation as well: it unbinds them as it goes.
  ASSERT_EQ(b.Bind(first), 0);
  EXPECT_EQ(links[1]->GlobalLink(), b.Global("G1"));
  links[1].reset();
}

// A link is bound only once its simulation holds it. With the host's
// allocator failing at each of its requests in turn while a model's links
// are bound, the bind stops with the failure, and every link it had bound
// is unbound again as its simulation goes: none is left pointing at a
// global that went with it.
TEST_F(GlobalLinks, ABindThatRunsOutOfRoomLeavesNoLinkBehind) {
  constexpr int kLinks = 40;
  QZ_GENERICMODEL model(true, nullptr);
  std::vector<std::unique_ptr<Link>> links;
  for (int i = 0; i < kLinks; ++i) {
    links.push_back(std::make_unique<Link>());
    links.back()->AddProperty(&model, Nth("G", i).c_str(), nullptr, 0, false);
  }
  int failures = 0;
  bool bound = false;
  for (std::uint64_t request = 1; request < 10000 && !bound; ++request) {
    auto simulation = std::make_unique<zebexp::Simulation>();
    zebexp::FailAllocationAt(request);
    try {
      bound = simulation->Bind(model) == 0;
    } catch (const std::bad_alloc&) {
      ++failures;
    }
    zebexp::FailAllocationAt(0);
    if (bound) {
      for (int i = 0; i < kLinks; ++i)
        EXPECT_EQ(links[i]->GlobalLink(), simulation->Global(Nth("G", i).c_str())) << i;
    }
    simulation.reset();
    for (int i = 0; i < kLinks; ++i)
      ASSERT_EQ(links[i]->GlobalLink(), nullptr) << "link " << i << ", request " << request;
  }
  EXPECT_TRUE(bound);
  EXPECT_GT(failures, 0) << "the list of links ran out of room as it grew";
}

}  // namespace
}  // namespace compact_lists_test
