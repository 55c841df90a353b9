// The global-parameter tables: 89 names, 309 links in 41 types, every name
// linked by the types that link it, and the two orders of reference names.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "common/host_balance.h"
#include "references/global_links.h"
#include "references/reference_kit.h"

namespace tables_test {
namespace {

using GlobalParameterTable = qztest::HostBalancedTest;

TEST_F(GlobalParameterTable, NamesTypesAndDescriptions) {
  ASSERT_EQ(std::size(qz::kGlobalParameters), 89u);
  std::set<std::string> names;
  std::map<std::string, int> types;
  for (const qz::GlobalParameterRow& row : qz::kGlobalParameters) {
    // The second member of insert's result is false when the name is already in the set, so a
    // duplicate row fails here under its own name.
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    ++types[row.type];
    // A row without a description holds a null pointer. An empty string is refused, so null stays
    // the one way to say there is none.
    if (row.description != nullptr) {
      EXPECT_STRNE(row.description, "") << row.name;
    }
  }
  // The size is read before the lookups below, because operator[] would add a missing type and
  // raise it. The five types looked up cover 44 + 27 + 4 + 3 + 2 = 80 of the 89 rows, which leaves
  // 9 rows for the other 9 types, one each.
  EXPECT_EQ(types.size(), 14u);
  EXPECT_EQ(types["QZ_REALPARAMETER"], 44);
  EXPECT_EQ(types["QZ_STRINGSET"], 27);
  EXPECT_EQ(types["QZ_INTEGERPARAMETER"], 4);
  EXPECT_EQ(types["QZ_ONOFF"], 3);
  EXPECT_EQ(types["QZ_LOGICALPARAMETER"], 2);

  // The descriptor of a name is its row.
  EXPECT_STREQ(qz::globals::GLOBALLLSTABILITYCHECK::kDescription,
               "Check for liquid-liquid stability - requires tearing = Update");
  EXPECT_STREQ(qz::globals::CAUSRECOMPS::kDescription, "Components with CAUSRE attribute");
  EXPECT_STREQ(qz::globals::R::kDescription, "Ideal gas constant (kJ/kmol/k)");
  EXPECT_EQ(qz::globals::MWW::kDescription, nullptr);
  EXPECT_EQ(qz::globals::C_TO_K::kDescription, nullptr);
  EXPECT_EQ(qz::globals::CIS_FLOW_SCALE::kDescription, nullptr);
  // The compiler checks these, so a changed type stops the build instead of failing a run.
  static_assert(std::is_same_v<qz::globals::GLOBALMAX_SITES::Type, QZ_NOTYPE>);
  static_assert(std::is_same_v<qz::globals::GLOBALSTREAMCLASS::Type, QZ_COMPONENTS>);
  static_assert(std::is_same_v<qz::globals::UPPER::Type, QZ_INTEGERPARAMETER>);
}

using GlobalLinkTable = qztest::HostBalancedTest;

// How many types link each name, as the table of names says; names not
// listed are linked by one type.
TEST_F(GlobalLinkTable, EveryNameIsLinkedByTheTypesThatLinkIt) {
  // These counts are tied to the total checked below: the 39 names listed add up to 259 links, and
  // the other 50 of the 89 add one each, which gives 309.
  const std::map<std::string, int> linkedBy = {
      {"GLOBALPROPMODE", 22},
      {"GLOBALFLASHBASIS", 18},
      {"GLOBALFLASHSMOOTHTOL", 16},
      {"GLOBALPROPDAMPING", 10},
      {"GLOBALLLSTABILITYCHECK", 6},
      {"P_MAX", 24},
      {"P_MIN", 24},
      {"T_MAX", 26},
      {"T_MIN", 26},
      {"MWW", 5},
      {"WATERID", 6},
      {"C_TO_K", 9},
      {"BAR_TO_N_M2", 6},
      {"HR_TO_S", 5},
      {"R", 5},
      {"GLOBALTIMESCALER", 5},
      {"GLOBALPDRIVEN", 2},
      {"UPDATEVERSION", 2},
      {"NINTERVALSCI", 2},
      {"NINTERVALSNC", 2},
      {"CAUSR1COMPS", 2},
      {"CAUSR2COMPS", 2},
      {"CAUSR3COMPS", 2},
      {"CAUSR4COMPS", 2},
      {"CAUSR5COMPS", 2},
      {"CAUSRACOMPS", 2},
      {"CAUSRBCOMPS", 2},
      {"CAUSRCCOMPS", 2},
      {"CAUSRDCOMPS", 2},
      {"CAUSRECOMPS", 2},
      {"GENANALCOMPS", 2},
      {"PROXANALCOMPS", 2},
      {"SULFANALCOMPS", 2},
      {"ULTANALCOMPS", 2},
      {"CAUSRATTS", 2},
      {"GENANALATTS", 2},
      {"PROXANALATTS", 2},
      {"SULFANALATTS", 2},
      {"ULTANALATTS", 2},
  };
  ASSERT_EQ(std::size(qz::kGlobalLinkLists), 41u);
  std::map<std::string, int> counted;
  std::set<std::string> holders;
  int links = 0;
  for (const qz::GlobalLinkListRow& row : qz::kGlobalLinkLists) {
    EXPECT_TRUE(holders.insert(row.holder).second) << row.holder;
    // A name repeated within one list counts twice, so it breaks the expected number for that
    // name.
    for (int i = 0; i < row.count; ++i) ++counted[row.names[i]];
    links += row.count;
  }
  EXPECT_EQ(links, 309);
  // This has to precede the loop, where counted[row.name] would add an unlinked name with a count
  // of 0. Once 89 names are counted and each name of the table has at least one link, no list can
  // hold a name from outside the table.
  ASSERT_EQ(counted.size(), 89u) << "every global parameter is linked";
  for (const qz::GlobalParameterRow& row : qz::kGlobalParameters) {
    const auto expected = linkedBy.find(row.name);
    EXPECT_EQ(counted[row.name], expected == linkedBy.end() ? 1 : expected->second) << row.name;
  }
}

TEST_F(GlobalLinkTable, ThePolymerStreamsLinks) {
  using Links = qz::links::POLYMERSTREAM;
  ASSERT_EQ(Links::kCount, 47);
  // Entries 9 and 10 are neighbours that byte order would swap, so they pin the list to link
  // order.
  EXPECT_STREQ(Links::kNames[9], "CIS_FLOW_SCALE");
  EXPECT_STREQ(Links::kNames[10], "CISFLOW_SCALE");
  EXPECT_STREQ(Links::kNames[21], "GLOBALMAX_SITES");
  EXPECT_STREQ(Links::kNames[30], "P0FLOW_SCALE");
  EXPECT_STREQ(Links::kNames[31], "POLYMERSTREAMATTS");
  EXPECT_EQ(qz::links::PROPS_FLASH4::kCount, 10);
  EXPECT_STREQ(qz::links::APPORT::kNames[0], "CAUSR1COMPS");
}

using ReferenceNameOrder = qztest::HostBalancedTest;

// The two orders disagree exactly where '_' or a digit meets a letter.
TEST_F(ReferenceNameOrder, LinksFoldCaseExternalsCompareBytes) {
  // In ASCII '_' (0x5F) lies after the capitals and before the small letters. CIS_FLOW_SCALE and
  // CISFLOW_SCALE part at '_' against 'F': folded to 'f' (0x66) the letter comes second, as the
  // byte 'F' (0x46) it comes first. Digits precede letters of either case, so X1 comes before XMA
  // in both orders.
  struct Case {
    const char* first;
    const char* second;
    bool linkOrder;      // first before second among global links
    bool externalOrder;  // first before second among external references
  } cases[] = {
      {"CIS_FLOW_SCALE", "CISFLOW_SCALE", true, false},
      {"A_B", "AB", true, false},
      {"P0FLOW_SCALE", "POLYMERSTREAMATTS", true, true},
      {"C_TO_K", "GLOBALFLASHBASIS", true, true},
      {"CAUSRACOMPS", "CAUSRATTS", true, true},
      {"X1", "XMA", true, true},
      {"XP", "Y", true, true},
      {"T", "TSTREAM", true, true},
      {"T_MAX", "T_MIN", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    EXPECT_EQ(qz::CompareLinkNames(c.first, c.second) < 0, c.linkOrder);
    // The swapped call must give the opposite answer, so a comparison that returns 0 for two
    // different names fails one of the two checks.
    EXPECT_EQ(qz::CompareLinkNames(c.second, c.first) < 0, !c.linkOrder);
    EXPECT_EQ(qz::CompareExternalNames(c.first, c.second) < 0, c.externalOrder);
    EXPECT_EQ(qz::CompareExternalNames(c.second, c.first) < 0, !c.externalOrder);
  }
  EXPECT_EQ(qz::CompareLinkNames("t_max", "T_MAX"), 0);
  EXPECT_NE(qz::CompareExternalNames("t_max", "T_MAX"), 0);

  constexpr const char* links[] = {"CIS_FLOW_SCALE", "CISFLOW_SCALE"};
  constexpr const char* externals[] = {"AB", "A_B"};
  constexpr const char* twice[] = {"P", "P"};
  static_assert(qz::InLinkOrder(links) && !qz::InExternalOrder(links));
  static_assert(qz::InExternalOrder(externals) && !qz::InLinkOrder(externals));
  // Both orders are strict: a repeated name is out of order, so a list that passes has no
  // duplicates.
  static_assert(!qz::InLinkOrder(twice) && !qz::InExternalOrder(twice));
}

}  // namespace
}  // namespace tables_test
