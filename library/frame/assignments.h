// One run of a type's assignments: the value objects of the host, numbered
// and carrying the host's two arguments.
//
//   void QZ_WORKSTREAM::Assignments(qz::AssignmentRun& run) {
//     run.Assign(1, SPEED, 3600);                     // QZ_Value(3600, b, a, 1)
//     if (IsFalse(IN_WS.IsConnected.v())) {
//       run.Assign(2, W.SPEC(), QZ_SPEC_FIXED);
//       ...
//
// Each Assign builds the host value QZ_Value(value, b, a, k) of the kind the
// C++ type of the value decides (double real, int integer, bool logical,
// const char* text, QZ_SetValue set, YWValue a set built by set algebra,
// QZ_SpecType specification), hands it to the target's Assign and destroys
// it; the host's status is not read. Targets: a variable, parameter or set
// itself (its value or members), an attribute of one (SPEC(), LOWER(),
// UPPER(), VALID(), RECORD()), a global parameter through its link
// (*m_globals.T_MAX), a global-structure reference (the structure's name as
// its text). A target given as a pointer (a checked look-up: an array's
// FindElement, or SpecOf and the like below) that is null is skipped.
//
// The kit's ExecuteAssignments0 calls the type's hooks in this order, after
// the base type's assignments with a - 1 and b:
//   GlobalDefaults(run)   the global links' defaults, numbered from 1 (a
//                         refusal ends the run: QZ_LINK_DEFAULTS below)
//   IndexSets(run)        pass 0: the internal index sets from the options
//   Assignments(run)      every other assignment, in source order
//   IndexSets(run)        pass 1: the index sets again, after the options
//                         the assignments set
// and returns the base's result unchanged, or the refusal.
#pragma once

#include <cstddef>
#include <type_traits>

#include "base/helpers.h"
#include "references/for_each.h"
#include "references/global_links.h"
#include "zebexp/types.h"
#include "zebexp/values.h"
#include "zebexp/vars.h"

namespace qz {

class AssignmentRun {
 public:
  // `a` and `b`: the host's first and second arguments.
  AssignmentRun(QZ_Container& self, int a, int b) : m_self(self), m_a(a), m_b(b) {}
  AssignmentRun(const AssignmentRun&) = delete;
  AssignmentRun& operator=(const AssignmentRun&) = delete;

  int A() const { return m_a; }
  int B() const { return m_b; }
  // The pass of IndexSets: 0 before the assignments, 1 after; -1 elsewhere.
  int Pass() const { return m_pass; }
  void SetPass(int pass) { m_pass = pass; }

  void Assign(int k, QZ_VarParamProp& target, double value);
  void Assign(int k, QZ_VarParamProp& target, int value);
  void Assign(int k, QZ_VarParamProp& target, bool value);
  void Assign(int k, QZ_VarParamProp& target, const char* text);
  void Assign(int k, QZ_VarParamProp& target, const QZ_SetValue& set);
  void Assign(int k, QZ_VarParamProp& target, const YWValue& value);
  void Assign(int k, QZ_VarParamProp& target, QZ_SpecType spec);
  // A target a checked look-up gave: skipped when null.
  template <class V>
  void Assign(int k, QZ_VarParamProp* target, const V& value) {
    if (target != nullptr) Assign(k, *target, value);
  }
  // The one rule for a computed real value that may not be finite (a
  // division by zero, the logarithm of zero, an overflow): assigned when it
  // is finite; otherwise nothing is assigned, the target keeps its earlier
  // value, and the run logs on its model "assignment k skipped: its value is
  // not finite". A null target is skipped without a message.
  void AssignFinite(int k, QZ_VarParamProp* target, double value);
  // The same rule for a target of another kind whose value is made from a
  // computed real: `convert` makes it from a finite value (an integer
  // truncated from it, say) and is not called otherwise.
  template <class Convert>
  void AssignFinite(int k, QZ_VarParamProp* target, double value, Convert convert) {
    if (target != nullptr && Finite(k, value)) Assign(k, *target, convert(value));
  }

  // An internal index set's members for the current pass
  // (InitialiseInternalIndexSet on the holder, value QZ_Value(set, b, a, k)).
  void IndexSet(int k, QZ_Set& set, const QZ_SetValue& members);
  // {1} when `exists`, else the empty set: the index set of an array of
  // sub-models that holds one element or none.
  void IndexSet(int k, QZ_Set& set, bool exists);

