// The reaction configuration's structures one by one: the members each
// registers and the assignments of one run against the texts written by
// hand from their tables (tests/data/expected/reactions_structures/); their
// life cycle (construction disabled, a failing member, the embedded custom
// variable, derivation); the unit tables the two unit-converting structures
// share (reaction_configuration_test.cpp).
#include <gtest/gtest.h>
#include <strings.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "common/expected_texts.h"
#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/type_table.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/simulation.h"
#include "zebexp/testing.h"

namespace reaction_structures_test {
namespace {

using qztest::ExpectedCase;

// A structure made by its factory and released at the end.
class Made {
 public:
  explicit Made(const char* type) {
    const qztest::TypeRow* row = qztest::FindType(type);
    if (row != nullptr && row->factory != nullptr) m_object = row->factory();
  }
  ~Made() {
    if (m_object != nullptr) m_object->Release();
  }
  Made(const Made&) = delete;
  Made& operator=(const Made&) = delete;
  QZ_ModelType* get() const { return m_object; }

 private:
  QZ_ModelType* m_object = nullptr;
};

// The user's value of a member: a set's names, an integer, a logical or a
// text, by the member's kind.
bool SetMember(QZ_Container& s, const std::string& name, const std::string& text) {
  QZ_Type* member = s.FindProperty(name.c_str());
  if (auto* set = dynamic_cast<QZ_Set*>(member)) {
    std::istringstream words(text);
    std::string items;
    for (std::string word; words >> word;) items += word + "\"";
    set->SetCurrentValue(QZ_StrSetValue(items.c_str()));
    return true;
  }
  auto* value = dynamic_cast<QZ_VarParam*>(member);
  if (value == nullptr) return false;
  if (dynamic_cast<QZ_INTEGERPARAMETER*>(value) != nullptr)
    value->SetCurrentValue(YWValue(std::stoi(text)));
  else if (dynamic_cast<QZ_LOGICALPARAMETER*>(value) != nullptr)
    value->SetCurrentValue(YWValue(text == "true"));
  else
    value->SetCurrentValue(YWValue(text.c_str()));
  return true;
}

class StructureTexts : public qztest::HostBalancedTest,
                       public ::testing::WithParamInterface<ExpectedCase> {};

TEST_P(StructureTexts, AsWrittenByHand) {
  const ExpectedCase& c = GetParam();
  for (const std::string& error : c.errors) ADD_FAILURE() << error;
  Made made(c.type.c_str());
  ASSERT_NE(made.get(), nullptr) << c.where << ": no structure " << c.type;
  QZ_ModelType& s = *made.get();
  std::vector<std::string> components;
  for (const std::string& line : c.given) {
    std::istringstream words(line);
    std::string keyword, name, text;
    words >> keyword;
    if (keyword == "components") {
      for (std::string component; words >> component;) components.push_back(component);
    } else if (keyword == "option") {
      words >> name;
      std::getline(words >> std::ws, text);
      ASSERT_TRUE(SetMember(s, name, text)) << c.where << ": no member " << name;
    } else {
      ADD_FAILURE() << c.where << ": " << line;
    }
  }
  if (!components.empty()) {
    std::vector<const char*> names;
    for (const std::string& component : components) names.push_back(component.c_str());
    dynamic_cast<QZ_GENERICSTRUCTURE&>(s).ComponentList.SetComponents(
        names.data(), static_cast<int>(names.size()));
  }
  if (!c.members.empty()) {
    EXPECT_EQ(qztest::Members(s), c.members) << c.where;
  }
  if (!c.assignments.empty()) {
    zebexp::Simulation simulation;
    EXPECT_GE(qztest::Drive(simulation, s), 0) << c.where;
    EXPECT_EQ(qztest::Assigned(s), c.assignments) << c.where;
  }
}

INSTANTIATE_TEST_SUITE_P(Data, StructureTexts,
                         ::testing::ValuesIn(qztest::ReadExpectedCases(
                             QZ_TEST_DATA_DIR "/expected/reactions_structures")),
                         [](const ::testing::TestParamInfo<ExpectedCase>& info) {
                           return qztest::CaseName(info.param);
                         });

using Structures = qztest::HostBalancedTest;

// The structures of the reaction configuration, derived ones last.
const char* const kStructures[] = {
    "ADSPARAM",         "CSTOICHPARAM",     "CUSTOMRXNPARAM", "CUSTOMVARSTRUCT",
    "EQUILCLSPARAM",    "EQUILRXNPARAM",    "GLHHWCLSPARAM",  "GLHHWRXNPARAM",
    "LHHWRXNPARAM",     "POWERLAWRXNPARAM", "VEXRXNATTRDEF",  "RXNCLSDEFSTRUCT",
    "VEXCLSPARAMUNION", "VEXRXNPARAMUNION", "VEXRXNBASECFG",  "VEXRXNCFG",
};

// Built with construction disabled, a structure holds its members but has
// registered none of them; built with it enabled, it has.
TEST_F(Structures, ConstructionDisabledRegistersNothing) {
  const QZ_POWERLAWRXNPARAM quiet(false, nullptr);
  EXPECT_EQ(quiet.PropertyCount(), 0);
  const QZ_VEXRXNCFG quietConfiguration(false, nullptr);
  EXPECT_EQ(quietConfiguration.PropertyCount(), 0);
  // The embedded custom variable is built with construction enabled
  // whatever its holder was told.
  EXPECT_EQ(quietConfiguration.DUMMYCUSTOMVAR.PropertyCount(), 6);
  const QZ_EQUILRXNPARAM empty(true, nullptr);
  EXPECT_EQ(empty.PropertyCount(), 0);
}

// A member whose construction fails takes down those built before it and
// the base, and no later member is built: at every host object of the
// construction, nothing is left alive and nothing after it was made.
TEST_F(Structures, AFailingMemberUnwindsWhatWasBuilt) {
  const std::uint64_t before = zebexp::ConstructionCount();
  { const QZ_CUSTOMRXNPARAM whole(true, nullptr); }
  const std::uint64_t objects = zebexp::ConstructionCount() - before;
  ASSERT_GE(objects, 3u);
  for (std::uint64_t n = 1; n <= objects; ++n) {
    const std::uint64_t alive = zebexp::LiveObjects();
    const std::uint64_t start = zebexp::ConstructionCount();
    zebexp::FailConstructionAt(n);
    EXPECT_THROW(QZ_CUSTOMRXNPARAM(true, nullptr), zebexp::HostFault) << "object " << n;
    zebexp::FailConstructionAt(0);
    EXPECT_EQ(zebexp::LiveObjects(), alive) << "object " << n;
    EXPECT_EQ(zebexp::ConstructionCount() - start, n) << "built after the failure";
  }
}

// The configuration base copies its embedded custom variable with the
// variable's own assignment; each keeps its own members.
TEST_F(Structures, TheEmbeddedCustomVariableIsCopiedAsAStructure) {
  QZ_VEXRXNBASECFG a(true, nullptr);
  QZ_VEXRXNBASECFG b(true, nullptr);
  a.DUMMYCUSTOMVAR.VARTYPE.SetCurrentValue(YWValue("Temperature"));
  a.DUMMYCUSTOMVAR.m_ownEquationCount = 7;
  b = a;
  EXPECT_STREQ(b.DUMMYCUSTOMVAR.VARTYPE.v(), "Temperature");
  EXPECT_EQ(b.DUMMYCUSTOMVAR.m_ownEquationCount, 7);
  EXPECT_NE(&b.DUMMYCUSTOMVAR.VARTYPE, &a.DUMMYCUSTOMVAR.VARTYPE);
  EXPECT_EQ(b.DUMMYCUSTOMVAR.PropertyCount(), 6);
}

// Each type accepts its own identifier and those up its chain in any case,
// and no other type's of the configuration.
TEST_F(Structures, DerivationFollowsTheChainWithoutRegardToCase) {
  struct Case {
    const char* type;
    std::vector<const char*> ancestors;
  } cases[] = {
      {"GLHHWCLSPARAM", {"structure glhhwclsparam\tv10", "STRUCTURE VEXRXNATTRDEF\tV10"}},
      {"ADSPARAM", {"sTrUcTuRe AdSpArAm\tV10"}},
      {"EQUILCLSPARAM", {"structure equilclsparam\tv10"}},
      {"VEXRXNPARAMUNION",
       {"Structure vexrxnparamunion\tV10", "structure RXNCLSDEFSTRUCT\tv10",
        "Structure VEXRXNATTRDEF\tV10"}},
      {"VEXCLSPARAMUNION", {"structure rxnclsdefstruct\tv10", "structure vexrxnattrdef\tv10"}},
      {"VEXRXNCFG", {"structure vexrxnbasecfg\tv10", "structure vexrxnattrdef\tv10"}},
  };
  for (const Case& c : cases) {
    Made made(c.type);
    ASSERT_NE(made.get(), nullptr) << c.type;
    for (const char* id : c.ancestors)
      EXPECT_TRUE(made.get()->ContainerDerivesFrom(id)) << c.type << " " << id;
    for (const char* other : kStructures) {
      const std::string id = std::string("Structure ") + other + "\tV10";
      bool related = std::string(other) == c.type;
      for (const char* a : c.ancestors) related = related || strcasecmp(a, id.c_str()) == 0;
      if (!related) {
        EXPECT_FALSE(made.get()->ContainerDerivesFrom(id.c_str())) << c.type << " " << other;
      }
    }
  }
}

// No structure has equations: both views agree on none, own count 0 (the
// reaction union, whose references only a configuration binds, is checked
// there: reaction_configuration_test.cpp).
TEST_F(Structures, NoneHasEquations) {
  for (const char* type : kStructures) {
    if (std::string(type) == "VEXRXNPARAMUNION") continue;
    Made made(type);
    ASSERT_NE(made.get(), nullptr) << type;
    const zebexp::ConsistencyReport report = zebexp::CheckConsistency(*made.get(), 0);
    EXPECT_TRUE(report.ok()) << type << ": " << report.Text();
    EXPECT_EQ(report.patternResult, 0) << type;
  }
}

}  // namespace
}  // namespace reaction_structures_test
