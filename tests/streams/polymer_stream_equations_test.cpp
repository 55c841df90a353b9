// The polymer stream's equations, statements 1 to 178: the frame the kit
// gives it, the token listings of the documented tables, the non-zeros of the
// set-up view, one table of settings and the equations they register, every
// statement over a table of settings with both views agreeing, the walk
// reading its conditions through the view, and the pattern under each
// allocation failure.
//
// The settings are the user's values (the fixture's), made for every
// option and set the statements read: the walk is tested on its own, not
// through the stream's assignments.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/token_listing.h"
#include "frame/equation_walk.h"
#include "material_stream_equations_fixture.h"
#include "zebexp/equations.h"

namespace polymer_stream_equations_test {
namespace {

using qztest::Lines;
using stream_test::kPolymerBaseline;
using stream_test::NamesAndGroups;
using stream_test::PolymerEquationsTest;
using stream_test::Range;
using stream_test::Statements;
using stream_test::With;

// Every option and set the statements read, reset: a two-phase feed on the
// defaults' bases ("Mole", "Mole-Flow", normalised), no assays, no
// distribution, the specified totals free, the inlet's SLIP unmatched.
// clang-format off
const Lines kReset = {
    "FLOWBASIS Mole", "COMPBASIS Mole-Flow", "TOTFLOWSPEC true", "ASSAYBLEND false",
    "FEEDINDEX A B", "FEEDINDEX1", "LCOMPS A B", "VCOMPS A B", "L1COMPS", "L2COMPS",
    "ASSAYNAMES", "BLENDNAMES", "RSET", "SITES", "SEGMENTS", "ALLATTS SFLOW SSFLOW",
    "global DISTTYPE MWD",
    "spec FR free", "spec FMR free", "spec FVR free", "spec FVLSTDR free",
    "isconnected FR false", "isconnected FMR false", "isconnected FVR false",
    "isconnected FVLSTDR false", "ismatched IN_F.SLIP false"};
// clang-format on
const Lines kTwo = {"components A B", "list IN_F A B", "list OUT_P A B"};

// The baseline, two components on the stream and both ports, then more.
Lines Feed(const Lines& more) { return With(With(With(kPolymerBaseline, kReset), kTwo), more); }

// The relative group of statement n (the documented group table).
int GroupOf(int n) {
  if (n <= 69) return n;
  if (n <= 93) return 70;
  if (n <= 101) return n - 94 + 71;  // 94 to 101: groups 71 to 78
  if (n <= 163) return 79;
  if (n <= 175) return 80;
  return n <= 178 ? 81 : 82;
}

// "1 2 3*2 70-73 99[1_1]": each word a statement's name ("QZ_Eqn" and the
// word), "N*k" k times, "A-B" each of A to B once.
Lines Names(const std::string& words) {
  Lines out;
  std::istringstream in(words);
  for (std::string w; in >> w;) {
    const std::size_t star = w.find('*');
    const std::size_t dash = w.find('-');
    if (star != std::string::npos) {
      for (int k = std::stoi(w.substr(star + 1)); k > 0; --k)
        out.push_back("QZ_Eqn" + w.substr(0, star));
    } else if (dash != std::string::npos) {
      for (int n = std::stoi(w.substr(0, dash)); n <= std::stoi(w.substr(dash + 1)); ++n)
        out.push_back("QZ_Eqn" + std::to_string(n));
    } else {
      out.push_back("QZ_Eqn" + w);
    }
  }
  return out;
}

// The names of what registered in `first` to `last`, in order; every one
// (procedure equations too) checked against its group.
Lines RegisteredNames(const QZ_ModelType& model, int base, int first, int last) {
  Lines out;
  for (const std::string& line : NamesAndGroups(model, base, first, last)) {
    const std::string name = line.substr(0, line.find(' '));
    const int group = std::stoi(line.substr(line.find(' ') + 1));
    EXPECT_EQ(group, GroupOf(std::stoi(name.substr(6)))) << line;
    out.push_back(name);
  }
  return out;
}

// The stream's state, the molar weights and the mass density, in every
// configuration (with two components).
const char* const kOutlet = "94-96 97*2 98 99[1_1] 99[1_2] 100[1] 101";

// --- the frame ------------------------------------------------------------------------------

// Unbound, the stream refuses both operations before it touches its
// fields (the kit's frame; a base's refusal is the kit's own test). Bound,
// the host's last group 500 puts every group-79 equation in 579, whatever
// groups 1 to 78 hold; SetLocalEqnCount receives the stream's count, which
// it keeps, and the pattern reads the group base set-up stored.
TEST_F(PolymerEquationsTest, TheFrameKeepsItsFieldsAndPutsGroup79At579) {
  m_stream.m_groupBase = 5;
  m_stream.m_ownEquationCount = 6;
  m_stream.m_ownPatternCount = 7;
  QZ_ModelType::m_stLastGroup = 500;
  EXPECT_LT(m_stream.SetUpEquations(), 0);
  int* none = nullptr;
  EXPECT_LT(m_stream.JacPattern(none, none, nullptr), 0);
  EXPECT_EQ(m_stream.m_groupBase, 5);
  EXPECT_EQ(m_stream.m_ownEquationCount, 6);
  EXPECT_EQ(m_stream.m_ownPatternCount, 7);
  EXPECT_EQ(zebexp::EquationRecord(m_stream).EquationCount(), 0);

  Prepare({});
  for (const char* phases :
       {"VALIDPHASES Vapor-Only", "VALIDPHASES Vapor-Liquid-Liquid", "VALIDPHASES Solid-Only"}) {
    SCOPED_TRACE(phases);
    const zebexp::ConsistencyReport report = Again(Feed({phases}), 500);
    ASSERT_TRUE(report.ok()) << report.Text();
    const zebexp::EquationRecord record(m_stream);
    int feed = 0;
    for (int i = 0; i < record.EquationCount(); ++i) {
      const QZ_EquationType* e = record.Equation(i);
      const int n = std::stoi(std::string(e->Name()).substr(6));
      if (n < 102 || n > 163) continue;
      ++feed;
      EXPECT_EQ(e->Group(), 579) << e->Name();
    }
    EXPECT_GT(feed, 0);
    EXPECT_EQ(m_stream.m_groupBase, 500);
    EXPECT_EQ(m_stream.m_ownEquationCount, report.setUpResult);
  }
  const std::size_t from = qztest::Mark();
  QZ_ModelType::m_stLastGroup = 500;
  const int own = m_stream.SetUpEquations();
  EXPECT_EQ(qztest::Calls(from, {"SetLocalEqnCount"}, m_stream),
            Lines{"SetLocalEqnCount " + std::to_string(own)});
  QZ_ModelType::m_stLastGroup = 900;  // the host moves on before the pattern
  EXPECT_EQ(m_stream.JacPattern(none, none, nullptr), own);
  const zebexp::EquationRecord record(m_stream);
  ASSERT_EQ(record.EquationCount(), own);
  for (int i = 0; i < record.EquationCount(); ++i) {
    const QZ_EquationType* e = record.Equation(i);
    EXPECT_EQ(e->Group(), 500 + GroupOf(std::stoi(std::string(e->Name()).substr(6)))) << e->Name();
  }
}

// --- token listings, as documented ----------------------------------------------------

struct Listing {
  const char* what;
  Lines settings;
  qztest::StatementRange range;
  Lines equations;
};

const Lines kPoints = {
    "global DISTTYPE MWD", "RSET 10",        "SEGMENTS S1 S2",         "IN_F.SEGMENTS S1 S2",
    "IN_F.SEGATTS SFLOW",  "IN_F.SITES 1 2", "IN_F.SITESEGATTS SSFLOW"};

TEST_F(PolymerEquationsTest, TheTablesListings) {
  // clang-format off
  const Listing listings[] = {
      {"a vapour link", {"VALIDPHASES Vapor-Only"}, {1, 2},
       {"QZ_Eqn1 1 [20] PVAP(1).T T",
        "QZ_Eqn2 2 [20] PVAP(1).P P"}},
      // Over the element's list times the inlet's, not the stream's: B.
      {"the free-water liquid's composition from the inlet",
       {"VALIDPHASES Liquid-FreeWater", "list IN_F B C", "sublist A B"}, {13, 13},
       {"QZ_Eqn13 13 [20] PLIQW(1).Z(B) IN_F.Z(B)"}},
      // The three-way intersection is {B}.
      {"the cut",
       {"PASSTHROUGH Cut", "components A B C", "list IN_F A B", "list OUT_P B C"}, {70, 93},
       {"QZ_Eqn85 70 [19] AV_DIFF [20] OUT_P.AV IN_F.AV",
        "QZ_Eqn86 70 [19] -1.0 OUT_P.AV",
        "QZ_Eqn87 70 [19] F_DIFF [20] OUT_P.F IN_F.F",
        "QZ_Eqn88 70 [19] T_DIFF [20] OUT_P.T IN_F.T",
        "QZ_Eqn89 70 [19] P_DIFF [20] OUT_P.P IN_F.P",
        "QZ_Eqn90 70 [19] Z_DIFF(B) [20] OUT_P.Z(B) IN_F.Z(B)",
        "QZ_Eqn91 70 [19] H_DIFF [20] OUT_P.H IN_F.H",
        "QZ_Eqn92 70 [19] V_DIFF [20] OUT_P.V IN_F.V",
        "QZ_Eqn93 70 [19] SLIP_DIFF [20] OUT_P.SLIP IN_F.SLIP"}},
      // The state from the outlet, over the stream's list times the
      // outlet's; the molar weights over the stream's whole list.
      {"the state and the molar weights",
       {"components A B", "list OUT_P B"}, {94, 101},
       {"QZ_Eqn94 71 [20] F OUT_P.F",
        "QZ_Eqn95 72 [20] T OUT_P.T",
        "QZ_Eqn96 73 [20] P OUT_P.P",
        "QZ_Eqn97 74 [20] ZN(B) OUT_P.Z(B)",
        "QZ_Eqn98 75 [20] H OUT_P.H",
        "QZ_Eqn99[1_1] 76 call YW55IF_gpizw0",
        "QZ_Eqn99[1_2] 76 call YW55IF_gpizw0",
        "QZ_Eqn100[1] 77 call YW55IF_gpi0wx",
        "QZ_Eqn101 78 [20] RHOM [21] RHO MW"}},
      // The feed block writes the product first, the connected inlet the
      // total first.
      {"a fixed total, open", {"spec FR fixed"}, {102, 109},
       {"QZ_Eqn102 79 [20] [21] FR IN_F.AV F"}},
      {"a fixed total, connected", {"connect IN_F", "spec FR fixed"}, {170, 171},
       {"QZ_Eqn170 80 [20] F [21] FR IN_F.AV"}},
      // The integer constant 1 in 110 to 112, the real 1.0 in 113.
      {"the density of a free-water liquid", {"VALIDPHASES Liquid-FreeWater"}, {110, 113},
       {"QZ_Eqn110 79 [20] 1 [21] RHO [19] [22] LF1 RHOL1 [22] [20] 1 LF1 RHOL2",
        "QZ_Eqn113 79 [20] 1.0 [21] IN_F.V RHO"}},
      {"the density of a vapour and a liquid", {}, {110, 112},
       {"QZ_Eqn111 79 [20] 1 [21] RHO [19] [22] VF RHOV [22] [20] 1 VF RHOL"}},
      {"the density of three phases", {"VALIDPHASES Vapor-Liquid-Liquid"}, {110, 112},
       {"QZ_Eqn112 79 [20] 1 [21] RHO [19] [19] [22] VF RHOV [22] LF1 RHOL1 [22] [20] [20] 1 VF LF1 RHOL2"}},
      // Without components the sum is empty, and the equation stands.
      {"the standard-volume total over an empty list",
       {"FLOWBASIS StdVol", "components", "list IN_F", "list OUT_P", "FEEDINDEX"}, {116, 116},
       {"QZ_Eqn116 79 [20] FVLSTD [21] F [44] [0]"}},
      {"the standard-volume fractions",
       {"FLOWBASIS StdVol", "FEEDINDEX1 A"}, {119, 119},
       {"QZ_Eqn119 79 [20] [21] ZVLSTDN(A) [44] [21] ZN(A) VLSTDC(A) [21] ZN(B) VLSTDC(B) [0] "
        "[21] [21] [44] ZN(A) ZN(B) [0] ZN(A) VLSTDC(A)"}},
      // The inlet's Z (not ZN) for the components all three lists hold; the
      // real 1e-05 added to the sum over FEEDINDEX times the stream's list.
      {"the inlet's fractions from specified mass flows",
       {"COMPBASIS Mass-Flow", "list IN_F A"}, {122, 122},
       {"QZ_Eqn122 79 [20] IN_F.Z(A) [22] FMCR(A) [21] MWC(A) [19] 1e-05 [44] "
        "[22] FMCR(A) MWC(A) [22] FMCR(B) MWC(B) [0]"}},
      // A lacks a specified value: three empty sums; an assay's term whose
      // specified value FEEDINDEX lacks is left out.
      {"gathered fractions with no assays, and one without its value",
       {"COMPBASIS Mole-Frac", "ASSAYBLEND true", "FEEDINDEX B"}, {126, 126},
       {"QZ_Eqn126 79 [20] Z(A) [19] [19] [44] [0] [44] [0] [44] [0]",
        "QZ_Eqn126 79 [20] Z(B) [19] [19] [44] ZR(B) [0] [44] [0] [44] [0]"}},
      {"gathered fractions with an assay FEEDINDEX lacks",
       {"COMPBASIS Mole-Frac", "ASSAYBLEND true", "ASSAYNAMES OIL"}, {126, 126},
       {"QZ_Eqn126 79 [20] Z(A) [19] [19] [44] ZR(A) [0] [44] [0] [44] [0]",
        "QZ_Eqn126 79 [20] Z(B) [19] [19] [44] ZR(B) [0] [44] [0] [44] [0]"}},
      {"normalised flows with the total's magnitude",
       {"ASSAYBLEND true"}, {136, 137},
       {"QZ_Eqn136 79 [20] [21] FCN(A) [44] FC(A) FC(B) [0] [21] FC(A) [39] F",
        "QZ_Eqn136 79 [20] [21] FCN(B) [44] FC(A) FC(B) [0] [21] FC(B) [39] F"}},
      {"normalised flows from the specified flows", {}, {137, 137},
       {"QZ_Eqn137 79 [20] [21] FCN(A) [44] FCR(A) FCR(B) [0] [21] FCR(A) [39] F",
        "QZ_Eqn137 79 [20] [21] FCN(B) [44] FCR(A) FCR(B) [0] [21] FCR(B) [39] F"}},
      // The first sum over the stream's list times the inlet's, the second
      // over the inlet's.
      {"the specified mass vapour fraction", {"list IN_F A C"}, {160, 163},
       {"QZ_Eqn160 79 [20] [21] VFMR [44] [21] MWC(A) IN_F.Z(A) [0] [21] [21] VFR MWV [44] "
        "IN_F.Z(A) IN_F.Z(C) [0]",
        "QZ_Eqn163 79 [19] -1.0 OUT_P.SLIP"}},
      {"the connected inlet's mass fractions and slip", {"connect IN_F"}, {165, 175},
       {"QZ_Eqn165 80 [20] [21] ZMN(A) [44] [21] ZN(A) MWC(A) [21] ZN(B) MWC(B) [0] [21] ZN(A) MWC(A)",
        "QZ_Eqn165 80 [20] [21] ZMN(B) [44] [21] ZN(A) MWC(A) [21] ZN(B) MWC(B) [0] [21] ZN(B) MWC(B)",
        "QZ_Eqn166 80 [20] FMCN(A) [21] FCN(A) MWC(A)",
        "QZ_Eqn166 80 [20] FMCN(B) [21] FCN(B) MWC(B)",
        "QZ_Eqn167 80 [20] FM [44] FMCN(A) FMCN(B) [0]",
        "QZ_Eqn168 80 [20] F [21] FV RHO",
        "QZ_Eqn169 80 [20] 1.0 [21] IN_F.V RHO",
        "QZ_Eqn171 80 [20] F FR",
        "QZ_Eqn173 80 [20] FM FMR",
        "QZ_Eqn175 80 [19] -1.0 OUT_P.SLIP"}},
      {"a chain-length distribution", {"global DISTTYPE cld", "RSET 10 20"}, {176, 178},
       {"QZ_Eqn176 81 [20] N(10) #10",
        "QZ_Eqn176 81 [20] N(20) #20"}},
      {"a molecular-weight distribution over segments", kPoints, {176, 178},
       {"QZ_Eqn177 81 [20] [44] IN_F.POLSEG(S1,SFLOW) IN_F.POLSEG(S2,SFLOW) [0] [22] #10 "
        "[19] 1e-05 [21] N(10) POLSCALES(SFLOW)"}},
      // One sum, segments outer, sites inner.
      {"a molecular-weight distribution over segments and sites", With(kPoints, {"SITES 1 2"}),
       {176, 178},
       {"QZ_Eqn178 81 [20] [44] IN_F.POLSITESEG(S1,1,SSFLOW) IN_F.POLSITESEG(S1,2,SSFLOW) "
        "IN_F.POLSITESEG(S2,1,SSFLOW) IN_F.POLSITESEG(S2,2,SSFLOW) [0] [22] #10 "
        "[19] 1e-05 [21] N(10) POLSCALES(SSFLOW)"}},
      // The inlet's segment attributes lack "SFLOW": each term is left out.
      {"no segment flows on the inlet", With(kPoints, {"IN_F.SEGATTS ZMOM"}), {176, 178},
       {"QZ_Eqn177 81 [20] [44] [0] [22] #10 [19] 1e-05 [21] N(10) POLSCALES(SFLOW)"}},
      {"no segments", With(kPoints, {"SEGMENTS"}), {176, 178},
       {"QZ_Eqn177 81 [20] [44] [0] [22] #10 [19] 1e-05 [21] N(10) POLSCALES(SFLOW)"}},
  };
  // clang-format on
  Prepare({});
  for (const Listing& l : listings) {
    SCOPED_TRACE(l.what);
    const zebexp::ConsistencyReport report = Again(Feed(l.settings), 40);
    ASSERT_TRUE(report.ok()) << report.Text();
    EXPECT_EQ(qztest::ListingDiff(l.equations, m_stream, 40, l.range), "");
  }
}

// --- the non-zeros of the set-up view -----------------------------------------------------------

// Each plain equation's set-up declarations ("QZ_Eqn110: RHO LF1 ..."),
// paired in order with the pattern's plain equations: a procedure call
// opens its group and declares no variable.
Lines Declarations(QZ_ModelType& model, int base) {
  std::vector<Lines> instances;
  const std::size_t from = qztest::Mark();
  QZ_ModelType::m_stLastGroup = base;
  model.SetUpEquations();
  for (const std::string& call : qztest::Calls(from, {"SetGroupLimits", "AddNonZero"}, model)) {
    if (call.rfind("SetGroupLimits", 0) == 0)
      instances.emplace_back();
    else if (!instances.empty())
      instances.back().push_back(call.substr(call.find(' ') + 1));
  }
  instances.erase(
      std::remove_if(instances.begin(), instances.end(), [](const Lines& l) { return l.empty(); }),
      instances.end());
  int* none = nullptr;
  model.JacPattern(none, none, nullptr);
  Lines out;
  std::size_t k = 0;
  for (const qztest::ListedEquation& e : qztest::RegisteredEquations(model, base)) {
    if (e.name.find('[') != std::string::npos) continue;
    std::string line = e.name + ":";
    if (k < instances.size())
      for (const std::string& v : instances[k]) line += " " + v;
    ++k;
    out.push_back(line);
  }
  EXPECT_EQ(k, instances.size());
  return out;
}

Lines Only(const Lines& lines, const std::set<std::string>& names) {
  Lines out;
  for (const std::string& l : lines)
    if (names.count(l.substr(0, l.find(':'))) != 0) out.push_back(l);
  return out;
}

// Every variable operand in token order, as often as it stands (LF1 twice
// in 110, ZN(c) and MWC(c) twice in 165), constants never; the loop index
// of 176 in its iterator form.
TEST_F(PolymerEquationsTest, SetUpDeclaresEachOperandAsOftenAsItStands) {
  Prepare({});
  ASSERT_TRUE(Again(Feed({"VALIDPHASES Liquid-FreeWater"}), 40).ok());
  EXPECT_EQ(Only(Declarations(m_stream, 40), {"QZ_Eqn110", "QZ_Eqn113", "QZ_Eqn114"}),
            (Lines{"QZ_Eqn110: RHO LF1 RHOL1 LF1 RHOL2", "QZ_Eqn113: IN_F.V RHO",
                   "QZ_Eqn114: OUT_P.AV"}));
  ASSERT_TRUE(Again(Feed({"connect IN_F", "global DISTTYPE CLD", "RSET 10"}), 40).ok());
  EXPECT_EQ(Only(Declarations(m_stream, 40), {"QZ_Eqn165", "QZ_Eqn169", "QZ_Eqn176"}),
            (Lines{"QZ_Eqn165: ZMN(\"A\") ZN(\"A\") MWC(\"A\") ZN(\"B\") MWC(\"B\") ZN(\"A\") "
                   "MWC(\"A\")",
                   "QZ_Eqn165: ZMN(\"B\") ZN(\"A\") MWC(\"A\") ZN(\"B\") MWC(\"B\") ZN(\"B\") "
                   "MWC(\"B\")",
                   "QZ_Eqn169: IN_F.V RHO", "QZ_Eqn176: N(10) loop index=10"}));
}

// --- one table of settings and the equations they register ------------------------------------

struct NamesCase {
  const char* what;
  Lines settings;
  int first, last;
  std::string names;  // Names' notation
};

TEST_F(PolymerEquationsTest, SettingsChooseTheStatements) {
  const std::string outlet = kOutlet;
  const std::string cut = "85 86 87 88 89 90*2 91 92 93 " + outlet;
  // clang-format off
  const NamesCase cases[] = {
      {"the default feed", {}, 1, 178,
       "23 24 25*2 26*2 27*2 28-35 70-73 74*2 75 76 " + outlet +
       " 103 111 113 114 115 118*2 120*2 123*2 137*2 160 163"},
      {"vapour only, in lower case", {"VALIDPHASES vapor-only"}, 1, 69, "1 2 3*2 4 5"},
      {"solid only links nothing", {"VALIDPHASES Solid-Only"}, 1, 69, ""},
      // The first equation in base + 53, 1 to 52 empty.
      {"three phases", {"VALIDPHASES Vapor-Liquid-Liquid", "L1COMPS A", "L2COMPS B"}, 1, 69,
       "53 54 55*2 56 57 58*2 59-69"},
      {"a free-water liquid without liquid-1 components",
       {"VALIDPHASES Liquid-FreeWater", "L2COMPS A B"}, 1, 69, "11 12 13*2 15*2 16-22"},
      // Nothing in 1 to 69 or 79; group 80 holds 3n + 6.
      {"a connected inlet", {"connect IN_F"}, 1, 178,
       "70-73 74*2 75 76 " + outlet + " 164*2 165*2 166*2 167 168 169 171 173 175"},
      {"normal in lower case", {"PASSTHROUGH normal"}, 70, 93, "70-73 74*2 75 76"},
      {"any other text cuts", {"PASSTHROUGH Sideways"}, 70, 93, "85-89 90*2 91 92 93"},
      // 3 inlet and 4 outlet components: 6 scalar copies and 4 compositions.
      {"a tear forward",
       {"PASSTHROUGH Tear_ForwardP", "components A B C D", "list IN_F A B C",
        "list OUT_P A B C D"}, 70, 93,
       "77[1] 78[1] 79[1] 80[1_1] 80[1_2] 80[1_3] 80[1_4] 81[1] 82[1] 83[1]"},
      {"a tear backward", {"PASSTHROUGH TEAR_REVERSEP"}, 70, 93,
       "77[1] 78[1] 79[1] 80[1_1] 80[1_2] 81[1] 82[1] 84[1]"},
      // 86 and 114 state OUT_P.AV = 1 both; the unmatched slip is 162.
      {"a connected cut", {"connect IN_F", "PASSTHROUGH Cut"}, 1, 178,
       cut + " 103 111 113 114 115 118*2 120*2 123*2 137*2 160 162"},
      {"a connected cut with a matched slip",
       {"connect IN_F", "PASSTHROUGH Cut", "ismatched IN_F.SLIP true"}, 161, 163, "161"},
      {"FR fixed", {"spec FR fixed"}, 102, 109, "102"},
      {"FR connected", {"isconnected FR true"}, 102, 109, "102"},
      {"FR fixed, the inlet connected", {"connect IN_F", "spec FR fixed"}, 164, 175,
       "164*2 165*2 166*2 167 168 169 170 173 175"},
      {"FR and FMR connected, the slip matched",
       {"connect IN_F", "isconnected FR true", "isconnected FMR true", "ismatched IN_F.SLIP true"},
       170, 175, "170 172 174"},
      {"FMR fixed, on the mass basis", {"FLOWBASIS mass", "spec FMR fixed"}, 102, 109, "104"},
      {"a volume flow basis and standard-volume fractions",
       {"FLOWBASIS Volume", "COMPBASIS StdVol-Frac", "FEEDINDEX1 A B"}, 102, 163,
       "107 111 113 114 115 116 117 118*2 119*2 121*2 123*2 125*2 134*2 160 163"},
      // A, B and B', 121 in place of 120; no 158 or 159 off the
      // standard-volume bases.
      {"assays and blends, none named", {"ASSAYBLEND true"}, 102, 163,
       "103 111 113 114 115 118*2 121*2 123*2 135*2 136*2 160 163"},
      {"mole concentrations", {"COMPBASIS Mole-Conc", "FEEDINDEX1 B"}, 116, 157,
       "117 118*2 121*2 123*2 156"},
      {"a chain-length distribution", {"global DISTTYPE cld", "RSET 10 20"}, 176, 178,
       "176*2"},
      {"a molecular-weight distribution over sites", With(kPoints, {"SITES 1 2"}), 176, 178,
       "178"},
      {"no segments", With(kPoints, {"SEGMENTS"}), 176, 178, "177"},
      // POLSCALES("SFLOW") is read by its name, without a test: without it
      // (ALLATTS lacks the name) the point's instance is dropped.
      {"no scale of the segment flow", With(kPoints, {"ALLATTS SSFLOW"}), 176, 178, ""},
  };
  // clang-format on
  Prepare({});
  for (const NamesCase& c : cases) {
    SCOPED_TRACE(c.what);
    const zebexp::ConsistencyReport report = Again(Feed(c.settings), 40);
    ASSERT_TRUE(report.ok()) << report.Text();
    EXPECT_EQ(RegisteredNames(m_stream, 40, c.first, c.last), Names(c.names));
  }
}

// The cut of a connected inlet leaves FEEDINDEX and FEEDINDEX1 empty (the
// assignments fill them only for an open inlet): the gathered
// standard-volume fractions name ZVLSTD(c), which does not exist, and
// register nothing; with a specified total the normalisation has no set.
// The missing-element rule: the instance is dropped in both views, nothing is read
// outside an element, and the views agree.
TEST_F(PolymerEquationsTest, ACutStreamsMissingElementsDropTheirInstances) {
  Prepare({});
  const zebexp::ConsistencyReport report =
      Again(Feed({"connect IN_F", "PASSTHROUGH Cut", "ASSAYBLEND true", "COMPBASIS StdVol-Frac",
                  "FEEDINDEX", "ASSAYNAMES OIL", "BLENDNAMES MIX"}),
            40);
  ASSERT_TRUE(report.ok()) << report.Text();
  EXPECT_EQ(RegisteredNames(m_stream, 40, 116, 163),
            Names("116 118*2 121*2 123*2 158*2 159*2 160 162"));
  ASSERT_TRUE(Again(Feed({"connect IN_F", "PASSTHROUGH Cut", "ASSAYBLEND true",
                          "COMPBASIS StdVol-Flow", "TOTFLOWSPEC false", "FEEDINDEX"}),
                    40)
                  .ok());
  EXPECT_EQ(RegisteredNames(m_stream, 40, 126, 157), Names("155"));
}

// --- every statement, both views agreeing --------------------------------------------------------

TEST_F(PolymerEquationsTest, EveryStatementRegistersWithBothViewsAgreeing) {
  const Lines assays = {"ASSAYBLEND true", "ASSAYNAMES OIL", "BLENDNAMES MIX", "FEEDINDEX A B",
                        "FEEDINDEX1 A B"};
  std::vector<Lines> cases = {
      {"VALIDPHASES Vapor-Only"},
      {"VALIDPHASES Liquid-Only"},
      {"VALIDPHASES Liquid-FreeWater", "L1COMPS A", "L2COMPS B"},
      {"VALIDPHASES Vapor-Liquid-FreeWater", "L1COMPS A", "L2COMPS B"},
      {"VALIDPHASES Vapor-Liquid-Liquid", "L1COMPS A", "L2COMPS B"},
      {"PASSTHROUGH Tear_ForwardP"},
      {"PASSTHROUGH Tear_ReverseP"},
      {"PASSTHROUGH Cut", "connect IN_F", "ismatched IN_F.SLIP true"},
      {"PASSTHROUGH Cut", "connect IN_F"},
      {"connect IN_F", "spec FR fixed", "spec FMR fixed", "ismatched IN_F.SLIP true"},
      {"connect IN_F"},
      {"global DISTTYPE CLD", "RSET 1 2"},
      With(kPoints, {"RSET 3"}),
      With(kPoints, {"SITES 1 2"}),
  };
  for (const char* basis : {"Mole", "Mass", "Volume", "StdVol"})
    for (const char* spec : {"fixed", "free"})
      cases.push_back({std::string("FLOWBASIS ") + basis, std::string("spec FR ") + spec,
                       std::string("spec FMR ") + spec, std::string("spec FVR ") + spec,
                       std::string("spec FVLSTDR ") + spec});
  for (const char* basis : {"Mole-Frac", "Mass-Frac", "StdVol-Frac", "Mole-Flow", "Mass-Flow",
                            "StdVol-Flow", "Mole-Conc", "Mass-Conc"})
    for (const char* total : {"true", "false"})
      for (const char* blend : {"true", "false"})
        cases.push_back(
            With(assays, {std::string("COMPBASIS ") + basis, std::string("TOTFLOWSPEC ") + total,
                          std::string("ASSAYBLEND ") + blend}));
  // The options of polymer_options.problem.
  cases.push_back({"listoption Polymer P", "listoption Segments S1 S2",
                   "listoption POLY-ATT ZMOM SFLOW", "POLYMER_IN_STREAM Yes"});
  Prepare({});
  std::set<int> seen;
  for (const Lines& settings : cases) {
    std::string what;
    for (const std::string& s : settings) what += s + "; ";
    SCOPED_TRACE(what);
    const zebexp::ConsistencyReport report = Again(Feed(settings), 40);
    ASSERT_TRUE(report.ok()) << report.Text();
    EXPECT_EQ(report.setUpResult, report.patternResult);
    for (int n : Statements(m_stream, 1, 178)) seen.insert(n);
  }
  const std::vector<int> all(seen.begin(), seen.end());
  EXPECT_EQ(all, Range(1, 178));
}

// --- the walk reads its conditions through the view ------------------------------------------

// A view that lists the statements a walk hands it and reads one option as
// a text of its own: what registers follows what the view reads, not the
// option's value.
class ReadingSink : public qz::EquationSink {
 public:
  ReadingSink(QZ_ModelType& model, int& counter,
              std::map<const QZ_STRINGPARAMETER*, const char*> texts)
      : EquationSink(model, 0, counter), m_texts(std::move(texts)) {}
  void Equation(const char* name, int, const qz::expr::Expr&) override {
    if (names.empty() || names.back() != name) names.push_back(name);
  }
  void CloseBranch() override {}
  void Condition(int, const char*, int, const qz::expr::Expr&) override {}
  void ProcedureCall(const qz::ProcedureRequest& request) override {
    names.push_back(request.Name());
  }
  const char* Read(const QZ_STRINGPARAMETER& option) const override {
    const auto at = m_texts.find(&option);
    return at != m_texts.end() ? at->second : EquationSink::Read(option);
  }
  bool Read(const QZ_LOGICALPARAMETER& logical) const override {
    return logical.v() || connected == &logical;
  }
  Lines names;
  const QZ_LOGICALPARAMETER* connected = nullptr;  // read as true

