// The compiled system and its compiler.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "branch_slots.h"
#include "solver/initialise.h"
#include "solver/system_state.h"
#include "zebexp/evaluate.h"

namespace zebexp {

namespace {

std::uint64_t g_compilations = 0;

class Compiler {
 public:
  Compiler(Problem& problem, const Groups& groups) : m_problem(problem), m_groups(groups) {
    m_operandOf.Reserve(problem.Variables().size(), OperandHash);
    for (int g = 0; g < groups.Count(); ++g) {
      bool fixed = false;
      for (auto m = groups.Begin(g); m != groups.End(g); ++m) {
        m_operandOf.Insert(Operand{*m, g, -1}, Hash(*m), OperandHash);
        fixed = fixed || (*m)->CurrentSpec() == QZ_SPEC_FIXED;
      }
      m_groupFixed.push_back(fixed);
    }
  }

  std::shared_ptr<const CompiledSystem> Run() {
    auto compiled = std::make_shared<CompiledSystem>();
    m_c = compiled.get();
    CompiledSystem& c = *m_c;
    c.id = ++g_compilations;
    MixtureElements();
    Rows rows;
    TakeRows(rows);
    NumberUnknowns(rows.equations);
    // The rows' equations first, in order: row r's is equation r, each row
    // its own record even should an equation hold two rows.
    for (const QZ_EquationType* e : rows.equations) EquationFor(e, true);
    // The other branches of run-time blocks, and their conditions.
    std::vector<std::vector<int>> candidates(c.Rows());
    for (std::size_t r = 0; r < c.Rows(); ++r) candidates[r].push_back(static_cast<int>(r));
    for (const ModelRows& d : rows.dynamicModels) Branches(d, candidates);
    MarkIdentities(rows.identities);
    if (!c.mixings.empty()) c.mixingOf.resize(c.equations.size(), -1);
    Pattern(candidates);
    Bounds();
    Trim();
    c.patternEpoch = detail::g_patternEpoch;
    c.attributeEpoch = detail::g_attributeEpoch;
    return compiled;
  }

 private:
  // A model with run-time blocks: its rows (from `first`, `count` of them)
  // and the equations active in it now, by their slots.
  struct ModelRows {
    QZ_ModelType* model;
    std::size_t first, count;
    std::vector<const QZ_EquationType*> active;
  };
  // The system's rows as the models give them: each row's equation, the
  // equations set aside as holding identically, the models with blocks.
  struct Rows {
    std::vector<ModelRows> dynamicModels;
    std::vector<const QZ_EquationType*> equations;
    std::vector<const QZ_EquationType*> identities;
  };

  // Each model's active equations in order, a row each but those that hold
  // identically; every time derivative they read is set to 0 on the way.
  void TakeRows(Rows& rows) {
    CompiledSystem& c = *m_c;
    std::unordered_set<const QZ_Variable*> derivatives;
    for (QZ_ModelType* model : m_problem.Models()) {
      std::vector<const QZ_EquationType*> active = ActiveEquations(*model);
      const EquationRecord record(*model);
      const std::size_t first = c.Rows();
      ZeroDerivatives(record, derivatives);
      for (std::size_t i = 0; i < active.size(); ++i) {
        if (active[i] == nullptr) continue;
        if (HoldsIdentically(*active[i])) {
          rows.identities.push_back(active[i]);
          continue;
        }
        c.rowSlot.push_back(static_cast<int>(i));
        rows.equations.push_back(active[i]);
      }
      if (record.ConditionCount() > 0 && c.Rows() > first)
        rows.dynamicModels.push_back({model, first, c.Rows() - first, std::move(active)});
    }
  }

  // Steady state: every time derivative in the model's equations is 0.
  // Each is listed once (`seen`, over every model).
  void ZeroDerivatives(const EquationRecord& record, std::unordered_set<const QZ_Variable*>& seen) {
    for (int e = 0; e < record.EquationCount(); ++e) {
      const EquationBody& body = ModelEquations::Body(*record.Equation(e));
      for (const Token t : body.tokens) {
        if (t.kind != Token::kVariable) continue;
        auto* variable = dynamic_cast<QZ_Variable*>(t.variable);
        if (variable != nullptr && variable->DerivativeOf() != nullptr &&
            seen.insert(variable).second) {
          variable->SetCurrentValue(0.0);
          m_c->derivatives.push_back(variable);
        }
      }
    }
  }

