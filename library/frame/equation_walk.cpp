// The two views of an equation walk (equation_walk.h).

#include "frame/equation_walk.h"

#include <cstdio>

#include "zebexp/values.h"
#include "zebexp/vars.h"

namespace qz {

using expr::Expr;
using expr::Term;

StatementName::StatementName(const char* prefix, int number) {
  // An int prints in at most 11 characters, so "QZ_Eqn" plus a number needs 17 and the terminator,
  // well inside the 32 bytes. A longer prefix would be cut, not overrun.
  std::snprintf(text, sizeof text, "%s%d", prefix, number);
}

EquationSink::~EquationSink() = default;

const char* EquationSink::Read(const QZ_STRINGPARAMETER& option) const { return option.v(); }
bool EquationSink::Read(const QZ_LOGICALPARAMETER& logical) const { return logical.v(); }
const QZ_SetValue& EquationSink::Read(const QZ_Set& set) const { return set.v(); }
const QZ_SetValue& EquationSink::Read(const QZ_COMPONENTLISTNAME& list) const { return list.v(); }
const char* EquationSink::Read(const QZ_StringSetIter& loop) const { return loop.v(); }
QZ_SpecType EquationSink::Read(const QZ_SpecVarParamProp& spec) const { return spec.v(); }
bool EquationSink::Read(const QZ_LogicalVarParamProp& attribute) const { return attribute.v(); }

// --- set-up ------------------------------------------------------------------------

SetUpSink::SetUpSink(QZ_ModelType& model, QZ_Container* container, int groupBase, int& count)
    : EquationSink(model, groupBase, count), m_container(container) {}
SetUpSink::~SetUpSink() = default;

void SetUpSink::Equation(const char*, int group, const Expr& residual) {
  // Groups in a walk are relative to the model: with base 10, a statement in group 2 opens group
  // 12.
  m_model.SetGroupLimits(m_groupBase + group);
  ++m_counter;
  for (int i = 0; i < residual.size(); ++i) {
    const Term& t = residual[i];
    switch (t.kind) {
      case Term::kVariable:
        // Nothing is merged here: a variable that occurs twice in the residual is declared twice.
        m_model.AddNonZero(*t.variable);
        break;
      case Term::kIntegerIndex: {
        // The term carries only the index value, so a one-element set is built (code 3 gives 3 to
        // 3) and an iterator over it stands in for the loop's element. Set and iterator live only
        // for this case.
        const QZ_IntSetValue element(t.code, t.code);
        QZ_IntegerSetIter at(element);
        m_model.AddNonZero(at);
        break;
      }
      case Term::kTextIndex: {
        QZ_StrSetValue element;
        element.Add(t.text);
        QZ_StringSetIter at(element);
        m_model.AddNonZero(at);
        break;
      }
      // Operators, constants, sets and specifications declare no non-zero.
      default:
        break;
    }
  }
}

// Runs twice per block, after THEN and after ELSE. The walk puts the count back in between, so two
// equations in each branch take a count of 5 to 7, not 9.
void SetUpSink::CloseBranch() { m_model.AddConditional(); }

// The set-up view registers no condition.
void SetUpSink::Condition(int, const char*, int, const Expr&) {}

void SetUpSink::ProcedureCall(const ProcedureRequest& request) {
  // The result can be dropped because CountCall has already added a positive entry count to the
  // calling model, even when the owner named here is its container.
  request.Count(SetUpOwner(request.Model(), m_container), m_groupBase + request.Group(), m_counter);
}

// --- pattern -------------------------------------------------------------------------

PatternSink::PatternSink(QZ_ModelType& model, QZ_ModelExtensions& expressions, int groupBase,
                         int& counter, int*& rows, int*& cols)
    : EquationSink(model, groupBase, counter),
      m_expressions(expressions),
      m_rows(rows),
      m_cols(cols) {}
PatternSink::~PatternSink() = default;

void PatternSink::Emit(const Expr& e, int index) {
  // Aliases of the host's cursors, not copies, so a change made through them reaches the host.
  int*& rows = m_rows;
  int*& cols = m_cols;
  for (int i = 0; i < e.size(); ++i) {
    const Term& t = e[i];
    switch (t.kind) {
      case Term::kOperator:
        m_expressions.AddOp(static_cast<EOp>(t.code), index);
        break;
      case Term::kInteger:
        m_expressions.AddTerm(t.code, index);
        break;
      case Term::kReal:
        m_expressions.AddTerm(t.real, index);
        break;
      case Term::kText:
        m_expressions.AddTerm(t.text, index);
        break;
      case Term::kVariable:
        // Variables and the two index kinds are the terms that take the cursors, and the same
        // three for which SetUpSink calls AddNonZero. Change both switches together, or the
        // declared non-zeros and the pattern disagree.
        m_expressions.AddTerm(*t.variable, rows, cols, index);
        break;
      case Term::kIntegerIndex: {
        const QZ_IntSetValue element(t.code, t.code);
        QZ_IntegerSetIter at(element);
        m_expressions.AddTerm(at, rows, cols, index);
        break;
      }
      case Term::kTextIndex: {
        QZ_StrSetValue element;
        element.Add(t.text);
        QZ_StringSetIter at(element);
        m_expressions.AddTerm(at, rows, cols, index);
        break;
      }
      case Term::kSet:
        m_expressions.AddTerm(*t.set, index);
        break;
      case Term::kSpec:
        m_expressions.AddTerm(static_cast<QZ_SpecType>(t.code), index);
        break;
    }
  }
}

void PatternSink::Equation(const char* name, int group, const Expr& residual) {
  m_model.AddEquation(name, m_counter, m_groupBase + group);
  // The index is worked out after AddEquation returns: a counter then at 8 files the tokens under
  // 7.
  Emit(residual, m_counter - 1);
}

void PatternSink::CloseBranch() { m_model.AddConditional(); }

void PatternSink::Condition(int saved, const char* name, int depth, const Expr& condition) {
  // The walk calls this before it puts the counter back to saved, so the condition's tokens go
  // under the counter as the THEN branch left it: at 7, under index 6. The Add and End calls must
  // bracket them.
  m_expressions.AddCondExpress(saved, name, depth);
  Emit(condition, m_counter - 1);
  m_expressions.EndCondExpress(m_counter - 1);
}

void PatternSink::ProcedureCall(const ProcedureRequest& request) {
  request.Register(m_groupBase + request.Group(), m_rows, m_cols, m_counter);
}

// One override for each Read of the base. An overload left out here would still compile and read
// through v in the pattern view.
const char* PatternSink::Read(const QZ_STRINGPARAMETER& option) const { return option.fv(); }
bool PatternSink::Read(const QZ_LOGICALPARAMETER& logical) const { return logical.fv(); }
const QZ_SetValue& PatternSink::Read(const QZ_Set& set) const { return set.fv(); }
const QZ_SetValue& PatternSink::Read(const QZ_COMPONENTLISTNAME& list) const { return list.fv(); }
const char* PatternSink::Read(const QZ_StringSetIter& loop) const { return loop.fv(); }
QZ_SpecType PatternSink::Read(const QZ_SpecVarParamProp& spec) const { return spec.fv(); }
bool PatternSink::Read(const QZ_LogicalVarParamProp& attribute) const { return attribute.fv(); }

// --- the walk ------------------------------------------------------------------------

void EquationWalk::Equation(int number, int group, const Expr& residual) {
  // Tested before the sink is reached, so a skipped statement opens no group and leaves the
  // counter alone in either view.
  if (residual.missing()) return;
  // The text sits in this local buffer, so the pointer handed to the sink holds only until the
  // call returns.
  const StatementName name("QZ_Eqn", number);
  m_sink.Equation(name.text, group, residual);
}

void EquationWalk::Equation(const char* label, int group, const Expr& residual) {
  if (residual.missing()) return;
  m_sink.Equation(label, group, residual);
}

}  // namespace qz
