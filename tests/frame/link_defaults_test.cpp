// Global-link defaults given under their links' names: a default that names
// another link than the one in its place is refused with nothing assigned,
// and every holder of the table that gives defaults gives one per link, in
// the links' order, numbered from 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/container_types.h"
#include "common/host_balance.h"
#include "common/type_table.h"
#include "frame/container_ops.h"
#include "kit_fixture.h"
#include "zebexp/assignment_log.h"
#include "zebexp/simulation.h"

namespace link_defaults_test {

namespace {

// The names the test holder's defaults give, set by each case.
const char* g_named[2] = {nullptr, nullptr};

}  // namespace

#define QZ_BODY_KITLINKS(ROW)           \
  ROW(LINKS, MATERIALPORT)              \
  ROW(MEMBER, X, QZ_NOTYPE, 0, nullptr) \
  ROW(GLOBAL_DEFAULTS)                  \
  ROW(ASSIGNMENTS)
QZ_CONTAINER_CLASS(MODEL, KITLINKS, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, KITLINKS, QZ_GENERICMODEL)

void QZ_KITLINKS::GlobalDefaults(qz::AssignmentRun& run) {
  const qz::NamedLinkDefault defaults[] = {{g_named[0], 1.5}, {g_named[1], -2.5}};
  run.GlobalDefaults(m_globals, defaults);
}
void QZ_KITLINKS::Assignments(qz::AssignmentRun& run) { run.Assign(3, X, 7.0); }

namespace {

class LinkDefaultsTest : public qztest::HostBalancedTest {
 protected:
  void SetUp() override {
    HostBalancedTest::SetUp();
    zebexp::AssignmentLog::Get().Clear();
  }
  void TearDown() override {
    zebexp::AssignmentLog::Get().Clear();
    HostBalancedTest::TearDown();
  }

  // "k NAME" for every assignment the host received.
  static std::vector<std::string> Received() {
    std::vector<std::string> out;
    for (const zebexp::AssignmentRecord& r : zebexp::AssignmentLog::Get().Records())
      out.push_back(std::to_string(r.k) + " " + r.name);
    return out;
  }
};

TEST_F(LinkDefaultsTest, DefaultsThatDoNotNameTheLinksInTheirOrderAreRefused) {
  struct Case {
    const char* what;
    const char* first;
    const char* second;
    bool accepted;
  } cases[] = {
      {"the links' names", "T_MAX", "T_MIN", true},
      {"names in another case", "t_max", "T_Min", true},
      {"a swapped pair", "T_MIN", "T_MAX", false},
      {"a misspelt name", "T_MAX", "TMIN", false},
      {"a name of another holder's link", "T_MAX", "P_MIN", false},
      {"one link twice", "T_MAX", "T_MAX", false},
      {"a longer name", "T_MAX", "T_MIN_", false},
      {"no name", "T_MAX", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zebexp::Simulation simulation;
    QZ_KITLINKS holder;
    ASSERT_EQ(simulation.Bind(holder), 0);
    zebexp::AssignmentLog::Get().Clear();
    g_named[0] = c.first;
    g_named[1] = c.second;
    const long result = holder.ExecuteAssignments(1, 0);
    if (c.accepted) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(Received(), (std::vector<std::string>{"1 T_MAX", "2 T_MIN", "3 X"}));
      EXPECT_DOUBLE_EQ((*holder.m_globals.T_MIN).v(), -2.5);
    } else {
      EXPECT_EQ(result, qz::kLinkDefaultsMismatch);
      EXPECT_EQ(Received(), std::vector<std::string>{}) << "nothing of the level assigned";
    }
  }
}

// --- every holder of the table ---------------------------------------------------------

// The type built and bound as the host does, its assignments run: never
// refused; a type that gives defaults gives one value per own link, in the
// links' order, numbered 1, 2, ... (a Specified value's specification takes
// the number after its value); a type that gives none assigns no link. A
// type that refuses alone (kit_fixture.h) gives its defaults before it
// refuses.
template <class T>
bool CheckHolder(const char* type) {
  if constexpr (!qz::detail::OwnsGlobals<T>::value) {
    (void)type;
    return false;
  } else {
    zebexp::Simulation simulation;
    T holder;
    kit_test::Provided provided;
    kit_test::BindAlone(simulation, holder, provided);
    holder.SetDims();
    zebexp::AssignmentLog::Get().Clear();
    const long result = holder.ExecuteAssignments(1, 0);
    if (kit_test::RefusesAlone(type))
      EXPECT_EQ(result, qz::kUnboundReference);
    else
      EXPECT_GE(result, 0);

    std::vector<const QZ_VarParam*> links;
    std::vector<std::string> names;
    holder.m_globals.ForEach([&](auto& link, const char* name, const char*) {
      links.push_back(&*link);
      names.push_back(name);
    });
    std::vector<std::string> valued;  // the links given a value, in order
    int expected = 1;
    for (const zebexp::AssignmentRecord& r : zebexp::AssignmentLog::Get().Records()) {
      for (std::size_t i = 0; i < links.size(); ++i) {
        if (r.holder != links[i]) continue;
        EXPECT_EQ(r.k, expected++) << names[i] << " " << r.attribute;
        if (r.attribute.empty()) valued.push_back(names[i]);
      }
    }
    if (qz::detail::OwnsGlobalDefaults<T>::value)
      EXPECT_EQ(valued, names);
    else
      EXPECT_TRUE(valued.empty()) << "a type without defaults assigned a link";
    return true;
  }
}

TEST_F(LinkDefaultsTest, EveryHolderGivesOneDefaultPerLinkInTheirOrder) {
  int holders = 0;
  qztest::ForEachType([&](auto type, const qztest::TypeRow& row) {
    SCOPED_TRACE(row.name);
    holders += CheckHolder<typename decltype(type)::Type>(row.name) ? 1 : 0;
  });
  // Not vacuous: the material port and the port with solids hold links
  // today; every family that writes a LINKS row joins them.
  EXPECT_GE(holders, 2);
  EXPECT_LE(holders, qz::kGlobalLinkHolders);
}

}  // namespace

}  // namespace link_defaults_test
