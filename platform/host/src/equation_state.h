// What the host keeps of a model's equations, shared by the equation
// operations (equations.cpp and equations/), the renderer, the evaluator
// and the consistency check.
//
// Beside the lists the record reads, the host keeps each view's calls in
// the order they came, so that the two views of one walk can be laid side
// by side:
// - set-up: SetGroupLimits, AddNonZero (variable or loop index),
//   AddNonZeroCount and AddConditional;
// - pattern: AddEquation, AddConditional, AddCondExpress and AddProcCall.
// AddConditional belongs to the view the model is in: set-up from the host's
// part of SetUpEquations (or any set-up call) on, pattern from
// ResetExpressions (or any pattern call) on.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "epochs.h"
#include "equations/column_index.h"
#include "equations/lazy_list.h"
#include "equations/linkage.h"
#include "equations/setup_log.h"
#include "equations/token_store.h"
#include "zebexp/equations.h"

namespace zebexp {

// The current elements of the iterators alive on this thread, oldest first,
// as "(\"A\",1)"; "" outside every loop (values.cpp).
namespace detail {
std::string CurrentElement();
}

// An equation's name and the current elements of the loops it was
// registered in, both interned, kept once for the process like the names:
// an equation refers to the pair with one pointer. Most equations of a
// problem share their pair with equations of other models of their type.
struct EquationLabel {
  const char* name;
  const char* element;
};
// The kept pair of `name` and `element` (both interned or ""); the same
// pair gives the same copy.
ZEBEXP_LOCAL const EquationLabel* KeepLabel(const char* name, const char* element);
// The label of an equation without name and element.
inline constexpr EquationLabel kNoLabel{"", ""};

// What the host keeps of an equation beside its group: 32 bytes inside the
// equation's own block (QZ_EquationType::m_body), one for every equation of
// a problem.
struct EquationBody {
  // Where its procedure expression (AddProcExpression) is kept, in the two
  // low bits of the owner's address (a model is aligned to 8): none; the
  // procedure equation's own call under its own number (what procedure
  // code registers); or a record entry (ModelEquations::expressions) for
  // any other.
  enum Expression : std::uintptr_t { kNoExpression = 0, kOwnCall = 1, kRecorded = 2 };
  static constexpr std::uintptr_t kExpressionBits = 3;

  // Its name, and the loops' elements at its registration.
  const EquationLabel* label = &kNoLabel;
  std::uintptr_t ownerWord = 0;  // the owner's address and the expression's place
  [[no_unique_address]] TokenList tokens;
  int index = -1;

  const char* Name() const { return label->name; }
  const char* Element() const { return label->element; }
  // A new name (interned, or ""), the element kept. On failure nothing
  // changed.
  void SetName(const char* name) {
    if (name != label->name) label = KeepLabel(name, label->element);
  }
  void SetElement(const char* element) {
    if (element != label->element) label = KeepLabel(label->name, element);
  }

  QZ_ModelType* Owner() const {
    return reinterpret_cast<QZ_ModelType*>(ownerWord & ~kExpressionBits);
  }
  Expression ExpressionPlace() const {
    return static_cast<Expression>(ownerWord & kExpressionBits);
  }
  // A new owner (or none) and no expression.
  void SetOwner(QZ_ModelType* owner) { ownerWord = reinterpret_cast<std::uintptr_t>(owner); }
  void SetExpressionPlace(Expression place) { ownerWord = (ownerWord & ~kExpressionBits) | place; }

