// The build: the member trees' models and variables listed, every model's
// equations set up and its pattern run, and the connections matched.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "equation_state.h"
#include "problem/state.h"
#include "zebexp/consistency.h"
#include "zebexp/equations.h"
#include "zebexp/messages.h"
#include "zebexp/procedures.h"
#include "zebexp/routines.h"

namespace zebexp {

// Lets go of the container's index of its member names (types.cpp).
void ForgetNameIndex(const QZ_Container& container);

void Problem::State::ForgetBuilt() {
  std::vector<QZ_ModelType*>().swap(models);
  variables = VariableList();
  groups.Forget();
  workspace.reset();
}

std::string Problem::State::Views(QZ_ModelType& model) {
  if (!checkViews) {
    const std::size_t said = MessageCount();
    const int setUp = model.SetUpEquations();
    if (setUp < 0) return RefusalText("SetUpEquations", setUp, said);
    const ModelEquations* st = StateOf(model);
    const int declared = st != nullptr ? st->nonZeroCount : 0;
    int* noRows = nullptr;
    int* noCols = nullptr;
    const int pattern = model.JacPattern(noRows, noCols, nullptr);
    if (pattern < 0) return RefusalText("JacPattern", pattern, said);
    st = StateOf(model);
    const bool agree = st == nullptr ? setUp == pattern
                                     : setUp == pattern && declared == st->patternEntries &&
                                           st->strayCalls == 0 && !st->conditionOpen;
    if (agree) return "";
    QZ_ModelType::m_stLastGroup = groupBefore;
  }
  const ConsistencyReport report = CheckConsistency(model, QZ_ModelType::m_stLastGroup);
  if (report.setUpResult < 0 || report.patternResult < 0 || !report.ok()) return report.Text();
  return "";
}

bool Problem::State::SetUpAndPattern(std::string* why) {
  QZ_ModelType::m_stLastGroup = 0;
  for (QZ_ModelType* model : models) {
    groupBefore = QZ_ModelType::m_stLastGroup;
    const std::string problem = Views(*model);
    TrimRecord(*model);  // kept as long as the problem
    if (!problem.empty()) {
      std::string text = PathOf(model) + ": " + problem;
      if (unboundTotal > 0)
        text += " (" + std::to_string(unboundTotal) + " reference(s) left unbound)";
      return Fail(why, text);
    }
  }
  return true;
}

bool Problem::State::BuildNow(std::string* why) {
  portsDiffer = false;
  if (needStep) Step();
  if (!stepOk) return Fail(why, stepWhy);
  ForgetBuilt();
  // What the problem holds now; the whole tree goes before the equations
  // are set up, which is when the build needs the most memory.
  {
    const Tree tree = Trees();
    KnowTree(tree);
    // Counted first, so that each list takes one block of its size.
    std::size_t modelCount = 0;
    std::size_t variableCount = 0;
    for (QZ_Type* object : tree.objects) {
      const std::uint8_t kind = kinds.Of(object);
      modelCount += (kind & ClassKinds::kModel) != 0 ? 1 : 0;
      variableCount += (kind & ClassKinds::kVariable) != 0 ? 1 : 0;
    }
    models.reserve(modelCount);
    std::vector<QZ_Variable*> all;
    all.reserve(variableCount);
    for (QZ_Type* object : tree.objects) {
      if (auto* model = kinds.As<QZ_ModelType>(object)) models.push_back(model);
      if (auto* variable = kinds.As<QZ_Variable>(object)) all.push_back(variable);
    }
    variables = VariableList(std::move(all));
  }
  models.shrink_to_fit();
  if (!SetUpAndPattern(why)) return false;
  if (!ListsFitTheRoutines(why)) return false;
  for (const auto& [from, to] : connections)
    if (!Match(from, to, why)) {
      if (why != nullptr) *why = "connecting " + PathOf(from) + " to " + PathOf(to) + ": " + *why;
      portsDiffer = true;
      groups.Abandon();
      return false;
    }
  for (const auto& [from, to] : signals) {
    auto* a = dynamic_cast<QZ_Variable*>(Resolve(from));
    auto* b = dynamic_cast<QZ_Variable*>(Resolve(to));
    if (a == nullptr || b == nullptr) {
      groups.Abandon();
      return Fail(why, "connecting " + from + " to " + to + ": " + (a == nullptr ? from : to) +
                           " is no longer a variable");
    }
    groups.Join(a, b);
  }
  groups.Keep();
  // The patterns searched the models' members by name many times over;
  // what follows the build seldom does, and the name indexes, a few
  // bytes a member, would stay for as long as the problem.
  for (QZ_ModelType* model : models) ForgetNameIndex(*model);
  models.shrink_to_fit();
  instances.shrink_to_fit();
  instanceIndex.shrink_to_fit();
  connections.shrink_to_fit();
  std::unordered_set<const QZ_PortType*>().swap(connected);  // made again if one is added
  return true;
}

bool Problem::State::ListsFitTheRoutines(std::string* why) {
  for (QZ_ModelType* model : models) {
    const EquationRecord record(*model);
    for (int i = 0; i < record.ProcedureCallCount(); ++i) {
      const QZ_ProcedureType* call = record.ProcedureCall(i);
      const QZ_COMPONENTLISTNAME* list = call != nullptr ? call->ComponentListName() : nullptr;
      if (list == nullptr || list->ComponentCount() <= kMaxListComponents) continue;
      return Fail(why, "the component list of " + PathOf(model) + " holds " +
                           std::to_string(list->ComponentCount()) +
                           " components; the routine libraries take at most " +
                           std::to_string(kMaxListComponents));
    }
  }
  return true;
}

bool Problem::Build(std::string* why) {
  State& s = *m_state;
  if (s.built && !s.needStep && !s.needBuild) {
    if (!s.buildOk && why != nullptr) *why = s.buildWhy;
    return s.buildOk;
  }
  s.built = true;
  s.buildOk = s.BuildNow(&s.buildWhy);
  s.needBuild = false;
  if (s.buildOk) s.buildWhy.clear();
  if (!s.buildOk && why != nullptr) *why = s.buildWhy;
  return s.buildOk;
}

bool Problem::IsBuilt() const { return m_state->built; }
bool Problem::ConnectedPortsDiffer() const { return m_state->portsDiffer; }

const std::vector<QZ_ModelType*>& Problem::Models() const { return m_state->models; }
const VariableList& Problem::Variables() const { return m_state->variables; }

VariableList::VariableList(std::vector<QZ_Variable*>&& variables) : m_size(variables.size()) {
  // Every variable's window taken first, while windows are left; then the
  // list is narrow when each one fits.
  TokenWindows windows = TokenWindows::Now();
  std::uint32_t word;
  const auto stored = [](const QZ_Variable* v) {
    return StoredToken::Address(Token::kVariable, v);
  };
  for (const QZ_Variable* v : variables)
    if (!windows.Encode(stored(v), word)) {
      TokenWindows::Take(reinterpret_cast<std::uintptr_t>(v));
      windows = TokenWindows::Now();
    }
  bool fits = true;
  for (const QZ_Variable* v : variables) fits = fits && windows.Encode(stored(v), word);
  if (!fits) {
    m_wide = std::move(variables);
    m_wide.shrink_to_fit();
    return;
  }
  m_words.reserve(variables.size());
  for (const QZ_Variable* v : variables) {
    windows.Encode(stored(v), word);
    m_words.push_back(word);
  }
  m_narrow = true;
}

QZ_Variable* VariableList::Narrow(std::size_t i) const {
  return TokenWindows::Decode(m_words[i]).AddressOf<QZ_Variable*>();
}

}  // namespace zebexp
