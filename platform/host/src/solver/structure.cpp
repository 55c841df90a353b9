// The degrees-of-freedom check, and what to fix or free where the
// equations leave an unknown free.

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

#include "equation_state.h"
#include "solver/flash_members.h"
#include "solver/form_lines.h"
#include "solver/steps.h"
#include "solver/system_state.h"
#include "zebexp/evaluate.h"

namespace zebexp {

namespace {

// A row's columns, or a column's rows, in the incidence's lists.
struct Span {
  const int* first;
  const int* last;
  const int* begin() const { return first; }
  const int* end() const { return last; }
  std::size_t size() const { return static_cast<std::size_t>(last - first); }
  int operator[](std::size_t i) const { return first[i]; }
};

// The incidence of the equations each row held when compiled: each
// row's columns (in the order its operands name them, each once), and
// each column's rows (ascending), the lists back to back.
struct Incidence {
  std::vector<int> rowStart, rowColumns, columnStart, columnRows;

  Span ByRow(int r) const {
    const std::size_t at = static_cast<std::size_t>(r);
    return Span{rowColumns.data() + rowStart[at], rowColumns.data() + rowStart[at + 1]};
  }
  Span ByColumn(int col) const {
    const std::size_t at = static_cast<std::size_t>(col);
    return Span{columnRows.data() + columnStart[at], columnRows.data() + columnStart[at + 1]};
  }
};

Incidence IncidenceOf(const CompiledSystem& c, int m, int n) {
  Incidence in;
  std::vector<int>& rowStart = in.rowStart;
  std::vector<int>& rowColumns = in.rowColumns;
  rowStart.assign(1, 0);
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
  std::vector<int>& columnStart = in.columnStart;
  std::vector<int>& columnRows = in.columnRows;
  columnStart.assign(static_cast<std::size_t>(n) + 1, 0);
  columnRows.resize(rowColumns.size());
  for (int col : rowColumns) ++columnStart[static_cast<std::size_t>(col) + 1];
  for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j)
    columnStart[j + 1] += columnStart[j];
  std::vector<int> next(columnStart.begin(), columnStart.end() - 1);
  for (std::size_t r = 0; r < static_cast<std::size_t>(m); ++r)
    for (int k = rowStart[r]; k < rowStart[r + 1]; ++k) {
      int& at = next[static_cast<std::size_t>(rowColumns[static_cast<std::size_t>(k)])];
      columnRows[static_cast<std::size_t>(at++)] = static_cast<int>(r);
    }
  return in;
}

// Each row's column and each column's row in a maximum matching (-1:
// none).
struct Matching {
  std::vector<int> columnOfRow, rowOfColumn;
};

// A maximum matching: the cheap one first, then augmenting paths.
Matching MatchingOf(const Incidence& in, int m, int n) {
  Matching matching;
  std::vector<int>& columnOfRow = matching.columnOfRow;
  std::vector<int>& rowOfColumn = matching.rowOfColumn;
  columnOfRow.assign(static_cast<std::size_t>(m), -1);
  rowOfColumn.assign(static_cast<std::size_t>(n), -1);
  for (int r = 0; r < m; ++r)
    for (int c : in.ByRow(r))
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
      const Span adjacent = in.ByRow(top.row);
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
  return matching;
}

// The rows and columns of the over-determined part (reached from
// unmatched equations) and of the under-determined part (from unmatched
// unknowns).
struct Parts {
  std::vector<char> overRow, overColumn, underRow, underColumn;
};

void FindOverDetermined(const Incidence& in, const Matching& matching, int m, int n, Parts& parts) {
  std::vector<char>& overRow = parts.overRow;
  std::vector<char>& overColumn = parts.overColumn;
  overRow.assign(static_cast<std::size_t>(m), 0);
  overColumn.assign(static_cast<std::size_t>(n), 0);
  std::vector<int> queue;
  for (int r = 0; r < m; ++r)
    if (matching.columnOfRow[static_cast<std::size_t>(r)] < 0) {
      overRow[static_cast<std::size_t>(r)] = 1;
      queue.push_back(r);
    }
  for (std::size_t q = 0; q < queue.size(); ++q)
    for (int c : in.ByRow(queue[q])) {
      if (overColumn[static_cast<std::size_t>(c)]) continue;
      overColumn[static_cast<std::size_t>(c)] = 1;
      const int r = matching.rowOfColumn[static_cast<std::size_t>(c)];
      if (r >= 0 && !overRow[static_cast<std::size_t>(r)]) {
        overRow[static_cast<std::size_t>(r)] = 1;
        queue.push_back(r);
      }
    }
}

void FindUnderDetermined(const Incidence& in, const Matching& matching, int m, int n,
                         Parts& parts) {
  std::vector<char>& underRow = parts.underRow;
  std::vector<char>& underColumn = parts.underColumn;
  underRow.assign(static_cast<std::size_t>(m), 0);
  underColumn.assign(static_cast<std::size_t>(n), 0);
  std::vector<int> queue;
  for (int c = 0; c < n; ++c)
    if (matching.rowOfColumn[static_cast<std::size_t>(c)] < 0) {
      underColumn[static_cast<std::size_t>(c)] = 1;
      queue.push_back(c);
    }
  for (std::size_t q = 0; q < queue.size(); ++q)
    for (int r : in.ByColumn(queue[q])) {
      if (underRow[static_cast<std::size_t>(r)]) continue;
      underRow[static_cast<std::size_t>(r)] = 1;
      const int c = matching.columnOfRow[static_cast<std::size_t>(r)];
      if (c >= 0 && !underColumn[static_cast<std::size_t>(c)]) {
        underColumn[static_cast<std::size_t>(c)] = 1;
        queue.push_back(c);
      }
    }
}

// The two parts of the equations' incidence. The incidence and the
// matching serve no more once they are found: their room goes before the
// names take theirs.
Parts PartsOf(const CompiledSystem& c, int m, int n) {
  Parts parts;
  const Incidence in = IncidenceOf(c, m, n);
  const Matching matching = MatchingOf(in, m, n);
  FindOverDetermined(in, matching, m, n, parts);
  FindUnderDetermined(in, matching, m, n, parts);
  return parts;
}

// The names a structure report gives the parts: a group of matched
// variables by all its members, each once.
struct PartNames {
  PartNames(const Problem& problem, const CompiledSystem& c);

