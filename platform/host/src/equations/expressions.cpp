// The expression interface of the three kinds of model: the tokens of the
// equations and conditions, the procedure expressions and calls.
#include <string>
#include <utility>

#include "equation_state.h"
#include "equations/call_log.h"
#include "registry.h"
#include "zebexp/equations.h"
#include "zebexp/log.h"
#include "zebexp/procedures.h"
#include "zebexp/vars.h"

using zebexp::CallLog;
using zebexp::EquationLog;
using zebexp::Token;
using zebexp::detail::Describe;
using zebexp::detail::Intern;

namespace zebexp {

// Turns the AddOp, AddTerm, condition and procedure calls of the model classes into tokens and
// records in the model's ModelEquations. The members that the macro at the end defines pass
// EquationState() to the static helpers in Expressions, which build a Token and hand it to
// AddToken or, for an operand that is also a matrix entry, to AddEntry. Both find the token list
// through Target and store into the record's shared tokenPool. Conditions and procedure calls also
// append to patternEvents, which keeps their order relative to the equations. The equation with
// the given index must be registered before a procedure expression can be attached to it.
template <class MakeText>
ZEBEXP_INLINE void ModelEquations::AddToken(const QZ_ModelType& self, const Token& token, int index,
                                            const char* op, MakeText&& text) {
  // The view and the change mark are set before the target is looked up, so even a call that finds
  // no target moves the record to its pattern view and counts as a change.
  view = View::kPattern;
  Changed();
  EquationBody* equation = nullptr;
  TokenList* tokens = Target(self, index, &equation, op);
  if (tokens == nullptr) return;
  tokens->push_back(token, tokenPool);
  CallLog& log = EquationLog();
  // The text is built in a lambda that runs only while the log is enabled, so registering a
  // pattern with the log off makes no strings for it.
  if (log.Enabled())
    log.Record(op, &self, nullptr, [&] { return text() + " index=" + std::to_string(index); });
}

// An operand that is also a non-zero entry: in an equation (never in a
// condition), written through the cursors. A variable's column is its
// place among the distinct variables of the entries; a loop index has -1.
template <class MakeText>
ZEBEXP_INLINE void ModelEquations::AddEntry(const QZ_ModelType& self, const Token& token,
                                            int*& rows, int*& cols, int index, const char* op,
                                            MakeText&& text) {
  view = View::kPattern;
  Changed();
  EquationBody* equation = nullptr;
  // Target leaves equation null when the tokens belong to a condition; everything below that
  // counts or writes an entry depends on that.
  TokenList* tokens = Target(self, index, &equation, op);
  if (tokens == nullptr) return;
  // The token is stored before its column is asked for. If the columns were trimmed,
  // FindOrAddColumn reads them again from the equations' tokens, and this token is then already
  // among them.
  tokens->push_back(token, tokenPool);
  int column = -1;
  if (equation != nullptr) {
    // The same variable gets the same column each time, but repeated operands are not merged. With
    // index 4 and the operands a, b, a in a fresh pattern, the rows written are 4, 4, 4, the
    // columns 0, 1, 0, and patternEntries grows by 3.
    if (token.variable != nullptr) column = ColumnOf(*token.variable);
    ++patternEntries;
    // The cursors are references to the caller's pointers, so the caller sees them advance by one
    // per entry. Either may be null and is then skipped, while patternEntries still counts;
    // nothing here checks the room behind them, which the caller must provide.
    if (rows != nullptr) *rows++ = index;
    if (cols != nullptr) *cols++ = column;
  }
  CallLog& log = EquationLog();
  if (log.Enabled())
    log.Record(op, &self, token.variable, [&] {
      return text() + " index=" + std::to_string(index) +
             (equation != nullptr ? " column=" + std::to_string(column) : "");
    });
}

namespace {

// Joins the elements with commas and without braces: the integers 3 and 5 give "3,5", and an empty
// set gives an empty string.
std::string SetText(const YWValue& set) {
  std::string text;
  const bool texts = (set.ValueType() & 5) != 0;  // a set of texts has bit 0 or bit 2
  for (int i = 0, n = set.SetSize(); i < n; ++i) {
    if (i != 0) text += ",";
    text += texts ? std::string(set.String(i)) : std::to_string(set.Integer(i));
  }
  return text;
}

Token Operator(int code) {
  Token t;
  t.kind = Token::kOperator;
  t.code = code;
  return t;
}

// Keeps the text pointer as given, so it must outlive the token: callers pass an interned string
// or a literal. The variable member stays at its default, and AddEntry relies on that being null
// to give a loop index the column -1.
Token Constant(Token::Kind kind, int code, double real, const char* text) {
  Token t;
  t.kind = kind;
  t.code = code;
  t.real = real;
  t.text = text;
  return t;
}

}  // namespace

// --- the expression interface, once for the three kinds ---------------------------

namespace {

// Holds no state: each helper gets the model, used for logging and stray calls, and the model's
// own record, never a shared one, because EquationState() replaces a shared record first.
struct Expressions {
  ZEBEXP_INLINE static void AddOp(QZ_ModelType& self, ModelEquations& st, EOp op, int index) {
    st.AddToken(self, Operator(op), index, "AddOp",
                [&] { return "op=" + std::to_string(static_cast<int>(op)); });
  }
  static void AddSet(QZ_ModelType& self, ModelEquations& st, const YWValue& set, int index) {
    // The text is needed even with the log off, because it is how the token keeps the elements.
    // The set itself is not referred to afterwards; a set of 3 and 5 becomes code 2 with text
    // "3,5".
    const std::string text = SetText(set);
    st.AddToken(self, Constant(Token::kSet, set.SetSize(), 0.0, Intern(text.c_str())), index,
                "AddTerm", [&] { return "set={" + text + "}"; });
  }
  static void AddSpec(QZ_ModelType& self, ModelEquations& st, QZ_SpecType spec, int index) {
    st.AddToken(self, Constant(Token::kSpec, spec, 0.0, ""), index, "AddTerm",
                [&] { return "spec=" + std::to_string(static_cast<int>(spec)); });
  }
  static void AddText(QZ_ModelType& self, ModelEquations& st, const char* text, int index) {
    // Interned first, so that the token and the log text use the kept string and not the caller's
    // buffer.
    const char* kept = Intern(text);
    st.AddToken(self, Constant(Token::kText, 0, 0.0, kept), index, "AddTerm",
                [&] { return std::string("text=\"") + kept + "\""; });
  }
  ZEBEXP_INLINE static void AddReal(QZ_ModelType& self, ModelEquations& st, double value,
                                    int index) {
    // The token keeps the full double; only the log text is rounded to six decimals, so 1e-9 is
    // logged as 0.000000.
    st.AddToken(self, Constant(Token::kReal, 0, value, ""), index, "AddTerm",
                [&] { return "real=" + std::to_string(value); });
  }
  ZEBEXP_INLINE static void AddInteger(QZ_ModelType& self, ModelEquations& st, int value,
                                       int index) {
    // The value travels in the code member and real stays 0.0; the kind tells a reader which of
    // the two to use.
    st.AddToken(self, Constant(Token::kInteger, value, 0.0, ""), index, "AddTerm",
                [&] { return "integer=" + std::to_string(value); });
  }
  ZEBEXP_INLINE static void AddVariable(QZ_ModelType& self, ModelEquations& st, QZ_VarParam& v,
                                        int*& rows, int*& cols, int index) {
    Token t;
    t.kind = Token::kVariable;
    // The token holds the variable's address and not its present value. Columns are told apart by
    // that address too, so the variable must stay in place while the record refers to it.
    t.variable = &v;
    st.AddEntry(self, t, rows, cols, index, "AddTerm",
                [&] { return "variable=" + Describe(&v, v.Name()); });
  }
  static void AddIndex(QZ_ModelType& self, ModelEquations& st, QZ_IntegerSetIter& iter, int*& rows,
                       int*& cols, int index) {
    // The loop's current value is read now and stored, so moving the iterator later does not alter
    // the token. An iterator with nothing left gives 0.
    const int value = iter.More() ? iter.Current() : 0;
    st.AddEntry(self, Constant(Token::kIntegerIndex, value, 0.0, ""), rows, cols, index, "AddTerm",
                [&] { return "loop index=" + std::to_string(value); });
  }
  static void AddIndex(QZ_ModelType& self, ModelEquations& st, QZ_StringSetIter& iter, int*& rows,
                       int*& cols, int index) {
    // As for the integer loop, but an exhausted iterator gives an empty text, and interning keeps
    // the pointer valid once the iterator moves on.
    const char* value = Intern(iter.More() ? iter.Current() : "");
    st.AddEntry(self, Constant(Token::kTextIndex, 0, 0.0, value), rows, cols, index, "AddTerm",
                [&] { return std::string("loop index=") + value; });
  }
  static void AddCondExpress(QZ_ModelType& self, ModelEquations& st, int first, const char* name,
                             int depth) {
    // A condition left open is only noted as stray: the new one is still added and becomes the one
    // that EndCondExpress closes, while the earlier one's last stays unset by it.
    if (st.conditionOpen) st.Stray(self, "AddCondExpress", "the previous condition was not closed");
    ModelEquations::Condition c;
    c.name = name != nullptr ? name : "";
    c.first = first;
    c.depth = depth;
    // Added before conditionOpen is set, so an open flag means that conditions.back() exists,
    // which EndCondExpress relies on.
    st.conditions.push_back(std::move(c));
    st.Changed();
    st.conditionOpen = true;
    st.view = ModelEquations::View::kPattern;
    // The event holds the condition's place in its own list, so the first condition is 0.
    // Equations, calls and conditions are in separate lists, and only these events tell how they
    // were interleaved.
    st.patternEvents.push_back(
        {PatternEvent::kCondition, static_cast<int>(st.conditions.size()) - 1});
    EquationLog().Record("AddCondExpress", &self, nullptr, [&] {
      return st.conditions.back().name + " first=" + std::to_string(first) +
             " depth=" + std::to_string(depth);
    });
  }
  static void EndCondExpress(QZ_ModelType& self, ModelEquations& st, int index) {
    // Without this check, back() could be called on an empty list, or a condition already closed
    // could have its last overwritten.
    if (!st.conditionOpen) {
      st.Stray(self, "EndCondExpress", "no open condition");
      return;
    }
    st.conditions.back().last = index;
    st.conditionOpen = false;
    st.Changed();
    EquationLog().Record("EndCondExpress", &self, nullptr,
                         [&] { return "index=" + std::to_string(index); });
  }
  static void AddProcExpression(QZ_ModelType& self, ModelEquations& st, QZ_ProcedureType* procedure,
                                int number, int index, const char* name) {
    // The equation is looked up by its index, so it must be registered already. A missing equation
    // or a null procedure is recorded as stray and changes no expression.
    QZ_EquationType* e = st.WithIndex(index);
    if (e == nullptr || procedure == nullptr) {
      st.Stray(self, "AddProcExpression",
               e == nullptr ? "no equation with index " + std::to_string(index) : "no procedure");
      return;
    }
    // A second expression for the same equation takes the place of the first. Unlike AddProcCall,
    // this takes no reference on the procedure, and ForgetPattern releases none for it. The name
    // goes to the log only.
    st.SetExpression(*e, procedure, number);
    st.Changed();
    EquationLog().Record("AddProcExpression", &self, procedure, [&] {
      return std::string(name != nullptr ? name : "") + " number=" + std::to_string(number) +
             " index=" + std::to_string(index);
    });
  }
  static void AddProcCall(QZ_ModelType& self, ModelEquations& st, QZ_ProcedureType* procedure,
                          int group) {
    // A null procedure is recorded as well and keeps its place among the events.
    st.calls.push_back({procedure, group});
    st.Changed();
    st.view = ModelEquations::View::kPattern;
    st.patternEvents.push_back({PatternEvent::kCall, static_cast<int>(st.calls.size()) - 1});
    // One reference for each recorded call, so a procedure called twice is held twice;
    // ForgetPattern gives them back, with the same null test.
    if (procedure != nullptr) procedure->AddRef();
    EquationLog().Record("AddProcCall", &self, procedure,
                         [&] { return "group=" + std::to_string(group); });
  }
};

}  // namespace

}  // namespace zebexp

