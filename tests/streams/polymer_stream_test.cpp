// The polymer stream's structure and the frame of its assignments: its
// registration as the host sees it (the whole order is a case of
// tests/data/expected/polymer_stream.txt), construction without a build and
// inside a container, the binding of its 136 arrays, the simulation's
// defaults, the index sets of both passes, and the distribution points
// 251 to 253 with their faults mended.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "material_stream_fixture.h"
#include "zebexp/assignment_log.h"
#include "zebexp/testing.h"

namespace polymer_stream_test {
namespace {

using qztest::Calls;
using qztest::Lines;
using stream_test::Holding;
using stream_test::Numbered;
using stream_test::PolymerStreamTest;

// --- registration -------------------------------------------------------------------

// The first of `calls` that starts with `start`; calls.size() for none.
std::size_t At(const Lines& calls, const std::string& start) {
  const auto it = std::find_if(calls.begin(), calls.end(),
                               [&start](const std::string& c) { return c.rfind(start, 0) == 0; });
  return static_cast<std::size_t>(it - calls.begin());
}

// The ports get kind 1 right after their registration, after the 47 links;
// only the sensor array gets an externals map, right after its own
// registration; each of the eight internal index sets registers just before
// its array although it follows it in the class.
TEST_F(PolymerStreamTest, RegistrationAsTheHostSeesIt) {
  const std::size_t from = qztest::Mark();
  QZ_POLYMERSTREAM stream;
  Lines calls = Calls(from, {"AddProperty", "HostPortType", "ExternalsMap"}, stream);
  // The ports register their own members as they are constructed, before
  // the stream's build.
  calls.erase(calls.begin(), calls.begin() + At(calls, "AddProperty ASEFLOW_SCALE "));
  const std::size_t in = At(calls, "AddProperty IN_F ");
  const std::size_t out = At(calls, "AddProperty OUT_P ");
  const std::size_t sensor = At(calls, "AddProperty SSENSOR ");
  ASSERT_LT(sensor + 2, calls.size());
  EXPECT_EQ(in, 47u);
  EXPECT_EQ(calls[in], "AddProperty IN_F desc=Input, (Optional) dir=4 flag=0");
  EXPECT_EQ(calls[in + 1], "HostPortType IN_F kind=1");
  EXPECT_EQ(calls[out], "AddProperty OUT_P desc=Output, (Optional) dir=8 flag=0");
  EXPECT_EQ(calls[out + 1], "HostPortType OUT_P kind=1");
  EXPECT_EQ(calls[sensor + 1], "ExternalsMap SSENSOR TSTREAM->T Z->ZN");
  EXPECT_EQ(calls[sensor + 2].rfind("AddProperty EPS ", 0), 0u) << calls[sensor + 2];
  auto count = [&calls](const char* op) {
    return std::count_if(calls.begin(), calls.end(),
                         [op](const std::string& c) { return c.rfind(op, 0) == 0; });
  };
  EXPECT_EQ(count("AddProperty"), 314);
  EXPECT_EQ(count("ExternalsMap"), 1);
  EXPECT_EQ(count("HostPortType"), 2);
  for (const char* array :
       {"PVAP", "PLIQ", "PLIQW", "PFLASH2", "PFLASH2W", "PFLASH3", "SSENSOR", "RARRAY"}) {
    const std::size_t at = At(calls, std::string("AddProperty ") + array + " ");
    ASSERT_LT(at, calls.size()) << array;
    EXPECT_EQ(calls[at - 1].rfind(std::string("AddProperty QZ_") + array + "_SET1 ", 0), 0u)
        << calls[at - 1];
  }
  EXPECT_EQ(calls.back(), "AddProperty N desc=DPN or MWN dir=0 flag=0");

  // The class order is the other way round at the arrays.
  auto before = [](const void* a, const void* b) { return a < b; };
  EXPECT_TRUE(before(&stream.PVAP, &stream.QZ_PVAP_SET1));
  EXPECT_TRUE(before(&stream.SSENSOR, &stream.QZ_SSENSOR_SET1));
  EXPECT_TRUE(before(&stream.QZ_SSENSOR_SET1, &stream.EPS));
  EXPECT_TRUE(before(&stream.RARRAY, &stream.QZ_RARRAY_SET1));
  EXPECT_TRUE(before(&stream.QZ_RARRAY_SET1, &stream.N));
  EXPECT_STREQ(stream.SSENSOR.MappedExternal("TSTREAM"), "T");
  EXPECT_STREQ(stream.SSENSOR.MappedExternal("Z"), "ZN");
  EXPECT_EQ(stream.SSENSOR.MappedExternal("F"), nullptr);
  const QZ_Type* const plain[] = {&stream.ASSAYS, &stream.BLENDS, &stream.PFLASH2, &stream.RARRAY};
  for (const QZ_Type* array : plain)
    EXPECT_EQ(array->MappedExternal("TSTREAM"), nullptr) << array->Name();

  // Byte for byte: a trailing blank, two blanks in a row, a null (not an
  // empty) description.
  EXPECT_EQ(std::strcmp(stream.MWV.Description(), "Vapor molar weight "), 0);
  EXPECT_EQ(std::strcmp(stream.ASMWSEG.Description(), "Site aggregate average  segment MW"), 0);
  EXPECT_EQ(stream.EPS.Description(), nullptr);
}

TEST_F(PolymerStreamTest, BuiltWithoutItsBuildOrInAContainer) {
  QZ_POLYMERSTREAM bare(false, nullptr);
  EXPECT_EQ(bare.PropertyCount(), 0);
  EXPECT_EQ(bare.SSENSOR.MappedExternal("TSTREAM"), nullptr);
  EXPECT_EQ(bare.m_container, nullptr);

  QZ_GENERICMODEL holder;
  QZ_POLYMERSTREAM inside(true, &holder);
  EXPECT_EQ(inside.PropertyCount(), 0);
  ASSERT_EQ(holder.PropertyCount(), 314);
  for (int i = 0; i < holder.PropertyCount(); ++i)
    EXPECT_EQ(holder.Property(i)->Owner(), &holder) << holder.Property(i)->Name();
  EXPECT_EQ(holder.Property(47), &inside.IN_F);
  EXPECT_EQ(holder.Property(151), &inside.SSENSOR);
  EXPECT_EQ(holder.Property(152), &inside.EPS);
  EXPECT_EQ(holder.Property(313), &inside.N);
  EXPECT_EQ(inside.m_container, &holder);
  EXPECT_STREQ(inside.SSENSOR.MappedExternal("Z"), "ZN");
}

// --- dimensions ---------------------------------------------------------------------

// The set each index of an array is bound to.
std::vector<const QZ_Set*> BoundSets(const QZ_Matrix& array) {
  std::vector<const QZ_Set*> sets;
  for (int d = 0; d < array.Rank(); ++d) sets.push_back(array.BoundSet(d));
  return sets;
}

// Every registered array is bound, in class order, ZR first and N last; the
// bindings singled out; the attribute layer's arrays over SITES,
// SEGMENTS or both by their kind.
TEST_F(PolymerStreamTest, EveryArrayOverItsSets) {
  const std::size_t from = qztest::Mark();
  Prepare({"components A B C", "FEEDINDEX A", "FEEDINDEX1 B C", "SEGMENTS S1 S2", "SITES 1 2",
           "SITESEGATTS ASEFLOW", "RSET 1 10"});
  const Lines bound = Calls(from, {"SetDim"}, m_stream);
  int arrays = 0;
  for (int i = 0; i < m_stream.PropertyCount(); ++i)
    arrays += dynamic_cast<const QZ_Matrix*>(m_stream.Property(i)) != nullptr ? 1 : 0;
  EXPECT_EQ(arrays, 136);
  // The ports' own arrays come first (Prepare binds them), then the stream's.
  const std::size_t first = At(bound, "SetDim ZR ");
  ASSERT_LT(first, bound.size());
  EXPECT_EQ(bound.size() - first, 136u);
  EXPECT_EQ(bound.back().rfind("SetDim N I RSET", 0), 0u) << bound.back();

  const QZ_Set* components = &m_stream.ComponentList.Components();
  EXPECT_EQ(BoundSets(m_stream.ZR), (std::vector<const QZ_Set*>{&m_stream.FEEDINDEX}));
  EXPECT_EQ(BoundSets(m_stream.ZVLSTD), (std::vector<const QZ_Set*>{&m_stream.FEEDINDEX1}));
  EXPECT_EQ(BoundSets(m_stream.C), (std::vector<const QZ_Set*>{&m_stream.FEEDINDEX1}));
  EXPECT_EQ(BoundSets(m_stream.Z), (std::vector<const QZ_Set*>{components}));
  EXPECT_EQ(
      BoundSets(m_stream.POLSITESEG),
      (std::vector<const QZ_Set*>{&m_stream.SEGMENTS, &m_stream.SITES, &m_stream.SITESEGATTS}));
  EXPECT_EQ(BoundSets(m_stream.POLSCALES), (std::vector<const QZ_Set*>{&m_stream.ALLATTS}));
  EXPECT_EQ(BoundSets(m_stream.N), (std::vector<const QZ_Set*>{&m_stream.RSET}));
  EXPECT_EQ(BoundSets(m_stream.RARRAY), (std::vector<const QZ_Set*>{&m_stream.QZ_RARRAY_SET1}));
  EXPECT_EQ(BoundSets(m_stream.SSFRAC),
            (std::vector<const QZ_Set*>{&m_stream.SEGMENTS, &m_stream.SITES}));
  EXPECT_EQ(BoundSets(m_stream.CVSFLOW), (std::vector<const QZ_Set*>{&m_stream.SITES}));
  EXPECT_EQ(BoundSets(m_stream.SFLOWC), (std::vector<const QZ_Set*>{&m_stream.SEGMENTS}));
  EXPECT_EQ(m_stream.ZR.ElementCount(), 1);
  EXPECT_EQ(m_stream.Z.ElementCount(), 3);
  EXPECT_EQ(m_stream.ZVLSTD.ElementCount(), 2);
  EXPECT_EQ(m_stream.POLSITESEG.ElementCount(), 4);
  EXPECT_EQ(m_stream.SSFLOW.ElementCount(), 4);
  EXPECT_EQ(m_stream.N.ElementCount(), 2);

  // From EPS on, an array over one integer index is over SITES, over one
  // text index over SEGMENTS, over a text and an integer index over
  // (SEGMENTS, SITES), but for the feed attributes, the scales and the
  // points.
  const std::vector<std::string> own = {"POLSCALES", "POLSCALAR", "POLSEG", "POLSITE", "POLSITESEG",
                                        "CATSCALAR", "CATSITE",   "RARRAY", "N"};
  bool layer = false;
  int checked = 0;
  for (int i = 0; i < m_stream.PropertyCount(); ++i) {
    const QZ_Type* member = m_stream.Property(i);
    layer = layer || member == &m_stream.EPS;
    const auto* array = dynamic_cast<const QZ_Matrix*>(member);
    if (!layer || array == nullptr) continue;
    if (std::find(own.begin(), own.end(), member->Name()) != own.end()) continue;
    SCOPED_TRACE(member->Name());
    ++checked;
    const std::vector<const QZ_Set*> sets = BoundSets(*array);
    if (dynamic_cast<const QZ_BASE_I*>(member) != nullptr)
      EXPECT_EQ(sets, (std::vector<const QZ_Set*>{&m_stream.SITES}));
    else if (dynamic_cast<const QZ_BASE_S*>(member) != nullptr)
      EXPECT_EQ(sets, (std::vector<const QZ_Set*>{&m_stream.SEGMENTS}));
    else
      EXPECT_EQ(sets, (std::vector<const QZ_Set*>{&m_stream.SEGMENTS, &m_stream.SITES}));
  }
  EXPECT_EQ(checked, 100 - 9);  // the layer's 100 arrays but those nine

  // The component list is read afresh: arrays over it follow a new list.
  const char* const two[] = {"D", "E"};
  m_stream.ComponentList.SetComponents(two, 2);
  m_stream.SetDims();
  EXPECT_EQ(m_stream.MWC.ElementCount(), 2);
  EXPECT_NE(m_stream.Z_DIFF.FindElement("E"), nullptr);
}

// --- the simulation's defaults -------------------------------------------------------

// 1 to 48, right after the base's: one per link in the links' order, the
// specification of GLOBALMAX_SITES its own number; the documented
// kinds (integers for NPTSMWD and UPPER, SMOM_SCALE 1.0).
TEST_F(PolymerStreamTest, TheSimulationsDefaults) {
  Prepare({});
  const Lines assigned = Run();
  const Lines defaults = Numbered(assigned, 1, 48);
  ASSERT_EQ(defaults.size(), 48u);
  EXPECT_EQ(std::vector<std::string>(assigned.begin(), assigned.begin() + 48), defaults);
  for (int k = 1; k <= 48; ++k) EXPECT_EQ(std::stoi(defaults[k - 1]), k) << defaults[k - 1];
  // clang-format off
  const Lines some = {
    "1 ASEFLOW_SCALE := real 1e-09",
    "4 ASTMOM_SCALE := real 1000.0",
    R"(5 ATTSET := set {"FRAGFLOW", "HTHFLOW", "LCB", "LSMOM", "SCB", "SMOM", "TMOM", "ZMOM"})",
    R"(14 DISTRIBUTION := text "Off")",
    "22 GLOBALMAX_SITES := real 1.0",
    "23 GLOBALMAX_SITES.SPEC := spec 1 (Free)",
    "24 GLOBALPDRIVEN := logical false",
    "31 NPTSMWD := integer 100",
    R"(37 SEGATTSET := set {"CIS-FLOW", "LEFLOW", "LSFLOW", "SFLOW", "TDBFLOW", "TRANSFLO", "XFLOW"})",
    "41 SMOM_SCALE := real 1.0",
    "45 UPDATEVERSION := real 13.2",
    "46 UPPER := integer 100000",
    "48 ZMOM_SCALE := real 0.001",
  };
  // clang-format on
  for (const std::string& line : some)
    EXPECT_NE(std::find(defaults.begin(), defaults.end(), line), defaults.end()) << line;
}

// Links the host has not bound: the run is refused with nothing of the
// stream's assigned, not even its defaults.
TEST_F(PolymerStreamTest, UnboundLinksRefuseTheRun) {
  QZ_POLYMERSTREAM alone;
  alone.SetDims();
  zebexp::AssignmentLog::Get().Clear();
  EXPECT_EQ(alone.ExecuteAssignments(1, 0), qz::kUnboundReference);
  EXPECT_TRUE(qztest::Assigned(alone).empty());
}

// --- the index sets -------------------------------------------------------------------

struct IndexSetCase {
  std::vector<std::string> settings;
  std::vector<int> holding;  // the sets handed {1}, the same in both passes
};

class IndexSets : public PolymerStreamTest, public ::testing::WithParamInterface<IndexSetCase> {};

// Each phase sub-model's set by VALIDPHASES (any letter case) while the
// inlet is open, none when it is connected or for "Solid-Only"; the
// sensor's by SENSORACTIVE alone (the points' set: Points below). Eight
// index sets in each pass, so 16 per run.
TEST_P(IndexSets, TheSameInBothPasses) {
  Prepare(GetParam().settings);
  const Lines assigned = Run();
  EXPECT_EQ(Holding(assigned, 0), GetParam().holding);
  EXPECT_EQ(Holding(assigned, 1), GetParam().holding);
  const auto indexSets = std::count_if(assigned.begin(), assigned.end(), [](const std::string& l) {
    return l.find(" pass ") != std::string::npos;
  });
  EXPECT_EQ(indexSets, 16);
}

const std::string kNoSensor = "SENSORACTIVE No";
// clang-format off
INSTANTIATE_TEST_SUITE_P(PolymerStream, IndexSets, ::testing::Values(
  IndexSetCase{{"VALIDPHASES Vapor-Only", kNoSensor},                             {49}},
  IndexSetCase{{"VALIDPHASES Liquid-Only", kNoSensor},                            {50}},
  IndexSetCase{{"VALIDPHASES Liquid-FreeWater", kNoSensor},                       {51}},
  IndexSetCase{{"VALIDPHASES Vapor-Liquid", kNoSensor},                           {52}},
  IndexSetCase{{"VALIDPHASES Vapor-Liquid-FreeWater", kNoSensor},                 {53}},
  IndexSetCase{{"VALIDPHASES vapor-liquid-liquid", kNoSensor},                    {54}},
  IndexSetCase{{"VALIDPHASES Solid-Only", kNoSensor},                             {}},
  IndexSetCase{{"VALIDPHASES Vapor-Only", "connect IN_F", kNoSensor},             {}},
  IndexSetCase{{"VALIDPHASES Vapor-Liquid", "connect IN_F", kNoSensor},           {}},
  IndexSetCase{{"VALIDPHASES Liquid-FreeWater", "connect IN_F", "SENSORACTIVE yes"}, {55}},
  IndexSetCase{{"VALIDPHASES Solid-Only", "connect OUT_P", "SENSORACTIVE Yes"},   {55}},
  IndexSetCase{{"VALIDPHASES Vapor-Only", "connect OUT_P", kNoSensor},            {49}}));
// clang-format on

// --- the distribution points ----------------------------------------------------------

// The lines that assign `target` with number k, in order.
Lines NumberedTo(const Lines& assigned, int k, const std::string& target) {
  Lines out;
  for (const std::string& line : Numbered(assigned, k, k))
    if (line.rfind(std::to_string(k) + " " + target, 0) == 0) out.push_back(line);
  return out;
}

struct PointCase {
  const char* name;
  std::vector<std::string> settings;
  int indexSet;      // QZ_RARRAY_SET1's members after the run
  int points;        // 252 lines
  Lines some;        // among them
  int members;       // RSET's members
  std::string rset;  // the start of the value 253 assigns
  int skipped = 0;   // points not finite: "assignment 252 skipped" messages
};

class Points : public PolymerStreamTest, public ::testing::WithParamInterface<PointCase> {};

// 251 empties RSET, 252 assigns each point truncated from its power of ten,
// 253 the set of their values in the points' order; DISTRIBUTION and
// POLYMER_IN_STREAM compared without regard to case. A power that is not
// finite (a negative UPPER) gives no point and no member, and the log says
// so for each point; UPPER 0 keeps the documented result, every point 0.
TEST_P(Points, AssignedAndGathered) {
  const PointCase& c = GetParam();
  Prepare(c.settings);
  const std::size_t from = qztest::Mark();
  const Lines assigned = Run();
  const Lines messages = qztest::Calls(from, {"Message"}, m_stream);
  EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                          [](const std::string& m) {
                            return m.find("assignment 252 skipped: its value is not finite") !=
                                   std::string::npos;
                          }),
            c.skipped);
  EXPECT_EQ(Numbered(assigned, 251, 251), Lines{"251 RSET := set {}"});
  const Lines points = Numbered(assigned, 252, 252);
  EXPECT_EQ(static_cast<int>(points.size()), c.points);
  for (const std::string& line : c.some)
    EXPECT_NE(std::find(points.begin(), points.end(), line), points.end()) << line;
  const Lines gathered = Numbered(assigned, 253, 253);
  ASSERT_EQ(gathered.size(), 1u);
  EXPECT_EQ(gathered[0].rfind("253 RSET := " + c.rset, 0), 0u) << gathered[0];
  EXPECT_EQ(m_stream.RSET.Members().SetSize(), c.members);
  EXPECT_EQ(m_stream.N.ElementCount(), c.members);
  EXPECT_EQ(m_stream.QZ_RARRAY_SET1.Members().SetSize(), c.indexSet);
  EXPECT_EQ(m_stream.RARRAY.ElementCount(), c.indexSet);
}

