// The host's equation side: equation groups, the equations a model registers
// with their expressions and non-zero entries, procedure equations and
// registered procedure calls, and the expression interface through which a
// model writes its expressions.
//
// A model hands its equations over in two views:
// - set-up (the model's SetUpEquations): QZ_ModelType::SetGroupLimits opens a
//   group, AddNonZero declares each variable an equation uses, and
//   SetLocalEqnCount tells the model's equation count. Procedure calls add
//   their non-zero entries with AddNonZeroCount.
// - pattern (the model's JacPattern): ResetExpressions clears what the last
//   pattern registered; AddEquation registers each equation and advances the
//   model's running counter; the expression interface (QZ_ModelExtensions)
//   takes the equation's tokens, each with the equation index (the counter
//   less one right after AddEquation). A variable or loop-index operand is
//   also a non-zero entry: the host writes it through the two pattern
//   cursors (the equation index at the row cursor; at the column cursor the
//   variable's column, its place among the distinct variables the model's
//   entries named since ResetExpressions, from 0, or -1 for a loop index)
//   and advances both. A null cursor is neither written nor moved. The
//   operands of a condition are no entries.
//
// What a model registered stays with it until the next ResetExpressions or
// its destruction, and zebexp::EquationRecord reads it. Equations belong to
// the model that registered them: it destroys them. A procedure equation
// and a registered procedure call each hold one reference to their
// procedure object.
//
// Class shapes: a model is a QZ_ModelTypeEx, a structure a QZ_StructureTypeEx,
// a port a QZ_PortTypeEx; each is its kind's host class with the expression
// interface QZ_ModelExtensions as second base.
#pragma once

#include "zebexp/api.h"
#include "zebexp/types.h"
#include "zebexp/values.h"

class QZ_ProcedureType;
class QZ_VarParam;

// Operator codes of expression tokens, one per row of zebexp/operators.def
// (the operand counts, spellings and meanings are there). A list operator
// (44 to 47) takes one operand per element of the set the statement
// iterates, then OpEndList. Code 17 is a one-operand function whose meaning
// is the host's: this host takes it as the nearest integer, halves away from
// zero (zebexp/evaluate.h).
enum EOp : int {
#define ZEBEXP_OPERATOR(NAME, CODE, ...) NAME = CODE,
#include "zebexp/operators.def"
};

namespace zebexp {
// The number of operator codes.
constexpr int kOperatorCodes = 0
#define ZEBEXP_OPERATOR(NAME, ...) +1
#include "zebexp/operators.def"
    ;
static_assert(kOperatorCodes == 31, "31 operator codes");
}  // namespace zebexp

namespace zebexp {

// One token of an expression as the host keeps it.
struct Token {
  enum Kind : int {
    kOperator,      // code: the operator code
    kInteger,       // code: the constant
    kReal,          // real: the constant
    kText,          // text: the constant
    kSpec,          // code: the specification code
    kSet,           // code: member count; text: the members, comma-separated
    kVariable,      // variable: the variable, parameter or derivative
    kIntegerIndex,  // code: the loop index's current element
    kTextIndex,     // text: the loop index's current element
  };
  Kind kind = kOperator;
  int code = 0;
  double real = 0.0;
  const char* text = "";
  QZ_VarParam* variable = nullptr;
};

struct ModelEquations;  // what one model registered; lives in the host
struct EquationBody;    // one equation's name, expression and tokens

}  // namespace zebexp

// An equation registered with a model: its name, the group and index it took,
// and its expression, either the tokens the model wrote or a procedure call.
// Registered by name (QZ_ModelType::AddEquation with a name) the host builds
// it; a procedure equation is built by the procedure's code and handed over.
class ZEBEXP_API QZ_EquationType : public IUnknown {
 public:
  // The name is copied; null reads as "".
  explicit QZ_EquationType(const char* name);
  ~QZ_EquationType() override;
  QZ_EquationType(const QZ_EquationType&) = delete;
  QZ_EquationType& operator=(const QZ_EquationType&) = delete;

  const char* Name() const;
  // The current elements of the loops it was registered in, as
  // "(\"BENZENE\")" or "(\"R1\",2)"; "" for an equation outside every loop
  // and for a procedure equation (its label tells it apart).
  const char* Element() const;
  // Where it was registered: the model, the group and the equation index;
  // null, 0 and -1 before.
  QZ_ModelType* Owner() const;
  int Group() const;
  int Index() const;

  // The expression's tokens in the order written.
  int TokenCount() const;
  zebexp::Token TokenAt(int i) const;
  // Non-zero entries: the variable and loop-index tokens.
  int EntryCount() const;

