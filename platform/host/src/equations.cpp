// A model's record of its equations: which record it has (its own or a
// shared one), the equations it registers, and what the record forgets and
// trims.
#include "zebexp/equations.h"

#include <climits>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <utility>

#include "epochs.h"
#include "equation_state.h"
#include "equations/call_log.h"
#include "registry.h"
#include "zebexp/log.h"
#include "zebexp/procedures.h"

using zebexp::EquationLog;
using zebexp::detail::Describe;
using zebexp::detail::Intern;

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
  EquationLog().Record("StrayEquationCall", &self, nullptr, std::string(op) + ": " + why);
}

}  // namespace zebexp

using zebexp::ModelEquations;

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
  EquationLog().Record("ResetExpressions", this, nullptr, Describe(this, Name()));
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
  EquationLog().Record("SetLocalEqnCount", this, nullptr, std::to_string(total));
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
  EquationLog().Record("AddEquation", this, equation, [&] {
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
  EquationLog().Record("AddConditional", this, nullptr, "");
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
  EquationLog().Record("SetUpEquations", this, nullptr, Describe(this, Name()));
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

// --- what the renderer, the evaluator and the check read --------------------------------

namespace zebexp {

const ModelEquations* StateOf(const QZ_ModelType& model) { return model.m_pEquations; }

void TrimRecord(const QZ_ModelType& model) {
  // The record is the host's own, never a constant: only the model's
  // interface to it is read-only.
  const ModelEquations* st = StateOf(model);
  if (st != nullptr && !IsShared(st)) const_cast<ModelEquations*>(st)->Trim();
}

}  // namespace zebexp
