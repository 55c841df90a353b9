#include "zebexp/equations.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "epochs.h"
#include "equation_state.h"
#include "registry.h"
#include "zebexp/log.h"
#include "zebexp/procedures.h"
#include "zebexp/vars.h"

using zebexp::CallLog;
using zebexp::Token;
using zebexp::detail::Describe;
using zebexp::detail::Intern;

namespace {
// The call log, reached once per token while a pattern registers.
__attribute__((always_inline)) inline CallLog& Log() {
  static CallLog& log = CallLog::Get();
  return log;
}
}  // namespace

namespace zebexp {

void ModelEquations::ForgetPattern() {
  Changed();
  LazyList<QZ_EquationType*> held = std::move(equations);
  const LazyList<Call> registered = std::move(calls);
  // The equations of the plain kind (the host's, made for names) are kept
  // for the next pattern when there is room for all of them; the others
  // are destroyed.
  bool keep = true;
  try {
    spare.reserve(spare.size() + held.size());
  } catch (...) {
    keep = false;
  }
  for (QZ_EquationType* e : held) {
    EquationBody& body = Body(*e);
    if (keep && typeid(*e) == typeid(QZ_EquationType)) {
      body.label = &kNoLabel;
      body.SetOwner(nullptr);
      Group(*e) = 0;
      body.index = -1;
      body.tokens.Drop();
      spare.push_back(e);
    } else {
      delete e;
    }
  }
  for (const Call& c : registered)
    if (c.procedure != nullptr) c.procedure->Release();
  expressions.clear_keeping_room();
  conditions.clear_keeping_room();
  conditionOpen = false;
  conditionals = 0;
  columns.clear_keeping_room();
  columnIndex.Forget();
  columnsTrimmed = false;
  patternEntries = 0;
  strayCalls = 0;
  patternEvents.clear_keeping_room();
  // No list of tokens is left. The equations' room serves the next pattern
  // unless one registered while the old ones went.
  tokenPool.Forget();
  held.clear_keeping_room();
  if (!equations.has_block()) equations = std::move(held);
}

const SetConstant* KeepSet(int count, const char* text) {
  struct Key {
    int count;
    const char* text;
    bool operator==(const Key& o) const { return count == o.count && text == o.text; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<const void*>()(k.text) * 31 + static_cast<std::size_t>(k.count);
    }
  };
  // Like the interned names, neither the table nor its pairs are freed.
  static auto* kept = new std::unordered_map<Key, SetConstant, KeyHash>;
  const Key key{count, Intern(text)};
  return &kept->try_emplace(key, SetConstant{key.count, key.text}).first->second;
}

const double* KeepReal(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Like the interned names, neither the table nor its constants are freed.
  // A pattern writes the same few constants over and over: the last one
  // kept is looked at first.
  static auto* kept = new std::unordered_map<std::uint64_t, double>;
  static std::pair<const std::uint64_t, double>* last = nullptr;
  if (last != nullptr && last->first == bits) return &last->second;
  last = &*kept->try_emplace(bits, value).first;
  return &last->second;
}

std::uintptr_t TokenWindows::s_start[NarrowToken::kWindows] = {};

namespace {
std::mutex& WindowLock() {
  static std::mutex* lock = new std::mutex;  // lives on
  return *lock;
}
int g_windowCount = 0;  // under WindowLock
}  // namespace

TokenWindows TokenWindows::Now() {
  const std::lock_guard<std::mutex> guard(WindowLock());
  TokenWindows now;
  now.m_count = g_windowCount;
  for (int w = 0; w < g_windowCount; ++w) now.m_start[w] = s_start[w];
  return now;
}

void TokenWindows::Take(std::uintptr_t address) {
  if (address == 0 || (address & 7u) != 0) return;
  const std::uintptr_t start = address & ~(NarrowToken::kWindowBytes - 1);
  const std::lock_guard<std::mutex> guard(WindowLock());
  for (int w = 0; w < g_windowCount; ++w)
    if (s_start[w] == start) return;
  if (g_windowCount == NarrowToken::kWindows) return;
  s_start[g_windowCount++] = start;
}

const EquationLabel* KeepLabel(const char* name, const char* element) {
  struct Key {
    const char* name;
    const char* element;
    bool operator==(const Key& o) const { return name == o.name && element == o.element; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<const void*>()(k.name) * 31 + std::hash<const void*>()(k.element);
    }
  };
  // Like the interned names, neither the table nor its pairs are freed. A
  // model registers its equations in the order it did the time before, and
  // models of one type alike: the last pair kept is looked at first.
  static auto* kept = new std::unordered_map<Key, EquationLabel, KeyHash>;
  static const std::pair<const Key, EquationLabel>* last = nullptr;
  if (last != nullptr && last->first.name == name && last->first.element == element)
    return &last->second;
  last = &*kept->try_emplace(Key{name, element}, EquationLabel{name, element}).first;
  return &last->second;
}

void ModelEquations::DropSpares() noexcept {
  for (QZ_EquationType* e : spare) delete e;
  spare.clear();
}

void ModelEquations::RememberNames() noexcept {
  lastNames.clear_keeping_room();
  try {
    for (const QZ_EquationType* e : equations) lastNames.push_back(Body(*e).Name());
  } catch (...) {
    lastNames.clear();  // none known: each name is looked up
  }
}

int ModelEquations::FindOrAddColumn(const QZ_VarParam& v) {
  if (columnsTrimmed) {
    // The distinct variables of the entries, in the order they came.
    columnsTrimmed = false;
    for (const QZ_EquationType* e : equations)
      for (const Token t : Body(*e).tokens)
        if (t.kind == Token::kVariable && t.variable != nullptr) ColumnOf(*t.variable);
  }
  constexpr std::size_t kLinear = kLinearColumns;
  if (columns.size() <= kLinear) {
    for (std::size_t c = 0; c < columns.size(); ++c)
      if (columns[c] == &v) return static_cast<int>(c);
  } else {
    const int found = columnIndex.Find(&v);
    if (found >= 0) return found;
  }
  const int column = static_cast<int>(columns.size());
  columns.push_back(&v);
  try {
    if (columns.size() > kLinear) {
      if (columnIndex.empty())
        for (std::size_t c = 0; c < columns.size(); ++c)
          columnIndex.Insert(columns[c], static_cast<int>(c));
      else
        columnIndex.Insert(&v, column);
    }
  } catch (...) {
    // Read again from the equations at the next look-up.
    columnIndex.Forget();
    columns.clear_keeping_room();
    columnsTrimmed = true;
    throw;
  }
  return column;
}

void ModelEquations::SetExpression(QZ_EquationType& e, QZ_ProcedureType* procedure, int number) {
  EquationBody& body = Body(e);
  if (body.ExpressionPlace() == EquationBody::kRecorded) {
    for (Expression& x : expressions)
      if (x.equation == &e) {
        x.procedure = procedure;
        x.number = number;
        return;
      }
  }
  const auto* own = dynamic_cast<const QZ_ProcedureEquationType*>(&e);
  if (own != nullptr && own->Procedure() == procedure && own->Number() == number) {
    body.SetExpressionPlace(EquationBody::kOwnCall);
    return;
  }
  expressions.push_back({&e, procedure, number});
  body.SetExpressionPlace(EquationBody::kRecorded);
}

bool ModelEquations::NonZeroCall(int i, NonZero& call) const {
  int group = 0;
  int seen = 0;
  for (std::size_t k = 0; k < setUpEvents.size(); ++k) {
    const SetUpEvent e = setUpEvents[k].Event();
    if (e.kind == SetUpEvent::kGroup) group = e.value;
    if (e.kind != SetUpEvent::kNonZero && e.kind != SetUpEvent::kIndex) continue;
    if (seen++ != i) continue;
    call.variable = e.variable;
    call.group = group;
    call.indexValue = e.kind == SetUpEvent::kIndex ? e.value : 0;
    return true;
  }
  return false;
}

void ModelEquations::Trim() {
  setUpEvents.Trim();
  equations.shrink_to_fit();
  calls.shrink_to_fit();
  expressions.shrink_to_fit();
  conditions.shrink_to_fit();
  patternEvents.shrink_to_fit();
  lastNames.clear();
  DropSpares();
  // Every list of tokens into one block of their exact size: the lists in
  // the eight-byte form first, then those that fit in four bytes a token.
  TokenWindows windows = TokenWindows::Now();
  for (const QZ_EquationType* e : equations) Body(*e).tokens.TakeWindows(windows);
  for (const Condition& c : conditions) c.tokens.TakeWindows(windows);
  std::size_t wide = 0;
  std::size_t narrow = 0;
  const auto count = [&](const TokenList& list) {
    (list.FitsNarrow(windows) ? narrow : wide) += list.size();
  };
  for (const QZ_EquationType* e : equations) count(Body(*e).tokens);
  for (const Condition& c : conditions) count(c.tokens);
  const std::size_t slots = wide + (narrow + 1) / 2;  // in eight-byte tokens
  StoredToken* to = slots != 0 ? tokenPool.Fresh(slots) : nullptr;
  auto* words = reinterpret_cast<std::uint32_t*>(to + wide);
  const auto move = [&](TokenList& list) {
    if (list.FitsNarrow(windows))
      words = list.MoveNarrowTo(words, windows);
    else
      to = list.MoveTo(to);
  };
  for (QZ_EquationType* e : equations) move(Body(*e).tokens);
  for (Condition& c : conditions) move(c.tokens);
  if (slots != 0)
    tokenPool.Adopt();
  else
    tokenPool.Release();
  const bool hadColumns = !columns.empty();
  columns.clear();
  columnIndex.Release();
  if (hadColumns) columnsTrimmed = true;
}

// An equation registered before the last one.
TokenList* ModelEquations::EarlierTarget(const QZ_ModelType& self, int index,
                                         EquationBody** equation, const char* op) {
  QZ_EquationType* e = WithIndex(index);
  if (e == nullptr) {
    Stray(self, op, "no equation with index " + std::to_string(index));
    return nullptr;
  }
  *equation = &Body(*e);
  return &(*equation)->tokens;
}

void ModelEquations::Stray(const QZ_ModelType& self, const char* op, const std::string& why) {
  ++strayCalls;
  Log().Record("StrayEquationCall", &self, nullptr, std::string(op) + ": " + why);
}

template <class MakeText>
ZEBEXP_INLINE void ModelEquations::AddToken(const QZ_ModelType& self, const Token& token, int index,
                                            const char* op, MakeText&& text) {
  view = View::kPattern;
  Changed();
  EquationBody* equation = nullptr;
  TokenList* tokens = Target(self, index, &equation, op);
  if (tokens == nullptr) return;
  tokens->push_back(token, tokenPool);
  CallLog& log = Log();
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
  TokenList* tokens = Target(self, index, &equation, op);
  if (tokens == nullptr) return;
  tokens->push_back(token, tokenPool);
  int column = -1;
  if (equation != nullptr) {
    if (token.variable != nullptr) column = ColumnOf(*token.variable);
    ++patternEntries;
    if (rows != nullptr) *rows++ = index;
    if (cols != nullptr) *cols++ = column;
  }
  CallLog& log = Log();
  if (log.Enabled())
    log.Record(op, &self, token.variable, [&] {
      return text() + " index=" + std::to_string(index) +
             (equation != nullptr ? " column=" + std::to_string(column) : "");
    });
}

namespace {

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

struct Expressions {
  ZEBEXP_INLINE static void AddOp(QZ_ModelType& self, ModelEquations& st, EOp op, int index) {
    st.AddToken(self, Operator(op), index, "AddOp",
                [&] { return "op=" + std::to_string(static_cast<int>(op)); });
  }
  static void AddSet(QZ_ModelType& self, ModelEquations& st, const YWValue& set, int index) {
    const std::string text = SetText(set);
    st.AddToken(self, Constant(Token::kSet, set.SetSize(), 0.0, Intern(text.c_str())), index,
                "AddTerm", [&] { return "set={" + text + "}"; });
  }
  static void AddSpec(QZ_ModelType& self, ModelEquations& st, QZ_SpecType spec, int index) {
    st.AddToken(self, Constant(Token::kSpec, spec, 0.0, ""), index, "AddTerm",
                [&] { return "spec=" + std::to_string(static_cast<int>(spec)); });
  }
  static void AddText(QZ_ModelType& self, ModelEquations& st, const char* text, int index) {
    const char* kept = Intern(text);
    st.AddToken(self, Constant(Token::kText, 0, 0.0, kept), index, "AddTerm",
                [&] { return std::string("text=\"") + kept + "\""; });
  }
  ZEBEXP_INLINE static void AddReal(QZ_ModelType& self, ModelEquations& st, double value,
                                    int index) {
    st.AddToken(self, Constant(Token::kReal, 0, value, ""), index, "AddTerm",
                [&] { return "real=" + std::to_string(value); });
  }
  ZEBEXP_INLINE static void AddInteger(QZ_ModelType& self, ModelEquations& st, int value,
                                       int index) {
    st.AddToken(self, Constant(Token::kInteger, value, 0.0, ""), index, "AddTerm",
                [&] { return "integer=" + std::to_string(value); });
  }
  ZEBEXP_INLINE static void AddVariable(QZ_ModelType& self, ModelEquations& st, QZ_VarParam& v,
                                        int*& rows, int*& cols, int index) {
    Token t;
    t.kind = Token::kVariable;
    t.variable = &v;
    st.AddEntry(self, t, rows, cols, index, "AddTerm",
                [&] { return "variable=" + Describe(&v, v.Name()); });
  }
  static void AddIndex(QZ_ModelType& self, ModelEquations& st, QZ_IntegerSetIter& iter, int*& rows,
                       int*& cols, int index) {
    const int value = iter.More() ? iter.Current() : 0;
    st.AddEntry(self, Constant(Token::kIntegerIndex, value, 0.0, ""), rows, cols, index, "AddTerm",
                [&] { return "loop index=" + std::to_string(value); });
  }
  static void AddIndex(QZ_ModelType& self, ModelEquations& st, QZ_StringSetIter& iter, int*& rows,
                       int*& cols, int index) {
    const char* value = Intern(iter.More() ? iter.Current() : "");
    st.AddEntry(self, Constant(Token::kTextIndex, 0, 0.0, value), rows, cols, index, "AddTerm",
                [&] { return std::string("loop index=") + value; });
  }
  static void AddCondExpress(QZ_ModelType& self, ModelEquations& st, int first, const char* name,
                             int depth) {
    if (st.conditionOpen) st.Stray(self, "AddCondExpress", "the previous condition was not closed");
    ModelEquations::Condition c;
    c.name = name != nullptr ? name : "";
    c.first = first;
    c.depth = depth;
    st.conditions.push_back(std::move(c));
    st.Changed();
    st.conditionOpen = true;
    st.view = ModelEquations::View::kPattern;
    st.patternEvents.push_back(
        {PatternEvent::kCondition, static_cast<int>(st.conditions.size()) - 1});
    Log().Record("AddCondExpress", &self, nullptr, [&] {
      return st.conditions.back().name + " first=" + std::to_string(first) +
             " depth=" + std::to_string(depth);
    });
  }
  static void EndCondExpress(QZ_ModelType& self, ModelEquations& st, int index) {
    if (!st.conditionOpen) {
      st.Stray(self, "EndCondExpress", "no open condition");
      return;
    }
    st.conditions.back().last = index;
    st.conditionOpen = false;
    st.Changed();
    Log().Record("EndCondExpress", &self, nullptr,
                 [&] { return "index=" + std::to_string(index); });
  }
  static void AddProcExpression(QZ_ModelType& self, ModelEquations& st, QZ_ProcedureType* procedure,
                                int number, int index, const char* name) {
    QZ_EquationType* e = st.WithIndex(index);
    if (e == nullptr || procedure == nullptr) {
      st.Stray(self, "AddProcExpression",
               e == nullptr ? "no equation with index " + std::to_string(index) : "no procedure");
      return;
    }
    st.SetExpression(*e, procedure, number);
    st.Changed();
    Log().Record("AddProcExpression", &self, procedure, [&] {
      return std::string(name != nullptr ? name : "") + " number=" + std::to_string(number) +
             " index=" + std::to_string(index);
    });
  }
  static void AddProcCall(QZ_ModelType& self, ModelEquations& st, QZ_ProcedureType* procedure,
                          int group) {
    st.calls.push_back({procedure, group});
    st.Changed();
    st.view = ModelEquations::View::kPattern;
    st.patternEvents.push_back({PatternEvent::kCall, static_cast<int>(st.calls.size()) - 1});
    if (procedure != nullptr) procedure->AddRef();
    Log().Record("AddProcCall", &self, procedure, [&] { return "group=" + std::to_string(group); });
  }
};

}  // namespace

}  // namespace zebexp