  void NameOverDetermined(const Parts& parts, StructureReport& report);
  void NameFixedTwice(const Groups& groups, StructureReport& report);
  void NameUnderDetermined(const Parts& parts, StructureReport& report);
  void TakeLists(StructureReport& report);
  void NameUnused(StructureReport& report);

  int ColumnOfVariable(QZ_VarParam* v) const { return columnOf.Find(problem.Representative(v)); }
  bool IsFixed(QZ_VarParam* v) const;
  std::string RowName(int r) const {
    return problem.EquationName(*c.equations[static_cast<std::size_t>(r)].equation);
  }
  void Name(QZ_VarParam* v, NameList::Builder& list) {
    QZ_VarParam* rep = problem.Representative(v);
    if (named.insert(rep).second) list.Add(problem.GroupName(rep));
  }
  void FixedOnes(QZ_VarParam* v);

  const Problem& problem;
  const CompiledSystem& c;
  // Each unknown's column by its representative (every variable of the
  // problem is looked up); the first column of an unknown named twice.
  ColumnIndex columnOf;
  std::unordered_set<const QZ_VarParam*> named;
  NameList::Builder overEquations, overVariables, overFixed, underVariables, underEquations;
  // A fixed variable, or a group with a fixed member, each once, with its
  // fixes: freeing a member frees the whole group.
  std::unordered_set<const QZ_VarParam*> freeable;
  std::vector<int> overFixes;
};

PartNames::PartNames(const Problem& p, const CompiledSystem& compiled) : problem(p), c(compiled) {
  for (int col = 0; col < c.n; ++col) {
    const QZ_VarParam* unknown = c.unknown[static_cast<std::size_t>(col)];
    if (columnOf.Find(unknown) < 0) columnOf.Insert(unknown, col);
  }
}

bool PartNames::IsFixed(QZ_VarParam* v) const {
  const Problem::Group group = problem.Matched(v);
  if (group.empty()) {
    const auto* variable = dynamic_cast<const QZ_Variable*>(v);
    return variable != nullptr && variable->CurrentSpec() == QZ_SPEC_FIXED;
  }
  for (const QZ_Variable* member : group)
    if (member->CurrentSpec() == QZ_SPEC_FIXED) return true;
  return false;
}

void PartNames::FixedOnes(QZ_VarParam* v) {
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
}

// The over-determined part's equations, the unknowns they hold and the
// fixed variables they name, and by how many equations it is over.
void PartNames::NameOverDetermined(const Parts& parts, StructureReport& report) {
  const int m = static_cast<int>(parts.overRow.size());
  int overRows = 0, overColumns = 0;
  for (int r = 0; r < m; ++r) {
    if (!parts.overRow[static_cast<std::size_t>(r)]) continue;
    ++overRows;
    overEquations.Add(RowName(r));
    const QZ_EquationType* e = c.equations[static_cast<std::size_t>(r)].equation;
    for (const Token token : ModelEquations::Body(*e).tokens) {
      if (token.kind != Token::kVariable) continue;
      QZ_Variable* v = Solvable(token.variable);
      if (v != nullptr && ColumnOfVariable(v) < 0) {
        Name(v, overVariables);
        FixedOnes(v);
      }
    }
  }
  for (int col = 0; col < c.n; ++col)
    if (parts.overColumn[static_cast<std::size_t>(col)]) {
      ++overColumns;
      Name(c.unknown[static_cast<std::size_t>(col)], overVariables);
    }
  report.overBy = overRows - overColumns;
}

// A group of matched variables fixed more than once: each fix after the
// first is an equation of the connection without an unknown, counted in
// the headline as well.
void PartNames::NameFixedTwice(const Groups& groups, StructureReport& report) {
  for (int g = 0; g < groups.Count(); ++g) {
    int fixes = 0;
    for (auto member = groups.Begin(g); member != groups.End(g); ++member)
      fixes += (*member)->CurrentSpec() == QZ_SPEC_FIXED;
    if (fixes < 2) continue;
    overEquations.Add("the connection " + problem.GroupName(*groups.Begin(g)));
    Name(*groups.Begin(g), overVariables);
    FixedOnes(*groups.Begin(g));
    report.overBy += fixes - 1;
    report.equations += fixes - 1;
  }
}

// The under-determined part's unknowns and equations, and by how many
// unknowns it is under.
void PartNames::NameUnderDetermined(const Parts& parts, StructureReport& report) {
  named.clear();
  const int m = static_cast<int>(parts.underRow.size());
  int underRows = 0, underColumns = 0;
  for (int col = 0; col < c.n; ++col)
    if (parts.underColumn[static_cast<std::size_t>(col)]) {
      ++underColumns;
      Name(c.unknown[static_cast<std::size_t>(col)], underVariables);
    }
  for (int r = 0; r < m; ++r)
    if (parts.underRow[static_cast<std::size_t>(r)]) {
      ++underRows;
      underEquations.Add(RowName(r));
    }
  report.underBy = underColumns - underRows;
}

// Both parts' names into the report's lists.
void PartNames::TakeLists(StructureReport& report) {
  report.overEquations = overEquations.Build();
  report.overVariables = overVariables.Build();
  report.overFixed = overFixed.Build();
  report.overFixes = std::move(overFixes);
  report.underVariables = underVariables.Build();
  report.underEquations = underEquations.Build();
}

// Free variables in no equation, each group once, where its first member
// comes (tens of thousands in a large problem: their representatives in
// a list, the repeats found by sorting it, rather than a set of them);
// and the states held.
void PartNames::NameUnused(StructureReport& report) {
  decltype(named)().swap(named);
  NameList::Builder held, unused;
  std::unordered_set<const QZ_VarParam*> heldOnes;
  for (QZ_Variable* state : c.held) {
    QZ_VarParam* rep = problem.Representative(state);
    heldOnes.insert(rep);
    held.Add(problem.GroupName(rep));
    report.heldValues.push_back(state->v());
  }
  report.held = held.Build();
  std::vector<QZ_VarParam*> free;
  for (QZ_Variable* v : problem.Variables())
    if (ColumnOfVariable(v) < 0 && !IsFixed(v) && heldOnes.count(problem.Representative(v)) == 0)
      free.push_back(problem.Representative(v));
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
}

}  // namespace

