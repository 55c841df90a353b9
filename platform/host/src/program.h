// Expressions compiled once from their tokens into flat programs: the one
// evaluator behind zebexp::Evaluate, run-time conditions and the solver.
//
// A program is its expression's nodes in prefix order (an operator before
// its operands), each with the size of its subtree, so that the first
// operand of node i is node i + 1 and the next one follows the last's
// subtree. Leaves are numbers, texts and operands; an operand is one of the
// distinct variables of the expression, numbered in the order they first
// appear, whose value the caller provides (the solver from its dense array
// of unknowns and fixed values, Evaluate from the variables themselves).
//
// The meaning of every operator, and of every derivative, is that of
// zebexp/evaluate.h. Values run from the last node to the first (operands
// before their operator); derivatives from the first node to the last, each
// node handing its operands their share, exactly as a walk down the tree
// does: a node whose share is 0 hands nothing on, so an operand reached
// only through it gets no contribution.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "zebexp/equations.h"
#include "zebexp/values.h"

namespace zebexp::detail {

// Leaf codes, beside the operator codes (0 to 99) of operators.def.
enum : std::uint8_t {
  kLeafNumber = 100,       // arg: a number of the store
  kLeafText = 101,         // arg: a text of the store
  kLeafOperand = 102,      // arg: the operand; its value a number (NaN for a set)
  kLeafTextOperand = 103,  // arg: the operand; its value a text
};

// How an operator's value depends on its operands (operators.def); a leaf
// is smooth.
enum class PieceKind : std::uint8_t { kSMOOTH, kKINK, kSTEP };
constexpr PieceKind PieceKindOf(unsigned op) {
  switch (op) {
#define ZEBEXP_OPERATOR(NAME, CODE, ARITY, SPELLING, FORM, PRECEDENCE, PIECES, VALUE, SHARES) \
  case NAME:                                                                                  \
    return PieceKind::k##PIECES;
#include "zebexp/operators.def"
    default:
      break;
  }
  return PieceKind::kSMOOTH;
}

struct ProgramNode {
  std::uint32_t op : 8;     // an operator code or a leaf code
  std::uint32_t size : 24;  // nodes in its subtree, itself included
  std::int32_t arg;
};

// The programs of many expressions in one store.
struct ProgramStore {
  std::vector<ProgramNode> nodes;
  std::vector<double> numbers;
  std::vector<const char*> texts;
};

// What an operand of a program reads, by kind: a variable's value as a
// number (a logical as 1 or 0, a specification as its code), NaN for a set;
// a text for a variable that holds one.
enum class OperandKind : std::uint8_t { kNumber, kText, kSet };
OperandKind KindOf(const YWValue& value);
double NumberOf(const YWValue& value);  // its number for an expression; NaN for a set

// Compiles `count` tokens into `store`: the first node's position, with the
// distinct variables in order of first appearance appended to `operands`;
// -1 with the parser's complaint in `error` when the tokens form no
// expression (zebexp/expression_tree.h), or when the expression is a text.
// A variable's kind is read now: an operand that is a text at compile time
// is a text operand.
int Compile(const Token* tokens, int count, ProgramStore& store,
            std::vector<QZ_VarParam*>& operands, std::string* error);

double CurrentTime();

// Runs programs over operand values given by the caller.
//   Operands: double Number(int k) const; const char* Text(int k) const.
class ProgramRunner {
 public:
  // The value of the program whose root is nodes[root] with `count` nodes.
  template <class Operands>
  double Value(const ProgramStore& store, int root, int count, const Operands& operands) {
    if (m_values.size() < static_cast<std::size_t>(count)) m_values.resize(count);
    const ProgramNode* n = store.nodes.data() + root;
    double* v = m_values.data();
    for (int i = count - 1; i >= 0; --i) v[i] = Node(store, n, v, i, operands);
    return v[0];
  }

  // After Value on the same program: adds each operand's derivative to
  // partials[k] and sets reached[k] (when given) where a non-zero share
  // reached it.
  void Partials(const ProgramStore& store, int root, int count, double* partials,
                unsigned char* reached);

 private:
  static bool IsText(const ProgramNode& n) { return n.op == kLeafText || n.op == kLeafTextOperand; }
  static int Next(const ProgramNode* n, int child) {
    return child + static_cast<int>(n[child].size);
  }
  template <class Operands>
  static const char* TextOf(const ProgramStore& store, const ProgramNode& n,
                            const Operands& operands) {
    if (n.op == kLeafText) return store.texts[static_cast<std::size_t>(n.arg)];
    if (n.op == kLeafTextOperand) return operands.Text(n.arg);
    return nullptr;
  }
  // The list element a list maximum or minimum takes: the first that no
  // later one beats, as MaxOfTwo and MinOfTwo choose.
  static int Chosen(const ProgramNode* n, const double* v, int node, bool largest);
  // Hands each element of the product list from `a` to `end` the node's
  // share `s` times the product of the others.
  void ProductShares(const ProgramNode* n, const double* v, int a, int end, double s, double* d);

  template <class Operands>
  double Node(const ProgramStore& store, const ProgramNode* n, const double* v, int i,
              const Operands& operands);

  std::vector<double> m_values;
  std::vector<double> m_shares;
  std::vector<double> m_after;
  std::vector<int> m_children;
};

// --- values ----------------------------------------------------------------------------

template <class Operands>
double ProgramRunner::Node(const ProgramStore& store, const ProgramNode* n, const double* v, int i,
                           const Operands& operands) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const ProgramNode& node = n[i];
  switch (node.op) {
    case kLeafNumber:
      return store.numbers[static_cast<std::size_t>(node.arg)];
    case kLeafOperand:
      return operands.Number(node.arg);
    case kLeafText:
    case kLeafTextOperand:
      return 0.0;  // a text has no number: operators read it as NaN
    default:
      break;
  }
  const int a = i + 1;
  const int end = i + static_cast<int>(node.size);
  const int b = a < end ? Next(n, a) : end;
  auto num = [&](int c) { return IsText(n[c]) ? kNaN : v[c]; };
  auto truth = [](bool t) { return t ? 1.0 : 0.0; };
  auto same = [&]() -> double {
    const char* ta = TextOf(store, n[a], operands);
    const char* tb = TextOf(store, n[b], operands);
    if (ta != nullptr && tb != nullptr) return YWValue::CompareCI(ta, tb) == 0;
    if (ta != nullptr || tb != nullptr) return 0.0;
    return v[a] == v[b];
  };
  auto sum = [&]() {
    double total = 0.0;
    for (int c = a; c < end; c = Next(n, c)) total += num(c);
    return total;
  };
  auto product = [&]() {
    double total = 1.0;
    for (int c = a; c < end; c = Next(n, c)) total *= num(c);
    return total;
  };
  auto chosen = [&](bool largest) {
    if (a >= end) return kNaN;
    for (int c = a; c < end; c = Next(n, c))
      if (IsText(n[c])) return kNaN;
    return v[Chosen(n, v, i, largest)];
  };
  switch (node.op) {
#define ZEBEXP_OPERATOR(NAME, CODE, ARITY, SPELLING, FORM, PRECEDENCE, PIECES, VALUE, SHARES) \
  case NAME:                                                                                  \
    return VALUE;
#include "zebexp/operators.def"
    default:
      break;  // no operator has the code
  }
  return kNaN;
}

}  // namespace zebexp::detail