  // The non-zero entries: its variable and loop-index tokens (only entries
  // write them into an equation).
  int Entries() const {
    int n = 0;
    for (const Token t : tokens)
      n += t.kind == Token::kVariable || t.kind == Token::kIntegerIndex ||
           t.kind == Token::kTextIndex;
    return n;
  }
};
static_assert(sizeof(EquationBody) == 32 && alignof(EquationBody) == alignof(void*),
              "an equation's body in 32 bytes");
static_assert(std::is_trivially_destructible_v<EquationBody>, "a body needs no clean-up");

struct ModelEquations {
  struct NonZero {
    QZ_VarParam* variable;
    int group;
    int indexValue;
  };
  struct Call {
    QZ_ProcedureType* procedure;
    int group;
  };
  // A procedure expression that is not a procedure equation's own call.
  struct Expression {
    const QZ_EquationType* equation;
    QZ_ProcedureType* procedure;
    int number;
  };
  struct Condition {
    std::string name;
    int first = 0;
    int depth = 0;
    int last = -1;
    TokenList tokens;
  };
  enum class View : unsigned char { kNone, kSetUp, kPattern };

  // Set-up view: every call in order (the groups opened and the non-zero
  // declarations are read from them).
  int currentGroup = 0;
  int nonZeroCount = 0;
  int localEqnCount = -1;
  SetUpLog setUpEvents;

  // Pattern view. The equations and calls hold what they hold until
  // ForgetPattern.
  View view = View::kNone;
  bool conditionOpen = false;
  int conditionals = 0;
  int patternEntries = 0;
  int strayCalls = 0;
  LazyList<QZ_EquationType*> equations;
  LazyList<Call> calls;
  // The procedure expressions of the equations whose body marks them
  // kRecorded; none from procedure code, whose equations hold their own.
  LazyList<Expression> expressions;
  LazyList<Condition> conditions;
  LazyList<PatternEvent> patternEvents;
  // The distinct variables of the entries since ResetExpressions, each at
  // its column; looked up through an index once there are many.
  LazyList<const QZ_VarParam*> columns;
  ColumnIndex columnIndex;
  bool columnsTrimmed = false;  // let go by Trim: read again from the equations when needed
  // The room of the equations' and conditions' tokens.
  TokenPool tokenPool;
  // One of the host's shared records (a model's that registered nothing),
  // never changed.
  bool shared = false;
  // The pattern epoch (epochs.h) of the record's last change: a compiled
  // system holds for the model while it is not newer than the system.
  std::uint64_t changed = ++detail::g_patternEpoch;
  void Changed() { changed = ++detail::g_patternEpoch; }
  // The interned names of the equations the last pattern registered, in
  // order: a model registers the same names again, most of the time.
  LazyList<const char*> lastNames;
  // Equations the host made for names, kept from the last pattern for the
  // next one: a model registers as many again, most of the time.
  LazyList<QZ_EquationType*> spare;

  ModelEquations() = default;
  ModelEquations(const ModelEquations&) = delete;
  ModelEquations& operator=(const ModelEquations&) = delete;
  ~ModelEquations() {
    ForgetPattern();
    DropSpares();
  }
  void DropSpares() noexcept;

  static EquationBody& Body(const QZ_EquationType& e) {
    static_assert(sizeof e.m_body == sizeof(EquationBody), "the body fills its room");
    return *std::launder(reinterpret_cast<EquationBody*>(const_cast<unsigned char*>(e.m_body)));
  }
  static int& Group(QZ_EquationType& e) { return e.m_group; }
  // Makes the procedure call the equation's expression, equation `number`
  // of the call. On failure nothing changed.
  void SetExpression(QZ_EquationType& e, QZ_ProcedureType* procedure, int number);
  // The recorded expression of an equation marked kRecorded; null if none.
  const Expression* RecordedExpression(const QZ_EquationType& e) const {
    for (auto it = expressions.rbegin(); it != expressions.rend(); ++it)
      if (it->equation == &e) return &*it;
    return nullptr;
  }

  // Forgets what the last set-up declared.
  void ForgetSetUp() {
    currentGroup = 0;
    nonZeroCount = 0;
    localEqnCount = -1;
    setUpEvents.clear_keeping_room();
  }
  // The set-up calls in order.
  std::vector<SetUpEvent> SetUpEvents() const {
    std::vector<SetUpEvent> events;
    events.reserve(setUpEvents.size());
    for (std::size_t i = 0; i < setUpEvents.size(); ++i) events.push_back(setUpEvents[i].Event());
    return events;
  }
  // The ith AddNonZero call, with the group current then; false outside.
  bool NonZeroCall(int i, NonZero& call) const;
  // Every list at its size, and the columns let go until the next
  // registration needs them: what a model registered is kept long.
  void Trim();

