// What the control tests share: a block made as its factory makes it,
// driven through the host's life up to its equations, with the user's
// values of its options; and small problems of blocks solved in a steady
// state.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/host_balance.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"

class QZ_ModelType;

namespace control_test {

class ControlTest : public qztest::HostBalancedTest {};

// The user's value of a member of `model` by name: a whole number for an
// integer parameter, else the text. False when there is no such member.
bool SetOption(QZ_ModelType& model, const std::string& name, const std::string& value);

// One block of the type `type`, bound, dimensioned and assigned once with
// the options given (name, value) set before.
class Block {
 public:
  explicit Block(const char* type,
                 const std::vector<std::pair<std::string, std::string>>& options = {});
  ~Block();
  QZ_ModelType& model() { return *m_model; }
  // Both views: whether they agree, and the block's own equation count.
  bool ViewsAgree(std::string* why = nullptr);
  int OwnEquations();

 private:
  zebexp::Simulation m_simulation;  // outlives the model, as the host's does
  std::unique_ptr<QZ_ModelType> m_model;
};

// A problem of blocks made from problem-file lines ("instance G LOGICGATE",
// "connect S.OUTPUT_ C.PV", "set G.LOGICGA XOR" before the build; "fix
// G.INPUT_(1) 1", "value C.PVSF 40" after it).
struct Solved {
  bool built = false;
  bool converged = false;
  std::string message;
};
Solved SolveLines(zebexp::Problem& problem, const std::vector<std::string>& lines);
double ValueOf(zebexp::Problem& problem, const char* path);

}  // namespace control_test
