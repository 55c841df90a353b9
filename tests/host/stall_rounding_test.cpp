// A solve that stalls names an unknown held at its bound only where the
// Newton step needs the far side by more than the rounding the factorised
// step carries; a step past the bound by that rounding alone is not what
// stops the solve, and the message names what does.
//
// The model: U and V with 49 (U - 1) + (V - 1) = 0 and (U - 1) + C (V - 1)
// = 0, C = 0.0205 fixed: their answer is U = V = 1 exactly (both rows
// vanish there in double arithmetic). From U = 0, V = 1 the residuals are
// -49 and -1, exact, and the Newton step is dU = 1, dV = 0. The
// factorisation does not give dV = 0: eliminating U takes l = fl(1/49)
// times the first row from the second, and fl(1/49) 49 = 1 - 1.11e-16, so
// that the second row's right side becomes 1.11e-16 where it is 0, over
// the pivot C - l = 9.18e-5: dV = 1.21e-12, some 5400 ulps of 1. Z, with
// lower bound 0 and started there, follows 1 - V - D: its step is -dV - D,
// past the bound by that rounding alone where D = 0, and by 1e-10 (far
// above the rounding, far below a margin of 1e-9) where D = 1e-10. Where
// D = 2e-12 the answer lies past the bound by less than twice the
// rounding the step carries (dV): the refined step is itself only as good
// as its refinement, so that such a step is not taken to need the far
// side, where a margin of 64 ulps alone would take it so.
//
// Beside them W W + 1 = 0, which no real W solves: from W = 1e-8 the
// Newton step is -(1 + 1e-16) / 2e-8 = -5e7, and every part of it the line
// search tries (down to 1/1024, W then -4.9e4) raises W W + 1 from 1 to
// above 2e9: no step along the Newton direction reduces the residuals, at
// iteration 0, whatever Z's bound does. With W W - 1 = 0 from W = 2 the
// model is solved.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "catalog/container_types.h"
#include "common/generic_problem.h"
#include "common/host_balance.h"
#include "frame/container_ops.h"
#include "frame/walk_kit.h"
#include "quorlith/generic.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

