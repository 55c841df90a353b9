// The material stream's specifications, bounds and start values, and its
// stream class with the solid substreams: tables of settings and the
// assignments they give (number, target, value), written by hand from the
// stream's assignment tables. Each case looks at a window of numbers.

#include <cctype>
#include <string>
#include <vector>

#include "common/text_list.h"
#include "material_stream_fixture.h"
#include "zebexp/assignment_log.h"
#include "zebexp/vars.h"

namespace material_stream_specs_test {
namespace {

using qztest::Lines;
using stream_test::MaterialStreamTest;
using stream_test::Numbered;

std::string TestName(const char* what) {
  std::string name;
  for (const char* p = what; *p != '\0'; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

#define FIXED(K, TARGET) #K " " TARGET ".SPEC := spec 4 (Fixed)"
#define FREE(K, TARGET) #K " " TARGET ".SPEC := spec 1 (Free)"
#define BOTH(MACRO, K, ARRAY) MACRO(K, ARRAY "(\"A\")"), MACRO(K, ARRAY "(\"B\")")
#define ZERO(K, TARGET) #K " " TARGET ".LOWER := integer 0"
#define HALF(K, ARRAY) #K " " ARRAY "(\"A\") := real 0.5", #K " " ARRAY "(\"B\") := real 0.5"
#define REVERSE_FLOW "global GLOBALRFLOW true", "PDRIVEN true"

// The feed's flow bounds with FEEDINDEX1 empty (the default bases).
#define FEED_BOUNDS                                                                       \
  ZERO(149, "F"), ZERO(150, "FM"), ZERO(151, "FV"), ZERO(152, "FVLSTD"), ZERO(153, "FR"), \
      ZERO(154, "FMR"), ZERO(155, "FVR"), ZERO(156, "FVLSTDR"), BOTH(ZERO, 157, "FC"),    \
      BOTH(ZERO, 158, "FMC"), BOTH(ZERO, 160, "FCN"), BOTH(ZERO, 161, "FMCN"),            \
      BOTH(ZERO, 163, "FCR"), BOTH(ZERO, 164, "FMCR"), BOTH(ZERO, 165, "FVLSTDCR")

// The lines of this file's numbers only (the ports' starts, the inlet's AV,
// records and starts, specifications and bounds, class and solids), from
// `from` to `to`.
Lines Specified(const Lines& assigned, int from, int to) {
  Lines out;
  for (const std::string& line : Numbered(assigned, from, to)) {
    const int k = std::stoi(line);
    if ((k >= 73 && k <= 76) || k == 93 || k == 94 || (k >= 97 && k <= 109) ||
        (k >= 142 && k <= 224) || k >= 226)
      out.push_back(line);
  }
  return out;
}

// The stream's tests with the ports on the stream's component list, as the
// host gives it them (the fixture's ports start on none).
class SpecTest : public MaterialStreamTest {
 protected:
  void Prepare(const std::vector<std::string>& settings) {
    std::vector<std::string> all = {"components A B"};
    all.insert(all.end(), settings.begin(), settings.end());
    MaterialStreamTest::Prepare(all);
    std::vector<std::string> names;
    for (QZ_StringSetIter c(m_stream.ComponentList.v()); c.More(); c.Next()) names.push_back(c.v());
    std::vector<const char*> list;
    for (const std::string& name : names) list.push_back(name.c_str());
    for (QZ_APPORT* port : {&m_stream.IN_F, &m_stream.OUT_P}) {
      port->ComponentList.SetComponents(list.data(), static_cast<int>(list.size()));
      port->SetDims();
    }
  }
};

// A connected stream's bounds: its FEEDINDEX and FEEDINDEX1 are empty.
#define CONNECTED_BOUNDS                                                                  \
  ZERO(149, "F"), ZERO(150, "FM"), ZERO(151, "FV"), ZERO(152, "FVLSTD"), ZERO(153, "FR"), \
      ZERO(154, "FMR"), ZERO(155, "FVR"), ZERO(156, "FVLSTDR"), BOTH(ZERO, 157, "FC"),    \
      BOTH(ZERO, 158, "FMC"), BOTH(ZERO, 160, "FCN"), BOTH(ZERO, 161, "FMCN")

struct SpecCase {
  const char* what;
  qztest::TextList settings;  // after "components A B"
  int from, to;
  qztest::TextList expected;
};

// clang-format off
const SpecCase kSpecs[] = {
  // A new feed: ports at 1/N, records, start fractions, limits of T.
  {"new feed starts", {}, 73, 109,
   {HALF(73, "IN_F.Z"), HALF(74, "OUT_P.Z"),
    "97 F.RECORD := logical true", "98 FM.RECORD := logical true",
    HALF(99, "ZR"), HALF(100, "ZMR"), HALF(101, "ZVLSTDR"), HALF(102, "ZN"), HALF(103, "ZMN"),
    "105 T.RECORD := logical true", "106 T.UPPER := real 9726.85",
    "107 T.LOWER := real -253.15", "108 P.RECORD := logical true",
    "109 VF.RECORD := logical true"}},
  {"new feed specifications", {}, 142, 224,
   {FEED_BOUNDS, FIXED(170, "FR"), FIXED(194, "T"), FIXED(195, "P"), BOTH(FIXED, 199, "FCR"),
    "205 IN_F.AV := real 1.0", FIXED(206, "IN_F.AV")}},
  // FEEDINDEX1 under a standard-volume basis: its bounds, its start values
  // and the components' standard liquid volumes.
  {"StdVol-Frac starts", {"COMPBASIS StdVol-Frac"}, 104, 104, {HALF(104, "ZVLSTDN")}},
  {"StdVol-Frac bounds", {"COMPBASIS StdVol-Frac"}, 159, 162,
   {BOTH(ZERO, 159, "FVLSTDC"), BOTH(ZERO, 160, "FCN"), BOTH(ZERO, 161, "FMCN"),
    BOTH(ZERO, 162, "FVLSTDCN")}},
  {"StdVol-Frac specifications", {"COMPBASIS StdVol-Frac"}, 166, 224,
   {FIXED(170, "FR"), FIXED(194, "T"), FIXED(195, "P"), BOTH(FIXED, 198, "ZVLSTDR"),
    BOTH(FIXED, 204, "VLSTDC"), "205 IN_F.AV := real 1.0", FIXED(206, "IN_F.AV")}},
  {"StdVol basis", {"FLOWBASIS StdVol"}, 166, 204,
   {FIXED(173, "FVLSTDR"), FIXED(194, "T"), FIXED(195, "P"), BOTH(FIXED, 199, "FCR"),
    BOTH(FIXED, 204, "VLSTDC")}},
  {"unknown flow basis", {"FLOWBASIS Other"}, 166, 173, {}},

  // The total flow by TOTFLOWSPEC and the composition basis.
  {"component flows", {"TOTFLOWSPEC false"}, 166, 203,
   {FREE(166, "FR"), FIXED(194, "T"), FIXED(195, "P"), BOTH(FIXED, 199, "FCR")}},
  {"mole fractions", {"TOTFLOWSPEC false", "COMPBASIS Mole-Frac"}, 166, 203,
   {FIXED(170, "FR"), FIXED(194, "T"), FIXED(195, "P"), BOTH(FIXED, 196, "ZR")}},
  {"mass total", {"FLOWBASIS Mass", "COMPBASIS Mass-Conc"}, 166, 203,
   {FIXED(171, "FMR"), FIXED(194, "T"), FIXED(195, "P"), BOTH(FIXED, 203, "CM")}},

  // FEEDSPEC, first matching row.
  {"FEEDSPEC TV", {"FEEDSPEC TV"}, 174, 195,
   {FIXED(182, "T"), FREE(183, "P"), FIXED(184, "VFR"), FREE(185, "VFMR")}},
  {"FEEDSPEC pvm", {"FEEDSPEC pvm"}, 174, 195,
   {FREE(186, "T"), FIXED(187, "P"), FREE(188, "VFR"), FIXED(189, "VFMR")}},

  // A connected stream: FEEDINDEX is empty, so are its loops.
  {"connected AV", {"connect IN_F"}, 93, 96, {FIXED(93, "IN_F.AV"), "94 IN_F.AV := integer 1"}},
  {"connected", {"connect IN_F"}, 142, 272,
   {CONNECTED_BOUNDS, FREE(166, "FR"), FREE(214, "P"),
    R"(226 STREAMCLASS := text "CONVEN")",
    R"(227 STREAMCLASS.VALID := set {"CONVEN", "MCINCPSD", "MIXCINC", "MIXCIPSD", )"
    R"("MIXCISLD", "MIXNC", "MIXNCPSD"})",
    R"(228 SOLIDSPRESENT := text "No")", "229 PSDCI := integer 0", "230 PSDNC := integer 0"}},
  {"connected pressure driven", {"connect IN_F", "global GLOBALPDRIVEN true"}, 142, 224,
   {CONNECTED_BOUNDS, FREE(166, "FR"), FIXED(213, "P")}},
  {"connected pressure driven with outlet", {"connect IN_F", "connect OUT_P", "PDRIVEN true"},
   166, 224, {FREE(166, "FR"), FREE(214, "P")}},
  // A cut: specified as a feed, but FEEDINDEX is the connected stream's
  // (empty) and the total flow stays free.
  {"connected cut", {"connect IN_F", "PASSTHROUGH Cut"}, 166, 224,
   {FREE(166, "FR"), FIXED(194, "T"), FIXED(195, "P"), "205 IN_F.AV := real 1.0",
    FIXED(206, "IN_F.AV"), FREE(216, "IN_F.P")}},
  {"connected cut pressure driven", {"connect IN_F", "PASSTHROUGH Cut", "PDRIVEN true"}, 213,
   216, {FIXED(215, "IN_F.P")}},

  // Reverse flow: no lower bounds, the reverse start fractions, and an
  // unmatched connected outlet's reverse state fixed.
  {"reverse flow starts", {REVERSE_FLOW}, 73, 76,
   {HALF(73, "IN_F.Z"), HALF(74, "OUT_P.Z"), HALF(75, "IN_F.ZREV"), HALF(76, "OUT_P.ZREV")}},
  {"reverse flow outlet", {REVERSE_FLOW, "connect OUT_P"}, 142, 224,
   {FREE(166, "FR"), FIXED(194, "T"), FIXED(195, "P"), BOTH(FIXED, 199, "FCR"),
    "205 IN_F.AV := real 1.0", FIXED(206, "IN_F.AV"), FIXED(217, "OUT_P.TREV"),
    BOTH(FIXED, 218, "OUT_P.ZREV"), FIXED(219, "OUT_P.HREV"), FIXED(220, "OUT_P.AVREV")}},
  // A connected inlet that may receive reverse flow at its open outlet:
  // the reverse feed's fractions from the stream's, TREV from T.
  {"reverse flow inlet mass", {REVERSE_FLOW, "connect IN_F", "COMPBASIS Mass-Frac"}, 166, 211,
   {FREE(166, "FR"), BOTH(FIXED, 207, "ZMR"), HALF(208, "ZMR"), FIXED(211, "OUT_P.TREV")}},
  {"reverse flow inlet mole", {REVERSE_FLOW, "connect IN_F"}, 207, 211,
   {BOTH(FIXED, 209, "ZR"), HALF(210, "ZR"), FIXED(211, "OUT_P.TREV")}},

  // Without a mixed substream a feed fixes its outlet, and nothing else.
  {"no mixed substream", {"MIXEDSUBSTREAM No"}, 142, 224,
   {FIXED(142, "OUT_P.AV"), FIXED(143, "OUT_P.F"), FIXED(144, "OUT_P.T"),
    FIXED(145, "OUT_P.P"), BOTH(FIXED, 146, "OUT_P.Z"), FIXED(147, "OUT_P.H"),
    FIXED(148, "OUT_P.V")}},
  {"no mixed substream connected", {"MIXEDSUBSTREAM No", "connect IN_F"}, 142, 224, {}},

  // The stream class: CONVEN only names itself.
  {"class CONVEN", {}, 226, 272,
   {R"(226 STREAMCLASS := text "CONVEN")",
    R"(227 STREAMCLASS.VALID := set {"CONVEN", "MCINCPSD", "MIXCINC", "MIXCIPSD", )"
    R"("MIXCISLD", "MIXNC", "MIXNCPSD"})",
    R"(228 SOLIDSPRESENT := text "No")", "229 PSDCI := integer 0", "230 PSDNC := integer 0"}},
  // Solids only on the user's word.
  {"class MIXNC without solids", {"global GLOBALSTREAMCLASS MIXNC"}, 228, 272,
   {R"(228 SOLIDSPRESENT := text "No")", "229 PSDCI := integer 0", "230 PSDNC := integer 0"}},
  // An empty list: the name, but no substream.
  {"class MIXNC, no list",
   {"global GLOBALSTREAMCLASS MIXNC", "SOLIDSPRESENT Yes"}, 231, 272,
   {R"(231 NCSOLIDS := text "NC1")"}},
};
// clang-format on

class Specs : public SpecTest, public ::testing::WithParamInterface<SpecCase> {};

TEST_P(Specs, SettingsGiveTheseAssignments) {
  const SpecCase& c = GetParam();
  Prepare(qztest::Texts(c.settings));
  EXPECT_EQ(Specified(Run(), c.from, c.to), qztest::Texts(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Stream, Specs, ::testing::ValuesIn(kSpecs),
                         [](const ::testing::TestParamInfo<SpecCase>& info) {
                           return TestName(info.param.what);
                         });

// The reverse feed's temperature is the stream's, read when 212 runs; the
// open outlet of a pressure-driven stream fixes P.
TEST_F(SpecTest, ReverseFeedTakesTheStreamsTemperature) {
  Prepare({REVERSE_FLOW, "connect IN_F"});
  m_stream.T.SetCurrentValue(YWValue(300.0));
  EXPECT_EQ(Specified(Run(), 212, 224), (Lines{"212 OUT_P.TREV := real 300.0", FIXED(213, "P")}));
}

// A user's fixed vapour fraction: the default FEEDSPEC row fixes neither T
// nor P.
TEST_F(SpecTest, UserFixedVapourFractionKeepsTemperatureAndPressure) {
  Prepare({});
  m_stream.VFR.SPEC().SetCurrentValue(YWValue(QZ_SPEC_FIXED));
  EXPECT_EQ(Specified(Run(), 174, 195), Lines{});
}

// The host's matching decides the inlet's AV and reverse state: fixed where
// matched (221 to 224), AV only where not (93, 94).
TEST_F(SpecTest, MatchedInletFixesItsReverseState) {
  Prepare({"connect IN_F"});
  QZ_APPORT& in = m_stream.IN_F;
  ASSERT_NE(in.ZREV.FindElement("A"), nullptr);
  for (QZ_Variable* v : {static_cast<QZ_Variable*>(&in.AV), static_cast<QZ_Variable*>(&in.TREV),
                         static_cast<QZ_Variable*>(&in.HREV), static_cast<QZ_Variable*>(&in.AVREV),
                         static_cast<QZ_Variable*>(&in.ZREV("A"))})
    v->ISMATCHED().SetCurrentValue(YWValue(true));
  const Lines assigned = Run();
  EXPECT_EQ(Specified(assigned, 93, 94), Lines{});
  EXPECT_EQ(Specified(assigned, 221, 224),
            (Lines{FIXED(221, "IN_F.TREV"), FIXED(222, "IN_F.HREV"), FIXED(223, "IN_F.ZREV(\"A\")"),
                   FIXED(224, "IN_F.AVREV")}));
}

// A port's list shorter than the stream's: the reverse state of a component
// the port lacks is skipped; the port's compositions use the stream's N.
TEST_F(SpecTest, PortListsOtherThanTheStreams) {
  Prepare({REVERSE_FLOW, "connect OUT_P"});
  const char* const one[] = {"A"};
  const char* const three[] = {"A", "B", "C"};
  m_stream.OUT_P.ComponentList.SetComponents(one, 1);
  m_stream.IN_F.ComponentList.SetComponents(three, 3);
  m_stream.IN_F.SetDims();
  m_stream.OUT_P.SetDims();
  const Lines assigned = Run();
  EXPECT_EQ(Specified(assigned, 73, 74), (Lines{HALF(73, "IN_F.Z"), "73 IN_F.Z(\"C\") := real 0.5",
                                                "74 OUT_P.Z(\"A\") := real 0.5"}));
  EXPECT_EQ(Specified(assigned, 218, 218), Lines{FIXED(218, "OUT_P.ZREV(\"A\")")});
}

// No components but feed names (assays): no 1/N anywhere, nothing infinite.
TEST_F(SpecTest, NoComponentsNoInfiniteStart) {
  MaterialStreamTest::Prepare({"ASSAYBLEND true", "FEEDCOMPS X Y", "COMPBASIS StdVol-Frac"});
  const Lines assigned = Run();
  EXPECT_EQ(Specified(assigned, 73, 109),
            (Lines{"97 F.RECORD := logical true", "98 FM.RECORD := logical true",
                   "105 T.RECORD := logical true", "106 T.UPPER := real 9726.85",
                   "107 T.LOWER := real -253.15", "108 P.RECORD := logical true",
                   "109 VF.RECORD := logical true"}));
  for (const std::string& line : assigned) EXPECT_EQ(line.find("inf"), std::string::npos) << line;
}

// --- stream class and solid substreams ---------------------------------------------------

// The solid lists the host knows: NC1 with one solid, CI1 with one.
class SolidsTest : public SpecTest {
 protected:
  void SetUp() override {
    SpecTest::SetUp();
    const char* const nc[] = {"COAL"};
    const char* const ci[] = {"SALT"};
    zebexp::DefineComponentList("NC1", nc, 1);
    zebexp::DefineComponentList("CI1", ci, 1);
  }
  // The host's step between the stream's runs: the ports run their own
  // assignments (their size-distribution sets from the switches the stream
  // gave them) and take their elements.
  void PortsStep() {
    for (QZ_APPORT* port : {&m_stream.IN_F, &m_stream.OUT_P}) {
      zebexp::AssignmentLog::Get().Clear();
      port->ExecuteAssignments(0, 0);
      port->SetDims();
    }
  }
};

#define CLASS_LINES(NAME)                                                                  \
  "226 STREAMCLASS := text \"" NAME "\"",                                                  \
      R"(227 STREAMCLASS.VALID := set {"CONVEN", "MCINCPSD", "MIXCINC", "MIXCIPSD", )"     \
      R"("MIXCISLD", "MIXNC", "MIXNCPSD"})",                                               \
      R"(228 SOLIDSPRESENT := text "No" (user's value stands))", "229 PSDCI := integer 0", \
      "230 PSDNC := integer 0"

// A feed of class MIXNCPSD: the NC substream with its distribution, handed
// to both ports, its NC variables Fixed; the distribution over the
// simulation's 10 intervals once the inlet has made those elements.
TEST_F(SolidsTest, NcWithDistributionOnAFeed) {
  Prepare({"global GLOBALSTREAMCLASS MIXNCPSD", "SOLIDSPRESENT Yes"});
  const Lines handOver = {CLASS_LINES("MIXNCPSD"),
                          R"(231 NCSOLIDS := text "NC1")",
                          "232 NCSOLID := set {1}",
                          "238 PSDNC := integer 1",
                          R"(239 IN_F.NCSOLIDS := text "NC1")",
                          "240 IN_F.NCSOLID := set {1}",
                          "241 IN_F.PSDNC := integer 1",
                          R"(242 OUT_P.NCSOLIDS := text "NC1")",
                          "243 OUT_P.NCSOLID := set {1}",
                          "244 OUT_P.PSDNC := integer 1"};
  Lines expected = handOver;
  for (const char* line : {FIXED(245, "IN_F.FM_NC(1)"), FIXED(246, "IN_F.T_NC(1)"),
                           FIXED(247, "IN_F.ZM_NC(1,\"COAL\")")})
    expected.push_back(line);
  // The first run: the inlet's size intervals come with its own run, after
  // this one.
  EXPECT_EQ(Specified(Run(), 226, 272), expected);
  PortsStep();
  for (int j = 1; j <= 10; ++j)
    expected.push_back("248 IN_F.PSD_NC(1," + std::to_string(j) + ").SPEC := spec 4 (Fixed)");
  EXPECT_EQ(Specified(Run(), 226, 272), expected);
  EXPECT_EQ(m_stream.IN_F.PSD_NC.FindElement(1, 10)->CurrentSpec(), QZ_SPEC_FIXED);
  // The CI substream stays untouched.
  EXPECT_EQ(m_stream.CISOLID.v().SetSize(), 0);
}

// Both substreams without distributions: no PSD variable is fixed; the
// analysis sets are empty by default, so no attribute either.
TEST_F(SolidsTest, BothSubstreamsWithoutDistributions) {
  Prepare({"global GLOBALSTREAMCLASS MIXCINC", "SOLIDSPRESENT Yes"});
  Run();
  PortsStep();
  EXPECT_EQ(Specified(Run(), 226, 272), (Lines{CLASS_LINES("MIXCINC"),
                                               R"(231 NCSOLIDS := text "NC1")",
                                               "232 NCSOLID := set {1}",
                                               R"(233 CISOLIDS := text "CI1")",
                                               "234 CISOLID := set {1}",
                                               R"(239 IN_F.NCSOLIDS := text "NC1")",
                                               "240 IN_F.NCSOLID := set {1}",
                                               "241 IN_F.PSDNC := integer 0",
                                               R"(242 OUT_P.NCSOLIDS := text "NC1")",
                                               "243 OUT_P.NCSOLID := set {1}",
                                               "244 OUT_P.PSDNC := integer 0",
                                               FIXED(245, "IN_F.FM_NC(1)"),
                                               FIXED(246, "IN_F.T_NC(1)"),
                                               FIXED(247, "IN_F.ZM_NC(1,\"COAL\")"),
                                               R"(253 IN_F.CISOLIDS := text "CI1")",
                                               "254 IN_F.CISOLID := set {1}",
                                               "255 IN_F.PSDCI := integer 0",
                                               R"(256 OUT_P.CISOLIDS := text "CI1")",
                                               "257 OUT_P.CISOLID := set {1}",
                                               "258 OUT_P.PSDCI := integer 0",
                                               FIXED(259, "IN_F.F_CI(1)"),
                                               FIXED(260, "IN_F.T_CI(1)"),
                                               FIXED(261, "IN_F.Z_CI(1,\"SALT\")")}));
}

// A connected stream hands its substreams over and fixes nothing.
TEST_F(SolidsTest, ConnectedStreamOnlyHandsOver) {
  Prepare({"global GLOBALSTREAMCLASS MCINCPSD", "SOLIDSPRESENT Yes", "connect IN_F"});
  Run();
  PortsStep();
  const Lines assigned = Specified(Run(), 231, 272);
  EXPECT_EQ(Lines(assigned.begin(), assigned.begin() + 6),
            (Lines{R"(231 NCSOLIDS := text "NC1")", "232 NCSOLID := set {1}",
                   R"(233 CISOLIDS := text "CI1")", "234 CISOLID := set {1}",
                   "235 PSDCI := integer 1", "236 PSDNC := integer 1"}));
  EXPECT_EQ(Specified(assigned, 245, 252), Lines{});
  EXPECT_EQ(Specified(assigned, 259, 272), Lines{});
  EXPECT_EQ(Specified(assigned, 239, 258).size(), 12u);
}

// A class whose list is empty names it but makes no substream.
TEST_F(SpecTest, SubstreamOnlyForAListWithSolids) {
  Prepare({"global GLOBALSTREAMCLASS MIXCIPSD", "SOLIDSPRESENT Yes"});
  EXPECT_EQ(Specified(Run(), 231, 272),
            (Lines{R"(233 CISOLIDS := text "CI1")", "237 PSDCI := integer 1"}));
}

}  // namespace
}  // namespace material_stream_specs_test

#undef FIXED
#undef FREE
#undef BOTH
#undef ZERO
#undef HALF
#undef REVERSE_FLOW
#undef FEED_BOUNDS
#undef CONNECTED_BOUNDS
#undef CLASS_LINES
