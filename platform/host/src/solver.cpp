#include "zebexp/solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "branch_slots.h"
#include "epochs.h"
#include "equation_state.h"
#include "flash_start.h"
#include "open_index.h"
#include "program.h"
#include "sparse_lu.h"
#include "zebexp/equations.h"
#include "zebexp/evaluate.h"
#include "zebexp/messages.h"
#include "zebexp/procedures.h"
#include "zebexp/testing.h"
#include "zebexp/vars.h"

namespace zebexp {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::string Plural(int n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Six significant digits: enough to read a residual by.
std::string Short(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", x);
  return buf;
}

// Names separated by ", " (a NameList, or a vector of strings).
template <typename Names>
std::string Joined(const Names& names) {
  std::string out;
  for (const std::string_view n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

}  // namespace

// --- name lists --------------------------------------------------------------------

NameList::NameList(std::initializer_list<std::string_view> names) {
  Builder builder;
  for (const std::string_view name : names) builder.Add(name);
  *this = builder.Build();
}

NameList::NameList(const std::vector<std::string>& names) {
  Builder builder;
  for (const std::string& name : names) builder.Add(name);
  *this = builder.Build();
}

void NameList::Builder::Add(std::string_view name) {
  if (name.size() > std::numeric_limits<std::uint32_t>::max() - m_text.size())
    throw std::length_error("a name list holds at most 4 GiB of names");
  m_text += name;
  m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
}

NameList NameList::Builder::Build() {
  NameList list;
  if (!m_ends.empty()) {
    // Copied at their size: the builder's spare room is not kept.
    auto store = std::make_shared<Store>();
    store->text = m_text;
    store->ends = m_ends;
    list.m_store = std::move(store);
  }
  std::string().swap(m_text);
  std::vector<std::uint32_t>().swap(m_ends);
  return list;
}

// --- the report texts -------------------------------------------------------------

std::string StructureReport::Text() const {
  std::string text = Plural(equations, "equation") + ", " + Plural(unknowns, "unknown");
  if (ok())
    text += ": square";
  else if (equations == unknowns)
    text += ": square but structurally singular";
  else
    text += equations > unknowns ? ": over-specified" : ": under-specified";
  if (!unused.empty()) text += "\nfree variables in no equation: " + Joined(unused);
  // Freeing a fixed variable of the over-determined part removes one
  // equation too many, a group fixed at more than one member as many as
  // its fixes; where they add up to fewer than there are equations too
  // many (equations that fight over their unknowns alone), the part is
  // named as it is.
  int freeable = 0;
  for (const int fixes : overFixes) freeable += fixes;
  if (!overEquations.empty() && overBy > 0 && freeable >= overBy) {
    text += "\nover-specified by " + std::to_string(overBy) + ": free " + std::to_string(overBy) +
            " of ";
    for (std::size_t i = 0; i < overFixed.size(); ++i) {
      if (i > 0) text += ", ";
      text += overFixed[i];
      const int fixes = i < overFixes.size() ? overFixes[i] : 1;
      const std::string n = std::to_string(fixes);
      if (fixes > 1) text += " (fixed " + n + " times: counts " + n + ")";
    }
    text += " (equations " + Joined(overEquations) + ")";
  } else if (!overEquations.empty()) {
    text += "\nover-specified by " + std::to_string(overBy) + ": equations " +
            Joined(overEquations) + "; variables " +
            (overVariables.empty() ? std::string("none") : Joined(overVariables));
  }
  if (!underVariables.empty())
    text +=
        "\nunder-specified by " + std::to_string(underBy) + ": fix " + std::to_string(underBy) +
        " of " + Joined(underVariables) +
        (underEquations.empty() ? std::string() : " (equations " + Joined(underEquations) + ")");
  for (const std::string_view block : shortBranches) {
    text += "\nrun-time block ";
    text += block;
  }
  return text;
}

std::string SolveReport::Text() const {
  std::string text;
  if (converged) {
    text = "converged in " + Plural(iterations, "iteration") + ": largest scaled residual " +
           Short(residual);
  } else if (nothingToSolve) {
    text = message;
  } else {
    text = "not converged: " + message;
    if (!hint.empty()) text += "\n" + hint;
    if (!largest.empty()) text += "\nlargest residuals:";
    for (const Residual& r : largest)
      text += "\n  " + r.equation + ": " + Short(r.residual) + " (scaled " + Short(r.scaled) + ")";
  }
  return text;
}

// --- the compiled system ----------------------------------------------------------------

namespace {

using detail::OperandKind;

// A time derivative, or a variable the solver does not solve for, is no
// unknown; every other real variable may be one.
QZ_Variable* Solvable(QZ_VarParam* v) {
  auto* variable = dynamic_cast<QZ_Variable*>(v);
  if (variable == nullptr || variable->DerivativeOf() != nullptr) return nullptr;
  return variable;
}

// The groups of matched variables of a built problem, fixed from its build
// on: each group's members, the representative first.
struct Groups {
  bool ready = false;
  std::vector<QZ_Variable*> members;
  std::vector<int> start;  // per group, then the end

  void Collect(const Problem& problem) {
    start.clear();
    members.clear();
    for (QZ_Variable* v : problem.Variables()) {
      const Problem::Group group = problem.Matched(v);
      if (group.empty() || group.front() != v) continue;
      start.push_back(static_cast<int>(members.size()));
      members.insert(members.end(), group.begin(), group.end());
    }
    start.push_back(static_cast<int>(members.size()));
    ready = true;
  }
  int Count() const { return static_cast<int>(start.size()) - 1; }
  QZ_Variable* const* Begin(int g) const { return members.data() + start[static_cast<std::size_t>(g)]; }
  QZ_Variable* const* End(int g) const { return members.data() + start[static_cast<std::size_t>(g) + 1]; }

  // Every group takes the value of its fixed member, or of its
  // representative.
  void Propagate() const {
    for (int g = 0; g < Count(); ++g) {
      QZ_Variable* source = *Begin(g);
      for (auto m = Begin(g); m != End(g); ++m)
        if ((*m)->CurrentSpec() == QZ_SPEC_FIXED) {
          source = *m;
          break;
        }
      const double value = source->v();
      for (auto m = Begin(g); m != End(g); ++m)
        if (*m != source) (*m)->SetCurrentValue(value);
    }
  }
};

std::uint64_t g_compilations = 0;

// Everything about the system that holds while the problem's structure does:
// its rows and unknowns, every equation flattened once into a program over
// one dense array of values (slots), the Jacobian's pattern and the layout
// of the run-time blocks. Read-only once compiled, but for the
// degrees-of-freedom check, made on first request.
struct CompiledSystem {
  std::uint64_t id = 0;
  // The epochs it was compiled at, or found to hold at since (Current).
  mutable std::uint64_t patternEpoch = 0;
  mutable std::uint64_t attributeEpoch = 0;

  // Slots: [0, n) the unknowns' columns; [n, slots) operands read as they
  // stand when a solution starts (fixed variables, parameters, time
  // derivatives, variables of branches not taken).
  int n = 0;
  std::vector<QZ_Variable*> unknown;   // each column's representative
  std::vector<int> unknownGroup;       // its group of matched variables; -1: none
  std::vector<QZ_VarParam*> constant;  // slot n + i reads constant[i]
  std::vector<bool> constantFixed;     // per constant: a variable fixed when compiled
  std::vector<OperandKind> kind;       // per slot, as compiled
  bool texts = false;                  // some slot holds a text
  // Per column its bounds, the tightest of its group (NaN read as none),
  // as a pair of `bounds`: the columns share the few pairs their variables'
  // types give, so that a column costs an index rather than two numbers.
  struct Bounds {
    double lower, upper;
  };
  std::vector<Bounds> bounds;
  std::vector<std::uint32_t> boundsOf;  // per column

  // A token equation is a program; a procedure equation a share of its
  // call. Conditions of run-time blocks are programs without a row.
  struct Equation {
    const QZ_EquationType* equation = nullptr;
    int operands = 0;  // its first operand in operandSlot and operandEntry
    int operandCount = 0;
    int extra = -1;  // a call's equation number from 0; a program's failure (errors) or -1
    // The program's first node (from 0), or the procedure call c as
    // -2 - c; -1: neither (a program that failed).
    int target = -1;

    int Root() const { return target >= 0 ? target : -1; }  // -1: no program
    int Call() const { return target < -1 ? -2 - target : -1; }  // -1: a program
  };
  static_assert(sizeof(Equation) <= 24, "an equation record is three words");
  std::vector<Equation> equations;
  std::vector<int> operandSlot;
  std::vector<int> operandEntry;  // the operand's entry within its row; -1: no unknown
  detail::ProgramStore programs;
  std::vector<std::string> errors;

  // Rows: row r is held by equation r when compiled (its model and index
  // are that equation's); per row its slot among its model's equations
  // (branch_slots.h).
  std::vector<int> rowSlot;
  // The Jacobian's pattern: in each row, every unknown of every equation
  // the row may hold (the branches of run-time blocks alike), each once,
  // numbered by columns (operandEntry gives an operand's entry); the LU
  // analysed it when the system was compiled.
  int entries = 0;
  mutable detail::SparseLU lu;

  // Run-time blocks: per model with any, its pattern laid out as items in
  // the order of a walk (a block, its THEN items, its ELSE items) and the
  // rows that choose among its equations at every evaluation.
  struct Item {
    int kind;   // PatternItem::kEquation or kBlock
    int value;  // the equation, or the block's condition (an equation without a row)
    int index;  // kEquation: its slot in the model (branch_slots.h)
    int thenCount;
    int elseCount;
  };
  struct Dynamic {
    int items;
    int itemCount;
    int rows;  // in dynamicRows
    int rowCount;
    int indices;  // one more than the largest slot
  };
  std::vector<Item> items;
  std::vector<Dynamic> dynamic;
  std::vector<int> dynamicRows;

  std::vector<QZ_ProcedureType*> calls;
  // The time derivatives the equations read: 0 in a steady state.
  std::vector<QZ_Variable*> derivatives;

  // The degrees-of-freedom check, made on first request; the reports of
  // later solutions share its name lists.
  mutable std::unique_ptr<const StructureReport> structure;

  std::size_t Rows() const { return rowSlot.size(); }
  int Slots() const { return n + static_cast<int>(constant.size()); }
  int SlotOf(std::size_t row) const { return rowSlot[row]; }
  const Bounds& BoundsOf(std::size_t col) const { return bounds[boundsOf[col]]; }
  // A value of the column within its bounds; crossing bounds (lower above
  // upper) clip nothing.
  double Clip(std::size_t col, double v) const {
    const Bounds& b = BoundsOf(col);
    return b.lower <= b.upper ? std::min(std::max(v, b.lower), b.upper) : v;
  }
};

// What a problem keeps for its solutions: the groups and the compiled system.
struct SolverWorkspace : Problem::Workspace {
  Groups groups;
  std::shared_ptr<const CompiledSystem> compiled;
};

SolverWorkspace& WorkspaceOf(Problem& problem) {
  if (auto* kept = dynamic_cast<SolverWorkspace*>(problem.GetWorkspace())) return *kept;
  auto fresh = std::make_unique<SolverWorkspace>();
  SolverWorkspace& w = *fresh;
  problem.SetWorkspace(std::move(fresh));
  return w;
}

// Numbers by the addresses they stand for (open_index.h): a table of the
// numbers alone, at most two-thirds full. The caller tells whether a number
// stands for an address (`holds(number, address)`) and, when the table
// grows, which address a number stands for (`keyOf(number)`), from the
// lists the numbers index; an entry costs a few bytes rather than a node of
// a map.
class NumberIndex {
 public:
  // Room for `count` numbers without growing; before the first Insert.
  void Reserve(std::size_t count) {
    if (m_index.empty()) m_index.Reserve(count, [](int) { return std::size_t{0}; });
  }
  // The number that stands for `key`; -1 when none does.
  template <class Holds>
  int Find(const void* key, Holds holds) const {
    const int* found = m_index.Find(Home(key), [&](int number) { return holds(number, key); });
    return found != nullptr ? *found : -1;
  }
  // Adds `number` for `key`, which has none yet.
  template <class KeyOf>
  void Insert(const void* key, int number, KeyOf keyOf) {
    m_index.Insert(number, Home(key), [&](int n) { return Home(keyOf(n)); });
  }

 private:
  struct Rules {
    static int Free() { return -1; }
    static bool IsFree(int number) { return number < 0; }
    static constexpr std::size_t kFirst = 64;
    static constexpr std::size_t kFullTimes = 2, kFullPer = 3;
  };
  static std::size_t Home(const void* key) {
    return SpreadBits(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)));
  }
  OpenIndex<int, Rules> m_index;
};

class Compiler {
 public:
  Compiler(Problem& problem, const Groups& groups) : m_problem(problem), m_groups(groups) {
    for (int g = 0; g < groups.Count(); ++g) {
      bool fixed = false;
      for (auto m = groups.Begin(g); m != groups.End(g); ++m) {
        m_groupOf.emplace(*m, g);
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

    struct ModelRows {
      QZ_ModelType* model;
      std::size_t first, count;
      std::vector<const QZ_EquationType*> active;
    };
    std::vector<ModelRows> dynamicModels;
    std::vector<const QZ_EquationType*> rowEquations;
    std::unordered_set<const QZ_Variable*> derivatives;
    for (QZ_ModelType* model : m_problem.Models()) {
      std::vector<const QZ_EquationType*> active = ActiveEquations(*model);
      const EquationRecord record(*model);
      const std::size_t first = c.Rows();
      for (std::size_t i = 0; i < active.size(); ++i) {
        if (active[i] == nullptr) continue;
        c.rowSlot.push_back(static_cast<int>(i));
        rowEquations.push_back(active[i]);
      }
      // Steady state: every time derivative in the model's equations is 0.
      for (int e = 0; e < record.EquationCount(); ++e) {
        const EquationBody& body = ModelEquations::Body(*record.Equation(e));
        for (const Token t : body.tokens) {
          if (t.kind != Token::kVariable) continue;
          auto* variable = dynamic_cast<QZ_Variable*>(t.variable);
          if (variable != nullptr && variable->DerivativeOf() != nullptr &&
              derivatives.insert(variable).second) {
            variable->SetCurrentValue(0.0);
            c.derivatives.push_back(variable);
          }
        }
      }
      if (record.ConditionCount() > 0 && c.Rows() > first)
        dynamicModels.push_back({model, first, c.Rows() - first, std::move(active)});
    }

    // The unknowns: the free variables of the equations, each group once,
    // in the order they first appear.
    for (const QZ_EquationType* e : rowEquations) {
      for (const Token t : ModelEquations::Body(*e).tokens) {
        if (t.kind != Token::kVariable) continue;
        QZ_Variable* v = Solvable(t.variable);
        if (v == nullptr || IsFixed(v)) continue;
        QZ_Variable* rep = Rep(v);
        if (m_columnOf.emplace(rep, c.n).second) {
          c.unknown.push_back(rep);
          const auto g = m_groupOf.find(rep);
          c.unknownGroup.push_back(g != m_groupOf.end() ? g->second : -1);
          c.kind.push_back(OperandKind::kNumber);
          ++c.n;
        }
      }
    }

    // The rows' equations first, in order: row r's is equation r, each row
    // its own record even should an equation hold two rows.
    for (const QZ_EquationType* e : rowEquations) EquationFor(e, true);
    // The other branches of run-time blocks, and their conditions.
    std::vector<std::vector<int>> candidates(c.Rows());
    for (std::size_t r = 0; r < c.Rows(); ++r)
      candidates[r].push_back(static_cast<int>(r));
    for (const ModelRows& d : dynamicModels) {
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
        const int r = item.index < dyn.indices ? rowOfIndex[static_cast<std::size_t>(item.index)] : -1;
        if (r < 0) continue;
        std::vector<int>& list = candidates[static_cast<std::size_t>(r)];
        if (std::find(list.begin(), list.end(), item.value) == list.end()) list.push_back(item.value);
      }
      c.dynamic.push_back(dyn);
    }
    Pattern(candidates);
    Bounds();
    Trim();
    c.patternEpoch = detail::g_patternEpoch;
    c.attributeEpoch = detail::g_attributeEpoch;
    return compiled;
  }

 private:
  QZ_Variable* Rep(QZ_Variable* v) const {
    const auto g = m_groupOf.find(v);
    return g != m_groupOf.end() ? *m_groups.Begin(g->second) : v;
  }

  bool IsFixed(QZ_Variable* v) const {
    const auto g = m_groupOf.find(v);
    if (g != m_groupOf.end()) return m_groupFixed[static_cast<std::size_t>(g->second)];
    return v->CurrentSpec() == QZ_SPEC_FIXED;
  }

  int ColumnOf(QZ_VarParam* v) const {
    QZ_Variable* solvable = Solvable(v);
    if (solvable == nullptr) return -1;
    const auto found = m_columnOf.find(Rep(solvable));
    return found != m_columnOf.end() ? found->second : -1;
  }

  // The slot an operand reads: its unknown's column, or a slot of its own.
  int SlotOf(QZ_VarParam* v) {
    const int column = ColumnOf(v);
    if (column >= 0) return column;
    const auto found = m_slotOf.find(v);
    if (found != m_slotOf.end()) return found->second;
    const int slot = m_c->Slots();
    m_c->constant.push_back(v);
    QZ_Variable* variable = Solvable(v);
    m_c->constantFixed.push_back(variable != nullptr && IsFixed(variable));
    const OperandKind kind = detail::KindOf(v->CurrentValue());
    m_c->kind.push_back(kind);
    m_c->texts = m_c->texts || kind == OperandKind::kText;
    m_slotOf.emplace(v, slot);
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
    return static_cast<int>(c.equations.size()) - 1;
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
    for (int col = 0; col < c.n; ++col) {
      QZ_Variable* v = c.unknown[static_cast<std::size_t>(col)];
      const int g = c.unknownGroup[static_cast<std::size_t>(col)];
      double lower = v->QZ_LOWERValue();
      double upper = v->QZ_UPPERValue();
      if (g >= 0)
        for (auto m = m_groups.Begin(g); m != m_groups.End(g); ++m) {
          lower = std::max(lower, (*m)->QZ_LOWERValue());
          upper = std::min(upper, (*m)->QZ_UPPERValue());
        }
      const CompiledSystem::Bounds b{std::isnan(lower) ? -kInfinity : lower,
                                     std::isnan(upper) ? kInfinity : upper};
      const auto found =
          pairs.emplace(std::make_pair(bits(b.lower), bits(b.upper)),
                        static_cast<std::uint32_t>(c.bounds.size()));
      if (found.second) c.bounds.push_back(b);
      c.boundsOf.push_back(found.first->second);
    }
  }

  Problem& m_problem;
  const Groups& m_groups;
  CompiledSystem* m_c = nullptr;
  std::unordered_map<const QZ_VarParam*, int> m_groupOf;
  std::vector<bool> m_groupFixed;
  std::unordered_map<const QZ_VarParam*, int> m_columnOf;
  std::unordered_map<const QZ_VarParam*, int> m_slotOf;
  std::unordered_map<const QZ_EquationType*, int> m_equationOf;
  std::unordered_map<const QZ_ProcedureType*, int> m_callOf;
  std::vector<QZ_VarParam*> m_operands;
  std::unordered_map<std::string, int> m_programs;
};

}  // namespace

// --- the system at the problem's values -----------------------------------------------------

struct SteadyStateSystem::State {
  explicit State(Problem& p) : problem(p) {}

  Problem& problem;
  std::string error;
  SolverWorkspace* workspace = nullptr;
  std::shared_ptr<const CompiledSystem> compiled;
  bool fresh = false;  // compiled for this system

  std::vector<double> x;           // per slot
  std::vector<const char*> text;   // per slot, when any holds a text
  std::vector<int> current;        // per row: the equation it holds now
  bool dirty = false;              // unknowns the variables do not hold yet
  // Unknowns changed one at a time (Touch) while not `dirty`: a flush
  // writes only these, so that a step that moves a few unknowns between
  // evaluations costs what it moves, not the whole system.
  std::vector<int> touched;
  // Local evaluation (Refresh): after a whole evaluation (Begin), every
  // unknown touched since is in `moved`, so that the next evaluation redoes
  // only what those reach: the calls they are an input of, the run-time
  // blocks whose conditions read them.
  bool local = false;
  std::vector<int> moved;
  std::vector<int> callStart, callList;    // per column: the calls it is an input of
  std::vector<int> blockStart, blockList;  // per column: the models whose conditions read it
  std::vector<std::uint32_t> stamp;        // per call, then per model with blocks
  std::uint32_t stampNow = 0;
  std::vector<int> stale;

  detail::ProgramRunner runner;
  std::vector<double> partials;
  std::vector<int> active;  // per equation slot of a model with blocks
  bool unrowed = false;     // an active equation has no row (Choose)
  std::vector<char> unrowedIn;  // per model with blocks

  // The procedure calls' results at one point.
  static constexpr int kNotCalled = std::numeric_limits<int>::min();
  std::vector<int> residualStatus, jacobianStatus;
  std::vector<std::vector<double>> callResiduals, callJacobian;

  const CompiledSystem& C() const { return *compiled; }

  // Operands read from the slots.
  struct Slots {
    const int* slot;
    const double* x;
    const char* const* text;
    double Number(int k) const { return x[slot[k]]; }
    const char* Text(int k) const { return text != nullptr ? text[slot[k]] : ""; }
  };
  Slots OperandsOf(const CompiledSystem::Equation& e) const {
    return {C().operandSlot.data() + e.operands, x.data(), text.empty() ? nullptr : text.data()};
  }
  double Run(const CompiledSystem::Equation& e) {
    const int root = e.Root();
    return runner.Value(C().programs, root,
                        static_cast<int>(C().programs.nodes[static_cast<std::size_t>(root)].size),
                        OperandsOf(e));
  }

  void Build() {
    if (!problem.Build(&error)) {
      if (error.empty()) error = "the problem did not build";
      compiled = std::make_shared<CompiledSystem>();
      return;
    }
    workspace = &WorkspaceOf(problem);
    if (!workspace->groups.ready) workspace->groups.Collect(problem);
    SetSimulationTime(problem.Time());
    workspace->groups.Propagate();
    compiled = workspace->compiled;
    if (!Current()) {
      compiled = Compiler(problem, workspace->groups).Run();
      workspace->compiled = compiled;
      fresh = true;
      Load();
    }
    Ready();
    if (PresetConstantCalls() && !Current()) {
      // The conditions choose other branches at the preset values.
      compiled = Compiler(problem, workspace->groups).Run();
      workspace->compiled = compiled;
      fresh = true;
      Load();
      Ready();
    }
  }

  void Ready() {
    current.resize(C().Rows());
    for (std::size_t r = 0; r < current.size(); ++r) current[r] = static_cast<int>(r);
    callResiduals.resize(C().calls.size());
    callJacobian.resize(C().calls.size());
  }

  // Whether the kept system still holds at the problem's values: nothing
  // registered or specified differently since, every operand of the kind it
  // was, every block on the branch it was. Loads the values when it holds.
  bool Current() {
    if (compiled == nullptr) return false;
    if (compiled->patternEpoch != detail::g_patternEpoch) {
      if (!PatternHolds()) return false;
      compiled->patternEpoch = detail::g_patternEpoch;
    }
    if (compiled->attributeEpoch != detail::g_attributeEpoch) {
      if (!AttributesHold()) return false;
      compiled->attributeEpoch = detail::g_attributeEpoch;
    }
    // Steady state: every time derivative in the equations is 0.
    for (QZ_Variable* derivative : C().derivatives) derivative->SetCurrentValue(0.0);
    if (!Load()) return false;
    current.resize(C().Rows());
    for (std::size_t r = 0; r < current.size(); ++r) current[r] = static_cast<int>(r);
    Choose();
    if (unrowed) return false;
    for (std::size_t r = 0; r < current.size(); ++r)
      if (current[r] != static_cast<int>(r)) return false;
    return true;
  }

  // Registrations moved the pattern epoch: the system holds while none of
  // them was this problem's (other problems' models register on their own).
  bool PatternHolds() const {
    for (const QZ_ModelType* model : problem.Models()) {
      const ModelEquations* record = StateOf(*model);
      if (record != nullptr && record->changed > compiled->patternEpoch) return false;
    }
    return true;
  }

  // An attribute moved the attribute epoch: the system holds while what it
  // was compiled from reads as it did: every unknown free (its group
  // alike) within the same bounds, every variable among the constants fixed
  // or free as it was.
  bool AttributesHold() const {
    const CompiledSystem& c = C();
    const Groups& groups = workspace->groups;
    auto fixed = [&](QZ_Variable* v) {
      for (QZ_Variable* m : problem.Matched(v))
        if (m->CurrentSpec() == QZ_SPEC_FIXED) return true;
      return v->CurrentSpec() == QZ_SPEC_FIXED;
    };
    for (int col = 0; col < c.n; ++col) {
      QZ_Variable* v = c.unknown[static_cast<std::size_t>(col)];
      const int g = c.unknownGroup[static_cast<std::size_t>(col)];
      double lower = v->QZ_LOWERValue();
      double upper = v->QZ_UPPERValue();
      if (v->CurrentSpec() == QZ_SPEC_FIXED) return false;
      if (g >= 0)
        for (auto m = groups.Begin(g); m != groups.End(g); ++m) {
          if ((*m)->CurrentSpec() == QZ_SPEC_FIXED) return false;
          lower = std::max(lower, (*m)->QZ_LOWERValue());
          upper = std::min(upper, (*m)->QZ_UPPERValue());
        }
      const CompiledSystem::Bounds& kept = c.BoundsOf(static_cast<std::size_t>(col));
      if ((std::isnan(lower) ? -kInfinity : lower) != kept.lower ||
          (std::isnan(upper) ? kInfinity : upper) != kept.upper)
        return false;
    }
    for (std::size_t i = 0; i < c.constant.size(); ++i) {
      QZ_Variable* v = Solvable(c.constant[i]);
      if (v != nullptr && fixed(v) != c.constantFixed[i]) return false;
    }
    return true;
  }

  // The outputs of procedure calls without variable inputs (a solution
  // mode, a deviate of a constant time) are fixed by their routines: they
  // start at the routines' values, so that the branches the conditions
  // choose at the start see them. True when an output changed.
  bool PresetConstantCalls() {
    const CompiledSystem& c = C();
    ForgetCalls();
    bool changed = false;
    for (const CompiledSystem::Equation& e : c.equations) {
      if (e.Call() < 0 || e.operandCount != 1) continue;
      QZ_ProcedureType* p = c.calls[static_cast<std::size_t>(e.Call())];
      if (p->m_nSolverInputs != 0) continue;
      const std::vector<double>* values = CallResiduals(e.Call(), nullptr);
      if (values == nullptr || e.extra < 0 || static_cast<std::size_t>(e.extra) >= values->size())
        continue;
      const int slot = c.operandSlot[static_cast<std::size_t>(e.operands)];
      const double residual = (*values)[static_cast<std::size_t>(e.extra)];
      if (slot < 0 || slot >= c.n || !std::isfinite(residual) || residual == 0.0) continue;
      x[static_cast<std::size_t>(slot)] -= residual;
      Touch(slot);
      changed = true;
    }
    ForgetCalls();
    Flush();
    return changed;
  }

  // The slots from the variables; false when an operand is no longer of
  // the kind it was compiled for.
  bool Load() {
    const CompiledSystem& c = C();
    x.resize(static_cast<std::size_t>(c.Slots()));
    if (c.texts) text.assign(x.size(), nullptr);
    for (int col = 0; col < c.n; ++col)
      x[static_cast<std::size_t>(col)] =
          detail::NumberOf(c.unknown[static_cast<std::size_t>(col)]->CurrentValue());
    for (std::size_t i = 0; i < c.constant.size(); ++i) {
      const YWValue& value = c.constant[i]->CurrentValue();
      const std::size_t slot = static_cast<std::size_t>(c.n) + i;
      if (detail::KindOf(value) != c.kind[slot]) return false;
      x[slot] = detail::NumberOf(value);
      if (c.texts) text[slot] = value.String();
    }
    dirty = false;
    touched.clear();
    local = false;
    return true;
  }

  // Unknown `col`'s slot changed: the variables take it at the next flush.
  void Touch(int col) {
    if (dirty) return;
    touched.push_back(col);
    if (local) moved.push_back(col);
  }

  // The variables take the unknowns' values, each group alike.
  void Flush() {
    if (!dirty) {
      for (int col : touched) FlushOne(col);
      touched.clear();
      return;
    }
    for (int col = 0; col < C().n; ++col) FlushOne(col);
    touched.clear();
    dirty = false;
  }
  void FlushOne(int col) {
    const CompiledSystem& c = C();
    const double value = x[static_cast<std::size_t>(col)];
    const int g = c.unknownGroup[static_cast<std::size_t>(col)];
    if (g < 0) {
      c.unknown[static_cast<std::size_t>(col)]->SetCurrentValue(value);
    } else {
      const Groups& groups = workspace->groups;
      for (auto m = groups.Begin(g); m != groups.End(g); ++m) (*m)->SetCurrentValue(value);
    }
  }

  void SetUnknowns(const double* values, std::size_t count) {
    const std::size_t n = std::min(count, static_cast<std::size_t>(C().n));
    std::copy(values, values + n, x.begin());
    dirty = dirty || n > 0;
  }

  bool Holds(int condition) {
    const CompiledSystem::Equation& e = C().equations[static_cast<std::size_t>(condition)];
    if (e.Root() < 0) return false;
    const double value = Run(e);
    return value != 0.0 && !std::isnan(value);
  }

  void Walk(int first, int count) {
    const CompiledSystem& c = C();
    for (int i = first; i < first + count;) {
      const CompiledSystem::Item& item = c.items[static_cast<std::size_t>(i)];
      if (item.kind == PatternItem::kEquation) {
        active[static_cast<std::size_t>(item.index)] = item.value;
        ++i;
        continue;
      }
      if (Holds(item.value))
        Walk(i + 1, item.thenCount);
      else
        Walk(i + 1 + item.thenCount, item.elseCount);
      i += 1 + item.thenCount + item.elseCount;
    }
  }

  // The rows of models with run-time blocks take the equations of the
  // branches their conditions choose now. A branch that holds an equation
  // where the compiled one held none (a block whose branches differ in
  // length) has no row for it: `unrowed` tells.
  void Choose() {
    unrowedIn.resize(C().dynamic.size());
    unrowed = false;
    for (std::size_t d = 0; d < unrowedIn.size(); ++d) {
      unrowedIn[d] = ChooseIn(C().dynamic[d]) ? 1 : 0;
      unrowed = unrowed || unrowedIn[d];
    }
  }
  // Choose for one model's blocks: true when its branches hold an equation
  // without a row.
  bool ChooseIn(const CompiledSystem::Dynamic& d) {
    const CompiledSystem& c = C();
    active.assign(static_cast<std::size_t>(d.indices), -1);
    Walk(d.items, d.itemCount);
    int held = 0;
    for (int k = d.rows; k < d.rows + d.rowCount; ++k) {
      const int r = c.dynamicRows[static_cast<std::size_t>(k)];
      const int slot = c.SlotOf(static_cast<std::size_t>(r));
      current[static_cast<std::size_t>(r)] =
          slot < d.indices ? active[static_cast<std::size_t>(slot)] : -1;
      if (current[static_cast<std::size_t>(r)] >= 0) ++held;
    }
    return held != static_cast<int>(active.size()) -
                       static_cast<int>(std::count(active.begin(), active.end(), -1));
  }

  std::string NameOf(std::size_t r) const {
    const int e = r < current.size() ? current[r] : -1;
    if (e >= 0) {
      const QZ_EquationType* equation = C().equations[static_cast<std::size_t>(e)].equation;
      if (equation != nullptr) return problem.EquationName(*equation);
    }
    const QZ_EquationType* held = C().equations[r].equation;
    return problem.PathOf(held->Owner()) + " equation " + std::to_string(held->Index());
  }

  // --- procedure calls --------------------------------------------------------------

  void ForgetCalls() {
    residualStatus.assign(C().calls.size(), kNotCalled);
    jacobianStatus.assign(C().calls.size(), kNotCalled);
    local = false;
  }
  void ForgetCall(int call) {
    residualStatus[static_cast<std::size_t>(call)] = kNotCalled;
    jacobianStatus[static_cast<std::size_t>(call)] = kNotCalled;
  }

  // The call's residuals at this point, computed once.
  const std::vector<double>* CallResiduals(int call, std::string* why) {
    const std::size_t i = static_cast<std::size_t>(call);
    QZ_ProcedureType* p = C().calls[i];
    if (residualStatus[i] == kNotCalled) {
      Flush();
      std::vector<double>& values = callResiduals[i];
      values.assign(static_cast<std::size_t>(std::max(p->m_nOutputValues, 0)), kNaN);
      int position = 0;
      residualStatus[i] = p->Residuals(values.data(), position);
      if (residualStatus[i] < 0 && why != nullptr && why->empty())
        *why = "a procedure call failed: " + ProcedureFailureText(*p, residualStatus[i]);
    }
    return residualStatus[i] < 0 ? nullptr : &callResiduals[i];
  }

  // The call's derivative rows at this point: outputs x (solver inputs + 1).
  const std::vector<double>* CallJacobian(int call, std::string* why) {
    const std::size_t i = static_cast<std::size_t>(call);
    QZ_ProcedureType* p = C().calls[i];
    if (jacobianStatus[i] == kNotCalled) {
      Flush();
      std::vector<double>& values = callJacobian[i];
      const std::size_t width = static_cast<std::size_t>(std::max(p->m_nSolverInputs, 0)) + 1;
      values.assign(static_cast<std::size_t>(std::max(p->m_nOutputValues, 0)) * width, 0.0);
      int position = 0;
      jacobianStatus[i] = p->Jacobian(values.data(), position);
      if (jacobianStatus[i] < 0 && why != nullptr && why->empty())
        *why = "a procedure call's derivatives failed: " +
               ProcedureFailureText(*p, jacobianStatus[i]);
    }
    return jacobianStatus[i] < 0 ? nullptr : &callJacobian[i];
  }

  // --- evaluation ----------------------------------------------------------------------

  // A new evaluation at the current values: the calls' results forgotten,
  // the rows' equations chosen.
  void Begin(std::string* why) {
    if (why != nullptr) why->clear();
    ForgetCalls();
    Choose();
    // Every evaluation opens with the host's pre-call requests: a
    // declaration with a pre-call step of its own (a local-parameter
    // procedure, whose parameter set the model's other calls read, whatever
    // their order) runs it at the new point before any residual. A failure
    // here is the residual request's to report.
    Flush();
    for (QZ_ProcedureType* p : C().calls) p->Precall(true);
    if (unrowed && why != nullptr && why->empty())
      *why = "a run-time block holds an equation that has no row (its branches differ in length)";
    local = true;
    moved.clear();
  }

  // The calls each unknown is an input of (any operand of any of the
  // call's equations), and the models whose run-time conditions read it;
  // made on first request.
  void Reach() {
    const CompiledSystem& c = C();
    if (!callStart.empty()) return;
    const std::size_t n = static_cast<std::size_t>(c.n);
    std::vector<std::pair<int, int>> pairs;  // (column, call or model)
    for (const CompiledSystem::Equation& e : c.equations) {
      if (e.Call() < 0) continue;
      for (int k = e.operands; k < e.operands + e.operandCount; ++k) {
        const int slot = c.operandSlot[static_cast<std::size_t>(k)];
        if (slot >= 0 && slot < c.n) pairs.emplace_back(slot, e.Call());
      }
    }
    Index(pairs, n, callStart, callList);
    pairs.clear();
    for (std::size_t d = 0; d < c.dynamic.size(); ++d) {
      const CompiledSystem::Dynamic& dyn = c.dynamic[d];
      for (int i = dyn.items; i < dyn.items + dyn.itemCount; ++i) {
        const CompiledSystem::Item& item = c.items[static_cast<std::size_t>(i)];
        if (item.kind != PatternItem::kBlock) continue;
        const CompiledSystem::Equation& e = c.equations[static_cast<std::size_t>(item.value)];
        for (int k = e.operands; k < e.operands + e.operandCount; ++k) {
          const int slot = c.operandSlot[static_cast<std::size_t>(k)];
          if (slot >= 0 && slot < c.n) pairs.emplace_back(slot, static_cast<int>(d));
        }
      }
    }
    Index(pairs, n, blockStart, blockList);
    stamp.assign(c.calls.size() + c.dynamic.size(), 0);
  }
  static void Index(std::vector<std::pair<int, int>>& pairs, std::size_t n, std::vector<int>& start,
                    std::vector<int>& list) {
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    start.assign(n + 1, 0);
    list.clear();
    for (const auto& [col, what] : pairs) {
      ++start[static_cast<std::size_t>(col) + 1];
      list.push_back(what);
    }
    for (std::size_t i = 1; i <= n; ++i) start[i] += start[i - 1];
  }

  // A new evaluation at the current values, as Begin gives, costing what
  // the unknowns touched since the last one reach: their calls forgotten
  // and their pre-call steps run, their models' branches chosen. A call
  // whose pre-call step ran (a local parameter set fitted anew, which the
  // model's other calls read) makes every call forgotten; values set other
  // than one unknown at a time make it a whole Begin.
  void Refresh() {
    if (!local || dirty) {
      Begin(nullptr);
      return;
    }
    if (moved.empty()) return;
    Reach();
    const CompiledSystem& c = C();
    Flush();
    ++stampNow;
    stale.clear();
    const std::size_t calls = c.calls.size();
    for (int col : moved) {
      const std::size_t at = static_cast<std::size_t>(col);
      for (int k = blockStart[at]; k < blockStart[at + 1]; ++k) {
        const std::size_t d = static_cast<std::size_t>(blockList[static_cast<std::size_t>(k)]);
        if (stamp[calls + d] == stampNow) continue;
        stamp[calls + d] = stampNow;
        unrowedIn[d] = ChooseIn(c.dynamic[d]) ? 1 : 0;
      }
      for (int k = callStart[at]; k < callStart[at + 1]; ++k) {
        const int call = callList[static_cast<std::size_t>(k)];
        if (stamp[static_cast<std::size_t>(call)] == stampNow) continue;
        stamp[static_cast<std::size_t>(call)] = stampNow;
        stale.push_back(call);
      }
    }
    moved.clear();
    unrowed = std::find(unrowedIn.begin(), unrowedIn.end(), 1) != unrowedIn.end();
    std::sort(stale.begin(), stale.end());
    bool fitted = false;
    for (int call : stale) {
      ForgetCall(call);
      QZ_ProcedureType* p = c.calls[static_cast<std::size_t>(call)];
      p->Precall(true);
      fitted = fitted || p->LastCall(QZ_ProcedureType::CallTypePrecall);
    }
    if (fitted) {
      residualStatus.assign(calls, kNotCalled);
      jacobianStatus.assign(calls, kNotCalled);
    }
  }

  // The equation row r holds now; null, with `why`, when it holds none or
  // one whose tokens form no expression.
  const CompiledSystem::Equation* Held(std::size_t r, std::string* why) const {
    const int id = current[r];
    const CompiledSystem::Equation* e =
        id >= 0 ? &C().equations[static_cast<std::size_t>(id)] : nullptr;
    if (e != nullptr && (e->Call() >= 0 || e->Root() >= 0)) return e;
    if (why != nullptr && why->empty())
      *why = NameOf(r) + (e == nullptr ? " has no active equation"
                                       : ": " + C().errors[static_cast<std::size_t>(e->extra)]);
    return nullptr;
  }

  bool Residuals(std::vector<double>& residuals, std::string* why) {
    const CompiledSystem& c = C();
    Begin(why);
    residuals.assign(c.Rows(), kNaN);
    bool ok = !unrowed;
    for (std::size_t r = 0; r < c.Rows(); ++r) {
      const CompiledSystem::Equation* e = Held(r, why);
      if (e == nullptr) {
        ok = false;
      } else if (e->Call() < 0) {
        residuals[r] = Run(*e);
      } else if (const std::vector<double>* values = CallResiduals(e->Call(), why)) {
        if (e->extra >= 0 && static_cast<std::size_t>(e->extra) < values->size())
          residuals[r] = (*values)[static_cast<std::size_t>(e->extra)];
      } else {
        ok = false;
      }
    }
    return ok;
  }

  // The derivatives into `values` (one per entry of the pattern, by
  // columns) and each equation's scale.
  bool Jacobian(std::vector<double>& values, std::vector<double>& scales, std::string* why) {
    const CompiledSystem& c = C();
    Begin(why);
    values.assign(static_cast<std::size_t>(c.entries), 0.0);
    scales.assign(c.Rows(), 1.0);
    bool ok = !unrowed;
    for (std::size_t r = 0; r < c.Rows(); ++r) {
      double& scale = scales[r];
      // Each operand's derivative: the scale is the largest |x dr/dx|.
      auto add = [&](int operand, double d) {
        const int slot = c.operandSlot[static_cast<std::size_t>(operand)];
        const double x0 =
            c.kind[static_cast<std::size_t>(slot)] == OperandKind::kNumber ? x[static_cast<std::size_t>(slot)] : 0.0;
        const double term = std::fabs(d * x0);
        if (std::isfinite(term)) scale = std::max(scale, term);
        const int entry = c.operandEntry[static_cast<std::size_t>(operand)];
        if (entry >= 0) values[static_cast<std::size_t>(entry)] += d;
      };
      const CompiledSystem::Equation* held = Held(r, why);
      if (held == nullptr) {
        ok = false;
        continue;
      }
      const CompiledSystem::Equation& e = *held;
      if (e.Call() >= 0) {
        const std::vector<double>* block = CallJacobian(e.Call(), why);
        if (block == nullptr) {
          ok = false;
          continue;
        }
        QZ_ProcedureType* p = c.calls[static_cast<std::size_t>(e.Call())];
        const std::size_t width = static_cast<std::size_t>(std::max(p->m_nSolverInputs, 0)) + 1;
        const int k = e.extra;
        if (k < 0 || static_cast<std::size_t>(e.operandCount) != width ||
            (static_cast<std::size_t>(k) + 1) * width > block->size()) {
          ok = false;
          if (why != nullptr && why->empty())
            *why = NameOf(r) + ": its adapter's derivative rows do not fit its entries";
          continue;
        }
        for (std::size_t j = 0; j < width; ++j)
          add(e.operands + static_cast<int>(j), (*block)[static_cast<std::size_t>(k) * width + j]);
      } else {
        const int nodes =
            static_cast<int>(c.programs.nodes[static_cast<std::size_t>(e.Root())].size);
        runner.Value(c.programs, e.Root(), nodes, OperandsOf(e));
        partials.assign(static_cast<std::size_t>(e.operandCount), 0.0);
        runner.Partials(c.programs, e.Root(), nodes, partials.data(), nullptr);
        for (int k = 0; k < e.operandCount; ++k) add(e.operands + k, partials[static_cast<std::size_t>(k)]);
      }
    }
    return ok;
  }

  // --- the initialisation step (zebexp::Solve) ---------------------------------------

  // Row r's residual and its derivative by unknown `column`, at the
  // current values (a new evaluation); false when it has none.
  bool RowAt(std::size_t r, int column, double& value, double& slope) {
    const CompiledSystem& c = C();
    Refresh();
    const CompiledSystem::Equation* e = Held(r, nullptr);
    if (e == nullptr) return false;
    slope = 0.0;
    if (e->Call() < 0) {
      const int nodes =
          static_cast<int>(c.programs.nodes[static_cast<std::size_t>(e->Root())].size);
      value = runner.Value(c.programs, e->Root(), nodes, OperandsOf(*e));
      partials.assign(static_cast<std::size_t>(e->operandCount), 0.0);
      runner.Partials(c.programs, e->Root(), nodes, partials.data(), nullptr);
      for (int k = 0; k < e->operandCount; ++k)
        if (c.operandSlot[static_cast<std::size_t>(e->operands + k)] == column)
          slope += partials[static_cast<std::size_t>(k)];
    } else {
      const std::vector<double>* values = CallResiduals(e->Call(), nullptr);
      if (values == nullptr || e->extra < 0 || static_cast<std::size_t>(e->extra) >= values->size())
        return false;
      value = (*values)[static_cast<std::size_t>(e->extra)];
      const std::vector<double>* block = CallJacobian(e->Call(), nullptr);
      QZ_ProcedureType* p = c.calls[static_cast<std::size_t>(e->Call())];
      const std::size_t width = static_cast<std::size_t>(std::max(p->m_nSolverInputs, 0)) + 1;
      if (block == nullptr || static_cast<std::size_t>(e->operandCount) != width ||
          (static_cast<std::size_t>(e->extra) + 1) * width > block->size())
        return false;
      for (std::size_t j = 0; j < width; ++j)
        if (c.operandSlot[static_cast<std::size_t>(e->operands) + j] == column)
          slope += (*block)[static_cast<std::size_t>(e->extra) * width + j];
    }
    return std::isfinite(value) && std::isfinite(slope);
  }

  // Unknown `column` solved from row r alone by Newton on it, within its
  // bounds; false, the unknown as it was, when that does not meet the
  // equation.
  bool SolveAlone(std::size_t r, int column) {
    const CompiledSystem& c = C();
    const std::size_t col = static_cast<std::size_t>(column);
    const double start = x[col];
    auto clip = [&](double v) { return c.Clip(col, v); };
    double f = 0.0, slope = 0.0;
    for (int iteration = 0; iteration < 40; ++iteration) {
      if (!RowAt(r, column, f, slope)) break;
      // Met where the equation determines the unknown: a flat one there (a
      // phase factor at a kink) leaves it to Newton.
      if (slope == 0.0) break;
      if (std::fabs(f) <= 1e-12 * std::max(1.0, std::fabs(slope * x[col]))) return true;
      const double from = x[col], full = -f / slope;
      bool better = false;
      for (int k = 0; k <= 10 && !better; ++k) {
        x[col] = clip(from + std::ldexp(full, -k));
        Touch(column);
        double ft = 0.0, st = 0.0;
        better = RowAt(r, column, ft, st) && std::fabs(ft) < std::fabs(f);
      }
      if (!better) {
        x[col] = from;
        break;
      }
    }
    x[col] = start;
    Touch(column);
    return false;
  }

  // The distinct unknowns of the equation row r holds now.
  void UnknownsOf(std::size_t r, std::vector<int>& columns) const {
    columns.clear();
    const int id = current[r];
    if (id < 0) return;
    const CompiledSystem::Equation& e = C().equations[static_cast<std::size_t>(id)];
    for (int k = e.operands; k < e.operands + e.operandCount; ++k) {
      const int slot = C().operandSlot[static_cast<std::size_t>(k)];
      if (slot < C().n && std::find(columns.begin(), columns.end(), slot) == columns.end())
        columns.push_back(slot);
    }
  }

  // Step (1) of the initialisation: each equation with one unknown not
  // known starts it, pass after pass, until none does. The count started.
  int StartFromEquations(std::vector<char>& known) {
    int started = 0;
    std::vector<int> columns;
    for (bool more = true; more;) {
      more = false;
      Refresh();
      for (std::size_t r = 0; r < C().Rows(); ++r) {
        UnknownsOf(r, columns);
        int open = -1, count = 0;
        for (int col : columns)
          if (!known[static_cast<std::size_t>(col)]) {
            open = col;
            ++count;
          }
        if (count != 1 || !SolveAlone(r, open)) continue;
        known[static_cast<std::size_t>(open)] = 1;
        ++started;
        more = true;
      }
    }
    Flush();
    return started;
  }

  // The output of a declaration with a pre-call step (a local-parameter
  // procedure: its set's name, DSID, whose slope by every input is zero by
  // design) starts at the routine's answer before Newton's first
  // evaluation, unless a value statement gave it: the model's other calls
  // read it at that evaluation, and at its type's default they would read
  // another caller's parameter set, or none. Only such a call's output (its
  // row's first operand), and only where its row depends on no other
  // unknown and is linear in it. Other calls' outputs are left to Newton
  // (or the initialisation step). The count started.
  int StartRoutineConstants() {
    const CompiledSystem& c = C();
    int started = 0;
    Begin(nullptr);
    // The calls whose pre-call step ran in Begin.
    std::vector<char> precalled(c.calls.size(), 0);
    for (std::size_t i = 0; i < c.calls.size(); ++i)
      precalled[i] = c.calls[i]->LastCall(QZ_ProcedureType::CallTypePrecall) ? 1 : 0;
    for (std::size_t r = 0; r < c.Rows(); ++r) {
      const CompiledSystem::Equation* e = Held(r, nullptr);
      if (e == nullptr || e->Call() < 0 || e->operandCount < 1 || e->extra < 0) continue;
      if (!precalled[static_cast<std::size_t>(e->Call())]) continue;
      const int col = c.operandSlot[static_cast<std::size_t>(e->operands)];
      if (col < 0 || col >= c.n) continue;
      QZ_Variable* v = c.unknown[static_cast<std::size_t>(col)];
      bool given = problem.ValueGiven(v);
      for (QZ_Variable* m : problem.Matched(v)) given = given || problem.ValueGiven(m);
      if (given) continue;
      const std::vector<double>* values = CallResiduals(e->Call(), nullptr);
      const std::vector<double>* block = CallJacobian(e->Call(), nullptr);
      QZ_ProcedureType* p = c.calls[static_cast<std::size_t>(e->Call())];
      const std::size_t width = static_cast<std::size_t>(std::max(p->m_nSolverInputs, 0)) + 1;
      const std::size_t row = static_cast<std::size_t>(e->extra);
      if (values == nullptr || block == nullptr || row >= values->size() ||
          static_cast<std::size_t>(e->operandCount) != width || (row + 1) * width > block->size())
        continue;
      double slope = 0.0;
      bool alone = true;
      for (std::size_t j = 0; j < width; ++j) {
        const int slot = c.operandSlot[static_cast<std::size_t>(e->operands) + j];
        const double d = (*block)[row * width + j];
        if (slot == col)
          slope += d;
        else if (slot >= 0 && slot < c.n)
          alone = alone && d == 0.0;
      }
      const double f = (*values)[row];
      if (!alone || slope == 0.0 || !std::isfinite(slope) || !std::isfinite(f)) continue;
      const double next = x[static_cast<std::size_t>(col)] - f / slope;
      if (!std::isfinite(next) || next == x[static_cast<std::size_t>(col)]) continue;
      x[static_cast<std::size_t>(col)] = next;
      Touch(col);
      ++started;
    }
    Flush();
    return started;
  }

  StructureReport Structure() const;
  // The run-time blocks that leave an under-determined unknown without its
  // equation (StructureReport::shortBranches).
  void ShortBranches(StructureReport& report) const;
};

SteadyStateSystem::SteadyStateSystem(Problem& problem) : m_state(std::make_unique<State>(problem)) {
  m_state->Build();
}

SteadyStateSystem::~SteadyStateSystem() = default;

const std::string& SteadyStateSystem::Error() const { return m_state->error; }
bool SteadyStateSystem::Compiled() const { return m_state->fresh; }
int SteadyStateSystem::EquationCount() const { return static_cast<int>(m_state->C().Rows()); }
int SteadyStateSystem::UnknownCount() const { return m_state->C().n; }

std::string SteadyStateSystem::EquationName(int row) const {
  if (row < 0 || row >= EquationCount()) return "";
  return m_state->NameOf(static_cast<std::size_t>(row));
}

std::string SteadyStateSystem::UnknownName(int column) const {
  if (column < 0 || column >= UnknownCount()) return "";
  return m_state->problem.GroupName(m_state->C().unknown[static_cast<std::size_t>(column)]);
}

QZ_Variable* SteadyStateSystem::Unknown(int column) const {
  if (column < 0 || column >= UnknownCount()) return nullptr;
  return m_state->C().unknown[static_cast<std::size_t>(column)];
}

std::vector<double> SteadyStateSystem::Values() const {
  return std::vector<double>(m_state->x.begin(), m_state->x.begin() + UnknownCount());
}

void SteadyStateSystem::SetValues(const std::vector<double>& values) {
  m_state->SetUnknowns(values.data(), values.size());
  m_state->Flush();
}

std::vector<double> SteadyStateSystem::Lower() const {
  const CompiledSystem& c = m_state->C();
  std::vector<double> lower(c.boundsOf.size());
  for (std::size_t col = 0; col < lower.size(); ++col) lower[col] = c.BoundsOf(col).lower;
  return lower;
}
std::vector<double> SteadyStateSystem::Upper() const {
  const CompiledSystem& c = m_state->C();
  std::vector<double> upper(c.boundsOf.size());
  for (std::size_t col = 0; col < upper.size(); ++col) upper[col] = c.BoundsOf(col).upper;
  return upper;
}

bool SteadyStateSystem::Residuals(std::vector<double>& residuals, std::string* why) {
  return m_state->Residuals(residuals, why);
}

bool SteadyStateSystem::Jacobian(std::vector<Entry>& entries, std::vector<double>& scales,
                                 std::string* why) {
  State& s = *m_state;
  std::vector<double> values;
  const bool ok = s.Jacobian(values, scales, why);
  entries.clear();
  const CompiledSystem& c = s.C();
  for (std::size_t r = 0; r < s.current.size(); ++r) {
    if (s.current[r] < 0) continue;
    const CompiledSystem::Equation& e = c.equations[static_cast<std::size_t>(s.current[r])];
    const std::size_t first = entries.size();
    for (int k = e.operands; k < e.operands + e.operandCount; ++k) {
      const int entry = c.operandEntry[static_cast<std::size_t>(k)];
      if (entry < 0) continue;
      const int column = c.operandSlot[static_cast<std::size_t>(k)];
      bool seen = false;
      for (std::size_t i = first; i < entries.size(); ++i) seen = seen || entries[i].column == column;
      if (!seen)
        entries.push_back({static_cast<int>(r), column, values[static_cast<std::size_t>(entry)]});
    }
  }
  return ok;
}

StructureReport SteadyStateSystem::Structure() const {
  const CompiledSystem& c = m_state->C();
  if (c.structure == nullptr) c.structure = std::make_unique<const StructureReport>(m_state->Structure());
  return *c.structure;
}

StructureReport SteadyStateSystem::State::Structure() const {
  const CompiledSystem& c = C();
  StructureReport report;
  report.equations = static_cast<int>(c.Rows());
  report.unknowns = c.n;
  const int m = report.equations;
  const int n = report.unknowns;

  // The incidence of the equations each row held when compiled: each
  // row's columns (in the order its operands name them, each once), and
  // each column's rows (ascending), the lists back to back.
  std::vector<int> rowStart(1, 0), rowColumns;
  rowStart.reserve(static_cast<std::size_t>(m) + 1);
  for (int r = 0; r < m; ++r) {
    const std::size_t first = rowColumns.size();
    const CompiledSystem::Equation& e = c.equations[static_cast<std::size_t>(r)];
    for (int k = e.operands; k < e.operands + e.operandCount; ++k) {
      const int slot = c.operandSlot[static_cast<std::size_t>(k)];
      if (slot < c.n && std::find(rowColumns.begin() + static_cast<std::ptrdiff_t>(first),
                                  rowColumns.end(), slot) == rowColumns.end())
        rowColumns.push_back(slot);
    }
    rowStart.push_back(static_cast<int>(rowColumns.size()));
  }
  std::vector<int> columnStart(static_cast<std::size_t>(n) + 1, 0),
      columnRows(rowColumns.size());
  for (int col : rowColumns) ++columnStart[static_cast<std::size_t>(col) + 1];
  for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) columnStart[j + 1] += columnStart[j];
  {
    std::vector<int> next(columnStart.begin(), columnStart.end() - 1);
    for (std::size_t r = 0; r < static_cast<std::size_t>(m); ++r)
      for (int k = rowStart[r]; k < rowStart[r + 1]; ++k) {
        int& at = next[static_cast<std::size_t>(rowColumns[static_cast<std::size_t>(k)])];
        columnRows[static_cast<std::size_t>(at++)] = static_cast<int>(r);
      }
  }
  struct Span {
    const int* first;
    const int* last;
    const int* begin() const { return first; }
    const int* end() const { return last; }
    std::size_t size() const { return static_cast<std::size_t>(last - first); }
    int operator[](std::size_t i) const { return first[i]; }
  };
  auto byRow = [&](int r) {
    const std::size_t at = static_cast<std::size_t>(r);
    return Span{rowColumns.data() + rowStart[at], rowColumns.data() + rowStart[at + 1]};
  };
  auto byColumn = [&](int col) {
    const std::size_t at = static_cast<std::size_t>(col);
    return Span{columnRows.data() + columnStart[at], columnRows.data() + columnStart[at + 1]};
  };
  // A maximum matching: the cheap one first, then augmenting paths.
  std::vector<int> columnOfRow(static_cast<std::size_t>(m), -1);
  std::vector<int> rowOfColumn(static_cast<std::size_t>(n), -1);
  for (int r = 0; r < m; ++r)
    for (int c : byRow(r))
      if (rowOfColumn[static_cast<std::size_t>(c)] < 0) {
        rowOfColumn[static_cast<std::size_t>(c)] = r;
        columnOfRow[static_cast<std::size_t>(r)] = c;
        break;
      }
  std::vector<int> seen(static_cast<std::size_t>(n), -1);
  struct Frame {
    int row;
    std::size_t next;
    int via;  // the column taken towards the frame above
  };
  std::vector<Frame> stack;
  for (int root = 0; root < m; ++root) {
    if (columnOfRow[static_cast<std::size_t>(root)] >= 0) continue;
    stack.assign(1, Frame{root, 0, -1});
    while (!stack.empty()) {
      Frame& top = stack.back();
      const Span adjacent = byRow(top.row);
      if (top.next >= adjacent.size()) {
        stack.pop_back();
        continue;
      }
      const int c = adjacent[top.next++];
      if (seen[static_cast<std::size_t>(c)] == root) continue;
      seen[static_cast<std::size_t>(c)] = root;
      top.via = c;
      const int owner = rowOfColumn[static_cast<std::size_t>(c)];
      if (owner >= 0) {
        stack.push_back(Frame{owner, 0, -1});
        continue;
      }
      for (const Frame& f : stack) {  // the augmenting path: each row takes its column
        columnOfRow[static_cast<std::size_t>(f.row)] = f.via;
        rowOfColumn[static_cast<std::size_t>(f.via)] = f.row;
      }
      break;
    }
  }

  // The over-determined part: from unmatched equations; the
  // under-determined part: from unmatched unknowns.
  std::vector<char> overRow(static_cast<std::size_t>(m), 0),
      overColumn(static_cast<std::size_t>(n), 0);
  std::vector<int> queue;
  for (int r = 0; r < m; ++r)
    if (columnOfRow[static_cast<std::size_t>(r)] < 0) {
      overRow[static_cast<std::size_t>(r)] = 1;
      queue.push_back(r);
    }
  for (std::size_t q = 0; q < queue.size(); ++q)
    for (int c : byRow(queue[q])) {
      if (overColumn[static_cast<std::size_t>(c)]) continue;
      overColumn[static_cast<std::size_t>(c)] = 1;
      const int r = rowOfColumn[static_cast<std::size_t>(c)];
      if (r >= 0 && !overRow[static_cast<std::size_t>(r)]) {
        overRow[static_cast<std::size_t>(r)] = 1;
        queue.push_back(r);
      }
    }
  std::vector<char> underRow(static_cast<std::size_t>(m), 0),
      underColumn(static_cast<std::size_t>(n), 0);
  queue.clear();
  for (int c = 0; c < n; ++c)
    if (rowOfColumn[static_cast<std::size_t>(c)] < 0) {
      underColumn[static_cast<std::size_t>(c)] = 1;
      queue.push_back(c);
    }
  for (std::size_t q = 0; q < queue.size(); ++q)
    for (int r : byColumn(queue[q])) {
      if (underRow[static_cast<std::size_t>(r)]) continue;
      underRow[static_cast<std::size_t>(r)] = 1;
      const int c = columnOfRow[static_cast<std::size_t>(r)];
      if (c >= 0 && !underColumn[static_cast<std::size_t>(c)]) {
        underColumn[static_cast<std::size_t>(c)] = 1;
        queue.push_back(c);
      }
    }

  // The incidence and the matching serve no more: their room goes before
  // the names take theirs.
  for (std::vector<int>* done : {&rowStart, &rowColumns, &columnStart, &columnRows, &columnOfRow,
                                 &rowOfColumn, &seen, &queue})
    std::vector<int>().swap(*done);

  // The names: a group of matched variables by all its members, each once.
  const Problem& problem = this->problem;
  // Each unknown's column by its representative (every variable of the
  // problem is looked up); the first column of an unknown named twice.
  ColumnIndex columnOf;
  for (int col = 0; col < n; ++col) {
    const QZ_VarParam* unknown = c.unknown[static_cast<std::size_t>(col)];
    if (columnOf.Find(unknown) < 0) columnOf.Insert(unknown, col);
  }
  auto columnOfVariable = [&](QZ_VarParam* v) { return columnOf.Find(problem.Representative(v)); };
  auto isFixed = [&](QZ_VarParam* v) {
    const Problem::Group group = problem.Matched(v);
    if (group.empty()) {
      const auto* variable = dynamic_cast<const QZ_Variable*>(v);
      return variable != nullptr && variable->CurrentSpec() == QZ_SPEC_FIXED;
    }
    for (const QZ_Variable* member : group)
      if (member->CurrentSpec() == QZ_SPEC_FIXED) return true;
    return false;
  };
  auto rowName = [&](int r) {
    return problem.EquationName(*c.equations[static_cast<std::size_t>(r)].equation);
  };
  std::unordered_set<const QZ_VarParam*> named;
  auto name = [&](QZ_VarParam* v, NameList::Builder& list) {
    QZ_VarParam* rep = problem.Representative(v);
    if (named.insert(rep).second) list.Add(problem.GroupName(rep));
  };
  NameList::Builder overEquations, overVariables, overFixed, underVariables, underEquations,
      unused;
  // A fixed variable, or a group with a fixed member, each once, with its
  // fixes: freeing a member frees the whole group.
  std::unordered_set<const QZ_VarParam*> freeable;
  std::vector<int> overFixes;
  auto fixedOnes = [&](QZ_VarParam* v) {
    QZ_VarParam* rep = problem.Representative(v);
    if (!freeable.insert(rep).second) return;
    int fixes = 0;
    const Problem::Group group = problem.Matched(rep);
    if (group.empty()) {
      const auto* variable = dynamic_cast<const QZ_Variable*>(rep);
      fixes = variable != nullptr && variable->CurrentSpec() == QZ_SPEC_FIXED;
    }
    for (const QZ_Variable* member : group) fixes += member->CurrentSpec() == QZ_SPEC_FIXED;
    if (fixes == 0) return;
    overFixed.Add(problem.GroupName(rep));
    overFixes.push_back(fixes);
  };
  int overRows = 0, overColumns = 0;
  for (int r = 0; r < m; ++r) {
    if (!overRow[static_cast<std::size_t>(r)]) continue;
    ++overRows;
    overEquations.Add(rowName(r));
    const QZ_EquationType* e = c.equations[static_cast<std::size_t>(r)].equation;
    for (const Token token : ModelEquations::Body(*e).tokens) {
      if (token.kind != Token::kVariable) continue;
      QZ_Variable* v = Solvable(token.variable);
      if (v != nullptr && columnOfVariable(v) < 0) {
        name(v, overVariables);
        fixedOnes(v);
      }
    }
  }
  for (int col = 0; col < n; ++col)
    if (overColumn[static_cast<std::size_t>(col)]) {
      ++overColumns;
      name(c.unknown[static_cast<std::size_t>(col)], overVariables);
    }
  report.overBy = overRows - overColumns;
  // A group of matched variables fixed more than once: each fix after the
  // first is an equation of the connection without an unknown, counted in
  // the headline as well.
  const Groups& groups = workspace->groups;
  for (int g = 0; g < groups.Count(); ++g) {
    int fixes = 0;
    for (auto member = groups.Begin(g); member != groups.End(g); ++member)
      fixes += (*member)->CurrentSpec() == QZ_SPEC_FIXED;
    if (fixes < 2) continue;
    overEquations.Add("the connection " + problem.GroupName(*groups.Begin(g)));
    name(*groups.Begin(g), overVariables);
    fixedOnes(*groups.Begin(g));
    report.overBy += fixes - 1;
    report.equations += fixes - 1;
  }
  named.clear();
  int underRows = 0, underColumns = 0;
  for (int col = 0; col < n; ++col)
    if (underColumn[static_cast<std::size_t>(col)]) {
      ++underColumns;
      name(c.unknown[static_cast<std::size_t>(col)], underVariables);
    }
  for (int r = 0; r < m; ++r)
    if (underRow[static_cast<std::size_t>(r)]) {
      ++underRows;
      underEquations.Add(rowName(r));
    }
  report.underBy = underColumns - underRows;
  report.overEquations = overEquations.Build();
  report.overVariables = overVariables.Build();
  report.overFixed = overFixed.Build();
  report.overFixes = std::move(overFixes);
  report.underVariables = underVariables.Build();
  report.underEquations = underEquations.Build();
  if (!report.underVariables.empty()) ShortBranches(report);

  // Free variables in no equation, each group once, where its first member
  // comes (tens of thousands in a large problem: their representatives in
  // a list, the repeats found by sorting it, rather than a set of them).
  decltype(named)().swap(named);
  std::vector<QZ_VarParam*> free;
  for (QZ_Variable* v : problem.Variables())
    if (columnOfVariable(v) < 0 && !isFixed(v)) free.push_back(problem.Representative(v));
  std::vector<std::uint32_t> order(free.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::less<const QZ_VarParam*>()(free[a], free[b]);
  });
  std::vector<char> first(free.size(), 0);
  for (std::size_t i = 0; i < order.size(); ++i)
    first[order[i]] = i == 0 || free[order[i]] != free[order[i - 1]];
  std::vector<std::uint32_t>().swap(order);
  for (std::size_t i = 0; i < free.size(); ++i)
    if (first[i]) unused.Add(problem.GroupName(free[i]));
  report.unused = unused.Build();
  return report;
}

