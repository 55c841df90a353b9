// The expression builder: what each construct puts into the token sequence,
// and what it refuses to compile.

#include "base/expression.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

#include "common/host_balance.h"
#include "zebexp/render.h"
#include "zebexp/vars.h"

namespace expression_test {
namespace {

using namespace qz::expr;

// Tokens as text: [code] for operators, constants as written, variables by
// name, loop elements as #element.
std::string Tokens(const Expr& e) {
  // The result lists tokens in stored order, each operator ahead of its operands, so Equals(A, B)
  // reads "[20] A B".
  std::string out;
  for (int i = 0; i < e.size(); ++i) {
    const Term& t = e[i];
    std::string s;
    // clang-format off
    switch (t.kind) {
      // The kind decides which field holds the value: code serves operators, integers, integer
      // loop elements and specs alike. The brackets and the # keep equal numbers apart, so
      // operator 1, integer 1 and element 1 give "[1]", "1" and "#1".
      case Term::kOperator: s = "[" + std::to_string(t.code) + "]"; break;
      case Term::kInteger: s = std::to_string(t.code); break;
      // Reals keep their decimal point ("2.0" against "2"), so an expected string also pins which
      // constructor a literal chose.
      case Term::kReal: s = zebexp::RealText(t.real); break;
      case Term::kText: s = std::string("\"") + t.text + "\""; break;
      case Term::kVariable: s = t.variable->Name(); break;
      case Term::kIntegerIndex: s = "#" + std::to_string(t.code); break;
      case Term::kTextIndex: s = std::string("#") + t.text; break;
      case Term::kSet: s = "{set}"; break;
      case Term::kSpec: s = "spec" + std::to_string(t.code); break;
    }
    // clang-format on
    out += (out.empty() ? "" : " ") + s;
  }
  // No expected string in the table below has this prefix, so a case that turned missing by
  // accident fails there too.
  return (e.missing() ? "missing: " : "") + out;
}

// The primary template answers false; the specialization is viable only if == between two const T
// compiles, and is then preferred.
template <class T, class = void>
struct Comparable : std::false_type {};
template <class T>
struct Comparable<T, std::void_t<decltype(std::declval<const T&>() == std::declval<const T&>())>>
    : std::true_type {};

// The C++ type of a literal decides its token; logicals, characters and
// texts are no operands, and expressions do not compare as booleans.
static_assert(!std::is_constructible_v<Expr, bool>);
// A char, like a bool, would otherwise promote to int and slip in as a number.
static_assert(!std::is_constructible_v<Expr, char>);
static_assert(!std::is_constructible_v<Expr, const char*>);
// A long converts equally well to int and to double, so neither constructor wins and the caller
// has to cast.
static_assert(!std::is_constructible_v<Expr, long>, "ambiguous: say which kind");
static_assert(std::is_convertible_v<QZ_REALVARIABLE&, Expr>);
// A variable enters an expression only through a non-const reference.
static_assert(!std::is_convertible_v<const QZ_REALVARIABLE&, Expr>);
static_assert(!Comparable<Expr>::value);

class ExpressionTest : public qztest::HostBalancedTest {
 protected:
  // Tokens prints variables by Name(), so each gets its own name before a test body runs, picked
  // by comparing addresses.
  ExpressionTest() {
    for (auto* v : {&A, &B, &C})
      v->AddProperty(nullptr, v == &A ? "A" : v == &B ? "B" : "C", nullptr, 0, false);
  }
  // Terms reach their variable through a pointer, so these members have to outlive the expressions
  // a test builds from them.
  QZ_REALVARIABLE A, B, C;
};

TEST_F(ExpressionTest, EveryConstructEmitsItsTokensInWrittenOrder) {
  const QZ_IntSetValue three(1, 3);
  // A set without elements: a list over it still emits its opening code and the closing [0], with
  // nothing between.
  const QZ_IntSetValue none;
  // One string holds two texts, X and the quoted Y, which the list cases visit in that order.
  QZ_StrSetValue names("X\"Y\"");
  // Subtraction shares code 20 with lhs = rhs, and unary minus shares code 15 with 0 = X, hence
  // "[15] [20] A B" for -(A - B). A list calls its body once per element and ends with [0]: over 1
  // to 3, Index(i) * A yields three groups, #1 to #3.
  struct Case {
    const char* what;
    Expr e;
    const char* tokens;
  } cases[] = {
      {"lhs = rhs", Equals(A, B), "[20] A B"},
      {"X = 0", EqualsZero(A), "[1] A"},
      {"0 = X", ZeroEquals(A), "[15] A"},
      {"a residual as it stands", -1.0 + A, "[19] -1.0 A"},
      {"integers and reals", Equals(A, 3600 * B / 2.0), "[20] A [22] [21] 3600 B 2.0"},
      {"nothing folded", Expr(2) + 3, "[19] 2 3"},
      {"minus", -(A - B), "[15] [20] A B"},
      {"comparisons and logic", And(Gt(A, B), Or(Le(A, 1), Ne(B, 0))),
       "[5] [9] A B [6] [12] A 1 [13] B 0"},
      {"text constants", Eq(Text("GT"), B), "[8] \"GT\" B"},
      {"functions", Max(Sqrt(A), Min(Exp(B), Ln(C))), "[98] [35] A [99] [36] B [37] C"},
      {"more functions", Pow(Abs(A), Square(Int(B))), "[24] [39] A [40] [18] B"},
      {"code 17, time and delay", Op17(Delay(A, Time())), "[17] [57] A [55]"},
      {"a list over a set", Sigma(three, [&](QZ_IntegerSetIter& i) { return Index(i) * A; }),
       "[44] [21] #1 A [21] #2 A [21] #3 A [0]"},
      {"an empty list", Equals(A, Product(none, [&](QZ_IntegerSetIter&) { return Expr(A); })),
       "[20] A [45] [0]"},
      {"a list over texts", MaxList(names, [&](QZ_StringSetIter& c) { return Expr(A) + Index(c); }),
       "[46] [19] A #X [19] A #Y [0]"},
      {"either iterator", MinList(names, [&](auto& i) { return Index(i); }), "[47] #X #Y [0]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.e), c.tokens) << c.what;
}

// A missing element makes every expression that holds it missing.
TEST_F(ExpressionTest, AMissingOperandMakesTheWholeExpressionMissing) {
  EXPECT_FALSE(Of(&A).missing());
  EXPECT_TRUE(Of(nullptr).missing());
  EXPECT_TRUE(Equals(A, 2.0 * Of(nullptr)).missing());
  const QZ_IntSetValue two(1, 2);
  // Only the second of the two elements is missing, which shows that one bad element is enough to
  // spoil a list.
  const Expr list =
      Sigma(two, [&](QZ_IntegerSetIter& i) { return i.Current() == 2 ? Of(nullptr) : Expr(A); });
  EXPECT_TRUE(list.missing());
  Expr copy = list;
  EXPECT_TRUE(copy.missing());
  // Assignment replaces the missing state along with the tokens, so an expression that was missing
  // can be used again.
  copy = Expr(A);
  EXPECT_FALSE(copy.missing());
}

// Long expressions leave the inline room; copies and moves keep them.
TEST_F(ExpressionTest, LongExpressionsCopyAndMove) {
  // Each of the 40 elements adds three tokens, the operator, A and B; with the opening code and
  // the closing [0] that makes 122.
  const QZ_IntSetValue many(1, 40);
  Expr e = Sigma(many, [&](QZ_IntegerSetIter&) { return A * B; });
  ASSERT_EQ(e.size(), 1 + 40 * 3 + 1);
  // The copy has to come before the move, which empties e and would leave nothing to compare with.
  const Expr copy = e;
  const Expr moved = std::move(e);
  EXPECT_EQ(Tokens(copy), Tokens(moved));
  EXPECT_EQ(e.size(), 0);  // NOLINT: the moved-from expression is empty
  // The target starts with a single token, so the assignment has to grow it from short to long.
  Expr target = Expr(1);
  target = copy;
  EXPECT_EQ(Tokens(target), Tokens(copy));
}

}  // namespace
}  // namespace expression_test