using zebexp::Expressions;
using zebexp::ModelEquations;
using zebexp::PatternEvent;

// --- QZ_ModelType ------------------------------------------------------------------

int QZ_ModelType::m_stLastGroup = 0;

namespace zebexp {
namespace {

// A record that holds nothing but its view and a local equation count of
// -1 or 0 (a port's after both views: it registers nothing) is one of these
// shared records instead of one of the model's own. Null for any other
// count.
ModelEquations* Shared(ModelEquations::View view, int localEqnCount) {
  if (localEqnCount != -1 && localEqnCount != 0) return nullptr;
  static ModelEquations* const* const records = [] {
    static ModelEquations* table[3 * 2];
    for (int v = 0; v < 3; ++v)
      for (int c = 0; c < 2; ++c) {
        auto* st = new ModelEquations;  // lives on
        st->shared = true;
        st->view = static_cast<ModelEquations::View>(v);
        st->localEqnCount = c - 1;
        table[v * 2 + c] = st;
      }
    return table;
  }();
  return records[static_cast<int>(view) * 2 + localEqnCount + 1];
}

bool IsShared(const ModelEquations* st) { return st != nullptr && st->shared; }

}  // namespace
}  // namespace zebexp

namespace zebexp {
namespace {

// A record of the model's own in place of none or a shared one, which
// gives it its view and local count.
[[gnu::noinline]] ModelEquations& OwnRecord(ModelEquations*& record) {
  auto* st = new ModelEquations;
  if (record != nullptr) {
    st->view = record->view;
    st->localEqnCount = record->localEqnCount;
  }
  record = st;
  return *st;
}

}  // namespace
}  // namespace zebexp

