// The polymer stream's assignments 57 to 250 and 254 to 347: a table of
// settings and the assignments they give (numbers in order, targets,
// values), written by hand from the documented rows, each case
// looking at a window of numbers; and the elements the checked look-ups
// skip.

#include <cctype>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/text_list.h"
#include "material_stream_fixture.h"
#include "zebexp/assignment_log.h"
#include "zebexp/testing.h"
#include "zebexp/vars.h"

namespace polymer_stream_assignments_test {
namespace {

using qztest::Lines;
using stream_test::Holding;
using stream_test::Numbered;
using stream_test::PolymerStreamTest;
using stream_test::Targeting;

std::string TestName(const char* what) {
  std::string name;
  for (const char* p = what; *p != '\0'; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

#define FIXED(K, TARGET) #K " " TARGET ".SPEC := spec 4 (Fixed)"
#define FREE(K, TARGET) #K " " TARGET ".SPEC := spec 1 (Free)"
#define BOTH(MACRO, K, ARRAY) MACRO(K, ARRAY "(\"A\")"), MACRO(K, ARRAY "(\"B\")")
#define HALF(K, ARRAY) #K " " ARRAY "(\"A\") := real 0.5", #K " " ARRAY "(\"B\") := real 0.5"
#define EMPTY(K, TARGET) #K " " TARGET " := set {}"
#define AB R"(set {"A", "B"})"
#define POLYMER "POLYMER_IN_STREAM Yes"

// The stream with its ports on its own component list, as the host gives
// them it (the fixture's ports start on none). A setting "number NAME N"
// gives the global NAME the number N (the fixture's "global" gives a text).
class PolymerAssignments : public PolymerStreamTest {
 protected:
  void Prepare(const std::vector<std::string>& settings) {
    std::vector<std::string> others;
    std::vector<std::pair<std::string, double>> numbers;
    for (const std::string& setting : settings) {
      std::istringstream in(setting);
      std::string verb, name;
      double value = 0.0;
      if (in >> verb >> name >> value && verb == "number")
        numbers.emplace_back(name, value);
      else
        others.push_back(setting);
    }
    PolymerStreamTest::Prepare(others);
    for (const auto& [name, value] : numbers) {
      QZ_Type* global = m_simulation.Global(name.c_str());
      ASSERT_NE(global, nullptr) << name;
      static_cast<QZ_VarParam*>(global)->SetCurrentValue(value);
    }
    std::vector<std::string> names;
    for (QZ_StringSetIter c(m_stream.ComponentList.v()); c.More(); c.Next()) names.push_back(c.v());
    std::vector<const char*> list;
    for (const std::string& name : names) list.push_back(name.c_str());
    for (QZ_MATERIALPORTRP* port : {&m_stream.IN_F, &m_stream.OUT_P}) {
      port->ComponentList.SetComponents(list.data(), static_cast<int>(list.size()));
      port->SetDims();
    }
  }
};

struct SequenceCase {
  const char* what;
  qztest::TextList settings;  // "components A B" comes first unless noComponents
  int from, to;               // the numbers looked at
  const char* target;         // only this target's lines; null: all
  qztest::TextList expected;
  bool noComponents = false;
};

// clang-format off
const SequenceCase kSequence[] = {
  // --- the core stream ---
  // A new feed with the defaults: the option defaults, the empty subsets,
  // the ports at 1/N, the feed's subsets of its two phases, records and
  // start fractions, the flash basis of the two-phase flash (made in the
  // first pass from the type's "Vapor-Liquid"), the fixed total flow, T,
  // P and component flows.
  {"default feed", {}, 57, 150, nullptr,
   {R"(57 VALIDPHASES := text "Vapor-Liquid")", R"(58 FLOWBASIS := text "Mole")",
    R"(59 COMPBASIS := text "Mole-Flow")", "60 TOTFLOWSPEC := logical true",
    R"(61 FEEDSPEC := text " ")", "62 PDRIVEN := logical false",
    "63 SOLVENT.VALID := " AB, "64 ASSAYBLEND := logical false",
    EMPTY(65, "FEEDCOMPS"), EMPTY(66, "FEEDINDEX"), EMPTY(67, "FEEDINDEX1"), EMPTY(68, "VCOMPS"),
    EMPTY(69, "LCOMPS"), EMPTY(70, "L1COMPS"), EMPTY(71, "L2COMPS"), EMPTY(72, "ASSAYNAMES"),
    EMPTY(73, "BLENDNAMES"), R"(74 SENSORACTIVE := text "No")",
    R"(75 FLASHBASIS := text "Equation")", HALF(76, "IN_F.Z"), HALF(77, "OUT_P.Z"),
    "79 FEEDINDEX := " AB, "85 VCOMPS := " AB, "86 LCOMPS := " AB,
    "93 F.RECORD := logical true", "94 FM.RECORD := logical true",
    HALF(95, "ZR"), HALF(96, "ZMR"), HALF(97, "ZVLSTDR"), HALF(98, "ZN"), HALF(99, "ZMN"),
    "101 T.RECORD := logical true", "102 P.RECORD := logical true",
    R"(104 PFLASH2(1).FLASHBASIS := text "Equation")", FIXED(111, "FR"), FIXED(135, "T"),
    FIXED(136, "P"), BOTH(FIXED, 140, "FCR")}},
  {"global defaults read", {"global GLOBALPDRIVEN true", "global GLOBALFLASHBASIS Procedure"},
   62, 75, nullptr,
   {"62 PDRIVEN := logical true", "63 SOLVENT.VALID := " AB, "64 ASSAYBLEND := logical false",
    EMPTY(65, "FEEDCOMPS"), EMPTY(66, "FEEDINDEX"), EMPTY(67, "FEEDINDEX1"), EMPTY(68, "VCOMPS"),
    EMPTY(69, "LCOMPS"), EMPTY(70, "L1COMPS"), EMPTY(71, "L2COMPS"), EMPTY(72, "ASSAYNAMES"),
    EMPTY(73, "BLENDNAMES"), R"(74 SENSORACTIVE := text "No")",
    R"(75 FLASHBASIS := text "Procedure")"}},
  // An empty component list: no start fraction anywhere, the subsets empty.
  {"empty list", {}, 76, 102, nullptr,
   {EMPTY(79, "FEEDINDEX"), EMPTY(85, "VCOMPS"), EMPTY(86, "LCOMPS"),
    "93 F.RECORD := logical true", "94 FM.RECORD := logical true",
    "101 T.RECORD := logical true", "102 P.RECORD := logical true"}, true},
  // Assay names in FEEDINDEX while the list is empty: 95 to 97 run over
  // FEEDINDEX but divide by the list's count, 0, and so assign nothing.
  {"assays without components", {"ASSAYBLEND true", "FEEDCOMPS X"}, 78, 100, nullptr,
   {R"(78 FEEDINDEX := set {"X"})", EMPTY(85, "VCOMPS"), EMPTY(86, "LCOMPS"),
    "93 F.RECORD := logical true", "94 FM.RECORD := logical true"}, true},
  // ... and with components, 1/2 by the list's count over the one name.
  {"assays", {"ASSAYBLEND true", "FEEDCOMPS B"}, 95, 97, nullptr,
   {R"(95 ZR("B") := real 0.5)", R"(96 ZMR("B") := real 0.5)", R"(97 ZVLSTDR("B") := real 0.5)"}},
  {"StdVol-Frac", {"COMPBASIS StdVol-Frac"}, 80, 80, nullptr, {"80 FEEDINDEX1 := " AB}},
  {"StdVol-Frac starts", {"COMPBASIS StdVol-Frac"}, 100, 100, nullptr, {HALF(100, "ZVLSTDN")}},
  {"StdVol flow", {"FLOWBASIS StdVol"}, 107, 145, nullptr,
   {FIXED(114, "FVLSTDR"), FIXED(135, "T"), FIXED(136, "P"), BOTH(FIXED, 140, "FCR"),
    BOTH(FIXED, 145, "VLSTDC")}},
  {"Mass-Conc", {"FLOWBASIS Mass", "COMPBASIS Mass-Conc"}, 107, 145, nullptr,
   {FIXED(112, "FMR"), FIXED(135, "T"), FIXED(136, "P"), BOTH(FIXED, 144, "CM")}},
  {"Volume, Mole-Frac", {"FLOWBASIS Volume", "COMPBASIS Mole-Frac"}, 107, 145, nullptr,
   {FIXED(113, "FVR"), FIXED(135, "T"), FIXED(136, "P"), BOTH(FIXED, 137, "ZR")}},
  // The phase subsets, one row each; no row for "Solid-Only".
  {"Vapor-Only", {"VALIDPHASES Vapor-Only"}, 80, 92, nullptr, {"81 VCOMPS := " AB}},
  {"Liquid-Only", {"VALIDPHASES Liquid-Only"}, 80, 92, nullptr, {"82 LCOMPS := " AB}},
  {"Liquid-FreeWater", {"VALIDPHASES Liquid-FreeWater"}, 80, 106, "PLIQW(1).FLASHBASIS",
   {R"(103 PLIQW(1).FLASHBASIS := text "Equation")"}},
  {"Liquid-FreeWater subsets", {"VALIDPHASES Liquid-FreeWater"}, 80, 92, nullptr,
   {"83 L1COMPS := " AB, "84 L2COMPS := " AB}},
  {"Vapor-Liquid-FreeWater", {"VALIDPHASES Vapor-Liquid-FreeWater", "FLASHBASIS Procedure"},
   80, 106, nullptr,
   {"87 VCOMPS := " AB, "88 L1COMPS := " AB, "89 L2COMPS := " AB,
    "93 F.RECORD := logical true", "94 FM.RECORD := logical true",
    HALF(95, "ZR"), HALF(96, "ZMR"), HALF(97, "ZVLSTDR"), HALF(98, "ZN"), HALF(99, "ZMN"),
    "101 T.RECORD := logical true", "102 P.RECORD := logical true",
    R"(105 PFLASH2W(1).FLASHBASIS := text "Procedure")"}},
  {"vapor-liquid-liquid", {"VALIDPHASES vapor-liquid-liquid"}, 80, 106, "PFLASH3(1).FLASHBASIS",
   {R"(106 PFLASH3(1).FLASHBASIS := text "Equation")"}},
  {"Solid-Only", {"VALIDPHASES Solid-Only"}, 80, 92, nullptr, {}},
  {"Solid-Only, no flash basis", {"VALIDPHASES Solid-Only"}, 103, 106, nullptr, {}},
  // The total flow free by TOTFLOWSPEC under a flow basis.
  {"component flows", {"TOTFLOWSPEC false"}, 107, 114, nullptr, {FREE(107, "FR")}},
  {"component fractions", {"TOTFLOWSPEC false", "COMPBASIS Mole-Frac"}, 107, 114, nullptr,
   {FIXED(111, "FR")}},
  {"PV", {"FEEDSPEC PV"}, 115, 136, nullptr,
   {FREE(115, "T"), FIXED(116, "P"), FIXED(117, "VFR"), FREE(118, "VFMR")}},
  {"TVm", {"FEEDSPEC TVm"}, 115, 136, nullptr,
   {FIXED(131, "T"), FREE(132, "P"), FREE(133, "VFR"), FIXED(134, "VFMR")}},
  // A connected stream: no feed subsets and no feed block; its total flow
  // is free and its pressure free unless pressure driven with the outlet
  // open.
  {"connected", {"connect IN_F"}, 78, 150, nullptr,
   {"93 F.RECORD := logical true", "94 FM.RECORD := logical true", HALF(98, "ZN"),
    HALF(99, "ZMN"), "101 T.RECORD := logical true", "102 P.RECORD := logical true",
    FREE(107, "FR"), FREE(147, "P")}},
  {"connected, pressure driven", {"connect IN_F", "PDRIVEN true"}, 146, 149, nullptr,
   {FIXED(146, "P")}},
  {"connected, pressure driven, outlet connected",
   {"connect IN_F", "connect OUT_P", "PDRIVEN true"}, 146, 149, nullptr, {FREE(147, "P")}},
  // A cut: the feed block on the stream's own variables (FEEDINDEX empty),
  // the inlet's pressure by PDRIVEN.
  {"cut", {"connect IN_F", "PASSTHROUGH Cut"}, 103, 150, nullptr,
   {FREE(107, "FR"), FIXED(135, "T"), FIXED(136, "P"), FREE(149, "IN_F.P")}},
  {"cut, pressure driven", {"connect IN_F", "PASSTHROUGH Cut", "PDRIVEN true"}, 146, 149,
   nullptr, {FIXED(148, "IN_F.P")}},
  {"sensor", {"SENSORACTIVE Yes", "VALIDPHASES Vapor-Only"}, 150, 150, nullptr,
   {R"(150 SSENSOR(1).VALIDPHASES := text "Vapor-Only")"}},

  // --- polymer options, attribute sets and scales ---
  {"no polymer options", {}, 151, 210, nullptr,
   {"151 EPS := real 1e-10", R"(152 POLYMER_IN_STREAM := text "No")",
    R"(153 CATALYST_IN_STREAM := text "No")", R"(154 DERIVEDATTRIBUTES := text "No")",
    EMPTY(155, "POLYMER"), EMPTY(156, "CATALYST"), EMPTY(157, "SEGMENTS"),
    "159 NSITES := integer 0", EMPTY(160, "SITES"), EMPTY(161, "POLYATTSEL"),
    EMPTY(162, "CATATTSEL"), EMPTY(163, "ATTS"), EMPTY(164, "SEGATTS"), EMPTY(165, "SITEATTS"),
    EMPTY(166, "SITESEGATTS"), EMPTY(167, "CATATTS"), EMPTY(168, "CATSITEATTS"),
    EMPTY(169, "ALLATTS")}},
  {"component list options",
   {"listoption POLYMER P", "listoption catalyst K", "global POLYMERSTREAMATTS Yes"}, 154, 156,
   nullptr,
   {R"(154 DERIVEDATTRIBUTES := text "Yes")", R"(155 POLYMER := set {"P"})",
    R"(156 CATALYST := set {"K"})"}},
  {"two segments", {"listoption Segments S1 S2"}, 157, 158, nullptr,
   {R"(157 SEGMENTS := set {"S1", "S2"})", R"(158 ASEG := text "S1")",
    R"(158 ASEG := text "S2")"}},
  {"three sites", {"listoption SITES 3"}, 159, 160, nullptr,
   {"159 NSITES := integer 3", "160 SITES := set {1, 2, 3}"}},
  {"no sites", {"listoption SITES"}, 159, 160, nullptr,
   {"159 NSITES := integer 0", EMPTY(160, "SITES")}},
  // Each kind holds the selected attributes of its kind; ALLATTS all, also
  // VINYLFLO, which no scale addresses.
  {"selected attributes", {"listoption POLY-ATT ZMOM SFLOW LSSFLOW VINYLFLO"}, 161, 210, nullptr,
   {R"(161 POLYATTSEL := set {"ZMOM", "SFLOW", "LSSFLOW", "VINYLFLO"})",
    EMPTY(162, "CATATTSEL"), R"(163 ATTS := set {"ZMOM"})", R"(164 SEGATTS := set {"SFLOW"})",
    EMPTY(165, "SITEATTS"), R"(166 SITESEGATTS := set {"LSSFLOW"})", EMPTY(167, "CATATTS"),
    EMPTY(168, "CATSITEATTS"), R"(169 ALLATTS := set {"ZMOM", "SFLOW", "LSSFLOW", "VINYLFLO"})",
    R"(170 POLSCALES("ZMOM") := real 0.001)", R"(171 POLSCALES("SFLOW") := real 0.001)",
    R"(191 POLSCALES("LSSFLOW") := real 1e-06)"}},
  // A scale only for a selected attribute (the documented rows address all 41).
  {"one attribute, one scale", {"listoption POLY-ATT ZMOM"}, 170, 210, nullptr,
   {R"(170 POLSCALES("ZMOM") := real 0.001)"}},
  // SMOM_SCALE is 1.0; a site attribute borrows its composite's scale.
  {"second moments", {"listoption POLY-ATT SSMOM SMOM TMOM"}, 170, 210, nullptr,
   {R"(172 POLSCALES("SMOM") := real 1.0)", R"(173 POLSCALES("TMOM") := real 1000.0)",
    R"(187 POLSCALES("SSMOM") := real 1.0)"}},
  {"catalyst attributes", {"listoption CATA-ATT CVSFLOW CPSFLOW ZMOM"}, 162, 210, nullptr,
   {R"(162 CATATTSEL := set {"CVSFLOW", "CPSFLOW", "ZMOM"})", EMPTY(163, "ATTS"),
    EMPTY(164, "SEGATTS"), EMPTY(165, "SITEATTS"), EMPTY(166, "SITESEGATTS"),
    R"(167 CATATTS := set {"CPSFLOW"})", R"(168 CATSITEATTS := set {"CVSFLOW"})",
    R"(169 ALLATTS := set {"CVSFLOW", "CPSFLOW", "ZMOM"})",
    R"(170 POLSCALES("ZMOM") := real 0.001)", R"(195 POLSCALES("CPSFLOW") := real 1e-06)",
    R"(197 POLSCALES("CVSFLOW") := real 1e-06)"}},

  // --- start values, port sets, a feed's attributes, flags ---
  {"start values without segments or sites", {}, 211, 250, nullptr,
   {"212 MWN.LOWER := integer 0", "213 MWW.LOWER := integer 0", "214 MWZ.LOWER := integer 0",
    "217 LMWN.LOWER := integer 0", "218 LMWW.LOWER := integer 0", "219 LPFRAC := integer 0",
    "221 ATFRAC := integer 0", "241 CPSFRAC := integer 1", "242 CDSFRAC := integer 0",
    FIXED(248, "MAX_SITES"), "249 MAX_SITES := real 1.0"}},
  // Segments outside, sites inside; SPFRAC 1/NSITES.
  {"three segments, two sites", {"listoption Segments S1 S2 S3", "listoption SITES 2"}, 222, 222,
   nullptr,
   {R"(222 ASSFRAC("S1",1) := integer 1)", R"(222 ASSFRAC("S1",2) := integer 1)",
    R"(222 ASSFRAC("S2",1) := integer 1)", R"(222 ASSFRAC("S2",2) := integer 1)",
    R"(222 ASSFRAC("S3",1) := integer 1)", R"(222 ASSFRAC("S3",2) := integer 1)"}},
  {"site fractions", {"listoption SITES 2"}, 250, 250, nullptr,
   {"250 SPFRAC(1) := real 0.5", "250 SPFRAC(2) := real 0.5"}},
  {"segment start values", {"listoption Segments S1"}, 211, 216, nullptr,
   {R"(211 SFRAC("S1") := integer 1)", "212 MWN.LOWER := integer 0",
    "213 MWW.LOWER := integer 0", "214 MWZ.LOWER := integer 0",
    R"(215 LSFRAC("S1") := integer 1)", R"(216 LEFRAC("S1") := integer 1)"}},
  {"site start values", {"listoption SITES 1"}, 220, 247, nullptr,
   {"220 SATFRAC(1) := integer 0", "221 ATFRAC := integer 0", "224 ASMWN(1).LOWER := integer 0",
    "225 ASMWW(1).LOWER := integer 0", "226 ASPFRAC(1) := integer 0",
    "229 DSMWN(1).LOWER := integer 0", "230 DSMWW(1).LOWER := integer 0",
    "231 DSPFRAC(1) := integer 0", "234 LSMWN(1).LOWER := integer 0",
    "235 LSMWW(1).LOWER := integer 0", "236 LSPFRAC(1) := integer 0",
    "238 SMWN(1).LOWER := integer 0", "239 SMWW(1).LOWER := integer 0",
    "240 SMWZ(1).LOWER := integer 0", "241 CPSFRAC := integer 1", "242 CDSFRAC := integer 0",
    "243 CVSFRAC(1) := integer 0", "244 CISFRAC(1) := integer 0", "245 P0FLOW(1) := integer 0",
    "246 PT0FLOW(1) := integer 0", "247 CIONFLOW(1) := integer 0"}},
  // A catalyst-only stream hands its sites and catalyst sets to both ports
  // and, as a feed, fixes what it selected.
  {"catalyst only",
   {"CATALYST_IN_STREAM Yes", "listoption SITES 2", "listoption CATA-ATT CVSFLOW"}, 254, 347,
   nullptr,
   {"254 IN_F.SITES := set {1, 2}", EMPTY(255, "IN_F.CATATTS"),
    R"(256 IN_F.CATSITEATTS := set {"CVSFLOW"})", "257 OUT_P.SITES := set {1, 2}",
    EMPTY(258, "OUT_P.CATATTS"), R"(259 OUT_P.CATSITEATTS := set {"CVSFLOW"})",
    FIXED(262, "CVSFRAC(1)"), FIXED(262, "CVSFRAC(2)")}},
  {"catalyst only, all selected",
   {"CATALYST_IN_STREAM Yes", "listoption SITES 1",
    "listoption CATA-ATT CPSFLOW CDSFLOW CVSFLOW CISFLOW P0FLOW PT0FLOW CIONFLOW"}, 260, 266,
   nullptr,
   {FIXED(260, "CPSFRAC"), FIXED(261, "CDSFRAC"), FIXED(262, "CVSFRAC(1)"),
    FIXED(263, "CISFRAC(1)"), FIXED(264, "P0FLOW(1)"), FIXED(265, "PT0FLOW(1)"),
    FIXED(266, "CIONFLOW(1)")}},
  {"catalyst only, connected",
   {"CATALYST_IN_STREAM Yes", "listoption SITES 1", "listoption CATA-ATT CVSFLOW", "connect IN_F"},
   260, 347, nullptr, {}},
  {"catalyst only without sites", {"CATALYST_IN_STREAM Yes"}, 254, 347, nullptr, {}},
  {"no polymer, no catalyst", {}, 254, 347, nullptr, {}},
  // A polymer stream hands the nine sets to both ports, connected or not.
  {"polymer port sets", {POLYMER, "listoption Segments S1", "listoption POLY-ATT ZMOM"}, 267,
   284, nullptr,
   {R"(267 IN_F.SEGMENTS := set {"S1"})", EMPTY(268, "IN_F.RSET"), EMPTY(269, "IN_F.SITES"),
    R"(270 IN_F.ATTS := set {"ZMOM"})", EMPTY(271, "IN_F.SEGATTS"),
    EMPTY(272, "IN_F.SITEATTS"), EMPTY(273, "IN_F.SITESEGATTS"), EMPTY(274, "IN_F.CATATTS"),
    EMPTY(275, "IN_F.CATSITEATTS"), R"(276 OUT_P.SEGMENTS := set {"S1"})",
    EMPTY(277, "OUT_P.RSET"), EMPTY(278, "OUT_P.SITES"), R"(279 OUT_P.ATTS := set {"ZMOM"})",
    EMPTY(280, "OUT_P.SEGATTS"), EMPTY(281, "OUT_P.SITEATTS"), EMPTY(282, "OUT_P.SITESEGATTS"),
    EMPTY(283, "OUT_P.CATATTS"), EMPTY(284, "OUT_P.CATSITEATTS")}},
  {"polymer, connected", {POLYMER, "listoption Segments S1", "connect IN_F"}, 254, 347,
   "OUT_P.SEGMENTS", {R"(276 OUT_P.SEGMENTS := set {"S1"})"}},
  {"polymer, connected, nothing fixed", {POLYMER, "listoption Segments S1", "connect IN_F"},
   285, 347, nullptr, {}},
  // The composites of a feed without sites: SMOM selected, LSFLOW without
  // LEFLOW, no LSMOM.
  {"composites", {POLYMER, "listoption Segments S1", "listoption POLY-ATT SMOM LSFLOW"}, 285,
   333, nullptr, {FIXED(287, "DPN"), FIXED(288, "SFRAC(\"S1\")"), FIXED(289, "DPW")}},
  {"live composites",
   {POLYMER, "listoption Segments S1", "listoption POLY-ATT LSFLOW LEFLOW LSMOM CIS-FLOW"}, 295,
   303, nullptr,
   {FIXED(295, "CIS_FRAC(\"S1\")"), FIXED(299, "LEFRAC(\"S1\")"), FIXED(300, "LSFRAC(\"S1\")"),
    FIXED(301, "LPFRAC"), FIXED(302, "LDPN"), FIXED(303, "LDPW")}},
  // The sites of a feed with sites: i over SITES, (s, i) segments outside.
  {"sites", {POLYMER, "listoption Segments S1 S2", "listoption SITES 2"}, 285, 333, nullptr,
   {FIXED(304, "SDPN(1)"), FIXED(304, "SDPN(2)"), FIXED(305, "SSFRAC(\"S1\",1)"),
    FIXED(305, "SSFRAC(\"S1\",2)"), FIXED(305, "SSFRAC(\"S2\",1)"),
    FIXED(305, "SSFRAC(\"S2\",2)"), FIXED(306, "SPFRAC(1)"), FIXED(306, "SPFRAC(2)")}},
  {"live sites",
   {POLYMER, "listoption Segments S1", "listoption SITES 1",
    "listoption POLY-ATT LSSFLOW LSEFLOW LSSMOM SATFLOW", "listoption CATA-ATT CDSFLOW"},
   307, 333, nullptr,
   {FIXED(311, "SATFRAC(1)"), FIXED(312, "LSSFRAC(\"S1\",1)"), FIXED(313, "LSEFRAC(\"S1\",1)"),
    FIXED(314, "LSPFRAC(1)"), FIXED(315, "LSDPN(1)"), FIXED(316, "LSDPW(1)"),
    FIXED(328, "CDSFRAC")}},
  // The distribution's points: the inlet's W over its RSET (268 gave it).
  {"distribution, port points",
   {POLYMER, "global DISTRIBUTION On", "number NPTSMWD 3", "number UPPER 1000"}, 267, 284,
   "IN_F.RSET", {"268 IN_F.RSET := set {10, 100, 1000}"}},
  {"distribution",
   {POLYMER, "global DISTRIBUTION On", "number NPTSMWD 3", "number UPPER 1000"}, 285, 286,
   nullptr,
   {"285 IN_F.W(10) := integer 0", "285 IN_F.W(100) := integer 0",
    "285 IN_F.W(1000) := integer 0", FIXED(286, "IN_F.W(10)"), FIXED(286, "IN_F.W(100)"),
    FIXED(286, "IN_F.W(1000)")}},
  // The polymer settings of the phase model and the sensor.
  {"polymer settings", {POLYMER, "SENSORACTIVE Yes", "listoption Segments S1"}, 334, 347,
   nullptr,
   {R"(340 PFLASH2(1).POLYMERPROP := text "yes")", R"(341 PFLASH2(1).SEGMENTS := set {"S1"})",
    R"(346 SSENSOR(1).POLYMER_IN_STREAM := text "yes")",
    R"(347 SSENSOR(1).SEGMENTS := set {"S1"})"}},
  {"polymer settings, Vapor-Only", {POLYMER, "VALIDPHASES Vapor-Only"}, 334, 347, nullptr,
   {R"(334 PVAP(1).POLYMERPROP := text "yes")", EMPTY(335, "PVAP(1).SEGMENTS")}},
  {"polymer settings, Liquid-Only", {POLYMER, "VALIDPHASES Liquid-Only"}, 334, 347, nullptr,
   {R"(336 PLIQ(1).POLYMERPROP := text "yes")", EMPTY(337, "PLIQ(1).SEGMENTS")}},
  {"polymer settings, Vapor-Liquid-Liquid", {POLYMER, "VALIDPHASES Vapor-Liquid-Liquid"}, 334,
   347, nullptr,
   {R"(344 PFLASH3(1).POLYMERPROP := text "yes")", EMPTY(345, "PFLASH3(1).SEGMENTS")}},
  {"polymer settings, connected", {POLYMER, "VALIDPHASES Vapor-Only", "connect IN_F"}, 334, 347,
   nullptr, {}},
  {"no polymer settings", {"SENSORACTIVE Yes"}, 334, 347, nullptr, {}},
};
// clang-format on

class PolymerSequence : public PolymerAssignments,
                        public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(PolymerSequence, SettingsGiveTheseAssignments) {
  const SequenceCase& c = GetParam();
  std::vector<std::string> settings;
  if (!c.noComponents) settings.push_back("components A B");
  settings.insert(settings.end(), c.settings.begin(), c.settings.end());
  Prepare(settings);
  const Lines window = Numbered(Run(), c.from, c.to);
  EXPECT_EQ(c.target != nullptr ? Targeting(window, c.target) : window, qztest::Texts(c.expected));
}

INSTANTIATE_TEST_SUITE_P(PolymerStream, PolymerSequence, ::testing::ValuesIn(kSequence),
                         [](const ::testing::TestParamInfo<SequenceCase>& info) {
                           return TestName(info.param.what);
                         });

// With every attribute of the six fixed sets selected (the documented
// defaults 5 to 7 and 37 to 40), each of the 41 scales is assigned once, in
// number order; the nine site attributes without a scale of their own take
// their composite's.
TEST_F(PolymerAssignments, EveryAttributeHasOneScale) {
  Prepare({"components A B",
           "listoption POLY-ATT FRAGFLOW HTHFLOW LCB LSMOM SCB SMOM TMOM ZMOM CIS-FLOW LEFLOW "
           "LSFLOW SFLOW TDBFLOW TRANSFLO XFLOW ASSMOM ASTMOM DSSMOM DSTMOM LSSMOM LSTMOM SATFLOW "
           "SLCB SSCB SSMOM STMOM SZMOM ASEFLOW ASSFLOW DSEFLOW DSSFLOW LSEFLOW LSSFLOW SSFLOW",
           "listoption CATA-ATT CDSFLOW CPSFLOW CIONFLOW CISFLOW CVSFLOW P0FLOW PT0FLOW"});
  const Lines scales = Numbered(Run(), 170, 210);
  ASSERT_EQ(scales.size(), 41u);
  for (int k = 170; k <= 210; ++k) EXPECT_EQ(std::stoi(scales[k - 170]), k);
  EXPECT_EQ(scales[185 - 170], R"(185 POLSCALES("SZMOM") := real 0.001)");
  EXPECT_EQ(scales[191 - 170], R"(191 POLSCALES("LSSFLOW") := real 1e-06)");
  EXPECT_EQ(scales[193 - 170], R"(193 POLSCALES("LSSMOM") := real 0.001)");
  EXPECT_EQ(scales[199 - 170], R"(199 POLSCALES("LSTMOM") := real 1000.0)");
  EXPECT_EQ(scales[210 - 170], R"(210 POLSCALES("CIONFLOW") := real 1e-09)");
}

// Element 1 of the phase array reached through the checked look-up: when
// the host failed to make it in the first pass, the polymer settings skip
// it; the second pass makes it, and the next run hands it them. (The
// stream changes from the two-phase flash to the vapour model, whose
// creation fails once.)
TEST_F(PolymerAssignments, PolymerSettingsSkipAMissingElement) {
  Prepare({"components A B", POLYMER, "listoption Segments S1"});
  ASSERT_EQ(Numbered(Run(), 340, 341).size(), 2u);
  m_stream.VALIDPHASES.SetCurrentValue("Vapor-Only");
  zebexp::FailConstructionAt(1);
  const Lines failed = Run();
  zebexp::FailConstructionAt(0);
  EXPECT_EQ(Holding(failed, 0), std::vector<int>{49});
  EXPECT_EQ(Numbered(failed, 334, 347), Lines{});
  ASSERT_NE(m_stream.PVAP.FindElement(1), nullptr);
  EXPECT_EQ(Numbered(Run(), 334, 347), (Lines{R"(334 PVAP(1).POLYMERPROP := text "yes")",
                                              R"(335 PVAP(1).SEGMENTS := set {"S1"})"}));
}

}  // namespace
}  // namespace polymer_stream_assignments_test

#undef FIXED
#undef FREE
#undef BOTH
#undef HALF
#undef EMPTY
#undef AB
#undef POLYMER
