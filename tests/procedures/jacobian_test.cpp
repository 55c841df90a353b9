// The derivative rows of a procedure call: their layout, the routine's own
// derivatives against finite differences on a smooth probe function and on
// the stand-in property routines, the step rule at and near bounds, what a
// pass costs in routine calls and what it leaves behind, and the failure
// paths (a failed request, a failed moved point, no memory, an array the
// rows would not fit).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "call_fixture.h"
#include "common/host_balance.h"
#include "procedures/declarations.h"
#include "procedures/procedure_jacobian.h"
#include "zebexp/alloc.h"
#include "zebexp/routines.h"
#include "zebexp/vars.h"

namespace jacobian_test {
namespace {

using qztest::Arg;
using qztest::BindTwice;
using qztest::Config;
using qztest::Held;
using qztest::ProbeConfig;
using qztest::ResetProbe;
using qztest::Variables;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A real variable whose bounds, way of being written and solver status the
// test sets; it counts the assignments it takes.
class TestVariable : public QZ_REALVARIABLE {
 public:
  explicit TestVariable(double x) { SetCurrentValue(YWValue(x)); }
  double QZ_UPPERValue() const override { return upper; }
  double QZ_LOWERValue() const override { return lower; }
  bool IsDefaultAssignment() const override { return defaultAssignment; }
  bool IsSolverVariable() const override { return solver; }
  long Assign(QZ_Value* value) override {
    ++assigns;
    SetCurrentValue(value->Real());
    return 0;
  }
  double Value() const { return CurrentValue().Real(); }

  double lower = -1e37;
  double upper = 1e37;
  bool defaultAssignment = false;
  bool solver = true;
  int assigns = 0;
};

// The host's update controller while the test runs: the variables it
// reports inactive, and the notices it counts.
class Controller : public QZ_IncrementalUpdate {
 public:
  Controller() { zebexp::SetUpdateController(this); }
  ~Controller() override { zebexp::SetUpdateController(nullptr); }
  bool IsActiveVariable(QZ_VarParamProp* v) override {
    for (QZ_VarParamProp* off : inactive)
      if (off == v) return false;
    return true;
  }
  std::vector<QZ_VarParamProp*> inactive;
};

// A host value array with guards on both sides of the rows.
struct Rows {
  static constexpr int kGuard = 3;
  static constexpr double kFill = -7.0;
  explicit Rows(int n) : values(n + 2 * kGuard, kFill) {}
  double* data() { return values.data(); }
  double at(int i) const { return values[kGuard + i]; }
  bool GuardsIntact() const {
    for (int g = 0; g < kGuard; ++g)
      if (values[g] != kFill || values[values.size() - 1 - g] != kFill) return false;
    return true;
  }
  // The declaration's request; k counted from the first row.
  template <class D>
  int Request(D& p) {
    k = kGuard;
    const int status = p.Jacobian(values.data(), k);
    k -= kGuard;
    return status;
  }
  std::vector<double> values;
  int k = 0;
};

// Within 1e-5 of the expected value, relative to it (absolute near 0).
::testing::AssertionResult Close(double got, double expected) {
  const double scale = std::fabs(expected) > 1e-3 ? std::fabs(expected) : 1e-3;
  if (std::fabs(got - expected) <= 1e-5 * scale) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " is not within 1e-5 of " << expected;
}

ProbeState& SmoothProbe() {
  ProbeState& probe = ResetProbe();
  probe.smooth = true;
  return probe;
}

// --- the rows ----------------------------------------------------------------------

using ProcedureJacobian = qztest::HostBalancedTest;

// Two outputs; in: a solver variable, a constant, an array of a parameter
// and a solver variable (input values 4). Rows [1, -D(r,0), -D(r,3)] on both
// paths: the routine's derivatives exactly, finite differences within 1e-5.
// The routine's block and the kept block are distinct: each path uses its
// own and leaves the other alone.
TEST_F(ProcedureJacobian, RowsFromTheRoutineAndByFiniteDifferences) {
  const double x[4] = {0.7, 1.3, 0.4, 2.2};
  std::vector<double> byPath[2];
  for (bool fromRoutine : {true, false}) {
    SCOPED_TRACE(fromRoutine ? "routine" : "finite differences");
    Variables vars;
    QZ_VarParam* in0 = vars.Real(x[0]);
    QZ_VarParam* in2 = vars.Parameter(x[2]);
    QZ_VarParam* in3 = vars.Real(x[3]);
    Config() = ProbeConfig{};
    Config().derivatives = fromRoutine;
    for (int i = 0; i < 5; ++i) Config().types[i] = 4;
    Config().dims[2] = 1;
    Held<qztest::ProbeLayout> p(new qztest::ProbeLayout(false));
    BindTwice(*p, {Arg::Var(in0), Arg::Real(x[1]), Arg::Array({2}, {in2, in3}),
                   Arg::Var(vars.Real(0.0)), Arg::Var(vars.Real(0.0))});
    ASSERT_EQ(p->m_nSolverInputs, 2);
    ASSERT_EQ(p->m_nInputValues, 4);
    SmoothProbe();
    Rows rows(6);
    ASSERT_EQ(rows.Request(*p), 0);
    EXPECT_EQ(rows.k, 6);
    EXPECT_TRUE(rows.GuardsIntact());
    for (int r = 0; r < 2; ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(rows.at(3 * r), 1.0);
      const double d0 = -SmoothDerivative(x, 4, r, 0);
      const double d3 = -SmoothDerivative(x, 4, r, 3);
      if (fromRoutine) {
        EXPECT_EQ(rows.at(3 * r + 1), d0);
        EXPECT_EQ(rows.at(3 * r + 2), d3);
      } else {
        EXPECT_TRUE(Close(rows.at(3 * r + 1), d0));
        EXPECT_TRUE(Close(rows.at(3 * r + 2), d3));
      }
    }
    QZ_ProcedureType& b = *p;
    if (fromRoutine) {
      EXPECT_EQ(b.m_pJacobianBlock, nullptr);
    } else {
      EXPECT_EQ(b.m_pDerivatives, nullptr);
      ASSERT_NE(b.m_pJacobianBlock, nullptr);
      ASSERT_EQ(b.m_nJacobianBlock, 8);
      const double* block = b.m_pJacobianBlock;
      const double kept[8] = {rows.at(1), 0.0, 0.0, rows.at(2), rows.at(4), 0.0, 0.0, rows.at(5)};
      for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], kept[i]) << i;
    }
    byPath[fromRoutine ? 0 : 1].assign(rows.values.begin(), rows.values.end());
  }
  for (std::size_t i = 0; i < byPath[0].size(); ++i) EXPECT_TRUE(Close(byPath[1][i], byPath[0][i]));
}