zebexp::ModelEquations& QZ_ModelType::EquationState() {
  if (m_pEquations != nullptr && !m_pEquations->shared) return *m_pEquations;
  return zebexp::OwnRecord(m_pEquations);
}

void QZ_ModelType::DropEquations() {
  if (!zebexp::IsShared(m_pEquations)) delete m_pEquations;
  m_pEquations = nullptr;
}

void QZ_ModelType::ResetEquationPattern() {
  if (m_pEquations == nullptr || zebexp::IsShared(m_pEquations)) {
    ++zebexp::detail::g_patternEpoch;  // as ForgetPattern counts it
    m_pEquations = zebexp::Shared(ModelEquations::View::kPattern,
                                  m_pEquations != nullptr ? m_pEquations->localEqnCount : -1);
  } else {
    m_pEquations->RememberNames();
    m_pEquations->ForgetPattern();
    m_pEquations->view = ModelEquations::View::kPattern;
  }
  Log().Record("ResetExpressions", this, nullptr, Describe(this, Name()));
}

void QZ_ModelType::SetGroupLimits(int group) {
  ModelEquations& st = EquationState();
  st.currentGroup = group;
  st.view = ModelEquations::View::kSetUp;
  st.setUpEvents.push_back(zebexp::PackedSetUp::Of({zebexp::SetUpEvent::kGroup, group, nullptr}));
  if (group > m_stLastGroup) m_stLastGroup = group;
  Log().Record("SetGroupLimits", this, nullptr, [&] { return "group=" + std::to_string(group); });
}

