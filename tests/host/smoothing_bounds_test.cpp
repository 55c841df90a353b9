// A smoothed flash element's compositions may lie above their upper bound
// by its smoothing tolerance, and that slack follows the basis and the
// tolerance in force when each solve starts: a problem solved at one
// tolerance, then at another (a value changed, no attribute), is bounded
// by the second.
//
// SMOOTHELEMENT stands for a flash element: its composition X (a mole
// fraction, bounds 0 and 1) solves X = 1 + FLASHSMOOTHTOL / 2, above 1 by
// half its tolerance, as a pure phase's fraction under smoothing lies.
// SMOOTHHOLDER holds two of them and hands them its basis, as a stream
// does; its own Y (Y = 1/2) takes the largest of its elements' slacks.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "catalog/container_types.h"
#include "common/host_balance.h"
#include "frame/container_ops.h"
#include "frame/walk_kit.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

namespace smoothing_bounds_test {

using namespace qz::expr;

#define QZ_BODY_SMOOTHELEMENT(ROW)                          \
  ROW(MEMBER, FLASHBASIS, QZ_STRINGPARAMETER, 0, nullptr)   \
  ROW(MEMBER, FLASHSMOOTHTOL, QZ_REALPARAMETER, 0, nullptr) \
  ROW(MEMBER, X, QZ_MOLEFRACTION, 0, nullptr)               \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SMOOTHELEMENT, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SMOOTHELEMENT, QZ_GENERICMODEL)
void QZ_SMOOTHELEMENT::Equations(qz::EquationWalk& eq) {
  eq.Equation(1, 1, Equals(X, 1.0 + FLASHSMOOTHTOL * 0.5));
}

#define QZ_BODY_SMOOTHHOLDER(ROW)                         \
  ROW(MEMBER, FLASHBASIS, QZ_STRINGPARAMETER, 0, nullptr) \
  ROW(MEMBER, Y, QZ_MOLEFRACTION, 0, nullptr)             \
  ROW(MEMBER, E1, QZ_SMOOTHELEMENT, 0, nullptr)           \
  ROW(MEMBER, E2, QZ_SMOOTHELEMENT, 0, nullptr)           \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SMOOTHHOLDER, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SMOOTHHOLDER, QZ_GENERICMODEL)
void QZ_SMOOTHHOLDER::Equations(qz::EquationWalk& eq) { eq.Equation(1, 1, Equals(Y, 0.5)); }

namespace {

class SmoothingBounds : public qztest::HostBalancedTest {
 protected:
  void SetUp() override {
    HostBalancedTest::SetUp();
    zebexp::CallLog::Get().SetEnabled(false);
    ASSERT_TRUE(problem.Add("H", new QZ_SMOOTHHOLDER));
    std::string why;
    ASSERT_TRUE(problem.Build(&why)) << why;
  }

  QZ_VarParam& At(const char* path) {
    auto* v = dynamic_cast<QZ_VarParam*>(problem.Find(path));
    EXPECT_NE(v, nullptr) << path;
    return *v;
  }
  void Set(const char* path, const char* text) { At(path).SetCurrentValue(YWValue(text)); }
  void Set(const char* path, double value) { At(path).SetCurrentValue(YWValue(value)); }

  // Each unknown's upper bound in the system a solve would start from.
  struct Upper {
    const char* path;
    double upper;
  };
  void ExpectUppers(const std::vector<Upper>& expected) {
    zebexp::SteadyStateSystem system(problem);
    ASSERT_TRUE(system.Error().empty()) << system.Error();
    const std::vector<double> upper = system.Upper();
    for (const Upper& e : expected) {
      int column = -1;
      for (int k = 0; k < system.UnknownCount(); ++k)
        if (system.Unknown(k) == &At(e.path)) column = k;
      ASSERT_GE(column, 0) << e.path;
      EXPECT_DOUBLE_EQ(upper[static_cast<std::size_t>(column)], e.upper) << e.path;
    }
  }
  // Every unknown from 0.5, the middle of its bounds.
  zebexp::SolveReport SolveFromTheMiddle() {
    for (const char* path : {"H.Y", "H.E1.X", "H.E2.X"}) At(path).SetCurrentValue(YWValue(0.5));
    return zebexp::Solve(problem);
  }

  zebexp::Problem problem;
};

TEST_F(SmoothingBounds, TheSlackFollowsTheToleranceInForceAtEachSolve) {
  for (const char* path : {"H.FLASHBASIS", "H.E1.FLASHBASIS", "H.E2.FLASHBASIS"})
    Set(path, "SmoothEquation");
  Set("H.E1.FLASHSMOOTHTOL", 1e-3);
  Set("H.E2.FLASHSMOOTHTOL", 2e-3);
  // Each element's X above 1 by its own tolerance; the holder's Y by the
  // larger of the two.
  ExpectUppers({{"H.E1.X", 1.001}, {"H.E2.X", 1.002}, {"H.Y", 1.002}});
  zebexp::SolveReport first = SolveFromTheMiddle();
  ASSERT_TRUE(first.converged) << first.Text();
  EXPECT_NEAR(At("H.E1.X").CurrentValue().Real(), 1.0005, 1e-12);

  // A tolerance ten times wider: X = 1.005 lies above the first solve's
  // bound 1.001, within the new 1.01.
  Set("H.E1.FLASHSMOOTHTOL", 1e-2);
  ExpectUppers({{"H.E1.X", 1.01}, {"H.E2.X", 1.002}, {"H.Y", 1.01}});
  zebexp::SolveReport wider = SolveFromTheMiddle();
  ASSERT_TRUE(wider.converged) << wider.Text();
  EXPECT_NEAR(At("H.E1.X").CurrentValue().Real(), 1.005, 1e-12);

  // Back to a narrower one: the bound narrows with it.
  Set("H.E1.FLASHSMOOTHTOL", 1e-4);
  ExpectUppers({{"H.E1.X", 1.0001}, {"H.Y", 1.002}});
  zebexp::SolveReport narrower = SolveFromTheMiddle();
  ASSERT_TRUE(narrower.converged) << narrower.Text();
  EXPECT_NEAR(At("H.E1.X").CurrentValue().Real(), 1.00005, 1e-12);
}

// The basis too is a value: an element taken off SmoothEquation has no
// slack at the next solve, and X = 1.005 is then no solution.
TEST_F(SmoothingBounds, TheSlackFollowsTheBasisInForceAtEachSolve) {
  for (const char* path : {"H.FLASHBASIS", "H.E1.FLASHBASIS", "H.E2.FLASHBASIS"})
    Set(path, "SmoothEquation");
  Set("H.E1.FLASHSMOOTHTOL", 1e-2);
  Set("H.E2.FLASHSMOOTHTOL", 1e-2);
  zebexp::SolveReport smoothed = SolveFromTheMiddle();
  ASSERT_TRUE(smoothed.converged) << smoothed.Text();

  Set("H.E1.FLASHBASIS", "Equation");
  Set("H.FLASHBASIS", "Equation");
  ExpectUppers({{"H.E1.X", 1.0}, {"H.E2.X", 1.01}, {"H.Y", 1.0}});
  zebexp::SolveReport plain = SolveFromTheMiddle();
  EXPECT_FALSE(plain.converged);
  EXPECT_NE(plain.Text().find("H.E1.X"), std::string::npos) << plain.Text();
}

}  // namespace

}  // namespace smoothing_bounds_test
