// Sets and their members.

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "assignment_watch.h"
#include "ordered_pointers.h"
#include "registry.h"
#include "vars/assignment_ledger.h"
#include "vars/attribute_store.h"
#include "zebexp/arrays.h"
#include "zebexp/assignment_log.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/vars.h"

using zebexp::Attribute;

// --- sets --------------------------------------------------------------------------

QZ_Set::QZ_Set() : QZ_Set(true) {}
// A set holds no state of its own until it is given members:
// until then it reads the shared empty state of its kind.
namespace {
zebexp::SetState* EmptySetState(bool texts) {
  static auto* const textStates = new zebexp::SetState(true);
  static auto* const integerStates = new zebexp::SetState(false);
  return texts ? textStates : integerStates;
}
bool Shares(const zebexp::SetState* state) { return state == EmptySetState(state->texts); }
}  // namespace

QZ_Set::QZ_Set(bool texts) : m_set(EmptySetState(texts)) {}

namespace {
zebexp::RefusedIndexSet g_refusedIndexSet;  // zebexp::TakeRefusedIndexSet
}  // namespace

zebexp::RefusedIndexSet zebexp::TakeRefusedIndexSet() {
  return std::exchange(g_refusedIndexSet, RefusedIndexSet());
}

zebexp::SetState& QZ_Set::Own() {
  if (Shares(m_set)) m_set = new zebexp::SetState(m_set->texts);
  return *m_set;
}

QZ_Set::~QZ_Set() {
  // Arrays still bound lose their binding and their elements; none keeps a
  // pointer to this set.
  zebexp::PointerWord<QZ_Matrix> arrays(m_arrays);
  for (QZ_Matrix* array : arrays.InOrder()) array->SetGone(this);
  arrays.Reset();
  if (!Shares(m_set)) delete m_set;
  if (g_refusedIndexSet.set == this) g_refusedIndexSet.set = nullptr;
}

QZ_Set& QZ_Set::operator=(const QZ_Set& other) {
  if (this == &other) return *this;
  QZ_VarParam::operator=(other);
  SetMembers(other.Members());
  if (other.m_set->byUser != m_set->byUser) Own().byUser = other.m_set->byUser;
  return *this;
}

bool QZ_Set::HoldsTexts() const { return m_set->texts; }
const QZ_SetValue& QZ_Set::Members() const { return m_set->members; }
const YWValue& QZ_Set::CurrentValue() const { return m_set->members; }
int QZ_Set::BoundArrays() const {
  std::uintptr_t word = m_arrays;  // read only
  return static_cast<int>(zebexp::PointerWord<QZ_Matrix>(word).Size());
}

namespace {
// Whether two sets of one kind hold the same members in the same order,
// texts compared as they are written.
bool SameMembers(const QZ_SetValue& a, const QZ_SetValue& b) {
  const int n = a.SetSize();
  if (n != b.SetSize()) return false;
  const bool texts = a.ValueType() != YWValue::kIntSet;
  for (int i = 0; i < n; ++i)
    if (texts ? std::strcmp(a.String(i), b.String(i)) != 0 : a.Integer(i) != b.Integer(i))
      return false;
  return true;
}
}  // namespace

long QZ_Set::SetMembers(const YWValue& value) {
  const bool fits = value.IsSet() && (value.SetSize() == 0 ||
                                      (value.ValueType() != YWValue::kIntSet) == m_set->texts);
  if (!fits) {
    zebexp::CallLog::Get().Record("SetMembers", this, &value, [&] {
      char text[64];
      std::snprintf(text, sizeof text, " refused: type=%u", value.ValueType());
      return zebexp::detail::Describe(this, Name()) + text;
    });
    return kRefused;
  }
  // More members than a set holds: refused, the first such set noted.
  if (value.SetSize() > zebexp::kLargestIndexSet) {
    if (g_refusedIndexSet.set == nullptr && g_refusedIndexSet.size == 0)
      g_refusedIndexSet = {this, value.SetSize()};
    return kRefused;
  }
  QZ_SetValue fresh(m_set->texts ? YWValue::kTextSet : YWValue::kIntSet);
  fresh += value;  // keeps the first of members that compare equal
  // The same members again: the bound arrays hold their elements already,
  // unless some could not be made, which the arrays then try again.
  if (SameMembers(fresh, m_set->members) && m_set->arraysMissing == 0) return 0;
  Own().members = fresh;

  // Every bound array follows; one that goes away while another follows
  // (an element of one may hold the other) is skipped.
  long status = 0;
  zebexp::PointerWord<QZ_Matrix> arrays(m_arrays);
  for (QZ_Matrix* array : arrays.InOrder()) {
    if (!arrays.Contains(array)) continue;
    // Within a deferred run the array keeps what left the set until the run
    // is over (zebexp/arrays.h).
    if (zebexp::DeferredArrays::Active()) zebexp::DeferredArrays::Note(*array);
    if (array->Synchronise() < 0) status = kElementsMissing;
  }
  return status;
}