  // The procedure call that is the expression (AddProcExpression), with the
  // equation's number within the call; null and 0 for an expression of
  // tokens.
  QZ_ProcedureType* ProcedureExpression() const;
  int ProcedureEquationNumber() const;

 private:
  friend class QZ_ModelType;
  friend struct zebexp::ModelEquations;
  // The group it took, in the four bytes the root leaves.
  int m_group = 0;
  // The rest of what the host keeps of it (zebexp::EquationBody), in the
  // object's own block: an equation is one block of the heap, 48 bytes.
  alignas(void*) unsigned char m_body[32];
};

// The equation of one output element of a procedure call. It holds one
// reference to the procedure object for as long as it lives.
class ZEBEXP_API QZ_ProcedureEquationType : public QZ_EquationType {
 public:
  // procedure: the call's procedure object; number: the equation's number
  // within the call, from 1; key and flag: the call site's constants; owner:
  // the model it is made for; name: the call's equation name; index: the
  // owner's counter as the equation is made; label: "[k]" or "[k_e]". Texts
  // are copied before the constructor returns.
  QZ_ProcedureEquationType(QZ_ProcedureType* procedure, int number, int key, QZ_ModelType* owner,
                           const char* name, int index, int flag, const char* label);
  ~QZ_ProcedureEquationType() override;

  QZ_ProcedureType* Procedure() const { return m_procedure; }
  int Number() const { return m_number; }
  int Key() const { return m_key; }
  int Flag() const { return m_flag; }
  // The owner's counter when the equation was made.
  int ConstructedIndex() const { return m_constructedIndex; }
  QZ_ModelType* MadeFor() const { return m_madeFor; }
  const char* Label() const { return m_label; }

 private:
  QZ_ProcedureType* m_procedure;
  int m_number;
  int m_key;
  int m_flag;
  int m_constructedIndex;
  QZ_ModelType* m_madeFor;
  const char* m_label;
};

// The expression interface of models, structures and ports. Every operation
// takes the index of the equation it writes to (the counter less one after
// AddEquation); between AddCondExpress and EndCondExpress the tokens form the
// condition of a run-time conditional block instead. The variable and
// loop-index forms are non-zero entries, written through the cursors.
// Nothing is destroyed through this interface.
class ZEBEXP_API QZ_ModelExtensions {
 public:
  // Forgets every equation, condition and procedure call the model
  // registered; the held equations are destroyed and the procedure
  // references released.
  virtual void ResetExpressions() = 0;
  virtual void AddOp(EOp op, int index) = 0;
  virtual void AddTerm(QZ_StrSetValue& set, int index) = 0;
  virtual void AddTerm(QZ_IntSetValue& set, int index) = 0;
  virtual void AddTerm(QZ_SetValue& set, int index) = 0;
  virtual void AddTerm(QZ_SpecType spec, int index) = 0;
  virtual void AddTerm(const char* text, int index) = 0;
  virtual void AddTerm(double value, int index) = 0;
  virtual void AddTerm(int value, int index) = 0;
  virtual void AddTerm(QZ_VarParam& v, int*& rows, int*& cols, int index) = 0;
  virtual void AddTerm(QZ_IntegerSetIter& iter, int*& rows, int*& cols, int index) = 0;
  virtual void AddTerm(QZ_StringSetIter& iter, int*& rows, int*& cols, int index) = 0;
  // Opens the condition of a run-time conditional block: `first` is the
  // counter saved before its THEN branch, `depth` its nesting depth from 1.
  virtual void AddCondExpress(int first, const char* name, int depth) = 0;
  // Closes the open condition; `index` is the counter less one.
  virtual void EndCondExpress(int index) = 0;
  // Makes the procedure call the expression of equation `index`, which is
  // equation `number` of the call.
  virtual void AddProcExpression(QZ_ProcedureType* procedure, int number, int index,
                                 const char* name) = 0;

 protected:
  QZ_ModelExtensions() = default;
  QZ_ModelExtensions(const QZ_ModelExtensions&) = default;
  QZ_ModelExtensions& operator=(const QZ_ModelExtensions&) = default;
  ~QZ_ModelExtensions() = default;
};

