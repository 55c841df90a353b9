// Token listings: a model's registered equations written the way the tables
// of expected equations write them, one equation a line,
//
//   NAME GROUP TOKENS...
//   QZ_Eqn149 144 [20] OUT_P.Z(A) IN_F.Z(A)
//   QZ_Eqn152 144 [19] -1.0 OUT_P.SLIP
//   QZ_Eqn200[1_1] 144 call YW55IF_gpizw0
//
// NAME is the equation's name (a procedure equation's with its label),
// GROUP its group less the model's group base, TOKENS its expression in
// prefix order:
//   [n]          the operator of code n
//   1, -3        an integer constant (no point, no exponent)
//   1.0, 1e-05   a real constant (a point or an exponent); "0.00001" and
//                "1e-05" are the same constant
//   "text"       a text constant
//   #1, #A       a loop index standing on element 1 or A
//   anything     a variable operand: its member path as the host's
//   else         renderer names it (OUT_P.Z("A"), PFLASH2(1).T); double
//                quotes inside a path are not compared, so Z(A) is Z("A")
//   call ENTRY   (alone) a procedure equation of the routine ENTRY
// The minus sign U+2212 reads as '-'. A conditional block's condition is
// listed alike, its depth in place of the group: "QZ_If29 1 [11] F 0".
#pragma once

#include <climits>
#include <string>
#include <vector>

class QZ_ModelType;

namespace qztest {

struct ListedToken {
  enum Kind { kOperator, kInteger, kReal, kText, kIndex, kOperand, kCall };
  Kind kind = kOperand;
  int code = 0;       // operator code, integer constant
  double real = 0.0;  // real constant
  std::string text;   // text constant, index element, operand path, routine
};

struct ListedEquation {
  std::string name;
  int group = 0;  // or a condition's depth
  std::vector<ListedToken> tokens;
};

// Reads one line; false with `error` set when it is not one.
bool ParseListedEquation(const std::string& line, ListedEquation& out, std::string& error);

// The line of an equation, as the header writes it.
std::string ListingText(const ListedEquation& e);

// The equations "QZ_Eqn<n>" (conditions "QZ_If<n>") with n from first to
// last; labelled ones only when the range is the whole walk.
struct StatementRange {
  int first = INT_MIN;
  int last = INT_MAX;
};

// What the model's last pattern registered, in registration order.
std::vector<ListedEquation> RegisteredEquations(const QZ_ModelType& model, int groupBase,
                                                StatementRange range = {});
std::vector<ListedEquation> RegisteredConditions(const QZ_ModelType& model,
                                                 StatementRange range = {});

// Empty when the registered equations (conditions) in `range` are the
// expected lines in their order; else a readable diff: what was expected
// and not registered ("-"), what was registered and not expected ("+").
std::string ListingDiff(const std::vector<std::string>& expected, const QZ_ModelType& model,
                        int groupBase, StatementRange range = {});
std::string ConditionDiff(const std::vector<std::string>& expected, const QZ_ModelType& model,
                          StatementRange range = {});

}  // namespace qztest