  // The unknowns: the free variables of the equations, each group once,
  // in the order they first appear.
  void NumberUnknowns(const std::vector<const QZ_EquationType*>& equations) {
    CompiledSystem& c = *m_c;
    for (const QZ_EquationType* e : equations) {
      for (const Token t : ModelEquations::Body(*e).tokens) {
        if (t.kind != Token::kVariable) continue;
        QZ_Variable* v = Solvable(t.variable);
        if (v == nullptr) continue;
        Operand& o = OperandFor(v);
        if (IsFixed(v, o) || IsHeld(v, o) || o.slot >= 0) continue;
        // The group's first member stands for it; every solvable member
        // reads its column.
        const int g = o.group;
        if (g < 0) {
          o.slot = c.n;
          c.unknown.push_back(v);
        } else {
          for (auto m = m_groups.Begin(g); m != m_groups.End(g); ++m)
            if (Solvable(*m) != nullptr) Find(*m)->slot = c.n;
          c.unknown.push_back(*m_groups.Begin(g));
        }
        c.unknownGroup.push_back(g);
        c.kind.push_back(OperandKind::kNumber);
        ++c.n;
      }
    }
  }

  // A model's run-time blocks flattened into the system's items, with
  // their conditions; each of its rows' candidates gains the equations its
  // slot may take on another branch.
  void Branches(const ModelRows& d, std::vector<std::vector<int>>& candidates) {
    CompiledSystem& c = *m_c;
    const ModelEquations& st = *StateOf(*d.model);
    CompiledSystem::Dynamic dyn{};
    dyn.items = static_cast<int>(c.items.size());
    const PatternLayout layout = LayOut(st);
    Flatten(st, layout.items, SlotsOf(st, layout.items), dyn.indices);
    dyn.itemCount = static_cast<int>(c.items.size()) - dyn.items;
    dyn.rows = static_cast<int>(c.dynamicRows.size());
    dyn.rowCount = static_cast<int>(d.count);
    std::vector<int> rowOfIndex(static_cast<std::size_t>(dyn.indices), -1);
    for (std::size_t r = d.first; r < d.first + d.count; ++r) {
      c.dynamicRows.push_back(static_cast<int>(r));
      const int slot = c.rowSlot[r];
      if (slot < dyn.indices) rowOfIndex[static_cast<std::size_t>(slot)] = static_cast<int>(r);
    }
    for (int i = dyn.items; i < dyn.items + dyn.itemCount; ++i) {
      const CompiledSystem::Item& item = c.items[static_cast<std::size_t>(i)];
      if (item.kind != PatternItem::kEquation) continue;
      const int r =
          item.index < dyn.indices ? rowOfIndex[static_cast<std::size_t>(item.index)] : -1;
      if (r < 0) continue;
      std::vector<int>& list = candidates[static_cast<std::size_t>(r)];
      if (std::find(list.begin(), list.end(), item.value) == list.end()) list.push_back(item.value);
    }
    c.dynamic.push_back(dyn);
  }

  // The equations that hold identically, where a block may choose them.
  void MarkIdentities(const std::vector<const QZ_EquationType*>& identities) {
    CompiledSystem& c = *m_c;
    c.identity.assign(c.equations.size(), 0);
    for (const QZ_EquationType* e : identities) {
      const auto found = m_equationOf.find(e);
      if (found != m_equationOf.end()) c.identity[static_cast<std::size_t>(found->second)] = 1;
    }
  }

