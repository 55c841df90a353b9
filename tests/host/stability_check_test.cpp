// The stability check's margin: a converged answer whose absent vapour
// would lower the Gibbs energy by less than the answer's own tolerance
// stands; by more, it is no solution.
//
// STABVL over BENZENE and TOLUENE: a vapour and a liquid, Y = K X, K = KV
// for both members (KV fixed), Z = VF Y + LF X (Z 0.5, 0.5 fixed), VF +
// LF = 1 and sum X = 1. Then X = Z / (1 + VF (KV - 1)) sums to 1 only at
// VF = 0 (KV not 1): the liquid is the feed, the vapour absent with the
// fractions Y = KV Z, summing to KV. A vapour trial W = Y has the
// tangent-plane distance 1 - sum Y = 1 - KV.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalog/container_types.h"
#include "common/generic_problem.h"
#include "common/host_balance.h"
#include "frame/container_ops.h"
#include "frame/walk_kit.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

namespace stability_check_test {

using namespace qz::expr;

extern "C" QZ_ModelType* PROPS_FLASH2Factory();
extern "C" QZ_ModelType* PROPS_FLASH2WFactory();

#define QZ_BODY_STABVL(ROW)                                \
  ROW(MEMBER, T, QZ_TEMPERATURE, 0, nullptr)               \
  ROW(MEMBER, P, QZ_PRESSURE, 0, nullptr)                  \
  ROW(MEMBER, Z, qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr) \
  ROW(MEMBER, Y, qz::Array_S<QZ_NOTYPE>, 0, nullptr)       \
  ROW(MEMBER, X, qz::Array_S<QZ_NOTYPE>, 0, nullptr)       \
  ROW(MEMBER, K, qz::Array_S<QZ_NOTYPE>, 0, nullptr)       \
  ROW(MEMBER, KV, QZ_NOTYPE, 0, nullptr)                   \
  ROW(MEMBER, VF, QZ_NOTYPE, 0, nullptr)                   \
  ROW(MEMBER, LF, QZ_NOTYPE, 0, nullptr)                   \
  ROW(DIMENSIONS)                                          \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, STABVL, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, STABVL, QZ_GENERICMODEL)

void QZ_STABVL::Dimensions() {
  Z.SetDim(ComponentList.Components());
  for (auto* a : {&Y, &X, &K}) a->SetDim(ComponentList.Components());
}
void QZ_STABVL::Equations(qz::EquationWalk& eq) {
  const YWValue& list = ComponentList.v();
  for (QZ_StringSetIter c(list); c.More(); c.Next())
    eq.Equation(1, 1, Equals(At(Y, c.v()), At(K, c.v()) * At(X, c.v())));
  for (QZ_StringSetIter c(list); c.More(); c.Next()) eq.Equation(2, 2, Equals(At(K, c.v()), KV));
  for (QZ_StringSetIter c(list); c.More(); c.Next())
    eq.Equation(3, 3, Equals(At(Z, c.v()), VF * At(Y, c.v()) + LF * At(X, c.v())));
  eq.Equation(4, 4, Equals(Sigma(list, [&](QZ_StringSetIter& c) { return At(X, c.v()); }), 1.0));
  eq.Equation(5, 5, Equals(VF + LF, 1.0));
}

