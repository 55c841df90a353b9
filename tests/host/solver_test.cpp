// The host's steady-state solution of what models register: a model with
// equations of every operator code, a run-time block and a sub-model; the
// bubble point through a K-value routine (derivatives from the routine) and
// through a vapour-pressure routine (finite differences); the
// degrees-of-freedom check on the work stream; connections between ports.

#include "zebexp/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bubble_models.h"
#include "catalog/container_types.h"
#include "common/host_balance.h"
#include "frame/container_ops.h"
#include "frame/walk_kit.h"
#include "procedures/declarations.h"
#include "quorlith/generic.h"
#include "zebexp/alloc.h"
#include "zebexp/evaluate.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/procedures.h"

extern "C" QZ_ModelType* WORKSTREAMFactory();
extern "C" QZ_ModelType* HEATSTREAMFactory();

using namespace qz::expr;

// --- a model with an equation of every operator code ---------------------------------------

#define QZ_BODY_SOLVEPART(ROW)          \
  ROW(MEMBER, Y, QZ_NOTYPE, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SOLVEPART, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SOLVEPART, QZ_GENERICMODEL)

void QZ_SOLVEPART::Equations(qz::EquationWalk& eq) { eq.Equation(1, 1, Equals(Y, 2.5)); }

#define QZ_BODY_SOLVEOPS(ROW)                        \
  ROW(MEMBER, SUB, QZ_SOLVEPART, 0, nullptr)         \
  ROW(MEMBER, MODE, QZ_STRINGPARAMETER, 0, nullptr)  \
  ROW(MEMBER, NPAR, QZ_INTEGERPARAMETER, 0, nullptr) \
  ROW(MEMBER, K0, QZ_NOTYPE, 0, nullptr)             \
  ROW(MEMBER, ORPHAN, QZ_NOTYPE, 0, nullptr)         \
  ROW(MEMBER, A, QZ_NOTYPE, 0, nullptr)              \
  ROW(MEMBER, B, QZ_NOTYPE, 0, nullptr)              \
  ROW(MEMBER, C, QZ_NOTYPE, 0, nullptr)              \
  ROW(MEMBER, D, QZ_NOTYPE, 0, nullptr)              \
  ROW(MEMBER, E, QZ_NOTYPE, 0, nullptr)              \
  ROW(MEMBER, F, QZ_NOTYPE, 0, nullptr)              \
  ROW(MEMBER, G, QZ_NOTYPE, 0, nullptr)              \
  ROW(MEMBER, H, QZ_NOTYPE, 0, nullptr)              \
  ROW(MEMBER, L, QZ_NOTYPE, 0, nullptr)              \
  ROW(MEMBER, M, QZ_NOTYPE, 0, nullptr)              \
  ROW(MEMBER, NX, QZ_NOTYPE, 0, nullptr)             \
  ROW(MEMBER, Q, QZ_NOTYPE, 0, nullptr)              \
  ROW(MEMBER, R, QZ_NOTYPE, 0, nullptr)              \
  ROW(MEMBER, S, QZ_NOTYPE, 0, nullptr)              \
  ROW(MEMBER, T, QZ_NOTYPE, 0, nullptr)              \
  ROW(MEMBER, U, QZ_NOTYPE, 0, nullptr)              \
  ROW(MEMBER, V, QZ_NOTYPE, 0, nullptr)              \
  ROW(MEMBER, W, QZ_NOTYPE, 0, nullptr)              \
  ROW(ASSIGNMENTS)                                   \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SOLVEOPS, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SOLVEOPS, QZ_GENERICMODEL)

void QZ_SOLVEOPS::Assignments(qz::AssignmentRun& run) {
  run.Assign(1, MODE, "FAST");
  run.Assign(2, NPAR, 3);
  run.Assign(3, K0, 1.5);
  run.Assign(4, K0.SPEC(), QZ_SPEC_FIXED);
}

void QZ_SOLVEOPS::Equations(qz::EquationWalk& eq) {
  static const QZ_IntSetValue kOneToThree(1, 3);
  eq.Equation(1, 1, Equals(Square(A) - A / 2.0, 3.0));  // 2 (from 1; the other root is -1.5)
  eq.Equation(2, 1, Equals(Exp(B) * 1.0 + Ln(B), std::exp(1.0)));   // 1
  eq.Equation(3, 1, Equals(Sqrt(C) * Sqrt(C) + Pow(C, 2), 12.0));   // 3
  eq.Equation(4, 1, Equals(Abs(D - 10.0), 4.0));                    // 6 (from 1)
  eq.Equation(5, 1, ZeroEquals(E - 5.0));                           // 5
  eq.Equation(6, 1, EqualsZero(F - Int(A * 3.7)));                  // int(7.4) = 7
  eq.Equation(7, 1, Equals(G, Op17(A + 0.7) * 10.0 + Op17(-2.5)));  // 30 - 3 = 27
  eq.Equation(8, 1, Equals(H, Max(A, C) + Min(A, C)));              // 5
  eq.Equation(9, 2,
              Equals(Sigma(kOneToThree, [&](QZ_IntegerSetIter& k) { return L * Index(k); }),
                     12.0));  // 6 L = 12: 2
  eq.Equation(10, 2,
              Equals(Product(kOneToThree, [&](QZ_IntegerSetIter& k) { return M + Index(k); }),
                     24.0));  // (M + 1)(M + 2)(M + 3) = 24: 1
  eq.Equation(11, 2,
              Equals(MaxList(kOneToThree, [&](QZ_IntegerSetIter& k) { return NX * Index(k); }),
                     9.0));  // 3 NX = 9: 3
  eq.Equation(12, 2,
              Equals(MinList(kOneToThree, [&](QZ_IntegerSetIter& k) { return Q * Index(k); }),
                     -2.0));  // 3 Q = -2 once Q < 0: -2/3
  eq.Equation(13, 3,
              Equals(R, 10.0 * And(Gt(A, 1.5), Lt(B, 1.5)) + Or(Ge(C, 2.5), Le(D, 0.0)) +
                            Eq(MODE, Text("fast")) + Ne(NPAR, 3)));                // 10 + 1 + 1 + 0
  eq.Equation(14, 3, Equals(S, Delay(A, 5.0) + Time() + 100.0 * A.DERIVATIVE()));  // A: 2
  eq.Equation(15, 3, Equals(T * 2.0, 6.0));                                        // 3
  const auto above = [&] { eq.Equation(17, 4, Equals(U, T + 1.0)); };              // 4
  const auto below = [&] { eq.Equation(18, 4, Equals(U, T - 1.0)); };
  eq.If(16, Gt(T, 0.0), above, below);
  eq.Equation(19, 5, Equals(V, SUB.Y * 2.0));  // 5
  eq.Equation(20, 5, Equals(W, K0 * 2.0));     // K0 fixed at 1.5: 3
}

// --- a sub-model reading its holder's variable through an external reference --------------

#define QZ_BODY_SOLVEEXT(ROW)           \
  ROW(EXTERNALS, (T, QZ_TEMPERATURE))   \
  ROW(MEMBER, Z, QZ_NOTYPE, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SOLVEEXT, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SOLVEEXT, QZ_GENERICMODEL)
void QZ_SOLVEEXT::Equations(qz::EquationWalk& eq) {
  eq.Equation(1, 1, Equals(Z, *m_externals.T * 3.0));
}

#define QZ_BODY_SOLVEHOLD(ROW)                \
  ROW(MEMBER, T, QZ_TEMPERATURE, 0, nullptr)  \
  ROW(MEMBER, INNER, QZ_SOLVEEXT, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SOLVEHOLD, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SOLVEHOLD, QZ_GENERICMODEL)
void QZ_SOLVEHOLD::Equations(qz::EquationWalk& eq) { eq.Equation(1, 1, Equals(T, 40.0)); }