// The degrees-of-freedom check: the over- and under-determined parts of
// the incidence, by name, and the variables in no equation.
StructureReport SteadyStateSystem::State::Structure() const {
  const CompiledSystem& c = C();
  StructureReport report;
  report.equations = static_cast<int>(c.Rows());
  report.unknowns = c.n;
  const Parts parts = PartsOf(c, report.equations, report.unknowns);
  PartNames names(this->problem, c);
  names.NameOverDetermined(parts, report);
  names.NameFixedTwice(workspace->groups, report);
  names.NameUnderDetermined(parts, report);
  names.TakeLists(report);
  if (!report.underVariables.empty()) {
    ShortBranches(report);
    report.underCause = detail::TrueComponentsUnheld(problem, report.underVariables);
  }
  names.NameUnused(report);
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
bool NamesAny(const Problem& problem, const ModelEquations& st,
              const std::vector<PatternItem>& items,
              const std::unordered_set<std::string_view>& names) {
  for (const PatternItem& item : items) {
    if (item.kind == PatternItem::kBlock) {
      if (NamesAny(problem, st, item.then, names) || NamesAny(problem, st, item.otherwise, names))
        return true;
    } else if (item.kind == PatternItem::kEquation) {
      for (const Token t :
           ModelEquations::Body(*st.equations[static_cast<std::size_t>(item.position)]).tokens)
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
              (holds ? "THEN" : "ELSE") + " in force with " + Plural(inForce, "equation") + ", " +
              (holds ? "ELSE" : "THEN") + " with " + Plural(otherwise, "equation"));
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

namespace {

// What to fix in place of a fixed variable whose value leaves an unknown
// free, one row per free member. A flash held at VF 0 (or LF 1) has no
// vapour: its vapour's phase factor is then any value its K-values allow,
// the liquid anywhere below its bubble point, and only Required_VF,
// VFR = VF - VFACTOR + LFACTOR, would set it, through VFR (0 the bubble
// point, below 0 below it); VF 1 alike leaves the liquid's factor free.
struct FixInstead {
  flash::Role free;      // the member the equations leave free
  flash::Role fixed[2];  // fixed members of its model or a holder's that leave it so
  flash::Role instead;   // the member of that model to fix in their place
  const char* equation;  // the free member's model's equation that then sets it
  const char* note;      // what values of `instead` mean
};
// clang-format off
constexpr FixInstead kFixInstead[] = {
    {flash::kVapourFactor, {flash::kVapourFraction, flash::kLiquidFraction},
     flash::kVapourFractionAsked, "Required_VF", "VFR 0 is the bubble point, 1 the dew point"},
    {flash::kLiquidFactor, {flash::kVapourFraction, flash::kLiquidFraction},
     flash::kVapourFractionAsked, "Required_VF", "VFR 0 is the bubble point, 1 the dew point"},
};
// clang-format on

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
    if (name != flash::Name(row.free)) continue;
    for (std::string owner = model; !owner.empty();) {
      for (const flash::Role r : row.fixed) {
        const std::string fixed = owner + "." + flash::Name(r);
        const std::string instead = owner + "." + flash::Name(row.instead);
        if (!FixedInProblem(problem, fixed) ||
            dynamic_cast<QZ_Variable*>(problem.Find(instead.c_str())) == nullptr ||
            FixedInProblem(problem, instead))
          continue;
        found.row = &row;
        found.fixed = fixed;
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

// Whether an equation of that name is one of the system's: a row of
// kFixInstead applies only then.
bool Registered(SteadyStateSystem& system, const std::string& name) {
  for (int row = 0; row < system.EquationCount(); ++row)
    if (system.EquationName(row) == name) return true;
  return false;
}

// The unknown a dependency is named by: the first of its own columns
// (moved by no other dependency) that a row of kFixInstead applies to,
// with that row; else the one it moves most relative to max(1, |x|).
struct Choice {
  int best;
  Instead hint;
};
Choice ChooseUnknown(const Problem& problem, SteadyStateSystem& system,
                     const std::vector<double>& x, const detail::SparseLU::Dependency& d,
                     std::map<int, int>& dependenciesOf) {
  Choice choice{d.column, Instead()};
  Instead& hint = choice.hint;
  double most = -1.0;
  for (std::size_t k = 0; k < d.columns.size(); ++k) {
    const int column = d.columns[k];
    if (column != d.column && dependenciesOf[column] > 1) continue;
    QZ_Variable* v = system.Unknown(column);
    Instead here;
    if (hint.row == nullptr && v != nullptr)
      for (QZ_Variable* m :
           problem.Matched(v).empty() ? Problem::Group(&v, &v + 1) : problem.Matched(v)) {
        here = FixInsteadOf(problem, problem.PathOf(m));
        if (here.row != nullptr && !Registered(system, here.equation)) here = Instead();
        if (here.row != nullptr) break;
      }
    const double moves = std::fabs(d.coefficients[k]) /
                         std::max(1.0, std::fabs(x[static_cast<std::size_t>(column)]));
    if (here.row != nullptr) {
      hint = here;
      choice.best = column;
      most = kInfinity;
    } else if (moves > most) {
      choice.best = column;
      most = moves;
    }
  }
  return choice;
}

// The equations that hold the unknowns `chosen` (ascending), each once,
// in row order.
void HoldingEquations(SteadyStateSystem& system, const std::vector<int>& chosen,
                      std::vector<std::string>& equations) {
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
    if (std::find(equations.begin(), equations.end(), name) == equations.end())
      equations.push_back(std::move(name));
  }
}

}  // namespace

bool FixedInProblem(const Problem& problem, const std::string& path) {
  auto* v = dynamic_cast<QZ_Variable*>(problem.Find(path.c_str()));
  if (v == nullptr) return false;
  for (QZ_Variable* m : problem.Matched(v))
    if (m->CurrentSpec() == QZ_SPEC_FIXED) return true;
  return v->CurrentSpec() == QZ_SPEC_FIXED;
}

bool GivenInProblem(const Problem& problem, const std::string& path) {
  if (FixedInProblem(problem, path)) return true;
  auto* v = dynamic_cast<QZ_Variable*>(problem.Find(path.c_str()));
  return v != nullptr && problem.Matched(v).size() > 1 && problem.Representative(v) != v;
}

FreeUnknowns Tell(const Problem& problem, SteadyStateSystem& system, const std::vector<double>& x,
                  const std::vector<detail::SparseLU::Dependency>& dependencies) {
  FreeUnknowns told;
  std::map<int, int> dependenciesOf;  // column: how many dependencies move it
  for (const detail::SparseLU::Dependency& d : dependencies)
    for (int column : d.columns) ++dependenciesOf[column];
  std::vector<int> chosen;
  std::vector<std::string> names;
  for (const detail::SparseLU::Dependency& d : dependencies) {
    const Choice choice = ChooseUnknown(problem, system, x, d, dependenciesOf);
    const int best = choice.best;
    const Instead& hint = choice.hint;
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
  if (told.equations.empty()) HoldingEquations(system, chosen, told.equations);
  return told;
}

}  // namespace zebexp