// The stand-in routines: the vapour enthalpy's own derivatives (its
// declaration returns them) against finite differences of the same routine
// called by a declaration that does not, and the molar weight's finite
// differences against dM/dz_k = (M_k - M) / sum z.
TEST_F(ProcedureJacobian, StandInRoutinesOnBothPaths) {
  QZ_COMPONENTLISTNAME list;
  const char* names[] = {"WATER", "METHANOL"};
  list.SetComponents(names, 2);

  std::vector<double> enthalpy[2];
  for (bool fromRoutine : {true, false}) {
    Variables vars;
    const std::vector<Arg> args = {Arg::Var(vars.Real(80.0)), Arg::Var(vars.Real(1.5)),
                                   Arg::Array({2}, {vars.Real(0.3), vars.Real(0.7)}),
                                   Arg::Var(vars.Real(0.0))};
    Rows rows(4);
    if (fromRoutine) {
      Held<QZProc_PENTH_MOL_VAP> p(new QZProc_PENTH_MOL_VAP(false, 0, &list));
      BindTwice(*p, args);
      ASSERT_EQ(rows.Request(*p), 0);
    } else {
      ProbeConfig config;
      config.library = "wql";
      config.entry = "YW55IF_gpidvhx";
      config.list = &list;
      config.dims[2] = 1;
      for (int i = 0; i < 4; ++i) config.types[i] = 4;
      Config() = config;
      Held<qztest::ProbeTwin> p(new qztest::ProbeTwin(false));
      BindTwice(*p, args);
      ASSERT_EQ(rows.Request(*p), 0);
    }
    EXPECT_EQ(rows.k, 5);
    enthalpy[fromRoutine ? 0 : 1] = rows.values;
  }
  EXPECT_EQ(enthalpy[0][Rows::kGuard], 1.0);
  EXPECT_LT(enthalpy[0][Rows::kGuard + 1], -1e-5);  // -cp: the enthalpy rises with T
  EXPECT_EQ(enthalpy[0][Rows::kGuard + 2], 0.0);    // an ideal gas's by P
  for (std::size_t i = 0; i < enthalpy[0].size(); ++i)
    EXPECT_TRUE(Close(enthalpy[1][i], enthalpy[0][i])) << i;

  Variables vars;
  Held<QZProc_PMOLWEIGHT> m(new QZProc_PMOLWEIGHT(false, 0, &list));
  BindTwice(*m, {Arg::Array({2}, {vars.Real(0.4), vars.Real(0.8)}), Arg::Var(vars.Real(0.0))});
  Rows rows(3);
  ASSERT_EQ(rows.Request(*m), 0);
  const double mw[2] = {18.015, 32.042};
  const double mean = (0.4 * mw[0] + 0.8 * mw[1]) / 1.2;
  EXPECT_TRUE(Close(rows.at(1), -(mw[0] - mean) / 1.2));
  EXPECT_TRUE(Close(rows.at(2), -(mw[1] - mean) / 1.2));
}

