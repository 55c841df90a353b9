// What the initialisation step refuses to start: an unknown whose equation
// has no finite derivative at the start value is not taken as met there.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "catalog/container_types.h"
#include "common/host_balance.h"
#include "frame/container_ops.h"
#include "quorlith/generic.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

namespace initialise_guards_test {

using namespace qz::expr;

// Y = 3 and sqrt(X - 1) = Y - 1, so X = 5. X starts at its type's default
// 1, where the square root's derivative is infinite: a test of "met" scaled
// by that derivative passes at any residual, and would take X = 1 as
// started although sqrt(0) = 0 is not 2.
#define QZ_BODY_STARTSTEEP(ROW)         \
  ROW(MEMBER, X, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, Y, QZ_NOTYPE, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, STARTSTEEP, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, STARTSTEEP, QZ_GENERICMODEL)
void QZ_STARTSTEEP::Equations(qz::EquationWalk& eq) {
  eq.Equation(1, 1, Equals(Y, 3.0));
  eq.Equation(2, 1, Equals(Sqrt(X - 1.0), Y - 1.0));
}

namespace {

QZ_VarParam* GenericFlag(QZ_PortType& port) {
  auto* generic = dynamic_cast<QZ_GENERICPORT*>(&port);
  return generic != nullptr ? &generic->IsConnected : nullptr;
}

class InitialiseGuards : public qztest::HostBalancedTest {
 protected:
  void SetUp() override { zebexp::CallLog::Get().SetEnabled(false); }
};

TEST_F(InitialiseGuards, AnInfiniteDerivativeStartsNothing) {
  zebexp::Problem problem(GenericFlag);
  ASSERT_TRUE(problem.Add("M", new QZ_STARTSTEEP));
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  zebexp::SolveOptions options;
  options.initialise = true;
  options.maxIterations = 0;
  const zebexp::SolveReport report = zebexp::Solve(problem, options);
  // Y from its equation; X left to Newton, not claimed at 1.
  EXPECT_EQ(report.initialisation.Text(), "started 1 unknown");
  const auto* x = dynamic_cast<const QZ_VarParam*>(problem.Find("M.X"));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->CurrentValue().Real(), 1.0);
}

}  // namespace

}  // namespace initialise_guards_test