 private:
  std::map<const QZ_STRINGPARAMETER*, const char*> m_texts;
};

TEST_F(PolymerEquationsTest, TheWalkFollowsWhatTheViewReads) {
  Prepare({});
  ASSERT_TRUE(Again(Feed({"VALIDPHASES Vapor-Only"}), 0).ok());
  int counter = 0;
  ReadingSink sink(m_stream, counter,
                   {{&m_stream.PASSTHROUGH, "cut"},
                    {&m_stream.COMPBASIS, "Mole-Frac"},
                    {&m_stream.VALIDPHASES, "Vapor-Liquid"}});
  sink.connected = &m_stream.IN_F.IsConnected;
  qz::EquationWalk walk(sink);
  m_stream.Equations(walk);
  // The cut and, for the cut, the feed block with the connected inlet's
  // slip; the composition on the mole fractions; PVAP's links no longer
  // hold and PFLASH2 has no element.
  EXPECT_EQ(sink.names,
            (Lines{"QZ_Eqn85",  "QZ_Eqn86",  "QZ_Eqn87",  "QZ_Eqn88",  "QZ_Eqn89",  "QZ_Eqn90",
                   "QZ_Eqn91",  "QZ_Eqn92",  "QZ_Eqn93",  "QZ_Eqn94",  "QZ_Eqn95",  "QZ_Eqn96",
                   "QZ_Eqn97",  "QZ_Eqn98",  "QZ_Eqn99",  "QZ_Eqn100", "QZ_Eqn101", "QZ_Eqn103",
                   "QZ_Eqn111", "QZ_Eqn113", "QZ_Eqn114", "QZ_Eqn115", "QZ_Eqn118", "QZ_Eqn121",
                   "QZ_Eqn123", "QZ_Eqn128", "QZ_Eqn160", "QZ_Eqn162"}));
}

// --- the pattern under each allocation failure ---------------------------------------------------

// Each failure ends the pattern with std::bad_alloc and leaves nothing
// behind; every call keeps its adapter.
TEST_F(PolymerEquationsTest, APatternThatRunsOutOfMemoryEndsCleanly) {
  Prepare({});
  for (const Lines& settings : {Lines{"PASSTHROUGH Tear_ReverseP"}, Lines{}}) {
    ASSERT_TRUE(Again(Feed(settings)).ok());
    // Seven copies (eight equations) or none, and the two molar weights
    // (three): each adapter and each equation at least.
    EXPECT_GE(qztest::PatternRunsUnderEachAllocationFailure(m_stream),
              settings.empty() ? 2 + 3 : 9 + 11);
    const zebexp::ConsistencyReport report = zebexp::CheckConsistency(m_stream);
    EXPECT_TRUE(report.ok()) << report.Text();
  }
}

}  // namespace
}  // namespace polymer_stream_equations_test