namespace {

// The equations a branch gives while in force: its own, and of each block
// in it those of the branch in force.
int InForce(const QZ_ModelType& model, const ModelEquations& st,
            const std::vector<PatternItem>& items) {
  int n = 0;
  for (const PatternItem& item : items) {
    if (item.kind == PatternItem::kEquation)
      n += st.equations[static_cast<std::size_t>(item.position)]->Index() >= 0 ? 1 : 0;
    else if (item.kind == PatternItem::kBlock)
      n += InForce(model, st, ConditionHolds(model, item.position) ? item.then : item.otherwise);
  }
  return n;
}

// Whether an equation of the branch, nested blocks included, names a
// variable whose group is in `names`.
bool NamesAny(const Problem& problem, const ModelEquations& st, const std::vector<PatternItem>& items,
           const std::unordered_set<std::string_view>& names) {
  for (const PatternItem& item : items) {
    if (item.kind == PatternItem::kBlock) {
      if (NamesAny(problem, st, item.then, names) || NamesAny(problem, st, item.otherwise, names))
        return true;
    } else if (item.kind == PatternItem::kEquation) {
      for (const Token t : ModelEquations::Body(*st.equations[static_cast<std::size_t>(item.position)]).tokens)
        if (t.kind == Token::kVariable &&
            names.count(problem.GroupName(problem.Representative(t.variable))) != 0)
          return true;
    }
  }
  return false;
}

// The blocks in force along the branches in force whose branch holds fewer
// equations than the other, which names an under-determined unknown.
void ShortBranches(const Problem& problem, const QZ_ModelType& model, const ModelEquations& st,
                   const std::vector<PatternItem>& items,
                   const std::unordered_set<std::string_view>& under, NameList::Builder& out) {
  for (const PatternItem& item : items) {
    if (item.kind != PatternItem::kBlock) continue;
    const bool holds = ConditionHolds(model, item.position);
    const std::vector<PatternItem>& in = holds ? item.then : item.otherwise;
    const std::vector<PatternItem>& other = holds ? item.otherwise : item.then;
    const int inForce = InForce(model, st, in);
    const int otherwise = InForce(model, st, other);
    if (inForce < otherwise && NamesAny(problem, st, other, under))
      out.Add(problem.PathOf(&model) + "." +
                    st.conditions[static_cast<std::size_t>(item.position)].name + ": " +
                    (holds ? "THEN" : "ELSE") + " in force with " + Plural(inForce, "equation") +
                    ", " + (holds ? "ELSE" : "THEN") + " with " + Plural(otherwise, "equation"));
    ShortBranches(problem, model, st, in, under, out);
  }
}

}  // namespace