void QZ_ModelType::AddNonZero(QZ_VarParam& v) {
  ModelEquations& st = EquationState();
  st.view = ModelEquations::View::kSetUp;
  st.setUpEvents.push_back(zebexp::PackedSetUp::Of({zebexp::SetUpEvent::kNonZero, 0, &v}));
  if (st.nonZeroCount < INT_MAX) ++st.nonZeroCount;
  Log().Record("AddNonZero", this, &v, [&] { return Describe(&v, v.Name()); });
}

void QZ_ModelType::AddNonZero(QZ_SetIter& index) {
  ModelEquations& st = EquationState();
  const auto* integers = dynamic_cast<const QZ_IntegerSetIter*>(&index);
  const int value = integers != nullptr && integers->More() ? integers->Current() : index.Index();
  st.view = ModelEquations::View::kSetUp;
  st.setUpEvents.push_back(zebexp::PackedSetUp::Of({zebexp::SetUpEvent::kIndex, value, nullptr}));
  if (st.nonZeroCount < INT_MAX) ++st.nonZeroCount;
  Log().Record("AddNonZero", this, nullptr, [&] { return "loop index=" + std::to_string(value); });
}

void QZ_ModelType::AddNonZeroCount(int count) {
  ModelEquations& st = EquationState();
  if (count < 0 || count > INT_MAX - st.nonZeroCount) {
    st.Stray(*this, "AddNonZeroCount", "count " + std::to_string(count) + " out of range");
    return;
  }
  st.nonZeroCount += count;
  st.view = ModelEquations::View::kSetUp;
  st.setUpEvents.push_back(zebexp::PackedSetUp::Of({zebexp::SetUpEvent::kCount, count, nullptr}));
  Log().Record("AddNonZeroCount", this, nullptr, [&] { return std::to_string(count); });
}

