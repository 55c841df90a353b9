// The equation walk: a type's equation section written once, as statements
// in source order, and run in both of the host's views.
//
//   void QZ_WORKSTREAM::Equations(qz::EquationWalk& eq) {
//     using namespace qz::expr;
//     eq.Equation(1, 1, Equals(W, IN_WS.W));        // "QZ_Eqn1" in group base + 1
//     ...
//   }
//
// The kit's SetUpEquations runs the walk with the set-up sink: each equation
// instance opens its group (SetGroupLimits(base + g)), adds one to the
// running count and declares its variable and loop-index operands in token
// order (AddNonZero). The kit's JacPattern runs the same walk with the
// pattern sink: AddEquation(name, counter, base + g), then the tokens with
// the index counter - 1. Since both views come from the one walk they cannot
// drift apart.
//
// What the walk gives a type:
//   Equation(n, g, residual)      an unlabelled statement: "QZ_Eqn<n>", n the
//                                 statement's number in source order
//   Equation("label", g, ...)     a labelled statement
//   If(n, condition, then, else)  a run-time conditional block "QZ_If<n>": both
//                                 branches register, the host chooses; then
//                                 and else are callables that walk their
//                                 statements (nested blocks included)
//   Call<Proc>(model, n, g, key, flag, args, ctor...)
//                                 a procedure call: the set-up half (counts,
//                                 with the set-up owner) or the pattern half
//                                 (the adapter's equations and the call); args
//                                 binds the arguments (procedure_call_site.h),
//                                 ctor are the declaration's constructor
//                                 arguments after the set-up flag
// Tests of parameters and options are plain ifs and loops are plain loops in
// the walk: they register nothing. What a test or a loop reads (an option's
// text, a set, a loop's current element) the walk reads through its view,
// eq.Read(...): the set-up view through the host's v, the pattern view
// through fv, as the host expects of each (a logical, a variable's SPEC,
// ISCONNECTED and ISMATCHED alike). A walk cannot tell which view runs it:
// every statement reaches the sink through the same operations (a
// procedure call as a ProcedureRequest, procedure_call_site.h). A statement instance whose
// expression is missing (a checked look-up found no element, expression.h) is skipped in both
// views, as is a block whose condition is missing.
#pragma once

#include "base/expression.h"
#include "frame/procedure_call_site.h"
#include "zebexp/equations.h"

class QZ_COMPONENTLISTNAME;
class QZ_LOGICALPARAMETER;
class QZ_LogicalVarParamProp;
class QZ_STRINGPARAMETER;
class QZ_Set;
class QZ_SpecVarParamProp;

namespace qz {

// One view of a walk: the model it registers with, the group base and the
// running count (set-up) or counter (pattern). A walk reaches its sink
// through these operations only, so a further view (a list of the
// statements, a check of their numbering) is one more sink and no change
// to the walk or to any type.
class EquationSink {
 public:
  virtual ~EquationSink();
  EquationSink(const EquationSink&) = delete;
  EquationSink& operator=(const EquationSink&) = delete;

  QZ_ModelType& Model() const { return m_model; }
  int GroupBase() const { return m_groupBase; }
  int& Counter() const { return m_counter; }

  virtual void Equation(const char* name, int group, const expr::Expr& residual) = 0;
  // Closes one branch of a run-time block.
  virtual void CloseBranch() = 0;
  // The condition of a run-time block whose THEN branch was just closed.
  virtual void Condition(int saved, const char* name, int depth, const expr::Expr& condition) = 0;
  // A procedure call in group GroupBase() + request.Group().
  virtual void ProcedureCall(const ProcedureRequest& request) = 0;

  // The view's reading of an option's text, a logical's value, a set's or
  // a component list's members, a loop's current element and a variable's
  // specification or logical attribute (ISCONNECTED, ISMATCHED): through
  // the host's v, as set-up reads; the pattern view reads through fv.
  virtual const char* Read(const QZ_STRINGPARAMETER& option) const;
  virtual bool Read(const QZ_LOGICALPARAMETER& logical) const;
  virtual const QZ_SetValue& Read(const QZ_Set& set) const;
  virtual const QZ_SetValue& Read(const QZ_COMPONENTLISTNAME& list) const;
  virtual const char* Read(const QZ_StringSetIter& loop) const;
  virtual QZ_SpecType Read(const QZ_SpecVarParamProp& spec) const;
  virtual bool Read(const QZ_LogicalVarParamProp& attribute) const;

 protected:
  EquationSink(QZ_ModelType& model, int groupBase, int& counter)
      : m_model(model), m_groupBase(groupBase), m_counter(counter) {}