  // Destroys the equations and releases the calls. The lists are emptied
  // first, so that nothing reads them while their objects go.
  void ForgetPattern();
  // Keeps the equations' names (lastNames) before the pattern is forgotten.
  void RememberNames() noexcept;
  // The interned name the equation registered next had the last time, when
  // it is `name`; else null.
  const char* KnownName(const char* name) const {
    const std::size_t next = equations.size();
    if (name == nullptr || next >= lastNames.size()) return nullptr;
    const char* known = lastNames[next];
    return std::strcmp(known, name) == 0 ? known : nullptr;
  }

  QZ_EquationType* WithIndex(int index) const {
    for (auto it = equations.rbegin(); it != equations.rend(); ++it)
      if (Body(**it).index == index) return *it;
    return nullptr;
  }

  // The variable's column, given to it now if it has none.
  ZEBEXP_INLINE int ColumnOf(const QZ_VarParam& v) {
    if (!columnsTrimmed && columns.size() > kLinearColumns) {
      const int found = columnIndex.Find(&v);
      if (found >= 0) return found;
    }
    return FindOrAddColumn(v);
  }
  ZEBEXP_RARE int FindOrAddColumn(const QZ_VarParam& v);
  // Up to this many columns are looked up without the index.
  static constexpr std::size_t kLinearColumns = 32;

  // Where the tokens of equation `index` go: the open condition, or the
  // equation (the last one registered, as a rule). Null (and the call
  // counted as stray) when there is neither.
  ZEBEXP_INLINE TokenList* Target(const QZ_ModelType& self, int index, EquationBody** equation,
                                  const char* op) {
    *equation = nullptr;
    if (conditionOpen) return &conditions.back().tokens;
    if (!equations.empty()) {
      EquationBody& last = Body(*equations.back());
      if (last.index == index) {
        *equation = &last;
        return &last.tokens;
      }
    }
    return EarlierTarget(self, index, equation, op);
  }
  ZEBEXP_RARE TokenList* EarlierTarget(const QZ_ModelType& self, int index, EquationBody** equation,
                                       const char* op);
  void Stray(const QZ_ModelType& self, const char* op, const std::string& why);
  // `text()` renders the arguments for the call log, only while it records.
  template <class MakeText>
  ZEBEXP_INLINE void AddToken(const QZ_ModelType& self, const Token& token, int index,
                              const char* op, MakeText&& text);
  template <class MakeText>
  ZEBEXP_INLINE void AddEntry(const QZ_ModelType& self, const Token& token, int*& rows, int*& cols,
                              int index, const char* op, MakeText&& text);
};

// The model's record; null when it registered nothing yet.
const ModelEquations* StateOf(const QZ_ModelType& model);
// Trims the model's record (ModelEquations::Trim), if any.
void TrimRecord(const QZ_ModelType& model);

// --- the run-time conditional blocks of a pattern ---------------------------------------

// The pattern's events laid out as items: equations (with their position
// among the model's equations) and blocks, each block holding the items of
// its THEN and ELSE branches and its condition's position. A branch's items
// are read from the event order: a THEN branch closes with the
// AddConditional that its condition follows, an ELSE branch with the next
// AddConditional of its level; the THEN branch starts after the last item of
// its level registered below the block's first index.
struct PatternItem {
  enum Kind { kEquation, kBlock, kCall };
  Kind kind = kEquation;
  int position = 0;  // equation, condition or call position
  std::vector<PatternItem> then;
  std::vector<PatternItem> otherwise;
};

struct PatternLayout {
  std::vector<PatternItem> items;
  std::vector<std::string> problems;  // events that fit no block
};

PatternLayout LayOut(const ModelEquations& state);

}  // namespace zebexp