int QZ_ModelType::SetLocalEqnCount(int total) {
  ModelEquations* shared = zebexp::Shared(ModelEquations::View::kSetUp, total);
  if (shared != nullptr && (m_pEquations == nullptr || zebexp::IsShared(m_pEquations))) {
    m_pEquations = shared;
  } else {
    ModelEquations& st = EquationState();
    st.localEqnCount = total;
    st.view = ModelEquations::View::kSetUp;
  }
  Log().Record("SetLocalEqnCount", this, nullptr, std::to_string(total));
  return total;
}

void QZ_ModelType::AddEquation(const char* name, int& counter, int group) {
  // A name the model registered at this place before is interned already;
  // an equation of the last pattern serves again.
  ModelEquations* st = m_pEquations != nullptr && !m_pEquations->shared ? m_pEquations : nullptr;
  const char* known = st != nullptr ? st->KnownName(name) : nullptr;
  QZ_EquationType* equation = nullptr;
  if (st != nullptr && !st->spare.empty()) {
    const char* interned = known != nullptr ? known : Intern(name);
    equation = st->spare.back();
    st->spare.pop_back();
    ModelEquations::Body(*equation).SetName(interned);
  } else {
    equation = new QZ_EquationType(known != nullptr ? "" : name);
    if (known != nullptr) ModelEquations::Body(*equation).SetName(known);
  }
  AddEquation(equation, counter, group);
}

