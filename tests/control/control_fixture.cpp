/*
 * Turns option strings and problem-file lines into calls on the blocks and the solver, so that a
 * test can state its case as text. SetOption chooses a number or text by the kind of member it
 * finds, and Block's constructor calls it between making the model and driving it. SolveLines goes
 * through its lines twice, before and after Build, then solves. Failed steps are recorded as
 * non-fatal expectations, so callers still check the returned result.
 */
#include "control_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "common/host_view.h"
#include "common/type_table.h"
#include "zebexp/consistency.h"
#include "zebexp/solver.h"
#include "zebexp/vars.h"

namespace control_test {

bool SetOption(QZ_ModelType& model, const std::string& name, const std::string& value) {
  QZ_Type* member = model.FindProperty(name.c_str());
  // A cast of null gives null, so an unknown name falls through both casts and returns false. Text
  // with no leading number, such as "abc", becomes 0 here and still returns true.
  if (auto* integer = dynamic_cast<QZ_INTEGERPARAMETER*>(member)) {
    integer->SetCurrentValue(YWValue(std::atoi(value.c_str())));
    return true;
  }
  auto* parameter = dynamic_cast<QZ_VarParam*>(member);
  if (parameter == nullptr) return false;
  parameter->SetCurrentValue(YWValue(value.c_str()));
  return true;
}

Block::Block(const char* type, const std::vector<std::pair<std::string, std::string>>& options) {
  const qztest::TypeRow* row = qztest::FindType(type);
  EXPECT_NE(row, nullptr) << type;
  // A constructor cannot use ASSERT_NE, so the failed expectation is followed by a plain return;
  // m_model then stays null.
  if (row == nullptr) return;
  m_model.reset(row->make());
  for (const auto& [name, value] : options)
    EXPECT_TRUE(SetOption(*m_model, name, value)) << type << " has no " << name;
  EXPECT_GE(qztest::Drive(m_simulation, *m_model), 0);
}

Block::~Block() = default;

bool Block::ViewsAgree(std::string* why) {
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(*m_model, 0);
  if (why != nullptr) *why = report.Text();
  return report.ok();
}

int Block::OwnEquations() { return zebexp::CheckConsistency(*m_model, 0).setUpResult; }

Solved SolveLines(zebexp::Problem& problem, const std::vector<std::string>& lines) {
  Solved result;
  std::string why;
  auto words = [](const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    return w;
  };
  for (const std::string& line : lines) {
    const std::vector<std::string> w = words(line);
    bool ok = true;
    // Lines with "fix", "value" or "free" match no branch here and keep ok true; they wait for the
    // second pass.
    if (w[0] == "instance") {
      ok = problem.Add(w[1].c_str(), qztest::FindType(w[2].c_str())->make(), &why);
    } else if (w[0] == "connect") {
      ok = problem.Connect(w[1].c_str(), w[2].c_str(), &why);
    } else if (w[0] == "set") {
      ok = problem.Set(w[1].c_str(), w[2].c_str(), &why);
    }
    EXPECT_TRUE(ok) << line << ": " << why;
  }
  result.built = problem.Build(&why);
  EXPECT_TRUE(result.built) << why;
  if (!result.built) return result;
  // The same lines again, now that the problem is built: "fix G.INPUT_(1) 1" becomes
  // Fix("G.INPUT_(1)", 1.0).
  for (const std::string& line : lines) {
    const std::vector<std::string> w = words(line);
    bool ok = true;
    if (w[0] == "fix") ok = problem.Fix(w[1].c_str(), std::atof(w[2].c_str()), &why);
    if (w[0] == "value") ok = problem.SetValue(w[1].c_str(), std::atof(w[2].c_str()), &why);
    if (w[0] == "free") ok = problem.Free(w[1].c_str(), &why);
    EXPECT_TRUE(ok) << line << ": " << why;
  }
  const zebexp::SolveReport report = zebexp::Solve(problem);
  result.converged = report.converged;
  result.message = report.Text();
  return result;
}

double ValueOf(zebexp::Problem& problem, const char* path) {
  auto* variable = dynamic_cast<QZ_Variable*>(problem.Find(path));
  EXPECT_NE(variable, nullptr) << path;
  // The expectation has already failed for a missing variable; the huge negative number avoids a
  // null dereference.
  return variable != nullptr ? variable->v() : -1e300;
}

}  // namespace control_test
