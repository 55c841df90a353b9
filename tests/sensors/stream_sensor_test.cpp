// The stream sensor under the test holder, a stream's stand-in: the texts
// written by hand from its tables (tests/data/expected/strmsensor/), the
// owner of its registrations, its arrays' bindings, the choice of its
// sub-model and what it hands the sub-model over the runs that make it,
// and its refusals of a holder it cannot read.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/expected_texts.h"
#include "flash_fixture.h"
#include "zebexp/log.h"

namespace flash_test {
namespace stream_sensor_test {
namespace {

using qztest::ExpectedCase;
using Held = Driven<QZ_STRMSENSOR>;

class SensorTexts : public FlashTest, public ::testing::WithParamInterface<ExpectedCase> {};

TEST_P(SensorTexts, AsWrittenByHand) {
  const ExpectedCase& c = GetParam();
  for (const std::string& error : c.errors) ADD_FAILURE() << error;
  std::vector<std::string> names;
  for (const std::string& line : c.given) {
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (keyword != "components") ADD_FAILURE() << c.where << ": " << line;
    for (std::string name; words >> name;) names.push_back(name);
  }
  std::vector<const char*> components;
  for (const std::string& name : names) components.push_back(name.c_str());
  Held d(components);
  EXPECT_GE(d.Assign(), 0);
  if (!c.members.empty()) {
    EXPECT_EQ(qztest::Members(d.flash()), c.members) << c.where;
  }
  if (!c.assignments.empty()) {
    EXPECT_EQ(qztest::Assigned(d.top()), c.assignments) << c.where;
  }
}

INSTANTIATE_TEST_SUITE_P(Data, SensorTexts,
                         ::testing::ValuesIn(qztest::ReadExpectedCases(QZ_TEST_DATA_DIR
                                                                       "/expected/strmsensor")),
                         [](const ::testing::TestParamInfo<ExpectedCase>& info) {
                           return qztest::CaseName(info.param);
                         });

// A sensor built with a container registers its members with the container
// as owner, in the order one built alone registers them with itself.
TEST_F(FlashTest, SensorRegistersWithItsContainer) {
  QZ_GENERICMODEL container(false, nullptr);
  container.Construct();
  const int own = static_cast<int>(qztest::Members(container).size());
  QZ_STRMSENSOR held(true, &container);
  QZ_STRMSENSOR alone(true, nullptr);
  const Lines members = qztest::Members(alone);
  EXPECT_EQ(members.size(), 118u);
  EXPECT_EQ(qztest::Members(container, own), members);
  EXPECT_TRUE(qztest::Members(held).empty());
}

// SetDims binds the composition and true-flow arrays to the sensor's own
// list, SFLOWC to SEGMENTS and each sub-model array to its index set; the
// holder's arrays stay the holder's.
TEST_F(FlashTest, SensorBindsItsArrays) {
  Held d({"A", "B"});
  d.Segments({"S1", "S2"});
  QZ_STRMSENSOR& s = d.flash();
  s.SetDims();
  for (auto* array : {&s.TRUE_Y, &s.TRUE_X, &s.TRUE_S, &s.ZPROPS, &s.Y, &s.X, &s.X1, &s.X2})
    EXPECT_NE(array->FindElement("B"), nullptr);
  for (auto* array : {&s.TRUESOLIDFLOW, &s.TRUELIQUIDFLOW, &s.TRUEVAPORFLOW, &s.TRUEFLOW})
    EXPECT_NE(array->FindElement("B"), nullptr);
  EXPECT_NE(s.FCCUM.FindElement("A"), nullptr);
  EXPECT_NE(s.FMCCUM.FindElement("A"), nullptr);
  EXPECT_NE(s.SFLOWC.FindElement("S2"), nullptr);
  EXPECT_EQ(s.SFLOWC.FindElement("A"), nullptr);
  EXPECT_EQ(s.PVAP.FindElement(1), nullptr);
}

// The sub-models reach the members the sensor links by name: the phase
// enthalpies and the polymer attributes of the flashes and the liquid-water
// model.
TEST_F(FlashTest, SubModelsHoldWhatTheSensorLinks) {
  QZ_PROPS_FLASH2 flash2(true, nullptr);
  QZ_PROPS_FLASH2W flash2w(true, nullptr);
  QZ_PROPS_FLASH3 flash3(true, nullptr);
  QZ_PROPS_LWE lwe(true, nullptr);
  const struct {
    QZ_Container* model;
    std::vector<const char*> names;
  } rows[] = {
      {&flash2, {"HL", "HV"}},
      {&flash2w, {"HL1", "HL2", "HV"}},
      {&flash3, {"HL1", "HL2", "HV"}},
      {&lwe, {"HL1", "HL2"}},
  };
  for (const auto& row : rows) {
    std::vector<const char*> names = row.names;
    for (const char* polymer : {"POLYMERPROP", "SEGMENTS", "ZMOMC", "SFLOWC", "SMOMC"})
      names.push_back(polymer);
    for (const char* name : names)
      EXPECT_NE(row.model->FindProperty(name), nullptr) << row.model->Name() << " " << name;
  }
}

// --- the choice of the sub-model over the runs that make it ---------------------------

struct Selection {
  const char* what;
  std::vector<std::pair<const char*, const char*>> options;  // the user's values
  int runs;
  std::vector<int> holding;  // the index sets handed {1} in the last run's pass 1
  Lines fromFlashRule;       // the last run's assignments 53 to 66
};

std::vector<int> Holding(const Lines& assigned) {
  std::vector<int> numbers;
  for (const std::string& line : assigned)
    if (line.find(" pass 1 := set {1}") != std::string::npos) numbers.push_back(std::stoi(line));
  return numbers;
}

Lines Numbered(const Lines& assigned, int from, int to) {
  Lines kept;
  for (const std::string& line : assigned) {
    const int k = std::stoi(line);
    if (k >= from && k <= to && line.find(" pass ") == std::string::npos) kept.push_back(line);
  }
  return kept;
}

const Selection kSelections[] = {
    {"the default: no sub-model, no basis", {}, 2, {}, {"53 FLASH.DOFLASH := logical false"}},
    {"Entropy with Vapor-Liquid",
     {{"PROPERTYLIST", "Entropy\""}},
     2,
     {5},
     {"53 FLASH.DOFLASH := logical true",
      "54 FLASH.PFLASH2(1).FLASHBASIS := text \"ProcedurePH\""}},
    {"phase properties with Vapor-Only: no basis",
     {{"CALCPHASEPROPS", "Yes"}, {"VALIDPHASES", "Vapor-Only"}},
     2,
     {2},
     {"53 FLASH.DOFLASH := logical true"}},
    {"Solid-Only selects nothing",
     {{"CALCPHASEPROPS", "Yes"}, {"VALIDPHASES", "Solid-Only"}},
     2,
     {},
     {"53 FLASH.DOFLASH := logical true"}},
    {"letter case of the phases",
     {{"CALCPHASEPROPS", "Yes"}, {"VALIDPHASES", "vapor-liquid-liquid"}},
     2,
     {7},
     {"53 FLASH.DOFLASH := logical true",
      "56 FLASH.PFLASH3(1).FLASHBASIS := text \"ProcedurePH\""}},
    {"polymer with Liquid-FreeWater",
     {{"POLYMER_IN_STREAM", "yes"}, {"CALCPHASEPROPS", "Yes"}, {"VALIDPHASES", "Liquid-FreeWater"}},
     2,
     {4},
     {"53 FLASH.DOFLASH := logical true", "59 FLASH.PLIQW(1).POLYMERPROP := text \"yes\"",
      "60 FLASH.PLIQW(1).SEGMENTS := set {\"S1\", \"S2\"}"}},
    {"polymer without phase properties",
     {{"POLYMER_IN_STREAM", "yes"},
      {"PROPERTYLIST", "Heat Capacity\""},
      {"VALIDPHASES", "Liquid-FreeWater"}},
     2,
     {4},
     {"53 FLASH.DOFLASH := logical true"}},
    {"polymer with Vapor-Liquid",
     {{"POLYMER_IN_STREAM", "Yes"}, {"CALCPHASEPROPS", "yes"}, {"VALIDPHASES", "Vapor-Liquid"}},
     2,
     {5},
     {"53 FLASH.DOFLASH := logical true", "54 FLASH.PFLASH2(1).FLASHBASIS := text \"ProcedurePH\"",
      "61 FLASH.PFLASH2(1).POLYMERPROP := text \"yes\"",
      "62 FLASH.PFLASH2(1).SEGMENTS := set {\"S1\", \"S2\"}"}},
};

// The first run of a new sensor sees DOFLASH false (nothing selected, no
// element to reach); its assignment 53 decides the second filling, after
// which the host makes the element, and the next run hands it its settings.
TEST_F(FlashTest, SensorSelectsItsSubModel) {
  for (const Selection& row : kSelections) {
    SCOPED_TRACE(row.what);
    Held d({"A", "B"});
    d.Segments({"S1", "S2"});
    for (const auto& [name, text] : row.options) ASSERT_TRUE(d.Option(name, text)) << name;
    Lines assigned;
    for (int run = 1; run <= row.runs; ++run) {
      EXPECT_GE(d.Assign(), 0);
      assigned = qztest::Assigned(d.top());
      d.simulation().Bind(d.top());
      if (run == 1) {
        EXPECT_EQ(Numbered(assigned, 54, 66), Lines{}) << "no element yet";
      }
    }
    EXPECT_EQ(Holding(assigned), row.holding);
    EXPECT_EQ(Numbered(assigned, 53, 66), row.fromFlashRule);
  }
}

// A new sensor with phase properties and "Vapor-Liquid" holds its flash
// with the basis "ProcedurePH" after the second run, and a third run
// changes nothing.
TEST_F(FlashTest, SensorSettlesItsFlashBasis) {
  Held d({"A"});
  ASSERT_TRUE(d.Option("CALCPHASEPROPS", "Yes"));
  for (int run = 1; run <= 3; ++run) {
    EXPECT_GE(d.Assign(), 0);
    d.simulation().Bind(d.top());
    QZ_PROPS_FLASH2* flash = d.flash().PFLASH2.FindElement(1);
    ASSERT_NE(flash, nullptr) << "run " << run;
    if (run >= 2) {
      EXPECT_STREQ(flash->FLASHBASIS.v(), "ProcedurePH") << "run " << run;
    }
  }
}

// --- refusals --------------------------------------------------------------------------

// Alone, the sensor's references are unbound: every operation refuses.
TEST_F(FlashTest, SensorWithoutHolderRefuses) {
  zebexp::Simulation simulation;
  QZ_STRMSENSOR alone(true, nullptr);
  qztest::SetComponents(alone.ComponentList, {"A"});
  EXPECT_EQ(simulation.Bind(alone), 7);
  alone.SetDims();
  ExpectRefusedWithNothingLeft(Operate(alone));
}

// A holder whose Z (the stream's ZN) lacks a component of the sensor's
// list: every operation refuses and names Z and the component.
TEST_F(FlashTest, SensorRefusesAHolderLackingAComponent) {
  const std::vector<const char*> holderList = {"A", "B"};
  Held d({"A", "B", "C"}, &holderList);
  const std::size_t from = qztest::Mark();
  ExpectRefusedWithNothingLeft(Operate(d.flash()));
  Lines messages;
  const auto& calls = zebexp::CallLog::Get().Calls();
  for (std::size_t i = from; i < calls.size(); ++i)
    if (calls[i].op == "Message") messages.push_back(calls[i].text);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_NE(messages[0].find("holder's Z has no element for component C"), std::string::npos)
      << messages[0];
}

}  // namespace
}  // namespace stream_sensor_test
}  // namespace flash_test