void QZ_ModelType::AddEquation(QZ_EquationType* equation, int& counter, int group) {
  ModelEquations& st = EquationState();
  if (equation == nullptr) {
    st.Stray(*this, "AddEquation", "no equation");
    return;
  }
  zebexp::EquationBody& body = ModelEquations::Body(*equation);
  if (body.Owner() != nullptr) {
    st.Stray(*this, "AddEquation", std::string("equation ") + body.Name() + " registered before");
    return;
  }
  if (counter == INT_MAX) {
    delete equation;
    st.Stray(*this, "AddEquation", "equation counter at its limit");
    return;
  }
  try {
    st.equations.push_back(equation);
  } catch (...) {
    delete equation;  // taken in every case
    throw;
  }
  body.SetOwner(this);
  ModelEquations::Group(*equation) = group;
  body.index = counter;
  // A procedure equation is told apart by its label.
  const std::string element = zebexp::detail::CurrentElement();
  body.SetElement(element.empty() || dynamic_cast<QZ_ProcedureEquationType*>(equation) != nullptr
                      ? ""
                      : Intern(element.c_str()));
  st.Changed();
  ++counter;
  st.view = ModelEquations::View::kPattern;
  st.patternEvents.push_back(
      {zebexp::PatternEvent::kEquation, static_cast<int>(st.equations.size()) - 1});
  Log().Record("AddEquation", this, equation, [&] {
    return std::string(body.Name()) + " group=" + std::to_string(group) +
           " index=" + std::to_string(body.index);
  });
}

void QZ_ModelType::AddConditional() {
  ModelEquations& st = EquationState();
  if (st.view == ModelEquations::View::kSetUp) {
    st.setUpEvents.push_back(
        zebexp::PackedSetUp::Of({zebexp::SetUpEvent::kConditional, 0, nullptr}));
  } else {
    ++st.conditionals;
    st.Changed();
    st.patternEvents.push_back({zebexp::PatternEvent::kConditional, st.conditionals});
  }
  Log().Record("AddConditional", this, nullptr, "");
}

// The host's own part of a set-up: the model's last set-up is forgotten; the
// host's base holds no equations.
int QZ_ModelType::SetUpEquations() {
  if (m_pEquations == nullptr || zebexp::IsShared(m_pEquations)) {
    m_pEquations = zebexp::Shared(ModelEquations::View::kSetUp, -1);  // nothing to forget
  } else {
    m_pEquations->ForgetSetUp();
    m_pEquations->view = ModelEquations::View::kSetUp;
  }
  Log().Record("SetUpEquations", this, nullptr, Describe(this, Name()));
  return 0;
}

// The host's own part of a pattern: no equations, so the running counter
// starts at 0.
int QZ_ModelType::JacPattern(int*&, int*&, QZ_EquationType**) {
  if (m_pEquations == nullptr || zebexp::IsShared(m_pEquations))
    m_pEquations = zebexp::Shared(ModelEquations::View::kPattern,
                                  m_pEquations != nullptr ? m_pEquations->localEqnCount : -1);
  else
    m_pEquations->view = ModelEquations::View::kPattern;
  return 0;
}

int QZ_ModelType::Residuals(double*, int, int) { return 0; }
int QZ_ModelType::Jacobian(double*, int, int) { return 0; }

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
ZEBEXP_DEFINE_MODEL_EXTENSIONS(QZ_PortTypeEx)

