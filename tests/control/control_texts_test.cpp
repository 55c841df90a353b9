// The control blocks against the texts written by hand from their tables
// (tests/data/expected/control_blocks/): the members each registers in
// registration order, the assignments of one run, and the equations of
// both views as text, per option set.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/expected_texts.h"
#include "common/host_view.h"
#include "common/type_table.h"
#include "control_fixture.h"
#include "zebexp/vars.h"

namespace control_test {
namespace control_texts_test {
namespace {

using qztest::ExpectedCase;
using qztest::Lines;

class ControlTexts : public ControlTest, public ::testing::WithParamInterface<ExpectedCase> {};

// The line without its leading blanks: the renderer indents the branches of
// a run-time block, the data files do not.
Lines Trimmed(Lines lines) {
  for (std::string& line : lines) line.erase(0, line.find_first_not_of(' '));
  return lines;
}

// One option-set line: "option NAME VALUE", "connect NAME [output]".
bool Make(QZ_ModelType& model, const std::string& line) {
  std::istringstream words(line);
  std::string keyword, name, rest;
  words >> keyword >> name;
  std::getline(words >> std::ws, rest);
  if (keyword == "option") return SetOption(model, name, rest);
  auto* variable = dynamic_cast<QZ_Variable*>(model.FindProperty(name.c_str()));
  if (keyword != "connect" || variable == nullptr) return false;
  variable->ISCONNECTED().SetCurrentValue(YWValue(true));
  if (rest == "output") variable->ISCONNECTEDASOUTPUT().SetCurrentValue(YWValue(true));
  return rest.empty() || rest == "output";
}

TEST_P(ControlTexts, AsWrittenByHand) {
  const ExpectedCase& c = GetParam();
  for (const std::string& error : c.errors) ADD_FAILURE() << error;
  const qztest::TypeRow* row = qztest::FindType(c.type.c_str());
  ASSERT_NE(row, nullptr) << c.where;
  zebexp::Simulation simulation;
  std::unique_ptr<QZ_ModelType> model(row->make());
  for (const std::string& line : c.given)
    ASSERT_TRUE(Make(*model, line)) << c.where << ": " << line;
  const Lines members = qztest::Members(*model);
  EXPECT_GE(qztest::Drive(simulation, *model), 0);
  if (!c.members.empty()) {
    EXPECT_EQ(members, c.members) << c.where;
  }
  if (!c.assignments.empty()) {
    EXPECT_EQ(qztest::Assigned(*model), c.assignments) << c.where;
  }
  if (!c.equations.empty()) {
    EXPECT_EQ(Trimmed(qztest::Equations(*model)), c.equations) << c.where;
  }
}

INSTANTIATE_TEST_SUITE_P(Data, ControlTexts,
                         ::testing::ValuesIn(qztest::ReadExpectedCases(QZ_TEST_DATA_DIR
                                                                       "/expected/control_blocks")),
                         [](const ::testing::TestParamInfo<ExpectedCase>& info) {
                           return qztest::CaseName(info.param);
                         });

}  // namespace
}  // namespace control_texts_test
}  // namespace control_test
