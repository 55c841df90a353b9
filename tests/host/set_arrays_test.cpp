// Sets and the arrays bound to them: members set again without change, many
// arrays on one set, arrays waiting for their sets in a deferred run; and
// the routine libraries' list ids of component lists.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/set_values.h"
#include "zebexp/arrays.h"
#include "zebexp/log.h"
#include "zebexp/routines.h"
#include "zebexp/vars.h"

namespace set_arrays_test {
namespace {

using qztest::Texts;

// An array of real parameters that counts the elements it makes and can be
// told to fail the next one.
class Reals : public QZ_BASE_S {
 public:
  QZ_Type* NewElement() override {
    if (failNext) {
      failNext = false;
      return nullptr;
    }
    ++made;
    return new QZ_REALPARAMETER();
  }
  std::vector<QZ_Type*> Elements() const {
    std::vector<QZ_Type*> out;
    for (int i = 0; i < ElementCount(); ++i) out.push_back(Element(i));
    return out;
  }
  int made = 0;
  bool failNext = false;
};

using SetArrays = qztest::HostBalancedTest;

TEST_F(SetArrays, UnchangedMembersKeepTheElementsAndAMissingOneIsMadeAgain) {
  QZ_STRINGSET set;
  Reals array;
  ASSERT_EQ(0, set.SetMembers(Texts({"A", "B"})));
  ASSERT_EQ(0, array.SetDim(set));
  const std::vector<QZ_Type*> first = array.Elements();
  ASSERT_EQ(2u, first.size());

  // The same members, duplicates dropped: nothing is made or lost.
  EXPECT_EQ(0, set.SetMembers(Texts({"A", "B", "A"})));
  EXPECT_EQ(first, array.Elements());
  EXPECT_EQ(2, array.made);

  // A new member: one element more, the others kept in their places.
  array.failNext = true;
  EXPECT_EQ(QZ_Set::kElementsMissing, set.SetMembers(Texts({"A", "B", "C"})));
  EXPECT_EQ(1, array.MissingElements());
  // The same members again: the array tries the missing element again.
  EXPECT_EQ(0, set.SetMembers(Texts({"A", "B", "C"})));
  EXPECT_EQ(0, array.MissingElements());
  ASSERT_EQ(3, array.ElementCount());
  EXPECT_EQ(first[0], array.Element(0));
  EXPECT_EQ(first[1], array.Element(1));
  EXPECT_EQ(nullptr, array.Find("D"));
  EXPECT_NE(nullptr, array.Find("C"));
  EXPECT_EQ(3, array.made);
  // Then nothing is missing, and the same members make nothing.
  EXPECT_EQ(0, set.SetMembers(Texts({"A", "B", "C"})));
  EXPECT_EQ(3, array.made);

  // The same members in another order are a change: the elements follow
  // the order, each kept.
  EXPECT_EQ(0, set.SetMembers(Texts({"C", "A", "B"})));
  EXPECT_EQ(first[0], array.Find("A"));
  EXPECT_EQ(array.Find("C"), array.Element(0));
  EXPECT_EQ(3, array.made);
}

TEST_F(SetArrays, ManyArraysOnOneSetFollowItWhileSomeGo) {
  QZ_STRINGSET set;
  ASSERT_EQ(0, set.SetMembers(Texts({"A"})));
  std::vector<std::unique_ptr<Reals>> arrays;
  for (int i = 0; i < 100; ++i) {
    arrays.push_back(std::make_unique<Reals>());
    ASSERT_EQ(0, arrays.back()->SetDim(set));
  }
  // Binding an array again does not count it twice.
  ASSERT_EQ(0, arrays[0]->SetDim(set));
  EXPECT_EQ(100, set.BoundArrays());
  // Every array but each fifth goes.
  for (int i = 0; i < 100; ++i)
    if (i % 5 != 0) arrays[static_cast<std::size_t>(i)].reset();
  EXPECT_EQ(20, set.BoundArrays());

  EXPECT_EQ(0, set.SetMembers(Texts({"A", "B"})));
  for (int i = 0; i < 100; i += 5) {
    const Reals& array = *arrays[static_cast<std::size_t>(i)];
    EXPECT_EQ(2, array.ElementCount()) << i;
    EXPECT_NE(nullptr, array.Find("B")) << i;
  }
  // One more after the others went follows as well.
  Reals late;
  ASSERT_EQ(0, late.SetDim(set));
  EXPECT_EQ(21, set.BoundArrays());
  EXPECT_EQ(0, set.SetMembers(Texts({"B"})));
  EXPECT_EQ(1, late.ElementCount());
  EXPECT_EQ(1, arrays[95]->ElementCount());
}

// The arrays of the log's records of one kind ("NewElement": those that
// made an element), in the order the log records them.
std::vector<const QZ_Matrix*> Logged(const char* op) {
  std::vector<const QZ_Matrix*> out;
  for (const zebexp::HostCall& c : zebexp::CallLog::Get().Calls())
    if (c.op == op) out.push_back(static_cast<const QZ_Matrix*>(c.self));
  return out;
}

// A set holds its first array in place and a list from the second on; the
// arrays follow in the order they bound however often the set passes
// between one array, several and none.
TEST_F(SetArrays, ArraysFollowInTheOrderTheyBoundAsTheyComeAndGo) {
  QZ_STRINGSET set, elsewhere;
  ASSERT_EQ(0, set.SetMembers(Texts({"A"})));
  Reals a;
  auto b = std::make_unique<Reals>();
  Reals c;
  ASSERT_EQ(0, a.SetDim(set));
  EXPECT_EQ(1, set.BoundArrays());
  ASSERT_EQ(0, b->SetDim(set));
  EXPECT_EQ(2, set.BoundArrays());
  ASSERT_EQ(0, a.SetDim(elsewhere));  // a leaves, and binds again behind c
  ASSERT_EQ(0, c.SetDim(set));
  ASSERT_EQ(0, a.SetDim(set));
  EXPECT_EQ(3, set.BoundArrays());

  zebexp::CallLog::Get().Clear();
  ASSERT_EQ(0, set.SetMembers(Texts({"A", "B"})));
  EXPECT_EQ((std::vector<const QZ_Matrix*>{b.get(), &c, &a}), Logged("NewElement"));

  // Down to one, to none, and up again: each still follows.
  b.reset();
  ASSERT_EQ(0, c.SetDim(elsewhere));
  EXPECT_EQ(1, set.BoundArrays());
  ASSERT_EQ(0, a.SetDim(elsewhere));
  EXPECT_EQ(0, set.BoundArrays());
  ASSERT_EQ(0, c.SetDim(set));
  ASSERT_EQ(0, a.SetDim(set));
  zebexp::CallLog::Get().Clear();
  ASSERT_EQ(0, set.SetMembers(Texts({"A", "B", "C"})));
  EXPECT_EQ((std::vector<const QZ_Matrix*>{&c, &a}), Logged("NewElement"));
  EXPECT_EQ(3, a.ElementCount());
  EXPECT_EQ(3, c.ElementCount());
}

// An array bound to a set without members holds nothing but its binding:
// it reads as bound, follows the set once members come, and keeps the
// attributes it is given while it holds no element.
TEST_F(SetArrays, AnArrayOnASetWithoutMembersIsBoundAndFollowsIt) {
  auto set = std::make_unique<QZ_STRINGSET>();
  Reals a;
  ASSERT_EQ(0, a.SetDim(*set));
  EXPECT_EQ(1, a.Rank());
  EXPECT_EQ(set.get(), a.BoundSet(0));
  EXPECT_EQ(1, set->BoundArrays());
  EXPECT_EQ(0, a.ElementCount());
  EXPECT_EQ(nullptr, a.Find("A"));
  EXPECT_EQ(nullptr, a.CreateMissingArrayElement("A"));
  EXPECT_TRUE(a.IsToBeExported());
  EXPECT_EQ(0, a.HostPortType());

  ASSERT_EQ(0, set->SetMembers(Texts({"A"})));
  EXPECT_EQ(1, a.ElementCount());
  EXPECT_EQ(a.Element(0), a.CreateMissingArrayElement("a"));
  ASSERT_EQ(0, set->SetMembers(Texts({})));
  EXPECT_EQ(0, a.ElementCount());
  EXPECT_EQ(set.get(), a.BoundSet(0));

  a.UnsetIsToBeExported();
  a.HostPortType(3);
  ASSERT_EQ(0, set->SetMembers(Texts({"B"})));
  ASSERT_EQ(0, set->SetMembers(Texts({})));
  EXPECT_FALSE(a.IsToBeExported());
  EXPECT_EQ(3, a.HostPortType());

  // An array that goes leaves the set; a set that goes unbinds its arrays.
  {
    Reals b;
    ASSERT_EQ(0, b.SetDim(*set));
    EXPECT_EQ(2, set->BoundArrays());
  }
  EXPECT_EQ(1, set->BoundArrays());
  Reals c;
  ASSERT_EQ(0, c.SetDim(*set));
  set.reset();
  for (const Reals* array : {&a, &c}) {
    EXPECT_EQ(0, array->Rank());
    EXPECT_EQ(nullptr, array->BoundSet(0));
  }
  EXPECT_FALSE(a.IsToBeExported());
}

// The arrays whose element for the member of its set ("X") went, in the
// order the log records the removals.
std::vector<const QZ_Matrix*> Emptied() { return Logged("DeleteElement"); }

TEST_F(SetArrays, WaitingArraysFollowTheirSetsInTheOrderTheyWereNoted) {
  QZ_STRINGSET s1, s2, s3;
  Reals a1, a2, a3;
  auto gone = std::make_unique<Reals>();
  for (auto [set, array] :
       {std::pair<QZ_STRINGSET*, Reals*>{&s1, &a1}, {&s2, &a2}, {&s3, &a3}, {&s3, gone.get()}}) {
    ASSERT_EQ(0, set->SetMembers(Texts({"X"})));
    ASSERT_EQ(0, array->SetDim(*set));
  }
  zebexp::CallLog::Get().Clear();
  {
    const zebexp::DeferredArrays outer;
    {
      const zebexp::DeferredArrays inner;
      EXPECT_EQ(0, s2.SetMembers(Texts({})));
      EXPECT_EQ(0, s3.SetMembers(Texts({})));
    }
    // The inner run is over, the outer not: the elements stay.
    EXPECT_EQ(1, a2.ElementCount());
    EXPECT_EQ(0, s1.SetMembers(Texts({})));
    EXPECT_EQ(0, s2.SetMembers(Texts({"Y"})));  // noted already: keeps its place
    EXPECT_EQ(1, a1.ElementCount());
    EXPECT_EQ(2, a2.ElementCount());  // Y made at once, X kept
    // A waiting array that goes is no longer waited for.
    gone.reset();
  }
  // a2 first, then a3, then a1; the array that went is not among them.
  EXPECT_EQ((std::vector<const QZ_Matrix*>{&a2, &a3, &a1}), Emptied());
  EXPECT_EQ(0, a1.ElementCount());
  EXPECT_EQ(1, a2.ElementCount());
  EXPECT_NE(nullptr, a2.Find("Y"));
  EXPECT_EQ(0, a3.ElementCount());
}

// --- the routine libraries' list ids of component lists ---------------------------

void Give(QZ_COMPONENTLISTNAME& list, std::initializer_list<const char*> names) {
  const std::vector<const char*> n(names);
  list.SetComponents(n.data(), static_cast<int>(n.size()));
}

TEST_F(SetArrays, ComponentListsShareTheIdOfEqualListsAndHaveNoLimit) {
  QZ_COMPONENTLISTNAME a, b, reversed, polymer;
  Give(a, {"BENZENE", "TOLUENE"});
  Give(b, {"BENZENE", "TOLUENE"});
  Give(reversed, {"TOLUENE", "BENZENE"});
  Give(polymer, {"BENZENE", "TOLUENE"});
  polymer.OptionArray().SetOption("Segments", QZ_StrSetValue("ETHYLENE-UNIT\""));
  const int id = a.RoutineListId();
  ASSERT_GT(id, 0);
  EXPECT_EQ(id, b.RoutineListId());
  // Other names, another order or other segments: other ids.
  EXPECT_NE(id, reversed.RoutineListId());
  EXPECT_NE(id, polymer.RoutineListId());
  EXPECT_NE(reversed.RoutineListId(), polymer.RoutineListId());
  // A list that changes leaves the id to the other.
  Give(b, {"BENZENE"});
  EXPECT_NE(id, b.RoutineListId());
  EXPECT_EQ(id, a.RoutineListId());
  Give(b, {"BENZENE", "TOLUENE"});
  EXPECT_EQ(id, b.RoutineListId());

  // Far more lists of different names than 256, each its own id.
  std::vector<std::unique_ptr<QZ_COMPONENTLISTNAME>> many;
  std::set<int> ids = {id, reversed.RoutineListId(), polymer.RoutineListId()};
  for (int i = 0; i < 600; ++i) {
    const std::string name = "C" + std::to_string(i);
    many.push_back(std::make_unique<QZ_COMPONENTLISTNAME>());
    Give(*many.back(), {"BENZENE", name.c_str()});
    const int got = many.back()->RoutineListId();
    EXPECT_GT(got, 0) << i;
    ids.insert(got);
  }
  EXPECT_EQ(603u, ids.size());
  // An id no list holds any more serves the next new list: the ids do not
  // grow while some are free.
  const int freed = many[7]->RoutineListId();
  many[7].reset();
  ids.erase(freed);
  QZ_COMPONENTLISTNAME next;
  Give(next, {"WATER"});
  const int reused = next.RoutineListId();
  EXPECT_EQ(0u, ids.count(reused));
  EXPECT_LE(reused, *ids.rbegin());
}

}  // namespace
}  // namespace set_arrays_test