#undef ZEBEXP_DEFINE_MODEL_EXTENSIONS

// --- equations ---------------------------------------------------------------------

QZ_EquationType::QZ_EquationType(const char* name) {
  auto* body = ::new (static_cast<void*>(m_body)) zebexp::EquationBody;
  body->SetName(Intern(name != nullptr ? name : ""));
}

QZ_EquationType::~QZ_EquationType() = default;

static_assert(sizeof(QZ_EquationType) == 48, "an equation in one block of 48 bytes");

const char* QZ_EquationType::Name() const { return ModelEquations::Body(*this).Name(); }
const char* QZ_EquationType::Element() const { return ModelEquations::Body(*this).Element(); }
QZ_ModelType* QZ_EquationType::Owner() const { return ModelEquations::Body(*this).Owner(); }
int QZ_EquationType::Group() const { return m_group; }
int QZ_EquationType::Index() const { return ModelEquations::Body(*this).index; }
int QZ_EquationType::TokenCount() const {
  return static_cast<int>(ModelEquations::Body(*this).tokens.size());
}

Token QZ_EquationType::TokenAt(int i) const {
  if (i < 0 || i >= TokenCount()) return Token{};
  return ModelEquations::Body(*this).tokens[static_cast<std::size_t>(i)];
}

int QZ_EquationType::EntryCount() const { return ModelEquations::Body(*this).Entries(); }

namespace {
// The procedure expression of an equation and its number: a procedure
// equation's own call, else what the model's record keeps; none is
// {null, 0}.
std::pair<QZ_ProcedureType*, int> ExpressionOf(const QZ_EquationType& equation) {
  const zebexp::EquationBody& body = ModelEquations::Body(equation);
  switch (body.ExpressionPlace()) {
    case zebexp::EquationBody::kOwnCall: {
      const auto& own = static_cast<const QZ_ProcedureEquationType&>(equation);
      return {own.Procedure(), own.Number()};
    }
    case zebexp::EquationBody::kRecorded: {
      const ModelEquations* st = zebexp::StateOf(*body.Owner());
      const ModelEquations::Expression* x =
          st != nullptr ? st->RecordedExpression(equation) : nullptr;
      if (x != nullptr) return {x->procedure, x->number};
      return {nullptr, 0};
    }
    default:
      return {nullptr, 0};
  }
}
}  // namespace

QZ_ProcedureType* QZ_EquationType::ProcedureExpression() const { return ExpressionOf(*this).first; }

int QZ_EquationType::ProcedureEquationNumber() const { return ExpressionOf(*this).second; }

QZ_ProcedureEquationType::QZ_ProcedureEquationType(QZ_ProcedureType* procedure, int number, int key,
                                                   QZ_ModelType* owner, const char* name, int index,
                                                   int flag, const char* label)
    : QZ_EquationType(name),
      m_procedure(procedure),
      m_number(number),
      m_key(key),
      m_flag(flag),
      m_constructedIndex(index),
      m_madeFor(owner),
      m_label(Intern(label)) {
  Log().Record("ProcedureEquation", this, procedure, [&] {
    return std::string(Name()) + m_label + " number=" + std::to_string(number) +
           " key=" + std::to_string(key) + " index=" + std::to_string(index) +
           " flag=" + std::to_string(flag);
  });
  // Last: nothing after it may fail, so a refused construction holds nothing.
  if (m_procedure != nullptr) m_procedure->AddRef();
}

QZ_ProcedureEquationType::~QZ_ProcedureEquationType() {
  if (m_procedure != nullptr) m_procedure->Release();
}

// --- the record ----------------------------------------------------------------------

namespace zebexp {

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
int EquationRecord::GroupOpened(int i) const {
  if (!State()) return 0;
  for (const SetUpEvent& e : State()->SetUpEvents())
    if (e.kind == SetUpEvent::kGroup && i-- == 0) return e.value;
  return 0;
}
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
const char* EquationRecord::ConditionName(int i) const {
  return State() && Inside(State()->conditions, i) ? State()->conditions[i].name.c_str() : "";
}
int EquationRecord::ConditionFirst(int i) const {
  return State() && Inside(State()->conditions, i) ? State()->conditions[i].first : 0;
}
int EquationRecord::ConditionDepth(int i) const {
  return State() && Inside(State()->conditions, i) ? State()->conditions[i].depth : 0;
}
int EquationRecord::ConditionLast(int i) const {
  return State() && Inside(State()->conditions, i) ? State()->conditions[i].last : -1;
}
int EquationRecord::ConditionTokenCount(int i) const {
  return State() && Inside(State()->conditions, i)
             ? static_cast<int>(State()->conditions[i].tokens.size())
             : 0;
}
Token EquationRecord::ConditionToken(int i, int t) const {
  if (!State() || !Inside(State()->conditions, i) || !Inside(State()->conditions[i].tokens, t))
    return Token{};
  return State()->conditions[i].tokens[static_cast<std::size_t>(t)];
}
int EquationRecord::ConditionalCount() const { return State() ? State()->conditionals : 0; }
int EquationRecord::PatternEntryCount() const { return State() ? State()->patternEntries : 0; }
int EquationRecord::StrayCalls() const { return State() ? State()->strayCalls : 0; }

}  // namespace zebexp

