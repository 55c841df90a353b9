/*
 * Checks the bookkeeping that the host's objects keep about one another: which owner a member is
 * registered with, when a counted model is destroyed, and how many objects and blocks are live.
 * Registration is a link with two ends, the owner's ordered list and the member's pointer back, so
 * the end of either side, or a new registration, has to update the other. The tests read this
 * state through the objects' getters, the shared call log and the live counters; the counters are
 * compared with a reading taken earlier in the same test.
 */
#include <gtest/gtest.h>

#include "common/host_balance.h"
#include "quorlith/generic.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"
#include "zebexp/testing.h"
#include "zebexp/vars.h"

namespace objects_test {
namespace {

class HostObjects : public qztest::HostBalancedTest {};

TEST_F(HostObjects, AddPropertyRecordsMembersInOrderPerOwner) {
  QZ_GENERICMODEL owner(true, nullptr);
  QZ_GENERICMODEL other(true, nullptr);
  QZ_REALVARIABLE w;
  QZ_REALVARIABLE speed;
  QZ_STRINGPARAMETER option;

  EXPECT_EQ(w.AddProperty(&owner, "W", "Work", 0, false), &w);
  speed.AddProperty(&owner, "SPEED", nullptr, 4, false);
  option.AddProperty(&other, "OPT", nullptr, 0, true);

  ASSERT_EQ(owner.PropertyCount(), 2);
  EXPECT_EQ(owner.Property(0), &w);
  EXPECT_EQ(owner.Property(1), &speed);
  EXPECT_EQ(owner.Property(2), nullptr);
  EXPECT_EQ(other.PropertyCount(), 1);
  // The lookup ignores case, as "speed" finds SPEED, and stays within one owner: OPT is registered
  // with the other model, so it is not found here.
  EXPECT_EQ(owner.FindProperty("speed"), &speed);
  EXPECT_EQ(owner.FindProperty("OPT"), nullptr);

  EXPECT_STREQ(w.Name(), "W");
  EXPECT_STREQ(w.Description(), "Work");
  EXPECT_EQ(speed.Description(), nullptr);
  EXPECT_EQ(speed.Direction(), 4);
  EXPECT_EQ(speed.Owner(), &owner);
  EXPECT_TRUE(option.RegistrationFlag());

  const auto& calls = zebexp::CallLog::Get().Calls();
  // Asserted first because the indices below count back from the end: with fewer than three calls
  // logged, size() - 3 could wrap around. Entry size() - 3 is w's registration only while the
  // three AddProperty calls are the last ones logged.
  ASSERT_EQ(zebexp::CallLog::Get().Count("AddProperty"), 3u);
  EXPECT_EQ(calls[calls.size() - 3].self, &w);
  EXPECT_EQ(calls[calls.size() - 3].other, &owner);
  EXPECT_EQ(calls[calls.size() - 3].text, "W desc=Work dir=0 flag=0");
}

// A member keeps the direction it was registered with, whatever the number
// (ports use 4 and 8; a number outside the few bits the member keeps it in
// lives beside the member), and its name and description as given, through
// registering again.
TEST_F(HostObjects, MembersKeepTheirDirectionsNamesAndDescriptions) {
  QZ_GENERICMODEL owner(true, nullptr);
  // The directions run to both ends of int. The lowest is written as -2147483647 - 1 because the
  // literal 2147483648 does not fit an int. OUT's empty description must come back as "", distinct
  // from null.
  const struct {
    int direction;
    const char* name;
    const char* description;
  } cases[] = {{0, "A", nullptr},
               {4, "IN", "Inlet"},
               {8, "OUT", ""},
               {63, "B", "b"},
               {-63, "C", nullptr},
               {64, "D", "d"},
               {-64, "E", nullptr},
               {-65, "", "nameless"},
               {2147483647, "F", nullptr},
               {-2147483647 - 1, "G", "g"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direction);
    QZ_REALVARIABLE v;
    v.AddProperty(&owner, c.name, c.description, c.direction, false);
    EXPECT_EQ(v.Direction(), c.direction);
    EXPECT_STREQ(v.Name(), c.name);
    if (c.description == nullptr)
      EXPECT_EQ(v.Description(), nullptr);
    else
      EXPECT_STREQ(v.Description(), c.description);
    // Registered again with a direction that fits, and back: the number
    // kept beside it goes and comes.
    v.AddProperty(&owner, "AGAIN", nullptr, 4, false);
    EXPECT_EQ(v.Direction(), 4);
    EXPECT_STREQ(v.Name(), "AGAIN");
    v.AddProperty(&owner, c.name, c.description, c.direction, true);
    EXPECT_EQ(v.Direction(), c.direction);
  }
  QZ_REALVARIABLE fresh;
  EXPECT_EQ(fresh.Direction(), 0);
  EXPECT_STREQ(fresh.Name(), "");
  EXPECT_EQ(fresh.Description(), nullptr);
}

TEST_F(HostObjects, RegistrationsFollowTheLivesOfMembersAndOwners) {
  auto* owner = new QZ_GENERICMODEL(true, nullptr);
  QZ_REALVARIABLE survivor;
  {
    // Registered first, so its destruction at the end of this block must move survivor from index
    // 1 to index 0.
    QZ_REALVARIABLE shortLived;
    shortLived.AddProperty(owner, "A", nullptr, 0, false);
    survivor.AddProperty(owner, "B", nullptr, 0, false);
    EXPECT_EQ(owner->PropertyCount(), 2);
  }
  EXPECT_EQ(owner->PropertyCount(), 1);
  EXPECT_EQ(owner->Property(0), &survivor);
  // A new object's count starts at zero, so this pair takes it to 1 and back to 0, which deletes
  // the owner.
  owner->AddRef();
  owner->Release();
  EXPECT_EQ(survivor.Owner(), nullptr);  // the owner is gone; the member no longer points at it

  // Declared after survivor, so both owners are destroyed before it, while it is still registered
  // with the second.
  QZ_GENERICMODEL first;
  QZ_GENERICMODEL second;
  survivor.AddProperty(&first, "X", nullptr, 0, false);
  survivor.AddProperty(&second, "Y", nullptr, 0, false);  // registering again moves it
  EXPECT_EQ(first.PropertyCount(), 0);
  EXPECT_EQ(second.PropertyCount(), 1);
  EXPECT_STREQ(survivor.Name(), "Y");
}

TEST_F(HostObjects, ReferenceCountingDeletesAtZero) {
  const std::uint64_t live = zebexp::LiveObjects();
  auto* model = new QZ_GENERICSTRUCTURE(true, nullptr);
  const std::uint64_t built = zebexp::LiveObjects();  // the structure and its component list
  EXPECT_GT(built, live);
  EXPECT_EQ(model->AddRef(), 1u);
  EXPECT_EQ(model->AddRef(), 2u);
  EXPECT_EQ(model->Release(), 1u);
  EXPECT_EQ(zebexp::LiveObjects(), built);
  EXPECT_EQ(model->Release(), 0u);
  EXPECT_EQ(zebexp::LiveObjects(), live);
  // An exact count, so the log must hold no AddRef from an earlier test.
  EXPECT_EQ(zebexp::CallLog::Get().Count("AddRef"), 2u);
}

TEST_F(HostObjects, ConstructionFaultThrowsAndUnwinds) {
  const std::uint64_t live = zebexp::LiveObjects();
  const std::size_t blocks = zebexp::LiveBlocks();
  // Armed after both baselines are read; the next host object constructed is the one that throws.
  zebexp::FailConstructionAt(1);
  // A throwing constructor leaves no pointer to delete: the new expression frees the memory
  // itself, so both counts must return to their baselines.
  EXPECT_THROW(new QZ_GENERICMODEL(true, nullptr), zebexp::HostFault);
  EXPECT_EQ(zebexp::LiveObjects(), live);
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);
  QZ_GENERICMODEL fine(true, nullptr);  // the fault fired once and is gone
}

TEST_F(HostObjects, SystemAttributesInitialiseOnlyWhenAsked) {
  QZ_REALVARIABLE initialised(true);
  QZ_REALVARIABLE plain(false);
  QZ_LENGTHPARAMETER length(true);
  QZ_INTEGERSET set;
  EXPECT_EQ(initialised.SystemAttributeInitialisations(), 1);
  EXPECT_EQ(plain.SystemAttributeInitialisations(), 0);
  EXPECT_EQ(length.SystemAttributeInitialisations(), 1);
  EXPECT_EQ(set.SystemAttributeInitialisations(), 1);
  EXPECT_EQ(QZ_REALVARIABLE::QZ_ContainerId(), QZ_REALVARIABLE::QZ_ContainerId());
}

TEST_F(HostObjects, GenericTypesGiveTheHostsAnswers) {
  QZ_GENERICMODEL model;
  QZ_GENERICSTREAM stream;
  QZ_GENERICPORT port;
  QZ_GENERICSTRUCTURE structure;
  // The list's type is spelled out because four different pointer types give no common type to
  // deduce; each call then goes through the base class.
  for (QZ_ModelType* m : std::initializer_list<QZ_ModelType*>{&model, &stream, &port, &structure}) {
    EXPECT_FALSE(m->ContainerDerivesFrom("Model GENERICMODEL"));
    EXPECT_EQ(m->ExecuteAssignments(1, 2), 0);
    EXPECT_EQ(m->PropertyCount(), 0);
  }
}

}  // namespace
}  // namespace objects_test
