// The material stream's equations, statements 1 to 202: the frame the kit
// gives it, the links to the sub-models as a table of settings, group 144's
// forms and run-time blocks, the token listings of the tables written out
// by hand, and the residuals at a state that satisfies them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "common/token_listing.h"
#include "material_stream_equations_fixture.h"
#include "zebexp/alloc.h"
#include "zebexp/equations.h"
#include "zebexp/evaluate.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/procedures.h"
#include "zebexp/render.h"
#include "zebexp/solver.h"

namespace material_stream_equations_test {
namespace {

using qztest::Lines;
using stream_test::kBaseline;
using stream_test::NamesAndGroups;
using stream_test::Range;
using stream_test::Statements;
using stream_test::StreamEquationsTest;
using stream_test::With;

// --- the frame ------------------------------------------------------------------------------

// The stream refuses both operations while its references are unbound,
// before it touches its fields; bound, SetLocalEqnCount gets the base's
// count plus its own (procedure equations included), which it keeps; the
// groups stay those set-up read when the host moves on before the pattern.
TEST_F(StreamEquationsTest, TheFrameKeepsItsFieldsAndItsGroupBase) {
  m_stream.m_groupBase = 5;
  m_stream.m_ownEquationCount = 6;
  m_stream.m_ownPatternCount = 7;
  QZ_ModelType::m_stLastGroup = 30;
  EXPECT_LT(m_stream.SetUpEquations(), 0);
  int* none = nullptr;
  EXPECT_LT(m_stream.JacPattern(none, none, nullptr), 0);
  EXPECT_EQ(m_stream.m_groupBase, 5);
  EXPECT_EQ(m_stream.m_ownEquationCount, 6);
  EXPECT_EQ(m_stream.m_ownPatternCount, 7);
  EXPECT_EQ(zebexp::EquationRecord(m_stream).EquationCount(), 0);

  const zebexp::ConsistencyReport report =
      Register({"components WATER METHANOL", "list IN_F WATER METHANOL",
                "list OUT_P WATER METHANOL", "PASSTHROUGH Tear_ForwardP"},
               30);
  ASSERT_TRUE(report.ok()) << report.Text();
  // The base (the generic stream) counts none; the stream's own: PFLASH2's
  // 10 scalar links and 2 each of 42 to 44; the tear's 6 scalar copies and
  // 2 compositions; 188 to 190, 198, 2 of 199, 2 molar weights, 201, 202;
  // and the feed block of the default feed: 211, 215, 216, 238, 240 to 242,
  // 2 each of 247, 250, 254, 272, 297, 299, 301 and 303, then 304 and 307.
  const int own = (10 + 3 * 2) + (6 + 2) + (4 + 2 + 2 + 1 + 1) + (7 + 8 * 2 + 2);
  EXPECT_EQ(report.setUpResult, own);
  EXPECT_EQ(m_stream.m_ownEquationCount, own);
  const std::size_t from = qztest::Mark();
  QZ_ModelType::m_stLastGroup = 30;
  EXPECT_EQ(m_stream.SetUpEquations(), own);
  EXPECT_EQ(qztest::Calls(from, {"SetLocalEqnCount"}, m_stream),
            Lines{"SetLocalEqnCount " + std::to_string(own)});

  QZ_ModelType::m_stLastGroup = 900;  // the host moves on
  EXPECT_EQ(m_stream.JacPattern(none, none, nullptr), own);
  EXPECT_EQ(m_stream.m_groupBase, 30);
  const Lines groups = NamesAndGroups(m_stream, 30, 1, 202);
  ASSERT_FALSE(groups.empty());
  EXPECT_EQ(groups.front(), "QZ_Eqn40 40");
  EXPECT_EQ(groups.back(), "QZ_Eqn202 144");
  EXPECT_EQ(QZ_ModelType::m_stLastGroup, 900);
}

TEST_F(StreamEquationsTest, BothPortsConnectedLeaveGroupsOneTo143Empty) {
  const zebexp::ConsistencyReport report =
      Register({"components A B", "connect IN_F", "connect OUT_P", "global GLOBALRFLOW true",
                "PDRIVEN true", "list IN_F A B", "list OUT_P A B"},
               40);
  ASSERT_TRUE(report.ok()) << report.Text();
  EXPECT_TRUE(Statements(m_stream, 1, 143).empty());
  const zebexp::EquationRecord record(m_stream);
  ASSERT_GT(record.EquationCount(), 0);
  EXPECT_EQ(record.Equation(0)->Group(), 40 + 144);
  EXPECT_STREQ(record.Equation(0)->Name(), "QZ_Eqn177");
  for (int i = 0; i < record.GroupsOpened(); ++i) EXPECT_GE(record.GroupOpened(i), 40 + 144);
}

// --- the links ------------------------------------------------------------------------------

// Reverse flow with the inlet connected: only reverse-flow arrays.
const Lines kReverse = {"connect IN_F", "global GLOBALRFLOW true", "PDRIVEN true"};
const Lines kTwo = {"components A B", "list IN_F A B", "list OUT_P A B"};

// Each array's block alone: every statement of its rows, each in its own
// group, and nothing else in groups 1 to 143.
TEST_F(StreamEquationsTest, EachArrayLinksItsRowsAlone) {
  Prepare({});
  // clang-format off
  struct Case {
    const char* array;
    Lines settings;
    int first, last;
  } cases[] = {
      {"PSOL", {"VALIDPHASES Solid-Only"}, 1, 5},
      {"PVAP", {"VALIDPHASES Vapor-Only", "EFLASH No"}, 6, 10},
      {"PEVAP", {"VALIDPHASES Vapor-Only", "EFLASH Yes"}, 11, 15},
      {"PLIQ", {"VALIDPHASES Liquid-Only", "TRUECOMPS No"}, 16, 20},
      {"PELIQ", {"VALIDPHASES Liquid-Only", "TRUECOMPS Yes"}, 21, 27},
      {"PLIQW", {"VALIDPHASES Liquid-FreeWater"}, 28, 39},
      {"PFLASH2", {"VALIDPHASES Vapor-Liquid", "TRUECOMPS No"}, 40, 52},
      {"PEFLASH2", {"VALIDPHASES Vapor-Liquid", "TRUECOMPS Yes"}, 53, 67},
      {"PFLASH2W", {"VALIDPHASES Vapor-Liquid-FreeWater"}, 68, 84},
      {"PFLASH3", {"VALIDPHASES Vapor-Liquid-Liquid"}, 85, 101},
      {"PSOL_REV", With(kReverse, {"VALIDPHASES Solid-Only"}), 102, 105},
      {"PVAP_REV", With(kReverse, {"VALIDPHASES Vapor-Only", "EFLASH No"}), 106, 109},
      {"PEVAP_REV", With(kReverse, {"VALIDPHASES Vapor-Only", "EFLASH Yes"}), 110, 113},
      {"PLIQ_REV", With(kReverse, {"VALIDPHASES Liquid-Only", "TRUECOMPS No"}), 114, 117},
      {"PELIQ_REV", With(kReverse, {"VALIDPHASES Liquid-Only", "TRUECOMPS Yes"}), 118, 122},
      {"PLIQW_REV", With(kReverse, {"VALIDPHASES Liquid-FreeWater"}), 123, 126},
      {"PFLASH2_REV", With(kReverse, {"VALIDPHASES Vapor-Liquid", "TRUECOMPS No"}), 127, 130},
      {"PEFLASH2_REV", With(kReverse, {"VALIDPHASES Vapor-Liquid", "TRUECOMPS Yes"}), 131, 135},
      {"PFLASH2W_REV", With(kReverse, {"VALIDPHASES Vapor-Liquid-FreeWater"}), 136, 139},
      {"PFLASH3_REV", With(kReverse, {"VALIDPHASES Vapor-Liquid-Liquid"}), 140, 143},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.array);
    const zebexp::ConsistencyReport report = Again(With(With(kBaseline, kTwo), c.settings), 40);
    ASSERT_TRUE(report.ok()) << report.Text();
    EXPECT_NE(Element(c.array), nullptr);
    EXPECT_EQ(Statements(m_stream, 1, 143), Range(c.first, c.last));
    for (const std::string& line : NamesAndGroups(m_stream, 40, 1, 143))
      EXPECT_EQ(line.substr(6, line.find(' ') - 6), line.substr(line.find(' ') + 1)) << line;
  }
}

// --- token listings, as the tables write them ------------------------------------------------

struct Listing {
  const char* what;
  Lines settings;
  qztest::StatementRange range;
  Lines equations;
  Lines conditions;
};

TEST_F(StreamEquationsTest, TheTablesListings) {
  // clang-format off
  const Listing listings[] = {
      // Without a mixed substream, whatever the pass-through says; C is the
      // inlet's alone.
      {"pass-through without a mixed substream",
       {"MIXEDSUBSTREAM No", "PASSTHROUGH Tear_ReverseP", "TEARSTREAM true", "components A B C",
        "list IN_F A B C", "list OUT_P A B"},
       {144, 202},
       {"QZ_Eqn144 144 [20] OUT_P.AV IN_F.AV",
        "QZ_Eqn145 144 [20] OUT_P.F IN_F.F",
        "QZ_Eqn146 144 [20] OUT_P.T IN_F.T",
        "QZ_Eqn147 144 [20] OUT_P.P IN_F.P",
        "QZ_Eqn148 144 [20] OUT_P.P P",
        "QZ_Eqn149 144 [20] OUT_P.Z(A) IN_F.Z(A)",
        "QZ_Eqn149 144 [20] OUT_P.Z(B) IN_F.Z(B)",
        "QZ_Eqn150 144 [20] OUT_P.H IN_F.H",
        "QZ_Eqn151 144 [20] OUT_P.V IN_F.V",
        "QZ_Eqn152 144 [19] -1.0 OUT_P.SLIP"},
       {}},
      // "Cut": the three-way intersection is {B}.
      {"cut",
       {"PASSTHROUGH Cut", "components A B C", "list IN_F A B", "list OUT_P B C"},
       {153, 187},
       {"QZ_Eqn168 144 [19] AV_DIFF [20] OUT_P.AV IN_F.AV",
        "QZ_Eqn169 144 [19] −1.0 OUT_P.AV",
        "QZ_Eqn170 144 [19] F_DIFF [20] OUT_P.F IN_F.F",
        "QZ_Eqn171 144 [19] T_DIFF [20] OUT_P.T IN_F.T",
        "QZ_Eqn172 144 [19] P_DIFF [20] OUT_P.P IN_F.P",
        "QZ_Eqn173 144 [19] Z_DIFF(B) [20] OUT_P.Z(B) IN_F.Z(B)",
        "QZ_Eqn174 144 [19] H_DIFF [20] OUT_P.H IN_F.H",
        "QZ_Eqn175 144 [19] V_DIFF [20] OUT_P.V IN_F.V",
        "QZ_Eqn176 144 [19] SLIP_DIFF [20] OUT_P.SLIP IN_F.SLIP"},
       {}},
      // The state under reverse flow with the inlet connected: both blocks;
      // B is not the outlet's, so the ELSE branch of QZ_If31 is shorter.
      {"state under reverse flow",
       {"connect IN_F", "global GLOBALRFLOW true", "PDRIVEN true", "components A B",
        "list IN_F A B", "list OUT_P A"},
       {188, 202},
       {"QZ_Eqn188 144 [20] F IN_F.F",
        "QZ_Eqn189 144 [20] P IN_F.P",
        "QZ_Eqn191 144 [20] T IN_F.T",
        "QZ_Eqn192 144 [20] T OUT_P.TREV",
        "QZ_Eqn194 144 [20] H IN_F.H",
        "QZ_Eqn195 144 [20] ZN(A) IN_F.Z(A)",
        "QZ_Eqn195 144 [20] ZN(B) IN_F.Z(B)",
        "QZ_Eqn196 144 [20] H OUT_P.HREV",
        "QZ_Eqn197 144 [20] ZN(A) OUT_P.ZREV(A)",
        "QZ_Eqn200[1_1] 144 call YW55IF_gpizw0",
        "QZ_Eqn200[1_2] 144 call YW55IF_gpizw0",
        "QZ_Eqn201[1] 144 call YW55IF_gpi0wx",
        "QZ_Eqn202 144 [20] RHOM [21] RHO MW"},
       {"QZ_If29 1 [11] F 0",
        "QZ_If31 1 [11] F 0"}},
      // One link of each kind of component set, and one without.
      {"links of a three-phase feed",
       {"VALIDPHASES Vapor-Liquid-Liquid", "components A", "list IN_F A"},
       {85, 90},
       {"QZ_Eqn85 85 [20] PFLASH3(1).T T",
        "QZ_Eqn86 86 [20] PFLASH3(1).P P",
        "QZ_Eqn87 87 [20] PFLASH3(1).Z(A) IN_F.Z(A)",
        "QZ_Eqn88 88 [20] PFLASH3(1).X1(A) X1(A)",
        "QZ_Eqn89 89 [20] PFLASH3(1).X2(A) X2(A)",
        "QZ_Eqn90 90 [20] PFLASH3(1).Y(A) Y(A)"},
       {}},
      {"links of a vapour-liquid feed",
       {"components A", "list IN_F A"},
       {43, 43},
       {"QZ_Eqn43 43 [20] PFLASH2(1).X(A) X(A)"},
       {}},
      {"links of an electrolyte feed",
       {"TRUECOMPS Yes", "components A", "list IN_F A"},
       {63, 67},
       {"QZ_Eqn63 63 [20] PEFLASH2(1).RHOLS RHOL",
        "QZ_Eqn64 64 [20] PEFLASH2(1).RHOL RHO_A",
        "QZ_Eqn65 65 [20] PEFLASH2(1).MWV MWV",
        "QZ_Eqn66 66 [20] PEFLASH2(1).MWLS MWL",
        "QZ_Eqn67 67 [20] PEFLASH2(1).GEN(A) GEN(A)"},
       {}},
      {"links under reverse flow",
       {"connect IN_F", "global GLOBALRFLOW true", "PDRIVEN true", "components A", "list OUT_P A"},
       {102, 143},
       {"QZ_Eqn127 127 [20] PFLASH2_REV(1).T OUT_P.TREV",
        "QZ_Eqn128 128 [20] PFLASH2_REV(1).P P",
        "QZ_Eqn129 129 [20] PFLASH2_REV(1).Z(A) OUT_P.ZREV(A)",
        "QZ_Eqn130 130 [20] PFLASH2_REV(1).H OUT_P.HREV"},
       {"QZ_If29 1 [11] F 0",
        "QZ_If31 1 [11] F 0"}},
      // A component the outlet and the sub-model hold but the stream not
      // gets a composition link and no generation link.
      {"generation links over the stream's own list",
       {"connect IN_F", "global GLOBALRFLOW true", "PDRIVEN true", "VALIDPHASES Liquid-Only",
        "TRUECOMPS Yes", "components A", "list OUT_P A B", "sublist A B"},
       {118, 122},
       {"QZ_Eqn118 118 [20] PELIQ_REV(1).T OUT_P.TREV",
        "QZ_Eqn119 119 [20] PELIQ_REV(1).P P",
        "QZ_Eqn120 120 [20] PELIQ_REV(1).XS(A) OUT_P.ZREV(A)",
        "QZ_Eqn120 120 [20] PELIQ_REV(1).XS(B) OUT_P.ZREV(B)",
        "QZ_Eqn121 121 [20] PELIQ_REV(1).HLS OUT_P.HREV",
        "QZ_Eqn122 122 [20] PELIQ_REV(1).GEN(A) GEN(A)"},
       {"QZ_If29 1 [11] F 0",
        "QZ_If31 1 [11] F 0"}},
      {"generation links of the electrolyte flash under reverse flow",
       {"connect IN_F", "global GLOBALRFLOW true", "PDRIVEN true", "TRUECOMPS Yes",
        "components B", "list OUT_P A B", "sublist A B"},
       {133, 135},
       {"QZ_Eqn133 133 [20] PEFLASH2_REV(1).ZT(A) OUT_P.ZREV(A)",
        "QZ_Eqn133 133 [20] PEFLASH2_REV(1).ZT(B) OUT_P.ZREV(B)",
        "QZ_Eqn134 134 [20] PEFLASH2_REV(1).HT OUT_P.HREV",
        "QZ_Eqn135 135 [20] PEFLASH2_REV(1).GEN(B) GEN(B)"},
       {"QZ_If29 1 [11] F 0",
        "QZ_If31 1 [11] F 0"}},
  };
  // clang-format on
  Prepare({});
  for (const Listing& l : listings) {
    SCOPED_TRACE(l.what);
    const zebexp::ConsistencyReport report = Again(With(kBaseline, l.settings), 40);
    ASSERT_TRUE(report.ok()) << report.Text();
    EXPECT_EQ(qztest::ListingDiff(l.equations, m_stream, 40, l.range), "");
    EXPECT_EQ(qztest::ConditionDiff(l.conditions, m_stream), "");
  }
}

// Cases of settings and the statements that register with them.
struct StatementCase {
  const char* what;
  Lines settings;
  std::vector<int> statements;
};

class StatementCases : public StreamEquationsTest {
 protected:
  // Each case from the baseline with two components: both views agree, and
  // exactly its statements of first to last register.
  void Expect(const std::vector<StatementCase>& cases, int first, int last) {
    Prepare({});
    for (const StatementCase& c : cases) {
      SCOPED_TRACE(c.what);
      const zebexp::ConsistencyReport report = Again(With(With(kBaseline, kTwo), c.settings), 40);
      ASSERT_TRUE(report.ok()) << report.Text();
      EXPECT_EQ(Statements(m_stream, first, last), c.statements);
    }
  }
};

// Which links exist: the tests of each array in their order.
TEST_F(StatementCases, LinksFollowTheirSettings) {
  const Lines reverse = {"global GLOBALRFLOW true", "PDRIVEN true"};
  // clang-format off
  Expect({
      {"a connected inlet", {"connect IN_F"}, {}},
      {"no mixed substream", With(reverse, {"MIXEDSUBSTREAM No"}), {}},
      {"solid, upper case", {"VALIDPHASES SOLID-ONLY"}, Range(1, 5)},
      {"solid, lower case", {"VALIDPHASES solid-only"}, Range(1, 5)},
      {"solid", {"VALIDPHASES Solid-Only"}, Range(1, 5)},
      {"vapour without electrolytes", {"VALIDPHASES Vapor-Only", "TRUECOMPS Yes"}, Range(6, 10)},
      {"vapour with electrolytes", {"VALIDPHASES Vapor-Only", "EFLASH Yes"}, Range(11, 15)},
      {"vapour, neither", {"VALIDPHASES Vapor-Only", "EFLASH Maybe"}, {}},
      {"liquid by TRUECOMPS", {"VALIDPHASES Liquid-Only", "EFLASH Yes", "TRUECOMPS Yes"}, Range(21, 27)},
      {"unknown phases", With(reverse, {"VALIDPHASES Plasma"}), {}},
      {"reverse, outlet connected", With(reverse, {"connect IN_F", "connect OUT_P"}), {}},
      {"reverse, global false", {"connect IN_F", "PDRIVEN true"}, {}},
      {"reverse, not pressure driven", {"connect IN_F", "global GLOBALRFLOW true"}, {}},
      {"reverse, lower case", With(reverse, {"connect IN_F", "VALIDPHASES vapor-liquid", "TRUECOMPS nO"}), Range(127, 130)},
      {"reverse and forward", reverse, {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 127, 128, 129, 130}},
  }, 1, 143);
  // clang-format on
}

// 10 + k + kL + kV equations, each declaring two variables, when all three
// sets lie within the sub-model's list; a three-phase feed's first
// equation is in group base + 85.
TEST_F(StreamEquationsTest, VapourLiquidLinksCountTheirSetsAndStayInTheirGroups) {
  Prepare({});
  ASSERT_TRUE(Again({"components A B C D", "list IN_F A B C", "LCOMPS A B", "VCOMPS D"}, 40).ok());
  const zebexp::EquationRecord record(m_stream);
  EXPECT_EQ(NamesAndGroups(m_stream, 40, 40, 52).size(), 10u + 3 + 2 + 1);
  int declared = 0;
  for (int i = 0; i < record.NonZeroCalls(); ++i)
    declared += record.NonZeroGroup(i) >= 40 + 40 && record.NonZeroGroup(i) <= 40 + 52;
  EXPECT_EQ(declared, 2 * (10 + 3 + 2 + 1));

  ASSERT_TRUE(Again({"VALIDPHASES Vapor-Liquid-Liquid"}, 40).ok());
  ASSERT_GT(record.EquationCount(), 0);
  EXPECT_EQ(record.Equation(0)->Group(), 40 + 85);
}

// --- group 144: the forms and the state ------------------------------------------------------

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const std::vector<int>& p : parts) out.insert(out.end(), p.begin(), p.end());
  std::sort(out.begin(), out.end());
  return out;
}

