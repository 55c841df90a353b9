#include "zebexp/solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "sparse_lu.h"
#include "zebexp/equations.h"
#include "zebexp/evaluate.h"
#include "zebexp/procedures.h"
#include "zebexp/vars.h"

namespace zebexp {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A variable's value as a number, as the evaluator reads it.
double NumberOf(const QZ_VarParam& v) {
  const YWValue& value = v.CurrentValue();
  switch (value.ValueType()) {
    case YWValue::kReal:
      return value.Real();
    case YWValue::kInteger:
      return value.Integer();
    case YWValue::kLogical:
      return value.Logical() ? 1.0 : 0.0;
    case YWValue::kSpec:
      return value.Spec();
    default:
      return 0.0;
  }
}

std::string Plural(int n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Six significant digits: enough to read a residual by.
std::string Short(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", x);
  return buf;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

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
  if (!overEquations.empty())
    text += "\nover-specified by " + std::to_string(overBy) + ": equations " +
            Joined(overEquations) + "; variables " +
            (overVariables.empty() ? std::string("none") : Joined(overVariables));
  if (!underVariables.empty())
    text +=
        "\nunder-specified by " + std::to_string(underBy) + ": fix " + std::to_string(underBy) +
        " of " + Joined(underVariables) +
        (underEquations.empty() ? std::string() : " (equations " + Joined(underEquations) + ")");
  return text;
}

std::string SolveReport::Text() const {
  std::string text;
  if (converged) {
    text = "converged in " + Plural(iterations, "iteration") + ": largest scaled residual " +
           Short(residual);
  } else {
    text = "not converged: " + message;
    if (!largest.empty()) text += "\nlargest residuals:";
    for (const Residual& r : largest)
      text += "\n  " + r.equation + ": " + Short(r.residual) + " (scaled " + Short(r.scaled) + ")";
  }
  return text;
}

// --- the system ---------------------------------------------------------------------

struct SteadyStateSystem::State {
  explicit State(Problem& p) : problem(p) {}

  Problem& problem;
  std::string error;

  struct Row {
    QZ_ModelType* model;
    int index;
    const QZ_EquationType* equation;
  };
  std::vector<Row> rows;
  // Models with run-time blocks, and their rows: the equations of these
  // rows are chosen again at every evaluation.
  struct Dynamic {
    QZ_ModelType* model;
    std::vector<int> rows;
  };
  std::vector<Dynamic> dynamic;

  std::vector<QZ_Variable*> unknowns;  // representatives
  std::unordered_map<const QZ_VarParam*, int> columnOf;
  // Per representative: whether its group is fixed.
  mutable std::unordered_map<const QZ_VarParam*, bool> fixed;

  // The procedure calls' results at one point.
  std::unordered_map<QZ_ProcedureType*, std::vector<double>> residualsOf;
  std::unordered_map<QZ_ProcedureType*, std::vector<double>> jacobianOf;
  std::unordered_map<QZ_ProcedureType*, int> statusOf;

  QZ_VarParam* Rep(QZ_VarParam* v) const { return problem.Representative(v); }

  bool IsFixed(QZ_VarParam* v) const {
    QZ_VarParam* rep = Rep(v);
    const auto found = fixed.find(rep);
    if (found != fixed.end()) return found->second;
    bool any = false;
    const std::vector<QZ_Variable*>& group = problem.Matched(v);
    if (group.empty()) {
      const auto* variable = dynamic_cast<const QZ_Variable*>(v);
      any = variable != nullptr && variable->CurrentSpec() == QZ_SPEC_FIXED;
    } else {
      for (const QZ_Variable* m : group) any = any || m->CurrentSpec() == QZ_SPEC_FIXED;
    }
    fixed.emplace(rep, any);
    return any;
  }

  // A real variable of the problem that is no time derivative.
  static QZ_Variable* Solvable(QZ_VarParam* v) {
    auto* variable = dynamic_cast<QZ_Variable*>(v);
    if (variable == nullptr || variable->DerivativeOf() != nullptr) return nullptr;
    return variable;
  }

  int ColumnOf(QZ_VarParam* v) const {
    if (v == nullptr) return -1;
    const auto found = columnOf.find(Rep(v));
    return found != columnOf.end() ? found->second : -1;
  }

  void Choose() {
    for (Dynamic& d : dynamic) {
      const std::vector<const QZ_EquationType*> active = ActiveEquations(*d.model);
      for (int r : d.rows) {
        Row& row = rows[static_cast<std::size_t>(r)];
        row.equation = static_cast<std::size_t>(row.index) < active.size()
                           ? active[static_cast<std::size_t>(row.index)]
                           : nullptr;
      }
    }
  }

  void Build() {
    if (!problem.Build(&error)) {
      if (error.empty()) error = "the problem did not build";
      return;
    }
    SetSimulationTime(0.0);
    for (QZ_ModelType* model : problem.Models()) {
      const std::vector<const QZ_EquationType*> active = ActiveEquations(*model);
      const EquationRecord record(*model);
      Dynamic d{model, {}};
      for (std::size_t i = 0; i < active.size(); ++i) {
        if (active[i] == nullptr) continue;
        d.rows.push_back(static_cast<int>(rows.size()));
        rows.push_back({model, static_cast<int>(i), active[i]});
      }
      if (record.ConditionCount() > 0 && !d.rows.empty()) dynamic.push_back(std::move(d));
      // Steady state: every time derivative in the model's equations is 0.
      for (int e = 0; e < record.EquationCount(); ++e) {
        const QZ_EquationType* equation = record.Equation(e);
        for (int t = 0, n = equation->TokenCount(); t < n; ++t) {
          const Token token = equation->TokenAt(t);
          if (token.kind != Token::kVariable) continue;
          auto* variable = dynamic_cast<QZ_Variable*>(token.variable);
          if (variable != nullptr && variable->DerivativeOf() != nullptr)
            variable->SetCurrentValue(0.0);
        }
      }
    }
    // A group of matched variables takes the value of its fixed member, or
    // of its representative.
    for (QZ_Variable* v : problem.Variables()) {
      const std::vector<QZ_Variable*>& group = problem.Matched(v);
      if (group.empty() || group.front() != v) continue;
      const QZ_Variable* source = v;
      for (const QZ_Variable* m : group)
        if (m->CurrentSpec() == QZ_SPEC_FIXED) {
          source = m;
          break;
        }
      const double value = source->v();
      for (QZ_Variable* m : group)
        if (m != source) m->SetCurrentValue(value);
    }
    for (const Row& row : rows)
      for (int t = 0, n = row.equation->TokenCount(); t < n; ++t) {
        const Token token = row.equation->TokenAt(t);
        if (token.kind != Token::kVariable) continue;
        QZ_Variable* variable = Solvable(token.variable);
        if (variable == nullptr || IsFixed(variable)) continue;
        auto* rep = static_cast<QZ_Variable*>(Rep(variable));
        if (columnOf.emplace(rep, static_cast<int>(unknowns.size())).second)
          unknowns.push_back(rep);
      }
  }

  // The unknown columns of a row's variable operands, each once.
  std::vector<int> Incidence(const Row& row) const {
    std::vector<int> columns;
    if (row.equation == nullptr) return columns;
    for (int t = 0, n = row.equation->TokenCount(); t < n; ++t) {
      const Token token = row.equation->TokenAt(t);
      if (token.kind != Token::kVariable) continue;
      const int c = Solvable(token.variable) != nullptr ? ColumnOf(token.variable) : -1;
      if (c >= 0 && std::find(columns.begin(), columns.end(), c) == columns.end())
        columns.push_back(c);
    }
    return columns;
  }

  std::string NameOf(const Row& row) const {
    return row.equation != nullptr
               ? problem.EquationName(*row.equation)
               : problem.PathOf(row.model) + " equation " + std::to_string(row.index);
  }

  // --- procedure calls --------------------------------------------------------------

  // The call's residuals at this point, computed once.
  const std::vector<double>* CallResiduals(QZ_ProcedureType* p, std::string* why) {
    auto found = residualsOf.find(p);
    if (found != residualsOf.end()) return statusOf[p] < 0 ? nullptr : &found->second;
    std::vector<double>& values = residualsOf[p];
    values.assign(static_cast<std::size_t>(std::max(p->m_nOutputValues, 0)), kNaN);
    int position = 0;
    const int status = p->Residuals(values.data(), position);
    statusOf[p] = status;
    if (status < 0) {
      if (why != nullptr && why->empty())
        *why = std::string("procedure ") + p->ProcedureName() + " failed with status " +
               std::to_string(status);
      return nullptr;
    }
    return &values;
  }

  // The call's derivative rows at this point: outputs x (solver inputs + 1).
  const std::vector<double>* CallJacobian(QZ_ProcedureType* p, std::string* why) {
    auto found = jacobianOf.find(p);
    if (found != jacobianOf.end()) return statusOf[p] < 0 ? nullptr : &found->second;
    std::vector<double>& values = jacobianOf[p];
    const std::size_t width = static_cast<std::size_t>(std::max(p->m_nSolverInputs, 0)) + 1;
    values.assign(static_cast<std::size_t>(std::max(p->m_nOutputValues, 0)) * width, 0.0);
    int position = 0;
    const int status = p->Jacobian(values.data(), position);
    statusOf[p] = status;
    if (status < 0) {
      if (why != nullptr && why->empty())
        *why = std::string("the derivatives of procedure ") + p->ProcedureName() +
               " failed with status " + std::to_string(status);
      return nullptr;
    }
    return &values;
  }

  void ForgetCalls() {
    residualsOf.clear();
    jacobianOf.clear();
    statusOf.clear();
  }
};

SteadyStateSystem::SteadyStateSystem(Problem& problem) : m_state(std::make_unique<State>(problem)) {
  m_state->Build();
}

SteadyStateSystem::~SteadyStateSystem() = default;

const std::string& SteadyStateSystem::Error() const { return m_state->error; }
int SteadyStateSystem::EquationCount() const { return static_cast<int>(m_state->rows.size()); }
int SteadyStateSystem::UnknownCount() const { return static_cast<int>(m_state->unknowns.size()); }

std::string SteadyStateSystem::EquationName(int row) const {
  if (row < 0 || row >= EquationCount()) return "";
  return m_state->NameOf(m_state->rows[static_cast<std::size_t>(row)]);
}

std::string SteadyStateSystem::UnknownName(int column) const {
  if (column < 0 || column >= UnknownCount()) return "";
  return m_state->problem.GroupName(m_state->unknowns[static_cast<std::size_t>(column)]);
}

QZ_Variable* SteadyStateSystem::Unknown(int column) const {
  if (column < 0 || column >= UnknownCount()) return nullptr;
  return m_state->unknowns[static_cast<std::size_t>(column)];
}

std::vector<double> SteadyStateSystem::Values() const {
  std::vector<double> values;
  values.reserve(m_state->unknowns.size());
  for (const QZ_Variable* v : m_state->unknowns) values.push_back(NumberOf(*v));
  return values;
}

void SteadyStateSystem::SetValues(const std::vector<double>& values) {
  const std::size_t n = std::min(values.size(), m_state->unknowns.size());
  for (std::size_t c = 0; c < n; ++c) {
    QZ_Variable* v = m_state->unknowns[c];
    const std::vector<QZ_Variable*>& group = m_state->problem.Matched(v);
    if (group.empty()) {
      v->SetCurrentValue(values[c]);
    } else {
      for (QZ_Variable* m : group) m->SetCurrentValue(values[c]);
    }
  }
}

std::vector<double> SteadyStateSystem::Lower() const {
  std::vector<double> lower;
  for (QZ_Variable* v : m_state->unknowns) {
    double bound = v->QZ_LOWERValue();
    for (const QZ_Variable* m : m_state->problem.Matched(v))
      bound = std::max(bound, m->QZ_LOWERValue());
    lower.push_back(std::isnan(bound) ? -kInfinity : bound);
  }
  return lower;
}

std::vector<double> SteadyStateSystem::Upper() const {
  std::vector<double> upper;
  for (QZ_Variable* v : m_state->unknowns) {
    double bound = v->QZ_UPPERValue();
    for (const QZ_Variable* m : m_state->problem.Matched(v))
      bound = std::min(bound, m->QZ_UPPERValue());
    upper.push_back(std::isnan(bound) ? kInfinity : bound);
  }
  return upper;
}

bool SteadyStateSystem::Residuals(std::vector<double>& residuals, std::string* why) {
  State& s = *m_state;
  if (why != nullptr) why->clear();
  s.ForgetCalls();
  s.Choose();
  residuals.assign(s.rows.size(), kNaN);
  bool ok = true;
  for (std::size_t r = 0; r < s.rows.size(); ++r) {
    const State::Row& row = s.rows[r];
    if (row.equation == nullptr) {
      ok = false;
      if (why != nullptr && why->empty()) *why = s.NameOf(row) + " has no active equation";
      continue;
    }
    if (QZ_ProcedureType* p = row.equation->ProcedureExpression()) {
      const std::vector<double>* values = s.CallResiduals(p, why);
      const int k = row.equation->ProcedureEquationNumber() - 1;
      if (values == nullptr) {
        ok = false;
      } else if (k >= 0 && static_cast<std::size_t>(k) < values->size()) {
        residuals[r] = (*values)[static_cast<std::size_t>(k)];
      }
      continue;
    }
    const Evaluation e = Evaluate(*row.equation);
    if (e.ok) {
      residuals[r] = e.value;
    } else {
      ok = false;
      if (why != nullptr && why->empty()) *why = s.NameOf(row) + ": " + e.error;
    }
  }
  return ok;
}

bool SteadyStateSystem::Jacobian(std::vector<Entry>& entries, std::vector<double>& scales,
                                 std::string* why) {
  State& s = *m_state;
  if (why != nullptr) why->clear();
  s.ForgetCalls();
  s.Choose();
  entries.clear();
  scales.assign(s.rows.size(), 1.0);
  bool ok = true;
  std::vector<Entry> row;  // one row's entries, repeats summed
  auto add = [&](int r, QZ_VarParam* v, double d) {
    const double term = std::fabs(d * NumberOf(*v));
    if (std::isfinite(term))
      scales[static_cast<std::size_t>(r)] = std::max(scales[static_cast<std::size_t>(r)], term);
    const int c = State::Solvable(v) != nullptr ? s.ColumnOf(v) : -1;
    if (c < 0) return;
    for (Entry& e : row)
      if (e.column == c) {
        e.value += d;
        return;
      }
    row.push_back({r, c, d});
  };
  for (std::size_t ri = 0; ri < s.rows.size(); ++ri) {
    const int r = static_cast<int>(ri);
    const State::Row& at = s.rows[ri];
    row.clear();
    if (at.equation == nullptr) {
      ok = false;
      if (why != nullptr && why->empty()) *why = s.NameOf(at) + " has no active equation";
      continue;
    }
    if (QZ_ProcedureType* p = at.equation->ProcedureExpression()) {
      const std::vector<double>* values = s.CallJacobian(p, why);
      if (values == nullptr) {
        ok = false;
        continue;
      }
      const std::size_t width = static_cast<std::size_t>(std::max(p->m_nSolverInputs, 0)) + 1;
      const int k = at.equation->ProcedureEquationNumber() - 1;
      std::vector<QZ_VarParam*> operands;
      for (int t = 0, n = at.equation->TokenCount(); t < n; ++t)
        if (at.equation->TokenAt(t).kind == Token::kVariable)
          operands.push_back(at.equation->TokenAt(t).variable);
      if (k < 0 || operands.size() != width ||
          (static_cast<std::size_t>(k) + 1) * width > values->size()) {
        ok = false;
        if (why != nullptr && why->empty())
          *why = s.NameOf(at) + ": its adapter's derivative rows do not fit its entries";
        continue;
      }
      for (std::size_t e = 0; e < width; ++e)
        add(r, operands[e], (*values)[static_cast<std::size_t>(k) * width + e]);
    } else {
      const Evaluation e = Evaluate(*at.equation, true);
      if (!e.ok) {
        ok = false;
        if (why != nullptr && why->empty()) *why = s.NameOf(at) + ": " + e.error;
        continue;
      }
      for (const Partial& p : e.partials) add(r, p.variable, p.derivative);
    }
    entries.insert(entries.end(), row.begin(), row.end());
  }
  return ok;
}

StructureReport SteadyStateSystem::Structure() const {
  const State& s = *m_state;
  StructureReport report;
  report.equations = EquationCount();
  report.unknowns = UnknownCount();
  const int m = report.equations;
  const int n = report.unknowns;

  std::vector<std::vector<int>> byRow(static_cast<std::size_t>(m));
  std::vector<std::vector<int>> byColumn(static_cast<std::size_t>(n));
  for (int r = 0; r < m; ++r) {
    byRow[static_cast<std::size_t>(r)] = s.Incidence(s.rows[static_cast<std::size_t>(r)]);
    for (int c : byRow[static_cast<std::size_t>(r)])
      byColumn[static_cast<std::size_t>(c)].push_back(r);
  }

  // A maximum matching: the cheap one first, then augmenting paths.
  std::vector<int> columnOfRow(static_cast<std::size_t>(m), -1);
  std::vector<int> rowOfColumn(static_cast<std::size_t>(n), -1);
  for (int r = 0; r < m; ++r)
    for (int c : byRow[static_cast<std::size_t>(r)])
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
      const std::vector<int>& adjacent = byRow[static_cast<std::size_t>(top.row)];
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
    for (int c : byRow[static_cast<std::size_t>(queue[q])]) {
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
    for (int r : byColumn[static_cast<std::size_t>(queue[q])]) {
      if (underRow[static_cast<std::size_t>(r)]) continue;
      underRow[static_cast<std::size_t>(r)] = 1;
      const int c = columnOfRow[static_cast<std::size_t>(r)];
      if (c >= 0 && !underColumn[static_cast<std::size_t>(c)]) {
        underColumn[static_cast<std::size_t>(c)] = 1;
        queue.push_back(c);
      }
    }

  std::unordered_set<const QZ_VarParam*> named;
  auto name = [&](QZ_VarParam* v, std::vector<std::string>& list) {
    QZ_VarParam* rep = s.Rep(v);
    if (named.insert(rep).second) list.push_back(s.problem.GroupName(rep));
  };
  int overRows = 0, overColumns = 0;
  for (int r = 0; r < m; ++r) {
    if (!overRow[static_cast<std::size_t>(r)]) continue;
    ++overRows;
    const State::Row& row = s.rows[static_cast<std::size_t>(r)];
    report.overEquations.push_back(s.NameOf(row));
    for (int t = 0, k = row.equation != nullptr ? row.equation->TokenCount() : 0; t < k; ++t) {
      const Token token = row.equation->TokenAt(t);
      if (token.kind != Token::kVariable) continue;
      QZ_Variable* v = State::Solvable(token.variable);
      if (v != nullptr && s.ColumnOf(v) < 0) name(v, report.overVariables);
    }
  }
  for (int c = 0; c < n; ++c)
    if (overColumn[static_cast<std::size_t>(c)]) {
      ++overColumns;
      name(s.unknowns[static_cast<std::size_t>(c)], report.overVariables);
    }
  report.overBy = overRows - overColumns;
  // A group of matched variables fixed more than once: each fix after the
  // first is an equation of the connection without an unknown, counted in
  // the headline as well.
  for (QZ_Variable* v : s.problem.Variables()) {
    const std::vector<QZ_Variable*>& group = s.problem.Matched(v);
    if (group.empty() || group.front() != v) continue;
    int fixes = 0;
    for (const QZ_Variable* member : group) fixes += member->CurrentSpec() == QZ_SPEC_FIXED;
    if (fixes < 2) continue;
    report.overEquations.push_back("the connection " + s.problem.GroupName(v));
    name(v, report.overVariables);
    report.overBy += fixes - 1;
    report.equations += fixes - 1;
  }
  named.clear();
  int underRows = 0, underColumns = 0;
  for (int c = 0; c < n; ++c)
    if (underColumn[static_cast<std::size_t>(c)]) {
      ++underColumns;
      name(s.unknowns[static_cast<std::size_t>(c)], report.underVariables);
    }
  for (int r = 0; r < m; ++r)
    if (underRow[static_cast<std::size_t>(r)]) {
      ++underRows;
      report.underEquations.push_back(s.NameOf(s.rows[static_cast<std::size_t>(r)]));
    }
  report.underBy = underColumns - underRows;

  // Free variables in no equation, each group once.
  named.clear();
  for (QZ_Variable* v : s.problem.Variables()) {
    if (s.ColumnOf(v) >= 0 || s.IsFixed(v)) continue;
    name(v, report.unused);
  }
  return report;
}

StructureReport AnalyseStructure(Problem& problem) {
  SteadyStateSystem system(problem);
  if (!system.Error().empty()) {
    StructureReport report;
    report.overEquations.push_back("(the problem did not build: " + system.Error() + ")");
    return report;
  }
  return system.Structure();
}

// --- Newton's method -------------------------------------------------------------------

namespace {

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

SolveReport Solve(Problem& problem, const SolveOptions& options) {
  SolveReport report;
  SteadyStateSystem system(problem);
  if (!system.Error().empty()) {
    report.message = "the problem did not build: " + system.Error();
    return report;
  }
  report.structure = system.Structure();
  if (options.checked) options.checked(report.structure);
  if (!report.structure.ok()) {
    const std::string text = report.structure.Text();
    report.message = "the degrees-of-freedom check failed: " + text.substr(0, text.find('\n'));
    return report;
  }

  const int n = system.UnknownCount();
  std::vector<double> x = system.Values();
  const std::vector<double> lower = system.Lower();
  const std::vector<double> upper = system.Upper();
  std::vector<double> r, scales(static_cast<std::size_t>(system.EquationCount()), 1.0);
  std::vector<SteadyStateSystem::Entry> entries;
  std::string why;
  if (!system.Residuals(r, &why)) {
    report.message = "at the starting point: " + why;
    Largest(system, r, scales, options.largest, report);
    return report;
  }

  auto* kept = dynamic_cast<detail::SparseLU*>(problem.GetWorkspace());
  if (kept == nullptr) {
    auto fresh = std::make_unique<detail::SparseLU>();
    kept = fresh.get();
    problem.SetWorkspace(std::move(fresh));
  }
  detail::SparseLU& lu = *kept;
  double step = 0.0;
  double fraction = 0.0;
  for (int iteration = 0;; ++iteration) {
    report.iterations = iteration;
    if (!system.Jacobian(entries, scales, &why)) {
      report.message = "iteration " + std::to_string(iteration) + ": " + why;
      Largest(system, r, scales, options.largest, report);
      return report;
    }
    report.residual = LargestScaled(r, scales);
    if (options.progress) options.progress({iteration, report.residual, step, fraction});
    if (report.residual <= options.tolerance) {
      report.converged = true;
      return report;
    }
    if (std::isnan(report.residual)) {
      report.message = "a residual is not a number at iteration " + std::to_string(iteration);
      Largest(system, r, scales, options.largest, report);
      return report;
    }
    if (iteration >= options.maxIterations) {
      report.message = "no solution within " + Plural(options.maxIterations, "iteration");
      Largest(system, r, scales, options.largest, report);
      return report;
    }
    std::vector<double> dx(r.size());
    for (std::size_t i = 0; i < r.size(); ++i) dx[i] = -r[i];
    if (!lu.Factorise(n, entries, &why) || !lu.Solve(dx)) {
      report.message = (why.empty() ? std::string("the Newton step is not finite") : why) +
                       " at iteration " + std::to_string(iteration);
      Largest(system, r, scales, options.largest, report);
      return report;
    }

    // The line search, within the bounds.
    const double f0 = SumOfSquares(r, scales);
    std::vector<double> trial(x.size()), rt, best, bestR;
    double bestF = kInfinity, bestFraction = 0.0;
    bool accepted = false;
    for (int k = 0; k <= 10 && !accepted; ++k) {
      const double alpha = std::ldexp(1.0, -k);
      for (std::size_t c = 0; c < x.size(); ++c) {
        trial[c] = x[c] + alpha * dx[c];
        if (lower[c] <= upper[c]) trial[c] = std::min(std::max(trial[c], lower[c]), upper[c]);
      }
      system.SetValues(trial);
      const double f = system.Residuals(rt) ? SumOfSquares(rt, scales) : kInfinity;
      if (f <= (1.0 - 2e-4 * alpha) * f0) {
        accepted = true;
        best = trial;
        bestR = rt;
        bestFraction = alpha;
      } else if (f < bestF) {
        bestF = f;
        best = trial;
        bestR = rt;
        bestFraction = alpha;
      }
    }
    if (!accepted && !(bestF < f0)) {
      system.SetValues(x);
      system.Residuals(r);
      report.message = "no step along the Newton direction reduces the residuals (iteration " +
                       std::to_string(iteration) + ")";
      report.residual = LargestScaled(r, scales);
      Largest(system, r, scales, options.largest, report);
      return report;
    }
    if (!accepted) system.SetValues(best);
    step = 0.0;
    for (std::size_t c = 0; c < x.size(); ++c)
      step = std::max(step, std::fabs(best[c] - x[c]) / std::max(1.0, std::fabs(x[c])));
    fraction = bestFraction;
    x = best;
    r = bestR;
  }
}

}  // namespace zebexp