void SteadyStateSystem::State::ShortBranches(StructureReport& report) const {
  const std::unordered_set<std::string_view> under(report.underVariables.begin(),
                                              report.underVariables.end());
  NameList::Builder blocks;
  for (QZ_ModelType* model : problem.Models()) {
    const ModelEquations* st = StateOf(*model);
    if (st == nullptr || st->conditions.empty()) continue;
    zebexp::ShortBranches(problem, *model, *st, LayOut(*st).items, under, blocks);
  }
  report.shortBranches = blocks.Build();
}

StructureReport AnalyseStructure(Problem& problem) {
  SteadyStateSystem system(problem);
  if (!system.Error().empty()) {
    StructureReport report;
    report.overEquations = {"(the problem did not build: " + system.Error() + ")"};
    return report;
  }
  return system.Structure();
}

// --- Newton's method -------------------------------------------------------------------

namespace {

// Whether the part alpha of the Newton step dx from x, within the bounds,
// brings Newton closer to the solution though the sum of squared scaled
// residuals did not fall enough: the correction this iteration's factors
// give at the trial point (residuals rt) is at most 1 - alpha / 4 of the
// Newton step, each unknown measured relative to max(1, |x|). The sum
// weighs each equation by its scale, so that a small move of one fixed
// value (a temperature, scale near its size) that many bilinear equations
// follow (V RHO = 1 in every stream of a chain) rises at the whole step by
// their second-order terms, in proportion to their number, while the point
// reached is all but solved: the halving alone would creep there. A trial
// point held at a bound is not judged so: the step there is no longer
// Newton's. `bar` is scratch (of any size: it takes rt's).
bool Contracts(const detail::SparseLU& lu, const std::vector<double>& x,
               const std::vector<double>& dx, double alpha, const std::vector<double>& rt,
               std::vector<double>& bar) {
  bar.resize(rt.size());
  for (std::size_t i = 0; i < rt.size(); ++i) bar[i] = -rt[i];
  if (!lu.Solve(bar)) return false;
  double correction = 0.0, step = 0.0;
  for (std::size_t col = 0; col < x.size(); ++col) {
    const double size = std::max(1.0, std::fabs(x[col]));
    correction += (bar[col] / size) * (bar[col] / size);
    step += (dx[col] / size) * (dx[col] / size);
  }
  const double limit = 1.0 - 0.25 * alpha;
  return step > 0.0 && correction <= limit * limit * step;
}

// What to fix in place of a fixed variable whose value leaves an unknown
// free, one row per free member. A flash held at VF 0 (or LF 1) has no
// vapour: its vapour's phase factor is then any value its K-values allow,
// the liquid anywhere below its bubble point, and only Required_VF,
// VFR = VF - VFACTOR + LFACTOR, would set it, through VFR (0 the bubble
// point, below 0 below it); VF 1 alike leaves the liquid's factor free.
struct FixInstead {
  const char* free;      // the member the equations leave free
  const char* fixed[2];  // fixed members of its model or a holder's that leave it so
  const char* instead;   // the member of that model to fix in their place
  const char* equation;  // the free member's model's equation that then sets it
  const char* note;      // what values of `instead` mean
};
constexpr FixInstead kFixInstead[] = {
    {"VFACTOR", {"VF", "LF"}, "VFR", "Required_VF", "VFR 0 is the bubble point, 1 the dew point"},
    {"LFACTOR", {"VF", "LF"}, "VFR", "Required_VF", "VFR 0 is the bubble point, 1 the dew point"},
};

// Where a path's last member starts: after its last '.' outside quotes
// and parentheses ("S.PFLASH2(1).X(\"A.B\")" gives 13); 0 without one.
std::size_t LastMember(const std::string& path) {
  std::size_t at = 0;
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == '.' && depth == 0) at = i + 1;
  }
  return at;
}