  QZ_ModelType& m_model;
  int m_groupBase;
  int& m_counter;
};

// The set-up view. `container` is the holder's container field: procedure
// calls name it as their owner when it is a model.
class SetUpSink : public EquationSink {
 public:
  SetUpSink(QZ_ModelType& model, QZ_Container* container, int groupBase, int& count);
  ~SetUpSink() override;
  void Equation(const char* name, int group, const expr::Expr& residual) override;
  void CloseBranch() override;
  void Condition(int saved, const char* name, int depth, const expr::Expr& condition) override;
  // Counts the call with the set-up owner (SetUpOwner).
  void ProcedureCall(const ProcedureRequest& request) override;

 private:
  QZ_Container* m_container;
};

// The pattern view, on the model's own expression interface.
class PatternSink : public EquationSink {
 public:
  PatternSink(QZ_ModelType& model, QZ_ModelExtensions& expressions, int groupBase, int& counter,
              int*& rows, int*& cols);
  ~PatternSink() override;
  void Equation(const char* name, int group, const expr::Expr& residual) override;
  void CloseBranch() override;
  void Condition(int saved, const char* name, int depth, const expr::Expr& condition) override;
  // Registers the adapter's equations and the call at the host's cursors.
  void ProcedureCall(const ProcedureRequest& request) override;
  // Through fv.
  const char* Read(const QZ_STRINGPARAMETER& option) const override;
  bool Read(const QZ_LOGICALPARAMETER& logical) const override;
  const QZ_SetValue& Read(const QZ_Set& set) const override;
  const QZ_SetValue& Read(const QZ_COMPONENTLISTNAME& list) const override;
  const char* Read(const QZ_StringSetIter& loop) const override;
  QZ_SpecType Read(const QZ_SpecVarParamProp& spec) const override;
  bool Read(const QZ_LogicalVarParamProp& attribute) const override;

 private:
  void Emit(const expr::Expr& e, int index);
  QZ_ModelExtensions& m_expressions;
  int*& m_rows;  // the host's cursors
  int*& m_cols;
};

// "QZ_Eqn<n>" and "QZ_If<n>" in a buffer of the caller's.
struct StatementName {
  char text[32];
  StatementName(const char* prefix, int number);
};

class EquationWalk {
 public:
  explicit EquationWalk(EquationSink& sink) : m_sink(sink) {}
  EquationWalk(const EquationWalk&) = delete;
  EquationWalk& operator=(const EquationWalk&) = delete;

  // The nesting depth of the run-time block being walked; 0 outside.
  int Depth() const { return m_depth; }

  // What the view reads (EquationSink::Read).
  const char* Read(const QZ_STRINGPARAMETER& option) const { return m_sink.Read(option); }
  bool Read(const QZ_LOGICALPARAMETER& logical) const { return m_sink.Read(logical); }
  const QZ_SetValue& Read(const QZ_Set& set) const { return m_sink.Read(set); }
  const QZ_SetValue& Read(const QZ_COMPONENTLISTNAME& list) const { return m_sink.Read(list); }
  const char* Read(const QZ_StringSetIter& loop) const { return m_sink.Read(loop); }
  QZ_SpecType Read(const QZ_SpecVarParamProp& spec) const { return m_sink.Read(spec); }
  bool Read(const QZ_LogicalVarParamProp& attribute) const { return m_sink.Read(attribute); }

  void Equation(int number, int group, const expr::Expr& residual);
  void Equation(const char* label, int group, const expr::Expr& residual);

  template <class Then, class Else>
  void If(int number, const expr::Expr& condition, Then&& then, Else&& otherwise) {
    if (condition.missing()) return;
    const int saved = m_sink.Counter();
    ++m_depth;
    then();
    m_sink.CloseBranch();
    const StatementName name("QZ_If", number);
    m_sink.Condition(saved, name.text, m_depth, condition);
    m_sink.Counter() = saved;  // the ELSE equations take the THEN equations' indices
    otherwise();
    m_sink.CloseBranch();
    --m_depth;
  }

  template <class Proc, class Pass, class... Ctor>
  void Call(QZ_ModelTypeEx& model, int number, int group, int key, int flag, const Pass& args,
            Ctor... ctor) {
    const StatementName name("QZ_Eqn", number);
    Call<Proc>(model, name.text, group, key, flag, args, ctor...);
  }

  template <class Proc, class Pass, class... Ctor>
  void Call(QZ_ModelTypeEx& model, const char* label, int group, int key, int flag,
            const Pass& args, Ctor... ctor) {
    const std::tuple<Ctor...> arguments(ctor...);
    m_sink.ProcedureCall(
        ProcedureRequest::For<Proc>(model, label, group, key, flag, ArgumentPass(args), arguments));
  }

 private:
  EquationSink& m_sink;
  int m_depth = 0;
};

}  // namespace qz