// --- a complementarity whose solution leaves one unknown free ----------------------------
// A B = 0 with A = 0: B is anything. The residuals vanish from the start.
#define QZ_BODY_SOLVEFREE(ROW)          \
  ROW(MEMBER, A, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, B, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, C, QZ_NOTYPE, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SOLVEFREE, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SOLVEFREE, QZ_GENERICMODEL)
void QZ_SOLVEFREE::Equations(qz::EquationWalk& eq) {
  eq.Equation(1, 1, EqualsZero(A * B));
  eq.Equation(2, 1, EqualsZero(A));
  eq.Equation(3, 1, Equals(C, 2.0));
}

// --- two equations that tell their unknowns apart only in rounding ----------------------
// X + Y = 2 and X + c Y = 1 + c with c = 1 + 2e-15, at X = Y = 1: the
// residuals are exactly 0 and the Jacobian [1 1; 1 c] is regular in
// exact arithmetic, but its second pivot c - 1 is 2e-15 of the column's
// largest entry, 1: within rounding of nothing.
#define QZ_BODY_SOLVENEAR(ROW)          \
  ROW(MEMBER, X, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, Y, QZ_NOTYPE, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SOLVENEAR, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SOLVENEAR, QZ_GENERICMODEL)
void QZ_SOLVENEAR::Equations(qz::EquationWalk& eq) {
  const double c = 1.000000000000002;
  eq.Equation(1, 1, Equals(X + Y, 2.0));
  eq.Equation(2, 1, Equals(X + c * Y, 1.0 + c));
}

// --- piecewise functions the Newton step crosses --------------------------------------------
// N = 10 int(X) and Y = 1 + 2 (|N - 10| < 1), with X = 1.5: from X = 0 every
// step across X = 1 jumps N's residual by 10, so the line search creeps up
// to X = 1 and stalls there until it takes the step whole.
#define QZ_BODY_SOLVESTEP(ROW)          \
  ROW(MEMBER, X, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, N, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, Y, QZ_NOTYPE, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SOLVESTEP, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SOLVESTEP, QZ_GENERICMODEL)
void QZ_SOLVESTEP::Equations(qz::EquationWalk& eq) {
  eq.Equation(1, 1, Equals(X, 1.5));
  eq.Equation(2, 1, Equals(N, 10.0 * Int(X)));
  eq.Equation(3, 1, Equals(Y, 1.0 + 2.0 * Lt(Abs(N - 10.0), 1.0)));
}
// int(W) = W + 2 has no solution (W - int(W) lies within (-1, 1)); every
// Newton step lands on another piece of the truncation.
#define QZ_BODY_SOLVENONE(ROW)          \
  ROW(MEMBER, W, QZ_NOTYPE, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SOLVENONE, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SOLVENONE, QZ_GENERICMODEL)
void QZ_SOLVENONE::Equations(qz::EquationWalk& eq) { eq.Equation(1, 1, Equals(Int(W), W + 2.0)); }

// --- an equation whose terms all lie far below 1 -----------------------------------------
// K = exp(LNK) with K fixed near 1e-18: the scaled residual is below any
// tolerance long before LNK = ln K holds.
#define QZ_BODY_SOLVELNK(ROW)             \
  ROW(MEMBER, K, QZ_NOTYPE, 0, nullptr)   \
  ROW(MEMBER, LNK, QZ_NOTYPE, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SOLVELNK, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SOLVELNK, QZ_GENERICMODEL)
void QZ_SOLVELNK::Equations(qz::EquationWalk& eq) { eq.Equation(1, 1, Equals(K, Exp(LNK))); }

// --- a phase factor's complementarity at its corner ---------------------------------------
// Z = 1 + A + B - sqrt(A^2 + B^2) (the phase-factor routine) with Z = 1
// holds where A, B >= 0 and A B = 0; A - B = C. With C fixed at 0 only
// A = B = 0 solves (the corner: a bubble point's VF and VFACTOR); with A
// fixed at 0 instead, every B >= 0 does (C = -B).
#define QZ_BODY_SOLVECORNER(ROW)        \
  ROW(MEMBER, A, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, B, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, C, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, Z, QZ_NOTYPE, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SOLVECORNER, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SOLVECORNER, QZ_GENERICMODEL)
void QZ_SOLVECORNER::Equations(qz::EquationWalk& eq) {
  eq.Call<QZProc_PPHASEFAC>(*this, 1, 1, 0, 0, qz::Args(A, B, Z), 20);
  eq.Equation(2, 1, Equals(Z, 1.0));
  eq.Equation(3, 1, Equals(A - B, C));
}

// --- no equation at all ---------------------------------------------------------------------
#define QZ_BODY_SOLVEEMPTY(ROW)         \
  ROW(MEMBER, X, QZ_NOTYPE, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SOLVEEMPTY, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SOLVEEMPTY, QZ_GENERICMODEL)
void QZ_SOLVEEMPTY::Equations(qz::EquationWalk&) {}

// --- Jacobians the sparse LU must not factorise as they come ----------------------------------
// Z (X - 1) + (Y - 1) = 0, (X - 1) + Z (Y - 1) = 0, Z = 1e-9: X = Y = 1.
// From Z = 1e6 the first factors pivot on the diagonal, 1e6 against 1
// (whichever column comes first); one step later Z is 1e-9 there, and the
// diagonal pivots give U the entries 1e-9 and 1e-9 - 1 / 1e-9: kept, they
// would lose the step to rounding, 1e-16 / 1e-9 of it.
#define QZ_BODY_SOLVEPIVOT(ROW)         \
  ROW(MEMBER, X, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, Y, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, Z, QZ_NOTYPE, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SOLVEPIVOT, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SOLVEPIVOT, QZ_GENERICMODEL)
void QZ_SOLVEPIVOT::Equations(qz::EquationWalk& eq) {
  eq.Equation(1, 1, EqualsZero(Z * (X - 1.0) + (Y - 1.0)));
  eq.Equation(2, 1, EqualsZero((X - 1.0) + Z * (Y - 1.0)));
  eq.Equation(3, 1, Equals(Z, 1e-9));
}
// sqrt(R) = 1: at R = 0 the residual is -1 and the derivative infinite.
// 1e308 (X + Y) = 1e308 and 1e308 (Y - X) = 0: X = Y = 0.5, but
// eliminating X from the second equation gives Y's pivot 2e308, past the
// largest double.
#define QZ_BODY_SOLVEHUGE(ROW)          \
  ROW(MEMBER, R, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, X, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, Y, QZ_NOTYPE, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SOLVEHUGE, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SOLVEHUGE, QZ_GENERICMODEL)
void QZ_SOLVEHUGE::Equations(qz::EquationWalk& eq) {
  eq.Equation(1, 1, Equals(Sqrt(R), 1.0));
  eq.Equation(2, 1, Equals(1e308 * X + 1e308 * Y, 1e308));
  eq.Equation(3, 1, Equals(1e308 * Y - 1e308 * X, 0.0));
}

// --- a liquid-plus-salt mixture, as flash elements state it ------------------------------
// LSF = LF + SF and LSF HLS = LF HL + SF HS: with the liquid and the salt
// absent (LF = SF = 0) the mixture is absent too, and the second equation
// holds whatever HLS is; the mixture then stands at its liquid, HLS = HL.
// The element's members make the mixture, not its equations' names: these
// have names of their own. The external-variable form holds LSF and HLS in
// its holder.
#define QZ_BODY_SOLVEBLEND(ROW)           \
  ROW(MEMBER, LSF, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, LF, QZ_NOTYPE, 0, nullptr)  \
  ROW(MEMBER, SF, QZ_NOTYPE, 0, nullptr)  \
  ROW(MEMBER, HLS, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, HL, QZ_NOTYPE, 0, nullptr)  \
  ROW(MEMBER, HS, QZ_NOTYPE, 0, nullptr)  \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SOLVEBLEND, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SOLVEBLEND, QZ_GENERICMODEL)
void QZ_SOLVEBLEND::Equations(qz::EquationWalk& eq) {
  eq.Equation("Amount", 1, Equals(LSF, LF + SF));
  eq.Equation("Blend", 1, Equals(LSF * HLS, LF * HL + SF * HS));
}

