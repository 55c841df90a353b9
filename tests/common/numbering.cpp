/*
 * Checks that numbers never fall along two sequences, the equations a model registered and the
 * records of an assignment run, and returns one line of text per fall. NumberingProblems runs both
 * walks, then uses the exceptions file to decide which findings to pass on. Each walk compares an
 * entry with the last one it counted and moves on even after a fall, so 1, 5, 3, 4 gives one
 * problem, 3 after 5.
 */
#include "common/numbering.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "common/expected_texts.h"
#include "zebexp/assignment_log.h"
#include "zebexp/equations.h"
#include "zebexp/render.h"
#include "zebexp/vars.h"

namespace qztest {

namespace {

// n of "QZ_Eqn<n>", or -1 for a labelled statement.
int StatementNumber(const char* name) {
  static const char kPrefix[] = "QZ_Eqn";
  if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) return -1;
  const char* digits = name + sizeof kPrefix - 1;
  // A bare prefix has to be refused here: the loop below would accept the empty rest and atoi
  // would make it statement 0.
  if (*digits == '\0') return -1;
  for (const char* p = digits; *p != '\0'; ++p)
    if (*p < '0' || *p > '9') return -1;
  return std::atoi(digits);
}

// type -> rule -> reason, from the exceptions file.
using Exceptions = std::map<std::string, std::map<std::string, std::string>>;

// The file is read on the first call and kept in statics. Its malformed lines are kept too and
// appended to `errors` on every call, so each type checked reports them.
const Exceptions& ReadExceptions(Lines& errors) {
  static Exceptions exceptions;
  static Lines fileErrors;
  static bool read = false;
  if (!read) {
    read = true;
    for (const auto& [where, line] : DataLines(QZ_TEST_DATA_DIR "/numbering_exceptions.txt")) {
      const std::size_t first = line.find(' ');
      // Without a first blank the search is skipped, as npos + 1 would wrap to 0. For "ASSAY
      // equations loops" the blanks are at 5 and 15, so the rule is the 9 characters from 6 and
      // the reason is "loops".
      const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
      const std::string rule =
          first == std::string::npos ? "" : line.substr(first + 1, second - first - 1);
      if (second == std::string::npos || (rule != "equations" && rule != "assignments")) {
        fileErrors.push_back(where + ": not \"TYPE equations|assignments REASON\": " + line);
        continue;
      }
      // A later line for the same type and rule replaces the reason of an earlier one.
      exceptions[line.substr(0, first)][rule] = line.substr(second + 1);
    }
  }
  errors.insert(errors.end(), fileErrors.begin(), fileErrors.end());
  return exceptions;
}

}  // namespace

Lines EquationNumbering(const QZ_ModelType& model, int ownGroupBase) {
  Lines problems;
  const zebexp::EquationRecord record(model);
  int lastNumber = 0;
  int lastGroup = 0;
  std::string last = "the first";
  for (int i = 0; i < record.EquationCount(); ++i) {
    const QZ_EquationType* e = record.Equation(i);
    const int number = StatementNumber(e->Name());
    // Skipped equations leave the last number and group untouched, so a labelled statement between
    // two numbered ones does not hide a fall.
    if (number < 0 || e->Group() <= ownGroupBase) continue;
    const int group = e->Group() - ownGroupBase;
    const std::string here = std::string(e->Name()) + " (group " + std::to_string(group) + ")";
    // A lower number is reported alone, even when the group is lower as well.
    if (number < lastNumber)
      problems.push_back(here + " follows " + last);
    else if (group < lastGroup)
      problems.push_back(here + " follows " + last + ": its group is lower");
    lastNumber = number;
    lastGroup = group;
    last = here;
  }
  return problems;
}

Lines AssignmentNumbering(const std::vector<zebexp::AssignmentRecord>& records,
                          const QZ_Container& top) {
  Lines problems;
  const zebexp::Names names(&top, zebexp::Names::Unnamed::ByAddress);
  const zebexp::AssignmentRecord* previous = nullptr;
  for (const zebexp::AssignmentRecord& r : records) {
    // Passes fall into three classes, 0, 1 and the rest: 2 and 3 fail both tests alike and so
    // share a run. A record of another level or class in between ends the run.
    const bool sameRun = previous != nullptr && previous->a == r.a &&
                         (previous->pass == 1) == (r.pass == 1) &&
                         (previous->pass == 0) == (r.pass == 0);
    if (sameRun && r.k < previous->k) {
      const std::string target = r.holder != nullptr ? names.Of(r.holder) : r.name;
      problems.push_back("assignment " + std::to_string(r.k) + " (" + target +
                         (r.attribute.empty() ? "" : "." + r.attribute) + ") follows " +
                         std::to_string(previous->k) +
                         " in one run of level a = " + std::to_string(r.a));
    }
    previous = &r;
  }
  return problems;
}

Lines NumberingProblems(const char* type, const QZ_ModelType& model, int ownGroupBase) {
  Lines problems;
  const Exceptions& exceptions = ReadExceptions(problems);
  // Both checks run even for an excepted rule, because an exception whose rule finds nothing is
  // itself reported below.
  const std::pair<const char*, Lines> rules[] = {
      {"equations", EquationNumbering(model, ownGroupBase)},
      {"assignments", AssignmentNumbering(zebexp::AssignmentLog::Get().Records(), model)},
  };
  const auto own = exceptions.find(type);
  for (const auto& [rule, found] : rules) {
    const bool excepted = own != exceptions.end() && own->second.count(rule) != 0;
    if (!excepted) {
      for (const std::string& p : found) problems.push_back(std::string(type) + ": " + p);
    } else if (found.empty()) {
      problems.push_back(std::string(type) + ": the " + rule +
                         " keep their order; remove the exception (" + own->second.at(rule) + ")");
    }
  }
  return problems;
}

}  // namespace qztest
