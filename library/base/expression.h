// The expression builder of equation walks: expressions as the host's prefix
// token sequences, built with C++ operators and named functions.
//
//   using namespace qz::expr;
//   Equals(W, IN_WS.W)                    OpSubtract, W, IN_WS.W   (W = IN_WS.W)
//   EqualsZero(OUTPUT_)                   OpUnaryPlus, OUTPUT_     (OUTPUT_ = 0)
//   ZeroEquals(X)                         OpNegate, X              (0 = X)
//   -1.0 + OUTPUT_                        OpAdd, -1.0, OUTPUT_     (a residual as it stands)
//   Gt(INPUT1, INPUT2)                    OpGt, INPUT1, INPUT2
//   3600 * DEFAULT.DERIVATIVE() / TS      OpDivide, OpMultiply, 3600, $DEFAULT, TS
//   Sigma(components, [&](QZ_StringSetIter& c) { return At(Z, c.v()); })
//                                         OpSigma, Z(c1), Z(c2), ..., OpEndList
//   SigmaPresent(names, ...)              the same, the missing operands left out
//
// The C++ type of a literal decides its token: an int is an integer
// constant, a double a real constant; bool, char and text literals are no
// operands (a text constant is Text("GT")). A variable, parameter or time
// derivative converts to an operand. Nothing is folded or reordered: every
// operator and operand becomes one token, in the order written. There is no
// ==, && or ||: comparisons and logic are the named functions Eq, Ne, Gt, Lt,
// Ge, Le, And, Or.
//
// Element look-ups that may find nothing go through At (an array and its
// indices) or Of (a pointer): a missing element makes the whole expression
// missing, and the walk skips the statement instance that holds it in both
// of its views alike; inside a ListPresent (SigmaPresent) only the operand
// that holds it is left out.
#pragma once

#include <type_traits>

#include "zebexp/equations.h"
#include "zebexp/values.h"

class QZ_VarParam;

namespace qz {
namespace expr {

// One token of an expression being built.
struct Term {
  enum Kind : unsigned char {
    kOperator,      // code
    kInteger,       // code: the constant
    kReal,          // real
    kText,          // text: a constant the caller keeps alive
    kVariable,      // variable
    kIntegerIndex,  // code: the loop element it stands for
    kTextIndex,     // text: the loop element, owned by the iterated set
    kSet,           // set
    kSpec,          // code
  };
  Kind kind;
  union {
    int code;
    double real;
    const char* text;
    QZ_VarParam* variable;
    QZ_SetValue* set;
  };
};

class Expr {
 public:
  // An integer constant.
  Expr(int value);  // NOLINT: operands convert on purpose
  // A real constant.
  Expr(double value);  // NOLINT
  // A variable, parameter or time derivative.
  Expr(QZ_VarParam& operand);  // NOLINT
  // No operand is a logical, a character or a text.
  Expr(bool) = delete;
  Expr(char) = delete;
  Expr(const char*) = delete;

  Expr(const Expr& other);
  Expr(Expr&& other) noexcept;
  Expr& operator=(const Expr& other);
  Expr& operator=(Expr&& other) noexcept;
  ~Expr();

  // A text constant, a set, a specification; the current element of a loop
  // (as the element's value, so the expression may outlive the iterator).
  static Expr Text(const char* text);
  static Expr Set(QZ_SetValue& set);
  static Expr Spec(QZ_SpecType spec);
  static Expr Index(const QZ_IntegerSetIter& loop);
  static Expr Index(const QZ_StringSetIter& loop);
  // What a checked look-up gives when the element does not exist.
  static Expr Missing();
  // An operator followed by its operands.
  static Expr Apply(EOp op, const Expr& operand);
  static Expr Apply(EOp op, const Expr& first, const Expr& second);
  static Expr Apply(EOp op);

  bool missing() const { return m_missing; }
  int size() const { return m_size; }
  const Term& operator[](int i) const { return m_terms[i]; }

 private:
  friend class ListBuilder;
  Expr();
  void Push(const Term& term);
  void Append(const Expr& other);
  // Takes other's terms (its storage when it is on the heap); other is left
  // empty. This expression must hold no heap storage of its own.
  void TakeFrom(Expr& other) noexcept;
  void Reserve(int capacity);

