// One run of a type's assignments (assignments.h).

#include "frame/assignments.h"

#include <cmath>
#include <cstdio>

#include "zebexp/messages.h"

namespace qz {

namespace {

// The one way a value reaches its target: built for the assignment, handed
// over, destroyed.
template <class V>
void Hand(QZ_VarParamProp& target, const V& value, int b, int a, int k) {
  // The host's second argument goes first: a run with a = 2 and b = 5 builds assignment 1 as
  // (value, 5, 2, 1). The object lives on the stack and is gone once this function returns.
  QZ_Value object(value, b, a, k);
  target.Assign(&object);
}

}  // namespace

void AssignmentRun::Assign(int k, QZ_VarParamProp& target, double value) {
  Hand(target, value, m_b, m_a, k);
}
void AssignmentRun::Assign(int k, QZ_VarParamProp& target, int value) {
  Hand(target, value, m_b, m_a, k);
}
// Without this overload a bool would promote to int and be handed over as an integer.
void AssignmentRun::Assign(int k, QZ_VarParamProp& target, bool value) {
  Hand(target, value, m_b, m_a, k);
}
// Without this overload a text would convert to bool, a standard conversion that wins over one
// through a class constructor.
void AssignmentRun::Assign(int k, QZ_VarParamProp& target, const char* text) {
  Hand(target, text, m_b, m_a, k);
}
void AssignmentRun::Assign(int k, QZ_VarParamProp& target, const QZ_SetValue& set) {
  Hand(target, set, m_b, m_a, k);
}
void AssignmentRun::Assign(int k, QZ_VarParamProp& target, const YWValue& value) {
  Hand(target, value, m_b, m_a, k);
}
void AssignmentRun::Assign(int k, QZ_VarParamProp& target, QZ_SpecType spec) {
  Hand(target, spec, m_b, m_a, k);
}

// The null test comes first, so a missing target never reaches the check that logs.
void AssignmentRun::AssignFinite(int k, QZ_VarParamProp* target, double value) {
  if (target != nullptr && Finite(k, value)) Assign(k, *target, value);
}

// False for NaN and both infinities, and the message goes out here, once per call.
bool AssignmentRun::Finite(int k, double value) {
  if (std::isfinite(value)) return true;
  char text[128];
  std::snprintf(text, sizeof text, "assignment %d skipped: its value is not finite", k);
  QZ_ReportMessage(&m_self, text);
  return false;
}

// The set goes through the container rather than a target's Assign, with the pass number the kit
// set before calling the hook.
void AssignmentRun::IndexSet(int k, QZ_Set& set, const QZ_SetValue& members) {
  QZ_Value object(members, m_b, m_a, k);
  m_self.InitialiseInternalIndexSet(set, &object, m_pass);
}

// Both branches are a QZ_SetValue, so the call picks the overload above and does not recurse.
void AssignmentRun::IndexSet(int k, QZ_Set& set, bool exists) {
  IndexSet(k, set, exists ? QZ_IntSetValue(1, 1) : QZ_IntSetValue());
}

bool SameText(const char* a, const char* b) { return YWValue::CompareCI(a, b) == 0; }

// A null result selects Assign's pointer overload, which skips it, so a loop over components
// carries on past a missing element.
QZ_VarParamProp* SpecOf(QZ_Variable* variable) {
  return variable != nullptr ? &variable->SPEC() : nullptr;
}
QZ_VarParamProp* LowerOf(QZ_VarParam* object) {
  return object != nullptr ? &object->LOWER() : nullptr;
}
QZ_VarParamProp* UpperOf(QZ_VarParam* object) {
  return object != nullptr ? &object->UPPER() : nullptr;
}
QZ_VarParamProp* RecordOf(QZ_Variable* variable) {
  return variable != nullptr ? &variable->RECORD() : nullptr;
}
QZ_VarParamProp* ValidOf(QZ_STRINGPARAMETER* parameter) {
  return parameter != nullptr ? &parameter->VALID() : nullptr;
}

}  // namespace qz