using zebexp::Expressions;

// --- the three kinds ---------------------------------------------------------------

#define ZEBEXP_DEFINE_MODEL_EXTENSIONS(CLASS)                                                     \
  void CLASS::ResetExpressions() { ResetEquationPattern(); }                                      \
  void CLASS::AddOp(EOp op, int index) { Expressions::AddOp(*this, EquationState(), op, index); } \
  void CLASS::AddTerm(QZ_StrSetValue& set, int index) {                                           \
    Expressions::AddSet(*this, EquationState(), set, index);                                      \
  }                                                                                               \
  void CLASS::AddTerm(QZ_IntSetValue& set, int index) {                                           \
    Expressions::AddSet(*this, EquationState(), set, index);                                      \
  }                                                                                               \
  void CLASS::AddTerm(QZ_SetValue& set, int index) {                                              \
    Expressions::AddSet(*this, EquationState(), set, index);                                      \
  }                                                                                               \
  void CLASS::AddTerm(QZ_SpecType spec, int index) {                                              \
    Expressions::AddSpec(*this, EquationState(), spec, index);                                    \
  }                                                                                               \
  void CLASS::AddTerm(const char* text, int index) {                                              \
    Expressions::AddText(*this, EquationState(), text, index);                                    \
  }                                                                                               \
  void CLASS::AddTerm(double value, int index) {                                                  \
    Expressions::AddReal(*this, EquationState(), value, index);                                   \
  }                                                                                               \
  void CLASS::AddTerm(int value, int index) {                                                     \
    Expressions::AddInteger(*this, EquationState(), value, index);                                \
  }                                                                                               \
  void CLASS::AddTerm(QZ_VarParam& v, int*& rows, int*& cols, int index) {                        \
    Expressions::AddVariable(*this, EquationState(), v, rows, cols, index);                       \
  }                                                                                               \
  void CLASS::AddTerm(QZ_IntegerSetIter& iter, int*& rows, int*& cols, int index) {               \
    Expressions::AddIndex(*this, EquationState(), iter, rows, cols, index);                       \
  }                                                                                               \
  void CLASS::AddTerm(QZ_StringSetIter& iter, int*& rows, int*& cols, int index) {                \
    Expressions::AddIndex(*this, EquationState(), iter, rows, cols, index);                       \
  }                                                                                               \
  void CLASS::AddCondExpress(int first, const char* name, int depth) {                            \
    Expressions::AddCondExpress(*this, EquationState(), first, name, depth);                      \
  }                                                                                               \
  void CLASS::EndCondExpress(int index) {                                                         \
    Expressions::EndCondExpress(*this, EquationState(), index);                                   \
  }                                                                                               \
  void CLASS::AddProcExpression(QZ_ProcedureType* procedure, int number, int index,               \
                                const char* name) {                                               \
    Expressions::AddProcExpression(*this, EquationState(), procedure, number, index, name);       \
  }

