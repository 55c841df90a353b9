// The flash elements' members as the solver keeps them: built from their
// variables in any order, read by role and by name as a map by name would
// give them, their index texts shared, copies reading the same members.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "solver/flash_members.h"

namespace flash_layout_test {
namespace {

using namespace zebexp::flash;
using zebexp::IndexTexts;
using zebexp::Member;

// Stand-ins for the problem's variables: only their addresses are kept.
QZ_Variable* Var(int k) {
  static char cells[64];
  return reinterpret_cast<QZ_Variable*>(&cells[k]);
}

std::vector<int> Columns(const Member& m) { return m.column; }

const std::string kB = "(\"BENZENE\")", kT = "(\"TOLUENE\")", kW = "(\"WATER\")";

// Two elements and a holder, their variables arriving interleaved as a
// problem lists them.
struct Built {
  Store store;
  std::map<std::string, Members> elements;
};
Built Sample() {
  ElementsBuilder b;
  b.Add("S.F", kLiquid, kB, Var(0), 10);
  b.Add("S", kVapourFraction, "", Var(1), 3);
  b.Add("S.F", kVapour, kB, Var(2), 12);
  b.Add("S.F", kLiquid, kT, Var(3), 11);
  b.Add("S.F", kTemperature, "", Var(4), -1);
  b.Add("S.F", kVapour, kT, Var(5), 13);
  b.Add("S.G", kLiquid, kB, Var(6), 20);
  b.Add("S.G", kLiquid, kT, Var(7), 21);
  b.Add("S.G", kLiquid, kW, Var(8), 22);
  Built built;
  built.elements = b.Build(built.store);
  return built;
}

TEST(FlashLayout, MembersKeepTheirEntriesInTheOrderTheyCame) {
  Built s = Sample();
  ASSERT_EQ(s.elements.size(), 3u);
  Members& f = s.elements.at("S.F");
  const Member* x = Find(f, kLiquid);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(Columns(*x), (std::vector<int>{10, 11}));
  EXPECT_EQ(x->variable[0], Var(0));
  EXPECT_EQ(x->variable[1], Var(3));
  ASSERT_EQ(x->index.size(), 2u);
  EXPECT_EQ(x->index[0], kB);
  EXPECT_EQ(x->index[1], kT);
  // A scalar's one empty index text; a fixed one's column -1 with its
  // variable kept.
  const Member* t = Find(f, kTemperature);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->index.size(), 1u);
  EXPECT_EQ(t->index[0], "");
  EXPECT_EQ(Columns(*t), std::vector<int>{-1});
  EXPECT_EQ(t->variable[0], Var(4));
  EXPECT_EQ(Columns(*Find(s.elements.at("S"), kVapourFraction)), std::vector<int>{3});
}

TEST(FlashLayout, IndexListsAreEqualExactlyWhenTheirTextsAre) {
  Built s = Sample();
  const Member& x = *Find(s.elements.at("S.F"), kLiquid);
  const Member& y = *Find(s.elements.at("S.F"), kVapour);
  const Member& g = *Find(s.elements.at("S.G"), kLiquid);
  EXPECT_TRUE(x.index == y.index);
  EXPECT_FALSE(x.index != y.index);
  EXPECT_TRUE(x.index != g.index);
  EXPECT_TRUE(IndexTexts::Of({kB, kT}) == x.index);
  EXPECT_TRUE(IndexTexts::Of({kT, kB}) != x.index);
  EXPECT_TRUE(IndexTexts() == IndexTexts::Of({}));
  EXPECT_TRUE(IndexTexts() != IndexTexts::Of({""}));
}

// Has, Of and Find as they read an element that a map by name holds:
// a member asked for (Of) that the element lacks is an empty one, which
// the element then has, with no variable (Find null).
TEST(FlashLayout, AMemberAskedForThatTheElementLacksIsEmptyAndThenHeld) {
  Built s = Sample();
  Members& f = s.elements.at("S.F");
  EXPECT_FALSE(Has(f, kPressure));
  const Member& p = Of(f, kPressure);
  EXPECT_TRUE(p.column.empty());
  EXPECT_EQ(p.index.size(), 0u);
  EXPECT_TRUE(Has(f, kPressure));
  EXPECT_EQ(Find(f, kPressure), nullptr);
  // The members held before stay where they were.
  EXPECT_EQ(&Of(f, kLiquid), Find(f, kLiquid));
  EXPECT_EQ(Find(RolesOf(f), kVapour), Find(f, kVapour));
  EXPECT_EQ(Find(Roles{}, kVapour), nullptr);
}

// The members iterate in their names' order, as a map by name gives them,
// whatever the roles' order: every role's member, added in the roles'
// reverse order, gives the names ascending, each with its own member.
TEST(FlashLayout, MembersIterateInTheirNamesOrder) {
  ElementsBuilder b;
  for (unsigned r = kRoles; r-- > 0;) b.Add("E", static_cast<Role>(r), "", Var(int(r)), int(r));
  Store store;
  const std::map<std::string, Members> built = b.Build(store);
  std::vector<std::string> names;
  for (const auto& [name, member] : built.at("E")) {
    names.push_back(name);
    EXPECT_STREQ(Name(static_cast<Role>(member.column[0])), name);
  }
  ASSERT_EQ(names.size(), std::size_t{kRoles});
  for (std::size_t k = 1; k < names.size(); ++k) EXPECT_LT(names[k - 1], names[k]);
}

// An element that takes its holder's members (TakeFromHolders) reads the
// holder's own; a copy of it (the restart's) reads the same ones, and what
// the copy is asked for does not reach the original.
TEST(FlashLayout, TakenMembersAndCopiesReadTheSameMembers) {
  Built s = Sample();
  Members& g = s.elements.at("S.G");
  const Members& holder = s.elements.at("S");
  g.put(kVapourFraction, holder.present(kVapourFraction));
  EXPECT_EQ(Find(g, kVapourFraction), Find(holder, kVapourFraction));
  std::vector<std::string> names;
  for (const auto& [name, member] : g) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"VF", "X"}));
  Members copy = g;
  EXPECT_EQ(Find(copy, kLiquid), Find(g, kLiquid));
  Of(copy, kPressure);
  EXPECT_TRUE(Has(copy, kPressure));
  EXPECT_FALSE(Has(g, kPressure));
}

