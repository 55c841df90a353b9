// The chemistry structure's binding, assignments and set-union members
// (rows in chemistry.h).
//
// Elements are reached through the checked look-up: a reactant or product
// outside the structure's component list has no STOIC or R1ARRAY element,
// and whatever would read or write it is skipped. A tolerance derived from
// XTOL that is not finite (XTOL 0 or below, or too large to square) is not
// assigned: the member keeps its earlier value and the run's log says which
// assignment was skipped (the kit's AssignFinite).
#include <cmath>

#include "base/helpers.h"
#include "frame/assignments.h"
#include "frame/container_ops.h"
#include "reactions/reaction_types.h"

namespace {

// The member count of the table.
#define QZ_CHEM_COUNT_ROW(KIND, ...) QZ_CHEM_COUNT_ROW_##KIND(__VA_ARGS__)
#define QZ_CHEM_COUNT_ROW_MEMBER(...) +1
#define QZ_CHEM_COUNT_ROW_DECLARE(...)
#define QZ_CHEM_COUNT_ROW_ASSIGNMENTS(...)
#define QZ_CHEM_COUNT_ROW_DIMENSIONS(...)
static_assert((0 QZ_BODY_CHEMISTRY(QZ_CHEM_COUNT_ROW)) == 28, "CHEMISTRY: 28 members");
#undef QZ_CHEM_COUNT_ROW_DIMENSIONS
#undef QZ_CHEM_COUNT_ROW_ASSIGNMENTS
#undef QZ_CHEM_COUNT_ROW_DECLARE
#undef QZ_CHEM_COUNT_ROW_MEMBER
#undef QZ_CHEM_COUNT_ROW

// The one-element sets the derived sets leave out: the empty text, which an
// unassigned element of R1ARRAY to P2ARRAY holds, and the reaction number 0.
const QZ_StrSetValue& EmptyText() {
  static const QZ_StrSetValue set("\"");
  return set;
}
const QZ_IntSetValue& NoReaction() {
  static const QZ_IntSetValue set(0, 0);
  return set;
}

// The absolute value of the coefficient for the reactant and product sets:
// 1 or 2, else 0 (a missing coefficient and NaN included).
int CoefficientClass(const QZ_REALPARAMETER* stoic) {
  if (stoic == nullptr) return 0;
  const double a = std::fabs(stoic->v());
  return a == 1.0 ? 1 : a == 2.0 ? 2 : 0;
}

// One element of the per-element form of a reactant or product set: the
// text c when c qualifies. `one` and `two` are the arrays for coefficients 1
// and 2, numbered as the assignments of a non-salt reaction (kOne) and of a
// salt reaction (kOne - 1); two numbers on for coefficient 2.
void AssignMember(qz::AssignmentRun& run, QZ_CHEMISTRY& chem, int i, const char* c, int kOne,
                  qz::Array_IS<QZ_STRINGPARAMETER>& one, qz::Array_IS<QZ_STRINGPARAMETER>& two) {
  const int coefficient = CoefficientClass(chem.STOIC.FindElement(i, c));
  if (coefficient == 0) return;
  qz::Array_IS<QZ_STRINGPARAMETER>& target = coefficient == 1 ? one : two;
  const int k = kOne + (coefficient == 1 ? 0 : 2);
  const QZ_RXN_TYPETYPE* type = chem.RXN_TYPE.FindElement(i);
  const bool salt = type != nullptr && qz::SameText(type->v(), "Salt");
  if (!salt) {
    run.Assign(k, target.FindElement(i, c), c);
    return;
  }
  const QZ_CTYPETYPE* ctype = chem.CTYPE.FindElement(c);
  const char* kind = ctype != nullptr ? ctype->v() : "";
  if (!qz::SameText(kind, "Salt") && !qz::SameText(kind, "Dis"))
    run.Assign(k - 1, target.FindElement(i, c), c);
}

// The texts of one array's elements (i, c) over c of `members`, as a set:
// cleared, the first assigned, every later one added by set union. An
// element that does not exist adds nothing.
QZ_SetValue& TextsOf(QZ_SetValue& result, qz::Array_IS<QZ_STRINGPARAMETER>& array, int i,
                     const QZ_STRINGSET* members) {
  result.Clear(YWValue::kSet);
  if (members == nullptr) return result;
  bool first = true;
  const QZ_SetValue& set = members->v();
  for (QZ_StringSetIter c(set); c.More(); c.Next()) {
    const QZ_STRINGPARAMETER* element = array.FindElement(i, c.v());
    if (element == nullptr) continue;
    QZ_StrSetValue one;
    one.Add(element->v());
    if (first)
      result = one;
    else
      result += one;
    first = false;
  }
  return result;
}

}  // namespace

void QZ_CHEMISTRY::Dimensions() {
  QZ_STRINGSET& components = ComponentList.Components();
  (*CTYPE).SetDim(components);
  (*CSALT).SetDim(components);
  (*RXN_STATUS).SetDim(NRXN);
  (*RXN_TYPE).SetDim(NRXN);
  (*RXN_FORM).SetDim(NRXN);
  (*STOIC).SetDim(NRXN, components);
  (*REAC).SetDim(NRXN);
  (*PROD).SetDim(NRXN);
  (*R1ARRAY).SetDim(NRXN, components);
  (*R2ARRAY).SetDim(NRXN, components);
  (*P1ARRAY).SetDim(NRXN, components);
  (*P2ARRAY).SetDim(NRXN, components);
  (*R1).SetDim(NRXN);
  (*R2).SetDim(NRXN);
  (*P1).SetDim(NRXN);
  (*P2).SetDim(NRXN);
  (*GENARRAY).SetDim(NRXN, components);
  (*RXNSET).SetDim(components);
}

