// The material stream's assignment run: its option defaults, feed subsets
// and chemistry switches as a table of settings and the assignments they
// give, the choice of its sub-models as a table of settings and the index
// sets that hold an element in each pass, and the options it hands the
// elements that exist. Expectations are the numbers and values of the
// stream's assignment tables, written by hand.

#include <cctype>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/text_list.h"
#include "material_stream_fixture.h"
#include "references/reference_kit.h"
#include "zebexp/assignment_log.h"

namespace material_stream_assignments_test {
namespace {

using qztest::Lines;
using stream_test::Holding;
using stream_test::MaterialStreamTest;
using stream_test::Numbered;
using stream_test::Targeting;

// A case's description as a test name: letters and digits, '_' for others.
std::string TestName(const char* what) {
  std::string name;
  for (const char* p = what; *p != '\0'; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

// The chemistry settings: a component list whose options name a chemistry
// and ask for true components.
#define CHEMISTRY "listoption CHEMISTRY SALTS", "listoption TRUE-COMP Yes"
#define REVERSE_FLOW "global GLOBALRFLOW true", "PDRIVEN true"

// --- the sequence: settings -> the numbers made, in order, with their values ---------------

struct SequenceCase {
  const char* what;
  qztest::TextList settings;
  int from, to;        // the numbers looked at
  const char* target;  // only this target's lines; null: all
  qztest::TextList expected;
};

const char* const kFeedIndex1 = R"(79 FEEDINDEX1 := set {"A", "B"})";

// clang-format off
const SequenceCase kSequence[] = {
  // Option defaults and the empty subsets, a stream with nothing set.
  {"option defaults", {}, 51, 72, nullptr,
   {R"(51 VALIDPHASES := text "Vapor-Liquid")", R"(52 FLOWBASIS := text "Mole")",
    R"(53 COMPBASIS := text "Mole-Flow")", "54 TOTFLOWSPEC := logical true",
    R"(55 FEEDSPEC := text " ")", "56 PDRIVEN := logical false",
    R"(57 SOLVENT.VALID := set {"A", "B"})", "58 ASSAYBLEND := logical false",
    "59 FEEDCOMPS := set {}", "60 FEEDINDEX := set {}", "61 FEEDINDEX1 := set {}",
    "62 VCOMPS := set {}", "63 LCOMPS := set {}", "64 SCOMPS := set {}", "65 L1COMPS := set {}",
    "66 L2COMPS := set {}", "67 ASSAYNAMES := set {}", "68 BLENDNAMES := set {}",
    R"(69 SENSORACTIVE := text "No")", "70 TEARSTREAM := logical false",
    R"(71 FLASHBASIS := text "Equation")"}},
  // TOTFLOWSPEC once more when PDRIVEN, as 56 assigned it, holds.
  {"pressure driven", {"global GLOBALPDRIVEN true"}, 51, 72, "TOTFLOWSPEC",
   {"54 TOTFLOWSPEC := logical true", "72 TOTFLOWSPEC := logical true"}},
  {"global flash basis", {"global GLOBALFLASHBASIS Procedure"}, 71, 71, nullptr,
   {R"(71 FLASHBASIS := text "Procedure")"}},

  // A feed's subsets, one row of valid phases each.
  {"Vapor-Only", {"VALIDPHASES Vapor-Only"}, 77, 96, nullptr,
   {R"(78 FEEDINDEX := set {"A", "B"})", R"(80 VCOMPS := set {"A", "B"})"}},
  {"Liquid-Only", {"VALIDPHASES Liquid-Only"}, 77, 96, nullptr,
   {R"(78 FEEDINDEX := set {"A", "B"})", R"(81 LCOMPS := set {"A", "B"})"}},
  {"Solid-Only", {"VALIDPHASES Solid-Only"}, 77, 96, nullptr,
   {R"(78 FEEDINDEX := set {"A", "B"})", R"(82 SCOMPS := set {"A", "B"})"}},
  {"Liquid-FreeWater", {"VALIDPHASES Liquid-FreeWater"}, 77, 96, nullptr,
   {R"(78 FEEDINDEX := set {"A", "B"})", R"(83 L1COMPS := set {"A", "B"})",
    R"(84 L2COMPS := set {"A", "B"})"}},
  {"Vapor-Liquid", {}, 77, 96, nullptr,
   {R"(78 FEEDINDEX := set {"A", "B"})", R"(85 VCOMPS := set {"A", "B"})",
    R"(86 LCOMPS := set {"A", "B"})"}},
  {"Vapor-Liquid-FreeWater", {"VALIDPHASES Vapor-Liquid-FreeWater"}, 77, 96, nullptr,
   {R"(78 FEEDINDEX := set {"A", "B"})", R"(87 VCOMPS := set {"A", "B"})",
    R"(88 L1COMPS := set {"A", "B"})", R"(89 L2COMPS := set {"A", "B"})"}},
  {"Vapor-Liquid-Liquid", {"VALIDPHASES Vapor-Liquid-Liquid"}, 77, 96, nullptr,
   {R"(78 FEEDINDEX := set {"A", "B"})", R"(90 VCOMPS := set {"A", "B"})",
    R"(91 L1COMPS := set {"A", "B"})", R"(92 L2COMPS := set {"A", "B"})"}},
  {"phases in capitals", {"VALIDPHASES VAPOR-LIQUID-LIQUID"}, 80, 92, nullptr,
   {R"(90 VCOMPS := set {"A", "B"})", R"(91 L1COMPS := set {"A", "B"})",
    R"(92 L2COMPS := set {"A", "B"})"}},
  {"phases in lower case", {"VALIDPHASES liquid-only"}, 80, 92, nullptr,
   {R"(81 LCOMPS := set {"A", "B"})"}},
  {"phases of no row", {"VALIDPHASES Plasma"}, 77, 96, nullptr,
   {R"(78 FEEDINDEX := set {"A", "B"})"}},

  // FEEDINDEX1 by flow and composition basis.
  {"StdVol flow", {"FLOWBASIS StdVol"},      79, 79, nullptr, {kFeedIndex1}},
  {"Mole-Conc",   {"COMPBASIS Mole-Conc"},   79, 79, nullptr, {kFeedIndex1}},
  {"Mass-Conc",   {"COMPBASIS Mass-Conc"},   79, 79, nullptr, {kFeedIndex1}},
  {"StdVol-Flow", {"COMPBASIS StdVol-Flow"}, 79, 79, nullptr, {kFeedIndex1}},
  {"stdvol-frac", {"COMPBASIS stdvol-frac"}, 79, 79, nullptr, {kFeedIndex1}},
  {"Mole-Frac",   {"COMPBASIS Mole-Frac"},   79, 79, nullptr, {}},
  {"Mass-Flow",   {"FLOWBASIS Mass", "COMPBASIS Mass-Flow"}, 79, 79, nullptr, {}},

  // FEEDINDEX: the feed components from assays and blends, or all.
  {"assays and blends", {"ASSAYBLEND true", "FEEDCOMPS B"}, 77, 78, nullptr,
   {R"(77 FEEDINDEX := set {"B"})"}},
  {"connected, assays and blends", {"connect IN_F", "ASSAYBLEND true", "FEEDCOMPS B"}, 51, 272,
   "FEEDINDEX", {"60 FEEDINDEX := set {}"}},
  {"connected", {"connect IN_F"}, 77, 96, nullptr, {}},
  // Both ports open under reverse flow: the feed's subset, then the
  // reverse feed's, in this order.
  {"reverse flow", {REVERSE_FLOW}, 77, 96, "FEEDINDEX",
   {R"(78 FEEDINDEX := set {"A", "B"})", R"(96 FEEDINDEX := set {"A", "B"})"}},
  {"reverse flow, assays", {REVERSE_FLOW, "ASSAYBLEND true", "FEEDCOMPS A"}, 77, 96, "FEEDINDEX",
   {R"(77 FEEDINDEX := set {"A"})", R"(95 FEEDINDEX := set {"A"})"}},
  {"reverse flow, connected", {REVERSE_FLOW, "connect IN_F"}, 77, 96, nullptr,
   {R"(96 FEEDINDEX := set {"A", "B"})"}},
  {"reverse flow, outlet connected", {REVERSE_FLOW, "connect OUT_P"}, 93, 96, nullptr, {}},
  {"reverse flow, not pressure driven", {"global GLOBALRFLOW true"}, 93, 96, nullptr, {}},

  // Chemistry and true components.
  {"no chemistry option", {"listoption TRUE-COMP Yes"}, 110, 121, nullptr,
   {R"(110 GEN("A") := real 0.0)", R"(110 GEN("B") := real 0.0)", "111 GLOBALCHEM := set {}",
    R"(112 SIMAPP := set {"Yes"})", R"(113 SSIMAPP := text "Yes")", R"(117 EFLASH := text "No")",
    R"(118 TRUECOMPS := text "No")", R"(121 MIXEDSUBSTREAM := text "Yes")"}},
  {"chemistry <none>", {"listoption CHEMISTRY <none>", "listoption TRUE-COMP Yes"}, 111, 121,
   nullptr,
   {R"(111 GLOBALCHEM := set {"<none>"})", R"(112 SIMAPP := set {"Yes"})",
    R"(113 SSIMAPP := text "Yes")", R"(117 EFLASH := text "No")", R"(118 TRUECOMPS := text "No")",
    R"(119 CHEMID := text "Chemistry.<none>")", R"(121 MIXEDSUBSTREAM := text "Yes")"}},
  {"chemistry, Vapor-Liquid", {CHEMISTRY}, 111, 121, nullptr,
   {R"(111 GLOBALCHEM := set {"SALTS"})", R"(112 SIMAPP := set {"Yes"})",
    R"(113 SSIMAPP := text "Yes")", R"(114 EFLASH := text "Yes")", R"(115 TRUECOMPS := text "Yes")",
    R"(119 CHEMID := text "Chemistry.SALTS")", R"(121 MIXEDSUBSTREAM := text "Yes")"}},
  {"chemistry, Liquid-Only", {CHEMISTRY, "VALIDPHASES Liquid-Only"}, 114, 118, nullptr,
   {R"(114 EFLASH := text "Yes")", R"(115 TRUECOMPS := text "Yes")"}},
  {"chemistry, Vapor-Only", {CHEMISTRY, "VALIDPHASES Vapor-Only"}, 114, 118, nullptr,
   {R"(114 EFLASH := text "Yes")", R"(116 TRUECOMPS := text "No")"}},
  {"chemistry, apparent components", {"listoption CHEMISTRY SALTS", "listoption TRUE-COMP no"},
   113, 119, nullptr,
   {R"(113 SSIMAPP := text "no")", R"(117 EFLASH := text "No")", R"(118 TRUECOMPS := text "No")",
    R"(119 CHEMID := text "Chemistry.SALTS")"}},
  // An empty TRUE-COMP leaves SSIMAPP as it was; the last chemistry name
  // stays.
  {"SSIMAPP kept", {"listoption CHEMISTRY OLD NEW", "SSIMAPP yes"}, 112, 119, nullptr,
   {"112 SIMAPP := set {}", R"(114 EFLASH := text "Yes")", R"(115 TRUECOMPS := text "Yes")",
    R"(119 CHEMID := text "Chemistry.OLD")", R"(119 CHEMID := text "Chemistry.NEW")"}},
};
// clang-format on

class Sequence : public MaterialStreamTest, public ::testing::WithParamInterface<SequenceCase> {};

// The run without assignment 120, the chemistry structure's name, which
// needs the host's structure names (tested on its own below).
Lines WithoutStructureName(const Lines& assigned) {
  Lines out;
  for (const std::string& line : assigned)
    if (line.rfind("120 ", 0) != 0) out.push_back(line);
  return out;
}

// The run without the specifications, bounds, start values and the stream
// class (tested in material_stream_specs_test.cpp).
Lines WithoutSpecifications(const Lines& assigned) {
  Lines out;
  for (const std::string& line : assigned) {
    const int k = std::stoi(line);
    const bool specification = line.find(" pass ") == std::string::npos &&
                               ((k >= 73 && k <= 76) || k == 93 || k == 94 ||
                                (k >= 97 && k <= 109) || (k >= 142 && k <= 224) || k >= 226);
    if (!specification) out.push_back(line);
  }
  return out;
}

TEST_P(Sequence, SettingsGiveTheseAssignments) {
  const SequenceCase& c = GetParam();
  std::vector<std::string> settings = {"components A B"};
  settings.insert(settings.end(), c.settings.begin(), c.settings.end());
  Prepare(settings);
  const Lines window = Numbered(WithoutSpecifications(WithoutStructureName(Run())), c.from, c.to);
  EXPECT_EQ(c.target != nullptr ? Targeting(window, c.target) : window, qztest::Texts(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Stream, Sequence, ::testing::ValuesIn(kSequence),
                         [](const ::testing::TestParamInfo<SequenceCase>& info) {
                           return TestName(info.param.what);
                         });

// The order of the whole run: the base's, the simulation's 29 defaults, the
// index sets in pass 0, the body, the index sets in pass 1; a user's value
// stands against the library's.
TEST_F(MaterialStreamTest, OneRunInItsOrder) {
  Prepare({"FEEDCOMPS B"});
  const Lines all = WithoutSpecifications(WithoutStructureName(Run()));
  ASSERT_EQ(all.size(), 29u + 21 + 29 + 21);
  EXPECT_EQ(all[0], "1 CAUSR1COMPS := set {}");
  EXPECT_EQ(all[6], R"(7 CAUSRATTS := set {"ELEM1", "ELEM10", "ELEM2", "ELEM3", "ELEM4", "ELEM5", )"
                    R"("ELEM6", "ELEM7", "ELEM8", "ELEM9"})");
  EXPECT_EQ(all[11],
            R"(12 GENANALATTS := set {"ELEM1", "ELEM10", "ELEM11", "ELEM12", "ELEM13", )"
            R"("ELEM14", "ELEM15", "ELEM16", "ELEM17", "ELEM18", "ELEM19", "ELEM2", "ELEM20", )"
            R"("ELEM3", "ELEM4", "ELEM5", "ELEM6", "ELEM7", "ELEM8", "ELEM9"})");
  EXPECT_EQ(
      Lines(all.begin() + 13, all.begin() + 29),
      (Lines{R"(14 GLOBALFLASHBASIS := text "Equation")", "15 GLOBALPDRIVEN := logical false",
             "16 GLOBALRFLOW := logical false", R"(17 GLOBALSTREAMCLASS := text "CONVEN")",
             "18 NINTERVALSCI := integer 10", "19 NINTERVALSNC := integer 10",
             R"(20 PROXANALATTS := set {"ASH", "FC", "MOISTURE", "VM"})",
             "21 PROXANALCOMPS := set {}",
             R"(22 STREAMCLASSSET := set {"CONVEN", "MCINCPSD", "MIXCINC", "MIXCIPSD", )"
             R"("MIXCISLD", "MIXNC", "MIXNCPSD"})",
             R"(23 SULFANALATTS := set {"ORGANIC", "PYRITIC", "SULFATE"})",
             "24 SULFANALCOMPS := set {}", "25 T_MAX := real 9726.85", "26 T_MIN := real -253.15",
             R"(27 ULTANALATTS := set {"ASH", "CARBON", "CHLORINE", "HYDROGEN", )"
             R"("NITROGEN", "OXYGEN", "SULFUR"})",
             "28 ULTANALCOMPS := set {}", "29 UPDATEVERSION := real 13.2"}));
  EXPECT_EQ(all[29], "30 QZ_PSOL_SET1 pass 0 := set {}");
  EXPECT_EQ(all[49], "50 QZ_SSENSOR_SET1 pass 0 := set {1}");
  EXPECT_EQ(all[50], R"(51 VALIDPHASES := text "Vapor-Liquid")");
  EXPECT_EQ(all[58], "59 FEEDCOMPS := set {} (user's value stands)");
  EXPECT_EQ(
      Lines(all.begin() + 70, all.begin() + 80),
      (Lines{R"(71 FLASHBASIS := text "Equation")", R"(78 FEEDINDEX := set {})",
             "85 VCOMPS := set {}", "86 LCOMPS := set {}", "111 GLOBALCHEM := set {}",
             "112 SIMAPP := set {}", R"(117 EFLASH := text "No")", R"(118 TRUECOMPS := text "No")",
             R"(121 MIXEDSUBSTREAM := text "Yes")", "30 QZ_PSOL_SET1 pass 1 := set {}"}));
  EXPECT_EQ(all.back(), "50 QZ_SSENSOR_SET1 pass 1 := set {}");
  // The value objects carry the host's arguments swapped, with the number.
  const auto& records = zebexp::AssignmentLog::Get().Records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().a, 1);
  EXPECT_EQ(records.front().b, 0);
}

// --- the choice of the sub-models: settings -> the index sets holding {1} -------------------

struct SelectionCase {
  const char* what;
  qztest::TextList settings;
  std::initializer_list<int> pass0;  // from the values found on entry
  std::initializer_list<int> pass1;  // from the values the run left
};

// clang-format off
const SelectionCase kSelection[] = {
  // A new stream: TRUECOMPS and SENSORACTIVE are "Yes" on entry, the run
  // makes them "No".
  {"new feed",                    {},                                      {37, 50}, {36}},
  {"Solid-Only",                  {"VALIDPHASES Solid-Only"},              {30, 50}, {30}},
  {"Vapor-Only",                  {"VALIDPHASES Vapor-Only"},              {32, 50}, {31}},
  {"Vapor-Only with chemistry",   {"VALIDPHASES Vapor-Only", CHEMISTRY},   {32, 50}, {32}},
  {"Liquid-Only",                 {"VALIDPHASES Liquid-Only"},             {34, 50}, {33}},
  {"Liquid-Only with chemistry",  {"VALIDPHASES Liquid-Only", CHEMISTRY},  {34, 50}, {34}},
  {"Liquid-FreeWater",            {"VALIDPHASES Liquid-FreeWater"},        {35, 50}, {35}},
  {"Vapor-Liquid with chemistry", {CHEMISTRY},                             {37, 50}, {37}},
  {"Vapor-Liquid-FreeWater",      {"VALIDPHASES Vapor-Liquid-FreeWater"},  {38, 50}, {38}},
  {"Vapor-Liquid-Liquid",         {"VALIDPHASES Vapor-Liquid-Liquid"},     {39, 50}, {39}},
  {"phases in lower case",        {"VALIDPHASES vapor-liquid-liquid"},     {39, 50}, {39}},
  {"phases of no row",            {"VALIDPHASES Plasma"},                  {50},     {}},
  {"inlet connected",             {"connect IN_F", CHEMISTRY},             {50},     {}},
  {"sensor active",               {"SENSORACTIVE Yes"},                    {37, 50}, {36, 50}},
  {"no mixed substream",          {"MIXEDSUBSTREAM No", "VALIDPHASES Solid-Only"}, {50}, {}},
  {"no mixed substream, sensor",  {"MIXEDSUBSTREAM No", "SENSORACTIVE Yes"},       {50}, {50}},
  // Reverse flow: the reverse twin of the forward choice.
  {"reverse, Solid-Only", {REVERSE_FLOW, "VALIDPHASES Solid-Only"}, {30, 40, 50}, {30, 40}},
  {"reverse, Vapor-Only", {REVERSE_FLOW, "VALIDPHASES Vapor-Only"}, {32, 42, 50}, {31, 41}},
  {"reverse, Vapor-Only with chemistry", {REVERSE_FLOW, "VALIDPHASES Vapor-Only", CHEMISTRY},
   {32, 42, 50}, {32, 42}},
  {"reverse, Liquid-Only", {REVERSE_FLOW, "VALIDPHASES Liquid-Only"}, {34, 44, 50}, {33, 43}},
  {"reverse, Liquid-Only with chemistry", {REVERSE_FLOW, "VALIDPHASES Liquid-Only", CHEMISTRY},
   {34, 44, 50}, {34, 44}},
  {"reverse, Liquid-FreeWater", {REVERSE_FLOW, "VALIDPHASES Liquid-FreeWater"},
   {35, 45, 50}, {35, 45}},
  {"reverse, Vapor-Liquid", {REVERSE_FLOW}, {37, 47, 50}, {36, 46}},
  {"reverse, Vapor-Liquid with chemistry", {REVERSE_FLOW, CHEMISTRY}, {37, 47, 50}, {37, 47}},
  {"reverse, Vapor-Liquid-FreeWater", {REVERSE_FLOW, "VALIDPHASES Vapor-Liquid-FreeWater"},
   {38, 48, 50}, {38, 48}},
  {"reverse, Vapor-Liquid-Liquid", {REVERSE_FLOW, "VALIDPHASES Vapor-Liquid-Liquid"},
   {39, 49, 50}, {39, 49}},
  {"reverse, inlet connected", {REVERSE_FLOW, "VALIDPHASES Vapor-Liquid-Liquid", "connect IN_F"},
   {49, 50}, {49}},
  {"reverse, outlet connected", {REVERSE_FLOW, "VALIDPHASES Vapor-Liquid-Liquid", "connect OUT_P"},
   {39, 50}, {39}},
  {"reverse, both connected", {REVERSE_FLOW, "connect IN_F", "connect OUT_P"}, {50}, {}},
  {"reverse flow off", {"PDRIVEN true", "VALIDPHASES Vapor-Liquid-Liquid"}, {39, 50}, {39}},
  {"not pressure driven", {"global GLOBALRFLOW true", "VALIDPHASES Vapor-Liquid-Liquid"},
   {39, 50}, {39}},
  // PDRIVEN follows the global from the run's own assignment 56 on: the
  // second pass sees it, the first does not.
  {"pressure driven by the global",
   {"global GLOBALRFLOW true", "global GLOBALPDRIVEN true", "VALIDPHASES Vapor-Liquid-Liquid"},
   {39, 50}, {39, 49}},
  {"reverse, no mixed substream", {REVERSE_FLOW, "MIXEDSUBSTREAM No"}, {50}, {}},
};
// clang-format on

class Selection : public MaterialStreamTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(Selection, SettingsGiveTheseIndexSets) {
  const SelectionCase& c = GetParam();
  Prepare(qztest::Texts(c.settings));
  const Lines all = Run();
  EXPECT_EQ(Holding(all, 0), std::vector<int>(c.pass0));
  EXPECT_EQ(Holding(all, 1), std::vector<int>(c.pass1));
  // Each array holds an element exactly when its set ended with {1}.
  int elements = 0;
  for (int i = 0; i < m_stream.PropertyCount(); ++i) {
    const auto* array = dynamic_cast<const QZ_BASE_I*>(m_stream.Property(i));
    if (array != nullptr) elements += array->ElementCount();
  }
  EXPECT_EQ(elements, static_cast<int>(c.pass1.size()));
}

INSTANTIATE_TEST_SUITE_P(Stream, Selection, ::testing::ValuesIn(kSelection),
                         [](const ::testing::TestParamInfo<SelectionCase>& info) {
                           return TestName(info.param.what);
                         });

// The 21 index sets go to the host twice per run, each time in number
// order, first with pass 0 and then with pass 1, and nothing else runs in
// the second pass.
TEST_F(MaterialStreamTest, IndexSetsTwicePerRun) {
  Prepare({});
  Run();
  std::vector<std::pair<int, int>> sets;  // (number, pass)
  std::size_t lastBody = 0;
  const auto& records = zebexp::AssignmentLog::Get().Records();
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].pass >= 0)
      sets.emplace_back(records[i].k, records[i].pass);
    else
      lastBody = i;
  }
  ASSERT_EQ(sets.size(), 42u);
  for (int i = 0; i < 42; ++i) {
    EXPECT_EQ(sets[i].first, 30 + i % 21);
    EXPECT_EQ(sets[i].second, i / 21);
  }
  EXPECT_EQ(lastBody + 21, records.size() - 1);
}

// --- the options handed to the elements ---------------------------------------------------

struct OptionCase {
  const char* what;
  qztest::TextList settings;
  // Whether the first pass of the first run, from the values on entry,
  // already made the elements the options reach.
  bool madeOnEntry;
  qztest::TextList options;  // 122 to 141 and 225, once the elements exist
};

// clang-format off
const OptionCase kOptions[] = {
  {"flash basis", {"FLASHBASIS Procedure"}, false,
   {R"(127 PFLASH2(1).FLASHBASIS := text "Procedure")"}},
  {"Vapor-Only", {"VALIDPHASES Vapor-Only"}, false, {}},
  {"Vapor-Only with chemistry", {"VALIDPHASES Vapor-Only", CHEMISTRY}, true,
   {R"(122 PEVAP(1).VALIDPHASES := text "Vapor-Only")"}},
  {"Liquid-Only with chemistry", {"VALIDPHASES Liquid-Only", CHEMISTRY}, true,
   {R"(125 PELIQ(1).VALIDPHASES := text "Liquid-Only")"}},
  {"Liquid-FreeWater", {"VALIDPHASES Liquid-FreeWater"}, true,
   {R"(126 PLIQW(1).FLASHBASIS := text "Equation")"}},
  {"Vapor-Liquid with chemistry", {CHEMISTRY}, true,
   {R"(129 PEFLASH2(1).VALIDPHASES := text "Vapor-Liquid")"}},
  {"Vapor-Liquid-FreeWater", {"VALIDPHASES Vapor-Liquid-FreeWater"}, true,
   {R"(130 PFLASH2W(1).FLASHBASIS := text "Equation")"}},
  {"Vapor-Liquid-Liquid", {"VALIDPHASES Vapor-Liquid-Liquid", "FLASHBASIS SmoothEquation"}, true,
   {R"(131 PFLASH3(1).FLASHBASIS := text "SmoothEquation")"}},
  {"reverse, Vapor-Only with chemistry", {REVERSE_FLOW, "VALIDPHASES Vapor-Only", CHEMISTRY}, true,
   {R"(122 PEVAP(1).VALIDPHASES := text "Vapor-Only")",
    R"(132 PEVAP_REV(1).VALIDPHASES := text "Vapor-Only")"}},
  {"reverse, Liquid-Only with chemistry",
   {REVERSE_FLOW, "VALIDPHASES Liquid-Only", CHEMISTRY}, true,
   {R"(125 PELIQ(1).VALIDPHASES := text "Liquid-Only")",
    R"(135 PELIQ_REV(1).VALIDPHASES := text "Liquid-Only")"}},
  {"reverse, Liquid-FreeWater", {REVERSE_FLOW, "VALIDPHASES Liquid-FreeWater"}, true,
   {R"(126 PLIQW(1).FLASHBASIS := text "Equation")",
    R"(136 PLIQW_REV(1).FLASHBASIS := text "Equation")"}},
  {"reverse, Vapor-Liquid", {REVERSE_FLOW}, false,
   {R"(127 PFLASH2(1).FLASHBASIS := text "Equation")",
    R"(137 PFLASH2_REV(1).FLASHBASIS := text "Equation")"}},
  {"reverse, Vapor-Liquid with chemistry", {REVERSE_FLOW, CHEMISTRY}, true,
   {R"(129 PEFLASH2(1).VALIDPHASES := text "Vapor-Liquid")",
    R"(139 PEFLASH2_REV(1).VALIDPHASES := text "Vapor-Liquid")"}},
  {"reverse, Vapor-Liquid-FreeWater", {REVERSE_FLOW, "VALIDPHASES Vapor-Liquid-FreeWater"}, true,
   {R"(130 PFLASH2W(1).FLASHBASIS := text "Equation")",
    R"(140 PFLASH2W_REV(1).FLASHBASIS := text "Equation")"}},
  {"reverse, Vapor-Liquid-Liquid, inlet connected",
   {REVERSE_FLOW, "VALIDPHASES Vapor-Liquid-Liquid", "connect IN_F"}, true,
   {R"(141 PFLASH3_REV(1).FLASHBASIS := text "Equation")"}},
  {"sensor", {"SENSORACTIVE Yes", "VALIDPHASES Vapor-Liquid-Liquid"}, true,
   {R"(131 PFLASH3(1).FLASHBASIS := text "Equation")",
    R"(225 SSENSOR(1).VALIDPHASES := text "Vapor-Liquid-Liquid")"}},
};
// clang-format on

class ElementOptions : public MaterialStreamTest,
                       public ::testing::WithParamInterface<OptionCase> {};

// The element options of a run, 122 to 141 and then 225, without the
// chemistry structure's name, which needs the host's structure names
// (tested on its own below).
Lines ElementOptionsOf(const Lines& assigned) {
  Lines out;
  for (const std::string& line : Numbered(assigned, 122, 225)) {
    const int k = std::stoi(line);
    if ((k <= 141 || k == 225) && line.find(".CHEMISTRYNAME ") == std::string::npos)
      out.push_back(line);
  }
  return out;
}

// An element the first pass did not make is created in the second, after
// the rows that would give it its options: it gets them in the next run.
TEST_P(ElementOptions, ReachTheElementsOnceTheyExist) {
  const OptionCase& c = GetParam();
  Prepare(qztest::Texts(c.settings));
  EXPECT_EQ(ElementOptionsOf(Run()), c.madeOnEntry ? qztest::Texts(c.options) : Lines{});
  EXPECT_EQ(ElementOptionsOf(Run()), qztest::Texts(c.options));
}

INSTANTIATE_TEST_SUITE_P(Stream, ElementOptions, ::testing::ValuesIn(kOptions),
                         [](const ::testing::TestParamInfo<OptionCase>& info) {
                           return TestName(info.param.what);
                         });

// The new stream with its defaults: the first pass holds the electrolyte
// flash and the sensor from the type defaults, the run ends with the plain
// two-phase flash alone, and the next run hands that flash the stream's
// flash basis; a third run changes nothing.
TEST_F(MaterialStreamTest, NewFeedStreamSettlesInTwoRuns) {
  Prepare({"components A B", "FLASHBASIS Procedure"});
  const Lines first = Run();
  EXPECT_EQ(Holding(first, 0), (std::vector<int>{37, 50}));
  EXPECT_EQ(Holding(first, 1), std::vector<int>{36});
  EXPECT_EQ(Targeting(first, "PFLASH2(1).FLASHBASIS"), Lines{});
  ASSERT_NE(m_stream.PFLASH2.FindElement(1), nullptr);
  EXPECT_EQ(m_stream.PEFLASH2.FindElement(1), nullptr);
  EXPECT_EQ(m_stream.SSENSOR.FindElement(1), nullptr);

  const Lines second = Run();
  EXPECT_EQ(Targeting(second, "PFLASH2(1).FLASHBASIS"),
            Lines{R"(127 PFLASH2(1).FLASHBASIS := text "Procedure")"});
  EXPECT_STREQ(m_stream.PFLASH2(1).FLASHBASIS.v(), "Procedure");
  EXPECT_EQ(Holding(second, 0), std::vector<int>{36});
  EXPECT_EQ(Run(), second);
}

// --- the chemistry structure's name (the host's structure names) ----------------------------

// CHEMISTRYNAME names "Chemistry." and the chemistry in the run that finds
// it, and the electrolyte flash takes that name in the next; the name is
// assigned even without a chemistry.
TEST_F(MaterialStreamTest, ChemistryNameReachesTheElectrolyteFlash) {
  Prepare({"VALIDPHASES Vapor-Only", CHEMISTRY});
  ASSERT_TRUE(qz::IsBound(m_stream.CHEMISTRYNAME));
  const Lines first = Run();
  ASSERT_EQ(Numbered(first, 120, 120).size(), 1u);
  EXPECT_NE(Numbered(first, 120, 120)[0].find(R"(text "Chemistry.SALTS")"), std::string::npos);
  Run();
  ASSERT_NE(m_stream.PEVAP.FindElement(1), nullptr);
  EXPECT_STREQ(m_stream.PEVAP(1).CHEMISTRYNAME.v(), "Chemistry.SALTS");
  EXPECT_STREQ(m_stream.PEVAP(1).VALIDPHASES.v(), "Vapor-Only");
}

TEST_F(MaterialStreamTest, ChemistryNameAssignedWithoutAChemistry) {
  Prepare({});
  ASSERT_TRUE(qz::IsBound(m_stream.CHEMISTRYNAME));
  const Lines names = Numbered(Run(), 119, 120);
  ASSERT_EQ(names.size(), 1u);  // no 119: no chemistry names
  EXPECT_EQ(names[0].substr(0, 4), "120 ");
  EXPECT_NE(names[0].find(R"(text "")"), std::string::npos);
}

}  // namespace
}  // namespace material_stream_assignments_test

#undef CHEMISTRY
#undef REVERSE_FLOW
