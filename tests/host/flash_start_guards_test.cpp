// What the initialisation step's flash starts refuse to split from: K-values
// that are not finite and positive, and phases given by the user whose
// fractions sum past the largest number. Each leaves the element as it
// was, to Newton, where a split from them would start it at fractions no
// phase holds (negative ones, or a phase summing to infinity taken as
// absent).
//
// Two small flash elements over BENZENE and TOLUENE, T 25 and P 1 fixed:
//   GUARDLL, two liquids related by X2 = K X1, no vapour, K = KA KB (two
//   fixed unknowns, so that a test gives K any value, or an overflow);
//   GUARDVL, a vapour and a liquid related by Y = K X, K = 2.
// Both square: the balances Z = LF1 X1 + LF2 X2 (Z = VF Y + LF X), the
// sums of X1 and X2 (of X, and VF + LF = 1).

#include <gtest/gtest.h>

#include <cmath>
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

namespace flash_start_guards_test {

using namespace qz::expr;

#define QZ_BODY_GUARDLL(ROW)                                \
  ROW(MEMBER, T, QZ_TEMPERATURE, 0, nullptr)                \
  ROW(MEMBER, P, QZ_PRESSURE, 0, nullptr)                   \
  ROW(MEMBER, Z, qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)  \
  ROW(MEMBER, X1, qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr) \
  ROW(MEMBER, X2, qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr) \
  ROW(MEMBER, K, qz::Array_S<QZ_NOTYPE>, 0, nullptr)        \
  ROW(MEMBER, LF1, QZ_NOTYPE, 0, nullptr)                   \
  ROW(MEMBER, LF2, QZ_NOTYPE, 0, nullptr)                   \
  ROW(MEMBER, KA, QZ_NOTYPE, 0, nullptr)                    \
  ROW(MEMBER, KB, QZ_NOTYPE, 0, nullptr)                    \
  ROW(DIMENSIONS)                                           \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, GUARDLL, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, GUARDLL, QZ_GENERICMODEL)

void QZ_GUARDLL::Dimensions() {
  for (auto* a : {&Z, &X1, &X2}) a->SetDim(ComponentList.Components());
  K.SetDim(ComponentList.Components());
}
void QZ_GUARDLL::Equations(qz::EquationWalk& eq) {
  const YWValue& list = ComponentList.v();
  for (QZ_StringSetIter c(list); c.More(); c.Next())
    eq.Equation(1, 1, Equals(At(X2, c.v()), At(K, c.v()) * At(X1, c.v())));
  for (QZ_StringSetIter c(list); c.More(); c.Next())
    eq.Equation(2, 2, Equals(At(K, c.v()), KA * KB));
  for (QZ_StringSetIter c(list); c.More(); c.Next())
    eq.Equation(3, 3, Equals(At(Z, c.v()), LF1 * At(X1, c.v()) + LF2 * At(X2, c.v())));
  eq.Equation(4, 4, Equals(Sigma(list, [&](QZ_StringSetIter& c) { return At(X1, c.v()); }), 1.0));
  eq.Equation(5, 5, Equals(Sigma(list, [&](QZ_StringSetIter& c) { return At(X2, c.v()); }), 1.0));
}

#define QZ_BODY_GUARDVL(ROW)                               \
  ROW(MEMBER, T, QZ_TEMPERATURE, 0, nullptr)               \
  ROW(MEMBER, P, QZ_PRESSURE, 0, nullptr)                  \
  ROW(MEMBER, Z, qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr) \
  ROW(MEMBER, Y, qz::Array_S<QZ_NOTYPE>, 0, nullptr)       \
  ROW(MEMBER, X, qz::Array_S<QZ_NOTYPE>, 0, nullptr)       \
  ROW(MEMBER, K, qz::Array_S<QZ_NOTYPE>, 0, nullptr)       \
  ROW(MEMBER, VF, QZ_NOTYPE, 0, nullptr)                   \
  ROW(MEMBER, LF, QZ_NOTYPE, 0, nullptr)                   \
  ROW(DIMENSIONS)                                          \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, GUARDVL, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, GUARDVL, QZ_GENERICMODEL)