#define QZ_BODY_SOLVEBLENDEXT(ROW)                          \
  ROW(EXTERNALS, (HLS, QZ_ENTH_MOL), (LSF, QZ_LIQFRACTION)) \
  ROW(MEMBER, LF, QZ_NOTYPE, 0, nullptr)                    \
  ROW(MEMBER, SF, QZ_NOTYPE, 0, nullptr)                    \
  ROW(MEMBER, HL, QZ_NOTYPE, 0, nullptr)                    \
  ROW(MEMBER, HS, QZ_NOTYPE, 0, nullptr)                    \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SOLVEBLENDEXT, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SOLVEBLENDEXT, QZ_GENERICMODEL)
void QZ_SOLVEBLENDEXT::Equations(qz::EquationWalk& eq) {
  QZ_LIQFRACTION& lsf = *m_externals.LSF;
  eq.Equation("Amount", 1, Equals(lsf, LF + SF));
  eq.Equation("Blend", 1, Equals(lsf * *m_externals.HLS, LF * HL + SF * HS));
}

#define QZ_BODY_SOLVEBLENDHOLD(ROW)                \
  ROW(MEMBER, LSF, QZ_LIQFRACTION, 0, nullptr)     \
  ROW(MEMBER, HLS, QZ_ENTH_MOL, 0, nullptr)        \
  ROW(MEMBER, FLASH, QZ_SOLVEBLENDEXT, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SOLVEBLENDHOLD, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SOLVEBLENDHOLD, QZ_GENERICMODEL)
void QZ_SOLVEBLENDHOLD::Equations(qz::EquationWalk&) {}

// The same equations on members of other names, under the names the
// electrolyte flash gives its mixture's: no flash element's mixture, so
// F = 0 leaves A free, and the check says so.
#define QZ_BODY_SOLVENOTBLEND(ROW)      \
  ROW(MEMBER, F, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, G, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, S, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, A, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, B, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, C, QZ_NOTYPE, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, SOLVENOTBLEND, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, SOLVENOTBLEND, QZ_GENERICMODEL)
void QZ_SOLVENOTBLEND::Equations(qz::EquationWalk& eq) {
  eq.Equation("Mole_liq_salt", 1, Equals(F, G + S));
  eq.Equation("Rig_enth_mol_liq_salt", 1, Equals(F * A, G * B + S * C));
}

// --- the bubble point of a liquid through a procedure call ---------------------------------

// The models are declared in bubble_models.h.
QZ_CONTAINER_DEFINE(MODEL, BUBBLEK, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, BUBBLEP, QZ_GENERICMODEL)

namespace {

// The liquid both models share: P fixed at one atmosphere, an equimolar
// composition fixed.
template <class Model>
void AssignLiquid(Model& m, qz::AssignmentRun& run) {
  run.Assign(1, m.P, 1.01325);
  run.Assign(2, m.P.SPEC(), QZ_SPEC_FIXED);
  const int n = m.ComponentList.ComponentCount();
  for (QZ_StringSetIter c(m.ComponentList.v()); c.More(); c.Next()) {
    QZ_MOLEFRACTION* x = m.X.FindElement(c.v());
    if (x == nullptr) continue;
    run.Assign(3, *x, 1.0 / n);
    run.Assign(4, x->SPEC(), QZ_SPEC_FIXED);
  }
}

// Binds the elements of an array over the component list as one argument.
template <class Array>
void BindArray(QZ_DynamicProcExtensions& p, QZ_COMPONENTLISTNAME& list, Array& array) {
  p.Argument();
  p.SetDimensionSize(list.ComponentCount());
  for (QZ_StringSetIter c(list.v()); c.More(); c.Next()) p.Element(*array.FindElement(c.v()));
}

}  // namespace

void QZ_BUBBLEK::Dimensions() {
  X.SetDim(ComponentList.Components());
  K.SetDim(ComponentList.Components());
}
void QZ_BUBBLEK::Assignments(qz::AssignmentRun& run) { AssignLiquid(*this, run); }
void QZ_BUBBLEK::Equations(qz::EquationWalk& eq) {
  eq.Call<QZProc_PKVALUES>(
      *this, 1, 1, 0, 0,
      [&](QZ_DynamicProcExtensions& p) {
        p.Argument(T);
        p.Argument(P);
        BindArray(p, ComponentList, X);  // liquid
        BindArray(p, ComponentList, X);  // vapour: ideal K-values do not read it
        BindArray(p, ComponentList, K);
      },
      0, &ComponentList);
  eq.Equation(2, 2,
              Equals(Sigma(ComponentList.v(),
                           [&](QZ_StringSetIter& c) { return At(K, c.v()) * At(X, c.v()); }),
                     1.0));
}

void QZ_BUBBLEP::Dimensions() { X.SetDim(ComponentList.Components()); }
void QZ_BUBBLEP::Assignments(qz::AssignmentRun& run) { AssignLiquid(*this, run); }
void QZ_BUBBLEP::Equations(qz::EquationWalk& eq) {
  eq.Call<QZProc_PVAP_PRESSURE>(
      *this, 1, 1, 0, 0,
      [&](QZ_DynamicProcExtensions& p) {
        p.Argument(T);
        BindArray(p, ComponentList, X);
        p.Argument(PB);
      },
      0, &ComponentList);
  eq.Equation(2, 2, Equals(PB, P));
}

namespace {

QZ_VarParam* GenericFlag(QZ_PortType& port) {
  auto* generic = dynamic_cast<QZ_GENERICPORT*>(&port);
  return generic != nullptr ? &generic->IsConnected : nullptr;
}

class Solver : public qztest::HostBalancedTest {
 protected:
  // A solution calls the host many times: no log (the base fixture turns it
  // back on).
  void SetUp() override { zebexp::CallLog::Get().SetEnabled(false); }