// The form of 153 to 187 from PASSTHROUGH, TEARSTREAM and reverse flow, the
// pressure copy of the tear, and the state's temperature and blocks.
TEST_F(StatementCases, TheFormsAndTheStateFollowTheirChoices) {
  const std::vector<int> normal = Range(153, 159);
  const std::vector<int> tearForward = Range(160, 166);
  const std::vector<int> tearBackward = {160, 161, 162, 163, 164, 165, 167};
  const std::vector<int> cut = Range(168, 176);
  const std::vector<int> reverse = Range(177, 187);
  const std::vector<int> open = {188, 189, 190, 198, 199, 200, 201, 202};
  const std::vector<int> openReverse = {188, 189, 190, 194, 195, 196, 197, 200, 201, 202};
  const std::vector<int> connected = {188, 189, 193, 198, 199, 200, 201, 202};
  const std::vector<int> connectedReverse = {188, 189, 191, 192, 194, 195, 196, 197, 200, 201, 202};
  const Lines rf = {"global GLOBALRFLOW true", "PDRIVEN true"};
  // clang-format off
  Expect({
      {"normal", {}, Join({normal, open})},
      {"normal in lower case", {"PASSTHROUGH normal"}, Join({normal, open})},
      {"normal but torn", {"TEARSTREAM true"}, Join({tearForward, open})},
      {"tear backward", {"PASSTHROUGH Tear_ReverseP"}, Join({tearBackward, open})},
      {"tear backward but torn", {"PASSTHROUGH Tear_ReverseP", "TEARSTREAM true"}, Join({tearForward, open})},
      {"tear forward", {"PASSTHROUGH tear_forwardp"}, Join({tearForward, open})},
      {"cut", {"PASSTHROUGH Cut"}, Join({cut, open})},
      {"an unknown text cuts", {"PASSTHROUGH Sideways"}, Join({cut, open})},
      {"an unknown text torn", {"PASSTHROUGH Sideways", "TEARSTREAM true"}, Join({tearForward, open})},
      {"reverse flow whatever the rest", With(rf, {"PASSTHROUGH Tear_ReverseP", "TEARSTREAM true"}), Join({reverse, openReverse})},
      {"global reverse flow alone is none", {"global GLOBALRFLOW true"}, Join({normal, open})},
      {"a connected inlet", {"connect IN_F"}, Join({normal, connected})},
      {"a connected inlet under reverse flow", With(rf, {"connect IN_F"}), Join({reverse, connectedReverse})},
      {"no mixed substream", With(rf, {"MIXEDSUBSTREAM no", "connect IN_F"}), Range(144, 152)},
  }, 144, 202);
  // clang-format on
}

