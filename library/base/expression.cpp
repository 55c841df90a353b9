// The expression builder (expression.h).

#include "base/expression.h"

#include <new>

namespace qz {
namespace expr {

namespace {

// The token holds only the operator's code and no operand count, which is why a list operator
// needs the closing OpEndList that ListBuilder::Done adds.
Term Operator(EOp op) {
  Term t;
  t.kind = Term::kOperator;
  t.code = op;
  return t;
}

}  // namespace

// m_terms points either at this object's own m_inline or at a heap array the object owns. A
// memberwise copy would point into the other object, so copy and move are written by hand. The
// other constructors delegate here first, so if a later Push throws, the destructor still runs on
// a valid state.
Expr::Expr() : m_terms(m_inline) {}

Expr::Expr(int value) : Expr() {
  Term t;
  t.kind = Term::kInteger;
  t.code = value;
  Push(t);
}

Expr::Expr(double value) : Expr() {
  Term t;
  t.kind = Term::kReal;
  t.real = value;
  Push(t);
}

Expr::Expr(QZ_VarParam& operand) : Expr() {
  Term t;
  t.kind = Term::kVariable;
  t.variable = &operand;
  Push(t);
}

Expr::Expr(const Expr& other) : Expr() {
  Append(other);
  m_missing = other.m_missing;
}

// Inline terms live inside other and have to be copied one by one, while a heap array changes
// hands by pointer.
void Expr::TakeFrom(Expr& other) noexcept {
  if (other.m_terms == other.m_inline) {
    for (int i = 0; i < other.m_size; ++i) m_inline[i] = other.m_inline[i];
  } else {
    m_terms = other.m_terms;
    m_capacity = other.m_capacity;
    // Pointing other back at its inline terms keeps both destructors from deleting the same array.
    other.m_terms = other.m_inline;
    other.m_capacity = kInline;
  }
  m_size = other.m_size;
  m_missing = other.m_missing;
  other.m_size = 0;
}

Expr::Expr(Expr&& other) noexcept : Expr() { TakeFrom(other); }

Expr& Expr::operator=(const Expr& other) {
  // Without this test, a self-assignment would set the size to 0 and lose the terms before copying
  // them.
  if (this == &other) return *this;
  m_size = 0;
  Append(other);
  // Append only ever turns the flag on, so a plain assignment is needed to clear one left from the
  // old value.
  m_missing = other.m_missing;
  return *this;
}

Expr& Expr::operator=(Expr&& other) noexcept {
  if (this == &other) return *this;
  // TakeFrom overwrites m_terms without freeing it, so this expression's own heap array has to go
  // first.
  if (m_terms != m_inline) delete[] m_terms;
  m_terms = m_inline;
  m_capacity = kInline;
  TakeFrom(other);
  return *this;
}

Expr::~Expr() {
  if (m_terms != m_inline) delete[] m_terms;
}

void Expr::Reserve(int capacity) {
  if (capacity <= m_capacity) return;
  // Doubling keeps repeated pushes cheap, and a larger request wins: from capacity 6, a need of 7
  // gives 12, a need of 20 gives 20.
  int grown = m_capacity * 2;
  if (grown < capacity) grown = capacity;
  // Allocating before anything is changed leaves the expression intact when this throws.
  Term* terms = new Term[static_cast<unsigned>(grown)];  // throws when the host has no block
  for (int i = 0; i < m_size; ++i) terms[i] = m_terms[i];
  if (m_terms != m_inline) delete[] m_terms;
  m_terms = terms;
  m_capacity = grown;
}

// The term must not be an element of this same expression, since Reserve may free the array it
// lies in before it is read.
void Expr::Push(const Term& term) {
  Reserve(m_size + 1);
  m_terms[m_size++] = term;
}

// other must be a different object: appending an expression to itself would raise the loop's bound
// with every term copied.
void Expr::Append(const Expr& other) {
  Reserve(m_size + other.m_size);
  for (int i = 0; i < other.m_size; ++i) m_terms[m_size++] = other.m_terms[i];
  // A missing operand brings no tokens, so the sequence is then one operand short. Check missing()
  // before reading the tokens.
  m_missing = m_missing || other.m_missing;
}

Expr Expr::Text(const char* text) {
  Expr e;
  Term t;
  t.kind = Term::kText;
  // Only the pointer is stored, and null becomes an empty text, so a text token never holds null.
  t.text = text != nullptr ? text : "";
  e.Push(t);
  return e;
}

Expr Expr::Set(QZ_SetValue& set) {
  Expr e;
  Term t;
  t.kind = Term::kSet;
  t.set = &set;
  e.Push(t);
  return e;
}

Expr Expr::Spec(QZ_SpecType spec) {
  Expr e;
  Term t;
  t.kind = Term::kSpec;
  t.code = spec;
  e.Push(t);
  return e;
}

Expr Expr::Index(const QZ_IntegerSetIter& loop) {
  Expr e;
  Term t;
  t.kind = Term::kIntegerIndex;
  t.code = loop.Current();
  e.Push(t);
  return e;
}

Expr Expr::Index(const QZ_StringSetIter& loop) {
  Expr e;
  Term t;
  t.kind = Term::kTextIndex;
  t.text = loop.Current();
  e.Push(t);
  return e;
}

Expr Expr::Missing() {
  Expr e;
  e.m_missing = true;
  return e;
}

Expr Expr::Apply(EOp op) {
  Expr e;
  e.Push(Operator(op));
  return e;
}

Expr Expr::Apply(EOp op, const Expr& operand) {
  Expr e;
  e.Reserve(1 + operand.m_size);
  e.Push(Operator(op));
  e.Append(operand);
  return e;
}

// Builds prefix order: the operator, then all tokens of first, then those of second. Reserving the
// sum up front means at most one allocation. For a * b + c with single-token operands the sum is 1
// + 3 + 1 = 5, which still fits the 6 inline terms.
Expr Expr::Apply(EOp op, const Expr& first, const Expr& second) {
  Expr e;
  e.Reserve(1 + first.m_size + second.m_size);
  e.Push(Operator(op));
  e.Append(first);
  e.Append(second);
  return e;
}

// The list starts as the bare operator, and each Add puts an operand's tokens behind it.
ListBuilder::ListBuilder(EOp op) : m_list(Expr::Apply(op)) {}
void ListBuilder::Add(const Expr& operand) { m_list.Append(operand); }
Expr ListBuilder::Done() {
  m_list.Push(Operator(OpEndList));
  // Moves the list out, which leaves the builder without its operator, so Done must be the last
  // call. The cast is needed because a member, unlike a local, would be copied on return.
  return static_cast<Expr&&>(m_list);
}

// These operators apply only when at least one side is already an Expr or a class type that
// converts to one. C++ works out literals among themselves first: 1 / 2 * x starts with the
// integer 0.
Expr operator+(const Expr& a, const Expr& b) { return Expr::Apply(OpAdd, a, b); }
Expr operator-(const Expr& a, const Expr& b) { return Expr::Apply(OpSubtract, a, b); }
Expr operator*(const Expr& a, const Expr& b) { return Expr::Apply(OpMultiply, a, b); }
Expr operator/(const Expr& a, const Expr& b) { return Expr::Apply(OpDivide, a, b); }
Expr operator-(const Expr& a) { return Expr::Apply(OpNegate, a); }

// An equation is stored as its residual, so this gives the same tokens as lhs - rhs.
Expr Equals(const Expr& lhs, const Expr& rhs) { return Expr::Apply(OpSubtract, lhs, rhs); }
Expr EqualsZero(const Expr& x) { return Expr::Apply(OpUnaryPlus, x); }
Expr ZeroEquals(const Expr& x) { return Expr::Apply(OpNegate, x); }

Expr Eq(const Expr& a, const Expr& b) { return Expr::Apply(OpEq, a, b); }
Expr Ne(const Expr& a, const Expr& b) { return Expr::Apply(OpNe, a, b); }
Expr Gt(const Expr& a, const Expr& b) { return Expr::Apply(OpGt, a, b); }
Expr Lt(const Expr& a, const Expr& b) { return Expr::Apply(OpLt, a, b); }
Expr Ge(const Expr& a, const Expr& b) { return Expr::Apply(OpGe, a, b); }
Expr Le(const Expr& a, const Expr& b) { return Expr::Apply(OpLe, a, b); }
// Nothing is short-circuited: both operands are built, and a missing one makes the result missing,
// even under Or.
Expr And(const Expr& a, const Expr& b) { return Expr::Apply(OpAnd, a, b); }
Expr Or(const Expr& a, const Expr& b) { return Expr::Apply(OpOr, a, b); }

Expr Pow(const Expr& a, const Expr& b) { return Expr::Apply(OpPower, a, b); }
Expr Max(const Expr& a, const Expr& b) { return Expr::Apply(OpMax, a, b); }
Expr Min(const Expr& a, const Expr& b) { return Expr::Apply(OpMin, a, b); }
Expr Delay(const Expr& x, const Expr& t) { return Expr::Apply(OpDelay, x, t); }
Expr Int(const Expr& x) { return Expr::Apply(OpInt, x); }
Expr Sqrt(const Expr& x) { return Expr::Apply(OpSqrt, x); }
Expr Exp(const Expr& x) { return Expr::Apply(OpExp, x); }
Expr Ln(const Expr& x) { return Expr::Apply(OpLn, x); }
Expr Abs(const Expr& x) { return Expr::Apply(OpAbs, x); }
Expr Square(const Expr& x) { return Expr::Apply(OpSquare, x); }
Expr Op17(const Expr& x) { return Expr::Apply(OpCode17, x); }
Expr Time() { return Expr::Apply(OpTime); }

}  // namespace expr
}  // namespace qz
