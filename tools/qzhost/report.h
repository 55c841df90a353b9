// What qzhost solve prints of a problem (report.cpp): values with their
// units, the stream table, the text of named equations and what fixed a
// variable.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "zebexp/problem.h"

class QZ_Variable;
class QZ_VarParam;
namespace zebexp {
class NameList;
struct SolveReport;
}

namespace qzhost {

// The unit of a variable's value type ("C", "kmol/hr"); "" for none.
std::string UnitOf(const QZ_VarParam& variable);

// One column of the stream table: a model that holds T, P, F or VF and a
// phase composition (a material stream, a flash element), with its rows
// (member path from the model, its variable) in table order: T, P, F, VF,
// H, RHO, then Z, X, Y, X1 and X2 element by element.
struct StreamColumn {
  std::string path;
  std::vector<std::pair<std::string, QZ_Variable*>> rows;
};
std::vector<StreamColumn> StreamColumns(const zebexp::Problem& problem);
// One column per stream, one row per member, each with its unit, values
// to 6 significant digits; nothing without columns.
void PrintStreamTable(const std::vector<StreamColumn>& columns);

// Every variable (a group of matched variables once): its value, unit and
// whether it is fixed, or in no equation (named in `unused`).
struct ValueRow {
  std::string name;
  double value = 0;
  std::string unit;
  bool fixed = false;
  bool unused = false;
};
std::vector<ValueRow> Values(const zebexp::Problem& problem, const zebexp::NameList& unused);
// "values:", one line each ("F.T  95.0 C  (fixed)"): all of them, or
// (`all` false) those the stream table does not show, variables in no
// equation left out.
void PrintValues(const std::vector<ValueRow>& rows, const std::vector<StreamColumn>& columns,
                 bool all);

// The text of every equation that counts at the problem's values, by the
// name reports give it (S.QZ_Eqn12("BENZENE")).
class EquationTexts {
 public:
  explicit EquationTexts(const zebexp::Problem& problem);
  std::string Of(const std::string& name) const;  // "" for none
  // "INDENT NAME: TEXT" for each name that has a text.
  void Print(const std::vector<std::string>& names, const char* indent) const;

 private:
  std::map<std::string, std::string> texts_;
};

// What fixed the variables of a name (a group "A = B" member by member):
// "S.FCR(\"BENZENE\") fixed by the user", "S.FR fixed by assignment 170 of
// S"; "" when none is fixed.
std::string FixedBy(const zebexp::Problem& problem, const std::string& name);

// The result of a solve as one JSON document on stdout: status,
// iterations, the degrees-of-freedom report, the largest residuals, the
// stream table and every value with its unit.
void PrintJson(const zebexp::SolveReport& report, const std::vector<StreamColumn>& columns,
               const std::vector<ValueRow>& values);

}  // namespace qzhost
