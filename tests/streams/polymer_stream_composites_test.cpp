// The polymer stream's group 83: the composite attributes tied to the
// phase sub-model its options choose and to the sensor, and taken from a
// connected inlet's attributes; a table of settings with the statements
// each registers, the token listings of each form written out by hand, and
// the missing elements and attributes skipped in both views.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/token_listing.h"
#include "material_stream_fixture.h"
#include "zebexp/consistency.h"

namespace polymer_stream_composites_test {
namespace {

using qztest::Lines;
using Settings = std::vector<std::string>;

std::vector<std::string> WordsOf(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A member's value from words: an integer set takes numbers, a set of
// texts the words, any other member the one word as its text.
void SetMember(QZ_Container& owner, const std::string& name,
               const std::vector<std::string>& words) {
  auto* member = dynamic_cast<QZ_VarParam*>(owner.FindProperty(name.c_str()));
  ASSERT_NE(member, nullptr) << name;
  if (dynamic_cast<QZ_INTEGERSET*>(member) != nullptr) {
    QZ_IntSetValue set;
    for (const std::string& w : words) set.Add(std::stoi(w));
    member->SetCurrentValue(set);
  } else if (dynamic_cast<QZ_Set*>(member) != nullptr) {
    QZ_StrSetValue set;
    for (const std::string& w : words) set.Add(w.c_str());
    member->SetCurrentValue(set);
  } else {
    ASSERT_EQ(words.size(), 1u) << name;
    member->SetCurrentValue(YWValue(words[0].c_str()));
  }
}

const char* const kElementArrays[] = {"PVAP",     "PLIQ",    "PLIQW",  "PFLASH2",
                                      "PFLASH2W", "PFLASH3", "SSENSOR"};

// The stream S as the user sets it (material_stream_fixture.h), and, as
// the user sets them too:
//   port PORT NAME WORDS...   a set or option of the port IN_F or OUT_P
//   element ARRAY NAME WORDS  a member of element 1 of a sub-model or the
//                             sensor array, after the assignment run (when
//                             the run made one)
//   SITES 1 2                 the stream's sites (an integer set)
// then one assignment run and both views, the host's last group at 0.
class CompositeLinks : public stream_test::PolymerStreamTest {
 protected:
  zebexp::ConsistencyReport Build(const Settings& settings) {
    Settings own, after;
    for (const std::string& line : settings) {
      const std::vector<std::string> w = WordsOf(line);
      if (w[0] == "element")
        after.push_back(line);
      else if (w[0] != "port" && w[0] != "SITES")
        own.push_back(line);
    }
    Prepare(own);
    for (const std::string& line : settings) {
      std::vector<std::string> w = WordsOf(line);
      if (w[0] == "SITES") SetMember(m_stream, "SITES", {w.begin() + 1, w.end()});
      if (w[0] == "port")
        SetMember(*dynamic_cast<QZ_Container*>(m_stream.FindProperty(w[1].c_str())), w[2],
                  {w.begin() + 3, w.end()});
    }
    Run();
    for (const char* array : kElementArrays)
      if (QZ_Container* element = Element(array)) element->SetDims();
    for (const std::string& line : after) {
      std::vector<std::string> w = WordsOf(line);
      if (QZ_Container* element = Element(w[1].c_str()))
        SetMember(*element, w[2], {w.begin() + 3, w.end()});
    }
    return zebexp::CheckConsistency(m_stream, 0);
  }

  QZ_Container* Element(const char* array) {
    auto* a = dynamic_cast<QZ_BASE_I*>(m_stream.FindProperty(array));
    return a != nullptr ? dynamic_cast<QZ_Container*>(a->Find(1)) : nullptr;
  }

  // The names of group 83's equations, in registration order.
  Lines Names() const {
    Lines names;
    for (const qztest::ListedEquation& e : qztest::RegisteredEquations(m_stream, 0, {405, 433})) {
      EXPECT_EQ(e.group, 83) << e.name;
      names.push_back(e.name);
    }
    return names;
  }
};

// A stream with polymer and segments B and C: its flash's segments are A
// and B, so the flash and the stream share B.
const Settings kPolymer = {"components A B",  "POLYMER_IN_STREAM Yes",
                           "SEGMENTS B C",    "VALIDPHASES Vapor-Liquid",
                           "SENSORACTIVE No", "element PFLASH2 SEGMENTS A B"};
// A connected inlet under an active sensor, its attributes selected: the
// inlet's arrays and the scales hold every name the composites read.
const Settings kConnected = {
    "components A B",
    "POLYMER_IN_STREAM Yes",
    "SEGMENTS B C",
    "VALIDPHASES Vapor-Liquid",
    "SENSORACTIVE Yes",
    "connect IN_F",
    "ALLATTS ZMOM SFLOW SMOM SZMOM SSFLOW SSMOM",
    "port IN_F SEGMENTS B C",
    "port IN_F ATTS ZMOM SFLOW",
    "port IN_F SEGATTS SFLOW",
    "port IN_F SITES 1 2",
    "port IN_F SITEATTS SZMOM SSMOM",
    "port IN_F SITESEGATTS SSFLOW",
    "element SSENSOR SEGMENTS B C",
};

Settings With(Settings settings, const Settings& more) {
  settings.insert(settings.end(), more.begin(), more.end());
  return settings;
}

// Which statements each setting registers, in order, with both views in
// agreement; each case on a stream of its own.
struct Case {
  const char* what;
  Settings settings;
  Lines names;
};
const Case kCases[] = {
    {"the flash links only the segments it shares with the stream",
     kPolymer,
     {"QZ_Eqn414", "QZ_Eqn415", "QZ_Eqn416"}},
    {"no polymer: nothing", With(kPolymer, {"POLYMER_IN_STREAM No"}), {}},
    {"Solid-Only has no sub-model", With(kPolymer, {"VALIDPHASES Solid-Only"}), {}},
    {"an inlet connected and the sensor off: nothing", With(kPolymer, {"connect IN_F"}), {}},
    {"the sensor with an open inlet: its links, none from the inlet",
     With(kPolymer, {"SENSORACTIVE Yes", "element SSENSOR SEGMENTS C"}),
     {"QZ_Eqn414", "QZ_Eqn415", "QZ_Eqn416", "QZ_Eqn423", "QZ_Eqn424", "QZ_Eqn425"}},
    {"the sensor alone under Solid-Only",
     With(kPolymer, {"VALIDPHASES Solid-Only", "SENSORACTIVE Yes", "element SSENSOR SEGMENTS B C"}),
     {"QZ_Eqn423", "QZ_Eqn424", "QZ_Eqn424", "QZ_Eqn425"}},
    {"the sensor and the bulk composites, SMOM not selected",
     kConnected,
     {"QZ_Eqn423", "QZ_Eqn424", "QZ_Eqn424", "QZ_Eqn425", "QZ_Eqn426", "QZ_Eqn427", "QZ_Eqn427",
      "QZ_Eqn429"}},
    {"SMOM selected",
     With(kConnected, {"ATTS ZMOM SFLOW SMOM", "port IN_F ATTS ZMOM SFLOW SMOM"}),
     {"QZ_Eqn423", "QZ_Eqn424", "QZ_Eqn424", "QZ_Eqn425", "QZ_Eqn426", "QZ_Eqn427", "QZ_Eqn427",
      "QZ_Eqn428"}},
    {"sites, SSMOM selected",
     With(kConnected, {"SITES 1 2", "SITEATTS SZMOM SSMOM"}),
     {"QZ_Eqn423", "QZ_Eqn424", "QZ_Eqn424", "QZ_Eqn425", "QZ_Eqn430", "QZ_Eqn431", "QZ_Eqn431",
      "QZ_Eqn432"}},
    {"sites, SSMOM not selected",
     With(kConnected, {"SITES 1 2", "SITEATTS SZMOM"}),
     {"QZ_Eqn423", "QZ_Eqn424", "QZ_Eqn424", "QZ_Eqn425", "QZ_Eqn430", "QZ_Eqn431", "QZ_Eqn431",
      "QZ_Eqn433"}},
    {"the sensor off with a connected inlet: nothing", With(kConnected, {"SENSORACTIVE No"}), {}},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class CompositeCases : public CompositeLinks, public testing::WithParamInterface<Case> {};

TEST_P(CompositeCases, RegistersItsStatements) {
  const zebexp::ConsistencyReport report = Build(GetParam().settings);
  EXPECT_TRUE(report.ok()) << report.Text();
  EXPECT_EQ(Names(), GetParam().names);
}
INSTANTIATE_TEST_SUITE_P(Settings, CompositeCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return "Case" + std::to_string(info.index);
                         });

// Each phase value links its own array's element 1 under its three numbers
// (without regard to case), and no other.
struct Phase {
  const char* phases;
  const char* array;
  int first;
};
const Phase kPhases[] = {
    {"vapor-only", "PVAP", 405},
    {"Liquid-Only", "PLIQ", 408},
    {"Liquid-FreeWater", "PLIQW", 411},
    {"Vapor-Liquid", "PFLASH2", 414},
    {"Vapor-Liquid-FreeWater", "PFLASH2W", 417},
    {"VAPOR-LIQUID-LIQUID", "PFLASH3", 420},
};

void PrintTo(const Phase& c, std::ostream* out) { *out << c.phases; }

class PhaseLinks : public CompositeLinks, public testing::WithParamInterface<Phase> {};

TEST_P(PhaseLinks, LinkItsOwnSubModel) {
  const Phase& c = GetParam();
  const zebexp::ConsistencyReport report =
      Build({"components A B", "POLYMER_IN_STREAM Yes", "SEGMENTS B C", "SENSORACTIVE No",
             std::string("VALIDPHASES ") + c.phases,
             std::string("element ") + c.array + " SEGMENTS B C"});
  EXPECT_TRUE(report.ok()) << report.Text();
  const std::string array = c.array;
  const auto name = [&](int k) { return "QZ_Eqn" + std::to_string(c.first + k); };
  const Lines expected = {
      name(0) + " 83 [20] " + array + "(1).ZMOMC ZMOMC",
      name(1) + " 83 [20] " + array + "(1).SFLOWC(B) SFLOWC(B)",
      name(1) + " 83 [20] " + array + "(1).SFLOWC(C) SFLOWC(C)",
      name(2) + " 83 [20] " + array + "(1).SMOMC SMOMC",
  };
  EXPECT_EQ(qztest::ListingDiff(expected, m_stream, 0, {405, 433}), "");
}
INSTANTIATE_TEST_SUITE_P(Values, PhaseLinks, testing::ValuesIn(kPhases),
                         [](const testing::TestParamInfo<Phase>& info) {
                           return std::string(info.param.array);
                         });

// The forms from the inlet: 0.001 on the zeroth moment and the segment
// flows into the inlet's scaled attributes, 1000.0 on the site sums times
// their scale, the second moment unscaled or zero.
TEST_F(CompositeLinks, TheCompositesFromTheInletAsTheirTokens) {
  ASSERT_TRUE(Build(With(kConnected, {"element SSENSOR SEGMENTS C"})).ok());
  EXPECT_EQ(
      qztest::ListingDiff(
          {"QZ_Eqn423 83 [20] SSENSOR(1).ZMOMC ZMOMC",
           "QZ_Eqn424 83 [20] SSENSOR(1).SFLOWC(C) SFLOWC(C)",
           "QZ_Eqn425 83 [20] SSENSOR(1).SMOMC SMOMC",
           "QZ_Eqn426 83 [20] [22] [21] 0.001 ZMOMC POLSCALES(ZMOM) IN_F.POLSCALAR(ZMOM)",
           "QZ_Eqn427 83 [20] [22] [21] 0.001 SFLOWC(B) POLSCALES(SFLOW) IN_F.POLSEG(B,SFLOW)",
           "QZ_Eqn427 83 [20] [22] [21] 0.001 SFLOWC(C) POLSCALES(SFLOW) IN_F.POLSEG(C,SFLOW)",
           "QZ_Eqn429 83 [1] SMOMC"},
          m_stream, 0, {405, 433}),
      "");

  ASSERT_TRUE(Build(With(kConnected, {"ATTS SMOM", "port IN_F ATTS ZMOM SMOM"})).ok());
  EXPECT_EQ(
      qztest::ListingDiff({"QZ_Eqn428 83 [20] [22] SMOMC POLSCALES(SMOM) IN_F.POLSCALAR(SMOM)"},
                          m_stream, 0, {428, 429}),
      "");

  ASSERT_TRUE(Build(With(kConnected, {"SITES 1 2", "SITEATTS SSMOM"})).ok());
  EXPECT_EQ(
      qztest::ListingDiff(
          {"QZ_Eqn430 83 [20] ZMOMC [21] 1000.0 [21] [44] IN_F.POLSITE(1,SZMOM) "
           "IN_F.POLSITE(2,SZMOM) [0] POLSCALES(SZMOM)",
           "QZ_Eqn431 83 [20] SFLOWC(B) [21] 1000.0 [21] [44] IN_F.POLSITESEG(B,1,SSFLOW) "
           "IN_F.POLSITESEG(B,2,SSFLOW) [0] POLSCALES(SSFLOW)",
           "QZ_Eqn431 83 [20] SFLOWC(C) [21] 1000.0 [21] [44] IN_F.POLSITESEG(C,1,SSFLOW) "
           "IN_F.POLSITESEG(C,2,SSFLOW) [0] POLSCALES(SSFLOW)",
           "QZ_Eqn432 83 [20] SMOMC [21] [44] IN_F.POLSITE(1,SSMOM) IN_F.POLSITE(2,SSMOM) [0] "
           "POLSCALES(SSMOM)"},
          m_stream, 0, {426, 433}),
      "");
}

// What is not there has no statement: the flash taken away, segments the
// flash does not share, an attribute the selections lack (its statement
// skipped, a missing term left out of its sum).
TEST_F(CompositeLinks, AFlashThatIsNotThereHasNoLinks) {
  // The index set emptied after the run: no PFLASH2(1) while the option
  // still reads Vapor-Liquid.
  Build(kPolymer);
  m_stream.QZ_PFLASH2_SET1.SetCurrentValue(QZ_IntSetValue());
  ASSERT_EQ(Element("PFLASH2"), nullptr);
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(m_stream, 0);
  EXPECT_TRUE(report.ok()) << report.Text();
  EXPECT_EQ(Names(), Lines{});
}

TEST_F(CompositeLinks, NoSegmentInCommonLeavesTheScalarLinks) {
  const zebexp::ConsistencyReport report = Build(With(kPolymer, {"element PFLASH2 SEGMENTS A"}));
  EXPECT_TRUE(report.ok()) << report.Text();
  EXPECT_EQ(Names(), (Lines{"QZ_Eqn414", "QZ_Eqn416"}));
}

TEST_F(CompositeLinks, WithoutZmomTheZerothMomentHasNoStatement) {
  // Neither the scale nor the inlet's attribute "ZMOM" exists.
  const zebexp::ConsistencyReport report =
      Build(With(kConnected, {"ALLATTS SFLOW", "port IN_F ATTS SFLOW"}));
  EXPECT_TRUE(report.ok()) << report.Text();
  EXPECT_EQ(Names(), (Lines{"QZ_Eqn423", "QZ_Eqn424", "QZ_Eqn424", "QZ_Eqn425", "QZ_Eqn427",
                            "QZ_Eqn427", "QZ_Eqn429"}));
}

TEST_F(CompositeLinks, SiteSumsLeaveOutTheAttributesTheInletLacks) {
  // The inlet's sites without "SZMOM", its site segments without "SSFLOW":
  // 430's and 431's sums hold nothing; their scales are there.
  const zebexp::ConsistencyReport report =
      Build(With(kConnected, {"SITES 1 2", "SITEATTS SSMOM", "port IN_F SITEATTS SSMOM",
                              "port IN_F SITESEGATTS LSSFLOW"}));
  EXPECT_TRUE(report.ok()) << report.Text();
  EXPECT_EQ(qztest::ListingDiff(
                {"QZ_Eqn430 83 [20] ZMOMC [21] 1000.0 [21] [44] [0] POLSCALES(SZMOM)",
                 "QZ_Eqn431 83 [20] SFLOWC(B) [21] 1000.0 [21] [44] [0] POLSCALES(SSFLOW)",
                 "QZ_Eqn431 83 [20] SFLOWC(C) [21] 1000.0 [21] [44] [0] POLSCALES(SSFLOW)",
                 "QZ_Eqn432 83 [20] SMOMC [21] [44] IN_F.POLSITE(1,SSMOM) IN_F.POLSITE(2,SSMOM) "
                 "[0] POLSCALES(SSMOM)"},
                m_stream, 0, {430, 433}),
            "");
}

}  // namespace
}  // namespace polymer_stream_composites_test