TEST(FlashLayout, ElementsAndHoldersAreFoundByName) {
  Built s = Sample();
  const Member* x = Find(s.elements.at("S.F"), kLiquid);
  const Elements elements(std::move(s.elements));
  std::vector<std::string> names;
  for (const auto& element : elements) names.push_back(element.first);
  EXPECT_EQ(names, (std::vector<std::string>{"S", "S.F", "S.G"}));
  const auto f = elements.find("S.F");
  ASSERT_NE(f, elements.end());
  EXPECT_EQ(Find(f->second, kLiquid), x);
  for (const char* absent : {"", "S.", "S.E", "S.H", "T"})
    EXPECT_EQ(elements.find(absent), elements.end()) << absent;

  // A holder's columns each once, ascending, whatever the order they came.
  std::map<std::string, std::vector<int>> byHolder = {{"S.", {5, 3, 5, 9, 3}}, {"R.", {}}};
  const HolderColumns holders(std::move(byHolder));
  const auto at = holders.find("S.");
  ASSERT_NE(at, holders.end());
  EXPECT_EQ(std::vector<int>(at->second), (std::vector<int>{3, 5, 9}));
  ASSERT_NE(holders.find("R."), holders.end());
  EXPECT_TRUE(holders.find("R.")->second.empty());
  EXPECT_EQ(holders.find("S"), holders.end());
}

}  // namespace
}  // namespace flash_layout_test