  // What the compiler knows of a variable or parameter an equation reads:
  // its group, and the slot it reads. Every operand of every equation is
  // looked up, so the three sit in one slot of one table (open_index.h).
  struct Operand {
    const QZ_VarParam* v;  // null: free
    int group;             // -1: in none
    int slot;              // -1: none yet
  };
  struct OperandRules {
    static Operand Free() { return Operand{nullptr, -1, -1}; }
    static bool IsFree(const Operand& o) { return o.v == nullptr; }
    static constexpr std::size_t kFirst = 64;
    static constexpr std::size_t kFullTimes = 1, kFullPer = 2;
  };
  static std::size_t Hash(const QZ_VarParam* v) {
    return SpreadBits(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(v) >> 3));
  }
  static std::size_t OperandHash(const Operand& o) { return Hash(o.v); }

  Operand* Find(const QZ_VarParam* v) {
    return m_operandOf.Find(Hash(v), [v](const Operand& o) { return o.v == v; });
  }
  // The entry of `v`, made when it has none; valid until the next one is
  // made.
  Operand& OperandFor(QZ_VarParam* v) {
    if (Operand* found = Find(v)) return *found;
    m_operandOf.Insert(Operand{v, -1, -1}, Hash(v), OperandHash);
    return *Find(v);
  }

  // `v` is solvable; `o` its entry.
  bool IsFixed(QZ_Variable* v, const Operand& o) const {
    if (o.group >= 0) return m_groupFixed[static_cast<std::size_t>(o.group)];
    return v->CurrentSpec() == QZ_SPEC_FIXED;
  }

  // Whether `v` (solvable; `o` its entry) is a state held in a steady state.
  bool IsHeld(QZ_Variable* v, const Operand& o) const {
    if (o.group >= 0) return m_groupHeld.count(o.group) != 0;
    return m_held.count(v) != 0;
  }

  // In a steady state an equation of time derivatives alone ($X = 0, the
  // derivative of one state only) holds identically: it leaves the system.
  // A state of specification Initial then keeps its value (the equation
  // says it does not change), in place of the unknown the equation would
  // have set; a fixed one is a constant anyway. Any other state keeps the
  // equation, which the degrees-of-freedom check names.
  bool HoldsIdentically(const QZ_EquationType& equation) {
    if (equation.ProcedureExpression() != nullptr) return false;
    QZ_Variable* state = nullptr;
    for (const Token t : ModelEquations::Body(equation).tokens) {
      if (t.kind != Token::kVariable) continue;
      auto* derivative = dynamic_cast<QZ_Variable*>(t.variable);
      QZ_Variable* of = derivative != nullptr ? derivative->DerivativeOf() : nullptr;
      if (of == nullptr || (state != nullptr && of != state)) return false;
      state = of;
    }
    if (state == nullptr) return false;
    const Evaluation residual = Evaluate(equation);
    if (!residual.ok || residual.value != 0.0) return false;
    Operand& o = OperandFor(state);
    // What the state's specification made of the equation is kept, so that
    // a later change of it compiles the system again.
    const char kind = CompiledSystem::IdentityKind(m_problem, state);
    m_c->identityStates.push_back(state);
    m_c->identityKinds.push_back(kind);
    if (IsFixed(state, o)) return true;
    if (kind != CompiledSystem::kHeldState) return false;
    const bool first =
        o.group >= 0 ? m_groupHeld.insert(o.group).second : m_held.insert(state).second;
    if (first) m_c->held.push_back(o.group >= 0 ? *m_groups.Begin(o.group) : state);
    return true;
  }

  // The slot an operand reads: its unknown's column, or a slot of its own.
  // The unknowns are all numbered before the first operand's slot is.
  int SlotOf(QZ_VarParam* v) {
    Operand& o = OperandFor(v);
    if (o.slot >= 0) return o.slot;
    const int slot = m_c->Slots();
    m_c->constant.push_back(v);
    QZ_Variable* variable = Solvable(v);
    m_c->constantFixed.push_back(variable != nullptr && IsFixed(variable, o));
    const OperandKind kind = detail::KindOf(v->CurrentValue());
    m_c->kind.push_back(kind);
    m_c->texts = m_c->texts || kind == OperandKind::kText;
    o.slot = slot;
    return slot;
  }