void QZ_GUARDVL::Dimensions() {
  Z.SetDim(ComponentList.Components());
  for (auto* a : {&Y, &X, &K}) a->SetDim(ComponentList.Components());
}
void QZ_GUARDVL::Equations(qz::EquationWalk& eq) {
  const YWValue& list = ComponentList.v();
  for (QZ_StringSetIter c(list); c.More(); c.Next())
    eq.Equation(1, 1, Equals(At(Y, c.v()), At(K, c.v()) * At(X, c.v())));
  for (QZ_StringSetIter c(list); c.More(); c.Next()) eq.Equation(2, 2, Equals(At(K, c.v()), 2.0));
  for (QZ_StringSetIter c(list); c.More(); c.Next())
    eq.Equation(3, 3, Equals(At(Z, c.v()), VF * At(Y, c.v()) + LF * At(X, c.v())));
  eq.Equation(4, 4, Equals(Sigma(list, [&](QZ_StringSetIter& c) { return At(X, c.v()); }), 1.0));
  eq.Equation(5, 5, Equals(VF + LF, 1.0));
}

#define QZ_BODY_GUARDVLL(ROW)                              \
  ROW(MEMBER, T, QZ_TEMPERATURE, 0, nullptr)               \
  ROW(MEMBER, P, QZ_PRESSURE, 0, nullptr)                  \
  ROW(MEMBER, Z, qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr) \
  ROW(MEMBER, Y, qz::Array_S<QZ_NOTYPE>, 0, nullptr)       \
  ROW(MEMBER, X1, qz::Array_S<QZ_NOTYPE>, 0, nullptr)      \
  ROW(MEMBER, X2, qz::Array_S<QZ_NOTYPE>, 0, nullptr)      \
  ROW(MEMBER, K1, qz::Array_S<QZ_NOTYPE>, 0, nullptr)      \
  ROW(MEMBER, K2, qz::Array_S<QZ_NOTYPE>, 0, nullptr)      \
  ROW(MEMBER, VF, QZ_NOTYPE, 0, nullptr)                   \
  ROW(MEMBER, LF1, QZ_NOTYPE, 0, nullptr)                  \
  ROW(MEMBER, LF2, QZ_NOTYPE, 0, nullptr)                  \
  ROW(DIMENSIONS)                                          \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, GUARDVLL, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, GUARDVLL, QZ_GENERICMODEL)

void QZ_GUARDVLL::Dimensions() {
  Z.SetDim(ComponentList.Components());
  for (auto* a : {&Y, &X1, &X2, &K1, &K2}) a->SetDim(ComponentList.Components());
}
void QZ_GUARDVLL::Equations(qz::EquationWalk& eq) {
  const YWValue& list = ComponentList.v();
  for (QZ_StringSetIter c(list); c.More(); c.Next())
    eq.Equation(1, 1, Equals(At(Y, c.v()), At(K1, c.v()) * At(X1, c.v())));
  for (QZ_StringSetIter c(list); c.More(); c.Next())
    eq.Equation(2, 2, Equals(At(Y, c.v()), At(K2, c.v()) * At(X2, c.v())));
  for (QZ_StringSetIter c(list); c.More(); c.Next())
    eq.Equation(
        3, 3, Equals(At(Z, c.v()), VF * At(Y, c.v()) + LF1 * At(X1, c.v()) + LF2 * At(X2, c.v())));
  eq.Equation(4, 4, Equals(Sigma(list, [&](QZ_StringSetIter& c) { return At(X1, c.v()); }), 1.0));
  eq.Equation(5, 5, Equals(Sigma(list, [&](QZ_StringSetIter& c) { return At(X2, c.v()); }), 1.0));
  eq.Equation(6, 6, Equals(VF + LF1 + LF2, 1.0));
}

namespace {

class FlashStartGuards : public qztest::HostBalancedTest {
 protected:
  void SetUp() override { zebexp::CallLog::Get().SetEnabled(false); }

  // The element M of `model` over BENZENE and TOLUENE, T, P and Z fixed,
  // then `fixes`, `values` the user's start values.
  void Build(QZ_ModelType* model, const std::vector<std::pair<const char*, double>>& fixes,
             const std::vector<std::pair<const char*, double>>& values) {
    problem = std::make_unique<zebexp::Problem>(qztest::GenericFlag, qztest::GenericList);
    std::string why;
    ASSERT_TRUE(problem->Add("M", model, &why)) << why;
    ASSERT_TRUE(problem->SetComponents("M", {"BENZENE", "TOLUENE"}, &why)) << why;
    ASSERT_TRUE(problem->Build(&why)) << why;
    for (const auto& [path, v] : std::vector<std::pair<const char*, double>>{
             {"M.T", 25.0}, {"M.P", 1.0}, {"M.Z(\"BENZENE\")", 0.5}, {"M.Z(\"TOLUENE\")", 0.5}})
      ASSERT_TRUE(problem->Fix(path, v, &why)) << path << ": " << why;
    for (const auto& [path, v] : fixes)
      ASSERT_TRUE(problem->Fix(path, v, &why)) << path << ": " << why;
    for (const auto& [path, v] : values)
      ASSERT_TRUE(problem->SetValue(path, v, &why)) << path << ": " << why;
  }
  // The initialisation step alone: what it split.
  std::vector<std::string> Splits() {
    zebexp::SolveOptions options;
    options.initialise = true;
    options.maxIterations = 0;
    return zebexp::Solve(*problem, options).initialisation.splits;
  }
  double Value(const char* path) const {
    const auto* v = dynamic_cast<const QZ_VarParam*>(problem->Find(path));
    EXPECT_NE(v, nullptr) << path;
    return v != nullptr ? v->CurrentValue().Real() : std::nan("");
  }