namespace {

class StabilityCheck : public qztest::HostBalancedTest {
 protected:
  void SetUp() override { zebexp::CallLog::Get().SetEnabled(false); }
};

// KV 0.9: the vapour's fractions sum to 0.9, distance +0.1, stable. KV 1 +
// 1e-7: distance -1e-7, within the margin the answer's tolerance needs.
// KV 1 + 1e-5: distance -1e-5, beyond it: the vapour would form, mostly
// BENZENE (Y is 0.5, 0.5: the first of the largest).
TEST_F(StabilityCheck, AnAbsentVapourBelowTheMarginIsRefused) {
  struct Case {
    double kv;
    const char* message;  // "" where converged
  };
  const Case cases[] = {
      {0.9, ""},
      {1.0 + 1e-7, ""},
      {1.0 + 1e-5,
       "M is not a stable phase state: a vapour of mostly BENZENE would form (tangent-plane "
       "distance -1e-05)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kv);
    zebexp::Problem problem{qztest::GenericFlag, qztest::GenericList};
    std::string why;
    ASSERT_TRUE(problem.Add("M", new QZ_STABVL, &why)) << why;
    ASSERT_TRUE(problem.SetComponents("M", {"BENZENE", "TOLUENE"}, &why)) << why;
    ASSERT_TRUE(problem.Build(&why)) << why;
    for (const auto& [path, v] : {std::pair<const char*, double>{"M.T", 25.0},
                                  {"M.P", 1.0},
                                  {"M.Z(\"BENZENE\")", 0.5},
                                  {"M.Z(\"TOLUENE\")", 0.5},
                                  {"M.KV", c.kv}})
      ASSERT_TRUE(problem.Fix(path, v, &why)) << path << ": " << why;
    zebexp::SolveOptions options;
    options.initialise = true;
    options.stabilityRestarts = 0;
    const zebexp::SolveReport report = zebexp::Solve(problem, options);
    if (*c.message == '\0') {
      EXPECT_TRUE(report.converged) << report.Text();
    } else {
      EXPECT_FALSE(report.converged);
      EXPECT_EQ(report.Text(), std::string("not converged: ") + c.message);
    }
    const auto* vf = dynamic_cast<const QZ_VarParam*>(problem.Find("M.VF"));
    ASSERT_NE(vf, nullptr);
    EXPECT_NEAR(vf->CurrentValue().Real(), 0.0, 1e-9);
  }
}

// The flash F of `problem` on the rigorous equation basis (or `basis`),
// built, with `fixed` fixed.
void BuildRigorous(zebexp::Problem& problem,
                   std::initializer_list<std::pair<const char*, double>> fixed,
                   const char* basis = "Equation") {
  std::string why;
  for (const auto& [option, text] : {std::pair<const char*, const char*>{"F.FLASHBASIS", basis},
                                     {"F.PROPMODE", "Rigorous"},
                                     {"F.POLYMERPROP", "No"}})
    ASSERT_TRUE(problem.Set(option, text, &why)) << option << ": " << why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  for (const auto& [path, v] : fixed)
    ASSERT_TRUE(problem.Fix(path, v, &why)) << path << ": " << why;
}

// The two-phase flash (rigorous, equation basis, 1 bar) of n-hexane and
// water 0.6/0.4 at 68.51 C, started on the all-vapour branch (VF 1, Y =
// Z): Newton meets the equations there, but the vapour holds water above
// saturation. Each trial liquid grows from a pure member: only the one
// from water finds the liquid that would form, whichever place water has
// in the list. By hand (Antoine for water): p_sat,w = 0.291364 bar, so
// the water-rich trial takes W_w = 0.4 / 0.291364 = 1.37285 and hexane's
// W = 0.6 / (9.4e4 p_sat,hexane / P), some 6e-6, beside it (gamma at
// infinite dilution 9.4e4): tm = 1 - sum W = -0.373. The trial from
// hexane stays hexane-rich (water's gamma there is large), W_hexane =
// 0.6 P / p_sat,hexane, some 0.6 (hexane boils at 68.7 C at 1.01325 bar):
// tm about +0.4, no phase.
TEST_F(StabilityCheck, ALiquidFoundOnlyFromWaterWhereverWaterStands) {
  const std::vector<std::vector<std::string>> orders = {{"WATER", "N-HEXANE"},
                                                        {"N-HEXANE", "WATER"}};
  for (const std::vector<std::string>& order : orders) {
    SCOPED_TRACE(order.front());
    zebexp::Problem problem{qztest::GenericFlag, qztest::GenericList};
    std::string why;
    ASSERT_TRUE(problem.Add("F", PROPS_FLASH2Factory(), &why)) << why;
    ASSERT_TRUE(problem.SetComponents("F", order, &why)) << why;
    BuildRigorous(
        problem,
        {{"F.T", 68.51}, {"F.P", 1.0}, {"F.Z(\"WATER\")", 0.4}, {"F.Z(\"N-HEXANE\")", 0.6}});
    if (HasFatalFailure()) return;
    // The all-vapour branch: no liquid, the vapour the feed.
    for (const auto& [path, v] : {std::pair<const char*, double>{"F.VF", 1.0},
                                  {"F.LF", 0.0},
                                  {"F.Y(\"WATER\")", 0.4},
                                  {"F.Y(\"N-HEXANE\")", 0.6}})
      ASSERT_TRUE(problem.SetValue(path, v, &why)) << path << ": " << why;
    zebexp::SolveOptions options;
    options.initialise = true;
    options.stabilityRestarts = 0;
    const zebexp::SolveReport report = zebexp::Solve(problem, options);
    EXPECT_FALSE(report.converged);
    EXPECT_EQ(report.Text(),
              "not converged: F is not a stable phase state: a liquid of mostly WATER would form "
              "(tangent-plane distance -0.373)");
  }
}

// The free-water flash (rigorous, equation basis) of n-pentane and water
// 0.5/0.5 at 95 C and 3.3791 bar: a vapour over free water, no organic
// liquid. By hand: free water holds y_w = p_sat,w / P (Antoine,
// 10^(8.07131 - 1730.63 / (95 + 233.426)) mmHg = 0.8447845 bar: y_w =
// 0.2500028), so the pentane is all vapour, 0.5 = (1 - y_w) VF: VF =
// 0.6666692, LF2 = 1 - VF. A trial grown
// from water is that free water with pentane dissolved (gamma at infinite
// dilution exp(1.5 x 7.711 x 298.15 / 368.15) = 1.17e4, p_sat 5.29 bar):
// its distance, about -0.75 x 3.3791 / (1.17e4 x 5.29) = -4.1e-5, lies below the
// margin, but the free water is pure water by its form: no phase would
// form, and the answer stands.
TEST_F(StabilityCheck, FreeWaterWithTracesDissolvedIsNoNewPhase) {
  zebexp::Problem problem{qztest::GenericFlag, qztest::GenericList};
  std::string why;
  ASSERT_TRUE(problem.Add("F", PROPS_FLASH2WFactory(), &why)) << why;
  ASSERT_TRUE(problem.SetComponents("F", {"N-PENTANE", "WATER"}, &why)) << why;
  ASSERT_TRUE(problem.SetGlobal("WATERID", "Water", &why)) << why;
  BuildRigorous(
      problem,
      {{"F.T", 95.0}, {"F.P", 3.3791}, {"F.Z(\"N-PENTANE\")", 0.5}, {"F.Z(\"WATER\")", 0.5}});
  if (HasFatalFailure()) return;
  zebexp::SolveOptions options;
  options.initialise = true;
  options.stabilityRestarts = 0;
  const zebexp::SolveReport report = zebexp::Solve(problem, options);
  ASSERT_TRUE(report.converged) << report.Text();
  const double yw = 0.8447845 / 3.3791, vf = 0.5 / (1 - yw);
  for (const auto& [path, v] :
       {std::pair<const char*, double>{"F.VF", vf}, {"F.LF2", 1 - vf}, {"F.LF1", 0.0}}) {
    const auto* x = dynamic_cast<const QZ_VarParam*>(problem.Find(path));
    ASSERT_NE(x, nullptr) << path;
    EXPECT_NEAR(x->CurrentValue().Real(), v, 1e-6) << path;
  }
}

// Beside free water the free-water flash holds one liquid of its own.
// n-Pentane/ethanol/water 0.3/0.3/0.4 (rigorous): at 50 C and 1 bar the
// equation basis first balances a vapour, an organic liquid and free
// water, but a liquid of ethanol and water (about 0.0003/0.344/0.656)
// lies some 0.52 below that answer's tangent plane (the independent check
// of tests/properties/phase_equilibrium_check.h gives -0.5235): without a
// restart the answer is refused; with restarts that liquid takes the
// organic liquid's place, and the answer is the procedure basis's (a
// vapour and that liquid, no free water). At 75 C and 3 bar a liquid of
// ethanol and water would form beside the organic liquid and free water
// too, but in the organic liquid's place the organic liquid would form
// beside it: the two liquids would stand side by side, which the form
// cannot hold, and the first answer stands, as the procedure basis's
// routine keeps it.
TEST_F(StabilityCheck, ALiquidThatWouldTakeTheOrganicLiquidsPlaceBesideFreeWater) {
  struct Case {
    double t, p;
    int restarts;
    const char* refused;  // the refusal's start; null where converged
  };
  const Case cases[] = {
      {50, 1, 0,
       "not converged: F is not a stable phase state: a liquid of mostly WATER would form "
       "(tangent-plane distance -0.52"},
      {50, 1, 3, nullptr},
      {75, 3, 3, nullptr},
  };
  const char* const kMembers[] = {
      "F.VF", "F.LF1", "F.LF2", "F.X1(\"N-PENTANE\")", "F.X1(\"ETHANOL\")", "F.X1(\"WATER\")"};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << " C, " << c.p << " bar, " << c.restarts);
    auto solve = [&](zebexp::Problem& problem, const char* basis, int restarts) {
      std::string why;
      EXPECT_TRUE(problem.Add("F", PROPS_FLASH2WFactory(), &why)) << why;
      EXPECT_TRUE(problem.SetComponents("F", {"N-PENTANE", "ETHANOL", "WATER"}, &why)) << why;
      EXPECT_TRUE(problem.SetGlobal("WATERID", "Water", &why)) << why;
      BuildRigorous(problem,
                    {{"F.T", c.t},
                     {"F.P", c.p},
                     {"F.Z(\"N-PENTANE\")", 0.3},
                     {"F.Z(\"ETHANOL\")", 0.3},
                     {"F.Z(\"WATER\")", 0.4}},
                    basis);
      zebexp::SolveOptions options;
      options.initialise = true;
      options.stabilityRestarts = restarts;
      return zebexp::Solve(problem, options);
    };
    zebexp::Problem problem{qztest::GenericFlag, qztest::GenericList};
    const zebexp::SolveReport report = solve(problem, "Equation", c.restarts);
    if (HasFatalFailure()) return;
    if (c.refused != nullptr) {
      EXPECT_FALSE(report.converged);
      EXPECT_EQ(report.Text().rfind(c.refused, 0), 0u) << report.Text();
      continue;
    }
    ASSERT_TRUE(report.converged) << report.Text();
    zebexp::Problem reference{qztest::GenericFlag, qztest::GenericList};
    const zebexp::SolveReport routine = solve(reference, "Procedure", 0);
    ASSERT_TRUE(routine.converged) << routine.Text();
    for (const char* path : kMembers) {
      const auto* x = dynamic_cast<const QZ_VarParam*>(problem.Find(path));
      const auto* r = dynamic_cast<const QZ_VarParam*>(reference.Find(path));
      ASSERT_NE(x, nullptr) << path;
      ASSERT_NE(r, nullptr) << path;
      EXPECT_NEAR(x->CurrentValue().Real(), r->CurrentValue().Real(), 1e-6) << path;
    }
  }
}

}  // namespace

}  // namespace stability_check_test