bool FixedInProblem(const Problem& problem, const std::string& path) {
  auto* v = dynamic_cast<QZ_Variable*>(problem.Find(path.c_str()));
  if (v == nullptr) return false;
  for (QZ_Variable* m : problem.Matched(v))
    if (m->CurrentSpec() == QZ_SPEC_FIXED) return true;
  return v->CurrentSpec() == QZ_SPEC_FIXED;
}

// The row of kFixInstead that applies to a variable the equations leave
// free, with what it names: the fixed variable, the one to fix in its
// place and the equation that then sets the free one. Found from the
// variable's model outwards through its holders: the first model that
// holds a fixed member of the row, and a free `instead` member.
struct Instead {
  const FixInstead* row = nullptr;
  std::string fixed, instead, equation;
};
Instead FixInsteadOf(const Problem& problem, const std::string& path) {
  Instead found;
  const std::size_t member = LastMember(path);
  if (member == 0) return found;
  const std::string name = path.substr(member, path.find('(', member) - member);
  const std::string model = path.substr(0, member - 1);
  for (const FixInstead& row : kFixInstead) {
    if (name != row.free) continue;
    for (std::string owner = model; !owner.empty();) {
      for (const char* fixed : row.fixed) {
        const std::string instead = owner + "." + row.instead;
        if (!FixedInProblem(problem, owner + "." + fixed) ||
            dynamic_cast<QZ_Variable*>(problem.Find(instead.c_str())) == nullptr ||
            FixedInProblem(problem, instead))
          continue;
        found.row = &row;
        found.fixed = owner + "." + fixed;
        found.instead = instead;
        found.equation = model + "." + row.equation;
        return found;
      }
      const std::size_t up = LastMember(owner);
      owner = up == 0 ? std::string() : owner.substr(0, up - 1);
    }
  }
  return found;
}

// What a rank check found, told: the unknowns the equations leave free,
// one for each dependency (fixing them makes the Jacobian regular), the
// equations that hold them and, where a fixed variable leaves one free
// that another would set (kFixInstead), what to fix in its place.
//
// A dependency's unknown is one that moves in it alone, so that the
// unknowns named stay independent (its pivotless column always does): a
// member kFixInstead knows, else the one that moves most, relative to
// max(1, |x|), along its null vector.
struct FreeUnknowns {
  std::string names;                   // "S.PFLASH2(1).VFACTOR"
  std::vector<std::string> moving;     // the other unknowns that move with them
  std::vector<std::string> equations;  // that hold them, or the hint's
  std::string hint;                    // "fix S.VFR in place of S.VF: ..."
};
FreeUnknowns Tell(const Problem& problem, SteadyStateSystem& system, const std::vector<double>& x,
                  const std::vector<detail::SparseLU::Dependency>& dependencies) {
  FreeUnknowns told;
  // A row of kFixInstead applies where its equation is one of the system's.
  auto registered = [&](const std::string& name) {
    for (int row = 0; row < system.EquationCount(); ++row)
      if (system.EquationName(row) == name) return true;
    return false;
  };
  std::map<int, int> dependenciesOf;  // column: how many dependencies move it
  for (const detail::SparseLU::Dependency& d : dependencies)
    for (int column : d.columns) ++dependenciesOf[column];
  std::vector<int> chosen;
  std::vector<std::string> names;
  for (const detail::SparseLU::Dependency& d : dependencies) {
    int best = d.column;
    double most = -1.0;
    Instead hint;
    for (std::size_t k = 0; k < d.columns.size(); ++k) {
      const int column = d.columns[k];
      if (column != d.column && dependenciesOf[column] > 1) continue;
      QZ_Variable* v = system.Unknown(column);
      Instead here;
      if (hint.row == nullptr && v != nullptr)
        for (QZ_Variable* m : problem.Matched(v).empty() ? Problem::Group(&v, &v + 1)
                                                          : problem.Matched(v)) {
          here = FixInsteadOf(problem, problem.PathOf(m));
          if (here.row != nullptr && !registered(here.equation)) here = Instead();
          if (here.row != nullptr) break;
        }
      const double moves =
          std::fabs(d.coefficients[k]) /
          std::max(1.0, std::fabs(x[static_cast<std::size_t>(column)]));
      if (here.row != nullptr) {
        hint = here;
        best = column;
        most = kInfinity;
      } else if (moves > most) {
        best = column;
        most = moves;
      }
    }
    if (std::find(chosen.begin(), chosen.end(), best) == chosen.end()) {
      chosen.push_back(best);
      names.push_back(system.UnknownName(best));
    }
    if (hint.row != nullptr && told.hint.empty()) {
      told.hint = "fix " + hint.instead + " in place of " + hint.fixed + ": " + hint.equation +
                  " then sets " + system.UnknownName(best) + " (" + hint.row->note + ")";
      told.equations.push_back(hint.equation);
    }
  }
  told.names = Joined(names);
  std::sort(chosen.begin(), chosen.end());
  for (const auto& entry : dependenciesOf)
    if (!std::binary_search(chosen.begin(), chosen.end(), entry.first))
      told.moving.push_back(system.UnknownName(entry.first));
  if (!told.equations.empty()) return told;
  // The equations that hold the unknowns named, each once, in row order.
  std::vector<SteadyStateSystem::Entry> entries;
  std::vector<double> scales;
  std::vector<bool> holds(static_cast<std::size_t>(system.EquationCount()), false);
  if (system.Jacobian(entries, scales))
    for (const SteadyStateSystem::Entry& e : entries)
      if (std::binary_search(chosen.begin(), chosen.end(), e.column))
        holds[static_cast<std::size_t>(e.row)] = true;
  for (std::size_t row = 0; row < holds.size(); ++row) {
    if (!holds[row]) continue;
    std::string name = system.EquationName(static_cast<int>(row));
    if (std::find(told.equations.begin(), told.equations.end(), name) == told.equations.end())
      told.equations.push_back(std::move(name));
  }
  return told;
}

double LargestScaled(const std::vector<double>& r, const std::vector<double>& scales) {
  double largest = 0.0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const double x = std::fabs(r[i]) / scales[i];
    if (std::isnan(x)) return x;
    largest = std::max(largest, x);
  }
  return largest;
}

double SumOfSquares(const std::vector<double>& r, const std::vector<double>& scales) {
  double sum = 0.0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const double x = r[i] / scales[i];
    sum += x * x;
  }
  return std::isnan(sum) ? kInfinity : sum;
}

void Largest(const SteadyStateSystem& system, const std::vector<double>& r,
             const std::vector<double>& scales, int count, SolveReport& report) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < r.size(); ++i)
    if (r[i] != 0.0) order.push_back(i);
  auto size = [&](std::size_t i) {
    const double x = std::fabs(r[i]) / (i < scales.size() ? scales[i] : 1.0);
    return std::isnan(x) ? kInfinity : x;
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return size(a) > size(b); });
  if (order.size() > static_cast<std::size_t>(std::max(count, 0)))
    order.resize(static_cast<std::size_t>(std::max(count, 0)));
  for (std::size_t i : order)
    report.largest.push_back({system.EquationName(static_cast<int>(i)), r[i],
                              r[i] / (i < scales.size() ? scales[i] : 1.0)});
}

}  // namespace

std::string InitialiseReport::Text() const {
  std::string text = "started " + Plural(started, "unknown");
  for (std::size_t i = 0; i < splits.size(); ++i) text += (i == 0 ? "; split " : ", ") + splits[i];
  return text;
}

namespace {

// A variable's path cut at its last member: "S.PFLASH2(1).X(\"A\")" gives the
// owner "S.PFLASH2(1)", the member "X" and the index "(\"A\")".
struct MemberPath {
  std::string owner, member, index;
};

MemberPath CutPath(const std::string& path) {
  std::size_t dot = std::string::npos;
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char ch = path[i];
    if (ch == '"') quoted = !quoted;
    if (quoted) continue;
    if (ch == '(') ++depth;
    if (ch == ')') --depth;
    if (ch == '.' && depth == 0) dot = i;
  }
  MemberPath cut;
  const std::string rest = dot == std::string::npos ? path : path.substr(dot + 1);
  if (dot != std::string::npos) cut.owner = path.substr(0, dot);
  const std::size_t open = rest.find('(');
  cut.member = rest.substr(0, open);
  if (open != std::string::npos) cut.index = rest.substr(open);
  return cut;
}

}  // namespace

