// What qzhost solve prints of a problem: values with their units, the
// stream table, the text of named equations and what fixed a variable.

#include "report.h"

#include <cstdio>
#include <map>
#include <string_view>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "catalog/container_types.h"
#include "zebexp/assignment_log.h"
#include "zebexp/evaluate.h"
#include "zebexp/render.h"
#include "zebexp/solver.h"
#include "zebexp/vars.h"

namespace qzhost {
namespace {

// The rows of the stream table: these members of a column's model, then
// its phases' compositions, element by element.
const char* const kScalarRows[] = {"T", "P", "F", "VF", "H", "RHO"};
const char* const kFractionRows[] = {"Z", "X", "Y", "X1", "X2"};

QZ_Variable* VariableAt(const zebexp::Problem& problem, const std::string& path) {
  return dynamic_cast<QZ_Variable*>(problem.Find(path.c_str()));
}

bool Fixed(const zebexp::Problem& problem, QZ_Variable* v) {
  bool fixed = v->CurrentSpec() == QZ_SPEC_FIXED;
  for (const QZ_Variable* m : problem.Matched(v)) fixed = fixed || m->CurrentSpec() == QZ_SPEC_FIXED;
  return fixed;
}

// Six significant digits: the stream table.
std::string Six(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", x);
  return buf;
}

}  // namespace

std::string UnitOf(const QZ_VarParam& variable) {
  const YWValue& unit = variable.CurrentUnit();
  return unit.ValueType() == YWValue::kText ? unit.String() : std::string();
}

std::vector<StreamColumn> StreamColumns(const zebexp::Problem& problem) {
  std::vector<StreamColumn> columns;
  for (QZ_ModelType* model : problem.Models()) {
    if (dynamic_cast<QZ_PortType*>(model) != nullptr) continue;
    const std::string path = problem.PathOf(model);
    const auto at = [&](const char* member) { return VariableAt(problem, path + "." + member); };
    if (at("T") == nullptr || at("P") == nullptr || (at("F") == nullptr && at("VF") == nullptr))
      continue;
    StreamColumn column;
    column.path = path;
    for (const char* member : kScalarRows)
      if (QZ_Variable* v = at(member)) column.rows.emplace_back(member, v);
    bool composition = false;
    for (const char* member : kFractionRows) {
      auto* array = dynamic_cast<QZ_Matrix*>(problem.Find((path + "." + member).c_str()));
      if (array == nullptr) continue;
      for (int i = 0; i < array->ElementCount(); ++i) {
        auto* v = dynamic_cast<QZ_Variable*>(array->Element(i));
        if (v == nullptr) continue;
        const std::string name = problem.PathOf(v);
        column.rows.emplace_back(name.substr(path.size() + 1), v);
        composition = true;
      }
    }
    if (composition) columns.push_back(std::move(column));
  }
  return columns;
}

void PrintStreamTable(const std::vector<StreamColumn>& columns) {
  if (columns.empty()) return;
  // The rows in the order the columns first hold them; a column without
  // one shows nothing there.
  std::vector<std::string> rows;
  std::map<std::string, std::string> units;
  for (const StreamColumn& c : columns)
    for (const auto& [name, v] : c.rows) {
      if (units.count(name) != 0) continue;
      rows.push_back(name);
      units[name] = UnitOf(*v);
    }
  std::size_t rowWidth = 6, unitWidth = 4;
  for (const std::string& r : rows) rowWidth = std::max(rowWidth, r.size());
  for (const auto& [name, unit] : units) unitWidth = std::max(unitWidth, unit.size());
  std::vector<std::size_t> widths;
  for (const StreamColumn& c : columns) widths.push_back(std::max<std::size_t>(12, c.path.size()));
  std::printf("streams (6 significant digits):\n  %-*s  %-*s", static_cast<int>(rowWidth),
              "member", static_cast<int>(unitWidth), "unit");
  for (std::size_t k = 0; k < columns.size(); ++k)
    std::printf("  %*s", static_cast<int>(widths[k]), columns[k].path.c_str());
  std::printf("\n");
  for (const std::string& r : rows) {
    std::printf("  %-*s  %-*s", static_cast<int>(rowWidth), r.c_str(), static_cast<int>(unitWidth),
                units[r].c_str());
    for (std::size_t k = 0; k < columns.size(); ++k) {
      std::string cell;
      for (const auto& [name, v] : columns[k].rows)
        if (name == r) cell = Six(v->v());
      std::printf("  %*s", static_cast<int>(widths[k]), cell.c_str());
    }
    std::printf("\n");
  }
}

std::vector<ValueRow> Values(const zebexp::Problem& problem,
                             const zebexp::NameList& unused) {
  std::vector<ValueRow> rows;
  // Sized once: a large flowsheet's rows are the run's largest block.
  std::size_t count = 0;
  for (QZ_Variable* v : problem.Variables()) count += problem.Representative(v) == v ? 1 : 0;
  rows.reserve(count);
  // Views of the list's own names: the list outlives the set.
  const std::unordered_set<std::string_view> inNoEquation(unused.begin(), unused.end());
  for (QZ_Variable* v : problem.Variables()) {
    if (problem.Representative(v) != v) continue;
    ValueRow row;
    row.name = problem.GroupName(v);
    row.value = v->v();
    row.unit = UnitOf(*v);
    row.fixed = Fixed(problem, v);
    row.unused = inNoEquation.count(row.name) != 0;
    rows.push_back(std::move(row));
  }
  return rows;
}

void PrintValues(const std::vector<ValueRow>& rows, const std::vector<StreamColumn>& columns,
                 bool all) {
  // A name within a column's model: a column's path before one of its dots.
  std::unordered_set<std::string> paths;
  for (const StreamColumn& c : columns) paths.insert(c.path);
  const auto inColumn = [&](const std::string& name) {
    for (std::size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1))
      if (paths.count(name.substr(0, dot)) != 0) return true;
    return false;
  };
  std::vector<const ValueRow*> shown;
  for (const ValueRow& r : rows)
    if (all || (!r.unused && !inColumn(r.name))) shown.push_back(&r);
  if (shown.empty() && !all) return;
  std::printf("values%s:\n", all || columns.empty() ? "" : " (besides the stream table)");
  for (const ValueRow* r : shown) {
    const std::string value = zebexp::RealText(r->value) + (r->unit.empty() ? "" : " " + r->unit);
    std::printf("  %-40s %s%s\n", r->name.c_str(), value.c_str(),
                r->fixed    ? "  (fixed)"
                : r->unused ? "  (in no equation)"
                            : "");
  }
}