// Function-local statics: constructed on first use (thread-safe), destroyed
// at unload, cleared and refilled by every call; one result per member
// shared by every chemistry, which the caller copies at once.
QZ_SetValue& QZ_CHEMISTRY::UnionFn107495816(QZ_IntegerSetIter& i) {
  static QZ_SetValue result(YWValue::kSet);
  return TextsOf(result, R1ARRAY, i.v(), REAC.FindElement(i.v()));
}

QZ_SetValue& QZ_CHEMISTRY::UnionFn107497136(QZ_IntegerSetIter& i) {
  static QZ_SetValue result(YWValue::kSet);
  return TextsOf(result, R2ARRAY, i.v(), REAC.FindElement(i.v()));
}

QZ_SetValue& QZ_CHEMISTRY::UnionFn107499776(QZ_IntegerSetIter& i) {
  static QZ_SetValue result(YWValue::kSet);
  return TextsOf(result, P1ARRAY, i.v(), PROD.FindElement(i.v()));
}

QZ_SetValue& QZ_CHEMISTRY::UnionFn107501816(QZ_IntegerSetIter& i) {
  static QZ_SetValue result(YWValue::kSet);
  return TextsOf(result, P2ARRAY, i.v(), PROD.FindElement(i.v()));
}

QZ_SetValue& QZ_CHEMISTRY::UnionFn107501936(QZ_StringSetIter& c) {
  static QZ_SetValue result(YWValue::kSet);
  result.Clear(YWValue::kSet);
  bool first = true;
  const QZ_SetValue& reactions = NRXN.v();
  for (QZ_IntegerSetIter i(reactions); i.More(); i.Next()) {
    const QZ_INTEGERPARAMETER* element = GENARRAY.FindElement(i.v(), c.v());
    if (element == nullptr) continue;
    const QZ_IntSetValue one(element->v(), element->v());
    if (first)
      result = one;
    else
      result += one;
    first = false;
  }
  return result;
}

void QZ_CHEMISTRY::Assignments(qz::AssignmentRun& run) {
  run.Assign(1, NRXN, QZ_IntSetValue());
  run.Assign(2, NSRXN, QZ_IntSetValue());
  run.Assign(3, METHOD.VALID(), QZ_StrSetValue("Log\"NoLog\""));
  run.Assign(4, METHOD, "NoLog");
  QZ_STRINGSET& componentSet = ComponentList.Components();
  const QZ_SetValue& components = componentSet.v();
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(5, CSALT.FindElement(c.v()), 0);
  const QZ_SetValue& reactions = NRXN.v();
  for (QZ_IntegerSetIter i(reactions); i.More(); i.Next())
    for (QZ_StringSetIter c(components); c.More(); c.Next())
      run.Assign(6, STOIC.FindElement(i.v(), c.v()), 0);
  for (QZ_IntegerSetIter i(reactions); i.More(); i.Next())
    run.Assign(7, REAC.FindElement(i.v()), QZ_StrSetValue());
  for (QZ_IntegerSetIter i(reactions); i.More(); i.Next())
    run.Assign(8, PROD.FindElement(i.v()), QZ_StrSetValue());
  run.Assign(9, ESCALE, 1.0);
  run.Assign(10, XTOL, 1e-30);
  const double xtol = XTOL.v();
  run.AssignFinite(11, &XTOL2, SquareOf(xtol));
  run.Assign(12, STOL, 0.001);
  run.AssignFinite(13, &ALOG, xtol > 0.0 ? std::log(xtol) : NAN);
  run.AssignFinite(14, &DLOG, 1.0 / xtol);

  for (QZ_IntegerSetIter i(reactions); i.More(); i.Next()) {
    const int n = i.v();
    if (const QZ_STRINGSET* reactants = REAC.FindElement(n)) {
      const QZ_SetValue& set = reactants->v();
      for (QZ_StringSetIter c(set); c.More(); c.Next())
        AssignMember(run, *this, n, c.v(), 16, R1ARRAY, R2ARRAY);
    }
    run.Assign(19, R1.FindElement(n), UnionFn107495816(i) -= EmptyText());
    run.Assign(20, R2.FindElement(n), UnionFn107497136(i) -= EmptyText());
    if (const QZ_STRINGSET* products = PROD.FindElement(n)) {
      const QZ_SetValue& set = products->v();
      for (QZ_StringSetIter c(set); c.More(); c.Next())
        AssignMember(run, *this, n, c.v(), 22, P1ARRAY, P2ARRAY);
    }
    run.Assign(25, P1.FindElement(n), UnionFn107499776(i) -= EmptyText());
    run.Assign(26, P2.FindElement(n), UnionFn107501816(i) -= EmptyText());
  }

  for (QZ_IntegerSetIter i(reactions); i.More(); i.Next())
    for (QZ_StringSetIter c(components); c.More(); c.Next())
      run.Assign(27, GENARRAY.FindElement(i.v(), c.v()), 0);
  for (QZ_StringSetIter c(components); c.More(); c.Next()) {
    for (QZ_IntegerSetIter i(reactions); i.More(); i.Next()) {
      const QZ_STRINGSET* reactants = REAC.FindElement(i.v());
      const QZ_STRINGSET* products = PROD.FindElement(i.v());
      QZ_StrSetValue both;
      if (reactants != nullptr) both += reactants->v();
      if (products != nullptr) both += products->v();
      if (SetContainsName(c.v(), both)) run.Assign(28, GENARRAY.FindElement(i.v(), c.v()), i.v());
    }
    run.Assign(29, RXNSET.FindElement(c.v()), UnionFn107501936(c) -= NoReaction());
  }
}