namespace {

// The phase fractions and factors of a flash element whose phases'
// compositions are known (given by the user) and whose fractions are not:
// a phase whose fractions sum below 1 is absent, its factor what they lack
// of 1 and its fraction 0; the present phases' fractions, summing to 1 and
// none negative, meet the component balance z = sum_k f_k c_k best in least
// squares. False when the element has no composition for a phase or no
// present phase's fractions fit.
template <class Members, class IsKnown, class Value, class Set>
bool FractionsFromCompositions(Members& members, bool three, IsKnown isKnown, Value value,
                               Set set) {
  const char* const phases[] = {"Y", three ? "X1" : "X", "X2"};
  const char* const fractions[] = {"VF", three ? "LF1" : "LF", "LF2"};
  const char* const factors[] = {"VFACTOR", three ? "L1FACTOR" : "LFACTOR", "L2FACTOR"};
  const int count = three ? 3 : 2;
  const auto& z = members["Z"];
  const std::size_t nc = z.index.size();
  std::vector<std::vector<double>> c(static_cast<std::size_t>(count));
  double sums[3] = {0.0, 0.0, 0.0};
  for (int k = 0; k < count; ++k) {
    if (!members.count(phases[k])) return false;
    const auto& m = members[phases[k]];
    if (m.index != z.index || !isKnown(m)) return false;
    for (std::size_t i = 0; i < nc; ++i) {
      c[static_cast<std::size_t>(k)].push_back(value(m, i));
      sums[k] += value(m, i);
    }
    if (!std::isfinite(sums[k])) return false;
  }
  std::vector<double> zs(nc);
  for (std::size_t i = 0; i < nc; ++i) zs[i] = value(z, i);
  // Present: a phase whose fractions sum to 1 (within 1e-9), or the
  // fullest when none does.
  bool present[3] = {false, false, false};
  int full = 0;
  for (int k = 0; k < count; ++k) {
    present[k] = sums[k] >= 1.0 - 1e-9;
    if (sums[k] > sums[full]) full = k;
  }
  if (!present[0] && !present[1] && !present[2]) present[full] = true;
  // Every non-empty subset of the present phases; the best feasible fit.
  double best = kInfinity;
  double f[3] = {0.0, 0.0, 0.0};
  for (int mask = 1; mask < (1 << count); ++mask) {
    int in[3], m = 0;
    bool subset = true;
    for (int k = 0; k < count; ++k)
      if (mask & (1 << k)) {
        subset = subset && present[k];
        in[m++] = k;
      }
    if (!subset) continue;
    double t[3] = {0.0, 0.0, 0.0};
    const std::vector<double>& last = c[static_cast<std::size_t>(in[m - 1])];
    if (m == 1) {
      t[0] = 1.0;
    } else {
      // f_last = 1 - the others: minimise |r - sum_j t_j d_j|^2 with
      // d_j = c_j - c_last, r = z - c_last.
      double a[2][2] = {{0.0, 0.0}, {0.0, 0.0}}, b[2] = {0.0, 0.0};
      for (std::size_t i = 0; i < nc; ++i) {
        double d[2];
        for (int j = 0; j < m - 1; ++j) d[j] = c[static_cast<std::size_t>(in[j])][i] - last[i];
        for (int j = 0; j < m - 1; ++j) {
          b[j] += d[j] * (zs[i] - last[i]);
          for (int l = 0; l < m - 1; ++l) a[j][l] += d[j] * d[l];
        }
      }
      if (m == 2) {
        if (!(a[0][0] > 0.0)) continue;
        t[0] = b[0] / a[0][0];
      } else {
        const double det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
        if (!(std::fabs(det) > 0.0)) continue;
        t[0] = (b[0] * a[1][1] - b[1] * a[0][1]) / det;
        t[1] = (a[0][0] * b[1] - a[1][0] * b[0]) / det;
      }
      double rest = 1.0;
      for (int j = 0; j < m - 1; ++j) rest -= t[j];
      t[m - 1] = rest;
    }
    bool feasible = true;
    for (int j = 0; j < m; ++j) feasible = feasible && std::isfinite(t[j]) && t[j] >= 0.0;
    if (!feasible) continue;
    double error = 0.0;
    for (std::size_t i = 0; i < nc; ++i) {
      double r = zs[i];
      for (int j = 0; j < m; ++j) r -= t[j] * c[static_cast<std::size_t>(in[j])][i];
      error += r * r;
    }
    if (error < best) {
      best = error;
      for (int k = 0; k < 3; ++k) f[k] = 0.0;
      for (int j = 0; j < m; ++j) f[in[j]] = t[j];
    }
  }
  if (!(best < kInfinity)) return false;
  for (int k = 0; k < count; ++k) {
    if (members.count(fractions[k])) set(members[fractions[k]], 0, f[k]);
    if (members.count(factors[k])) set(members[factors[k]], 0, std::max(0.0, 1.0 - sums[k]));
  }
  return true;
}

}  // namespace

