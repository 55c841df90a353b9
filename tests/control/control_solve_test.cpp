// Small problems of control blocks solved in a steady state (PSOLMODE 1)
// through the stand-in host, with the numbers worked out from the blocks'
// equations by hand; the controller's switching evaluated in the dynamic
// mode; equal range ends reported as a failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/type_table.h"
#include "control_fixture.h"
#include "zebexp/evaluate.h"
#include "zebexp/routines.h"
#include "zebexp/solver.h"

namespace control_test {
namespace control_solve_test {
namespace {

using Lines = std::vector<std::string>;

// The gate's output for each pair of inputs (0,0), (0,1), (1,0), (1,1).
TEST_F(ControlTest, GateTruthTables) {
  const struct {
    const char* kind;
    double out[4];
  } tables[] = {
      {"AND", {0, 0, 0, 1}},  {"OR", {0, 1, 1, 1}},  {"XOR", {0, 1, 1, 0}},
      {"NAND", {1, 1, 1, 0}}, {"NOR", {1, 0, 0, 0}}, {"XNOR", {1, 0, 0, 1}},
  };
  const int in[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (const auto& t : tables)
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(std::string(t.kind) + " " + std::to_string(in[k][0]) + std::to_string(in[k][1]));
      zebexp::Problem problem;
      const Solved s =
          SolveLines(problem, {"instance G LOGICGATE", std::string("set G.LOGICGA ") + t.kind,
                               "set G.NINPUTS 2", "fix G.INPUT_(1) " + std::to_string(in[k][0]),
                               "fix G.INPUT_(2) " + std::to_string(in[k][1])});
      ASSERT_TRUE(s.converged) << s.message;
      EXPECT_EQ(ValueOf(problem, "G.OUTPUT_"), t.out[k]);
    }
}

// NOT is one minus its input; the delays pass the input in a steady state
// (DELAY gives its first operand); the latch's tracked value follows input
// 1 while input 2 is 1, and code 17 rounds it to the output.
TEST_F(ControlTest, GateNotDelaysAndLatch) {
  const struct {
    Lines lines;
    const char* path;
    double expected;
  } cases[] = {
      {{"set G.LOGICGA NOT", "set G.NINPUTS 1", "fix G.INPUT_(1) 1"}, "G.OUTPUT_", 0},
      {{"set G.LOGICGA NOT", "set G.NINPUTS 1", "fix G.INPUT_(1) 0"}, "G.OUTPUT_", 1},
      {{"set G.LOGICGA OnDelay", "set G.NINPUTS 1", "fix G.INPUT_(1) 1"}, "G.OUTPUT_", 1},
      {{"set G.LOGICGA OffDelay", "set G.NINPUTS 1", "fix G.INPUT_(1) 0"}, "G.OUTPUT_", 0},
      {{"set G.LOGICGA Latch", "fix G.INPUT_(1) 0.8", "fix G.INPUT_(2) 1"}, "G.DEFAULT", 0.8},
      {{"set G.LOGICGA Latch", "fix G.INPUT_(1) 0.8", "fix G.INPUT_(2) 1"}, "G.OUTPUT_", 1},
      // Code 17 is a step: Newton's line search does not cross it, so the
      // tracked value starts on the side of the answer (it starts at 1).
      {{"set G.LOGICGA Latch", "fix G.INPUT_(1) 0.3", "fix G.INPUT_(2) 1", "value G.DEFAULT 0.4"},
       "G.OUTPUT_",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.front() + " " + c.lines.back() + " " + c.path);
    zebexp::Problem problem;
    Lines lines = {"instance G LOGICGATE"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    const Solved s = SolveLines(problem, lines);
    ASSERT_TRUE(s.converged) << s.message;
    EXPECT_NEAR(ValueOf(problem, c.path), c.expected, 1e-12);
  }
}

TEST_F(ControlTest, ComparatorOutputs) {
  const struct {
    const char* kind;
    int a, b;
    double out;
  } cases[] = {
      {"GE", 3, 3, 1}, {"GT", 3, 3, 0}, {"EQ", 3, 3, 1}, {"NEQ", 3, 3, 0},
      {"LE", 3, 3, 1}, {"LT", 3, 3, 0}, {"LT", 2, 5, 1}, {"GT", 2, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
    zebexp::Problem problem;
    const Solved s = SolveLines(
        problem, {"instance L LOGICCOMPARE", std::string("set L.LOGICCOMP ") + c.kind,
                  "fix L.INPUT1 " + std::to_string(c.a), "fix L.INPUT2 " + std::to_string(c.b)});
    ASSERT_TRUE(s.converged) << s.message;
    EXPECT_EQ(ValueOf(problem, "L.OUTPUT_"), c.out);
  }
}

// The input whose index lies within 0.4 of SELSIG, else 0 (2.5 lies 0.5
// from both 2 and 3); with the defaults INPUT_(1) is selected and is 0.
TEST_F(ControlTest, SelectorPassesTheSelectedInput) {
  for (const auto& [selected, out] : {std::pair{"2.3", 20.0}, {"2.7", 30.0}, {"2.5", 0.0}}) {
    SCOPED_TRACE(selected);
    zebexp::Problem problem;
    const Solved s =
        SolveLines(problem, {"instance S SIGNALSELECTOR", "set S.NSIGNAL 3", "fix S.INPUT_(1) 10",
                             "fix S.INPUT_(2) 20", "fix S.INPUT_(3) 30",
                             std::string("fix S.SELSIG ") + selected});
    ASSERT_TRUE(s.converged) << s.message;
    EXPECT_EQ(ValueOf(problem, "S.OUTPUT_"), out);
  }
  zebexp::Problem defaults;
  const Solved s = SolveLines(defaults, {"instance S SIGNALSELECTOR"});
  ASSERT_TRUE(s.converged) << s.message;
  EXPECT_EQ(ValueOf(defaults, "S.OUTPUT_"), 0.0);
  EXPECT_EQ(ValueOf(defaults, "S.SIG(1)"), ValueOf(defaults, "S.INPUT_(1)"));
}

// Input 60 passes unchanged with the defaults; 2 * 60 + 1 = 121 is clipped
// to 100; a failed sensor (FAILED 1, or exactly 0.5) gives OPFAILED.
TEST_F(ControlTest, SignalSensorOutputs) {
  const struct {
    Lines lines;
    double out;
  } cases[] = {
      {{"fix S.INPUT_ 60"}, 60},
      {{"set S.CLIPPING Yes", "fix S.INPUT_ 60", "fix S.GAIN 2", "fix S.OFFSET 1"}, 100},
      {{"fix S.INPUT_ 60", "fix S.FAILED 1", "fix S.OPFAILED 7"}, 7},
      {{"fix S.INPUT_ 60", "fix S.FAILED 0.5", "fix S.OPFAILED 7"}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.back());
    zebexp::Problem problem;
    Lines lines = {"instance S SENSOR"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    const Solved s = SolveLines(problem, lines);
    ASSERT_TRUE(s.converged) << s.message;
    EXPECT_NEAR(ValueOf(problem, "S.OUTPUT_"), c.out, 1e-9);
  }
}

// Steady state, OP not connected as an output, PV 40 in a range of 0 to
// 100: PVS = PVSF = 40, SP = SPO = 50 and SPS = 50, the dead bands 1
// percent, OP = OPMAN = OPSS = 50 (OPS and OPMANS 50 percent); OPSS 150
// clips OP to OPMAX.
void ExpectController(zebexp::Problem& problem, double op) {
  const struct {
    const char* path;
    double value;
  } expected[] = {{"C.PVS", 40},  {"C.PVSF", 40},   {"C.SP", 50},    {"C.SPS", 50},
                  {"C.DBHIS", 1}, {"C.DBLOWS", 1},  {"C.OP", op},    {"C.OPMAN", op},
                  {"C.OPS", op},  {"C.OPMANS", op}, {"C.SOLMODE", 1}};
  for (const auto& e : expected) EXPECT_NEAR(ValueOf(problem, e.path), e.value, 1e-9) << e.path;
}

TEST_F(ControlTest, ControllerSteadyState) {
  zebexp::Problem problem;
  Solved s = SolveLines(problem, {"instance C ONOFFCONTROL", "fix C.PV 40"});
  ASSERT_TRUE(s.converged) << s.message;
  ExpectController(problem, 50);
  // OPSS 150 clips OP to OPMAX; OP = max(OPMIN, min(OPMAX, OPMAN)) then
  // holds for every OPMAN from 100 up, so the host reaches OP 100 but names
  // OPMAN (and OPMANS with it) as undetermined rather than report a solution.
  zebexp::Problem clipped;
  s = SolveLines(clipped, {"instance C ONOFFCONTROL", "fix C.PV 40", "fix C.OPSS 150"});
  EXPECT_FALSE(s.converged);
  EXPECT_NE(s.message.find("do not determine C.OPMANS (C.OPMAN moves with it"), std::string::npos)
      << s.message;
  EXPECT_NEAR(ValueOf(clipped, "C.OP"), 100, 1e-9);
  EXPECT_GE(ValueOf(clipped, "C.OPMAN"), 100 - 1e-9);
}

// OP connected as an output: a steady state holds OPMAN (an Initial state
// whose automatic-mode equation is its time derivative alone) at its value,
// and OP = OPMAN = 95 within OPMIN 0 and OPMAX 100. Solved again with OPMAN
// free the equation stays and nothing determines OPMAN: the second solve
// must see the new specification, not the first one's compiled system.
TEST_F(ControlTest, AHeldOutputFollowsItsSpecificationBetweenSolves) {
  zebexp::Problem problem;
  Solved s =
      SolveLines(problem, {"instance C ONOFFCONTROL", "instance S SENSOR", "connect C.OP S.INPUT_",
                           "free S.INPUT_", "fix C.PV 40", "value C.OPMAN 95"});
  ASSERT_TRUE(s.converged) << s.message;
  EXPECT_NEAR(ValueOf(problem, "C.OP"), 95, 1e-9);
  auto* opman = dynamic_cast<QZ_Variable*>(problem.Find("C.OPMAN"));
  ASSERT_NE(opman, nullptr);
  ASSERT_EQ(opman->CurrentSpec(), QZ_SPEC_INITIAL);
  opman->SPEC().SetCurrentValue(YWValue(QZ_SPEC_FREE));
  const zebexp::SolveReport freed = zebexp::Solve(problem);
  EXPECT_FALSE(freed.converged) << freed.Text();
  EXPECT_NE(freed.structure.Text().find("C.OPMAN"), std::string::npos) << freed.structure.Text();
  // And back: held again, solved again.
  opman->SPEC().SetCurrentValue(YWValue(QZ_SPEC_INITIAL));
  const zebexp::SolveReport again = zebexp::Solve(problem);
  EXPECT_TRUE(again.converged) << again.Text() << "\n" << again.structure.Text();
}

// The sensor's output connected to the controller's PV: PV turns Free
// (assignment 51) and takes the sensor's 40.
TEST_F(ControlTest, SensorDrivesTheControllersPv) {
  zebexp::Problem problem;
  const Solved s = SolveLines(problem, {"instance S SENSOR", "instance C ONOFFCONTROL",
                                        "connect S.OUTPUT_ C.PV", "fix S.INPUT_ 40"});
  ASSERT_TRUE(s.converged) << s.message;
  EXPECT_EQ(dynamic_cast<QZ_Variable*>(problem.Find("C.PV"))->CurrentSpec(), QZ_SPEC_FREE);
  EXPECT_NEAR(ValueOf(problem, "C.PV"), 40, 1e-9);
  ExpectController(problem, 50);
}

// PVMAX = PVMIN divides by zero: the solve fails and names the scaling
// equation; it never reports a solution.
TEST_F(ControlTest, EqualRangeEndsFailNamingTheEquation) {
  zebexp::Problem problem;
  const Solved s = SolveLines(problem, {"instance C ONOFFCONTROL", "fix C.PV 40", "set C.PVMAX 0"});
  EXPECT_FALSE(s.converged);
  EXPECT_NE(s.message.find("the residual of C.QZ_Eqn3 is not finite"), std::string::npos)
      << s.message;
}

// The active equation of the output tree in the dynamic mode: "Direct"
// runs towards OPMIN above the dead band, holds inside it and runs towards
// OPMAX below; "Reverse" swaps the ends; an error exactly at the band's
// edge lies outside it. OP connected as an output: the same through
// QZ_Eqn17 to QZ_Eqn19.
std::string ActiveOutputEquation(const char* action, double pvsf, bool output) {
  zebexp::Problem problem;
  std::string why;
  EXPECT_TRUE(problem.Add("C", qztest::FindType("ONOFFCONTROL")->make(), &why)) << why;
  EXPECT_TRUE(problem.Set("C.ACTION", action, &why)) << why;
  auto* op = dynamic_cast<QZ_Variable*>(problem.Find("C.OP"));
  if (output) op->ISCONNECTEDASOUTPUT().SetCurrentValue(YWValue(true));
  EXPECT_TRUE(problem.Build(&why)) << why;
  for (const auto& [path, value] :
       {std::pair{"C.SPS", 50.0}, {"C.DBLOWS", 1.0}, {"C.DBHIS", 1.0}, {"C.PVSF", pvsf}})
    EXPECT_TRUE(problem.SetValue(path, value, &why)) << why;
  EXPECT_TRUE(zebexp::SetSolutionMode(zebexp::kDynamicMode));
  { zebexp::SteadyStateSystem start(problem); }  // SOLMODE from PSOLMODE
  EXPECT_EQ(ValueOf(problem, "C.SOLMODE"), 2.0);
  const QZ_ModelType& model = *problem.FindInstance("C");
  const int base = qztest::FindType("ONOFFCONTROL")->groupBase(model);
  std::string found;
  for (const QZ_EquationType* e : zebexp::ActiveEquations(model))
    if (e != nullptr && e->Group() == base + 10) found = problem.EquationName(*e);
  return found;
}

TEST_F(ControlTest, ControllerSwitchesAtTheDeadBand) {
  const struct {
    const char* action;
    double pvsf;
    const char* apart;   // OP not connected as an output
    const char* output;  // OP connected as an output
  } cases[] = {
      {"Direct", 40, "C.QZ_Eqn24", "C.QZ_Eqn18"},  {"Direct", 49.5, "C.QZ_Eqn23", "C.QZ_Eqn17"},
      {"Direct", 60, "C.QZ_Eqn25", "C.QZ_Eqn19"},  {"Reverse", 40, "C.QZ_Eqn25", "C.QZ_Eqn19"},
      {"Reverse", 60, "C.QZ_Eqn24", "C.QZ_Eqn18"}, {"Direct", 49, "C.QZ_Eqn24", "C.QZ_Eqn18"},
      {"Direct", 51, "C.QZ_Eqn25", "C.QZ_Eqn19"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.pvsf));
    EXPECT_EQ(ActiveOutputEquation(c.action, c.pvsf, false), c.apart);
    EXPECT_EQ(ActiveOutputEquation(c.action, c.pvsf, true), c.output);
  }
}

}  // namespace
}  // namespace control_solve_test
}  // namespace control_test
