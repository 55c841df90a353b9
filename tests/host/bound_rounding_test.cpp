// A Newton step that takes an unknown past its bound by rounding only
// stops at the bound and the solve goes on as it would without it; a step
// that truly needs the far side still ends the solve, naming the unknown.
//
// The model: T = 300 from T = 200, four pairs R_i = T / 100 and
// V_i R_i = 1 started on their solution at T = 200 (R 2, V 1/2), and
// Z = C - 0.1 - 0.2 with Z's lower bound 0, started there. The first Newton
// step takes T to 300, each R_i to 3 and each V_i to 1/4, where V_i R_i - 1
// = -1/4: the sum of squared scaled residuals is 4 (1/4)^2 = 1/4, as at the
// start (T's row, -100 over its scale 200, squared), not below it. The
// Newton correction there, by the first iteration's factors, is small
// beside the step (each V_i's 1/8 against its 1/4, the others' 0), so the
// line search takes the whole step by its contraction test. Z's row stands apart: its step is C -
// 0.3 from 0. With C = 0.3 it is 0.3 - 0.1 - 0.2 = -2.78e-17 in double arithmetic, past the bound
// by rounding: Z stays at 0 (its residual 2.78e-17, a solution) and every step is the one the model
// takes without Z's bound. With C = 0.3 - 1e-6 the answer lies 1e-6 below the bound: no solution.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "catalog/container_types.h"
#include "common/generic_problem.h"
#include "common/host_balance.h"
#include "frame/container_ops.h"
#include "frame/walk_kit.h"
#include "quorlith/generic.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

namespace bound_rounding_test {

using namespace qz::expr;

#define QZ_BODY_ROUNDBOUND(ROW)          \
  ROW(MEMBER, T, QZ_NOTYPE, 0, nullptr)  \
  ROW(MEMBER, R1, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, R2, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, R3, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, R4, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, V1, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, V2, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, V3, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, V4, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, C, QZ_NOTYPE, 0, nullptr)  \
  ROW(MEMBER, Z, QZ_NOTYPE, 0, nullptr)  \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, ROUNDBOUND, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, ROUNDBOUND, QZ_GENERICMODEL)

void QZ_ROUNDBOUND::Equations(qz::EquationWalk& eq) {
  eq.Equation(1, 1, Equals(T, 300.0));
  eq.Equation(2, 1, Equals(R1, T / 100.0));
  eq.Equation(3, 1, Equals(R2, T / 100.0));
  eq.Equation(4, 1, Equals(R3, T / 100.0));
  eq.Equation(5, 1, Equals(R4, T / 100.0));
  eq.Equation(6, 1, Equals(V1 * R1, 1.0));
  eq.Equation(7, 1, Equals(V2 * R2, 1.0));
  eq.Equation(8, 1, Equals(V3 * R3, 1.0));
  eq.Equation(9, 1, Equals(V4 * R4, 1.0));
  eq.Equation(10, 1, Equals(Z, C - 0.1 - 0.2));
}

namespace {

class BoundRounding : public qztest::HostBalancedTest {};

struct Outcome {
  zebexp::SolveReport report;
  std::vector<double> fractions;  // the part of the step each iteration took
  double z = 0.0;
};

// The model from its start, C fixed at `c` (without Z's bound: `bounded`
// false), in at most `iterations` Newton iterations.
Outcome Solve(double c, bool bounded, int iterations = 50) {
  Outcome run;
  zebexp::Problem problem(qztest::GenericFlag);
  EXPECT_TRUE(problem.Add("P", new QZ_ROUNDBOUND));
  std::string why;
  EXPECT_TRUE(problem.Build(&why)) << why;
  EXPECT_TRUE(problem.Fix("P.C", c));
  EXPECT_TRUE(problem.SetValue("P.T", 200.0));
  for (const char* r : {"P.R1", "P.R2", "P.R3", "P.R4"}) EXPECT_TRUE(problem.SetValue(r, 2.0));
  for (const char* v : {"P.V1", "P.V2", "P.V3", "P.V4"}) EXPECT_TRUE(problem.SetValue(v, 0.5));
  EXPECT_TRUE(problem.SetValue("P.Z", 0.0));
  auto* z = dynamic_cast<QZ_Variable*>(problem.Find("P.Z"));
  EXPECT_NE(z, nullptr);
  if (z != nullptr && bounded) z->LOWER().SetCurrentValue(YWValue(0.0));
  zebexp::SolveOptions options;
  options.maxIterations = iterations;
  options.progress = [&](const zebexp::SolveOptions::Progress& p) {
    if (p.iteration > 0) run.fractions.push_back(p.fraction);
  };
  run.report = zebexp::Solve(problem, options);
  if (z != nullptr) run.z = z->v();
  return run;
}

TEST_F(BoundRounding, AStepPastItsBoundByRoundingStopsThereAndGoesOn) {
  const Outcome unbounded = Solve(0.3, false);
  ASSERT_TRUE(unbounded.report.converged) << unbounded.report.Text();
  ASSERT_FALSE(unbounded.fractions.empty());
  EXPECT_EQ(unbounded.fractions.front(), 1.0) << "the whole step, taken by its contraction";
  EXPECT_LT(unbounded.z, 0.0);  // 0.3 - 0.1 - 0.2 in double arithmetic

  const Outcome held = Solve(0.3, true);
  ASSERT_TRUE(held.report.converged) << held.report.Text();
  EXPECT_EQ(held.report.iterations, unbounded.report.iterations);
  EXPECT_EQ(held.fractions, unbounded.fractions);
  EXPECT_EQ(held.z, 0.0);
  // Stopped before the answer, the verdict holds no unknown at a bound.
  EXPECT_EQ(Solve(0.3, true, 0).report.message, "no solution within 0 iterations");
}

TEST_F(BoundRounding, AStepThatTrulyNeedsTheFarSideEndsTheSolve) {
  const Outcome held = Solve(0.3 - 1e-6, true);
  EXPECT_FALSE(held.report.converged);
  EXPECT_EQ(held.report.message.rfind("the Newton step takes P.Z to -1e-06, below its lower bound "
                                      "0, where it is held (iteration ",
                                      0),
            0u)
      << held.report.message;
  EXPECT_EQ(held.z, 0.0);
  EXPECT_EQ(Solve(0.3 - 1e-6, true, 0).report.message,
            "no solution within 0 iterations: the Newton step takes P.Z to -1e-06, below its "
            "lower bound 0, where it is held");
}

}  // namespace

}  // namespace bound_rounding_test
