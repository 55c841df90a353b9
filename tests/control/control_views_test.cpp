// The control blocks' two equation views over their option sets, with the
// own equation counts their tables state; the gate's kinds as assignments;
// token sequences as their tables write them; the five "Initialize"
// scripts as the host receives them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "common/host_view.h"
#include "common/token_listing.h"
#include "common/type_table.h"
#include "control_fixture.h"
#include "zebexp/alloc.h"
#include "zebexp/equations.h"
#include "zebexp/log.h"
#include "zebexp/types.h"

namespace control_test {
namespace control_views_test {
namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

void ExpectViews(const char* type, const Options& options, int own) {
  std::string label = type;
  for (const auto& [name, value] : options) label += " " + name + "=" + value;
  SCOPED_TRACE(label);
  Block block(type, options);
  std::string why;
  EXPECT_TRUE(block.ViewsAgree(&why)) << why;
  EXPECT_EQ(block.OwnEquations(), own);
}

TEST_F(ControlTest, ControllerViewsAgreeOverItsOptionsWithElevenEquations) {
  for (const char* sp : {"Yes", "No"})
    for (const char* track : {"yes", "No"})
      for (const char* op : {"YES", "no"})
        for (bool output : {false, true}) {
          Block block("ONOFFCONTROL", {{"SPCLIPPING", sp}, {"PVTRACK", track}, {"OPCLIPPING", op}});
          SCOPED_TRACE(std::string(sp) + " " + track + " " + op + (output ? " output" : ""));
          if (output)
            dynamic_cast<QZ_Variable*>(block.model().FindProperty("OP"))
                ->ISCONNECTEDASOUTPUT()
                .SetCurrentValue(YWValue(true));
          std::string why;
          EXPECT_TRUE(block.ViewsAgree(&why)) << why;
          EXPECT_EQ(block.OwnEquations(), 11);
        }
}

// Own counts: 1 for a combinational kind, NINPUTS for NOT (none below 1), 1 for a delay
// and 2 for the latch, none for a kind that is none of the ten. A statement
// over an input the set does not hold (a delay without inputs, a latch with
// one) is left out of both views.
TEST_F(ControlTest, GateViewsAgreeForEveryKindAndInputCount) {
  const char* const kinds[] = {"AND",  "OR",      "XOR",      "NOT",   "NAND", "NOR",
                               "XNOR", "OnDelay", "OffDelay", "Latch", "Nand2"};
  for (const char* kind : kinds)
    for (int n : {1, 2, 3, 0, -3})
      for (bool lower : {false, true}) {
        std::string written = kind;
        if (lower)
          for (char& ch : written)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const std::string k = kind;
        int own = 1;
        if (k == "NOT") own = n > 0 ? n : 0;
        if (k == "OnDelay" || k == "OffDelay") own = n >= 1 ? 1 : 0;
        if (k == "Latch") own = n >= 2 ? 2 : 1;
        if (k == "Nand2") own = 0;
        ExpectViews("LOGICGATE", {{"LOGICGA", written}, {"NINPUTS", std::to_string(n)}}, own);
      }
}

TEST_F(ControlTest, ComparatorSelectorAndSensorViewsAgreeWithTheirCounts) {
  for (const char* kind : {"GT", "lt", "Ge", "LE", "eq", "NEQ"})
    ExpectViews("LOGICCOMPARE", {{"LOGICCOMP", kind}}, 1);
  ExpectViews("LOGICCOMPARE", {{"LOGICCOMP", "NE"}}, 0);
  // NSIGNAL + 1; below 1 the sets are empty and only the sum stands.
  for (int n : {0, 1, 3, -3})
    ExpectViews("SIGNALSELECTOR", {{"NSIGNAL", std::to_string(n)}}, (n > 0 ? n : 0) + 1);
  ExpectViews("SENSOR", {{"CLIPPING", "yes"}}, 9);
  ExpectViews("SENSOR", {{"CLIPPING", "No"}}, 9);
}

// The gate's kinds fix or bound NINPUTS, first match without regard to
// case: the assignments after 13, from the gate's table.
TEST_F(ControlTest, GateKindsFixOrBoundTheInputCount) {
  const struct {
    const char* kind;
    std::vector<std::string> assigned;
  } cases[] = {
      {"AND", {}},
      {"or", {}},
      {"NAND", {}},
      {"Nor", {}},
      {"XOR",
       {"14 NINPUTS := integer 2", "15 NINPUTS.LOWER := integer 2",
        "16 NINPUTS.UPPER := integer 2"}},
      {"not", {"17 NINPUTS.UPPER := integer 1"}},
      {"xnor",
       {"18 NINPUTS := integer 2", "19 NINPUTS.LOWER := integer 2",
        "20 NINPUTS.UPPER := integer 2"}},
      {"OnDelay", {"21 NINPUTS.UPPER := integer 1"}},
      {"offdelay", {"22 NINPUTS.UPPER := integer 1"}},
      {"LATCH",
       {"23 NINPUTS := integer 2", "24 NINPUTS.LOWER := integer 2",
        "25 NINPUTS.UPPER := integer 2"}},
      {"Toggle", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Block block("LOGICGATE", {{"LOGICGA", c.kind}});
    std::vector<std::string> after;
    for (const std::string& line : qztest::Assigned(block.model()))
      if (std::atoi(line.c_str()) >= 14) after.push_back(line);
    EXPECT_EQ(after, c.assigned);
  }
}

// Token sequences as the tables write them (operator codes in brackets,
// integers without a point, reals with one, $X the derivative of X). A
// condition is registered after its THEN branch, so nested ones come first.
TEST_F(ControlTest, ControllerRegistersTheTextComparisonAndTheFastLag) {
  Block block("ONOFFCONTROL");
  dynamic_cast<QZ_Variable*>(block.model().FindProperty("OP"))
      ->ISCONNECTEDASOUTPUT()
      .SetCurrentValue(YWValue(true));
  ASSERT_TRUE(block.ViewsAgree());
  EXPECT_EQ(
      qztest::ConditionDiff({"QZ_If2 1 [5] [8] \"Yes\" PVCLIPPING [9] [39] [19] -1.0 SOLMODE TOL"},
                            block.model(), {2, 2}),
      "");
  EXPECT_EQ(
      qztest::ConditionDiff(
          {"QZ_If12 3 [5] [10] [20] SPS PVSF DBLOWS [10] [20] PVSF SPS DBHIS",
           "QZ_If13 4 [6] [5] [9] [20] SPS PVSF 0 [8] \"Direct\" ACTION [5] [10] [20] SPS PVSF 0 "
           "[8] \"Reverse\" ACTION",
           "QZ_If11 2 [10] AUTOMAN 0.5", "QZ_If10 1 [9] [39] [19] -1.0 SOLMODE TOL",
           "QZ_If14 2 [10] AUTOMAN 0.5"},
          block.model(), {10, 14}),
      "");
  EXPECT_EQ(
      qztest::ListingDiff(
          {"QZ_Eqn17 10 [1] $OPMAN",
           "QZ_Eqn18 10 [19] [22] [22] [21] 0.036000000000000004 $OPMAN TIMESCALER [20] OPMAX "
           "OPMIN [20] OPMAN OPMIN",
           "QZ_Eqn19 10 [19] [22] [22] [21] 0.036000000000000004 $OPMAN TIMESCALER [20] OPMAX "
           "OPMIN [20] OPMAN OPMAX",
           "QZ_Eqn20 10 [1] $OPMAN", "QZ_Eqn21 10 [1] $OPMAN",
           "QZ_Eqn22 10 [20] OP [99] [98] OPMIN OPSS OPMAX"},
          block.model(), 0, {17, 22}),
      "");
}

TEST_F(ControlTest, GateRegistersListsDelaysAndTheLatch) {
  Block three("LOGICGATE", {{"LOGICGA", "AND"}, {"NINPUTS", "3"}});
  ASSERT_TRUE(three.ViewsAgree());
  EXPECT_EQ(qztest::ListingDiff({"QZ_Eqn1 1 [20] OUTPUT_ [47] INPUT_(1) INPUT_(2) INPUT_(3) [0]"},
                                three.model(), 0),
            "");
  Block delay("LOGICGATE", {{"LOGICGA", "OnDelay"}, {"NINPUTS", "1"}});
  ASSERT_TRUE(delay.ViewsAgree());
  EXPECT_EQ(qztest::ListingDiff({"QZ_Eqn8 1 [20] OUTPUT_ [57] INPUT_(1) [22] DURATION [21] "
                                 "0.016666666666666666 TIMESCALER",
                                 "QZ_Eqn9 1 [20] OUTPUT_ INPUT_(1)"},
                                delay.model(), 0),
            "");
  EXPECT_EQ(qztest::ConditionDiff({"QZ_If9 1 [8] 1 INPUT_(1)"}, delay.model()), "");
  Block latch("LOGICGATE", {{"LOGICGA", "Latch"}, {"NINPUTS", "2"}});
  ASSERT_TRUE(latch.ViewsAgree());
  EXPECT_EQ(qztest::ListingDiff({"QZ_Eqn12 1 [20] [22] [21] 3600 $DEFAULT TIMESCALER [21] [22] 60 "
                                 "INPUTFILTER [20] INPUT_(1) DEFAULT",
                                 "QZ_Eqn13 1 [1] $DEFAULT", "QZ_Eqn14 1 [20] OUTPUT_ [17] DEFAULT"},
                                latch.model(), 0),
            "");
  EXPECT_EQ(qztest::ConditionDiff({"QZ_If13 1 [8] 1 INPUT_(2)"}, latch.model()), "");
}

TEST_F(ControlTest, SelectorAndSensorRegisterTheirTablesTokens) {
  Block selector("SIGNALSELECTOR", {{"NSIGNAL", "2"}});
  ASSERT_TRUE(selector.ViewsAgree());
  EXPECT_EQ(qztest::ConditionDiff(
                {"QZ_If1 1 [10] [39] [20] #1 SELSIG 0.4", "QZ_If1 1 [10] [39] [20] #2 SELSIG 0.4"},
                selector.model()),
            "");
  EXPECT_EQ(qztest::ListingDiff({"QZ_Eqn3 2 [20] OUTPUT_ [44] SIG(1) SIG(2) [0]"}, selector.model(),
                                0, {3, 3}),
            "");
  Block sensor("SENSOR");
  ASSERT_TRUE(sensor.ViewsAgree());
  EXPECT_EQ(qztest::ListingDiff(
                {"QZ_Eqn4 4 [20] SIG2 [19] [21] [22] TAU [21] 0.016666666666666666 TIMESCALER "
                 "$SIG3 SIG3",
                 "QZ_Eqn5 5 [20] INTERVALS [22] [21] 0.016666666666666666 [21] TIMESCALER [55] "
                 "INTERVAL",
                 "QZ_Eqn6 5 [20] SIG4 [57] SIG3 [19] [22] DEADTIME [21] 0.016666666666666666 "
                 "TIMESCALER [39] [20] [55] [22] [21] INTERVALSINT INTERVAL [21] "
                 "0.016666666666666666 TIMESCALER"},
                sensor.model(), 0, {4, 6}),
            "");
  EXPECT_EQ(qztest::ConditionDiff({"QZ_If1 1 [9] INTERVAL 1e-05", "QZ_If3 1 [10] FAILED 0.5"},
                                  sensor.model()),
            "");
}

// The pattern with the host's n-th allocation failing, for n = 1, 2, ...
// until it gets through: std::bad_alloc for the host, no block left once the
// block goes, and every call registered before the failure has its adapter.
TEST_F(ControlTest, PatternSurvivesEachAllocationFailure) {
  for (const char* type : {"ONOFFCONTROL", "SENSOR"}) {
    SCOPED_TRACE(type);
    bool through = false;
    int failures = 0;
    for (std::uint64_t n = 1; !through && n < 200; ++n) {
      const std::size_t blocks = zebexp::LiveBlocks();
      {
        Block block(type);
        zebexp::FailAllocationAt(n);
        int* none = nullptr;
        try {
          block.model().JacPattern(none, none, nullptr);
          through = true;
        } catch (const std::bad_alloc&) {
          ++failures;
        }
        zebexp::FailAllocationAt(0);
        const zebexp::EquationRecord record(block.model());
        for (int i = 0; i < record.ProcedureCallCount(); ++i)
          EXPECT_NE(record.ProcedureCall(i), nullptr) << "failure " << n;
        if (through) {
          EXPECT_EQ(record.ProcedureCallCount(), std::string(type) == "SENSOR" ? 2 : 1);
        }
      }
      EXPECT_EQ(zebexp::LiveBlocks(), blocks) << "failure " << n;
    }
    EXPECT_TRUE(through);
    EXPECT_GT(failures, 0);
  }
}

// Each block's "Initialize" script: the host's text, its lines and its
// character count; a second instance's request builds no further pair.
TEST_F(ControlTest, FiveInitializeScriptsAsTheHostReceivesThem) {
  const struct {
    const char* type;
    int lines;
    int characters;
    const char* first;
    const char* last;
  } scripts[] = {
      {"ONOFFCONTROL", 43, 1287, "' Initialize controller parameters using steady state values\n",
       "  MsgBox \"The range for PV or OP is unusually small.  Please check the values on the "
       "Ranges tab.\"\nEnd If\n"},
      {"LOGICGATE", 21, 585, "' Initialize", "next\nIf LogicGa.value=\"Latch\" Then\n"},
      {"LOGICCOMPARE", 14, 485, "' Initialize", "  Output_.value = 0\nEnd If\n"},
      {"SIGNALSELECTOR", 15, 321, "' Initialize", "  If (i-Selsig.value<0.4) Then\n"},
      {"SENSOR", 18, 471, "' Initialize", "If (Clipping = \"Yes\") Then\n"},
  };
  for (const auto& s : scripts) {
    SCOPED_TRACE(s.type);
    const qztest::TypeRow* row = qztest::FindType(s.type);
    ASSERT_NE(row, nullptr);
    std::u16string first, second;
    std::size_t built = 0;
    for (std::u16string* text : {&first, &second}) {
      QZ_ModelType* block = row->factory();
      const std::size_t from = zebexp::CallLog::Get().Calls().size();
      const char16_t* answer = block->Script(u"Initialize", 0);
      for (std::size_t i = from; i < zebexp::CallLog::Get().Calls().size(); ++i)
        if (zebexp::CallLog::Get().Calls()[i].op == "QZ_Script") ++built;
      if (answer != nullptr) *text = answer;
      block->Release();
    }
    EXPECT_LE(built, 2u) << "one pair at most, on the first request";
    EXPECT_EQ(first, second);
    const std::string text(first.begin(), first.end());
    EXPECT_EQ(static_cast<int>(text.size()), s.characters);
    int lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, s.lines);
    EXPECT_EQ(text.rfind(s.first, 0), 0u);
    EXPECT_NE(text.find(s.last), std::string::npos) << text;
  }
  // The controller's lines 30 and 31 end with one blank.
  QZ_ModelType* controller = qztest::FindType("ONOFFCONTROL")->factory();
  const std::u16string text = controller->Script(u"Initialize", 0);
  controller->Release();
  EXPECT_NE(text.find(u"    ' Set the output range \n    If ManipVal>0.0 Then \n"),
            std::u16string::npos);
}

}  // namespace
}  // namespace control_views_test
}  // namespace control_test