// F = 0 satisfies both conditions: the inlet's branches hold.
TEST_F(StreamEquationsTest, NoFlowTakesTheInletBranches) {
  ASSERT_TRUE(
      Register(With(kTwo, {"connect IN_F", "global GLOBALRFLOW true", "PDRIVEN true"})).ok());
  Lines active;
  for (double f : {0.0, -1e-9}) {
    m_stream.F.SetCurrentValue(YWValue(f));
    for (const QZ_EquationType* e : zebexp::ActiveEquations(m_stream))
      if (e != nullptr) {
        const std::string name = e->Name();
        if (name >= "QZ_Eqn191" && name <= "QZ_Eqn197") active.push_back(name);
      }
    active.push_back("|");
  }
  EXPECT_EQ(active, (Lines{"QZ_Eqn191", "QZ_Eqn194", "QZ_Eqn195", "QZ_Eqn195", "|", "QZ_Eqn192",
                           "QZ_Eqn196", "QZ_Eqn197", "QZ_Eqn197", "|"}));
}

// Without components no composition equation, but both molar-weight calls:
// the first with an empty output (it makes no equation), the second with
// an empty input.
TEST_F(StreamEquationsTest, AnEmptyComponentListStillCallsBothMolarWeights) {
  ASSERT_TRUE(Register({}, 40).ok());
  EXPECT_EQ(Statements(m_stream, 188, 202), (std::vector<int>{188, 189, 190, 198, 201, 202}));
  const std::size_t from = qztest::Mark();
  int* none = nullptr;
  m_stream.JacPattern(none, none, nullptr);
  Lines calls;
  for (const std::string& c :
       qztest::Calls(from, {"FinalizeConstruction", "AddProcCall"}, m_stream))
    calls.push_back(c.substr(0, c.find(' ')) +
                    (c.find(" inputs=") != std::string::npos ? c.substr(c.find(" inputs=")) : ""));
  EXPECT_EQ(calls, (Lines{"FinalizeConstruction inputs=0 outputs=0", "AddProcCall",
                          "FinalizeConstruction inputs=0 outputs=1", "AddProcCall"}));
  const zebexp::EquationRecord record(m_stream);
  ASSERT_EQ(record.ProcedureCallCount(), 2);
  EXPECT_EQ(record.ProcedureCall(0), nullptr);  // no output: the host keeps no call
  ASSERT_NE(record.ProcedureCall(1), nullptr);
  EXPECT_STREQ(record.ProcedureCall(1)->ProcedureName(), "YW55IF_gpi0wx");
  EXPECT_EQ(record.ProcedureCallGroup(0), 40 + 144);
  EXPECT_EQ(record.ProcedureCallGroup(1), 40 + 144);
}