// --- what the renderer, the evaluator and the check read --------------------------------

namespace zebexp {

const ModelEquations* StateOf(const QZ_ModelType& model) { return model.m_pEquations; }

void TrimRecord(const QZ_ModelType& model) {
  // The record is the host's own, never a constant: only the model's
  // interface to it is read-only.
  const ModelEquations* st = StateOf(model);
  if (st != nullptr && !IsShared(st)) const_cast<ModelEquations*>(st)->Trim();
}

namespace {

// The index an item of a branch starts at: an equation's own, a block's
// first; calls have none (-1) and go with the equations before them.
int FirstIndex(const ModelEquations& st, const PatternItem& item) {
  switch (item.kind) {
    case PatternItem::kEquation:
      return ModelEquations::Body(*st.equations[item.position]).index;
    case PatternItem::kBlock:
      return st.conditions[item.position].first;
    case PatternItem::kCall:
      break;
  }
  return -1;
}

}  // namespace

PatternLayout LayOut(const ModelEquations& st) {
  PatternLayout layout;
  struct Open {
    PatternItem block;                // the block whose ELSE branch is being read
    std::vector<PatternItem> before;  // the items of its level before it
  };
  std::vector<Open> open;
  std::vector<PatternItem> level;  // the items of the branch being read
  const LazyList<PatternEvent>& events = st.patternEvents;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const PatternEvent& e = events[i];
    switch (e.kind) {
      case PatternEvent::kEquation:
      case PatternEvent::kCall: {
        PatternItem item;
        item.kind = e.kind == PatternEvent::kEquation ? PatternItem::kEquation : PatternItem::kCall;
        item.position = e.item;
        level.push_back(std::move(item));
        break;
      }
      case PatternEvent::kCondition:
        layout.problems.push_back("condition " + st.conditions[e.item].name +
                                  " does not follow the close of a THEN branch");
        break;
      case PatternEvent::kConditional: {
        const bool closesThen =
            i + 1 < events.size() && events[i + 1].kind == PatternEvent::kCondition;
        if (closesThen) {
          const int condition = events[++i].item;
          const int first = st.conditions[condition].first;
          // The THEN branch: the items of this level from the first one at
          // or above the block's first index; calls at its head belong to
          // the equations before it.
          std::size_t start = level.size();
          while (start > 0) {
            const int index = FirstIndex(st, level[start - 1]);
            if (index >= 0 && index < first) break;
            --start;
          }
          while (start < level.size() && level[start].kind == PatternItem::kCall) ++start;
          Open o;
          o.block.kind = PatternItem::kBlock;
          o.block.position = condition;
          // Moved, not copied: a long run of blocks would copy every block
          // before each one.
          o.block.then.assign(
              std::make_move_iterator(level.begin() + static_cast<std::ptrdiff_t>(start)),
              std::make_move_iterator(level.end()));
          level.resize(start);
          o.before = std::move(level);
          open.push_back(std::move(o));
          level = {};
        } else if (!open.empty()) {
          Open o = std::move(open.back());
          open.pop_back();
          o.block.otherwise = std::move(level);
          level = std::move(o.before);
          level.push_back(std::move(o.block));
        } else {
          layout.problems.push_back("AddConditional closes no branch");
        }
        break;
      }
    }
  }
  while (!open.empty()) {
    Open o = std::move(open.back());
    open.pop_back();
    layout.problems.push_back("block " + st.conditions[o.block.position].name +
                              " has no closed ELSE branch");
    o.block.otherwise = std::move(level);
    level = std::move(o.before);
    level.push_back(std::move(o.block));
  }
  layout.items = std::move(level);
  return layout;
}

}  // namespace zebexp
