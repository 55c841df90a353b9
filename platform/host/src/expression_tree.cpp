/*
 * Reads prefix tokens into a tree by recursive descent, with operator arities taken from a table
 * generated from operators.def. Nodes are stored in the order their tokens are read, which is the
 * prefix order Compile relies on. Parse sets the root only after the parser has consumed the whole
 * sequence, so a partly built tree never passes ok().
 */
#include "expression_tree.h"

#include <array>

namespace zebexp {

namespace {

constexpr OperatorInfo kOperators[] = {
#define ZEBEXP_OPERATOR(NAME, CODE, ARITY, SPELLING, FORM, PRECEDENCE, ...) \
  {#NAME, CODE, ARITY, SPELLING, OperatorInfo::k##FORM, PRECEDENCE},
#include "zebexp/operators.def"
};
static_assert(sizeof kOperators / sizeof kOperators[0] == kOperatorCodes, "one row per code");
// Checked at compile time because FindOperator uses the code directly as an array index.
constexpr bool CodesBelow100() {
  for (const OperatorInfo& op : kOperators)
    if (op.code < 0 || op.code >= 100) return false;
  return true;
}
static_assert(CodesBelow100(), "FindOperator's table holds codes 0 to 99");

class Parser {
 public:
  Parser(const Token* tokens, int count, ExpressionTree& tree)
      : m_tokens(tokens), m_count(count), m_tree(tree) {}

  // The node of the expression that starts at the next token; -1 on failure
  // (the tree's error says why).
  int Expression(int depth) {
    // Bounds the recursion, so a long chain of nested operators ends in an error instead of
    // exhausting the stack.
    if (depth > kMaxDepth) return Fail("expression nested too deeply");
    if (m_next >= m_count) return Fail("tokens end inside an expression");
    const int token = m_next++;
    // Kept as an index, not a reference: the recursive calls append to the same vector and may
    // move its elements.
    const int node = static_cast<int>(m_tree.nodes.size());
    m_tree.nodes.push_back({token, {}});
    const Token& t = m_tokens[token];
    if (t.kind != Token::kOperator) return node;
    const OperatorInfo* op = FindOperator(t.code);
    if (op == nullptr) return Fail("unknown operator code " + std::to_string(t.code));
    if (op->form == OperatorInfo::kEND) return Fail("OpEndList outside a list");
    // A list takes operands until OpEndList, which is consumed but gets no node. A list closed at
    // once is a node without children.
    if (op->arity < 0) {
      while (true) {
        if (m_next >= m_count) return Fail("a list operator without OpEndList");
        const Token& n = m_tokens[m_next];
        if (n.kind == Token::kOperator && n.code == OpEndList) {
          ++m_next;
          return node;
        }
        const int child = Expression(depth + 1);
        if (child < 0) return -1;
        m_tree.nodes[node].children.push_back(child);
      }
    }
    for (int i = 0; i < op->arity; ++i) {
      const int child = Expression(depth + 1);
      if (child < 0) return -1;
      m_tree.nodes[node].children.push_back(child);
    }
    return node;
  }

  int Next() const { return m_next; }

 private:
  static constexpr int kMaxDepth = 1000;
  int Fail(const std::string& why) {
    // The first reason is kept; later failures do not replace it.
    if (m_tree.error.empty()) m_tree.error = why;
    return -1;
  }
  const Token* m_tokens;
  int m_count;
  ExpressionTree& m_tree;
  int m_next = 0;
};

}  // namespace

const OperatorInfo* FindOperator(int code) {
  // Codes run from 0 to 99: one slot each, filled once.
  static const std::array<const OperatorInfo*, 100> byCode = [] {
    std::array<const OperatorInfo*, 100> table{};
    for (const OperatorInfo& op : kOperators) table[static_cast<std::size_t>(op.code)] = &op;
    return table;
  }();
  if (code < 0 || code >= static_cast<int>(byCode.size())) return nullptr;
  // A code within range that has no row gives null here too.
  return byCode[static_cast<std::size_t>(code)];
}

ExpressionTree Parse(const Token* tokens, int count) {
  ExpressionTree tree;
  if (tokens == nullptr || count <= 0) {
    tree.error = "no tokens";
    return tree;
  }
  Parser parser(tokens, count, tree);
  const int root = parser.Expression(0);
  if (root < 0) return tree;
  // For + a b c the expression ends after b, leaving 1 token over.
  if (parser.Next() != count) {
    tree.error = std::to_string(count - parser.Next()) + " token(s) after the expression";
    return tree;
  }
  tree.root = root;
  return tree;
}

}  // namespace zebexp