// --- the step ------------------------------------------------------------------------

TEST_F(ProcedureJacobian, StepRule) {
  const struct {
    double x, lower, upper;
    double step, point;
  } cases[] = {
      {0.0, -1e37, 1e37, 1e-6, 1e-6},  // at most 1 in size: 1e-6
      {0.5, -1e37, 1e37, 1e-6, 0.5 + 1e-6},
      {1.0, -1e37, 1e37, 1e-6, 1.0 + 1e-6},  // the step grows only above 1
      {2.5, -1e37, 1e37, 2.5 * 1e-6, 2.5 + 2.5 * 1e-6},
      {-3.0, -1e37, 1e37, 3.0 * 1e-6, -3.0 + 3.0 * 1e-6},  // upwards first, whatever the sign
      {-2000.0, -1e37, 1e37, 2000.0 * 1e-6, -2000.0 + 2000.0 * 1e-6},
      {5.0, 0.0, 5.0, -(5.0 * 1e-6), 5.0 - 5.0 * 1e-6},  // on the upper bound: reversed
      {0.5, -1e37, 0.5 + 1e-6, 1e-6, 0.5 + 1e-6},        // a point on the bound is inside
      {1e-7, 0.0, 4e-7, 4e-7 - 1e-7, 4e-7},              // within a step of both: more room above
      {3e-7, 0.0, 4e-7, 0.0 - 3e-7, 0.0},                // more room below
      {2e-7, 0.0, 4e-7, 4e-7 - 2e-7, 4e-7},              // equal room: the upper bound
      {10.0, 0.0, 5.0, 0.0 - 10.0, 0.0},   // above the upper bound by more than a step
      {-10.0, 0.0, 5.0, 5.0 + 10.0, 5.0},  // below the lower one
      {1.0, 3.0, 2.0, 2.0 - 1.0, 2.0},     // inverted bounds: to the bound with more room
      {2.0, 2.0, 2.0, 0.0, 2.0},           // both bounds on the value: no step
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " in [" << c.lower << ", " << c.upper << "]");
    const qz::proc::FiniteStep s = qz::proc::StepFor(c.x, c.lower, c.upper);
    EXPECT_EQ(s.step, c.step);
    EXPECT_EQ(s.point, c.point);
  }
  // Not a number: the value keeps the smallest step and is never reversed.
  qz::proc::FiniteStep s = qz::proc::StepFor(kNaN, 0.0, 1.0);
  EXPECT_EQ(s.step, 1e-6);
  EXPECT_TRUE(std::isnan(s.point));
  s = qz::proc::StepFor(0.5, kNaN, kNaN);
  EXPECT_EQ(s.step, 1e-6);

  // The quotient and its limit, 29 units in the last place below the
  // largest double.
  const double limit = qz::proc::kDerivativeLimit;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &limit, sizeof bits);
  EXPECT_EQ(bits, 0x7FEFFFFFFFFFFFE2u);
  const struct {
    double d, h, quotient;
  } quotients[] = {
      {0.75, 0.5, -1.5},      {0.75, -0.5, 1.5},       {1e303, 1e-6, -limit}, {-1e303, 1e-6, limit},
      {1e303, -1e-6, limit},  {-1e303, -1e-6, -limit}, {kNaN, 1e-6, -limit},  {kNaN, -1e-6, limit},
      {1e308, 2.0, -0.5e308},  // a step above 1 always divides
      {kInf, 1e-6, -limit},
  };
  for (const auto& q : quotients) {
    SCOPED_TRACE(testing::Message() << q.d << " / " << q.h);
    EXPECT_EQ(qz::proc::DifferenceQuotient(q.d, q.h), q.quotient);
  }
  EXPECT_TRUE(std::isnan(qz::proc::DifferenceQuotient(kNaN, 2.0)));
}