  // The global links' defaults, each under its link's name
  // (references/global_links.h; written with QZ_LINK_DEFAULTS below),
  // numbered from 1: the next free number, or the refusal (negative,
  // nothing assigned), which the run keeps.
  template <class Group, std::size_t N>
  int GlobalDefaults(Group& links, const NamedLinkDefault (&defaults)[N]) {
    const int next = links.AssignDefaults(m_a, m_b, defaults);
    if (next < 0) m_refusal = next;
    return next;
  }
  // 0, or the refusal of this run's global defaults, which the kit returns
  // from ExecuteAssignments before any further assignment, or the one the
  // type's assignments gave (Refuse), returned once they are over.
  int Refusal() const { return m_refusal; }
  // Refuses the run with `result` (negative): the type's assignments
  // assign nothing after it.
  void Refuse(int result) { m_refusal = result; }

 private:
  // Whether the value is finite; logs that assignment k is skipped when not.
  bool Finite(int k, double value);

  QZ_Container& m_self;
  int m_a;
  int m_b;
  int m_pass = -1;
  int m_refusal = 0;
};

// A holder's global defaults, each as (LINK, value) in the order of its
// links (references/global_links.h):
//
//   QZ_LINK_DEFAULTS(run, m_globals, (T_MAX, 9726.85), (T_MIN, -253.15));
//
// The names are checked against the links at compile time, without regard
// to case: one default per link, in their order. A value may be any
// LinkDefault, Specified(...) included.
#define QZ_LINK_DEFAULTS(RUN, LINKS, ...)                                                    \
  do {                                                                                       \
    static constexpr const char* qzGivenLinks[] = {                                          \
        QZ_REF_FOR_EACH(QZ_LINK_DEFAULT_NAME, __VA_ARGS__)};                                 \
    static_assert(                                                                           \
        ::qz::NamesTheLinks(std::remove_reference_t<decltype(LINKS)>::kNames, qzGivenLinks), \
        "the defaults must name the holder's links, one each, in their order");              \
    (RUN).GlobalDefaults(LINKS, {QZ_REF_FOR_EACH(QZ_LINK_DEFAULT_ROW, __VA_ARGS__)});        \
  } while (false)
#define QZ_LINK_DEFAULT_NAME(ROW) QZ_LINK_DEFAULT_NAME_I ROW,
#define QZ_LINK_DEFAULT_NAME_I(LINK, ...) #LINK
#define QZ_LINK_DEFAULT_ROW(ROW) \
  ::qz::NamedLinkDefault{QZ_LINK_DEFAULT_NAME_I ROW, QZ_LINK_DEFAULT_VALUE_I ROW},
#define QZ_LINK_DEFAULT_VALUE_I(LINK, ...) __VA_ARGS__

// Option texts compare without regard to case: true when equal.
bool SameText(const char* a, const char* b);

// Null-propagating attribute targets of checked look-ups.
QZ_VarParamProp* SpecOf(QZ_Variable* variable);
QZ_VarParamProp* LowerOf(QZ_VarParam* object);
QZ_VarParamProp* UpperOf(QZ_VarParam* object);
QZ_VarParamProp* RecordOf(QZ_Variable* variable);
QZ_VarParamProp* ValidOf(QZ_STRINGPARAMETER* parameter);

// The polymer settings a holder (a stream, the stream sensor) hands element
// 1 of one of its phase sub-model arrays: POLYMERPROP := "yes" (k), then
// SEGMENTS := the holder's segments (k + 1). Skipped while the host has not
// made the element (the checked look-up).
template <class Array>
void PolymerSettings(AssignmentRun& run, int k, Array& array, const QZ_Set& segments) {
  auto* element = array.FindElement(1);
  if (element == nullptr) return;
  run.Assign(k, element->POLYMERPROP, "yes");
  run.Assign(k + 1, element->SEGMENTS, segments.v());
}

// Element c of `array` := 1/n for each component c, all under number k, n
// the number of components read again for each element.
template <class Array>
void UniformFractions(AssignmentRun& run, int k, Array& array, const YWValue& components) {
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(k, array.FindElement(c.v()), 1.0 / SetElementCount(components));
}

// Element c of `array` specified Fixed for each component c
// (k), then, unless `value` is null, element c := value (k + 1).
template <class Array>
void FixEachElement(AssignmentRun& run, int k, Array& array, const YWValue& components,
                    const double* value = nullptr) {
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(k, SpecOf(array.FindElement(c.v())), QZ_SPEC_FIXED);
  if (value == nullptr) return;
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(k + 1, array.FindElement(c.v()), *value);
}

}  // namespace qz