EquationTexts::EquationTexts(const zebexp::Problem& problem) {
  for (const QZ_ModelType* model : problem.Models()) {
    const zebexp::Names names(model);
    for (const QZ_EquationType* equation : zebexp::ActiveEquations(*model)) {
      if (equation == nullptr) continue;
      // "QZ_Eqn1 (group 11): W = IN_WS.W": the text after the name and group.
      std::string text = zebexp::RenderEquation(*equation, names);
      const std::size_t colon = text.find("): ");
      if (colon != std::string::npos) text.erase(0, colon + 3);
      texts_[problem.EquationName(*equation)] = text;
    }
  }
}

std::string EquationTexts::Of(const std::string& name) const {
  const auto found = texts_.find(name);
  return found == texts_.end() ? std::string() : found->second;
}

void EquationTexts::Print(const std::vector<std::string>& names, const char* indent) const {
  for (const std::string& name : names) {
    const std::string text = Of(name);
    if (!text.empty()) std::printf("%s%s: %s\n", indent, name.c_str(), text.c_str());
  }
}

std::string FixedBy(const zebexp::Problem& problem, const std::string& name) {
  // A group of matched variables reads "A = B": each member by itself.
  std::string by;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find(" = ", start), name.size());
    const std::string path = name.substr(start, end - start);
    start = end + 3;
    QZ_Variable* v = VariableAt(problem, path);
    if (v == nullptr || v->CurrentSpec() != QZ_SPEC_FIXED) continue;
    std::string who;
    if (v->AttributeProperty(zebexp::Attribute::kSpec).HasUserValue()) {
      who = "the user";
    } else {
      const std::vector<zebexp::StandingAssignment> standing =
          zebexp::StandingAssignments(*v, zebexp::Attribute::kSpec);
      who = standing.empty() || standing.front().source == nullptr
                ? std::string("its type's default")
                : "assignment " + std::to_string(standing.front().k) + " of " +
                      problem.PathOf(standing.front().source);
    }
    by += (by.empty() ? "" : "; ") + path + " fixed by " + who;
  }
  return by;
}

void PrintJson(const zebexp::SolveReport& report, const std::vector<StreamColumn>& columns,
               const std::vector<ValueRow>& values) {
  using nlohmann::json;
  const zebexp::StructureReport& st = report.structure;
  json out;
  out["status"] = report.converged        ? "converged"
                  : report.nothingToSolve ? "nothing to solve"
                                          : "not converged";
  out["converged"] = report.converged;
  out["iterations"] = report.iterations;
  out["largest scaled residual"] = report.residual;
  out["message"] = report.message;
  out["hint"] = report.hint;
  out["degrees of freedom"] = {
      {"equations", st.equations},
      {"unknowns", st.unknowns},
      {"square", st.ok()},
      {"text", st.Text()},
      {"over-specified by", st.overBy},
      {"over-specified equations", st.overEquations.Strings()},
      {"over-specified variables", st.overVariables.Strings()},
      {"under-specified by", st.underBy},
      {"under-specified variables", st.underVariables.Strings()},
      {"under-specified equations", st.underEquations.Strings()},
      {"in no equation", st.unused.Strings()}};
  out["initialisation"] = report.initialisation.Text();
  json largest = json::array();
  for (const zebexp::SolveReport::Residual& r : report.largest)
    largest.push_back({{"equation", r.equation}, {"residual", r.residual}, {"scaled", r.scaled}});
  out["largest residuals"] = largest;
  json streams = json::array();
  for (const StreamColumn& c : columns) {
    json rows = json::object();
    for (const auto& [name, v] : c.rows) rows[name] = {{"value", v->v()}, {"unit", UnitOf(*v)}};
    streams.push_back({{"stream", c.path}, {"values", rows}});
  }
  out["streams"] = streams;
  json all = json::array();
  for (const ValueRow& r : values)
    all.push_back({{"name", r.name},
                   {"value", r.value},
                   {"unit", r.unit},
                   {"fixed", r.fixed},
                   {"in no equation", r.unused}});
  out["values"] = all;
  // Text that is not UTF-8 (a name the user gave) is replaced, not refused.
  std::printf("%s\n", out.dump(2, ' ', false, json::error_handler_t::replace).c_str());
}

}  // namespace qzhost