// The routine sees exactly the moved point; an element whose bounds leave
// no room is not moved and gets a zero column; every moved value is put
// back, a variable held by default assignment moved through Assign and put
// back through SetCurrentValue.
TEST_F(ProcedureJacobian, TheRoutineSeesTheMovedPoint) {
  const struct {
    double x, lower, upper;
    bool byAssignment;
    double step, point;  // point NaN: no call for x
  } cases[] = {
      {0.0, -1e37, 1e37, false, 1e-6, 1e-6},
      {-3.0, -1e37, 1e37, true, 3.0 * 1e-6, -3.0 + 3.0 * 1e-6},
      {5.0, 0.0, 5.0, false, -(5.0 * 1e-6), 5.0 - 5.0 * 1e-6},
      {1e-7, 0.0, 4e-7, true, 4e-7 - 1e-7, 4e-7},
      {3e-7, 0.0, 4e-7, false, -3e-7, 0.0},
      {2.0, 2.0, 2.0, false, 0.0, kNaN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " in [" << c.lower << ", " << c.upper << "]");
    Variables vars;
    TestVariable x(c.x);
    x.lower = c.lower;
    x.upper = c.upper;
    x.defaultAssignment = c.byAssignment;
    Config() = ProbeConfig{};
    for (int i = 0; i < 3; ++i) Config().types[i] = 4;
    Held<qztest::Probe2> p(new qztest::Probe2(false));
    BindTwice(*p, {Arg::Var(&x), Arg::Var(vars.Real(0.25)), Arg::Var(vars.Real(0.0))});
    ProbeState& probe = SmoothProbe();
    probe.seenUnits = 2;
    Rows rows(3);
    ASSERT_EQ(rows.Request(*p), 0);
    const bool moved = !std::isnan(c.point);
    ASSERT_EQ(probe.calls, moved ? 3u : 2u);
    if (moved) {
      EXPECT_EQ(probe.seen[1][0], c.point);
      EXPECT_EQ(probe.seen[1][1], 0.25);
      const double at[2] = {c.point, 0.25};
      const double base[2] = {c.x, 0.25};
      const double d = SmoothValue(at, 2, 0) - SmoothValue(base, 2, 0);
      EXPECT_EQ(rows.at(1), -d / c.step);
    } else {
      EXPECT_EQ(rows.at(1), 0.0);
    }
    EXPECT_EQ(probe.seen[probe.calls - 1][0], c.x);  // the other input's point
    EXPECT_EQ(x.Value(), c.x);
    EXPECT_EQ(x.assigns, moved && c.byAssignment ? 1 : 0);
    EXPECT_FALSE(p->View().bDerivsStale);
  }
}

// --- what a pass costs and leaves ---------------------------------------------------------