// The options changed after the last assignments: TRUECOMPS now selects the
// electrolyte flash, which has no element; its links are skipped in both
// views, and the two-phase flash's no longer hold.
TEST_F(StreamEquationsTest, ALinkWithoutItsElementIsSkippedInBothViews) {
  ASSERT_TRUE(Register(kTwo).ok());
  ASSERT_EQ(Statements(m_stream, 1, 143), Range(40, 52));
  m_stream.TRUECOMPS.SetCurrentValue(YWValue("Yes"));
  ASSERT_EQ(Element("PEFLASH2"), nullptr);
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(m_stream, 40);
  EXPECT_TRUE(report.ok()) << report.Text();
  EXPECT_TRUE(Statements(m_stream, 1, 143).empty());
  EXPECT_EQ(report.setUpResult, report.patternResult);
}

// --- residuals at a state that satisfies the equations ----------------------------------------

class StreamResidualsTest : public StreamEquationsTest {
 protected:
  void Set(QZ_VarParam* v, double x) {
    ASSERT_NE(v, nullptr);
    v->SetCurrentValue(YWValue(x));
  }
  template <class A>
  void Set(A& array, const char* c, double x) {
    Set(array.FindElement(c), x);
  }
  QZ_VarParam* MemberOf(QZ_Container* c, const char* name) {
    return c != nullptr ? dynamic_cast<QZ_VarParam*>(c->FindProperty(name)) : nullptr;
  }
  QZ_VarParam* MemberOf(QZ_Container* c, const char* name, const char* component) {
    auto* a = c != nullptr ? dynamic_cast<QZ_BASE_S*>(c->FindProperty(name)) : nullptr;
    return a != nullptr ? dynamic_cast<QZ_VarParam*>(a->Find(component)) : nullptr;
  }