namespace detail {

int SolverAccess::StartRoutineConstants(SteadyStateSystem& system) {
  return system.m_state->StartRoutineConstants();
}

InitialiseReport SolverAccess::Initialise(SteadyStateSystem& system) {
  SteadyStateSystem::State& s = *system.m_state;
  const CompiledSystem& c = s.C();
  Problem& problem = s.problem;
  InitialiseReport report;
  // Each unknown's column by its representative.
  const auto unknownOf = [&c](int col) -> const void* {
    return c.unknown[static_cast<std::size_t>(col)];
  };
  NumberIndex columnOf;
  columnOf.Reserve(static_cast<std::size_t>(c.n));
  std::vector<char> known(static_cast<std::size_t>(c.n), 0);
  for (int col = 0; col < c.n; ++col) {
    QZ_Variable* v = c.unknown[static_cast<std::size_t>(col)];
    columnOf.Insert(v, col, unknownOf);
    bool given = problem.ValueGiven(v);
    for (QZ_Variable* m : problem.Matched(v)) given = given || problem.ValueGiven(m);
    known[static_cast<std::size_t>(col)] = given ? 1 : 0;
  }
  const std::vector<char> user = known;

  // The flash elements: per owner, its members' variables by index.
  struct Member {
    std::vector<std::string> index;
    std::vector<QZ_Variable*> variable;
    std::vector<int> column;
  };
  // Only the members the step reads below are kept: the other variables'
  // paths would make the step's tables as large as the problem's.
  static const std::string kRead[] = {"DSID", "K",   "K1",      "K1W",      "K2",   "K2W",
                                       "KLW",  "L1FACTOR", "L2FACTOR", "LF",  "LF1",  "LF2",
                                       "LFACTOR", "LOCK1", "LOCK2",   "MWL1", "MWL2", "P",
                                       "RHOL1", "RHOL2", "RHOML1", "RHOML2", "T",   "VF",
                                       "VFACTOR", "VFR",   "X",       "X1",  "X2",   "Y",
                                       "Z",    "ZF"};
  std::map<std::string, std::map<std::string, Member>> owners;
  for (QZ_Variable* v : problem.Variables()) {
    const MemberPath cut = CutPath(problem.PathOf(v));
    if (cut.owner.empty() ||
        std::find(std::begin(kRead), std::end(kRead), cut.member) == std::end(kRead))
      continue;
    Member& m = owners[cut.owner][cut.member];
    m.index.push_back(cut.index);
    m.variable.push_back(v);
    m.column.push_back(columnOf.Find(problem.Representative(v), [&](int col, const void* key) {
      return unknownOf(col) == key;
    }));
  }
  auto value = [&](const Member& m, std::size_t i) {
    return m.column[i] >= 0 ? s.x[static_cast<std::size_t>(m.column[i])] : m.variable[i]->v();
  };
  auto isKnown = [&](const Member& m) {
    for (int col : m.column)
      if (col >= 0 && !known[static_cast<std::size_t>(col)]) return false;
    return true;
  };
  auto isOpen = [&](const Member& m) {
    for (int col : m.column)
      if (col < 0 || known[static_cast<std::size_t>(col)]) return false;
    return true;
  };
  auto set = [&](const Member& m, std::size_t i, double v) {
    const int col = m.column[i];
    if (col < 0 || known[static_cast<std::size_t>(col)]) return;
    s.x[static_cast<std::size_t>(col)] = v;
    known[static_cast<std::size_t>(col)] = 1;
    s.Touch(col);
  };
  // A user's start values of some of a flash element's phases do not
  // switch its split off: it runs as if they were not given, and the
  // user's values win for the members they name (put back at the end).
  // Where they give every phase's composition, the fractions start from
  // them instead (below). An external-variable element's phases are its
  // holder's (below).
  std::vector<std::pair<int, double>> userStarts;
  for (auto& [owner, members] : owners) {
    if (!members.count("Z")) continue;
    const auto holder = owner.rfind('.') == std::string::npos
                            ? owners.end()
                            : owners.find(owner.substr(0, owner.rfind('.')));
    auto memberOf = [&](const char* name) -> const Member* {
      if (members.count(name)) return &members[name];
      if (holder != owners.end() && holder->second.count(name)) return &holder->second[name];
      return nullptr;
    };
    bool some = false, every = true;
    for (const char* name : {"Y", "X", "X1", "X2"}) {
      const Member* m = memberOf(name);
      if (m == nullptr) continue;
      for (int col : m->column) some = some || (col >= 0 && user[static_cast<std::size_t>(col)]);
      every = every && isKnown(*m) &&
              std::any_of(m->column.begin(), m->column.end(), [](int col) { return col >= 0; });
    }
    if (!some || every) continue;
    for (const char* name : {"Y", "X", "X1", "X2", "VF", "LF", "LF1", "LF2"}) {
      const Member* m = memberOf(name);
      if (m == nullptr) continue;
      for (int col : m->column)
        if (col >= 0 && user[static_cast<std::size_t>(col)] &&
            known[static_cast<std::size_t>(col)]) {
          userStarts.emplace_back(col, s.x[static_cast<std::size_t>(col)]);
          known[static_cast<std::size_t>(col)] = 0;
        }
    }
  }
  report.started += s.StartFromEquations(known);
  // The rows whose equations hold each unknown, so that a look-up for one
  // unknown reads its few rows, not the whole system: from the equations
  // the rows hold now, and every row of a model with run-time blocks (it
  // may hold another equation after a later choice). In row order.
  std::vector<int> columns;
  std::vector<int> rowStart(static_cast<std::size_t>(c.n) + 1, 0), rowList;
  for (std::size_t r = 0; r < c.Rows(); ++r) {
    s.UnknownsOf(r, columns);
    for (int col : columns)
      if (col >= 0) ++rowStart[static_cast<std::size_t>(col) + 1];
  }
  for (std::size_t i = 1; i < rowStart.size(); ++i) rowStart[i] += rowStart[i - 1];
  rowList.resize(static_cast<std::size_t>(rowStart.back()));
  {
    std::vector<int> next(rowStart.begin(), rowStart.end() - 1);
    for (std::size_t r = 0; r < c.Rows(); ++r) {
      s.UnknownsOf(r, columns);
      for (int col : columns)
        if (col >= 0) rowList[static_cast<std::size_t>(next[static_cast<std::size_t>(col)]++)] = static_cast<int>(r);
    }
  }
  std::vector<int> changing(c.dynamicRows.begin(), c.dynamicRows.end());
  std::sort(changing.begin(), changing.end());
  changing.erase(std::unique(changing.begin(), changing.end()), changing.end());
  std::vector<std::size_t> candidates;
  auto rowsOf = [&](int col) -> const std::vector<std::size_t>& {
    candidates.clear();
    if (col < 0) {
      for (std::size_t r = 0; r < c.Rows(); ++r) candidates.push_back(r);
      return candidates;
    }
    const std::size_t at = static_cast<std::size_t>(col);
    for (int k = rowStart[at]; k < rowStart[at + 1]; ++k)
      candidates.push_back(static_cast<std::size_t>(rowList[static_cast<std::size_t>(k)]));
    if (!changing.empty()) {
      for (int r : changing) candidates.push_back(static_cast<std::size_t>(r));
      std::sort(candidates.begin(), candidates.end());
      candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    }
    return candidates;
  };
  // An unknown a routine gives, from the call's row at the current values.
  auto fromRoutine = [&](const Member& m) {
    for (int col : m.column) {
      if (col < 0 || known[static_cast<std::size_t>(col)]) continue;
      for (std::size_t r : rowsOf(col)) {
        const int id = s.current[r];
        if (id < 0) continue;
        const CompiledSystem::Equation& e = c.equations[static_cast<std::size_t>(id)];
        if (e.Call() < 0 || e.operandCount == 0 ||
            c.operandSlot[static_cast<std::size_t>(e.operands)] != col)
          continue;
        if (s.SolveAlone(r, col)) known[static_cast<std::size_t>(col)] = 1;
        break;
      }
    }
    return isKnown(m);
  };
  // The ratio y/x the equilibrium relation of a component holds at the
  // current values (K, or (1 + lock) K with its efficiency): -dr/dx over
  // dr/dy of the row that holds both and no other phase fraction; 0 when
  // none does.
  // A row that moves with `foreign` (the other members of y's phase, the
  // phase fractions: a sum or a balance) is no relation of the pair.
  auto ratio = [&](int colY, int colX, const std::vector<int>& others,
                   const std::vector<int>& foreign) {
    // A K that follows the liquid's composition (its activity) puts the
    // other fractions in every row: then the ratio the relation holds at
    // the current values, y - r / (dr/dy) over x, of the first that gives
    // one.
    double held = 0.0;
    for (std::size_t r : rowsOf(colY)) {
      s.UnknownsOf(r, columns);
      if (std::find(columns.begin(), columns.end(), colY) == columns.end() ||
          std::find(columns.begin(), columns.end(), colX) == columns.end())
        continue;
      double g = 0.0, sg = 0.0;
      if (std::any_of(foreign.begin(), foreign.end(), [&](int col) {
            return col != colY && std::find(columns.begin(), columns.end(), col) != columns.end() &&
                   (!s.RowAt(r, col, g, sg) || sg != 0.0);
          }))
        continue;
      double f = 0.0, sy = 0.0, sx = 0.0, so = 0.0;
      if (!s.RowAt(r, colY, f, sy) || !s.RowAt(r, colX, f, sx) || sy == 0.0) continue;
      const double atValues = f;
      bool alone = true;
      for (int other : others)
        if (other != colY && other != colX &&
            std::find(columns.begin(), columns.end(), other) != columns.end())
          alone = alone && s.RowAt(r, other, f, so) && so == 0.0;
      if (alone) {
        if (-sx / sy > 0.0) return -sx / sy;
        continue;
      }
      if (held > 0.0) continue;
      const double xv = s.x[static_cast<std::size_t>(colX)];
      const double k = (s.x[static_cast<std::size_t>(colY)] - atValues / sy) / xv;
      if (xv > 0.0 && std::isfinite(k) && k > 0.0) held = k;
    }
    return held;
  };
  // An external-variable flash element (a holder's member whose phase
  // variables are references to the holder's) owns its feed, K-values,
  // locks and factors, the holder the phase fractions, compositions, T and
  // P: an element without VF and Y of its own, or without X1 and X2 (two
  // liquids), takes those of its holder (the path before its last member)
  // that it lacks, where the holder has them; a holder's vapour in no
  // equation (a test holder's phases the element does not bind) is not its.
  auto inSystem = [](const Member& m) {
    return std::any_of(m.column.begin(), m.column.end(), [](int col) { return col >= 0; });
  };
  for (auto& [owner, members] : owners) {
    if (!members.count("Z")) continue;
    const bool noVapour = !members.count("VF") && !members.count("Y");
    const bool noLiquids = !members.count("X1") && !members.count("X2");
    if (!noVapour && !noLiquids) continue;
    const std::size_t dot = owner.rfind('.');
    if (dot == std::string::npos) continue;
    const auto holder = owners.find(owner.substr(0, dot));
    if (holder == owners.end()) continue;
    const auto& h = holder->second;
    auto has = [&](const char* name) { return h.count(name) && inSystem(h.at(name)); };
    // The vapour's fraction may be one the problem fixes.
    const bool vapour = h.count("VF") && has("Y");
    const bool liquids = has("X1") && has("X2") && has("LF1") && has("LF2");
    if (!(noVapour && vapour) && !(noLiquids && liquids)) continue;
    for (const auto& [name, member] : h)
      if (!members.count(name) && name != "Z" &&
          (inSystem(member) || (name != "VF" && name != "Y") || (name == "VF" && vapour)))
        members[name] = member;
  }
  bool split = false;
  // The row of the routine whose call gives unknown `col` (its row's first
  // operand); -1 when none does.
  auto routineRow = [&](int col) {
    for (std::size_t r : rowsOf(col)) {
      const int id = s.current[r];
      if (id < 0) continue;
      const CompiledSystem::Equation& e = c.equations[static_cast<std::size_t>(id)];
      if (e.Call() >= 0 && e.operandCount > 0 &&
          c.operandSlot[static_cast<std::size_t>(e.operands)] == col)
        return static_cast<int>(r);
    }
    return -1;
  };
  // The row of an equation that gives unknown `col` from one other unknown
  // (a local form's K1W = K1("WATER")); -1 when none does.
  auto copyRow = [&](int col) {
    for (std::size_t r : rowsOf(col)) {
      const int id = s.current[r];
      if (id < 0 || c.equations[static_cast<std::size_t>(id)].Call() >= 0) continue;
      s.UnknownsOf(r, columns);
      if (columns.size() <= 2 && std::find(columns.begin(), columns.end(), col) != columns.end())
        return static_cast<int>(r);
    }
    return -1;
  };
  // A member the routines give, anew at the current values (unknowns the
  // user did not give), or an equation from another member: false when one
  // has neither or it fails.
  const std::vector<char> given = known;
  auto refresh = [&](const Member& m) {
    for (int col : m.column) {
      if (col < 0 || given[static_cast<std::size_t>(col)]) continue;
      int r = routineRow(col);
      if (r < 0) r = copyRow(col);
      if (r < 0 || !s.SolveAlone(static_cast<std::size_t>(r), col)) return false;
    }
    return true;
  };
  // A local form's parameter set (DSID, the output of the routine that fits
  // it), fitted anew at the current compositions: true without one.
  auto refit = [&](std::map<std::string, Member>& members) {
    return !members.count("DSID") || refresh(members["DSID"]);
  };
  // A trial value of an unknown the step may start (none given).
  auto put = [&](const Member& m, std::size_t i, double v) {
    const int col = m.column[i];
    if (col < 0 || known[static_cast<std::size_t>(col)]) return;
    s.x[static_cast<std::size_t>(col)] = v;
    s.Touch(col);
  };
  auto settle = [&](const Member& m) {
    for (std::size_t i = 0; i < m.column.size(); ++i) set(m, i, value(m, i));
  };
  // The unknowns of an element's phase compositions, and the columns a
  // relation between two of its phases does not hold: the other members
  // of the first phase and the phase fractions.
  auto phaseColumnsOf = [&](std::map<std::string, Member>& members) {
    std::vector<int> columns;
    for (const char* name : {"Y", "X", "X1", "X2"})
      if (members.count(name))
        for (int col : members[name].column) columns.push_back(col);
    return columns;
  };
  auto foreignOf = [&](std::map<std::string, Member>& members, const char* first) {
    std::vector<int> foreign;
    for (const char* name : {first, "VF", "LF", "LF1", "LF2"})
      if (members.count(name))
        for (int col : members[name].column)
          if (col >= 0) foreign.push_back(col);
    return foreign;
  };
  // A trial value of an element's unknown, whoever gave it: the trial's
  // end puts every value back.
  auto trial = [&](const Member& m, std::size_t i, double v) {
    const int col = m.column[i];
    if (col < 0) return;
    s.x[static_cast<std::size_t>(col)] = v;
    s.Touch(col);
  };
  // A member its routine gives, anew at the current values (the columns
  // the user did not give): true without the member, false where a column
  // has no routine or it fails. `settled` marks the columns started.
  auto anew = [&](std::map<std::string, Member>& members, const char* name, bool settled) {
    if (!members.count(name)) return true;
    for (int col : members[name].column) {
      if (col < 0 || user[static_cast<std::size_t>(col)]) continue;
      const int r = routineRow(col);
      if (r < 0 || !s.SolveAlone(static_cast<std::size_t>(r), col)) return false;
      if (settled) {
        known[static_cast<std::size_t>(col)] = 1;
        s.Touch(col);
      }
    }
    return true;
  };
  // The mass density of liquid `n` ("1" or "2") at the current values, as
  // its routines give it (RHOML, or the molar density RHOL times MWL).
  auto massDensity = [&](std::map<std::string, Member>& members, const std::string& n,
                         double& rho) {
    auto routine = [&](const std::string& name, double& v) {
      if (!members.count(name) || members[name].column.size() != 1 ||
          members[name].column[0] < 0 || routineRow(members[name].column[0]) < 0 ||
          !anew(members, name.c_str(), false))
        return false;
      v = s.x[static_cast<std::size_t>(members[name].column[0])];
      return std::isfinite(v) && v > 0.0;
    };
    double molar = 0.0, mw = 0.0;
    if (routine("RHOML" + n, rho)) return true;
    if (!routine("RHOL" + n, molar) || !routine("MWL" + n, mw)) return false;
    rho = molar * mw;
    return true;
  };
  // Two liquids apart where the element's liquid splits. `vapour`: an
  // element whose vapour relation y = K x1 gives K at any liquid, `liquid`
  // the liquid of its two-phase split; else two liquids related by X2 = K
  // X1, K at X1 with X2 held at the feed, `liquid` the feed. The liquid's
  // tangent-plane test reads ln gamma as ln K (the rest of K, p_sat / P or
  // the other liquid's gamma, a constant of each component); from its
  // trial liquid, the phases follow the split at the K-values of each
  // liquid by substitution until they settle. Liquid 2 is the denser, as
  // the procedure basis tells the liquids apart. False, the values as they
  // were, where the liquid is stable, the split leaves one liquid, or a
  // relation fails; the values are as they were in any case.
  struct Phases {
    std::vector<double> y, x1, x2;
    double vf = 0.0, lf1 = 0.0, lf2 = 0.0;
  };
  auto liquidsApart = [&](std::map<std::string, Member>& members, bool vapour,
                          const std::vector<double>& zs, const std::vector<double>& liquid,
                          Phases& out) {
    const std::size_t nc = zs.size();
    const Member& x1m = members["X1"];
    const Member& x2m = members["X2"];
    const Member& ym = vapour ? members["Y"] : x2m;
    if (x1m.index.size() != nc || x2m.index.size() != nc || ym.index.size() != nc) return false;
    const std::vector<int> phaseColumns = phaseColumnsOf(members);
    const std::vector<int> foreign = foreignOf(members, vapour ? "Y" : "X2");
    const std::vector<double> before = s.x;
    // The ratios y_i / x_i (x2_i / x1_i) the relations hold with liquid 1
    // at a (and liquid 2 at b), the vapour at 0, the locks at 0.
    auto ratios = [&](const std::vector<double>& a, const std::vector<double>& b,
                      std::vector<double>& k) {
      for (std::size_t i = 0; i < nc; ++i) {
        trial(x1m, i, std::max(a[i], 1e-12));
        trial(ym, i, vapour ? 0.0 : std::max(b[i], 1e-12));
      }
      for (const char* lock : {"LOCK1", "LOCK2"})
        if (members.count(lock) && members[lock].column.size() == 1) trial(members[lock], 0, 0.0);
      if (!anew(members, "DSID", false) || !anew(members, "K", false)) return false;
      k.assign(nc, 0.0);
      for (std::size_t i = 0; i < nc; ++i) {
        k[i] = ratio(ym.column[i], x1m.column[i], phaseColumns, foreign);
        if (!(std::isfinite(k[i]) && k[i] > 0.0)) return false;
      }
      return true;
    };
    auto normalised = [](std::vector<double> v) {
      double sum = 0.0;
      for (double& vi : v) sum += vi = std::max(vi, 0.0);
      for (double& vi : v) vi = sum > 0.0 ? vi / sum : 0.0;
      return v;
    };
    std::vector<double> a = normalised(liquid), b, k1, k2;
    const LogActivity lnGamma = [&](const std::vector<double>& w, std::vector<double>& lng) {
      if (!ratios(w, a, lng)) return false;
      for (double& v : lng) v = std::log(v);
      return true;
    };
    std::vector<double> amounts;
    const std::vector<double> ones(nc, 1.0);
    bool ok = TrialLiquid(a, lnGamma, b);
    for (int pass = 0; pass < 200 && ok; ++pass) {
      std::vector<std::vector<double>> e;
      ok = ratios(a, b, k1) && (!vapour || ratios(b, a, k2));
      if (!ok) break;
      if (vapour) {
        e = {ones, k1, k2};
      } else {
        e = {ones, k1};
        for (double& v : e[1]) v = 1.0 / v;
      }
      amounts = PhaseAmounts(zs, e);
      ok = !amounts.empty();
      if (!ok) break;
      // Phase p holds f_i / e_pi, f_i = z_i / sum_p amounts_p / e_pi.
      std::vector<std::vector<double>> held(e.size(), std::vector<double>(nc));
      for (std::size_t i = 0; i < nc; ++i) {
        double sum = 0.0;
        for (std::size_t p = 0; p < e.size(); ++p) sum += amounts[p] / e[p][i];
        for (std::size_t p = 0; p < e.size(); ++p) held[p][i] = zs[i] / sum / e[p][i];
      }
      out.y = vapour ? held[0] : std::vector<double>();
      out.x1 = held[vapour ? 1 : 0];
      out.x2 = held[vapour ? 2 : 1];
      const std::vector<double> na = normalised(out.x1), nb = normalised(out.x2);
      double change = 0.0;
      for (std::size_t i = 0; i < nc; ++i)
        change = std::max({change, std::fabs(na[i] - a[i]), std::fabs(nb[i] - b[i])});
      a = na;
      b = nb;
      if (change <= 1e-12) break;
    }
    double apart = 0.0;
    for (std::size_t i = 0; ok && i < nc; ++i) apart = std::max(apart, std::fabs(a[i] - b[i]));
    const std::size_t l1 = vapour ? 1 : 0;
    ok = ok && apart > 1e-6 && amounts[l1] > 1e-12 && amounts[l1 + 1] > 1e-12;
    if (ok) {
      out.vf = vapour ? amounts[0] : 0.0;
      out.lf1 = amounts[l1];
      out.lf2 = amounts[l1 + 1];
      for (std::size_t i = 0; i < nc; ++i) {
        trial(x1m, i, a[i]);
        trial(x2m, i, b[i]);
      }
      double rho1 = 0.0, rho2 = 0.0;
      if (massDensity(members, "1", rho1) && massDensity(members, "2", rho2) && rho1 > rho2) {
        std::swap(out.x1, out.x2);
        std::swap(out.lf1, out.lf2);
      }
    }
    s.x = before;
    s.dirty = true;
    return ok;
  };
  // An element's two liquids (and vapour) set from `phases`, each phase's
  // factor what its fractions lack of 1, and its parameter set, locks and
  // K-values anew there.
  auto setLiquids = [&](std::map<std::string, Member>& members, const Phases& phases) {
    const char* const names[] = {"Y", "X1", "X2"};
    const char* const factors[] = {"VFACTOR", "L1FACTOR", "L2FACTOR"};
    const std::vector<double>* compositions[] = {&phases.y, &phases.x1, &phases.x2};
    for (int p = 0; p < 3; ++p) {
      if (compositions[p]->empty() || !members.count(names[p])) continue;
      const Member& m = members[names[p]];
      for (std::size_t i = 0; i < m.column.size(); ++i) set(m, i, (*compositions[p])[i]);
      if (members.count(factors[p]))
        set(members[factors[p]], 0,
            std::max(0.0, 1.0 - std::accumulate(compositions[p]->begin(),
                                                compositions[p]->end(), 0.0)));
    }
    if (members.count("VF") && !phases.y.empty()) set(members["VF"], 0, phases.vf);
    set(members["LF1"], 0, phases.lf1);
    set(members["LF2"], 0, phases.lf2);
    s.Flush();
    for (const char* name : {"DSID", "LOCK1", "LOCK2", "K", "K1", "K2"}) anew(members, name, true);
    s.Flush();
  };
  // The vapour fraction an element fixes while its T or P is free: VF
  // known, or VFR known where VF and VFACTOR are free (VFR = VF - VFACTOR
  // + the liquids' factor term, VF itself wherever the fraction lies in
  // [0, 1]); false outside [0, 1].
  auto fixedSplit = [&](std::map<std::string, Member>& members, double& target) {
    const Member& vf = members["VF"];
    if (isKnown(vf)) {
      target = value(vf, 0);
    } else if (isOpen(vf) && members.count("VFR") && isKnown(members["VFR"]) &&
               (!members.count("VFACTOR") || isOpen(members["VFACTOR"]))) {
      target = value(members["VFR"], 0);
    } else {
      return false;
    }
    return target >= 0.0 && target <= 1.0;
  };
  // The element's free one of T and P (the other known): T, or P where T
  // is known; null when neither or both are free.
  auto freeCondition = [&](std::map<std::string, Member>& members) -> const Member* {
    const Member& t = members["T"];
    const Member& p = members["P"];
    const bool byT = isOpen(t) && isKnown(p) && t.column.size() == 1;
    const bool byP = isOpen(p) && isKnown(t) && p.column.size() == 1;
    return byT ? &t : byP ? &p : nullptr;
  };
  // The temperature (or pressure) at which the element's extended vapour
  // fraction, `extended` at the trial values, takes `target`: it rises
  // with T through the K-values, and falls with P, searched on ln P. From
  // the unknown's value, by steps of `step` (kelvin, or ln P). The unknown
  // at the root (a trial value, not yet known); false, the unknown moved,
  // when no trial brackets the root.
  auto searchCondition = [&](const Member& u, bool byT, double target, double step,
                             const std::function<bool(double&)>& extended) {
    const std::size_t col = static_cast<std::size_t>(u.column[0]);
    const CompiledSystem::Bounds& b = c.BoundsOf(col);
    double lower = b.lower, upper = b.upper, start = s.x[col];
    if (!byT) {
      lower = b.lower > 0.0 ? std::log(b.lower) : -kInfinity;
      upper = b.upper > 0.0 ? std::log(b.upper) : -kInfinity;
      start = start > 0.0 ? std::log(start) : 0.0;
    }
    auto trial = [&](double w, double& f) {
      put(u, 0, byT ? w : std::exp(w));
      double e = 0.0;
      if (!extended(e)) return false;
      f = e - target;
      return true;
    };
    double root = 0.0;
    if (!MonotoneRoot(trial, start, step, byT, lower, upper, root)) return false;
    put(u, 0, byT ? root : std::exp(root));
    return true;
  };
  // The free-water elements (X2 the free water, X1 the organic liquid, with
  // or without a vapour) and the liquid-liquid ones (X1 and X2 related by
  // K): their phases start apart as the routines' rules split the feed.
  // Those split here keep their split below, which reads their phases'
  // compositions as known.
  std::set<std::string> splitApart;
  for (auto& [owner, members] : owners) {
    if (!members.count("X1") || !members.count("X2") || !members.count("LF1") ||
        !members.count("LF2") || !members.count("Z") || !members.count("T") ||
        !members.count("P"))
      continue;
    const Member& z = members["Z"];
    const Member& x1 = members["X1"];
    const Member& x2 = members["X2"];
    const std::size_t nc = z.index.size();
    const bool vapour = members.count("VF") && members.count("Y");
    // A fixed vapour fraction with T (or P) free: the split is searched for
    // the T (P) that gives it.
    const Member* u = vapour ? freeCondition(members) : nullptr;
    double target = 0.0;
    const bool search = u != nullptr && fixedSplit(members, target);
    if (((!isKnown(members["T"]) || !isKnown(members["P"])) && !search) || !isKnown(z) ||
        !isOpen(x1) || x1.index != z.index || x2.index != z.index || !isOpen(members["LF1"]) ||
        !isOpen(members["LF2"]))
      continue;
    if (vapour && ((!isOpen(members["VF"]) && !search) || !isOpen(members["Y"]))) continue;
    std::vector<double> zs(nc);
    double total = 0.0;
    for (std::size_t i = 0; i < nc; ++i) total += zs[i] = std::max(value(z, i), 0.0);
    if (!(total > 0.0)) continue;
    for (double& zi : zs) zi /= total;
    // The free water: the one component whose X2 the equations left open
    // (the others' are 0 by the free-water rule, started in step (1)).
    std::size_t water = nc;
    int open = 0;
    for (std::size_t i = 0; i < nc; ++i)
      if (x2.column[i] >= 0 && !known[static_cast<std::size_t>(x2.column[i])]) {
        water = i;
        ++open;
      }
    auto factor = [&](const char* name, double sum) {
      if (members.count(name)) set(members[name], 0, std::max(0.0, 1.0 - sum));
    };
    // A split that fails leaves the values as they were.
    const std::vector<double> before = s.x;
    auto restore = [&] {
      s.x = before;
      s.dirty = true;
    };
    std::vector<double> x1s(nc, 0.0), x2s(nc, 0.0), ys(nc, 0.0);
    double lf1 = 0.0, lf2 = 0.0, vf = 0.0;
    if (open == 1 && !vapour && members.count("KLW")) {
      // Liquid and free water: the organic liquid holds water x1w = 1 /
      // KLW (the free water's activity), KLW at the organic liquid, by
      // substitution from a dry one.
      const Member& klw = members["KLW"];
      const double organic = 1.0 - zs[water];
      if (!(organic > 0.0)) continue;
      double x1w = 0.0;
      bool ok = true;
      for (int pass = 0; pass < 50 && ok; ++pass) {
        for (std::size_t i = 0; i < nc; ++i)
          x1s[i] = i == water ? x1w : (1.0 - x1w) * zs[i] / organic;
        for (std::size_t i = 0; i < nc; ++i) put(x1, i, x1s[i]);
        ok = refit(members) && refresh(klw);
        const double k = value(klw, 0);
        if (!ok || !(k > 1.0)) break;
        const double next = std::min(1.0 / k, 0.5);
        if (std::fabs(next - x1w) <= 1e-12) break;
        x1w = next;
      }
      if (!ok) {
        restore();
        continue;
      }
      x2s[water] = 1.0;
      lf1 = std::min(organic / (1.0 - x1w), 1.0);
      lf2 = 1.0 - lf1;
      for (std::size_t i = 0; i < nc; ++i) {
        set(x1, i, x1s[i]);
        set(x2, i, x2s[i]);
      }
      settle(klw);
      factor("L1FACTOR", 1.0);
      factor("L2FACTOR", 1.0);
      set(members["LF1"], 0, lf1);
      set(members["LF2"], 0, lf2);
      split = true;
      report.splits.push_back(owner + ": LF2 " + Short(lf2));
      splitApart.insert(owner);
      continue;
    }
    if (open == 1 && vapour && members.count("K1") && members.count("K1W") &&
        members.count("K2W")) {
      // Vapour, organic liquid and free water: the vapour holds water at
      // y_w = K2W (over free water), the organic liquid x1w = K2W / K1W;
      // the organics split between them by Rachford-Rice on the dry
      // basis, K'_i = K1_i (1 - x1w) / (1 - K2W); the K-values anew at
      // each split until it settles.
      const Member& y = members["Y"];
      const Member& k1 = members["K1"];
      const Member& k1w = members["K1W"];
      const Member& k2w = members["K2W"];
      if (y.index != z.index) continue;
      const double organic = 1.0 - zs[water];
      if (!(organic > 0.0)) continue;
      double x1w = 0.0, kw = 0.0, psi = 0.5;
      std::vector<double> xi(nc, 0.0);
      // The split at the current T and P, from the dry feed each time.
      auto splitHere = [&] {
        x1w = 0.0;
        kw = 0.0;
        psi = 0.5;
        for (std::size_t i = 0; i < nc; ++i) xi[i] = i == water ? 0.0 : zs[i] / organic;
        for (std::size_t i = 0; i < nc; ++i) ys[i] = zs[i];
        bool ok = true;
        for (int pass = 0; pass < 50 && ok; ++pass) {
          for (std::size_t i = 0; i < nc; ++i) {
            x1s[i] = i == water ? x1w : (1.0 - x1w) * xi[i];
            put(x1, i, x1s[i]);
            put(y, i, ys[i]);
          }
          ok = refit(members) && refresh(k1) && refresh(k1w) && refresh(k2w);
          kw = value(k2w, 0);
          const double kx = value(k1w, 0);
          if (!ok || !(kw > 0.0 && kw < 1.0) || !(kx > 0.0)) {
            ok = false;
            break;
          }
          const double nextX1w = std::min(kw / kx, 0.5);
          std::vector<double> zo, ko;
          for (std::size_t i = 0; i < nc; ++i)
            if (i != water) {
              zo.push_back(zs[i] / organic);
              ko.push_back(value(k1, i) * (1.0 - nextX1w) / (1.0 - kw));
            }
          for (double k : ko) ok = ok && std::isfinite(k) && k > 0.0;
          if (!ok) break;
          const double next = VapourFraction(zo, ko);
          double change = std::fabs(next - psi) + std::fabs(nextX1w - x1w);
          psi = next;
          x1w = nextX1w;
          for (std::size_t i = 0, j = 0; i < nc; ++i) {
            if (i == water) continue;
            const double old = xi[i];
            xi[i] = zo[j] / (1.0 + psi * (ko[j] - 1.0));
            change += std::fabs(xi[i] - old);
            ys[i] = value(k1, i) * (1.0 - x1w) * xi[i];
            ++j;
          }
          ys[water] = kw;
          if (change <= 1e-12) break;
        }
        return ok;
      };
      bool ok = true;
      std::string condition;
      if (search) {
        // The extended vapour fraction VF - VFACTOR (the organic liquid
        // present, the free water present) of each trial's split.
        const bool byT = u == &members["T"];
        ok = searchCondition(*u, byT, target, byT ? 10.0 : std::log(2.0),
                             [&](double& e) {
                               if (!splitHere()) return false;
                               e = psi * organic / (1.0 - kw) -
                                   std::max(0.0, 1.0 - std::accumulate(ys.begin(), ys.end(), 0.0));
                               return true;
                             }) &&
             splitHere();
        const std::size_t col = static_cast<std::size_t>(u->column[0]);
        if (ok) condition = (byT ? "T " : "P ") + Short(s.x[col]) + ", ";
      } else {
        ok = splitHere();
      }
      if (!ok) {
        restore();
        continue;
      }
      if (search) {
        // One organic boils off whole at one T (P), where the vapour
        // fraction jumps past the one asked for: the split there takes it.
        const double want = target * (1.0 - kw) / organic;
        if (want >= 0.0 && want <= 1.0 && std::fabs(psi * organic / (1.0 - kw) - target) > 1e-9)
          psi = want;
      }
      for (std::size_t i = 0; i < nc; ++i) x1s[i] = i == water ? x1w : (1.0 - x1w) * xi[i];
      x2s[water] = 1.0;
      vf = psi * organic / (1.0 - kw);
      lf1 = (1.0 - psi) * organic / (1.0 - x1w);
      lf2 = std::max(0.0, 1.0 - vf - lf1);
      if (search && !(vf <= 1.0 && lf1 + vf <= 1.0)) {
        // The fraction asked for leaves no free water: not this split's.
        restore();
        continue;
      }
      if (search) set(*u, 0, value(*u, 0));
      for (std::size_t i = 0; i < nc; ++i) {
        set(x1, i, x1s[i]);
        set(x2, i, x2s[i]);
        set(y, i, ys[i]);
      }
      settle(k1);
      settle(k1w);
      settle(k2w);
      factor("VFACTOR", std::accumulate(ys.begin(), ys.end(), 0.0));
      factor("L1FACTOR", std::accumulate(x1s.begin(), x1s.end(), 0.0));
      factor("L2FACTOR", 1.0);
      set(members["VF"], 0, vf);
      set(members["LF1"], 0, lf1);
      set(members["LF2"], 0, lf2);
      split = true;
      report.splits.push_back(owner + ": " + condition + "VF " + Short(vf) + ", LF2 " + Short(lf2));
      splitApart.insert(owner);
      continue;
    }
    if (!vapour && members.count("K") && isOpen(x2)) {
      // Two liquids related by X2 = K X1 (locks 0): Rachford-Rice with
      // liquid 2 in the vapour's place, K from its equation or routine.
      const Member& k = members["K"];
      if (k.index != z.index) continue;
      Phases phases;
      if (liquidsApart(members, false, zs, zs, phases)) {
        setLiquids(members, phases);
        split = true;
        report.splits.push_back(owner + ": LF2 " + Short(phases.lf2));
        splitApart.insert(owner);
        continue;
      }
      if (!isKnown(k)) {
        s.Refresh();
        fromRoutine(k);
        s.Flush();
      }
      std::vector<double> ks(nc);
      bool usable = isKnown(k);
      for (std::size_t i = 0; i < nc && usable; ++i) {
        ks[i] = value(k, i);
        usable = std::isfinite(ks[i]) && ks[i] > 0.0;
      }
      if (!usable) continue;
      const double l2 = VapourFraction(zs, ks);
      for (std::size_t i = 0; i < nc; ++i) {
        x1s[i] = zs[i] / (1.0 + l2 * (ks[i] - 1.0));
        x2s[i] = ks[i] * x1s[i];
        set(x1, i, x1s[i]);
        set(x2, i, x2s[i]);
      }
      factor("L1FACTOR", std::accumulate(x1s.begin(), x1s.end(), 0.0));
      factor("L2FACTOR", std::accumulate(x2s.begin(), x2s.end(), 0.0));
      set(members["LF1"], 0, 1.0 - l2);
      set(members["LF2"], 0, l2);
      split = true;
      report.splits.push_back(owner + ": LF2 " + Short(l2));
      splitApart.insert(owner);
    }
  }
  s.Flush();
  for (auto& [owner, members] : owners) {
    const bool three = members.count("X1") && members.count("X2") && members.count("K1");
    const char* const xName = three ? "X1" : "X";
    const char* const kName = three ? "K1" : "K";
    // The feed: Z, or ZF where the element names it so.
    const char* const zName = members.count("Z") ? "Z" : "ZF";
    if (!members.count("VF") || !members.count("Y") || !members.count(zName) ||
        !members.count(xName) || !members.count("T") || !members.count("P"))
      continue;
    const Member& vf = members["VF"];
    const Member& y = members["Y"];
    const Member& z = members[zName];
    const Member& xs = members[xName];
    const std::size_t nc = z.index.size();
    // A fixed vapour fraction with T (or P) free: T (P) starts where the
    // split at the routines' K-values holds it.
    std::string condition;
    double target = 0.0;
    const Member* u = freeCondition(members);
    if (u != nullptr && isKnown(z) && y.index == z.index && xs.index == z.index && isOpen(y) &&
        isOpen(xs) && fixedSplit(members, target)) {
      const bool byT = u == &members["T"];
      std::vector<double> zs(nc), ks(nc);
      double total = 0.0;
      for (std::size_t i = 0; i < nc; ++i) total += zs[i] = std::max(value(z, i), 0.0);
      for (double& zi : zs) zi /= total;
      std::vector<int> phaseColumns, trialColumns;
      for (const char* name : {"Y", "X", "X1", "X2"})
        if (members.count(name))
          for (int col : members[name].column) phaseColumns.push_back(col);
      // The K-values and locks each trial gives anew, and what a failed
      // search puts back.
      std::vector<std::pair<int, double>> before;
      for (const char* name : {kName, "LOCK1", "LOCK2", "T", "P", xName, "Y"}) {
        const bool trial = name == kName || std::strncmp(name, "LOCK", 4) == 0;
        if (members.count(name))
          for (int col : members[name].column) {
            if (col < 0 || known[static_cast<std::size_t>(col)]) continue;
            before.emplace_back(col, s.x[static_cast<std::size_t>(col)]);
            if (trial) trialColumns.push_back(col);
          }
      }
      auto kValues = [&] {
        for (int col : trialColumns) known[static_cast<std::size_t>(col)] = 0;
        s.Refresh();
        if (members.count(kName)) fromRoutine(members[kName]);
        if (three && members.count("LOCK1")) fromRoutine(members["LOCK1"]);
        if (three && members.count("LOCK2")) fromRoutine(members["LOCK2"]);
        bool usable = true;
        for (std::size_t i = 0; i < nc && usable; ++i) {
          ks[i] = ratio(y.column[i], xs.column[i], phaseColumns, foreignOf(members, "Y"));
          usable = std::isfinite(ks[i]) && ks[i] > 0.0;
        }
        return usable;
      };
      auto extended = [&](double& e) {
        if (!kValues()) return false;
        e = ExtendedVapourFraction(zs, ks);
        return true;
      };
      // K-values that follow the liquid's composition: the phases start
      // at each root's split and the search runs again until T (P)
      // settles.
      const std::size_t col = static_cast<std::size_t>(u->column[0]);
      bool found = total > 0.0;
      for (int pass = 0; pass < 20 && found; ++pass) {
        const double from = s.x[col];
        found = searchCondition(*u, byT, target, pass == 0 ? (byT ? 10.0 : std::log(2.0)) : 1e-3,
                                extended) &&
                kValues();
        if (!found) break;
        const double v = VapourFraction(zs, ks);
        for (std::size_t i = 0; i < nc; ++i) {
          const double xi = zs[i] / (1.0 + v * (ks[i] - 1.0));
          put(xs, i, xi);
          put(y, i, ks[i] * xi);
        }
        if (pass > 0 && std::fabs(s.x[col] - from) <= 1e-10 * std::max(1.0, std::fabs(from))) break;
      }
      for (int col : trialColumns) known[static_cast<std::size_t>(col)] = 0;
      if (found) {
        set(*u, 0, s.x[col]);
        condition = (byT ? "T " : "P ") + Short(s.x[col]) + ", ";
      } else {
        for (const auto& [at, v] : before) {
          s.x[static_cast<std::size_t>(at)] = v;
          s.Touch(at);
        }
      }
    }
    // A vapour fraction the problem fixes with T and P (an element whose
    // holder has no balance): the phases at their equilibrium
    // compositions, the liquid the rest.
    const bool vfFixed = condition.empty() && vf.column.size() == 1 && vf.column[0] < 0;
    if (!isKnown(members["T"]) || !isKnown(members["P"]) || !isKnown(z) ||
        (!isOpen(vf) && condition.empty() && !vfFixed) || y.index != z.index ||
        xs.index != z.index)
      continue;
    if (!isOpen(y) || !isOpen(xs)) {
      // The user gave the phases' compositions: the fractions and phase
      // factors are still the type's defaults, which contradict them (a
      // liquid whose fractions sum to 1/2 with factor 0 and fraction 1/2),
      // while the step starts the phases' properties from them. Newton from
      // there takes the defaults' contradiction for the whole residual and
      // stalls where it solves from no step at all; so the fractions and
      // factors start from the compositions given, as a split gives them.
      if (!splitApart.count(owner) &&
          FractionsFromCompositions(members, three, isKnown, value, set)) {
        split = true;
        report.splits.push_back(owner + ": VF " + Short(value(vf, 0)) + " (compositions given)");
      }
      continue;
    }
    // K-values the routine gives (Raoult's ratios do not depend on the
    // compositions), then the ratio each equilibrium relation holds.
    s.Refresh();
    if (members.count(kName)) fromRoutine(members[kName]);
    // A three-phase element's liquid-liquid locks as the stability rule
    // gives them at this state: they enter the equilibrium relations.
    double lock2 = 0.0;
    if (three) {
      if (members.count("LOCK1")) fromRoutine(members["LOCK1"]);
      if (members.count("LOCK2") && fromRoutine(members["LOCK2"]))
        lock2 = value(members["LOCK2"], 0);
      s.Flush();
    }
    std::vector<int> phaseColumns;
    for (const char* name : {"Y", "X", "X1", "X2"})
      if (members.count(name))
        for (int col : members[name].column) phaseColumns.push_back(col);
    std::vector<double> zs(nc), ks(nc);
    double total = 0.0;
    bool usable = true;
    for (std::size_t i = 0; i < nc; ++i) {
      zs[i] = std::max(value(z, i), 0.0);
      ks[i] = ratio(y.column[i], xs.column[i], phaseColumns, foreignOf(members, "Y"));
      total += zs[i];
      usable = usable && std::isfinite(ks[i]) && ks[i] > 0.0;
    }
    if (!usable || !(total > 0.0)) continue;
    for (double& zi : zs) zi /= total;
    const double v = VapourFraction(zs, ks);
    // The phases apart even where one is absent: its fractions are the
    // ones in equilibrium with the present phase, as the relations give
    // them (summing below 1, the rest its phase factor).
    std::vector<double> xi(nc), yi(nc);
    for (std::size_t i = 0; i < nc; ++i) {
      xi[i] = zs[i] / (1.0 + v * (ks[i] - 1.0));
      yi[i] = ks[i] * xi[i];
    }
    // A three-phase element whose liquid splits: two liquids apart.
    Phases phases;
    if (three && condition.empty() && !vfFixed && members.count("LF1") && members.count("LF2") &&
        members["X2"].index == z.index &&
        liquidsApart(members, true, zs, xi, phases)) {
      setLiquids(members, phases);
      split = true;
      report.splits.push_back(owner + ": VF " + Short(phases.vf) + ", LF2 " + Short(phases.lf2));
      continue;
    }
    for (std::size_t i = 0; i < nc; ++i) {
      set(xs, i, xi[i]);
      set(y, i, yi[i]);
    }
    // An absent phase's factor: what its fractions lack of 1.
    auto factor = [&](const char* name, double sum) {
      if (members.count(name)) set(members[name], 0, std::max(0.0, 1.0 - sum));
    };
    factor("VFACTOR", std::accumulate(yi.begin(), yi.end(), 0.0));
    factor(three ? "L1FACTOR" : "LFACTOR", std::accumulate(xi.begin(), xi.end(), 0.0));
    set(vf, 0, v);
    const double liquid = 1.0 - value(vf, 0);
    if (members.count("LF")) set(members["LF"], 0, liquid);
    if (three) {
      if (members.count("LF1")) set(members["LF1"], 0, liquid);
      if (members.count("LF2")) set(members["LF2"], 0, 0.0);
      // The second liquid from its relation y = (1 + LOCK2) K2 x2.
      const Member& x2 = members["X2"];
      if (x2.index == z.index) {
        s.Refresh();
        if (members.count("K2")) fromRoutine(members["K2"]);
        s.Flush();
        double sum2 = 0.0;
        for (std::size_t i = 0; i < nc; ++i) {
          const double k2 = ratio(y.column[i], x2.column[i], phaseColumns, foreignOf(members, "Y"));
          const double x2i = k2 > 0.0 ? yi[i] / k2 : xi[i] / (1.0 + lock2);
          set(x2, i, x2i);
          sum2 += x2i;
        }
        factor("L2FACTOR", sum2);
      }
    }
    s.Flush();
    split = true;
    report.splits.push_back(owner + ": " + condition + "VF " + Short(value(vf, 0)));
  }
  for (const auto& [col, v] : userStarts) {
    s.x[static_cast<std::size_t>(col)] = v;
    known[static_cast<std::size_t>(col)] = 1;
    s.Touch(col);
  }
  if (split || !userStarts.empty()) report.started += s.StartFromEquations(known);
  s.Flush();
  return report;
}

}  // namespace detail

