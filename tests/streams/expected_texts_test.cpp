// Every type and option set of the data files under tests/data/expected
// against what the host sees: its members, the assignments of one run and
// its equations in both views. A known difference is skipped with its
// reason until it goes away.

#include "common/expected_texts.h"

#include <memory>
#include <sstream>
#include <string>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/type_table.h"
#include "zebexp/simulation.h"

namespace expected_texts_test {
namespace {

using qztest::ExpectedCase;
using qztest::Lines;

class ExpectedTexts : public qztest::HostBalancedTest,
                      public ::testing::WithParamInterface<ExpectedCase> {};

// The member at a dotted path from `top`, or null.
QZ_Type* At(QZ_Container& top, const std::string& path) {
  QZ_Container* container = &top;
  QZ_Type* found = nullptr;
  std::istringstream parts(path);
  for (std::string name; std::getline(parts, name, '.');) {
    if (container == nullptr) return nullptr;
    found = container->FindProperty(name.c_str());
    container = dynamic_cast<QZ_Container*>(found);
  }
  return found;
}

// Makes the option set of one "given" line; false when the line names
// nothing it can act on.
bool Make(QZ_ModelType& model, const std::string& line) {
  std::istringstream words(line);
  std::string keyword, path;
  words >> keyword >> path;
  QZ_Type* target = At(model, path);
  if (keyword == "connect" || keyword == "components") {
    auto* port = dynamic_cast<QZ_GENERICPORT*>(target);
    if (port == nullptr) return false;
    if (keyword == "connect") {
      port->IsConnected.SetCurrentValue(YWValue(true));
      return true;
    }
    std::vector<std::string> names;
    for (std::string name; words >> name;) names.push_back(name);
    std::vector<const char*> texts;
    for (const std::string& name : names) texts.push_back(name.c_str());
    port->ComponentList.SetComponents(texts.data(), static_cast<int>(texts.size()));
    return true;
  }
  if (keyword == "option") {
    auto* parameter = dynamic_cast<QZ_VarParam*>(target);
    if (parameter == nullptr) return false;
    std::string text;
    std::getline(words >> std::ws, text);
    parameter->SetCurrentValue(YWValue(text.c_str()));
    return true;
  }
  return false;
}

TEST_P(ExpectedTexts, TypeInOptionSet) {
  const ExpectedCase& c = GetParam();
  for (const std::string& error : c.errors) ADD_FAILURE() << error;
  const qztest::TypeRow* row = qztest::FindType(c.type.c_str());
  ASSERT_NE(row, nullptr) << c.where << ": no type " << c.type;

  zebexp::Simulation simulation;  // outlives the model, as the host's does
  std::unique_ptr<QZ_ModelType> model(row->make());
  for (const std::string& line : c.given)
    ASSERT_TRUE(Make(*model, line)) << c.where << ": " << line;
  const Lines members = qztest::Members(*model);
  EXPECT_GE(qztest::Drive(simulation, *model), 0);
  const Lines assignments = qztest::Assigned(*model);
  const Lines equations = qztest::Equations(*model);

  std::string skipped;
  const struct {
    const char* aspect;
    const Lines& seen;
    const Lines& expected;
  } aspects[] = {{"members", members, c.members},
                 {"assignments", assignments, c.assignments},
                 {"equations", equations, c.equations}};
  for (const auto& a : aspects) {
    const auto known = c.known.find(a.aspect);
    if (known == c.known.end()) {
      EXPECT_EQ(a.seen, a.expected) << c.where << ": " << a.aspect;
    } else if (a.seen == a.expected) {
      ADD_FAILURE() << c.where << ": the known difference of the " << a.aspect
                    << " is gone; remove its line";
    } else {
      skipped += std::string(skipped.empty() ? "" : "; ") + a.aspect + ": " + known->second;
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

INSTANTIATE_TEST_SUITE_P(Data, ExpectedTexts,
                         ::testing::ValuesIn(qztest::ReadExpectedCases(QZ_TEST_DATA_DIR
                                                                       "/expected")),
                         [](const ::testing::TestParamInfo<ExpectedCase>& info) {
                           return qztest::CaseName(info.param);
                         });

}  // namespace
}  // namespace expected_texts_test