  // Both ports alike (the outlet equals the inlet, forward and backward),
  // the stream's state the inlet's, the component molar weights of the
  // table, MW their mean by mole fractions, RHOM = RHO MW, and the solid
  // sub-models at the states their links name.
  void Consistent() {
    for (QZ_APPORT* port : {&m_stream.IN_F, &m_stream.OUT_P}) {
      Set(&port->AV, 1.0);
      Set(&port->F, 10.0);
      Set(&port->T, 50.0);
      Set(&port->P, 2.0);
      Set(&port->H, -0.25);
      Set(&port->V, 0.4);
      Set(&port->SLIP, 1.0);
      Set(port->Z, "WATER", 0.25);
      Set(port->Z, "METHANOL", 0.75);
      Set(&port->AVREV, 0.2);
      Set(&port->TREV, 40.0);
      Set(&port->HREV, -0.3);
      Set(port->ZREV, "WATER", 0.6);
      Set(port->ZREV, "METHANOL", 0.4);
    }
    Set(&m_stream.F, 10.0);
    Set(&m_stream.P, 2.0);
    Set(&m_stream.T, 50.0);
    Set(&m_stream.H, -0.25);
    Set(m_stream.ZN, "WATER", 0.25);
    Set(m_stream.ZN, "METHANOL", 0.75);
    Set(m_stream.MWC, "WATER", 18.015);  // the routines' table
    Set(m_stream.MWC, "METHANOL", 32.042);
    const double mw = 0.25 * 18.015 + 0.75 * 32.042;
    Set(&m_stream.MW, mw);
    Set(&m_stream.RHO, 20.0);
    Set(&m_stream.RHOM, 20.0 * mw);
    if (QZ_GENERICMODEL* solid = Element("PSOL")) {
      Set(MemberOf(solid, "T"), 50.0);
      Set(MemberOf(solid, "P"), 2.0);
      Set(MemberOf(solid, "X", "WATER"), 0.25);
      Set(MemberOf(solid, "X", "METHANOL"), 0.75);
      Set(MemberOf(solid, "H"), -0.25);
      Set(MemberOf(solid, "RHO"), 20.0);
    }
    if (QZ_GENERICMODEL* solid = Element("PSOL_REV")) {
      Set(MemberOf(solid, "T"), 40.0);
      Set(MemberOf(solid, "P"), 2.0);
      Set(MemberOf(solid, "X", "WATER"), 0.6);
      Set(MemberOf(solid, "X", "METHANOL"), 0.4);
      Set(MemberOf(solid, "H"), -0.3);
    }
  }