namespace stall_rounding_test {

using namespace qz::expr;

#define QZ_BODY_STALLROUND(ROW)              \
  ROW(MEMBER, U, QZ_NOTYPE, 0, nullptr)      \
  ROW(MEMBER, V, QZ_NOTYPE, 0, nullptr)      \
  ROW(MEMBER, C, QZ_NOTYPE, 0, nullptr)      \
  ROW(MEMBER, D, QZ_NOTYPE, 0, nullptr)      \
  ROW(MEMBER, Z, QZ_NOTYPE, 0, nullptr)      \
  ROW(MEMBER, W, QZ_NOTYPE, 0, nullptr)      \
  ROW(MEMBER, NOROOT, QZ_NOTYPE, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, STALLROUND, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, STALLROUND, QZ_GENERICMODEL)

void QZ_STALLROUND::Equations(qz::EquationWalk& eq) {
  eq.Equation(1, 1, Equals(49.0 * (U - 1.0) + (V - 1.0), 0.0));
  eq.Equation(2, 1, Equals((U - 1.0) + C * (V - 1.0), 0.0));
  eq.Equation(3, 1, Equals(Z, (1.0 - V) - D));
  // W W + NOROOT = 0: W W + 1 = 0 has no root, W W - 1 = 0 has W = 1.
  eq.Equation(4, 1, Equals(W * W + NOROOT, 0.0));
}

namespace {

class StallRounding : public qztest::HostBalancedTest {};

struct Outcome {
  zebexp::SolveReport report;
  double z = 0.0;
};

// The model with Z's bound 0 (none: `bounded` false), D = `past` and W W
// + `noRoot` = 0 (W from 1e-8 where that has no root, else from 2), in at
// most `iterations` Newton iterations.
Outcome Solve(double past, double noRoot, bool bounded = true, int iterations = 50) {
  Outcome run;
  zebexp::Problem problem(qztest::GenericFlag);
  EXPECT_TRUE(problem.Add("P", new QZ_STALLROUND));
  std::string why;
  EXPECT_TRUE(problem.Build(&why)) << why;
  EXPECT_TRUE(problem.Fix("P.C", 0.0205));
  EXPECT_TRUE(problem.Fix("P.D", past));
  EXPECT_TRUE(problem.Fix("P.NOROOT", noRoot));
  EXPECT_TRUE(problem.SetValue("P.U", 0.0));
  EXPECT_TRUE(problem.SetValue("P.V", 1.0));
  EXPECT_TRUE(problem.SetValue("P.Z", 0.0));
  EXPECT_TRUE(problem.SetValue("P.W", noRoot > 0.0 ? 1e-8 : 2.0));
  auto* z = dynamic_cast<QZ_Variable*>(problem.Find("P.Z"));
  EXPECT_NE(z, nullptr);
  if (z != nullptr && bounded) z->LOWER().SetCurrentValue(YWValue(0.0));
  zebexp::SolveOptions options;
  options.maxIterations = iterations;
  run.report = zebexp::Solve(problem, options);
  if (z != nullptr) run.z = z->v();
  return run;
}

TEST_F(StallRounding, TheFactorisedStepCarriesRoundingBeyond64Ulps) {
  // Without the bound, one Newton step from the start (W W = 1): Z = -dV,
  // all of it the factorisation's rounding (the answer is Z = 0), more
  // than the 64 ulps of 1 that a bound's margin once allowed for it, and
  // below the bound.
  const Outcome one = Solve(0.0, -1.0, false, 1);
  EXPECT_GT(std::fabs(one.z), 64.0 * 2.220446049250313e-16) << one.z;
  EXPECT_LT(one.z, 0.0);
}

// Table: where D puts Z's answer, whether W W + 1 = 0 stalls the solve,
// and how the solve ends.
TEST_F(StallRounding, AStallNamesTheBoundOnlyWhereTheStepNeedsTheFarSide) {
  const std::string noStep =
      "no step along the Newton direction reduces the residuals (iteration 0)";
  // Z's step past its bound by the step's rounding alone: the bound holds
  // nothing, and the stall is W's.
  const Outcome rounding = Solve(0.0, 1.0);
  EXPECT_FALSE(rounding.report.converged);
  EXPECT_EQ(rounding.report.message, noStep);
  EXPECT_EQ(rounding.z, 0.0);
  // The answer 1e-10 below the bound: that bound holds Z, and is named
  // with where the step takes it (-1e-10 and the rounding, -1.2e-12).
  const Outcome past = Solve(1e-10, 1.0);
  EXPECT_FALSE(past.report.converged);
  EXPECT_TRUE(std::regex_match(
      past.report.message, std::regex("the Newton step takes P\\.Z to -1\\.01?[0-9]*e-10, below "
                                      "its lower bound 0, where it is held \\(iteration 0\\)")))
      << past.report.message;
  // Past it by less than twice the step's rounding: W's stall alike.
  EXPECT_EQ(Solve(2e-12, 1.0).report.message, noStep);
  // Unbounded, the stall is W's alike.
  EXPECT_EQ(Solve(0.0, 1.0, false).report.message, noStep);
}

TEST_F(StallRounding, ARoundingOvershootStopsAtTheBoundAndTheSolveGoesOn) {
  // W W = 1: the model has its answer, Z at its bound.
  const Outcome solved = Solve(0.0, -1.0);
  EXPECT_TRUE(solved.report.converged) << solved.report.Text();
  EXPECT_EQ(solved.z, 0.0);
  // The bound truly in the way (by more than the tolerance: 1e-10 below
  // it is within the tolerance of the residual): no solution, and it is
  // named.
  const Outcome held = Solve(1e-6, -1.0);
  EXPECT_FALSE(held.report.converged);
  EXPECT_NE(held.report.message.find("P.Z"), std::string::npos) << held.report.message;
}

// The iteration limit reached before a step is taken (at most 0
// iterations): the message names a bound only where the step it would
// take needs the far side by more than the rounding that step carries.
// Z's step past its bound by the factorisation's rounding alone (D = 0,
// some 5400 ulps), or by less than twice it (D = 2e-12), names nothing;
// 1e-10 past it (D = 1e-10) names Z.
TEST_F(StallRounding, AtTheIterationLimitTheBoundIsNamedOnlyWhereTheStepNeedsTheFarSide) {
  const struct {
    double past;
    bool named;
  } cases[] = {{0.0, false}, {2e-12, false}, {1e-10, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.past);
    const Outcome run = Solve(c.past, -1.0, true, 0);
    EXPECT_FALSE(run.report.converged);
    EXPECT_EQ(run.report.message.rfind("no solution within 0 iterations", 0), 0u)
        << run.report.message;
    EXPECT_EQ(run.report.message.find("P.Z") != std::string::npos, c.named) << run.report.message;
  }
}

}  // namespace

}  // namespace stall_rounding_test