QZ_ModelTypeEx::QZ_ModelTypeEx() = default;
QZ_ModelTypeEx::~QZ_ModelTypeEx() = default;
// The three set overloads all end in AddSet, where SetText picks the element type from the value
// itself. ResetExpressions alone does not ask for EquationState(), so a model without a record of
// its own can stay on a shared one until it registers something.
ZEBEXP_DEFINE_MODEL_EXTENSIONS(QZ_ModelTypeEx)
void QZ_ModelTypeEx::AddProcCall(QZ_ProcedureType* procedure, int group) {
  Expressions::AddProcCall(*this, EquationState(), procedure, group);
}

QZ_StructureTypeEx::QZ_StructureTypeEx() = default;
QZ_StructureTypeEx::~QZ_StructureTypeEx() = default;
ZEBEXP_DEFINE_MODEL_EXTENSIONS(QZ_StructureTypeEx)
void QZ_StructureTypeEx::AddProcCall(QZ_ProcedureType* procedure, int group) {
  Expressions::AddProcCall(*this, EquationState(), procedure, group);
}

QZ_PortTypeEx::QZ_PortTypeEx() = default;
QZ_PortTypeEx::~QZ_PortTypeEx() = default;
// The port kind gets only the macro's members; AddProcCall stays outside the macro because just
// the model and structure kinds define it here.
ZEBEXP_DEFINE_MODEL_EXTENSIONS(QZ_PortTypeEx)

#undef ZEBEXP_DEFINE_MODEL_EXTENSIONS