const std::string kOn = "global DISTRIBUTION On";
const std::string kPolymer = "POLYMER_IN_STREAM Yes";
// clang-format off
INSTANTIATE_TEST_SUITE_P(PolymerStream, Points, ::testing::Values(
  // 10^(0.05 i): 1 up to i = 6, then 2, 2, 2, 3, 3, 3, 4, 5, 5, 6, 7, 7, 8, 10 at i = 20.
  PointCase{"defaults", {kOn, kPolymer}, 100, 100,
            {"252 RARRAY(1) := integer 1", "252 RARRAY(6) := integer 1",
             "252 RARRAY(7) := integer 2", "252 RARRAY(20) := integer 10",
             "252 RARRAY(40) := integer 100", "252 RARRAY(100) := integer 100000"},
            89, "set {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, "},
  // log10(99999) * 100 / 100 falls just below the whole number: truncated.
  PointCase{"upper_99999", {kOn, kPolymer, "global UPPER 99999"}, 100, 100,
            {"252 RARRAY(100) := integer 99998"}, 89, "set {1, 2, 3, "},
  PointCase{"upper_1", {kOn, kPolymer, "global UPPER 1"}, 100, 100,
            {"252 RARRAY(1) := integer 1", "252 RARRAY(100) := integer 1"}, 1, "set {1}"},
  PointCase{"upper_0", {kOn, kPolymer, "global UPPER 0"}, 100, 100,
            {"252 RARRAY(1) := integer 0", "252 RARRAY(100) := integer 0"}, 1, "set {0}"},
  PointCase{"upper_negative", {kOn, kPolymer, "global UPPER -5"}, 100, 0, {}, 0, "set {}", 100},
  PointCase{"one_point", {"global DISTRIBUTION on", "POLYMER_IN_STREAM yes", "global NPTSMWD 1"},
            1, 1, {"252 RARRAY(1) := integer 100000"}, 1, "set {100000}"},
  PointCase{"no_points", {kOn, kPolymer, "global NPTSMWD 0"}, 0, 0, {}, 0, "set {}"},
  PointCase{"negative_count", {kOn, kPolymer, "global NPTSMWD -3"}, 0, 0, {}, 0, "set {}"},
  PointCase{"switch_off", {kPolymer}, 0, 0, {}, 0, "set {}"},
  PointCase{"no_polymer", {kOn, "POLYMER_IN_STREAM No"}, 0, 0, {}, 0, "set {}"}),
  [](const ::testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });
// clang-format on

// A point whose element the host failed to make is skipped by 252 and left
// out of the union (RARRAY(20), the only point of value 10); the index
// set's second pass makes the element, and the next run completes the
// point.
TEST_F(PolymerStreamTest, APointWithoutItsElementIsSkippedUntilTheNextRun) {
  Prepare({kOn, kPolymer, "VALIDPHASES Solid-Only", "SENSORACTIVE No"});
  const std::size_t from = qztest::Mark();
  zebexp::FailConstructionAt(20);  // pass 0 makes RARRAY(1) to RARRAY(100), nothing else
  Lines assigned = Run();
  zebexp::FailConstructionAt(0);
  const Lines failed = Calls(from, {"NewElement failed"}, m_stream);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].rfind("NewElement failed RARRAY (20) ", 0), 0u) << failed[0];
  EXPECT_TRUE(NumberedTo(assigned, 252, "RARRAY(20) ").empty());
  EXPECT_EQ(Numbered(assigned, 252, 252).size(), 99u);
  EXPECT_EQ(m_stream.RSET.Members().SetSize(), 88);
  EXPECT_EQ(m_stream.RSET.Members() >= "10", 0);
  EXPECT_NE(m_stream.RARRAY.FindElement(20), nullptr);  // made in pass 1

  assigned = Run();
  EXPECT_EQ(NumberedTo(assigned, 252, "RARRAY(20) "), Lines{"252 RARRAY(20) := integer 10"});
  EXPECT_EQ(m_stream.RSET.Members().SetSize(), 89);
}

// Two streams share the union's one result but each copies it at once:
// the RSET of one stays what its own run gave after the other's run.
TEST_F(PolymerStreamTest, TwoStreamsKeepTheirOwnPointSets) {
  Prepare({kOn, kPolymer});
  QZ_POLYMERSTREAM other;
  m_simulation.Bind(other);
  other.POLYMER_IN_STREAM.SetCurrentValue(YWValue("No"));
  other.SetDims();
  (void)Run();
  EXPECT_EQ(other.ExecuteAssignments(1, 0), 0);
  EXPECT_EQ(m_stream.RSET.Members().SetSize(), 89);
  EXPECT_EQ(other.RSET.Members().SetSize(), 0);
  (void)Run();
  EXPECT_EQ(other.RSET.Members().SetSize(), 0);
  EXPECT_EQ(m_stream.RSET.Members().SetSize(), 89);
}

}  // namespace
}  // namespace polymer_stream_test
