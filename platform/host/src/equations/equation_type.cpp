// An equation: its body (label, owner, tokens, index) and the procedure
// equation that procedure code registers.
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "equation_state.h"
#include "equations/call_log.h"
#include "registry.h"
#include "zebexp/equations.h"
#include "zebexp/log.h"
#include "zebexp/procedures.h"

using zebexp::EquationLog;
using zebexp::ModelEquations;
using zebexp::Token;
using zebexp::detail::Intern;

namespace zebexp {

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

}  // namespace zebexp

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
  EquationLog().Record("ProcedureEquation", this, procedure, [&] {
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