  static double Value(const zebexp::Problem& p, const char* path) {
    const auto* v = dynamic_cast<const QZ_VarParam*>(p.Find(path));
    EXPECT_NE(v, nullptr) << path;
    return v != nullptr ? v->CurrentValue().Real() : std::nan("");
  }
};

TEST_F(Solver, EveryOperatorCodeAndABlockSolveToTheKnownAnswer) {
  zebexp::Problem problem(GenericFlag);
  ASSERT_TRUE(problem.Add("M", new QZ_SOLVEOPS));
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  // Starting points away from the answers; the block starts on its ELSE
  // branch; a time derivative and the clock that a steady state ignores.
  ASSERT_TRUE(problem.SetValue("M.B", 2.0));
  ASSERT_TRUE(problem.SetValue("M.M", 3.0));
  ASSERT_TRUE(problem.SetValue("M.T", -1.0));
  auto* ops = static_cast<QZ_SOLVEOPS*>(problem.Instance(0));
  ops->A.DERIVATIVE().SetCurrentValue(7.0);
  // Initial and rate-initial specifications are free in a steady state.
  ops->E.SPEC().SetCurrentValue(YWValue(QZ_SPEC_INITIAL));
  ops->H.SPEC().SetCurrentValue(YWValue(QZ_SPEC_RATEINITIAL));
  zebexp::SetSimulationTime(3.0);

  std::vector<zebexp::SolveOptions::Progress> progress;
  zebexp::SolveOptions options;
  options.progress = [&](const zebexp::SolveOptions::Progress& p) { progress.push_back(p); };
  const zebexp::SolveReport report = zebexp::Solve(problem, options);
  ASSERT_TRUE(report.converged) << report.Text();
  EXPECT_EQ(report.structure.Text(),
            "19 equations, 19 unknowns: square\nfree variables in no equation: M.ORPHAN");
  EXPECT_LE(report.iterations, 12);  // wrong derivatives converge slowly, if at all
  ASSERT_EQ(progress.size(), static_cast<std::size_t>(report.iterations) + 1);
  EXPECT_EQ(progress.back().residual, report.residual);

  const struct {
    const char* path;
    double value;
  } answers[] = {
      {"M.A", 2.0},      {"M.B", 1.0}, {"M.C", 3.0},     {"M.D", 6.0},
      {"M.E", 5.0},      {"M.F", 7.0}, {"M.G", 27.0},    {"M.H", 5.0},
      {"M.L", 2.0},      {"M.M", 1.0}, {"M.NX", 3.0},    {"M.Q", -2.0 / 3.0},
      {"M.R", 12.0},     {"M.S", 2.0}, {"M.T", 3.0},     {"M.U", 4.0},
      {"M.V", 5.0},      {"M.W", 3.0}, {"M.SUB.Y", 2.5}, {"M.K0", 1.5},  // fixed: holds its value
      {"M.ORPHAN", 1.0},  // in no equation: untouched
  };
  for (const auto& a : answers) EXPECT_NEAR(Value(problem, a.path), a.value, 1e-9) << a.path;
  EXPECT_EQ(ops->A.DERIVATIVE().v(), 0.0);
  EXPECT_EQ(zebexp::SimulationTime(), 0.0);
  // The block ends on its THEN branch.
  const auto active = zebexp::ActiveEquations(*ops);
  ASSERT_GT(active.size(), 15u);
  EXPECT_STREQ(active[15]->Name(), "QZ_Eqn17");
}

// The Jacobian the solver assembles against central differences of its
// residuals, at points away from every kink: token equations of every
// operator code, and procedure equations with the routine's derivatives and
// with finite differences.
TEST_F(Solver, TheJacobianIsTheDerivativeOfTheResiduals) {
  struct Case {
    const char* what;
    QZ_GENERICMODEL* (*make)();
    std::vector<std::pair<const char*, double>> point;
  };
  const Case cases[] = {
      {"every operator code",
       [] { return static_cast<QZ_GENERICMODEL*>(new QZ_SOLVEOPS); },
       {{"M.A", 1.3},
        {"M.B", 0.7},
        {"M.C", 2.2},
        {"M.D", 3.1},
        {"M.M", 0.5},
        {"M.NX", 1.1},
        {"M.Q", -0.9},
        {"M.T", 0.4},
        {"M.SUB.Y", 0.6}}},
      {"K-values",
       [] { return static_cast<QZ_GENERICMODEL*>(new QZ_BUBBLEK); },
       {{"M.T", 85.0}, {"M.K(\"BENZENE\")", 1.3}, {"M.K(\"TOLUENE\")", 0.6}}},
      {"bubble pressure",
       [] { return static_cast<QZ_GENERICMODEL*>(new QZ_BUBBLEP); },
       {{"M.T", 85.0}, {"M.PB", 0.9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QZ_GENERICMODEL* model = c.make();
    const char* names[] = {"BENZENE", "TOLUENE"};
    model->ComponentList.SetComponents(names, 2);
    zebexp::Problem problem(GenericFlag);
    ASSERT_TRUE(problem.Add("M", model));
    ASSERT_TRUE(problem.Build());
    for (const auto& [path, value] : c.point) ASSERT_TRUE(problem.SetValue(path, value)) << path;

    zebexp::SteadyStateSystem system(problem);
    ASSERT_EQ(system.Error(), "");
    const int m = system.EquationCount();
    const int n = system.UnknownCount();
    ASSERT_EQ(m, n);
    std::vector<zebexp::SteadyStateSystem::Entry> entries;
    std::vector<double> scales;
    ASSERT_TRUE(system.Jacobian(entries, scales));
    std::vector<double> dense(static_cast<std::size_t>(m * n), 0.0);
    for (const auto& e : entries) dense[static_cast<std::size_t>(e.row * n + e.column)] += e.value;

    const std::vector<double> x = system.Values();
    for (int col = 0; col < n; ++col) {
      const double h = 1e-6 * std::max(1.0, std::fabs(x[static_cast<std::size_t>(col)]));
      std::vector<double> up = x, down = x, rUp, rDown;
      up[static_cast<std::size_t>(col)] += h;
      down[static_cast<std::size_t>(col)] -= h;
      system.SetValues(up);
      ASSERT_TRUE(system.Residuals(rUp));
      system.SetValues(down);
      ASSERT_TRUE(system.Residuals(rDown));
      for (int r = 0; r < m; ++r) {
        const double fd =
            (rUp[static_cast<std::size_t>(r)] - rDown[static_cast<std::size_t>(r)]) / (2 * h);
        EXPECT_NEAR(dense[static_cast<std::size_t>(r * n + col)], fd,
                    1e-5 * std::max(1.0, std::fabs(fd)))
            << system.EquationName(r) << " by " << system.UnknownName(col);
      }
    }
    system.SetValues(x);
  }
}

// Antoine: p_sat / bar = 1.01325 / 760 * 10^(A - B / (t + C)).
struct Antoine {
  const char* name;
  double a, b, c;
  double Pressure(double t) const { return 1.01325 / 760.0 * std::pow(10.0, a - b / (t + c)); }
};
constexpr Antoine kWater{"WATER", 8.07131, 1730.63, 233.426};
constexpr Antoine kBenzene{"BENZENE", 6.90565, 1211.033, 220.790};
constexpr Antoine kToluene{"TOLUENE", 6.95464, 1344.8, 219.482};

TEST_F(Solver, AProcedureCallSolvesToTheBubblePointWithEitherDerivatives) {
  struct Case {
    const char* what;
    bool routineDerivatives;
    std::vector<Antoine> components;
  };
  const Case cases[] = {
      {"K-values (routine derivatives), water", true, {kWater}},
      {"bubble pressure (finite differences), water", false, {kWater}},
      {"K-values (routine derivatives), benzene and toluene", true, {kBenzene, kToluene}},
      {"bubble pressure (finite differences), benzene and toluene", false, {kBenzene, kToluene}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t blocks = zebexp::LiveBlocks();
    const std::uint64_t procedures = zebexp::LiveProcedures();
    {
      QZ_GENERICMODEL* model =
          c.routineDerivatives ? static_cast<QZ_GENERICMODEL*>(new QZ_BUBBLEK) : new QZ_BUBBLEP;
      std::vector<const char*> names;
      for (const Antoine& a : c.components) names.push_back(a.name);
      model->ComponentList.SetComponents(names.data(), static_cast<int>(names.size()));
      zebexp::Problem problem(GenericFlag);
      ASSERT_TRUE(problem.Add("B", model));
      std::string why;
      ASSERT_TRUE(problem.Build(&why)) << why;
      ASSERT_TRUE(problem.SetValue("B.T", 80.0));
      const zebexp::SolveReport report = zebexp::Solve(problem);
      ASSERT_TRUE(report.converged) << report.Text();
      // K-values: one equation per component and the sum; bubble pressure: two.
      const int equations = c.routineDerivatives ? static_cast<int>(c.components.size()) + 1 : 2;
      EXPECT_TRUE(report.structure.ok()) << report.structure.Text();
      EXPECT_EQ(report.structure.equations, equations);
      EXPECT_EQ(report.structure.unknowns, equations);
      EXPECT_LE(report.iterations, 6);  // Newton's pace: the derivatives are right
      const double t = Value(problem, "B.T");
      if (c.components.size() == 1) {
        // One component boils where its vapour pressure is P:
        // t = B / (A - log10(760 P / 1.01325)) - C, 99.997 C for water.
        EXPECT_NEAR(t, kWater.b / (kWater.a - std::log10(760.0)) - kWater.c, 1e-6);
        EXPECT_NEAR(t, 99.997, 1e-3);
      } else {
        // An ideal liquid boils where sum x_i p_sat,i(t) = P.
        double p = 0.0;
        for (const Antoine& a : c.components) p += a.Pressure(t) / 2.0;
        EXPECT_NEAR(p, 1.01325, 1e-8);
        EXPECT_NEAR(t, 92.2, 0.1);
      }
      // The derivatives came from where they should: finite differences keep
      // their block in the procedure object.
      const zebexp::EquationRecord record(*model);
      ASSERT_EQ(record.ProcedureCallCount(), 1);
      EXPECT_EQ(record.ProcedureCall(0)->m_pJacobianBlock == nullptr, c.routineDerivatives);
    }
    // The problem gave back every host block and procedure object.
    EXPECT_EQ(zebexp::LiveBlocks(), blocks);
    EXPECT_EQ(zebexp::LiveProcedures(), procedures);
  }
}

// A routine that fails stops the solution with its reason; nothing is left
// half-done in the host.
TEST_F(Solver, ARoutineThatFailsStopsTheSolutionWithItsReason) {
  auto* model = new QZ_BUBBLEK;
  const char* names[] = {"UNOBTAINIUM"};  // not in the routines' component table
  model->ComponentList.SetComponents(names, 1);
  zebexp::Problem problem(GenericFlag);
  ASSERT_TRUE(problem.Add("B", model));
  ASSERT_TRUE(problem.Build());
  const zebexp::SolveReport report = zebexp::Solve(problem);
  EXPECT_FALSE(report.converged);
  EXPECT_EQ(report.message,
            "at the starting point: a procedure call failed: component list: none, a component "
            "without data, or an array whose length differs from the list's (flag 3); routine "
            "wql YW55IF_gpid0kx");
  ASSERT_FALSE(report.largest.empty());
  EXPECT_EQ(report.largest[0].equation, "B.QZ_Eqn1[1_1]");
  EXPECT_TRUE(std::isnan(report.largest[0].residual));
}

// The host binds a sub-model's external reference to its holder's member
// before the sub-model's life; alone, the sub-model refuses its equations
// and the problem does not build.
TEST_F(Solver, ASubModelReadsItsHoldersVariableThroughItsExternalReference) {
  zebexp::Problem problem(GenericFlag);
  ASSERT_TRUE(problem.Add("H", new QZ_SOLVEHOLD));
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  const zebexp::SolveReport report = zebexp::Solve(problem);
  ASSERT_TRUE(report.converged) << report.Text();
  EXPECT_EQ(report.structure.Text(), "2 equations, 2 unknowns: square");
  EXPECT_EQ(Value(problem, "H.INNER.Z"), 120.0);

  zebexp::Problem alone(GenericFlag);
  ASSERT_TRUE(alone.Add("E", new QZ_SOLVEEXT));
  EXPECT_FALSE(alone.Build(&why));
  EXPECT_EQ(why.rfind("E: SetUpEquations refused with ", 0), 0u) << why;
  EXPECT_NE(why.find("(1 reference(s) left unbound)"), std::string::npos) << why;
  EXPECT_FALSE(zebexp::Solve(alone).converged);
}

// Residuals below the tolerance are no solution where the equations leave
// an unknown free: the rank check names it, and the equations that hold it,
// from the first iteration on.
TEST_F(Solver, AnUndeterminedUnknownIsNamedNotSolved) {
  zebexp::Problem problem(GenericFlag);
  ASSERT_TRUE(problem.Add("F", new QZ_SOLVEFREE));
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  ASSERT_TRUE(problem.SetValue("F.A", 0.0));
  ASSERT_TRUE(problem.SetValue("F.C", 2.0));
  const zebexp::SolveReport singular = zebexp::Solve(problem);
  EXPECT_FALSE(singular.converged);
  EXPECT_EQ(singular.iterations, 0);
  EXPECT_EQ(singular.message,
            "the residuals vanish but the equations do not determine F.B (the Jacobian is "
            "singular there, iteration 0); they stand in F.QZ_Eqn1");
  // Away from A = 0 the same equations fix B through A B = 0 once A is 0:
  // Newton's step ends at A = 0 again, where B is free once more.
  ASSERT_TRUE(problem.SetValue("F.A", 1.0));
  EXPECT_FALSE(zebexp::Solve(problem).converged);
}

// A Jacobian that factorises, but only through a pivot lost in rounding,
// is as singular to the check as one without the pivot: its factors do
// not spare it the rank check.
TEST_F(Solver, AJacobianRegularOnlyInRoundingIsNamedNotSolved) {
  zebexp::Problem problem(GenericFlag);
  ASSERT_TRUE(problem.Add("F", new QZ_SOLVENEAR));
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  ASSERT_TRUE(problem.SetValue("F.X", 1.0));
  ASSERT_TRUE(problem.SetValue("F.Y", 1.0));
  const zebexp::SolveReport report = zebexp::Solve(problem);
  EXPECT_FALSE(report.converged);
  EXPECT_EQ(report.iterations, 0);
  EXPECT_EQ(report.message,
            "the residuals vanish but the equations do not determine F.X (F.Y moves with it; "
            "the Jacobian is singular there, iteration 0); they stand in F.QZ_Eqn1, F.QZ_Eqn2");
}

// Several unknowns left free at once: the rank check names each of them,
// not only the first the elimination meets. Three models of A B = 0, A = 0,
// C = 2 at A = 0: each B has a zero column.
TEST_F(Solver, EveryUndeterminedUnknownIsNamed) {
  zebexp::Problem problem(GenericFlag);
  for (const char* name : {"F1", "F2", "F3"}) ASSERT_TRUE(problem.Add(name, new QZ_SOLVEFREE));
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  for (const char* path : {"F1.A", "F2.A", "F3.A"}) ASSERT_TRUE(problem.SetValue(path, 0.0));
  for (const char* path : {"F1.C", "F2.C", "F3.C"}) ASSERT_TRUE(problem.SetValue(path, 2.0));
  const zebexp::SolveReport report = zebexp::Solve(problem);
  EXPECT_FALSE(report.converged);
  EXPECT_EQ(report.message,
            "the residuals vanish but the equations do not determine F1.B, F2.B, F3.B (the "
            "Jacobian is singular there, iteration 0); they stand in F1.QZ_Eqn1, F2.QZ_Eqn1, "
            "F3.QZ_Eqn1");
}

// An absent liquid-plus-salt mixture (its fraction 0, its liquid and salt
// absent) stands at its liquid: HLS = HL = 5, whatever its equations are
// named, the element's own members or its holder's. Equations of that form
// and the electrolyte flash's names on members that are no mixture's leave
// their unknown free, and the check names it.
TEST_F(Solver, AnAbsentMixtureIsTheElementsByItsMembers) {
  struct Case {
    const char* top;
    QZ_ModelType* (*make)();
    const char* fixed[4];  // the liquid's and the salt's fractions, their enthalpies
    const char* mixture;   // the mixture's enthalpy
    bool solved;           // else the check names the mixture's enthalpy
  };
  const Case cases[] = {
      {"E",
       [] { return static_cast<QZ_ModelType*>(new QZ_SOLVEBLEND); },
       {"E.LF", "E.SF", "E.HL", "E.HS"},
       "E.HLS",
       true},
      {"H",
       [] { return static_cast<QZ_ModelType*>(new QZ_SOLVEBLENDHOLD); },
       {"H.FLASH.LF", "H.FLASH.SF", "H.FLASH.HL", "H.FLASH.HS"},
       "H.HLS",
       true},
      {"N",
       [] { return static_cast<QZ_ModelType*>(new QZ_SOLVENOTBLEND); },
       {"N.G", "N.S", "N.B", "N.C"},
       "N.A",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    zebexp::Problem problem(GenericFlag);
    ASSERT_TRUE(problem.Add(c.top, c.make()));
    std::string why;
    ASSERT_TRUE(problem.Build(&why)) << why;
    const double fixed[] = {0.0, 0.0, 5.0, 7.0};
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(problem.Fix(c.fixed[k], fixed[k])) << c.fixed[k];
    zebexp::SolveOptions options;
    options.initialise = true;  // as qzhost solve: LSF = 0 from the fixed fractions first
    const zebexp::SolveReport report = zebexp::Solve(problem, options);
    EXPECT_EQ(report.converged, c.solved) << report.Text();
    if (c.solved)
      EXPECT_EQ(Value(problem, c.mixture), 5.0);
    else
      EXPECT_EQ(report.message, std::string("the residuals vanish but the equations do not "
                                            "determine ") +
                                    c.mixture +
                                    " (the Jacobian is singular there, iteration 0); they stand "
                                    "in " +
                                    c.top + ".Rig_enth_mol_liq_salt");
  }
}

// Small residuals are a solution only once the unknowns settle: the last
// Newton step moves none by more than the tolerance of max(1, |x|).
// K = exp(LNK) at K near 1e-18 reads below 1e-9 from LNK = 0 on; Newton
// on LNK (step K / exp(LNK) - 1) closes in on ln K, and LNK must end
// there to the tolerance: ln 3.281119e-18 = -40.258347 (the water
// dissociation constant on the mole-fraction scale), ln 1e-14 = -32.236191.
TEST_F(Solver, ConvergedOnlyOnceTheLastStepSettles) {
  for (const double k : {3.281119e-18, 1e-14}) {
    SCOPED_TRACE(k);
    zebexp::Problem problem(GenericFlag);
    ASSERT_TRUE(problem.Add("E", new QZ_SOLVELNK));
    std::string why;
    ASSERT_TRUE(problem.Build(&why)) << why;
    ASSERT_TRUE(problem.Fix("E.K", k));
    ASSERT_TRUE(problem.SetValue("E.LNK", 0.0));
    const zebexp::SolveReport report = zebexp::Solve(problem);
    ASSERT_TRUE(report.converged) << report.Text();
    EXPECT_NEAR(Value(problem, "E.LNK"), std::log(k), 1e-9 * std::fabs(std::log(k)));
  }
}

// A corner of a routine's function where the residuals vanish: the slopes
// on the side of growing unknowns (both 0 for the phase factor at
// A = B = 0) make the checked Jacobian singular. Where the equations still
// determine every unknown (A - B = 0 leaves only the corner) the point is
// a solution, from the corner itself or from a start off it; where they
// leave one free (A fixed at 0: any B >= 0) it is named, with the unknown
// that moves with it.
TEST_F(Solver, ACornerIsASolutionWhereTheEquationsDetermineItsUnknowns) {
  struct Case {
    const char* fixed;  // at 0
    double a, b;        // the start
    const char* message;
  };
  const char* const kFree =
      "the residuals vanish but the equations do not determine M.B (M.C moves with it; the "
      "Jacobian is singular there, iteration 0); they stand in M.QZ_Eqn1[1], M.QZ_Eqn3";
  const Case cases[] = {
      {"M.C", 0.0, 0.0, ""},
      {"M.C", 0.3, 0.2, ""},
      {"M.A", 0.0, 0.0, kFree},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixed) + " from " + std::to_string(c.a) + ", " +
                 std::to_string(c.b));
    zebexp::Problem problem(GenericFlag);
    ASSERT_TRUE(problem.Add("M", new QZ_SOLVECORNER));
    std::string why;
    ASSERT_TRUE(problem.Build(&why)) << why;
    ASSERT_TRUE(problem.SetValue("M.A", c.a));
    ASSERT_TRUE(problem.SetValue("M.B", c.b));
    ASSERT_TRUE(problem.SetValue("M.C", c.a - c.b));
    ASSERT_TRUE(problem.SetValue("M.Z", 1.0));
    ASSERT_TRUE(problem.Fix(c.fixed, 0.0));
    const zebexp::SolveReport report = zebexp::Solve(problem);
    EXPECT_EQ(report.message, c.message);
    EXPECT_EQ(report.converged, *c.message == '\0') << report.Text();
    if (!report.converged) continue;
    EXPECT_NEAR(Value(problem, "M.A"), 0.0, 1e-9);
    EXPECT_NEAR(Value(problem, "M.B"), 0.0, 1e-9);
  }
}

// A problem whose models register no equation has nothing to solve: no
// iteration, and not a solution.
TEST_F(Solver, AProblemWithoutEquationsHasNothingToSolve) {
  zebexp::Problem problem(GenericFlag);
  ASSERT_TRUE(problem.Add("E", new QZ_SOLVEEMPTY));
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  int iterations = 0;
  zebexp::SolveOptions options;
  options.progress = [&](const zebexp::SolveOptions::Progress&) { ++iterations; };
  const zebexp::SolveReport report = zebexp::Solve(problem, options);
  EXPECT_FALSE(report.converged);
  EXPECT_TRUE(report.nothingToSolve);
  EXPECT_EQ(report.Text(), "nothing to solve: the problem registers no equation");
  EXPECT_EQ(iterations, 0);
}

// The sparse LU factorises only what it can solve by: pivots kept from the
// last factorisation are chosen afresh where they lose the step in
// rounding (Newton then ends in two iterations, as on exact steps), and a
// Jacobian with a derivative that is not finite, or whose elimination
// overflows, is refused with its reason rather than solved for a step.
TEST_F(Solver, TheFactorisationRefusesWhatItCannotSolveBy) {
  {
    zebexp::Problem problem(GenericFlag);
    ASSERT_TRUE(problem.Add("M", new QZ_SOLVEPIVOT));
    ASSERT_TRUE(problem.Build());
    for (const char* path : {"M.X", "M.Y"}) ASSERT_TRUE(problem.SetValue(path, 0.0));
    ASSERT_TRUE(problem.SetValue("M.Z", 1e6));
    const zebexp::SolveReport report = zebexp::Solve(problem);
    ASSERT_TRUE(report.converged) << report.Text();
    EXPECT_EQ(report.iterations, 2);
    EXPECT_NEAR(Value(problem, "M.X"), 1.0, 1e-9);
    EXPECT_NEAR(Value(problem, "M.Y"), 1.0, 1e-9);
  }
  struct Case {
    double r, x, y;  // the start
    const char* message;
  };
  const Case cases[] = {
      {0.0, 0.5, 0.5, "a derivative is not finite at iteration 0"},
      {1.0, 0.4, 0.4, "the Jacobian's elimination overflows at iteration 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    zebexp::Problem problem(GenericFlag);
    ASSERT_TRUE(problem.Add("M", new QZ_SOLVEHUGE));
    ASSERT_TRUE(problem.Build());
    ASSERT_TRUE(problem.SetValue("M.R", c.r));
    ASSERT_TRUE(problem.SetValue("M.X", c.x));
    ASSERT_TRUE(problem.SetValue("M.Y", c.y));
    const zebexp::SolveReport report = zebexp::Solve(problem);
    EXPECT_FALSE(report.converged);
    EXPECT_EQ(report.message, c.message);
    EXPECT_EQ(report.iterations, 0);
  }
}

// A step across a truncation or a window: taken whole where no fraction of
// it reduces the residuals, and solved on the pieces beyond. Where no piece
// holds a solution, a failure naming the equation, never convergence.
TEST_F(Solver, TheLineSearchTakesTheStepOntoThePiecesBeyond) {
  zebexp::Problem problem(GenericFlag);
  ASSERT_TRUE(problem.Add("W", new QZ_SOLVENONE));
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  ASSERT_TRUE(problem.SetValue("W.W", 0.0));
  const zebexp::SolveReport report = zebexp::Solve(problem);
  EXPECT_FALSE(report.converged);
  EXPECT_NE(report.Text().find("W.QZ_Eqn1"), std::string::npos) << report.Text();

  zebexp::Problem step(GenericFlag);
  ASSERT_TRUE(step.Add("M", new QZ_SOLVESTEP));
  ASSERT_TRUE(step.Build(&why)) << why;
  for (const char* path : {"M.X", "M.N", "M.Y"}) ASSERT_TRUE(step.SetValue(path, 0.0));
  const zebexp::SolveReport solved = zebexp::Solve(step);
  ASSERT_TRUE(solved.converged) << solved.Text();
  EXPECT_NEAR(Value(step, "M.X"), 1.5, 1e-12);
  EXPECT_NEAR(Value(step, "M.N"), 10.0, 1e-12);
  EXPECT_NEAR(Value(step, "M.Y"), 3.0, 1e-12);
}

// The compiled system keeps each unknown's bounds as one of the pairs its
// columns use: columns of one pair share it, a pair that differs only in
// the sign of a zero is a pair of its own, crossing bounds stand as given,
// and a bound changed after the compilation compiles the system anew.
TEST_F(Solver, EachUnknownReadsItsOwnBounds) {
  zebexp::Problem problem(GenericFlag);
  ASSERT_TRUE(problem.Add("M1", new QZ_SOLVESTEP));
  ASSERT_TRUE(problem.Add("M2", new QZ_SOLVESTEP));
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  struct Case {
    const char* path;
    double lower, upper;
    bool set;  // false: the type's own bounds
  };
  const std::vector<Case> cases = {
      {"M1.X", -0.0, 5.0, true}, {"M2.X", 0.0, 5.0, true},       // apart by the zero's sign
      {"M1.N", 0.0, 20.0, true}, {"M2.N", 0.0, 20.0, true},      // one pair
      {"M1.Y", 3.0, 1.0, true},  {"M2.Y", -1e30, 1e30, false}};  // crossing; NOTYPE's
  auto variable = [&](const char* path) {
    auto* v = dynamic_cast<QZ_Variable*>(problem.Find(path));
    EXPECT_NE(v, nullptr) << path;
    return v;
  };
  for (const Case& c : cases) {
    QZ_Variable* v = variable(c.path);
    ASSERT_NE(v, nullptr);
    if (!c.set) continue;
    v->LOWER().SetCurrentValue(YWValue(c.lower));
    v->UPPER().SetCurrentValue(YWValue(c.upper));
  }
  auto check = [&](const std::vector<Case>& expected) {
    zebexp::SteadyStateSystem system(problem);
    ASSERT_EQ(system.UnknownCount(), static_cast<int>(expected.size()));
    const std::vector<double> lower = system.Lower(), upper = system.Upper();
    for (const Case& c : expected) {
      int column = -1;
      for (int k = 0; k < system.UnknownCount(); ++k)
        if (system.Unknown(k) == variable(c.path)) column = k;
      ASSERT_GE(column, 0) << c.path;
      EXPECT_EQ(lower[static_cast<std::size_t>(column)], c.lower) << c.path;
      EXPECT_EQ(std::signbit(lower[static_cast<std::size_t>(column)]), std::signbit(c.lower))
          << c.path;
      EXPECT_EQ(upper[static_cast<std::size_t>(column)], c.upper) << c.path;
    }
  };
  check(cases);
  std::vector<Case> changed = cases;
  changed[3].upper = 30.0;  // M2.N leaves the pair it shared with M1.N
  variable("M2.N")->UPPER().SetCurrentValue(YWValue(30.0));
  {
    zebexp::SteadyStateSystem system(problem);
    EXPECT_TRUE(system.Compiled());
  }
  check(changed);
}

// A free unknown stays within its bounds: a start outside them is brought
// within, and an answer outside them is no solution, whatever the start.
// Y = 2.5 with Y's bounds set: from 0 below an upper bound 2 the step to
// 2.5 is held at 2 (the residual falls from 2.5 to 0.5, so it is taken),
// and from there every part of the step ends at 2 again: Newton stalls at
// iteration 1, at iteration 0 from a start the bound holds already.
TEST_F(Solver, AnAnswerOutsideItsBoundsIsNoSolution) {
  struct Case {
    double lower, upper, start;
    int maxIterations;
    const char* message;  // empty: converged
  };
  const Case cases[] = {
      {-1e30, 2.0, 0.0, 50,
       "the Newton step takes P.Y to 2.5, above its upper bound 2, where it is held (iteration 1)"},
      {-1e30, 2.0, 2.5, 50,  // the answer itself, outside the bounds
       "the Newton step takes P.Y to 2.5, above its upper bound 2, where it is held (iteration 0)"},
      {3.0, 1e30, 2.5, 50,
       "the Newton step takes P.Y to 2.5, below its lower bound 3, where it is held (iteration 0)"},
      {-1e30, 2.0, 0.0, 1,
       "no solution within 1 iteration: the Newton step takes P.Y to 2.5, above its upper bound "
       "2, where it is held"},
      {3.0, 1.0, 0.0, 50,
       "P.Y's bounds cross (lower 3 above upper 1): no value lies within them; give it a lower "
       "bound at most its upper one"},
      {0.0, 3.0, 10.0, 50, ""},  // a start outside, the answer within
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lower) + " " + std::to_string(c.upper) + " from " +
                 std::to_string(c.start));
    zebexp::Problem problem(GenericFlag);
    ASSERT_TRUE(problem.Add("P", new QZ_SOLVEPART));
    std::string why;
    ASSERT_TRUE(problem.Build(&why)) << why;
    auto* y = dynamic_cast<QZ_Variable*>(problem.Find("P.Y"));
    ASSERT_NE(y, nullptr);
    y->LOWER().SetCurrentValue(YWValue(c.lower));
    y->UPPER().SetCurrentValue(YWValue(c.upper));
    ASSERT_TRUE(problem.SetValue("P.Y", c.start));
    zebexp::SolveOptions options;
    options.maxIterations = c.maxIterations;
    const zebexp::SolveReport report = zebexp::Solve(problem, options);
    EXPECT_EQ(report.message, c.message);
    EXPECT_EQ(report.converged, *c.message == '\0') << report.Text();
    if (c.lower > c.upper) continue;
    const double at = Value(problem, "P.Y");
    EXPECT_TRUE(at >= c.lower && at <= c.upper) << at;
    if (report.converged) {
      EXPECT_NEAR(at, 2.5, 1e-12);
    }
  }
}

// --- the degrees-of-freedom check on the work stream ---------------------------------------

TEST_F(Solver, TheDegreesOfFreedomCheckNamesWhatIsOverOrUnderSpecified) {
  struct Case {
    const char* what;
    bool chain;  // S1.OUT_WS connected to S2.IN_WS
    const char* free;
    std::vector<const char*> fix;
    const char* text;
  };
  const Case cases[] = {
      {"square", false, nullptr, {}, "4 equations, 4 unknowns: square"},
      {"the power left free",
       false,
       "S1.W",
       {},
       "4 equations, 5 unknowns: under-specified\n"
       "under-specified by 1: fix 1 of S1.W, S1.IN_WS.W, S1.OUT_WS.W "
       "(equations S1.QZ_Eqn1, S1.QZ_Eqn2)"},
      {"the input fixed as well",
       false,
       nullptr,
       {"S1.IN_WS.W"},
       "4 equations, 3 unknowns: over-specified\n"
       "over-specified by 1: free 1 of S1.W, S1.IN_WS.W (equations S1.QZ_Eqn1)"},
      {"the connected input fixed as well",
       true,
       nullptr,
       {"S2.IN_WS.W"},
       // The connected pair by both ends: freeing either frees the pair's
       // one fix.
       "8 equations, 7 unknowns: over-specified\n"
       "over-specified by 1: free 1 of S1.OUT_WS.W = S2.IN_WS.W, S1.W (equations S1.QZ_Eqn2)"},
      {"both ends of a connection fixed",
       true,
       nullptr,
       {"S2.IN_WS.W", "S1.OUT_WS.W"},
       "9 equations, 7 unknowns: over-specified\n"
       // Freeing both ends of the pair takes both its fixes away, one end
       // its own, S1.W one.
       "over-specified by 2: free 2 of S1.OUT_WS.W = S2.IN_WS.W (fixed 2 times: counts 2), S1.W "
       "(equations S1.QZ_Eqn2, the connection S1.OUT_WS.W = S2.IN_WS.W)"},
  };
  const auto build = [](const Case& c) {
    auto problem = std::make_unique<zebexp::Problem>(GenericFlag);
    EXPECT_TRUE(problem->Add("S1", WORKSTREAMFactory()));
    if (c.chain) {
      EXPECT_TRUE(problem->Add("S2", WORKSTREAMFactory()));
      EXPECT_TRUE(problem->Connect("S1.OUT_WS", "S2.IN_WS"));
    }
    EXPECT_TRUE(problem->Build());
    if (c.free != nullptr) {
      EXPECT_TRUE(problem->Free(c.free));
    }
    for (const char* path : c.fix) EXPECT_TRUE(problem->Fix(path, 5.0)) << path;
    return problem;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<zebexp::Problem> built = build(c);
    zebexp::Problem& problem = *built;
    const zebexp::StructureReport structure = zebexp::AnalyseStructure(problem);
    EXPECT_EQ(structure.Text(), c.text);
    const zebexp::SolveReport report = zebexp::Solve(problem);
    EXPECT_EQ(report.converged, structure.ok()) << report.Text();
    if (!structure.ok()) {
      EXPECT_EQ(report.iterations, 0);
    }
    // Each variable named to free, freed alone (a pair by each end), takes
    // as many equations too many away as its fixes; a pair fixed at both
    // ends, freed by one, takes that end's one fix away.
    ASSERT_EQ(structure.overFixes.size(), structure.overFixed.size());
    for (std::size_t i = 0; i < structure.overFixed.size(); ++i) {
      const std::string name(structure.overFixed[i]);
      const std::unique_ptr<zebexp::Problem> freed = build(c);
      const std::unique_ptr<zebexp::Problem> byOne = build(c);
      const std::string first = name.substr(0, name.find(" = "));
      ASSERT_TRUE(byOne->Free(first.c_str())) << first;
      EXPECT_EQ(zebexp::AnalyseStructure(*byOne).overBy,
                structure.overBy - std::min(structure.overFixes[i], 1))
          << first;
      for (std::size_t at = 0; at != std::string::npos;) {
        const std::size_t end = name.find(" = ", at);
        const std::string path = name.substr(at, end == std::string::npos ? end : end - at);
        ASSERT_TRUE(freed->Free(path.c_str())) << path;
        at = end == std::string::npos ? end : end + 3;
      }
      EXPECT_EQ(zebexp::AnalyseStructure(*freed).overBy, structure.overBy - structure.overFixes[i])
          << name;
    }
  }
}

// --- connections --------------------------------------------------------------------------

TEST_F(Solver, ConnectedStreamsShareTheirPortVariables) {
  zebexp::Problem problem(GenericFlag);
  for (const char* name : {"S1", "S2", "S3"}) ASSERT_TRUE(problem.Add(name, WORKSTREAMFactory()));
  ASSERT_TRUE(problem.Connect("S1.OUT_WS", "S2.IN_WS"));
  ASSERT_TRUE(problem.Connect("s2.out_ws", "S3.IN_WS"));  // paths without regard to case
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  ASSERT_TRUE(problem.Fix("S1.W", 250.0));
  const zebexp::SolveReport report = zebexp::Solve(problem);
  ASSERT_TRUE(report.converged) << report.Text();
  EXPECT_EQ(report.structure.Text(), "12 equations, 12 unknowns: square");
  for (const char* path : {"S2.W", "S3.W", "S3.OUT_WS.W", "S2.IN_WS.W", "S1.OUT_WS.W"})
    EXPECT_EQ(Value(problem, path), 250.0) << path;
  for (const char* path : {"S2.SPEED", "S3.OUT_WS.SPEED"}) EXPECT_EQ(Value(problem, path), 3600.0);
  // The holders saw their inputs connected; the host matched the variables.
  auto* s2 = problem.Find("S2.IN_WS.W");
  EXPECT_EQ(problem.Representative(static_cast<QZ_VarParam*>(s2)), problem.Find("S1.OUT_WS.W"));
  EXPECT_EQ(problem.GroupName(static_cast<QZ_VarParam*>(s2)), "S1.OUT_WS.W = S2.IN_WS.W");
  EXPECT_TRUE(static_cast<QZ_Variable*>(s2)->ISMATCHED().v());
  EXPECT_EQ(static_cast<QZ_Variable*>(problem.Find("S2.W"))->CurrentSpec(), QZ_SPEC_FREE);
  EXPECT_EQ(static_cast<QZ_Variable*>(problem.Find("S1.W"))->CurrentSpec(), QZ_SPEC_FIXED);
}

TEST_F(Solver, ConnectionsTheHostRefuses) {
  const std::size_t blocks = zebexp::LiveBlocks();
  {
    zebexp::Problem problem(GenericFlag);
    ASSERT_TRUE(problem.Add("S1", WORKSTREAMFactory()));
    ASSERT_TRUE(problem.Add("S2", WORKSTREAMFactory()));
    ASSERT_TRUE(problem.Add("H", HEATSTREAMFactory()));
    ASSERT_TRUE(problem.Add("H2", HEATSTREAMFactory()));
    ASSERT_TRUE(problem.Connect("S1.OUT_WS", "S2.IN_WS"));
    const struct {
      const char* from;
      const char* to;
      const char* why;
    } cases[] = {
        {"S1.OUT_WS", "S1.OUT_WS", "port S1.OUT_WS with itself"},
        {"S2.OUT_WS", "S2.IN_WS", "port S2.IN_WS is connected already"},
        {"H.OUT_HS", "S2.OUT_WS", "ports H.OUT_HS and S2.OUT_WS are of different types"},
        {"H.IN_HS", "H.IN_HS", "port H.IN_HS with itself"},
        {"S1.OUT_WS", "H.IN_HS", "port S1.OUT_WS is connected already"},
        {"S2.OUT_WS", "S1.OUT_WS", "port S1.OUT_WS is connected already"},
        {"H.OUT_HS", "H.OUT_HS", "port H.OUT_HS with itself"},
        {"H.OUT_HS", "H2.OUT_HS", "ports H.OUT_HS and H2.OUT_HS are both outputs"},
        {"H.IN_HS", "H2.IN_HS", "ports H.IN_HS and H2.IN_HS are both inputs"},
        {"S9.OUT_WS", "S2.IN_WS", "no port or variable S9.OUT_WS"},
        {"S1.W", "S2.IN_WS",
         "S1.W is a variable and S2.IN_WS a port: connect joins two ports or two variables"},
        {"S1", "S2.IN_WS",
         "S1 is a model or structure and S2.IN_WS a port: connect joins two ports or two "
         "variables"},
        {"S1.IN_WS", "S2.OUT_WS", ""},  // accepted: input and output either way round
    };
    for (const auto& r : cases) {
      std::string why;
      EXPECT_EQ(problem.Connect(r.from, r.to, &why), *r.why == '\0') << r.from << " " << r.to;
      EXPECT_EQ(why, r.why);
    }
    std::string why;
    EXPECT_FALSE(problem.Add("S1", WORKSTREAMFactory(), &why));  // released at once
    EXPECT_EQ(why, "an instance S1 exists");
    EXPECT_FALSE(problem.Add("A.B", WORKSTREAMFactory(), &why));
    EXPECT_FALSE(problem.Add("X", nullptr, &why));
    ASSERT_TRUE(problem.Build());
    // A built problem takes a connection (and builds anew when next asked),
    // with the refusals it had before; an instance it does not take.
    EXPECT_FALSE(problem.Connect("S2.IN_WS", "S1.OUT_WS", &why));
    EXPECT_EQ(why, "port S2.IN_WS is connected already");
    EXPECT_FALSE(problem.Connect("H.OUT_HS", "H2.OUT_HS", &why));
    EXPECT_EQ(why, "ports H.OUT_HS and H2.OUT_HS are both outputs");
    EXPECT_TRUE(problem.Connect("H.OUT_HS", "H.IN_HS", &why)) << why;
    EXPECT_FALSE(problem.Add("S3", WORKSTREAMFactory(), &why));
    EXPECT_EQ(why, "the problem is built");
    EXPECT_FALSE(problem.Fix("S1.SPEED.X", 1.0, &why));
    EXPECT_EQ(why, "no variable S1.SPEED.X");
    EXPECT_FALSE(problem.Fix("S1.IN_WS", 1.0, &why));
    EXPECT_EQ(why, "S1.IN_WS is no variable");
  }
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);  // refused instances went at once, the rest with it
}

}  // namespace