namespace detail {
// ProbeWholeSystemAtCorners (zebexp/testing.h).
bool g_probeWholeSystem = false;
}  // namespace detail

void ProbeWholeSystemAtCorners(bool on) { detail::g_probeWholeSystem = on; }

SolveReport Solve(Problem& problem, const SolveOptions& options) {
  SolveReport report;
  SteadyStateSystem system(problem);
  if (!system.Error().empty()) {
    report.message = "the problem did not build: " + system.Error();
    return report;
  }
  report.compiled = system.Compiled();
  report.structure = system.Structure();
  if (options.checked) options.checked(report.structure);
  if (!report.structure.ok()) {
    const std::string text = report.structure.Text();
    report.message = "the degrees-of-freedom check failed: " + text.substr(0, text.find('\n'));
    return report;
  }
  if (system.EquationCount() == 0) {
    report.nothingToSolve = true;
    report.message = "nothing to solve: the problem registers no equation";
    return report;
  }
  detail::SolverAccess::StartRoutineConstants(system);
  if (options.initialise) {
    report.initialisation = detail::SolverAccess::Initialise(system);
    if (options.initialised) options.initialised(report.initialisation);
  }
  return detail::SolverAccess::Newton(system, options, report);
}

namespace detail {

// A routine's derivatives can hide a corner of its function: where the
// function has one, the routine gives one slope of it (the phase factor
// 1 + a + b - sqrt(a^2 + b^2) at a = b = 0 gives 1 - 1/sqrt(2) for both),
// and the Jacobian looks regular where the equations leave an unknown free.
// Forward differences of the procedure calls' rows at the solution give the
// slopes on the side of growing unknowns; `probed` is the Jacobian with them
// wherever they differ from the routine's (a difference below 1e-6 of the
// routine's slope reads 0). False when none differs: the routine's
// derivatives stand. Leaves the unknowns at `x`.
bool SolverAccess::OneSided(SteadyStateSystem& system, const std::vector<double>& x,
                            const std::vector<double>& r, const std::vector<double>& derivatives,
                            std::vector<double>& probed) {
  SteadyStateSystem::State& s = *system.m_state;
  const CompiledSystem& c = s.C();
  const std::size_t n = x.size();
  const auto at = [](int i) { return static_cast<std::size_t>(i); };
  s.SetUnknowns(x.data(), n);
  std::vector<double> rt;
  // Every call evaluated at `x` first, so that each probe's pre-call
  // steps run at the probe's point.
  if (!s.Residuals(rt, nullptr)) return false;
  // Per unknown: the entries of the call rows it enters, with their rows
  // (each pair once, in row order), in one block: unknown i's from
  // useStart[i] to useEnd[i]. Counted first, then filled.
  struct Use {
    std::uint32_t row;
    int entry;
  };
  auto eachUse = [&](auto&& visit) {
    for (std::size_t row = 0; row < c.Rows(); ++row) {
      const CompiledSystem::Equation* e = s.Held(row, nullptr);
      if (e == nullptr || e->Call() < 0) continue;
      for (int k = 0; k < e->operandCount; ++k) {
        const int slot = c.operandSlot[at(e->operands + k)];
        const int entry = c.operandEntry[at(e->operands + k)];
        if (entry < 0 || slot < 0 || static_cast<std::size_t>(slot) >= n) continue;
        visit(at(slot), static_cast<std::uint32_t>(row), entry);
      }
    }
  };
  std::vector<std::uint32_t> useStart(n + 1, 0);
  eachUse([&](std::size_t slot, std::uint32_t, int) { ++useStart[slot + 1]; });
  for (std::size_t i = 0; i < n; ++i) useStart[i + 1] += useStart[i];
  std::vector<std::uint32_t> useEnd(useStart.begin(), useStart.end() - 1);
  std::vector<Use> uses(useStart[n]);
  eachUse([&](std::size_t slot, std::uint32_t row, int entry) {
    // A pair repeats only within its row, whose pairs come last.
    for (std::uint32_t p = useEnd[slot]; p > useStart[slot] && uses[p - 1].row == row; --p)
      if (uses[p - 1].entry == entry) return;
    uses[useEnd[slot]++] = Use{row, entry};
  });
  probed = derivatives;
  bool differs = false;
  // The slope of each use of a moved unknown against the routine's.
  auto compare = [&](std::size_t col, double h) {
    for (std::uint32_t p = useStart[col]; p < useEnd[col]; ++p) {
      const std::size_t row = uses[p].row;
      const int entry = uses[p].entry;
      const double slope = (rt[row] - r[row]) / h;
      const double given = derivatives[static_cast<std::size_t>(entry)];
      if (!std::isfinite(slope) ||
          !(std::fabs(slope - given) > 0.1 * std::max(std::fabs(slope), std::fabs(given))))
        continue;
      probed[static_cast<std::size_t>(entry)] =
          std::fabs(slope) < 1e-6 * std::max(1.0, std::fabs(given)) ? 0.0 : slope;
      differs = true;
    }
  };
  auto step = [&](std::size_t col) {
    double h = 1e-7 * std::max(1.0, std::fabs(x[col]));
    const CompiledSystem::Bounds& b = c.BoundsOf(col);
    if (b.lower <= b.upper && x[col] + h > b.upper) h = -h;
    return h;
  };

  if (g_probeWholeSystem) {
    // Every row evaluated at every probe.
    std::vector<double> moved = x;
    for (std::size_t col = 0; col < n; ++col) {
      if (useStart[col] == useEnd[col]) continue;
      const double h = step(col);
      moved[col] = x[col] + h;
      s.SetUnknowns(moved.data(), n);
      const bool ok = s.Residuals(rt, nullptr);
      moved[col] = x[col];
      if (ok) compare(col, h);
    }
    s.SetUnknowns(x.data(), n);
    return differs;
  }

  // Only what a moved unknown reaches is evaluated again: the rows of the
  // calls it is an input of, and the rows of a model whose run-time
  // conditions read it when its branches change (a row without its
  // equation, or a call that fails there, fails the probe as a failure
  // anywhere would). Other rows and calls read what they read at `x`.
  // Per unknown: the models whose conditions read it (each once,
  // ascending), in one block like the uses: unknown i's from blockStart[i]
  // to blockEnd[i]; none without such models.
  std::vector<std::uint32_t> blockStart, blockEnd;
  std::vector<int> blocks;
  auto eachReader = [&](auto&& visit) {
    for (std::size_t d = 0; d < c.dynamic.size(); ++d) {
      const CompiledSystem::Dynamic& dyn = c.dynamic[d];
      for (int i = dyn.items; i < dyn.items + dyn.itemCount; ++i) {
        const CompiledSystem::Item& item = c.items[at(i)];
        if (item.kind != PatternItem::kBlock) continue;
        const CompiledSystem::Equation& e = c.equations[at(item.value)];
        for (int k = e.operands; k < e.operands + e.operandCount; ++k) {
          const int slot = c.operandSlot[at(k)];
          if (slot < 0 || static_cast<std::size_t>(slot) >= n) continue;
          visit(at(slot), static_cast<int>(d));
        }
      }
    }
  };
  if (!c.dynamic.empty()) {
    // Counted with blockEnd holding each unknown's last model + 1.
    blockStart.assign(n + 1, 0);
    blockEnd.assign(n, 0);
    eachReader([&](std::size_t slot, int d) {
      if (blockEnd[slot] == static_cast<std::uint32_t>(d) + 1) return;
      blockEnd[slot] = static_cast<std::uint32_t>(d) + 1;
      ++blockStart[slot + 1];
    });
    for (std::size_t i = 0; i < n; ++i) blockStart[i + 1] += blockStart[i];
    blockEnd.assign(blockStart.begin(), blockStart.end() - 1);
    blocks.resize(blockStart[n]);
    eachReader([&](std::size_t slot, int d) {
      if (blockEnd[slot] > blockStart[slot] && blocks[blockEnd[slot] - 1] == d) return;
      blocks[blockEnd[slot]++] = d;
    });
  }
  // The models whose conditions read unknown col.
  auto readers = [&](std::size_t col) {
    return blocks.empty() ? std::pair<const int*, const int*>{nullptr, nullptr}
                          : std::pair<const int*, const int*>{blocks.data() + blockStart[col],
                                                              blocks.data() + blockEnd[col]};
  };
  const std::vector<int> chosen = s.current;  // at x
  std::vector<char> unrowedIn(c.dynamic.size(), 0);
  int unrowed = 0;
  for (std::size_t d = 0; d < c.dynamic.size(); ++d) {
    unrowedIn[d] = s.ChooseIn(c.dynamic[d]) ? 1 : 0;
    unrowed += unrowedIn[d];
  }
  const Groups& groups = s.workspace->groups;
  // The unknown and every variable of its group at `value`.
  auto place = [&](std::size_t col, double value) {
    s.x[col] = value;
    const int g = c.unknownGroup[col];
    if (g < 0) {
      c.unknown[col]->SetCurrentValue(value);
    } else {
      for (auto m = groups.Begin(g); m != groups.End(g); ++m) (*m)->SetCurrentValue(value);
    }
  };
  auto choose = [&](std::size_t col) {
    for (auto [d, end] = readers(col); d != end; ++d) {
      const char now = s.ChooseIn(c.dynamic[at(*d)]) ? 1 : 0;
      unrowed += now - unrowedIn[at(*d)];
      unrowedIn[at(*d)] = now;
    }
  };
  std::vector<int> rows, calls;
  std::vector<std::uint32_t> seen(c.calls.size(), 0);
  std::uint32_t probe = 0;
  // The rows' residuals into rt after their calls' pre-call steps; false
  // when one fails.
  auto evaluate = [&]() {
    ++probe;
    calls.clear();
    for (std::size_t row : rows) {
      const CompiledSystem::Equation* e = s.Held(row, nullptr);
      if (e == nullptr || e->Call() < 0 || seen[at(e->Call())] == probe) continue;
      seen[at(e->Call())] = probe;
      calls.push_back(e->Call());
    }
    std::sort(calls.begin(), calls.end());
    for (int call : calls) {
      s.residualStatus[at(call)] = SteadyStateSystem::State::kNotCalled;
      s.jacobianStatus[at(call)] = SteadyStateSystem::State::kNotCalled;
      c.calls[at(call)]->Precall(true);
    }
    bool ok = unrowed == 0;
    for (std::size_t row : rows) {
      rt[row] = kNaN;
      const CompiledSystem::Equation* e = s.Held(row, nullptr);
      if (e == nullptr) {
        ok = false;
      } else if (e->Call() < 0) {
        rt[row] = s.Run(*e);
      } else if (const std::vector<double>* values = s.CallResiduals(e->Call(), nullptr)) {
        if (e->extra >= 0 && static_cast<std::size_t>(e->extra) < values->size())
          rt[row] = (*values)[static_cast<std::size_t>(e->extra)];
      } else {
        ok = false;
      }
    }
    return ok;
  };
  s.Flush();
  for (std::size_t col = 0; col < n; ++col) {
    if (useStart[col] == useEnd[col]) continue;
    const double h = step(col);
    place(col, x[col] + h);
    choose(col);
    rows.clear();
    for (std::uint32_t p = useStart[col]; p < useEnd[col]; ++p) rows.push_back(uses[p].row);
    for (auto [d, end] = readers(col); d != end; ++d) {
      const CompiledSystem::Dynamic& dyn = c.dynamic[at(*d)];
      for (int k = dyn.rows; k < dyn.rows + dyn.rowCount; ++k) {
        const std::size_t row = at(c.dynamicRows[at(k)]);
        if (s.current[row] != chosen[row]) rows.push_back(row);
      }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (evaluate()) compare(col, h);
    // Back at x: the branches, and the calls evaluated there again.
    place(col, x[col]);
    choose(col);
    evaluate();
  }
  s.ForgetCalls();
  s.SetUnknowns(x.data(), n);
  return differs;
}

// The pieces of the piecewise functions that the unknowns' values select:
// per row, the equation a run-time condition holds, and in its expression
// the value of each operator whose value steps (truncation, rounding,
// comparison, logic: each such node's subtree is a program of its own). `rows`, when given,
// gets per entry the row it belongs to.
void SolverAccess::Pieces(SteadyStateSystem& system, std::vector<double>& pieces,
                          std::vector<int>* rows) {
  SteadyStateSystem::State& s = *system.m_state;
  const CompiledSystem& c = s.C();
  s.Begin(nullptr);
  pieces.clear();
  if (rows != nullptr) rows->clear();
  auto add = [&](std::size_t r, double v) {
    pieces.push_back(v);
    if (rows != nullptr) rows->push_back(static_cast<int>(r));
  };
  for (std::size_t r = 0; r < c.Rows(); ++r) {
    add(r, s.current[r]);
    const CompiledSystem::Equation* e = s.Held(r, nullptr);
    if (e == nullptr || e->Call() >= 0) continue;
    const int root = e->Root();
    const int count = static_cast<int>(c.programs.nodes[static_cast<std::size_t>(root)].size);
    for (int i = 0; i < count; ++i) {
      const detail::ProgramNode& node = c.programs.nodes[static_cast<std::size_t>(root + i)];
      if (detail::PieceKindOf(node.op) == detail::PieceKind::kSTEP)
        add(r, s.runner.Value(c.programs, root + i, static_cast<int>(node.size), s.OperandsOf(*e)));
    }
  }
}

SolveReport SolverAccess::Newton(SteadyStateSystem& system, const SolveOptions& options,
                                 SolveReport& report) {
  SteadyStateSystem::State& s = *system.m_state;
  const CompiledSystem& c = s.C();
  std::vector<double> x = system.Values();
  std::vector<double> r, scales(c.Rows(), 1.0), derivatives;
  std::string why;
  // Every way out leaves the variables at the last point taken, and gives
  // the factors' storage back: the system is kept, its factors are not.
  // The report moves into the result: a copy would hold a second structure
  // report (names of every unused variable) at the solve's peak.
  auto end = [&](const std::vector<double>& at) {
    c.lu.ReleaseFactors();
    s.SetUnknowns(at.data(), at.size());
    s.Flush();
    return std::move(report);
  };
  if (!s.Residuals(r, &why)) {
    report.message = "at the starting point: " + why;
    Largest(system, r, scales, options.largest, report);
    return end(x);
  }

  // What a rank check found: the unknowns the equations leave free and
  // the equations that hold them, or what to fix instead (`tail`: what
  // the message says between the names and those equations).
  auto undetermined = [&](const std::vector<detail::SparseLU::Dependency>& dependencies,
                          const std::string& tail) {
    const FreeUnknowns told = Tell(s.problem, system, x, dependencies);
    std::string text = "the equations do not determine " + told.names;
    // The others that move with them: named while they are few.
    std::string aside;
    const std::size_t others = told.moving.size();
    if (others > 0)
      aside = (others <= 3 ? Joined(told.moving)
                           : Plural(static_cast<int>(others), "other unknown")) +
              (others == 1 ? " moves" : " move") + " with " +
              (dependencies.size() == 1 ? "it" : "them");
    if (!tail.empty()) aside += (aside.empty() ? "" : "; ") + tail;
    if (!aside.empty()) text += " (" + aside + ")";
    if (told.hint.empty() && !told.equations.empty())
      text += "; they stand in " + Joined(told.equations);
    report.hint = told.hint;
    report.named = told.equations;
    return text;
  };
  // Of the dependencies a rank check found where the residuals vanish,
  // those along which the equations leave the unknowns free: on one side
  // of x or the other, a move along the null vector changes no scaled
  // residual to first order (at twice the move, each change at most
  // rounding or more than 3 times the first). A corner of a piecewise
  // function can make the checked Jacobian singular where its pieces
  // determine every unknown: the one-sided slopes of a phase factor
  // complementarity at VF = VFACTOR = 0 (a bubble point), both 0, fit no
  // piece. Along such a dependency the corner's residual grows in
  // proportion on both sides, and it is no dependency of the equations.
  // The move: 1e-5 of max(1, |x|) on the unknown that moves most.
  auto freeOnly = [&](std::vector<detail::SparseLU::Dependency>& dependencies) {
    std::vector<double> moved, near, far;
    auto freeAlong = [&](const detail::SparseLU::Dependency& d) {
      double most = 0.0;
      for (std::size_t k = 0; k < d.columns.size(); ++k)
        most = std::max(most, std::fabs(d.coefficients[k]) /
                                  std::max(1.0, std::fabs(x[static_cast<std::size_t>(d.columns[k])])));
      if (!(most > 0.0) || !std::isfinite(most)) return true;
      const double h = 1e-5 / most;
      auto at = [&](double t, std::vector<double>& rt) {
        moved = x;
        for (std::size_t k = 0; k < d.columns.size(); ++k)
          moved[static_cast<std::size_t>(d.columns[k])] += t * d.coefficients[k];
        s.SetUnknowns(moved.data(), moved.size());
        return s.Residuals(rt, nullptr);
      };
      for (const double side : {h, -h}) {
        if (!at(side, near) || !at(2.0 * side, far)) continue;
        bool first = false;
        for (std::size_t i = 0; i < r.size() && !first; ++i) {
          const double dNear = std::fabs(near[i] - r[i]) / scales[i];
          const double dFar = std::fabs(far[i] - r[i]) / scales[i];
          if (!std::isfinite(dNear) || !std::isfinite(dFar)) first = true;
          else if (std::max(dNear, dFar) > 1e-12 && dFar < 3.0 * dNear) first = true;
        }
        if (!first) return true;
      }
      return false;
    };
    dependencies.erase(std::remove_if(dependencies.begin(), dependencies.end(),
                                      [&](const detail::SparseLU::Dependency& d) {
                                        return !freeAlong(d);
                                      }),
                       dependencies.end());
    s.SetUnknowns(x.data(), x.size());
  };
  double step = 0.0;
  double fraction = 0.0;
  std::string unsettled;
  // The line search keeps no copy of its best point: `r`, whose residuals
  // at x serve no more once the search starts, takes those of each better
  // trial point (rt's place swapped in), and `trial` holds that point while
  // no later one was tried; else it is placed anew from its fraction.
  std::vector<double> dx, trial(x.size()), rt;
  std::set<std::vector<double>> visited;  // the pieces the step has been taken whole to
  constexpr std::size_t kPieceMoves = 25;
  for (int iteration = 0;; ++iteration) {
    report.iterations = iteration;
    if (!s.Jacobian(derivatives, scales, &why)) {
      report.message = "iteration " + std::to_string(iteration) + ": " + why;
      Largest(system, r, scales, options.largest, report);
      return end(x);
    }
    report.residual = LargestScaled(r, scales);
    if (options.progress) {
      std::size_t held = 0;
      for (std::size_t i = 0; i < r.size(); ++i)
        if (!(std::fabs(r[i]) / scales[i] <= std::fabs(r[held]) / scales[held])) held = i;
      options.progress({iteration, report.residual, step, fraction, SumOfSquares(r, scales),
                        r.empty() ? std::string() : system.EquationName(static_cast<int>(held))});
    }
    // A residual that is not finite (a division by zero of a model's own)
    // ends the solve, naming its equation.
    for (std::size_t i = 0; i < r.size(); ++i) {
      if (std::isfinite(r[i])) continue;
      report.message = "the residual of " + system.EquationName(static_cast<int>(i)) +
                       " is not finite (" + Short(r[i]) + ") at iteration " +
                       std::to_string(iteration);
      Largest(system, r, scales, options.largest, report);
      return end(x);
    }
    // Small residuals are a solution only where the unknowns have settled:
    // an equation whose terms are all far below 1 (K - exp(LNK) at K near
    // 1e-14) reads small long before it holds. The Newton step there must
    // move no unknown by more than the tolerance of max(1, |x|): a larger
    // one is taken, and Newton goes on.
    bool stepReady = false;
    bool factorsHere = false;  // the factors held are of `derivatives`
    if (report.residual <= options.tolerance) {
      dx.resize(r.size());
      for (std::size_t i = 0; i < r.size(); ++i) dx[i] = -r[i];
      std::string singular;
      factorsHere = c.lu.Factorise(derivatives.data(), &singular);
      if (factorsHere && c.lu.Solve(dx)) {
        std::size_t moving = x.size();
        double most = 0.0;
        for (std::size_t col = 0; col < x.size(); ++col) {
          const double relative = std::fabs(dx[col]) / std::max(1.0, std::fabs(x[col]));
          if (relative > most) {
            most = relative;
            moving = col;
          }
        }
        if (most > options.tolerance) {
          stepReady = true;
          unsettled = system.UnknownName(static_cast<int>(moving)) + " would move by " +
                      Short(dx[moving]);
        }
      }
    }
    if (report.residual <= options.tolerance && !stepReady) {
      // Small residuals are not a solution when the equations leave some
      // unknowns free there (a phase factor at its kink, say): the rank
      // check at the point names them. A Jacobian whose factors show it
      // far from singular has none to name, and is spared the check's own
      // elimination.
      std::vector<detail::SparseLU::Dependency> free;
      bool checked = true;
      // (dx and trial serve no more: the estimate's room.)
      if (!factorsHere || !c.lu.ClearlyRegular(derivatives.data(), dx, trial)) {
        checked = c.lu.Dependencies(derivatives.data(), &free);
        freeOnly(free);
      }
      // The one-sided derivatives are checked the same way: factorised
      // afresh (the factors at the point give their room to the probes
      // first), and the rank check only when that leaves doubt.
      c.lu.ReleaseFactors();
      std::vector<double> probed;
      if (checked && free.empty() && OneSided(system, x, r, derivatives, probed)) {
        std::string singular;
        if (!c.lu.Factorise(probed.data(), &singular) ||
            !c.lu.ClearlyRegular(probed.data(), dx, trial)) {
          checked = c.lu.Dependencies(probed.data(), &free);
          freeOnly(free);
        }
      }
      if (!checked) {
        report.message = "a derivative is not finite at the solution (iteration " +
                         std::to_string(iteration) + ")";
      } else if (free.empty()) {
        report.converged = true;
      } else {
        report.message = "the residuals vanish but " +
                         undetermined(free, "the Jacobian is singular there, iteration " +
                                                std::to_string(iteration));
      }
      return end(x);
    }
    if (iteration >= options.maxIterations) {
      report.message = "no solution within " + Plural(options.maxIterations, "iteration");
      Largest(system, r, scales, options.largest, report);
      return end(x);
    }
    if (!stepReady) {
      dx.resize(r.size());
      for (std::size_t i = 0; i < r.size(); ++i) dx[i] = -r[i];
    }
    why.clear();
    if (!stepReady && (!c.lu.Factorise(derivatives.data(), &why) || !c.lu.Solve(dx))) {
      report.message = (why.empty() ? std::string("the Newton step is not finite") : why) +
                       " at iteration " + std::to_string(iteration);
      // A singular Jacobian: the rank check names what the equations leave
      // free at this point.
      std::vector<detail::SparseLU::Dependency> free;
      if (why == "the Jacobian is singular" && c.lu.Dependencies(derivatives.data(), &free) &&
          !free.empty())
        report.message += ": " + undetermined(free, "");
      Largest(system, r, scales, options.largest, report);
      return end(x);
    }

    // The line search, within the bounds.
    const double f0 = SumOfSquares(r, scales);
    double bestF = kInfinity, bestFraction = 0.0;
    bool accepted = false;
    bool trialBest = false;  // `trial` holds the best point, `r` its residuals
    // The point at the part alpha of the step, each value within its
    // bounds; true when a bound held one.
    auto place = [&](double alpha) {
      bool clipped = false;
      for (std::size_t col = 0; col < x.size(); ++col) {
        const CompiledSystem::Bounds& b = c.BoundsOf(col);
        trial[col] = x[col] + alpha * dx[col];
        if (b.lower <= b.upper && !(trial[col] >= b.lower && trial[col] <= b.upper)) {
          trial[col] = c.Clip(col, trial[col]);
          clipped = true;
        }
      }
      return clipped;
    };
    for (int k = 0; k <= 10 && !accepted; ++k) {
      const double alpha = std::ldexp(1.0, -k);
      const bool clipped = place(alpha);
      trialBest = false;
      s.SetUnknowns(trial.data(), trial.size());
      const double f = s.Residuals(rt, nullptr) ? SumOfSquares(rt, scales) : kInfinity;
      const bool enough = f <= (1.0 - 2e-4 * alpha) * f0;
      // The contraction is judged in `trial`'s room: the point, evaluated
      // already, is placed anew from its fraction if it stays the best.
      const bool judged = !enough && !clipped && std::isfinite(f);
      if (enough || (judged && Contracts(c.lu, x, dx, alpha, rt, trial))) {
        accepted = true;
      } else if (f < bestF) {
        bestF = f;
      } else {
        continue;
      }
      r.swap(rt);
      trialBest = !judged;
      bestFraction = alpha;
    }
    // A piecewise function the step crosses (a truncation, a window, a
    // run-time condition) is linearised on the piece the unknowns start
    // from, where its value does not follow the step: no fraction of the
    // step may reduce the residuals although the Newton step of the piece
    // beyond solves them. The step is then taken whole and the equations
    // linearised anew on the pieces it reaches, once for each set of
    // pieces and at most kPieceMoves times: a set reached before, or one
    // move too many (a truncation has pieces without end), ends the solve
    // as a stall.
    if (!accepted && !(bestF < f0) && visited.size() <= kPieceMoves) {
      std::vector<double> herePieces, therePieces;
      s.SetUnknowns(x.data(), x.size());
      Pieces(system, herePieces, nullptr);
      for (std::size_t col = 0; col < x.size(); ++col) {
        trial[col] = c.Clip(col, x[col] + dx[col]);
      }
      trialBest = false;
      s.SetUnknowns(trial.data(), trial.size());
      Pieces(system, therePieces, nullptr);
      visited.insert(herePieces);
      if (therePieces != herePieces && !visited.count(therePieces) &&
          s.Residuals(rt, nullptr)) {
        bool finite = true;
        for (double v : rt) finite = finite && std::isfinite(v);
        if (finite) {
          visited.insert(therePieces);
          accepted = true;
          r.swap(rt);
          trialBest = true;
          bestFraction = 1.0;
        }
      }
      s.SetUnknowns(x.data(), x.size());
    }
    // A stall where the full step takes another branch of a run-time
    // block names the equations the condition switches, or the equation
    // whose truncation or comparison it crosses.
    std::string crossing;
    if (!accepted && !(bestF < f0)) {
      s.SetUnknowns(x.data(), x.size());
      s.Begin(nullptr);
      const std::vector<int> here = s.current;
      for (std::size_t col = 0; col < x.size(); ++col) {
        trial[col] = c.Clip(col, x[col] + dx[col]);
      }
      s.SetUnknowns(trial.data(), trial.size());
      s.Begin(nullptr);
      for (std::size_t row = 0; row < here.size() && crossing.empty(); ++row) {
        if (s.current[row] == here[row]) continue;
        auto name = [&](int id) {
          const QZ_EquationType* e =
              id >= 0 ? c.equations[static_cast<std::size_t>(id)].equation : nullptr;
          return e != nullptr ? s.problem.EquationName(*e) : std::string("no equation");
        };
        crossing = "the step crosses a run-time condition: " + name(here[row]) + " gives way to " +
                   name(s.current[row]);
      }
      if (crossing.empty()) {
        std::vector<double> therePieces, herePieces;
        std::vector<int> rows;
        Pieces(system, therePieces, &rows);
        s.SetUnknowns(x.data(), x.size());
        Pieces(system, herePieces, nullptr);
        for (std::size_t k = 0; k < rows.size() && k < herePieces.size() && crossing.empty(); ++k)
          if (herePieces[k] != therePieces[k])
            crossing = "the step crosses a truncation or comparison of " +
                       system.EquationName(rows[k]);
      }
    }
    if (!accepted && !(bestF < f0)) {
      s.SetUnknowns(x.data(), x.size());
      s.Residuals(r, nullptr);
      report.message = "no step along the Newton direction reduces the residuals (iteration " +
                       std::to_string(iteration) + ")";
      // Within the tolerance, a step that does not settle may be one along
      // what the equations leave free there: the rank check names it.
      std::vector<detail::SparseLU::Dependency> free;
      if (stepReady && c.lu.Dependencies(derivatives.data(), &free) &&
          (freeOnly(free), !free.empty()))
        report.message = "the residuals vanish but " +
                         undetermined(free, "the Jacobian is singular there, iteration " +
                                                std::to_string(iteration));
      else if (stepReady)
        report.message += ": the residuals are small but the unknowns have not settled (" +
                          unsettled + ")";
      if (!crossing.empty() && free.empty()) report.message += "; " + crossing;
      report.residual = LargestScaled(r, scales);
      if (free.empty()) Largest(system, r, scales, options.largest, report);
      return end(x);
    }
    if (!trialBest) place(bestFraction);
    step = 0.0;
    for (std::size_t col = 0; col < x.size(); ++col)
      step = std::max(step, std::fabs(trial[col] - x[col]) / std::max(1.0, std::fabs(x[col])));
    fraction = bestFraction;
    x.swap(trial);
    s.SetUnknowns(x.data(), x.size());
  }
}

}  // namespace detail

}  // namespace zebexp