  int Program(const Token* tokens, int count, const QZ_EquationType* equation) {
    CompiledSystem& c = *m_c;
    CompiledSystem::Equation e;
    e.equation = equation;
    e.operands = static_cast<int>(c.operandSlot.size());
    std::string why;
    m_operands.clear();
    const std::size_t numbers = c.programs.numbers.size();
    const std::size_t texts = c.programs.texts.size();
    const int root = detail::Compile(tokens, count, c.programs, m_operands, &why);
    if (root < 0) {
      e.extra = static_cast<int>(c.errors.size());
      c.errors.push_back(why);
    } else {
      e.target = Shared(root, numbers, texts);
    }
    for (QZ_VarParam* v : m_operands) c.operandSlot.push_back(SlotOf(v));
    e.operandCount = static_cast<int>(m_operands.size());
    c.operandEntry.resize(c.operandSlot.size(), -1);
    c.equations.push_back(e);
    if (root >= 0) Mixture(equation);
    return static_cast<int>(c.equations.size()) - 1;
  }

  // The models with a liquid-plus-salt mixture (kLiquidSaltMixture): those
  // with a member named as its fraction; by their paths, and their
  // holders' (an external-variable element's mixture may be its holder's).
  void MixtureElements() {
    for (QZ_ModelType* model : m_problem.Models()) {
      bool mixture = false;
      for (int i = 0, n = model->PropertyCount(); i < n && !mixture; ++i) {
        const QZ_Type* member = model->Property(i);
        mixture =
            member != nullptr && std::strcmp(member->Name(), kLiquidSaltMixture.fraction) == 0;
      }
      if (!mixture) continue;
      std::string path = m_problem.PathOf(model);
      std::string holder = CutPath(path).owner;
      m_mixtureElements.emplace(model, std::make_pair(std::move(path), std::move(holder)));
    }
  }

  // The equation just compiled (its operands m_operands) states a property
  // of its model's mixture where its operands hold, of the model or its
  // holder, the mixture's fraction and the liquid's once each, and of one
  // property alone both the mixture's member and the liquid's at the same
  // index (XS("A") with X("A")). Told by the members, whatever the
  // equation's name or the order of its terms.
  void Mixture(const QZ_EquationType* equation) {
    if (m_mixtureElements.empty() || equation == nullptr) return;
    const auto element = m_mixtureElements.find(equation->Owner());
    if (element == m_mixtureElements.end()) return;
    const MixtureMembers& table = kLiquidSaltMixture;
    std::vector<const MemberPath*> member(m_operands.size(), nullptr);
    int fraction = -1, fractions = 0, liquidFractions = 0;
    for (std::size_t k = 0; k < m_operands.size(); ++k) {
      const MemberPath& cut = PathOf(m_operands[k]);
      if (cut.owner != element->second.first && cut.owner != element->second.second) continue;
      member[k] = &cut;
      if (cut.member == table.fraction) {
        fraction = static_cast<int>(k);
        ++fractions;
      } else if (cut.member == table.liquidFraction) {
        ++liquidFractions;
      }
    }
    if (fractions != 1 || liquidFractions != 1) return;
    CompiledSystem::Mixing found{fraction, -1, -1, false};
    int properties = 0;
    for (std::size_t k = 0; k < member.size(); ++k)
      for (const MixtureMembers::Property& property : table.properties) {
        if (member[k] == nullptr || member[k]->member != property.mixture) continue;
        for (std::size_t j = 0; j < member.size(); ++j)
          if (member[j] != nullptr && member[j]->member == property.liquid &&
              member[j]->index == member[k]->index) {
            found.own = static_cast<int>(k);
            found.liquid = static_cast<int>(j);
            ++properties;
          }
      }
    CompiledSystem& c = *m_c;
    const CompiledSystem::Equation& e = c.equations.back();
    const auto slot = [&](int k) {
      return c.operandSlot[static_cast<std::size_t>(e.operands + k)];
    };
    // Two members matched as one read the same value: nothing to stand at.
    if (properties != 1 || slot(found.own) == slot(found.liquid)) return;
    // No other variable of the element among the operands (no salt phase's:
    // a chemistry without salt reactions): the mixture is its liquid alone,
    // LSF = LF, and A = B is the row at every fraction; as written it leaves
    // A all but free where the liquid is nearly absent (a smoothed basis
    // keeps LF near its tolerance / 4).
    found.alone = true;
    for (std::size_t k = 0; k < member.size(); ++k)
      if (member[k] != nullptr && member[k]->member != table.fraction &&
          member[k]->member != table.liquidFraction && static_cast<int>(k) != found.own &&
          static_cast<int>(k) != found.liquid && Solvable(m_operands[k]) != nullptr)
        found.alone = false;
    c.mixingOf.resize(c.equations.size(), -1);
    c.mixingOf.back() = static_cast<int>(c.mixings.size());
    c.mixings.push_back(found);
  }

