// What the stand-in host gives the control blocks: signal connections
// between variables, the case-blind text comparison of the evaluator, the
// simulation time, and the integer and gaussian routines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/type_table.h"
#include "control_fixture.h"
#include "routines/routine_frame.h"
#include "zebexp/evaluate.h"
#include "zebexp/routines.h"
#include "zebexp/vars.h"

namespace control_test {
namespace signal_host_test {
namespace {

using routine_test::Frame;

QZ_Variable& Variable(zebexp::Problem& problem, const char* path) {
  auto* v = dynamic_cast<QZ_Variable*>(problem.Find(path));
  EXPECT_NE(v, nullptr) << path;
  return *v;
}

// Both variables are connected at once, the source also as an output; the
// build makes them one variable. A variable with itself, a target that
// has its source already, and a variable with a port are refused.
TEST_F(ControlTest, SignalConnectionsFlagAndJoinTwoVariables) {
  zebexp::Problem problem;
  std::string why;
  ASSERT_TRUE(problem.Add("S", qztest::FindType("SENSOR")->make(), &why)) << why;
  ASSERT_TRUE(problem.Add("C", qztest::FindType("ONOFFCONTROL")->make(), &why)) << why;
  EXPECT_FALSE(problem.Connect("S.OUTPUT_", "S.OUTPUT_", &why));
  EXPECT_NE(why.find("with itself"), std::string::npos) << why;
  ASSERT_TRUE(problem.Connect("S.OUTPUT_", "C.PV", &why)) << why;
  EXPECT_FALSE(problem.Connect("S.SIG1", "C.PV", &why));
  EXPECT_NE(why.find("takes its value from S.OUTPUT_ already"), std::string::npos) << why;
  EXPECT_FALSE(problem.Connect("S.OUTPUT_", "C", &why));
  EXPECT_EQ(problem.ConnectionCount(), 0);

  QZ_Variable& source = Variable(problem, "S.OUTPUT_");
  QZ_Variable& target = Variable(problem, "C.PV");
  EXPECT_TRUE(source.ISCONNECTED().v());
  EXPECT_TRUE(source.ISCONNECTEDASOUTPUT().v());
  EXPECT_TRUE(target.ISCONNECTED().v());
  EXPECT_FALSE(target.ISCONNECTEDASOUTPUT().v());
  EXPECT_FALSE(Variable(problem, "C.OP").ISCONNECTEDASOUTPUT().v());

  ASSERT_TRUE(problem.Build(&why)) << why;
  EXPECT_EQ(problem.Representative(&target), problem.Representative(&source));
  EXPECT_EQ(problem.GroupName(&target), "S.OUTPUT_ = C.PV");
}

// "Yes" == PVCLIPPING holds for every letter case of the parameter's text.
TEST_F(ControlTest, TextComparisonIgnoresLetterCase) {
  Block block("ONOFFCONTROL");
  ASSERT_TRUE(block.ViewsAgree());
  auto* clipping = dynamic_cast<QZ_VarParam*>(block.model().FindProperty("PVCLIPPING"));
  auto* solmode = dynamic_cast<QZ_Variable*>(block.model().FindProperty("SOLMODE"));
  solmode->SetCurrentValue(YWValue(2.0));  // not a steady state
  for (const auto& [text, holds] :
       {std::pair{"Yes", true}, {"yes", true}, {"YES", true}, {"No", false}, {"Yess", false}}) {
    clipping->SetCurrentValue(YWValue(text));
    EXPECT_EQ(zebexp::ConditionHolds(block.model(), 0), holds) << text;
  }
}

TEST_F(ControlTest, VariablesReadTheSimulationTime) {
  zebexp::SetSimulationTime(2.25);
  EXPECT_EQ(QZ_Variable::Time(), 2.25);
  zebexp::SetSimulationTime(0.0);
  EXPECT_EQ(QZ_Variable::Time(), 0.0);
}

double Call(const char* entry, double x, int* status) {
  Frame f;
  f.Real(x).Out();
  *status = f.Call14(zebexp::FindRoutine14("tarnbrook", entry));
  return f.Outputs(0).at(0);
}

// PINT truncates toward zero; a non-finite input fails with 4 and leaves
// the output alone.
TEST_F(ControlTest, IntegerRoutineTruncatesTowardZero) {
  for (const auto& [x, part] :
       {std::pair{2.7, 2.0}, {-2.7, -2.0}, {30.0, 30.0}, {0.99999, 0.0}, {-0.5, -0.0}}) {
    int status = -1;
    EXPECT_EQ(Call("YW55IF_spint", x, &status), part) << x;
    EXPECT_EQ(status, 0);
  }
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL}) {
    int status = -1;
    EXPECT_EQ(Call("YW55IF_spint", bad, &status), Frame::kFill);
    EXPECT_EQ(status, 4);
  }
}

// PGAUSS depends on the time alone: the same time gives the same deviate,
// other times others; over many times the deviates have mean about 0 and
// standard deviation about 1.
TEST_F(ControlTest, GaussianRoutineIsAStandardDeviateOfTheTime) {
  int status = -1;
  const double at = Call("YW55IF_spgauss", 0.5, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Call("YW55IF_spgauss", 0.5, &status), at);
  EXPECT_NE(Call("YW55IF_spgauss", 0.75, &status), at);
  EXPECT_EQ(Call("YW55IF_spgauss", -0.0, &status), Call("YW55IF_spgauss", 0.0, &status));
  double sum = 0, squares = 0;
  const int n = 4000;
  for (int i = 0; i < n; ++i) {
    const double g = Call("YW55IF_spgauss", i * 0.01, &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(std::isfinite(g));
    sum += g;
    squares += g * g;
  }
  const double mean = sum / n;
  EXPECT_NEAR(mean, 0.0, 0.1);
  EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 1.0, 0.1);
  Call("YW55IF_spgauss", std::numeric_limits<double>::quiet_NaN(), &status);
  EXPECT_EQ(status, 4);
}

}  // namespace
}  // namespace signal_host_test
}  // namespace control_test