  std::unique_ptr<zebexp::Problem> problem;
};

// Two liquids related by X2 = K X1 split by Rachford-Rice at the K-values
// with liquid 2 in the vapour's place: at K = 2 for both members the split
// is all liquid 2 (sum z (K - 1) / K = 0.5 > 0 at LF2 = 1), X1 = z / K =
// 0.25 its incipient fractions, X2 = 0.5. At K -1 or 0, or a K the step
// cannot start (KA KB = 1e308 x 10 overflows), no split holds: the
// element is left alone (X2 = -z at K -1 is no liquid).
TEST_F(FlashStartGuards, TwoLiquidsSplitOnlyAtFinitePositiveKValues) {
  struct Case {
    const char* what;
    double ka, kb;
    std::vector<std::string> splits;
  };
  const Case cases[] = {
      {"K 2", 2.0, 1.0, {"M: LF2 1"}},
      {"K -1", -1.0, 1.0, {}},
      {"K 0", 0.0, 1.0, {}},
      {"K overflowing", 1e308, 10.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(new QZ_GUARDLL, {{"M.KA", c.ka}, {"M.KB", c.kb}}, {});
    EXPECT_EQ(Splits(), c.splits);
    if (!c.splits.empty()) {
      EXPECT_NEAR(Value("M.X1(\"BENZENE\")"), 0.25, 1e-12);
      EXPECT_NEAR(Value("M.X2(\"BENZENE\")"), 0.5, 1e-12);
    }
  }
}

// A vapour and a liquid whose compositions the user gives: the phase
// fractions start from them. X (0.4, 0.6) and Y (0.6, 0.4), both whole,
// meet the feed at z_1 = 0.5 = 0.4 + VF (0.6 - 0.4): VF 0.5. With Y
// (1e308, 1e308) the vapour's fractions sum past the largest number: no
// fit is made of them, and the fractions are left to Newton.
TEST_F(FlashStartGuards, GivenPhasesStartTheFractionsOnlyWhereTheirSumsAreFinite) {
  struct Case {
    const char* what;
    double y1, y2;
    std::vector<std::string> splits;
  };
  const Case cases[] = {
      {"whole phases", 0.6, 0.4, {"M: VF 0.5 (compositions given)"}},
      {"a vapour summing past the largest number", 1e308, 1e308, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(new QZ_GUARDVL, {},
          {{"M.X(\"BENZENE\")", 0.4},
           {"M.X(\"TOLUENE\")", 0.6},
           {"M.Y(\"BENZENE\")", c.y1},
           {"M.Y(\"TOLUENE\")", c.y2}});
    EXPECT_EQ(Splits(), c.splits);
  }
}

// A vapour over two liquids, Y = K1 X1 = K2 X2, K1 = K2 = k fixed: the
// split tries each pure member as the second liquid and fits the three
// phases' amounts. At k 0.5 the liquids coincide: the vapour beside that
// one liquid stands, sum z (k - 1) < 0, below the bubble point, VF 0, and
// liquid 2 absent. At k 1e-300 the fit's products k k s^2 underflow and it
// fails; the split goes on without it, as two phases, to the same VF 0.
TEST_F(FlashStartGuards, AFailedFitOfThreePhasesLeavesTheTwoPhaseSplit) {
  const std::pair<double, const char*> cases[] = {{0.5, "M: VF 0, LF2 0"}, {1e-300, "M: VF 0"}};
  for (const auto& [k, split] : cases) {
    SCOPED_TRACE(k);
    Build(new QZ_GUARDVLL,
          {{"M.K1(\"BENZENE\")", k},
           {"M.K1(\"TOLUENE\")", k},
           {"M.K2(\"BENZENE\")", k},
           {"M.K2(\"TOLUENE\")", k}},
          {});
    EXPECT_EQ(Splits(), std::vector<std::string>{split});
    EXPECT_EQ(Value("M.X1(\"BENZENE\")"), 0.5);
  }
}

}  // namespace

}  // namespace flash_start_guards_test
