// What a model has registered with the host so far, read from its record.
#include <cstddef>

#include "equation_state.h"
#include "zebexp/equations.h"

using zebexp::Token;

namespace zebexp {

// Answers queries about what a model has registered, reading its ModelEquations and changing
// nothing. The methods go through State(), which is null while the model has no record, and then
// give a neutral answer such as 0, null, an empty name or -1. Positions into the lists are checked
// with Inside first, so a bad position gets the same answer as a missing record. Group and
// non-zero entry queries rescan the set-up events on each call.
const ModelEquations* EquationRecord::State() const { return m_model->m_pEquations; }

namespace {
template <class List>
bool Inside(const List& list, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < list.size();
}
}  // namespace

int EquationRecord::CurrentGroup() const { return State() ? State()->currentGroup : 0; }
int EquationRecord::GroupsOpened() const {
  int n = 0;
  if (State())
    for (const SetUpEvent& e : State()->SetUpEvents()) n += e.kind == SetUpEvent::kGroup;
  return n;
}
// i counts down on group events alone, since && skips i-- for the others: with group 5, a
// variable, then group 7, i = 1 passes 5 and returns 7. As 0 may also mean no such group, bound i
// by GroupsOpened.
int EquationRecord::GroupOpened(int i) const {
  if (!State()) return 0;
  for (const SetUpEvent& e : State()->SetUpEvents())
    if (e.kind == SetUpEvent::kGroup && i-- == 0) return e.value;
  return 0;
}
// Counts the same two kinds as ModelEquations::NonZeroCall, so positions from 0 to one below this
// result find an entry there. AddNonZeroCount's events are left out, though NonZeroCount includes
// their counts.
int EquationRecord::NonZeroCalls() const {
  int n = 0;
  if (State())
    for (const SetUpEvent& e : State()->SetUpEvents())
      n += e.kind == SetUpEvent::kNonZero || e.kind == SetUpEvent::kIndex;
  return n;
}
QZ_VarParam* EquationRecord::NonZeroVariable(int i) const {
  ModelEquations::NonZero call{};
  return State() && State()->NonZeroCall(i, call) ? call.variable : nullptr;
}
int EquationRecord::NonZeroGroup(int i) const {
  ModelEquations::NonZero call{};
  return State() && State()->NonZeroCall(i, call) ? call.group : 0;
}
int EquationRecord::NonZeroIndexValue(int i) const {
  ModelEquations::NonZero call{};
  return State() && State()->NonZeroCall(i, call) ? call.indexValue : 0;
}
int EquationRecord::NonZeroCount() const { return State() ? State()->nonZeroCount : 0; }
int EquationRecord::LocalEqnCount() const { return State() ? State()->localEqnCount : -1; }

int EquationRecord::EquationCount() const {
  return State() ? static_cast<int>(State()->equations.size()) : 0;
}
QZ_EquationType* EquationRecord::Equation(int i) const {
  return State() && Inside(State()->equations, i) ? State()->equations[i] : nullptr;
}
QZ_EquationType* EquationRecord::EquationWithIndex(int index) const {
  return State() ? State()->WithIndex(index) : nullptr;
}
int EquationRecord::ProcedureCallCount() const {
  return State() ? static_cast<int>(State()->calls.size()) : 0;
}
QZ_ProcedureType* EquationRecord::ProcedureCall(int i) const {
  return State() && Inside(State()->calls, i) ? State()->calls[i].procedure : nullptr;
}
int EquationRecord::ProcedureCallGroup(int i) const {
  return State() && Inside(State()->calls, i) ? State()->calls[i].group : 0;
}
int EquationRecord::ConditionCount() const {
  return State() ? static_cast<int>(State()->conditions.size()) : 0;
}
// The text belongs to the record: copy it if it must outlive a change to the conditions.
const char* EquationRecord::ConditionName(int i) const {
  return State() && Inside(State()->conditions, i) ? State()->conditions[i].name.c_str() : "";
}
int EquationRecord::ConditionFirst(int i) const {
  return State() && Inside(State()->conditions, i) ? State()->conditions[i].first : 0;
}
int EquationRecord::ConditionDepth(int i) const {
  return State() && Inside(State()->conditions, i) ? State()->conditions[i].depth : 0;
}
// A bad position gives -1 here and 0 from ConditionFirst, which together read as an empty range.
int EquationRecord::ConditionLast(int i) const {
  return State() && Inside(State()->conditions, i) ? State()->conditions[i].last : -1;
}
int EquationRecord::ConditionTokenCount(int i) const {
  return State() && Inside(State()->conditions, i)
             ? static_cast<int>(State()->conditions[i].tokens.size())
             : 0;
}
// The tests run in this order because t can be checked only against the tokens of a condition
// known to exist.
Token EquationRecord::ConditionToken(int i, int t) const {
  if (!State() || !Inside(State()->conditions, i) || !Inside(State()->conditions[i].tokens, t))
    return Token{};
  return State()->conditions[i].tokens[static_cast<std::size_t>(t)];
}
int EquationRecord::ConditionalCount() const { return State() ? State()->conditionals : 0; }
int EquationRecord::PatternEntryCount() const { return State() ? State()->patternEntries : 0; }
int EquationRecord::StrayCalls() const { return State() ? State()->strayCalls : 0; }

}  // namespace zebexp