  // An operand's path cut at its last member; each once.
  const MemberPath& PathOf(const QZ_VarParam* v) {
    const auto found = m_paths.find(v);
    if (found != m_paths.end()) return found->second;
    return m_paths.emplace(v, CutPath(m_problem.PathOf(v))).first->second;
  }

  // One program for equations alike in all but their operands (every
  // stream of a chain writes the same few): the program just compiled, at
  // `root`, or an earlier one like it, the new one then taken back.
  int Shared(int root, std::size_t numbers, std::size_t texts) {
    detail::ProgramStore& store = m_c->programs;
    std::string key;
    for (std::size_t i = static_cast<std::size_t>(root); i < store.nodes.size(); ++i) {
      const detail::ProgramNode& node = store.nodes[i];
      const std::uint32_t head[2] = {node.op, node.size};
      key.append(reinterpret_cast<const char*>(head), sizeof head);
      if (node.op == detail::kLeafNumber) {
        const double x = store.numbers[static_cast<std::size_t>(node.arg)];
        key.append(reinterpret_cast<const char*>(&x), sizeof x);
      } else if (node.op == detail::kLeafText) {
        const char* t = store.texts[static_cast<std::size_t>(node.arg)];
        key.append(reinterpret_cast<const char*>(&t), sizeof t);
      } else {
        key.append(reinterpret_cast<const char*>(&node.arg), sizeof node.arg);
      }
    }
    const auto found = m_programs.emplace(std::move(key), root);
    if (found.second) return root;
    store.nodes.resize(static_cast<std::size_t>(root));
    store.numbers.resize(numbers);
    store.texts.resize(texts);
    return found.first->second;
  }

  // An equation compiled once, however often it is asked for; `fresh`: a
  // record of its own all the same (a row's).
  int EquationFor(const QZ_EquationType* equation, bool fresh = false) {
    const auto found = fresh ? m_equationOf.end() : m_equationOf.find(equation);
    if (found != m_equationOf.end()) return found->second;
    CompiledSystem& c = *m_c;
    const EquationBody& body = ModelEquations::Body(*equation);
    int id;
    if (QZ_ProcedureType* p = equation->ProcedureExpression()) {
      CompiledSystem::Equation e;
      e.equation = equation;
      e.operands = static_cast<int>(c.operandSlot.size());
      for (const Token t : body.tokens)
        if (t.kind == Token::kVariable) c.operandSlot.push_back(SlotOf(t.variable));
      e.operandCount = static_cast<int>(c.operandSlot.size()) - e.operands;
      c.operandEntry.resize(c.operandSlot.size(), -1);
      const auto call = m_callOf.emplace(p, static_cast<int>(c.calls.size()));
      if (call.second) c.calls.push_back(p);
      e.target = -2 - call.first->second;
      e.extra = equation->ProcedureEquationNumber() - 1;
      c.equations.push_back(e);
      id = static_cast<int>(c.equations.size()) - 1;
    } else {
      const std::vector<Token> tokens = body.tokens.Expand();
      id = Program(tokens.data(), static_cast<int>(tokens.size()), equation);
    }
    m_equationOf.emplace(equation, id);
    return id;
  }

