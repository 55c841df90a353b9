// The material stream's equations, statements 1 to 202: the frame the kit
// gives it, the links to the sub-models as a table of settings, group 144's
// forms and run-time blocks, the token listings of the tables written out
// by hand, and the residuals at a state that satisfies them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/token_listing.h"
#include "material_stream_equations_fixture.h"
#include "zebexp/equations.h"
#include "zebexp/evaluate.h"
#include "zebexp/log.h"
#include "zebexp/procedures.h"
#include "zebexp/render.h"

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
  // 2 compositions; 188 to 190, 198, 2 of 199, 2 molar weights, 201, 202.
  const int own = (10 + 3 * 2) + (6 + 2) + (4 + 2 + 2 + 1 + 1);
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

}  // namespace
