// The time-data block: its members and assignments against the texts
// written by hand (tests/data/expected/control_timedata/), its equations'
// tokens, both views over its options, its index sets under user values
// beyond their bounds, and the signal it plays, solved at given times.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/expected_texts.h"
#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/token_listing.h"
#include "control/control_types.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"

namespace timedata_test {
namespace {

using qztest::Lines;

class TimeDataTest : public qztest::HostBalancedTest {};

// A block with its simulation: bound, the user's values given, dimensioned
// and assigned once with the host's arguments (1, 0).
struct Driven {
  zebexp::Simulation simulation;  // outlives the block, as the host's does
  QZ_TIMEDATA block{true, nullptr};

  Driven() { simulation.Bind(block); }

  // NAME := VALUE as the user's value: an integer parameter takes a whole
  // number, anything else the text.
  void Option(const std::string& name, const std::string& value) {
    auto* member = dynamic_cast<QZ_VarParam*>(block.FindProperty(name.c_str()));
    ASSERT_NE(member, nullptr) << name;
    if (dynamic_cast<QZ_INTEGERPARAMETER*>(member) != nullptr)
      member->SetCurrentValue(YWValue(std::stoi(value)));
    else
      member->SetCurrentValue(YWValue(value.c_str()));
  }

  long Assign() {
    block.SetDims();
    zebexp::AssignmentLog::Get().Clear();
    return block.ExecuteAssignments(1, 0);
  }