  void Flatten(const ModelEquations& st, const std::vector<PatternItem>& items,
               const std::vector<int>& slotOf, int& indices) {
    CompiledSystem& c = *m_c;
    for (const PatternItem& item : items) {
      if (item.kind == PatternItem::kEquation) {
        const int slot = slotOf[static_cast<std::size_t>(item.position)];
        if (slot < 0) continue;
        const int id = EquationFor(st.equations[static_cast<std::size_t>(item.position)]);
        c.items.push_back({PatternItem::kEquation, id, slot, 0, 0});
        indices = std::max(indices, slot + 1);
      } else if (item.kind == PatternItem::kBlock) {
        const std::vector<Token> tokens =
            st.conditions[static_cast<std::size_t>(item.position)].tokens.Expand();
        const int condition = Program(tokens.data(), static_cast<int>(tokens.size()), nullptr);
        const std::size_t at = c.items.size();
        c.items.push_back({PatternItem::kBlock, condition, -1, 0, 0});
        Flatten(st, item.then, slotOf, indices);
        c.items[at].thenCount = static_cast<int>(c.items.size() - at - 1);
        Flatten(st, item.otherwise, slotOf, indices);
        c.items[at].elseCount = static_cast<int>(c.items.size() - at - 1) - c.items[at].thenCount;
      }
    }
  }

  // Each row's entries: the unknowns of its candidate equations, each once;
  // numbered by columns, each column's rows ascending; then the LU's
  // analysis of the pattern.
  void Pattern(const std::vector<std::vector<int>>& candidates) {
    CompiledSystem& c = *m_c;
    const std::size_t m = c.Rows();
    const std::size_t n = static_cast<std::size_t>(c.n);
    std::vector<int> rowStart(1, 0), column, entryOf(c.operandSlot.size(), -1);
    for (std::size_t r = 0; r < m; ++r) {
      const std::size_t first = column.size();
      for (int id : candidates[r]) {
        const CompiledSystem::Equation& e = c.equations[static_cast<std::size_t>(id)];
        for (int k = e.operands; k < e.operands + e.operandCount; ++k) {
          const int slot = c.operandSlot[static_cast<std::size_t>(k)];
          if (slot >= c.n) continue;
          std::size_t at = first;
          while (at < column.size() && column[at] != slot) ++at;
          if (at == column.size()) column.push_back(slot);
          entryOf[static_cast<std::size_t>(k)] = static_cast<int>(at);
        }
      }
      rowStart.push_back(static_cast<int>(column.size()));
    }
    std::vector<int> starts(n + 1, 0);
    for (int col : column) ++starts[static_cast<std::size_t>(col) + 1];
    for (std::size_t j = 0; j < n; ++j) starts[j + 1] += starts[j];
    std::vector<int> next(starts.begin(), starts.end() - 1);
    std::vector<int> rowsOf(column.size()), packed(column.size());
    for (std::size_t r = 0; r < m; ++r)
      for (int e = rowStart[r]; e < rowStart[r + 1]; ++e) {
        const int at = next[static_cast<std::size_t>(column[static_cast<std::size_t>(e)])]++;
        rowsOf[static_cast<std::size_t>(at)] = static_cast<int>(r);
        packed[static_cast<std::size_t>(e)] = at;
      }
    for (std::size_t k = 0; k < entryOf.size(); ++k)
      c.operandEntry[k] = entryOf[k] < 0 ? -1 : packed[static_cast<std::size_t>(entryOf[k])];
    c.entries = static_cast<int>(column.size());
    // only a square system is solved
    if (m == n) c.lu.Analyse(c.n, std::move(starts), std::move(rowsOf));
  }

  // Every list at its size: the system is kept for many solutions.
  void Trim() {
    CompiledSystem& c = *m_c;
    c.unknown.shrink_to_fit();
    c.unknownGroup.shrink_to_fit();
    c.constant.shrink_to_fit();
    c.constantFixed.shrink_to_fit();
    c.kind.shrink_to_fit();
    c.equations.shrink_to_fit();
    c.operandSlot.shrink_to_fit();
    c.operandEntry.shrink_to_fit();
    c.programs.nodes.shrink_to_fit();
    c.programs.numbers.shrink_to_fit();
    c.programs.texts.shrink_to_fit();
    c.rowSlot.shrink_to_fit();
    c.bounds.shrink_to_fit();
    c.boundsOf.shrink_to_fit();
    c.items.shrink_to_fit();
    c.dynamicRows.shrink_to_fit();
    c.derivatives.shrink_to_fit();
    c.held.shrink_to_fit();
    c.identity.shrink_to_fit();
    c.identityStates.shrink_to_fit();
    c.identityKinds.shrink_to_fit();
    c.mixings.shrink_to_fit();
    c.mixingOf.shrink_to_fit();
    c.smoothing.shrink_to_fit();
  }