  static constexpr int kInline = 6;
  Term* m_terms;
  int m_size = 0;
  int m_capacity = kInline;
  bool m_missing = false;
  Term m_inline[kInline];
};

// Equations compare as tokens, never as booleans.
bool operator==(const Expr&, const Expr&) = delete;
bool operator!=(const Expr&, const Expr&) = delete;

Expr operator+(const Expr& a, const Expr& b);
Expr operator-(const Expr& a, const Expr& b);
Expr operator*(const Expr& a, const Expr& b);
Expr operator/(const Expr& a, const Expr& b);
Expr operator-(const Expr& a);  // OpNegate

// The three written forms of an equation: lhs = rhs, X = 0, 0 = X.
Expr Equals(const Expr& lhs, const Expr& rhs);
Expr EqualsZero(const Expr& x);
Expr ZeroEquals(const Expr& x);

Expr Eq(const Expr& a, const Expr& b);
Expr Ne(const Expr& a, const Expr& b);
Expr Gt(const Expr& a, const Expr& b);
Expr Lt(const Expr& a, const Expr& b);
Expr Ge(const Expr& a, const Expr& b);
Expr Le(const Expr& a, const Expr& b);
Expr And(const Expr& a, const Expr& b);
Expr Or(const Expr& a, const Expr& b);

Expr Pow(const Expr& a, const Expr& b);
Expr Max(const Expr& a, const Expr& b);
Expr Min(const Expr& a, const Expr& b);
Expr Delay(const Expr& x, const Expr& t);
Expr Int(const Expr& x);
Expr Sqrt(const Expr& x);
Expr Exp(const Expr& x);
Expr Ln(const Expr& x);
Expr Abs(const Expr& x);
Expr Square(const Expr& x);
Expr Op17(const Expr& x);
Expr Time();

inline Expr Text(const char* text) { return Expr::Text(text); }
inline Expr Index(const QZ_IntegerSetIter& loop) { return Expr::Index(loop); }
inline Expr Index(const QZ_StringSetIter& loop) { return Expr::Index(loop); }

// A list operator's operands, then OpEndList.
class ListBuilder {
 public:
  explicit ListBuilder(EOp op);
  void Add(const Expr& operand);
  Expr Done();

 private:
  Expr m_list;
};

// A list operator over a set: one operand per element, in the set's order,
// made by `term` from an iterator standing on the element; an empty set
// gives the operator directly followed by OpEndList. `term` takes a
// QZ_IntegerSetIter& or a QZ_StringSetIter&; one that takes either follows
// the kind of the set.
namespace detail {
// List and ListPresent: with `present`, an operand that is missing is left
// out; without, it makes the list missing.
template <bool present, class F>
Expr ListOver(EOp op, const YWValue& set, F&& term) {
  constexpr bool byInteger = std::is_invocable_v<F&, QZ_IntegerSetIter&>;
  constexpr bool byText = std::is_invocable_v<F&, QZ_StringSetIter&>;
  static_assert(byInteger || byText, "the term takes a loop iterator");
  ListBuilder list(op);
  auto add = [&list](const Expr& operand) {
    if (!present || !operand.missing()) list.Add(operand);
  };
  bool integers = byInteger;
  if constexpr (byInteger && byText) integers = set.ValueType() == YWValue::kIntSet;
  if (integers) {
    if constexpr (byInteger)
      for (QZ_IntegerSetIter it(set); it.More(); it.Next()) add(term(it));
  } else {
    if constexpr (byText)
      for (QZ_StringSetIter it(set); it.More(); it.Next()) add(term(it));
  }
  return list.Done();
}
}  // namespace detail

template <class F>
Expr List(EOp op, const YWValue& set, F&& term) {
  return detail::ListOver<false>(op, set, term);
}

// The same list without the elements whose operand is missing (a checked
// look-up found nothing), as if they were not in the set: the list itself
// is never missing, and an element left out gives neither a token nor a
// non-zero entry. For sums over sets whose elements may lack a partner (a
// specified fraction the user did not give, an assay without a component),
// where the absence means "adds nothing"; the plain list keeps the rule
// that a missing operand drops the whole statement instance.
template <class F>
Expr ListPresent(EOp op, const YWValue& set, F&& term) {
  return detail::ListOver<true>(op, set, term);
}

template <class F>
Expr Sigma(const YWValue& set, F&& term) {
  return List(OpSigma, set, term);
}
template <class F>
Expr SigmaPresent(const YWValue& set, F&& term) {
  return ListPresent(OpSigma, set, term);
}
template <class F>
Expr Product(const YWValue& set, F&& term) {
  return List(OpProduct, set, term);
}
template <class F>
Expr MaxList(const YWValue& set, F&& term) {
  return List(OpMaxList, set, term);
}
template <class F>
Expr MinList(const YWValue& set, F&& term) {
  return List(OpMinList, set, term);
}

// The checked look-ups: the element of an array at the given indices, or
// the object a pointer points to; Missing when there is none.
template <class A, class... I>
Expr At(A& array, I... indices) {
  auto* element = array.FindElement(indices...);
  return element != nullptr ? Expr(*element) : Expr::Missing();
}
inline Expr Of(QZ_VarParam* operand) {
  return operand != nullptr ? Expr(*operand) : Expr::Missing();
}

}  // namespace expr
}  // namespace qz