long QZ_Set::Assign(QZ_Value* value) {
  zebexp::CallLog::Get().Record("Assign", this, value, [&] {
    char text[96] = "";
    if (value != nullptr)
      std::snprintf(text, sizeof text, " type=%u k=%d flags=%u", value->ValueType(),
                    value->Number(), value->Flags());
    return zebexp::detail::Describe(this, Name()) + text;
  });
  if (value == nullptr) return kRefused;
  if (!value->IsAssignment()) return SetMembers(*value);
  // A library assignment: the user's members stand, and one of higher
  // precedence.
  const bool fits = value->IsSet() && (value->SetSize() == 0 ||
                                       (value->ValueType() != YWValue::kIntSet) == m_set->texts);
  if (fits && zebexp::detail::g_assignmentWatch != nullptr)
    zebexp::detail::g_assignmentWatch->Assigning(*this, static_cast<int>(Attribute::kValue));
  const bool applied = !m_set->byUser;
  long status = kRefused;
  bool wins = false;
  if (fits) {
    zebexp::AssignmentSources& sources = zebexp::AssignmentSources::Get();
    const zebexp::AssignmentSources::Noted winner =
        sources.Note(*this, Attribute::kValue, value->ArgumentA(), value->Number(), *value);
    wins = winner.wins;
    const YWValue& members = winner.value;  // the arrays that follow may assign
    status = applied ? SetMembers(members) : 0;
  } else {
    SetMembers(*value);  // refused, and said so
  }
  zebexp::AssignmentRecord record;
  record.target = this;
  record.holder = this;
  record.k = value->Number();
  record.a = value->ArgumentA();
  record.b = value->ArgumentB();
  record.value = *value;
  record.applied = applied && status != kRefused;
  record.beaten = fits && !wins;
  record.source = zebexp::AssignmentSources::Get().runner;
  zebexp::AssignmentLog::Get().Record(std::move(record));
  return status;
}

void QZ_Set::TakeLibraryMembers(const YWValue* winner) {
  if (m_set->byUser) return;
  if (winner != nullptr)
    SetMembers(*winner);
  else
    SetMembers(QZ_SetValue(m_set->texts ? YWValue::kTextSet : YWValue::kIntSet));
}

void QZ_Set::SetCurrentValue(const YWValue& value) {
  if (SetMembers(value) != kRefused) Own().byUser = true;
}

// --- internal index sets -----------------------------------------------------------

long QZ_Container::InitialiseInternalIndexSet(QZ_Set& set, QZ_Value* value, int pass) {
  zebexp::CallLog::Get().Record("InitialiseInternalIndexSet", this, &set, [&] {
    std::string text = zebexp::detail::Describe(&set, set.Name()) + " pass=" + std::to_string(pass);
    if (value != nullptr) text += " k=" + std::to_string(value->Number());
    return text;
  });
  if (value == nullptr) return QZ_Set::kRefused;
  if (zebexp::detail::g_assignmentWatch != nullptr)
    zebexp::detail::g_assignmentWatch->Assigning(set, static_cast<int>(Attribute::kValue));
  const long status = set.SetMembers(*value);
  zebexp::AssignmentRecord record;
  record.target = &set;
  record.holder = &set;
  record.k = value->Number();
  record.a = value->ArgumentA();
  record.b = value->ArgumentB();
  record.value = *value;
  record.applied = status != QZ_Set::kRefused;
  record.pass = pass;
  zebexp::AssignmentLog::Get().Record(std::move(record));
  return status;
}

void QZ_Set::Attach(QZ_Matrix* array) { zebexp::PointerWord<QZ_Matrix>(m_arrays).Add(array); }

void QZ_Set::Detach(QZ_Matrix* array) { zebexp::PointerWord<QZ_Matrix>(m_arrays).Remove(array); }

void QZ_Set::ArrayMissing(bool missing) {
  if (Shares(m_set)) return;
  m_set->arraysMissing += missing ? 1 : -1;
}

QZ_STRINGSET::QZ_STRINGSET(bool init) : QZ_Set(true) {
  if (init) InitializeSystemAttributes();
}
QZ_STRINGSET::~QZ_STRINGSET() = default;
void QZ_STRINGSET::InitializeSystemAttributes() { NoteInitialisation("STRINGSET"); }
const char* QZ_STRINGSET::QZ_ContainerId() { return "Set STRINGSET"; }

QZ_INTEGERSET::QZ_INTEGERSET() : QZ_Set(false) { NoteInitialisation("INTEGERSET"); }
QZ_INTEGERSET::~QZ_INTEGERSET() = default;
const char* QZ_INTEGERSET::QZ_ContainerId() { return "Set INTEGERSET"; }