  // Each active equation's residual relative to the largest of 1 and its
  // variables' sizes, the largest first; a procedure's from its adapter.
  Lines Unsatisfied() {
    Lines out;
    std::map<QZ_ProcedureType*, std::vector<double>> calls;
    const zebexp::Names names(&m_stream, zebexp::Names::Unnamed::ByAddress);
    for (const QZ_EquationType* e : zebexp::ActiveEquations(m_stream)) {
      // Statements 1 to 202 only: the feed block and what follows it hold
      // at states of their own, which their tests make.
      if (e == nullptr) continue;
      if (std::strncmp(e->Name(), "QZ_Eqn", 6) == 0 && std::atoi(e->Name() + 6) > 202) continue;
      double residual = 0.0;
      if (QZ_ProcedureType* p = e->ProcedureExpression()) {
        std::vector<double>& values = calls[p];
        if (values.empty()) {
          values.assign(static_cast<std::size_t>(p->m_nOutputValues), std::nan(""));
          int position = 0;
          EXPECT_GE(p->Residuals(values.data(), position), 0) << e->Name();
        }
        residual = values.at(static_cast<std::size_t>(e->ProcedureEquationNumber() - 1));
      } else {
        residual = zebexp::Evaluate(*e).value;
      }
      double scale = 1.0;
      for (int t = 0; t < e->TokenCount(); ++t)
        if (e->TokenAt(t).kind == zebexp::Token::kVariable)
          scale = std::max(scale, std::fabs(e->TokenAt(t).variable->CurrentValue().Real()));
      if (!(std::fabs(residual) <= 1e-12 * scale))
        out.push_back(zebexp::RenderEquation(*e, names) + ": " + zebexp::RealText(residual));
    }
    return out;
  }
};