// What a pass costs in routine calls, over n = 1, 2, 10 and 50 solver
// inputs (an array beside two constants): n + 1 calls at a new point, none
// when asked again, n when a residual request evaluated the point; a
// declaration called always runs the pass every time; an inactive element
// costs no call and has a zero column. Every other column is its own
// element's derivative.
TEST_F(ProcedureJacobian, CallsAPassCosts) {
  for (const int n : {1, 2, 10, 50}) {
    SCOPED_TRACE(testing::Message() << n << " solver inputs");
    const auto N = static_cast<unsigned long>(n);
    Variables vars;
    std::vector<double> x = {0.3, -0.2};  // the constants, then the elements
    std::vector<QZ_VarParam*> z;
    for (int j = 0; j < n; ++j) {
      x.push_back(0.2 + 0.6 * j / n);
      z.push_back(vars.Real(x.back()));
    }
    Config() = ProbeConfig{};
    for (int i = 0; i < 4; ++i) Config().types[i] = 4;
    Config().dims[2] = 1;
    Held<qztest::ProbeTwin> p(new qztest::ProbeTwin(false));
    BindTwice(*p, {Arg::Real(x[0]), Arg::Real(x[1]), Arg::Array({n}, z), Arg::Var(vars.Real(0.0))});
    ASSERT_EQ(p->m_nSolverInputs, n);
    ProbeState& probe = SmoothProbe();

    // The routine calls of one request, whose status must be 0.
    auto jacobian = [&](Rows& rows) {
      const unsigned long before = probe.calls;
      EXPECT_EQ(rows.Request(*p), 0);
      EXPECT_EQ(rows.k, n + 1);
      return probe.calls - before;
    };
    auto residual = [&] {
      const unsigned long before = probe.calls;
      double r[1];
      int k = 0;
      EXPECT_EQ(p->Residuals(r, k), 0);
      return probe.calls - before;
    };
    // The row at the point x; the column of element `off` (if any) is zero.
    auto rowAtX = [&](const Rows& rows, int off) {
      EXPECT_EQ(rows.at(0), 1.0);
      for (int j = 0; j < n; ++j) {
        if (j == off)
          EXPECT_EQ(rows.at(1 + j), 0.0) << "element " << j;
        else
          EXPECT_TRUE(Close(rows.at(1 + j), -SmoothDerivative(x.data(), n + 2, 0, j + 2)))
              << "element " << j;
      }
    };

    Rows first(n + 1), again(n + 1);
    EXPECT_EQ(jacobian(first), N + 1);  // a new point
    rowAtX(first, -1);
    EXPECT_EQ(jacobian(again), 0u);  // asked again
    EXPECT_EQ(again.values, first.values);

    x[2] += 0.25;  // a new point, evaluated by a residual request
    Variables::Set(z[0], x[2]);
    EXPECT_EQ(residual(), 1u);
    EXPECT_EQ(jacobian(again), N);
    rowAtX(again, -1);
    EXPECT_EQ(jacobian(again), 0u);

    Config().alwaysCall = true;
    EXPECT_EQ(jacobian(again), N + 1);
    EXPECT_EQ(jacobian(again), N + 1);
    Config().alwaysCall = false;

    Controller controller;
    controller.inactive = {z[0]};
    x[n + 1] -= 0.5;
    Variables::Set(z[n - 1], x[n + 1]);
    EXPECT_EQ(jacobian(again), N);  // the point, and every element but the inactive one
    rowAtX(again, 0);
  }
}

// After a pass the variables hold their values, the input slots the packed
// values and the output slots the outputs of the unmoved point, even where
// the outputs are preset from their variables before every call; a
// residual request at the same point calls nothing and reads them.
TEST_F(ProcedureJacobian, APassLeavesThePointAsItFoundIt) {
  Variables vars;
  QZ_VarParam* x = vars.Real(0.5);
  QZ_VarParam* y = vars.Real(2.0);
  QZ_VarParam* out = vars.Real(100.0);
  Config() = ProbeConfig{};
  Config().presetOutputs = true;
  for (int i = 0; i < 3; ++i) Config().types[i] = 4;
  Held<qztest::Probe2> p(new qztest::Probe2(false));
  BindTwice(*p, {Arg::Var(x), Arg::Var(y), Arg::Var(out)});
  ProbeState& probe = SmoothProbe();
  Rows rows(3);
  ASSERT_EQ(rows.Request(*p), 0);
  const double point[2] = {0.5, 2.0};
  const double value = SmoothValue(point, 2, 0);
  EXPECT_EQ(qztest::RealAt(*p, 0), 0.5);
  EXPECT_EQ(qztest::RealAt(*p, 1), 2.0);
  EXPECT_EQ(qztest::RealAt(*p, 2), value);
  EXPECT_EQ(x->CurrentValue().Real(), 0.5);
  EXPECT_EQ(y->CurrentValue().Real(), 2.0);
  double r[1];
  int k = 0;
  ASSERT_EQ(p->Residuals(r, k), 0);
  EXPECT_EQ(r[0], 100.0 - value);
  EXPECT_EQ(probe.calls, 3u);
}