  // Each unknown's bounds, the tightest of its group; each pair once (by
  // its numbers' bits, so that -0 and 0 stay apart).
  void Bounds() {
    CompiledSystem& c = *m_c;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint32_t> pairs;
    const auto bits = [](double v) {
      std::uint64_t b;
      std::memcpy(&b, &v, sizeof b);
      return b;
    };
    c.boundsOf.reserve(static_cast<std::size_t>(c.n));
    detail::SmoothingTolerances tolerances(m_problem);
    for (int col = 0; col < c.n; ++col) {
      QZ_Variable* v = c.unknown[static_cast<std::size_t>(col)];
      const int g = c.unknownGroup[static_cast<std::size_t>(col)];
      double lower = v->QZ_LOWERValue();
      double upper = v->QZ_UPPERValue();
      double slack = tolerances.SlackOf(v);
      if (g >= 0)
        for (auto m = m_groups.Begin(g); m != m_groups.End(g); ++m) {
          lower = std::max(lower, (*m)->QZ_LOWERValue());
          upper = std::min(upper, (*m)->QZ_UPPERValue());
          slack = std::max(slack, tolerances.SlackOf(*m));
        }
      upper += slack;
      const CompiledSystem::Bounds b{std::isnan(lower) ? -kInfinity : lower,
                                     std::isnan(upper) ? kInfinity : upper};
      const auto found = pairs.emplace(std::make_pair(bits(b.lower), bits(b.upper)),
                                       static_cast<std::uint32_t>(c.bounds.size()));
      if (found.second) c.bounds.push_back(b);
      c.boundsOf.push_back(found.first->second);
    }
    c.smoothing = tolerances.Asked();
  }

  Problem& m_problem;
  const Groups& m_groups;
  CompiledSystem* m_c = nullptr;
  OpenIndex<Operand, OperandRules> m_operandOf;
  std::vector<bool> m_groupFixed;
  std::unordered_set<const QZ_Variable*> m_held;  // states held, by themselves
  std::unordered_set<int> m_groupHeld;            // or by their groups
  std::unordered_map<const QZ_EquationType*, int> m_equationOf;
  std::unordered_map<const QZ_ProcedureType*, int> m_callOf;
  std::vector<QZ_VarParam*> m_operands;
  std::unordered_map<std::string, int> m_programs;
  // The models with a liquid-plus-salt mixture: their paths and holders'.
  std::unordered_map<const QZ_ModelType*, std::pair<std::string, std::string>> m_mixtureElements;
  std::unordered_map<const QZ_VarParam*, MemberPath> m_paths;
};

}  // namespace

SolverWorkspace& WorkspaceOf(Problem& problem) {
  if (auto* kept = dynamic_cast<SolverWorkspace*>(problem.GetWorkspace())) return *kept;
  auto fresh = std::make_unique<SolverWorkspace>();
  SolverWorkspace& w = *fresh;
  problem.SetWorkspace(std::move(fresh));
  return w;
}

char CompiledSystem::IdentityKind(Problem& problem, QZ_Variable* state) {
  bool fixed = state->CurrentSpec() == QZ_SPEC_FIXED;
  bool initial = state->CurrentSpec() == QZ_SPEC_INITIAL;
  for (QZ_Variable* m : problem.Matched(state)) {
    fixed = fixed || m->CurrentSpec() == QZ_SPEC_FIXED;
    initial =
        initial && m->CurrentSpec() != QZ_SPEC_FREE && m->CurrentSpec() != QZ_SPEC_RATEINITIAL;
  }
  return fixed ? kFixedState : initial ? kHeldState : kKeptState;
}

std::shared_ptr<const CompiledSystem> Compile(Problem& problem, const Groups& groups) {
  return Compiler(problem, groups).Run();
}

}  // namespace zebexp
