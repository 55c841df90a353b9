// The host's evaluator and renderer over token sequences: every operator
// code with its value and derivatives, the binding of operators in text,
// and run-time blocks choosing their branch.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "quorlith/generic.h"
#include "zebexp/evaluate.h"
#include "zebexp/render.h"
#include "zebexp/vars.h"

namespace evaluate_render_test {
namespace {

using zebexp::Token;

// One token, the way a model writes it.
struct T {
  static Token Op(int code) {
    Token t;
    t.kind = Token::kOperator;
    t.code = code;
    return t;
  }
  static Token Int(int v) {
    Token t;
    t.kind = Token::kInteger;
    t.code = v;
    return t;
  }
  static Token Real(double v) {
    Token t;
    t.kind = Token::kReal;
    t.real = v;
    return t;
  }
  // The token keeps only the pointer, so the text must outlive it. The rows below pass string
  // literals, which last as long as the program.
  static Token Text(const char* text) {
    Token t;
    t.kind = Token::kText;
    t.text = text;
    return t;
  }
  // The token holds the variable's address, so an evaluator reads the value current at that moment
  // and the tests can compare a partial's variable with &X.
  static Token Var(QZ_VarParam& v) {
    Token t;
    t.kind = Token::kVariable;
    t.variable = &v;
    return t;
  }
};

// The variables are registered on a model so that rendering can name them. X = 2, Y = 3 and S =
// "gt" are the values behind the expected numbers; a test that changes them must work out its own.
class Expressions : public qztest::HostBalancedTest {
 protected:
  Expressions() {
    X.AddProperty(&model, "X", nullptr, 0, false);
    Y.AddProperty(&model, "Y", nullptr, 0, false);
    Z.AddProperty(&model, "Z", nullptr, 0, false);
    S.AddProperty(&model, "S", nullptr, 0, false);
    X.SetCurrentValue(YWValue(2.0));
    Y.SetCurrentValue(YWValue(3.0));
    Z.SetCurrentValue(YWValue(-0.5));
    // Lower case on purpose: the rows that compare S with "GT" expect equality, so letter case
    // must not decide the result.
    S.SetCurrentValue("gt");
  }
  QZ_GENERICMODEL model;
  QZ_REALVARIABLE X{true}, Y{true}, Z{true};
  QZ_STRINGPARAMETER S{true};
};

// Value and derivatives by X and Y at X = 2, Y = 3, for every code.
TEST_F(Expressions, EveryOperatorCodeHasItsValueAndDerivative) {
  // Tokens stand in prefix order, the operator before its operands. List operators have no fixed
  // operand count and read up to the end token.
  const Token x = T::Var(X), y = T::Var(Y), end = T::Op(OpEndList);
  const double nan = std::nan("");
  struct Case {
    std::vector<Token> tokens;
    // The expected numbers follow by hand from X = 2 and Y = 3. For X ^ Y: value 2^3 = 8, dx = 3 *
    // 2^2 = 12, dy = 8 ln 2. For X / Y: dy = -2 / 3^2 = -2/9. In sigma(X, Y, X) the value is 7 and
    // dx is 2, because X stands there twice. Comparisons, logic and rounding have zero slopes, and
    // a maximum or minimum passes on only the slope of the operand it picks.
    double value, dx, dy;
  } cases[] = {
      {{T::Op(OpUnaryPlus), x}, 2, 1, 0},
      {{T::Op(OpNegate), x}, -2, -1, 0},
      {{T::Op(OpAnd), x, y}, 1, 0, 0},
      {{T::Op(OpAnd), x, T::Int(0)}, 0, 0, 0},
      {{T::Op(OpOr), T::Real(0.0), y}, 1, 0, 0},
      {{T::Op(OpEq), x, T::Int(2)}, 1, 0, 0},
      {{T::Op(OpEq), T::Text("GT"), T::Var(S)}, 1, 0, 0},
      {{T::Op(OpNe), T::Text("LT"), T::Var(S)}, 1, 0, 0},
      {{T::Op(OpGt), y, x}, 1, 0, 0},
      {{T::Op(OpLt), y, x}, 0, 0, 0},
      {{T::Op(OpGe), x, T::Real(2.0)}, 1, 0, 0},
      {{T::Op(OpLe), y, x}, 0, 0, 0},
      {{T::Op(OpCode17), T::Real(2.5)}, 3, 0, 0},  // nearest, halves away from zero
      {{T::Op(OpCode17), T::Op(OpDivide), x, T::Real(4.1)}, 0, 0, 0},
      {{T::Op(OpInt), T::Real(-2.7)}, -2, 0, 0},
      {{T::Op(OpAdd), x, y}, 5, 1, 1},
      {{T::Op(OpSubtract), x, y}, -1, 1, -1},
      {{T::Op(OpMultiply), x, y}, 6, 3, 2},
      {{T::Op(OpDivide), x, y}, 2.0 / 3.0, 1.0 / 3.0, -2.0 / 9.0},
      {{T::Op(OpPower), x, y}, 8, 12, 8 * std::log(2.0)},
      {{T::Op(OpSqrt), x}, std::sqrt(2.0), 0.5 / std::sqrt(2.0), 0},
      {{T::Op(OpExp), x}, std::exp(2.0), std::exp(2.0), 0},
      {{T::Op(OpLn), y}, std::log(3.0), 0, 1.0 / 3.0},
      {{T::Op(OpAbs), T::Op(OpNegate), x}, 2, 1, 0},
      {{T::Op(OpSquare), y}, 9, 0, 6},
      {{T::Op(OpSigma), x, y, x, end}, 7, 2, 1},
      {{T::Op(OpSigma), end}, 0, 0, 0},
      {{T::Op(OpProduct), x, y, end}, 6, 3, 2},
      {{T::Op(OpMaxList), x, y, x, end}, 3, 0, 1},
      {{T::Op(OpMaxList), end}, nan, 0, 0},
      {{T::Op(OpMinList), y, x, end}, 2, 1, 0},
      {{T::Op(OpTime)}, 5, 0, 0},
      {{T::Op(OpDelay), x, y}, 2, 1, 0},
      {{T::Op(OpMax), x, y}, 3, 0, 1},
      {{T::Op(OpMin), x, y}, 2, 1, 0},
  };
  // Evaluate takes no time argument, so the time is set beforehand; the OpTime row expects this 5.
  zebexp::SetSimulationTime(5.0);
  // Gathers the distinct operator codes of the rows, the end token's included, for the count after
  // the loop.
  std::set<int> codes;
  for (const Case& c : cases) {
    const std::string text = zebexp::RenderTokens(
        c.tokens.data(), static_cast<int>(c.tokens.size()), zebexp::Names(&model));
    SCOPED_TRACE(text);
    for (const Token& t : c.tokens)
      if (t.kind == Token::kOperator) codes.insert(t.code);
    // The third argument is given here, where the partials are read; calls that need just the
    // value or the error leave it out.
    const zebexp::Evaluation e =
        zebexp::Evaluate(c.tokens.data(), static_cast<int>(c.tokens.size()), true);
    ASSERT_TRUE(e.ok) << e.error;
    // A NaN equals nothing, itself included, so the empty maximum needs its own test.
    if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(e.value));
    else
      EXPECT_DOUBLE_EQ(e.value, c.value);
    // Summing accepts both a single merged entry for a variable and one entry for each place it
    // occurs, as for X in sigma(X, Y, X).
    double dx = 0, dy = 0;
    for (const zebexp::Partial& p : e.partials) {
      if (p.variable == &X) dx += p.derivative;
      if (p.variable == &Y) dy += p.derivative;
    }
    EXPECT_DOUBLE_EQ(dx, c.dx);
    EXPECT_DOUBLE_EQ(dy, c.dy);
  }
  // The time outlives this test's objects, so it is put back to 0 for whatever runs next in the
  // process.
  zebexp::SetSimulationTime(0.0);
  // A code added to the evaluator without a row above makes this count fall short.
  EXPECT_EQ(static_cast<int>(codes.size()), zebexp::kOperatorCodes);
}

TEST_F(Expressions, TokensThatFormNoExpressionAreRefused) {
  // The lists fail in different ways: nothing at all, a missing operand, a list never closed, an
  // end with no list, a second expression left over, a refused operator code, and a text standing
  // alone, which is accepted only as an operand of a comparison.
  const Token x = T::Var(X);
  // clang-format off
  const std::vector<std::vector<Token>> broken = {
      {},
      {T::Op(OpAdd), x},
      {T::Op(OpSigma), x},
      {T::Op(OpEndList)},
      {x, x},
      {T::Op(2), x},
      {T::Text("GT")},
  };
  // clang-format on
  for (const auto& tokens : broken) {
    const zebexp::Evaluation e = zebexp::Evaluate(tokens.data(), static_cast<int>(tokens.size()));
    EXPECT_FALSE(e.ok);
    EXPECT_FALSE(e.error.empty());
  }
}

// Parentheses stand where the tokens nest against the usual binding.
TEST_F(Expressions, RenderedTextKeepsTheTokensStructure) {
  const Token x = T::Var(X), y = T::Var(Y), z = T::Var(Z);
  const zebexp::Names names(&model, zebexp::Names::Unnamed::ByAddress);
  // Parentheses must appear where leaving them out would change the meaning: X - (Y - Z) is 2 -
  // 3.5 = -1.5, but X - Y - Z is -0.5. Powers group to the right, so there the left nesting gets
  // them. A negative constant goes bare at the start but in parentheses after an operator.
  struct Case {
    std::vector<Token> tokens;
    const char* text;
  } cases[] = {
      {{T::Op(OpMultiply), T::Op(OpAdd), x, y, z}, "(X + Y) * Z"},
      {{T::Op(OpAdd), x, T::Op(OpMultiply), y, z}, "X + Y * Z"},
      {{T::Op(OpSubtract), T::Op(OpSubtract), x, y, z}, "X - Y - Z"},
      {{T::Op(OpSubtract), x, T::Op(OpSubtract), y, z}, "X - (Y - Z)"},
      {{T::Op(OpPower), x, T::Op(OpPower), y, z}, "X ^ Y ^ Z"},
      {{T::Op(OpPower), T::Op(OpPower), x, y, z}, "(X ^ Y) ^ Z"},
      {{T::Op(OpNegate), T::Op(OpAdd), x, y}, "-(X + Y)"},
      {{T::Op(OpAdd), T::Real(-1.0), x}, "-1.0 + X"},
      {{T::Op(OpSubtract), x, T::Real(-1.0)}, "X - (-1.0)"},
      {{T::Op(OpMultiply), x, T::Op(OpNegate), y}, "X * (-Y)"},
      {{T::Op(OpAnd), T::Op(OpGt), x, y, T::Op(OpLe), y, T::Int(2)}, "X > Y and Y <= 2"},
      {{T::Op(OpSigma), x, T::Real(1e-05), T::Real(3600.0), T::Op(OpEndList)},
       "sigma(X, 1e-05, 3600.0)"},
      {{T::Op(OpEq), T::Text("GT"), T::Var(S)}, "\"GT\" == S"},
      {{T::Op(OpCode17), T::Var(X.DERIVATIVE())}, "op17($X)"},
      {{T::Op(OpAdd), x}, "<tokens end inside an expression>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zebexp::RenderTokens(c.tokens.data(), static_cast<int>(c.tokens.size()), names),
              c.text);
}

// An equation's written forms, and a block whose branch follows the
// condition at the current values.
TEST_F(Expressions, EquationFormsAndABlockChoosingItsBranch) {
  QZ_GENERICMODEL m;
  X.AddProperty(&m, "X", nullptr, 0, false);
  Y.AddProperty(&m, "Y", nullptr, 0, false);
  // There are no pattern arrays to fill here, so null stands for both the row and the column
  // cursor.
  int* none = nullptr;
  int counter = 0;
  // AddEquation advances counter, so the new equation's tokens go to counter - 1. The lists may
  // hold only operators, reals and variables, since any other kind would fall through to the
  // variable branch.
  auto add = [&](const char* name, std::initializer_list<Token> tokens) {
    m.AddEquation(name, counter, 1);
    for (const Token& t : tokens) {
      if (t.kind == Token::kOperator)
        m.AddOp(static_cast<EOp>(t.code), counter - 1);
      else if (t.kind == Token::kReal)
        m.AddTerm(t.real, counter - 1);
      else
        m.AddTerm(*t.variable, none, none, counter - 1);
    }
  };
  m.ResetExpressions();
  add("QZ_Eqn1", {T::Op(OpSubtract), T::Var(X), T::Var(Y)});
  // Both branches must start at this number, 1. QZ_Eqn2 takes it and moves counter to 2; resetting
  // counter lets QZ_Eqn3 take 1 as well, so the block counts as one equation and QZ_Eqn4 gets
  // number 2.
  const int saved = counter;
  add("QZ_Eqn2", {T::Op(OpUnaryPlus), T::Var(X)});
  // The order matters: the THEN equations come first, then this call, the condition, the ELSE
  // equations, and a second AddConditional that closes the block.
  m.AddConditional();
  // Until EndCondExpress the tokens belong to the condition, although they carry the same index as
  // QZ_Eqn2, whose own text stays X = 0.
  m.AddCondExpress(saved, "QZ_If1", 1);
  m.AddOp(OpGt, counter - 1);
  m.AddTerm(Y, none, none, counter - 1);
  m.AddTerm(1.0, counter - 1);
  m.EndCondExpress(counter - 1);
  counter = saved;
  add("QZ_Eqn3", {T::Op(OpNegate), T::Var(Y)});
  m.AddConditional();
  // Written after the block is closed, so it is active whichever branch holds. Its outermost
  // operator is a product, not a difference or a sign, so it is rendered as a residual and not as
  // two sides.
  add("QZ_Eqn4", {T::Op(OpMultiply), T::Var(X), T::Var(Y)});
  // clang-format off
  EXPECT_EQ(zebexp::RenderModel(m),
            (std::vector<std::string>{"QZ_Eqn1 (group 1): X = Y",
                                      "IF QZ_If1 (depth 1): Y > 1.0",
                                      "  THEN QZ_Eqn2 (group 1): X = 0",
                                      "  ELSE QZ_Eqn3 (group 1): 0 = Y",
                                      "END QZ_If1",
                                      "QZ_Eqn4 (group 1): residual: X * Y"}));
  // clang-format on
  for (double y : {3.0, 0.5}) {
    // The model is not written again; changing Y alone must switch the branch. At 3.0 the
    // condition Y > 1 holds and QZ_Eqn2 gives X = 2; at 0.5 it fails and QZ_Eqn3 gives -0.5.
    Y.SetCurrentValue(YWValue(y));
    const auto active = zebexp::ActiveEquations(m);
    // Three of the four equations are active, one of them from the block, at index 1. The check
    // must stop the test on failure because that index is read next.
    ASSERT_EQ(active.size(), 3u);
    EXPECT_STREQ(active[1]->Name(), y > 1.0 ? "QZ_Eqn2" : "QZ_Eqn3");
    EXPECT_EQ(zebexp::Evaluate(*active[1]).value, y > 1.0 ? 2.0 : -y);
    EXPECT_EQ(zebexp::ConditionHolds(m, 0), y > 1.0);
  }
}

}  // namespace
}  // namespace evaluate_render_test
