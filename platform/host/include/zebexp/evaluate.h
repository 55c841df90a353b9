// The host's evaluator: the residual of a registered equation at the current
// values, with its partial derivatives, and which branch of each run-time
// conditional block holds. For tests, the command-line host and the solver;
// not for plug-in code.
//
// Operands: a variable or parameter reads its current value (a logical as 1
// or 0, a specification as its code, a text parameter as its text), a time
// derivative the value of its derivative variable (0.0 until set), a loop
// index the element it stood for; a set operand has no number (NaN).
//
// Operators (zebexp/operators.def), with the derivative conventions where an
// operator is not smooth:
//   + - * / ^ sqrt exp ln sqr    as usual; a ^ b by a: b a^(b-1), by b:
//                                a^b ln a for a > 0, else 0
//   unary + and -                the operand and minus the operand
//   int                          the integer part (toward zero); derivative 0
//   code 17                      the nearest integer, halves away from zero
//                                (the latch output: 0 below one half, 1 from
//                                one half up); derivative 0
//   abs                          |a|; derivative sign(a), 0 at 0
//   == <> > < >= <=              1 or 0; == and <> also compare a text
//                                constant with a text parameter, without
//                                regard to case; derivative 0
//   and, or                      1 or 0, operands true when not 0;
//                                derivative 0
//   max, min                     as the library's MaxOfTwo and MinOfTwo (the
//                                first operand when not smaller / larger);
//                                derivative that of the operand chosen
//   sigma, product               sum and product of the list (0 and 1 when
//                                empty)
//   maxlist, minlist             the first largest / smallest element (NaN
//                                when empty); derivative that of the element
//                                chosen
//   time                         the host's simulation time; derivative 0
//   delay(x, t)                  x: the stand-in keeps no history, so a
//                                steady state is what it evaluates;
//                                derivative 1 by x, 0 by t
#pragma once

#include <string>
#include <vector>

#include "zebexp/api.h"
#include "zebexp/equations.h"

namespace zebexp {

struct Partial {
  QZ_VarParam* variable;
  double derivative;
};

struct Evaluation {
  bool ok = false;
  double value = 0.0;
  // By every variable or parameter operand, in the order they first appear,
  // repeats summed; filled when asked for.
  std::vector<Partial> partials;
  std::string error;  // why there is no value
};

// Evaluates tokens in prefix order at the current values.
ZEBEXP_API Evaluation Evaluate(const Token* tokens, int count, bool withPartials = false);
// A registered equation's residual; a procedure equation has none here (its
// adapter computes it).
ZEBEXP_API Evaluation Evaluate(const QZ_EquationType& equation, bool withPartials = false);
// Whether a run-time block's condition holds now (its value is not 0).
ZEBEXP_API bool ConditionHolds(const QZ_ModelType& model, int condition);

// The equations the model's last pattern registered that count now: for
// every equation index, the one in the branches the conditions choose, in
// index order. An index no active equation has reads null. Where a block's
// two branches hold different numbers of equations, the equations after
// it take the places after its longer branch (the model registered them at
// the indices its ELSE branch leaves), and the shorter branch's missing
// places read null.
ZEBEXP_API std::vector<const QZ_EquationType*> ActiveEquations(const QZ_ModelType& model);

// The time OpTime reads; 0.0 until set.
ZEBEXP_API void SetSimulationTime(double time);
ZEBEXP_API double SimulationTime();

}  // namespace zebexp
