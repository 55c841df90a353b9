// A prefix token sequence read as a tree: what the renderer and the
// evaluator both walk.
#pragma once

#include <string>
#include <vector>

#include "zebexp/equations.h"

namespace zebexp {

struct OperatorInfo {
  const char* name;  // the enumerator's name
  int code;
  int arity;  // 0, 1, 2, or -1 for a list
  const char* spelling;
  enum Form { kINFIX, kPREFIX, kCALL, kEND } form;
  int precedence;
};

// The row of a code; null for a code the table does not have.
const OperatorInfo* FindOperator(int code);

struct ExpressionTree {
  struct Node {
    int token = 0;              // its token
    std::vector<int> children;  // operand nodes, in order
  };
  std::vector<Node> nodes;
  int root = -1;
  std::string error;  // why the tokens form no expression; "" when they do
  bool ok() const { return error.empty() && root >= 0; }
};

// Reads `count` tokens as one expression in prefix order: an operator
// followed by its operands (a list operator by operands up to OpEndList).
// Fails on an unknown code, too few tokens, a stray OpEndList, or tokens left
// over.
ExpressionTree Parse(const Token* tokens, int count);

}  // namespace zebexp
