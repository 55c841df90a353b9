// What the host keeps of a model's equations, shared by the equation
// operations (equations.cpp), the renderer, the evaluator and the
// consistency check.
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

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zebexp/equations.h"

namespace zebexp {

struct EquationBody {
  std::string name;
  QZ_ModelType* owner = nullptr;
  int group = 0;
  int index = -1;
  std::vector<Token> tokens;
  int entries = 0;
  QZ_ProcedureType* procedure = nullptr;
  int number = 0;
};

struct SetUpEvent {
  enum Kind { kGroup, kNonZero, kIndex, kCount, kConditional };
  Kind kind;
  int value = 0;                     // group, loop index element, or count
  QZ_VarParam* variable = nullptr;   // kNonZero
};

struct PatternEvent {
  enum Kind { kEquation, kConditional, kCondition, kCall };
  Kind kind;
  int item = 0;  // position in equations, conditions or calls
};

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
  struct Condition {
    std::string name;
    int first = 0;
    int depth = 0;
    int last = -1;
    std::vector<Token> tokens;
  };
  enum class View { kNone, kSetUp, kPattern };

  // Set-up view.
  int currentGroup = 0;
  std::vector<int> groupsOpened;
  std::vector<NonZero> nonZeroCalls;
  int nonZeroCount = 0;
  int localEqnCount = -1;
  std::vector<SetUpEvent> setUpEvents;

  // Pattern view. The equations and calls hold what they hold until
  // ForgetPattern.
  std::vector<QZ_EquationType*> equations;
  std::vector<Call> calls;
  std::vector<Condition> conditions;
  bool conditionOpen = false;
  int conditionals = 0;
  std::unordered_map<const QZ_VarParam*, int> columns;
  int patternEntries = 0;
  int strayCalls = 0;
  std::vector<PatternEvent> patternEvents;

  View view = View::kNone;

  ModelEquations() = default;
  ModelEquations(const ModelEquations&) = delete;
  ModelEquations& operator=(const ModelEquations&) = delete;
  ~ModelEquations() { ForgetPattern(); }

  static EquationBody& Body(const QZ_EquationType& e) { return *e.m_body; }

  // Forgets what the last set-up declared.
  void ForgetSetUp() {
    currentGroup = 0;
    groupsOpened.clear();
    nonZeroCalls.clear();
    nonZeroCount = 0;
    localEqnCount = -1;
    setUpEvents.clear();
  }

  // Destroys the equations and releases the calls. The lists are emptied
  // first, so that nothing reads them while their objects go.
  void ForgetPattern();

  QZ_EquationType* WithIndex(int index) const {
    for (auto it = equations.rbegin(); it != equations.rend(); ++it)
      if (Body(**it).index == index) return *it;
    return nullptr;
  }

  int ColumnOf(const QZ_VarParam& v) {
    const auto found = columns.find(&v);
    if (found != columns.end()) return found->second;
    const int column = static_cast<int>(columns.size());
    columns.emplace(&v, column);
    return column;
  }

  std::vector<Token>* Target(const QZ_ModelType& self, int index, EquationBody** equation,
                             const char* op);
  void Stray(const QZ_ModelType& self, const char* op, const std::string& why);
  void AddToken(const QZ_ModelType& self, const Token& token, int index, const char* op,
                const std::string& text);
  void AddEntry(const QZ_ModelType& self, const Token& token, int*& rows, int*& cols, int index,
                const char* op, const std::string& text);
};

// The model's record; null when it registered nothing yet.
const ModelEquations* StateOf(const QZ_ModelType& model);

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