// The expression interface's operations, declared alike in each kind.
#define ZEBEXP_MODEL_EXTENSIONS_OVERRIDES                                                      \
  void ResetExpressions() override;                                                            \
  void AddOp(EOp op, int index) override;                                                      \
  void AddTerm(QZ_StrSetValue& set, int index) override;                                       \
  void AddTerm(QZ_IntSetValue& set, int index) override;                                       \
  void AddTerm(QZ_SetValue& set, int index) override;                                          \
  void AddTerm(QZ_SpecType spec, int index) override;                                          \
  void AddTerm(const char* text, int index) override;                                          \
  void AddTerm(double value, int index) override;                                              \
  void AddTerm(int value, int index) override;                                                 \
  void AddTerm(QZ_VarParam& v, int*& rows, int*& cols, int index) override;                    \
  void AddTerm(QZ_IntegerSetIter& iter, int*& rows, int*& cols, int index) override;           \
  void AddTerm(QZ_StringSetIter& iter, int*& rows, int*& cols, int index) override;            \
  void AddCondExpress(int first, const char* name, int depth) override;                        \
  void EndCondExpress(int index) override;                                                     \
  void AddProcExpression(QZ_ProcedureType* procedure, int number, int index, const char* name) \
      override;

// A model with its expression interface.
class ZEBEXP_API QZ_ModelTypeEx : public QZ_ModelType, public QZ_ModelExtensions {
 public:
  QZ_ModelTypeEx();
  ~QZ_ModelTypeEx() override;
  QZ_ModelTypeEx& operator=(const QZ_ModelTypeEx& other) {
    QZ_ModelType::operator=(other);
    return *this;
  }
  ZEBEXP_MODEL_EXTENSIONS_OVERRIDES
  // Registers a procedure call for `group`, after its equations; null for a
  // call without output elements. A call holds one reference.
  void AddProcCall(QZ_ProcedureType* procedure, int group);
};

// A structure with its expression interface.
class ZEBEXP_API QZ_StructureTypeEx : public QZ_StructureType, public QZ_ModelExtensions {
 public:
  QZ_StructureTypeEx();
  ~QZ_StructureTypeEx() override;
  QZ_StructureTypeEx& operator=(const QZ_StructureTypeEx& other) {
    QZ_StructureType::operator=(other);
    return *this;
  }
  ZEBEXP_MODEL_EXTENSIONS_OVERRIDES
  void AddProcCall(QZ_ProcedureType* procedure, int group);
};

// A port with its expression interface.
class ZEBEXP_API QZ_PortTypeEx : public QZ_PortType, public QZ_ModelExtensions {
 public:
  QZ_PortTypeEx();
  ~QZ_PortTypeEx() override;
  QZ_PortTypeEx& operator=(const QZ_PortTypeEx& other) {
    QZ_PortType::operator=(other);
    return *this;
  }
  ZEBEXP_MODEL_EXTENSIONS_OVERRIDES
};

#undef ZEBEXP_MODEL_EXTENSIONS_OVERRIDES

namespace zebexp {

// What a model has registered with the host so far, read as it stands at
// each call. Pointers it gives stay valid until the model registers more or
// forgets what it registered.
class ZEBEXP_API EquationRecord {
 public:
  explicit EquationRecord(const QZ_ModelType& model) : m_model(&model) {}

  // --- set-up view ---------------------------------------------------------------
  // The group SetGroupLimits made current last (0: none), and every
  // SetGroupLimits in order.
  int CurrentGroup() const;
  int GroupsOpened() const;
  int GroupOpened(int i) const;
  // AddNonZero calls in order: the variable (null for a loop index), the
  // current group then, and for a loop index its current element.
  int NonZeroCalls() const;
  QZ_VarParam* NonZeroVariable(int i) const;
  int NonZeroGroup(int i) const;
  int NonZeroIndexValue(int i) const;
  // The model's non-zero count: one per AddNonZero, plus every
  // AddNonZeroCount.
  int NonZeroCount() const;
  // The last SetLocalEqnCount (-1: none).
  int LocalEqnCount() const;

  // --- pattern view ----------------------------------------------------------------
  int EquationCount() const;
  QZ_EquationType* Equation(int i) const;  // null outside
  // The equation that registered last with this index; null when none did.
  QZ_EquationType* EquationWithIndex(int index) const;
  int ProcedureCallCount() const;
  QZ_ProcedureType* ProcedureCall(int i) const;  // null outside, or a null call
  int ProcedureCallGroup(int i) const;
  // Run-time conditional blocks: each condition's name, first index,
  // depth, tokens and closing index (-1 while open); AddConditional calls.
  int ConditionCount() const;
  const char* ConditionName(int i) const;
  int ConditionFirst(int i) const;
  int ConditionDepth(int i) const;
  int ConditionLast(int i) const;
  int ConditionTokenCount(int i) const;
  Token ConditionToken(int i, int t) const;
  int ConditionalCount() const;
  // Entries written through the pattern cursors, and the operations that
  // named no equation (an index without an equation) or broke the order of
  // the calls; each is also in the call log.
  int PatternEntryCount() const;
  int StrayCalls() const;

 private:
  const ModelEquations* State() const;
  const QZ_ModelType* m_model;
};

}  // namespace zebexp