TEST_F(StreamResidualsTest, EveryResidualIsZeroAtAConsistentState) {
  const Lines lists = {"components WATER METHANOL", "list IN_F WATER METHANOL",
                       "list OUT_P WATER METHANOL", "VALIDPHASES Solid-Only"};
  const Lines reverse = {"global GLOBALRFLOW true", "PDRIVEN true"};
  struct Case {
    const char* form;
    Lines settings;
    int first;  // a statement of the form
  } cases[] = {
      {"normal", {}, 153},
      {"tear forward", {"PASSTHROUGH Tear_ForwardP"}, 166},
      {"tear backward", {"PASSTHROUGH Tear_ReverseP"}, 167},
      {"reverse flow", reverse, 177},
      {"reverse flow, inlet connected", With(reverse, {"connect IN_F"}), 191},
  };
  Prepare({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    ASSERT_TRUE(Again(With(With(kBaseline, lists), c.settings)).ok());
    const std::vector<int> statements = Statements(m_stream, 1, 202);
    EXPECT_TRUE(std::count(statements.begin(), statements.end(), c.first) == 1);
    Consistent();
    EXPECT_EQ(Unsatisfied(), Lines{});
    // A slip shows.
    Set(&m_stream.RHOM, 1.0);
    EXPECT_EQ(Unsatisfied().size(), 1u);
  }
}

// --- a tear between ports of different components ----------------------------------------------

// The composition copy passes each port's whole list: with the outlet
// lacking a component of the inlet, the copy refuses its residual request
// rather than give one component another's fraction, and the solution
// stops at once, naming the copy's equation.
TEST_F(StreamEquationsTest, ATearBetweenPortsOfDifferentComponentsFailsItsSolution) {
  auto* stream = new QZ_MATERIALSTREAM;
  stream->PASSTHROUGH.SetCurrentValue(YWValue("Tear_ForwardP"));
  stream->VALIDPHASES.SetCurrentValue(YWValue("Plasma"));  // no sub-model
  const char* both[] = {"WATER", "METHANOL"};
  stream->ComponentList.SetComponents(both, 2);
  stream->IN_F.ComponentList.SetComponents(both, 2);
  stream->OUT_P.ComponentList.SetComponents(both, 1);
  // The inlet as the host marks a connected one: no feed block beside it.
  stream->IN_F.IsConnected.SetCurrentValue(YWValue(true));
  zebexp::Problem problem;
  ASSERT_TRUE(problem.Add("S1", stream));
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  for (const char* path :
       {"S1.IN_F.AV", "S1.IN_F.F", "S1.IN_F.T", "S1.IN_F.P", "S1.IN_F.H", "S1.IN_F.V"})
    ASSERT_TRUE(problem.Fix(path, 1.0, &why)) << why;
  ASSERT_TRUE(problem.Fix("S1.IN_F.Z(\"WATER\")", 0.25, &why)) << why;
  ASSERT_TRUE(problem.Fix("S1.IN_F.Z(\"METHANOL\")", 0.75, &why)) << why;

  const zebexp::EquationRecord record(*stream);
  QZ_ProcedureType* copy = nullptr;
  for (int i = 0; i < record.EquationCount(); ++i)
    if (std::string(record.Equation(i)->Name()) == "QZ_Eqn163")
      copy = record.Equation(i)->ProcedureExpression();
  ASSERT_NE(copy, nullptr);
  std::vector<double> residuals(static_cast<std::size_t>(copy->m_nOutputValues), 0.0);
  int position = 0;
  EXPECT_LT(copy->Residuals(residuals.data(), position), 0);

  const zebexp::SolveReport report = zebexp::Solve(problem);
  EXPECT_FALSE(report.converged);
  // 6 + 1 copies, 188-190, 198, 2 of 199 and 200, 201, 202; the connected
  // inlet's 2 each of 311-313, 314-316, 323, 329 and 340.
  EXPECT_TRUE(report.structure.ok());
  EXPECT_EQ(report.structure.equations, 29);
  EXPECT_EQ(report.message,
            "at the starting point: a procedure call failed: malformed call (flag 2); routine "
            "tarnbrook YW55IF_spcopyz");
  ASSERT_FALSE(report.largest.empty());
  EXPECT_EQ(report.largest[0].equation, "S1.QZ_Eqn163[1_1]");
}

// --- the pattern of a torn stream with the host's allocator failing ----------------------------

// The 1st, 2nd, ... allocation of the pattern fails until one gets through:
// each failure ends the pattern with std::bad_alloc, nothing is left
// behind (the next pattern keeps as many blocks as one that never failed),
// and the host's records take a full check again.
TEST_F(StreamEquationsTest, APatternThatRunsOutOfMemoryEndsCleanly) {
  ASSERT_TRUE(Register({"PASSTHROUGH Tear_ForwardP", "VALIDPHASES Plasma", "components A",
                        "list IN_F A", "list OUT_P A"})
                  .ok());
  zebexp::CallLog::Get().SetEnabled(false);
  int* none = nullptr;
  m_stream.JacPattern(none, none, nullptr);
  const std::size_t kept = zebexp::LiveBlocks();
  int failures = 0;
  for (std::uint64_t n = 1; n < 10000; ++n) {
    zebexp::FailAllocationAt(n);
    bool failed = false;
    try {
      m_stream.JacPattern(none, none, nullptr);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    zebexp::FailAllocationAt(0);
    if (!failed) break;
    ++failures;
    m_stream.JacPattern(none, none, nullptr);
    ASSERT_EQ(zebexp::LiveBlocks(), kept) << "allocation " << n;
  }
  // Seven copies, each its adapter and its equation at least.
  EXPECT_GE(failures, 14);
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(m_stream);
  EXPECT_TRUE(report.ok()) << report.Text();
}

// --- a run-time block whose branches differ in length -------------------------------------------

// Under reverse flow QZ_If31 gives the stream's composition from the inlet
// (2 components here) or from the outlet's reverse-flow state (1): its
// branches hold 3 and 2 equations, and the molar weights after it take the
// indices the shorter ELSE branch leaves. The host keeps every equation of
// the branch in force: with the flow forward the problem is square and
// solves; backward, the composition of the component the outlet lacks has
// no equation, and the degrees-of-freedom check names the block.
class UnevenBlockTest : public StreamEquationsTest {
 protected:
  // The stream alone under reverse flow, its inlet (marked connected) fixed
  // at a flow of `flow`, which the stream's F starts from.
  void Build(double flow) {
    auto* stream = new QZ_MATERIALSTREAM;
    stream->PDRIVEN.SetCurrentValue(YWValue(true));
    stream->VALIDPHASES.SetCurrentValue(YWValue("Plasma"));  // no sub-model
    const char* both[] = {"WATER", "METHANOL"};
    stream->ComponentList.SetComponents(both, 2);
    stream->IN_F.ComponentList.SetComponents(both, 2);
    stream->OUT_P.ComponentList.SetComponents(both, 1);
    // Its inlet as the host marks a connected one, so that no feed block
    // specifies the stream beside the inlet's fixed state.
    stream->IN_F.IsConnected.SetCurrentValue(YWValue(true));
    ASSERT_TRUE(problem.Add("S1", stream));
    problem.GetSimulation().Bind(*stream);
    auto* global = dynamic_cast<QZ_VarParam*>(problem.GetSimulation().Global("GLOBALRFLOW"));
    ASSERT_NE(global, nullptr);
    global->SetCurrentValue(YWValue(true));
    std::string why;
    ASSERT_TRUE(problem.Build(&why)) << why;
    // clang-format off
    const struct {
      const char* path;
      double value;
    } fixed[] = {
        {"S1.IN_F.F", flow}, {"S1.IN_F.T", 50.0}, {"S1.IN_F.P", 2.0}, {"S1.IN_F.H", -0.25},
        {"S1.IN_F.V", 0.4}, {"S1.IN_F.AV", 1.0}, {"S1.IN_F.TREV", 40.0}, {"S1.IN_F.HREV", -0.3},
        {"S1.IN_F.Z(\"WATER\")", 0.25}, {"S1.IN_F.Z(\"METHANOL\")", 0.75},
    };
    // clang-format on
    for (const auto& f : fixed) ASSERT_TRUE(problem.Fix(f.path, f.value, &why)) << why;
    // The inlet's reverse composition and AVREV follow from the open
    // outlet's, which the stream gives itself (337, 338); its molar density
    // from the inlet's volume (316).
    // The pressure and the outlet's reverse temperature that the stream
    // fixes at its open outlet follow here from the inlet's fixed state.
    ASSERT_TRUE(problem.Free("S1.P", &why)) << why;
    ASSERT_TRUE(problem.Free("S1.OUT_P.TREV", &why)) << why;
    ASSERT_TRUE(problem.SetValue("S1.F", flow, &why)) << why;
    stream_ = stream;
  }
  zebexp::Problem problem;
  QZ_MATERIALSTREAM* stream_ = nullptr;
};

TEST_F(UnevenBlockTest, TheLongerBranchInForceKeepsEveryEquationAndSolves) {
  Build(1.0);
  ASSERT_NE(stream_, nullptr);
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(*stream_);
  EXPECT_TRUE(report.ok()) << report.Text();
  // The THEN branch's last equation and the first molar weight share an
  // index; both count.
  Lines active;
  for (const QZ_EquationType* e : zebexp::ActiveEquations(*stream_))
    if (e != nullptr && std::string(e->Name()) >= "QZ_Eqn194" &&
        std::string(e->Name()) < "QZ_Eqn203")  // blocks after the state
      active.push_back(e->Name());
  EXPECT_EQ(active, (Lines{"QZ_Eqn194", "QZ_Eqn195", "QZ_Eqn195", "QZ_Eqn200", "QZ_Eqn200",
                           "QZ_Eqn201", "QZ_Eqn202"}));
  const zebexp::SolveReport solved = zebexp::Solve(problem);
  EXPECT_TRUE(solved.structure.ok()) << solved.structure.Text();
  EXPECT_TRUE(solved.converged) << solved.Text();
  EXPECT_NEAR(stream_->MW.v(), 0.25 * 18.015 + 0.75 * 32.042, 1e-9);
  EXPECT_NEAR(stream_->ZN.FindElement("METHANOL")->v(), 0.75, 1e-12);
}

TEST_F(UnevenBlockTest, TheShorterBranchInForceIsNamedByTheCheck) {
  Build(-1.0);
  ASSERT_NE(stream_, nullptr);
  const zebexp::SolveReport solved = zebexp::Solve(problem);
  EXPECT_FALSE(solved.converged);
  EXPECT_EQ(solved.structure.shortBranches,
            Lines{"S1.QZ_If31: ELSE in force with 2 equations, THEN with 3 equations"});
  EXPECT_NE(solved.structure.Text().find("\nrun-time block S1.QZ_If31: ELSE in force with 2 "
                                         "equations, THEN with 3 equations"),
            std::string::npos)
      << solved.structure.Text();
}

// --- names of the sub-models' members ---------------------------------------------------------

// The renderer and the problem name a member of a sub-model element by its
// path through the array and the element.
TEST_F(StreamEquationsTest, SubModelMembersGoByTheirPaths) {
  auto* stream = new QZ_MATERIALSTREAM;
  const char* water[] = {"WATER"};
  stream->ComponentList.SetComponents(water, 1);
  stream->IN_F.ComponentList.SetComponents(water, 1);
  zebexp::Problem problem;
  ASSERT_TRUE(problem.Add("S1", stream));
  // One assignment run makes the flash; the host gives it the stream's
  // components before the problem's life, which dimensions it.
  problem.GetSimulation().Bind(*stream);
  stream->SetDims();
  stream->ExecuteAssignments(1, 0);
  QZ_PROPS_FLASH2* flash = stream->PFLASH2.FindElement(1);
  ASSERT_NE(flash, nullptr);
  flash->ComponentList = stream->ComponentList;
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  ASSERT_TRUE(zebexp::CheckConsistency(*stream).ok());
  const Lines rendered = zebexp::RenderModel(*stream);
  EXPECT_NE(std::find(rendered.begin(), rendered.end(),
                      "QZ_Eqn42 (group 42): PFLASH2(1).Z(\"WATER\") = IN_F.Z(\"WATER\")"),
            rendered.end());
  QZ_Type* z = flash->Z.FindElement("WATER");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(problem.PathOf(z), "S1.PFLASH2(1).Z(\"WATER\")");
  EXPECT_EQ(problem.Find("S1.pflash2(1).z(\"water\")"), z);
  EXPECT_EQ(zebexp::Names(stream).Of(z), "PFLASH2(1).Z(\"WATER\")");
}

}  // namespace
}  // namespace material_stream_equations_test