  std::vector<int> Set(const QZ_Set& set) const {
    std::vector<int> members;
    const QZ_SetValue& value = set.Members();
    for (int i = 0; i < value.SetSize(); ++i) members.push_back(value.Integer(i));
    return members;
  }
};

class TimeDataTexts : public TimeDataTest,
                      public ::testing::WithParamInterface<qztest::ExpectedCase> {};

TEST_P(TimeDataTexts, AsWrittenByHand) {
  const qztest::ExpectedCase& c = GetParam();
  for (const std::string& error : c.errors) ADD_FAILURE() << error;
  ASSERT_EQ(c.type, "TIMEDATA");
  Driven d;
  for (const std::string& line : c.given) {
    std::istringstream words(line);
    std::string keyword, name, value;
    words >> keyword >> name >> value;
    ASSERT_EQ(keyword, "option") << c.where;
    d.Option(name, value);
  }
  EXPECT_EQ(d.Assign(), 0);
  if (!c.members.empty()) {
    EXPECT_EQ(qztest::Members(d.block), c.members) << c.where;
  }
  if (!c.assignments.empty()) {
    EXPECT_EQ(qztest::Assigned(d.block), c.assignments) << c.where;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Data, TimeDataTexts,
    ::testing::ValuesIn(qztest::ReadExpectedCases(QZ_TEST_DATA_DIR "/expected/control_timedata")),
    [](const ::testing::TestParamInfo<qztest::ExpectedCase>& info) {
      return qztest::CaseName(info.param);
    });

// --- equations -------------------------------------------------------------------------

// Both views with the host's last group at 0: the consistency check's report.
zebexp::ConsistencyReport Views(QZ_TIMEDATA& block) { return zebexp::CheckConsistency(block, 0); }

// The tokens of three points 10 s apart, as the block's token table lists
// them: the integer terms -1 and 1, every other number real, the loop
// element #k, X's elements by their times.
TEST_F(TimeDataTest, TokensOfThreePoints) {
  const std::string sum6 =
      "[21] [10] [39] [20] #0 TIME1 [21] 0.1 SAMPLE_TIME X(0) "
      "[21] [10] [39] [20] #10 TIME1 [21] 0.1 SAMPLE_TIME X(10) ";
  const std::string sum7 =
      "[21] [10] [39] [20] #0 TIME1 [21] 0.1 SAMPLE_TIME "
      "[19] [21] [20] 1 [22] TIME2 SAMPLE_TIME X(0) [21] [22] TIME2 SAMPLE_TIME X(10) "
      "[21] [10] [39] [20] #10 TIME1 [21] 0.1 SAMPLE_TIME "
      "[19] [21] [20] 1 [22] TIME2 SAMPLE_TIME X(10) [21] [22] TIME2 SAMPLE_TIME X(20) ";
  const std::string last = "[0] [21] [11] TIMESEC [21] [19] -1 NPTS SAMPLE_TIME X(20)";
  const std::string head =
      "QZ_Eqn2 1 [19] FRACTIME [20] [18] [22] [21] [55] TIMESCALER ENDTIME "
      "[22] [21] [55] TIMESCALER ENDTIME";
  const std::vector<std::string> common = {
      head,
      "QZ_Eqn3 1 [20] TIMESEC [21] FRACTIME ENDTIME",
      "QZ_Eqn4 2 [20] TIME1 [21] SAMPLE_TIME [18] [22] TIMESEC SAMPLE_TIME",
      "QZ_Eqn5 3 [19] TIME2 [20] TIME1 TIMESEC",
  };
  for (const char* mode : {"Step", "Ramp"}) {
    SCOPED_TRACE(mode);
    Driven d;
    d.Option("NPTS", "3");
    d.Option("SAMPLE_TIME", "10");
    d.Option("CYCLE", "Yes");
    d.Option("MODE", mode);
    ASSERT_EQ(d.Assign(), 0);
    ASSERT_TRUE(Views(d.block).ok());
    std::vector<std::string> expected = common;
    expected.push_back(std::string(mode) == "Step"
                           ? "QZ_Eqn6 4 [20] OUTPUT_ [19] [44] " + sum6 + last
                           : "QZ_Eqn7 4 [20] OUTPUT_ [19] [44] " + sum7 + last);
    EXPECT_EQ(qztest::ListingDiff(expected, d.block, d.block.m_groupBase), "");
  }
}

// Which equations each option set registers, both views agreeing, over
// CYCLE x ACTIVE x MODE x NPTS: 1, or 2 and 3, by CYCLE; 4 and 5; then 8
// unless ACTIVE is "On" in any case, else 6 for "Step" in any case, 7 for
// any other MODE.
TEST_F(TimeDataTest, BothViewsAgreeOverTheOptions) {
  for (const char* cycle : {"No", "Yes"})
    for (const char* active : {"On", "on", "Off"})
      for (const char* mode : {"Step", "step", "Ramp", "Other"})
        for (const char* points : {"1", "2", "3"}) {
          SCOPED_TRACE(std::string(cycle) + " " + active + " " + mode + " " + points);
          Driven d;
          d.Option("CYCLE", cycle);
          d.Option("ACTIVE", active);
          d.Option("MODE", mode);
          d.Option("NPTS", points);
          ASSERT_EQ(d.Assign(), 0);
          const zebexp::ConsistencyReport report = Views(d.block);
          ASSERT_TRUE(report.ok()) << report.Text();
          const bool cycling = std::string(cycle) == "Yes";
          EXPECT_EQ(d.block.m_ownEquationCount, cycling ? 5 : 4);
          const std::string output = std::string(active) == "Off" ? "QZ_Eqn8"
                                     : std::string(mode) == "Step" || std::string(mode) == "step"
                                         ? "QZ_Eqn6"
                                         : "QZ_Eqn7";
          const std::vector<qztest::ListedEquation> listed =
              qztest::RegisteredEquations(d.block, d.block.m_groupBase);
          std::vector<std::string> names;
          for (const auto& e : listed) names.push_back(e.name);
          const std::vector<std::string> expected =
              cycling ? std::vector<std::string>{"QZ_Eqn2", "QZ_Eqn3", "QZ_Eqn4", "QZ_Eqn5", output}
                      : std::vector<std::string>{"QZ_Eqn1", "QZ_Eqn4", "QZ_Eqn5", output};
          EXPECT_EQ(names, expected);
        }
}

// --- the index sets ----------------------------------------------------------------------

// The sets are rebuilt by every call into one shared result: two blocks
// assigned one after the other each keep their own.
TEST_F(TimeDataTest, TwoBlocksKeepTheirOwnTimes) {
  Driven a, b;
  a.Option("NPTS", "2");
  b.Option("NPTS", "3");
  b.Option("SAMPLE_TIME", "5");
  ASSERT_EQ(a.Assign(), 0);
  ASSERT_EQ(b.Assign(), 0);
  EXPECT_EQ(a.Set(a.block.TIMESET), (std::vector<int>{0, 36}));
  EXPECT_EQ(a.Set(a.block.TIMESET2), (std::vector<int>{0}));
  EXPECT_EQ(b.Set(b.block.TIMESET), (std::vector<int>{0, 5, 10}));
  EXPECT_EQ(b.Set(b.block.TIMESET2), (std::vector<int>{0, 5}));
  EXPECT_EQ(a.block.X.FindElement(36) != nullptr, true);
}

// User values beyond the bounds: no points at all, or times beyond the
// set's integers. Nothing crashes, both views agree, and an equation
// whose point is missing is left out of both.
TEST_F(TimeDataTest, UserValuesBeyondTheBounds) {
  struct Case {
    const char* what;
    const char* points;
    const char* spacing;
    const char* mode;
    std::vector<int> times;
    std::vector<std::string> equations;  // after QZ_Eqn5
    double end;
  };
  const Case cases[] = {
      // No point: X(0) is missing, and with it every output equation.
      {"no points", "0", "36", "Step", {}, {}, 0.0},
      {"no points, off", "0", "36", "Off", {}, {}, 0.0},
      // 2 * 2^30 does not fit: two points, the last one (2^31) missing, so
      // the output equation, which needs it outside its sum, is left out.
      {"beyond 2^31", "3", "1073741824", "Step", {0, 1073741824}, {}, 3221225472.0},
      // With two points both fit, but the cycle's length 2^31 lies beyond
      // the integers: it is given as a real.
      {"ramp, cycle of 2^31",
       "2",
       "1073741824",
       "Ramp",
       {0, 1073741824},
       {"QZ_Eqn7"},
       2147483648.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Driven d;
    d.Option("NPTS", c.points);
    d.Option("SAMPLE_TIME", c.spacing);
    d.Option("CYCLE", "Yes");
    if (std::string(c.mode) == "Off")
      d.Option("ACTIVE", "Off");
    else
      d.Option("MODE", c.mode);
    ASSERT_EQ(d.Assign(), 0);
    EXPECT_EQ(d.Set(d.block.TIMESET), c.times);
    EXPECT_DOUBLE_EQ(d.block.ENDTIME.v(), c.end);
    // OUTPUT_ takes X(0) only when there is one.
    bool first = false;
    for (const std::string& line : qztest::Assigned(d.block))
      first = first || line.rfind("15 OUTPUT_ := ", 0) == 0;
    EXPECT_EQ(first, !c.times.empty());
    const zebexp::ConsistencyReport report = Views(d.block);
    ASSERT_TRUE(report.ok()) << report.Text();
    std::vector<std::string> names;
    for (const auto& e : qztest::RegisteredEquations(d.block, d.block.m_groupBase))
      names.push_back(e.name);
    std::vector<std::string> expected = {"QZ_Eqn2", "QZ_Eqn3", "QZ_Eqn4", "QZ_Eqn5"};
    expected.insert(expected.end(), c.equations.begin(), c.equations.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(d.block.m_ownEquationCount, static_cast<int>(expected.size()));
  }
}

// More points than NPTS's upper bound (32767) allows: the table holds that
// many, 0 to 32766 a second apart, and no more (the block switched off, so
// that no equation sums over them).
TEST_F(TimeDataTest, PointsBeyondTheUpperBoundAreCapped) {
  Driven d;
  d.Option("NPTS", "40000");
  d.Option("SAMPLE_TIME", "1");
  d.Option("ACTIVE", "Off");
  ASSERT_EQ(d.Assign(), 0);
  const std::vector<int> times = d.Set(d.block.TIMESET);
  ASSERT_EQ(times.size(), 32767u);
  EXPECT_EQ(times.front(), 0);
  EXPECT_EQ(times.back(), 32766);
}

// --- the signal, solved ----------------------------------------------------------------------

// A problem of one block of three points 10 s apart, X = 1, 2, 4 and one
// second per model time unit, solved at `time`.
struct Played {
  zebexp::Problem problem;
  zebexp::SolveReport report;

  // The staircase is not smooth in TIMESEC and TIME1: Newton starts from
  // the time into the table, `start`, and its interval.
  Played(const std::vector<std::pair<const char*, const char*>>& settings, double time,
         double start, const char* points = "3") {
    EXPECT_TRUE(problem.Add("T", new QZ_TIMEDATA(true, nullptr)));
    std::string why;
    EXPECT_TRUE(problem.Set("T.NPTS", points, &why)) << why;
    EXPECT_TRUE(problem.Set("T.SAMPLE_TIME", "10", &why)) << why;
    EXPECT_TRUE(problem.Set("T.TIMESCALER", "1", &why)) << why;
    for (const auto& [path, value] : settings)
      EXPECT_TRUE(problem.Set(path, value, &why)) << path << ": " << why;
    EXPECT_TRUE(problem.Build(&why)) << why;
    const char* const values[][2] = {{"T.X(0)", "1"}, {"T.X(10)", "2"}, {"T.X(20)", "4"}};
    for (const auto& [path, value] : values)
      if (problem.Find(path) != nullptr) {
        EXPECT_TRUE(problem.Set(path, value, &why)) << why;
      }
    const double interval = 10 * std::floor(start / 10);
    EXPECT_TRUE(problem.SetValue("T.TIMESEC", start, &why)) << why;
    EXPECT_TRUE(problem.SetValue("T.TIME1", interval, &why)) << why;
    EXPECT_TRUE(problem.SetValue("T.TIME2", start - interval, &why)) << why;
    problem.SetTime(time);
    report = zebexp::Solve(problem);
  }

  double Value(const char* path) const {
    const auto* v = dynamic_cast<const QZ_VarParam*>(problem.Find(path));
    return v != nullptr ? v->CurrentValue().Real() : NAN;
  }
};

TEST_F(TimeDataTest, PlaysTheTable) {
  struct Case {
    const char* mode;
    const char* cycle;
    const char* active;
    const char* points;
    double time;
    double start;  // the time into the table
    double output;
  };
  const Case cases[] = {
      {"Step", "No", "On", "3", 15, 15, 2},   {"Step", "No", "On", "3", 25, 25, 4},
      {"Ramp", "No", "On", "3", 15, 15, 3},   {"Ramp", "No", "On", "3", 5, 5, 1.5},
      {"Ramp", "No", "On", "3", 25, 25, 4},   {"Step", "Yes", "On", "3", 35, 5, 1},
      {"Ramp", "Yes", "On", "3", 35, 5, 1.5}, {"Step", "No", "Off", "3", 15, 15, 1},
      {"Ramp", "Yes", "Off", "3", 35, 5, 1},  {"Ramp", "No", "On", "1", 0, 0, 1},
      {"Step", "No", "On", "1", 25, 25, 1},   {"Ramp", "Yes", "On", "1", 7, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.cycle + " " + c.active + " " + c.points + " at " +
                 std::to_string(c.time));
    Played p({{"T.MODE", c.mode}, {"T.CYCLE", c.cycle}, {"T.ACTIVE", c.active}}, c.time, c.start,
             c.points);
    ASSERT_TRUE(p.report.converged) << p.report.Text();
    EXPECT_NEAR(p.Value("T.OUTPUT_"), c.output, 1e-9);
  }
}

// The interval and the cycle's fraction, and the time the problem gives.
TEST_F(TimeDataTest, IntervalAndCycle) {
  Played ramp({{"T.MODE", "Ramp"}}, 15, 15);
  ASSERT_TRUE(ramp.report.converged) << ramp.report.Text();
  EXPECT_NEAR(ramp.Value("T.TIME1"), 10, 1e-9);
  EXPECT_NEAR(ramp.Value("T.TIME2"), 5, 1e-9);
  Played cycling({{"T.MODE", "Step"}, {"T.CYCLE", "Yes"}}, 35, 5);
  ASSERT_TRUE(cycling.report.converged) << cycling.report.Text();
  EXPECT_NEAR(cycling.Value("T.ENDTIME"), 30, 1e-12);
  EXPECT_NEAR(cycling.Value("T.FRACTIME"), 1.0 / 6.0, 1e-9);
  EXPECT_NEAR(cycling.Value("T.TIMESEC"), 5, 1e-9);
}

// A zero spacing or cycle length given as a user value divides by zero:
// the solution fails and names the equation whose residual is not finite.
TEST_F(TimeDataTest, AZeroSpacingOrCycleFailsNamingTheEquation) {
  struct Case {
    const char* path;
    const char* cycle;
    const char* equation;
  };
  const Case cases[] = {{"T.SAMPLE_TIME", "No", "T.QZ_Eqn4"}, {"T.ENDTIME", "Yes", "T.QZ_Eqn2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Played p({{"T.CYCLE", c.cycle}, {c.path, "0"}}, 15, 15);
    EXPECT_FALSE(p.report.converged);
    EXPECT_NE(p.report.message.find("not finite"), std::string::npos) << p.report.Text();
    EXPECT_NE(p.report.message.find(c.equation), std::string::npos) << p.report.Text();
  }
}

}  // namespace
}  // namespace timedata_test