// The routine changes an input (it writes its call number into y's slot):
// the request's own call writes it back, the moved points' calls do not.
TEST_F(ProcedureJacobian, MovedPointsWriteNothingBack) {
  Variables vars;
  QZ_VarParam* y = vars.Real(0.0);
  Config() = ProbeConfig{};
  Config().postsetInputs = true;
  Config().variable[0] = Config().variable[1] = true;
  for (int i = 0; i < 3; ++i) Config().types[i] = 4;
  Held<qztest::Probe2> p(new qztest::Probe2(false));
  BindTwice(*p, {Arg::Var(vars.Real(0.5)), Arg::Var(y), Arg::Var(vars.Real(0.0))});
  Controller controller;
  ProbeState& probe = ResetProbe();
  probe.callNumberUnit = 1;
  Rows rows(3);
  ASSERT_EQ(rows.Request(*p), 0);
  EXPECT_EQ(probe.calls, 3u);
  EXPECT_EQ(y->CurrentValue().Real(), 1.0);
  EXPECT_EQ(controller.Notices(), 1u);
}

// --- failures -----------------------------------------------------------------------------

// The second of three moved points fails (the routine answers nothing
// beyond x on that side, as a vapour fraction moved into a jump that
// begins at x): the step the other way gives its column. Where that fails
// too, the column is 0.0, the others stand in their places, the status is
// the failure's and the derivatives stay stale, so the next request at the
// same point runs the pass again; where the other way lies outside what
// the routine answers (flag 4: x at an edge of its range), no slope exists
// on either side and the column is 0.0 with no failure.
TEST_F(ProcedureJacobian, AFailedMovedPointTakesTheOtherSide) {
  const double x[3] = {0.3, -0.6, 1.7};
  struct Case {
    const char* what;
    unsigned long failCount;  // calls failing from the moved point's on
    int flags[2];             // the moved point's flag, the other way's
    bool failed;              // the request's status is a failure
    bool sloped;              // the column holds the slope (else 0.0)
  };
  const Case cases[] = {
      {"the other way answers", 1, {5, 0}, false, true},
      {"both ways fail", 2, {5, 5}, true, false},
      {"the other way is outside the range", 2, {5, 4}, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Variables vars;
    Config() = ProbeConfig{};
    for (int i = 0; i < 4; ++i) Config().types[i] = 4;
    Held<qztest::Probe3> p(new qztest::Probe3(false));
    BindTwice(*p, {Arg::Var(vars.Real(x[0])), Arg::Var(vars.Real(x[1])), Arg::Var(vars.Real(x[2])),
                   Arg::Var(vars.Real(0.0))});
    ProbeState& probe = SmoothProbe();
    probe.failOnCall = 3;
    probe.failCount = k.failCount;
    probe.failFlags[0] = k.flags[0];
    probe.failFlags[1] = k.flags[1];
    Rows rows(4);
    std::fill(rows.values.begin(), rows.values.end(), 99.0);
    EXPECT_EQ(rows.Request(*p), k.failed ? QZ_ProcedureType::kRoutineFailed : 0);
    EXPECT_EQ(rows.k, 4);
    EXPECT_EQ(probe.calls, 5u);
    EXPECT_EQ(rows.at(0), 1.0);
    EXPECT_TRUE(Close(rows.at(1), -SmoothDerivative(x, 3, 0, 0)));
    if (k.sloped)
      EXPECT_TRUE(Close(rows.at(2), -SmoothDerivative(x, 3, 0, 1)));
    else
      EXPECT_EQ(rows.at(2), 0.0);
    EXPECT_TRUE(Close(rows.at(3), -SmoothDerivative(x, 3, 0, 2)));
    EXPECT_EQ(p->View().bDerivsStale, k.failed);
    if (!k.failed) continue;
    EXPECT_EQ(p->m_pJacobianBlock[1], 0.0);
    Rows again(4);
    EXPECT_EQ(again.Request(*p), 0);
    EXPECT_EQ(probe.calls, 8u);
    for (int j = 0; j < 3; ++j) EXPECT_TRUE(Close(again.at(1 + j), -SmoothDerivative(x, 3, 0, j)));
    EXPECT_EQ(again.Request(*p), 0);
    EXPECT_EQ(probe.calls, 8u);
  }
}

// A request whose call fails runs no pass: the rows come from the kept
// block, zeroed when it was allocated (or the routine's, on the other
// path), and the status is the failure's.
TEST_F(ProcedureJacobian, AFailedRequestRunsNoPass) {
  for (bool fromRoutine : {false, true}) {
    SCOPED_TRACE(fromRoutine ? "routine" : "finite differences");
    Variables vars;
    Config() = ProbeConfig{};
    Config().derivatives = fromRoutine;
    for (int i = 0; i < 3; ++i) Config().types[i] = 4;
    Held<qztest::Probe2> p(new qztest::Probe2(false));
    BindTwice(*p, {Arg::Var(vars.Real(1.0)), Arg::Var(vars.Real(2.0)), Arg::Var(vars.Real(0.0))});
    ProbeState& probe = ResetProbe();
    probe.flagOut = 4;
    Rows rows(3);
    EXPECT_EQ(rows.Request(*p), QZ_ProcedureType::kRoutineFailed);
    EXPECT_EQ(probe.calls, 1u);
    EXPECT_EQ(rows.k, 3);
    EXPECT_EQ(rows.at(0), 1.0);
    EXPECT_EQ(rows.at(1), 0.0);
    EXPECT_EQ(rows.at(2), 0.0);
    EXPECT_TRUE(p->View().bDerivsStale);
    EXPECT_EQ(p->m_pJacobianBlock != nullptr, !fromRoutine);
  }
}

// The row length is the count of solver inputs binding made, whatever the
// variables answer later: no row grows into the next or past the array.
TEST_F(ProcedureJacobian, RowsKeepTheLengthBindingCounted) {
  for (bool fromRoutine : {false, true}) {
    for (bool becomesSolver : {false, true}) {
      SCOPED_TRACE(testing::Message() << (fromRoutine ? "routine" : "finite differences")
                                      << (becomesSolver ? ", one more" : ", one fewer"));
      Variables vars;
      TestVariable x(0.5), y(0.25);
      y.solver = !becomesSolver;
      Config() = ProbeConfig{};
      Config().derivatives = fromRoutine;
      for (int i = 0; i < 3; ++i) Config().types[i] = 4;
      Held<qztest::Probe2> p(new qztest::Probe2(false));
      BindTwice(*p, {Arg::Var(&x), Arg::Var(&y), Arg::Var(vars.Real(0.0))});
      const int length = becomesSolver ? 2 : 3;
      ASSERT_EQ(p->m_nSolverInputs + 1, length);
      y.solver = becomesSolver;
      SmoothProbe();
      for (int round = 0; round < 2; ++round) {  // a pass, then the kept rows
        Rows rows(length);
        EXPECT_EQ(rows.Request(*p), 0);
        EXPECT_EQ(rows.k, length);
        EXPECT_TRUE(rows.GuardsIntact());
        EXPECT_EQ(rows.at(0), 1.0);
        const double at[2] = {0.5, 0.25};
        EXPECT_TRUE(Close(rows.at(1), -SmoothDerivative(at, 2, 0, 0)));
        if (length == 3) {
          EXPECT_EQ(rows.at(2), 0.0);  // y is no solver variable now
        }
      }
    }
  }
}

// A request without an array, and a declaration without inputs, whose rows
// are the single 1.0 of each output.
TEST_F(ProcedureJacobian, NoArrayAndNoInputs) {
  Variables vars;
  Config() = ProbeConfig{};
  for (int i = 0; i < 3; ++i) Config().types[i] = 4;
  Held<qztest::Probe2> p(new qztest::Probe2(false));
  BindTwice(*p, {Arg::Var(vars.Real(1.0)), Arg::Var(vars.Real(2.0)), Arg::Var(vars.Real(0.0))});
  ProbeState& probe = ResetProbe();
  int k = 4;
  EXPECT_EQ(p->Jacobian(nullptr, k), QZ_ProcedureType::kNotCallable);
  EXPECT_EQ(k, 7);
  EXPECT_EQ(probe.calls, 0u);
  QZ_ProcedureType& base = *p;  // the host's own answer, without a routine
  EXPECT_EQ(base.QZ_ProcedureType::Jacobian(nullptr, k), QZ_ProcedureType::kNotCallable);
  EXPECT_EQ(k, 10);

  Config() = ProbeConfig{};
  Config().types[0] = 4;
  Held<qztest::ProbeNone> none(new qztest::ProbeNone(false));
  BindTwice(*none, {Arg::Var(vars.Real(0.0))});
  for (unsigned long n : {1u, 2u}) {
    Rows rows(1);
    EXPECT_EQ(rows.Request(*none), 0);
    EXPECT_EQ(rows.k, 1);
    EXPECT_EQ(rows.at(0), 1.0);
    EXPECT_EQ(probe.calls, n);  // no inputs: called at every request
  }
}

// Memory the host refuses (the plug-in's declarations allocate from it).
// No saved outputs: a negative status, the rows of the (absent) block, no
// point moved, the derivatives still stale; once memory is back the pass
// runs at the point already evaluated. No kept block: the pass's rows are
// returned, and the next request runs it again, since nothing was kept.
TEST_F(ProcedureJacobian, MemoryTheHostRefuses) {
  QZ_COMPONENTLISTNAME list;
  const char* names[] = {"WATER", "METHANOL"};
  list.SetComponents(names, 2);
  zebexp::RoutineLibrary* wql = zebexp::LoadRoutineLibrary("wql");
  ASSERT_NE(wql, nullptr);
  auto calls = [wql] {
    QZR_CallRecord record{};
    return zebexp::LastRoutineCall(wql, &record) ? record.calls : 0ul;
  };
  const double expected[2] = {-(18.015 - 25.0285), -(32.042 - 25.0285)};

  Variables vars;
  QZ_VarParam* z0 = vars.Real(0.5);
  Held<QZProc_PMOLWEIGHT> m(new QZProc_PMOLWEIGHT(false, 0, &list));
  BindTwice(*m, {Arg::Array({2}, {z0, vars.Real(0.5)}), Arg::Var(vars.Real(0.0))});
  zebexp::ResetRoutineCalls(wql);
  Rows rows(3);
  zebexp::FailAllocationsFrom(1);
  const int refused = rows.Request(*m);
  zebexp::FailAllocationsFrom(0);
  EXPECT_EQ(refused, QZ_ProcedureType::kNoMemory);
  EXPECT_EQ(rows.k, 3);
  EXPECT_EQ(rows.at(0), 1.0);
  EXPECT_EQ(rows.at(1), 0.0);
  EXPECT_EQ(calls(), 1u);
  EXPECT_EQ(z0->CurrentValue().Real(), 0.5);
  EXPECT_TRUE(m->View().bDerivsStale);
  EXPECT_EQ(rows.Request(*m), 0);
  EXPECT_EQ(calls(), 3u);
  EXPECT_TRUE(Close(rows.at(1), expected[0]));
  EXPECT_TRUE(Close(rows.at(2), expected[1]));

  Held<QZProc_PMOLWEIGHT> fresh(new QZProc_PMOLWEIGHT(false, 0, &list));
  BindTwice(*fresh, {Arg::Array({2}, {z0, vars.Real(0.5)}), Arg::Var(vars.Real(0.0))});
  zebexp::ResetRoutineCalls(wql);
  zebexp::FailAllocationAt(1);  // the kept block
  EXPECT_EQ(rows.Request(*fresh), 0);
  EXPECT_EQ(fresh->m_pJacobianBlock, nullptr);
  EXPECT_TRUE(Close(rows.at(1), expected[0]));
  EXPECT_EQ(calls(), 3u);
  EXPECT_EQ(rows.Request(*fresh), 0);
  EXPECT_EQ(calls(), 5u);
  EXPECT_NE(fresh->m_pJacobianBlock, nullptr);
  EXPECT_EQ(rows.Request(*fresh), 0);
  EXPECT_EQ(calls(), 5u);
  EXPECT_TRUE(Close(rows.at(2), expected[1]));
}

}  // namespace
}  // namespace jacobian_test
