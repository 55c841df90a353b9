/*
 * Compiles a prefix token sequence into a flat array of nodes and evaluates it at the variables'
 * current values, with partial derivatives on request. Compile parses the tokens and appends the
 * program to a store, the runner's Value computes it, and Partials then walks the same nodes from
 * the root down, reading the node values in m_values, so Value has to run first. Equations and
 * conditions share this path. ActiveEquations evaluates the conditions to decide which branch of
 * each block supplies its equations. The simulation time is one value for the whole process, not
 * one per model.
 */
#include "zebexp/evaluate.h"

#include <cmath>
#include <limits>

#include "branch_slots.h"
#include "equation_state.h"
#include "expression_tree.h"
#include "program.h"
#include "zebexp/vars.h"

namespace zebexp {

namespace {

double g_time = 0.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// --- programs ----------------------------------------------------------------------------

namespace detail {

double CurrentTime() { return g_time; }

// Types not listed count as sets. An empty value counts as a number, and NumberOf reads it as 0.
OperandKind KindOf(const YWValue& value) {
  switch (value.ValueType()) {
    case YWValue::kEmpty:
    case YWValue::kLogical:
    case YWValue::kInteger:
    case YWValue::kReal:
    case YWValue::kSpec:
      return OperandKind::kNumber;
    case YWValue::kText:
      return OperandKind::kText;
    default:
      break;
  }
  return OperandKind::kSet;
}

// A text reads as 0, while a set reads as NaN, which then carries through ordinary arithmetic.
double NumberOf(const YWValue& value) {
  switch (value.ValueType()) {
    case YWValue::kReal:
      return value.Real();
    case YWValue::kInteger:
      return static_cast<double>(value.Integer());
    case YWValue::kLogical:
      return value.Logical() ? 1.0 : 0.0;
    case YWValue::kSpec:
      return static_cast<double>(value.Spec());
    case YWValue::kText:
    case YWValue::kEmpty:
      return 0.0;
    default:
      break;
  }
  return kNaN;  // a set
}

// Appends to store and operands, so several programs can share them, and returns the index of the
// program's root in store.nodes, or -1 with the reason in error, which may be null. Operand
// arguments count from this program's first operand, whereas number and text arguments index the
// whole store.
int Compile(const Token* tokens, int count, ProgramStore& store,
            std::vector<QZ_VarParam*>& operands, std::string* error) {
  const ExpressionTree tree = Parse(tokens, count);
  if (!tree.ok()) {
    if (error != nullptr) *error = tree.error;
    return -1;
  }
  // A subtree is never larger than its tree, so this also keeps each node's size within 24 bits.
  constexpr std::size_t kMaxNodes = (1u << 24) - 1;
  if (tree.nodes.size() > kMaxNodes) {
    if (error != nullptr) *error = "expression too large";
    return -1;
  }
  // The parser numbers its nodes in prefix order: a node's subtree is the
  // node and the subtrees of its children.
  std::vector<std::uint32_t> size(tree.nodes.size(), 1);
  // Backwards, because children have higher indexes than their parent and their sizes must be
  // final before they are added. The prefix form + a * b c gets the sizes 5, 1, 3, 1, 1.
  for (std::size_t i = tree.nodes.size(); i-- > 0;)
    for (int child : tree.nodes[i].children) size[i] += size[static_cast<std::size_t>(child)];

  const std::size_t first = store.nodes.size();
  const std::size_t firstOperand = operands.size();
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    const Token& t = tokens[tree.nodes[i].token];
    ProgramNode node{};
    node.size = size[i];
    auto number = [&](double x) {
      node.op = kLeafNumber;
      node.arg = static_cast<std::int32_t>(store.numbers.size());
      store.numbers.push_back(x);
    };
    switch (t.kind) {
      case Token::kOperator:
        node.op = static_cast<std::uint32_t>(t.code);
        break;
      case Token::kInteger:
      case Token::kIntegerIndex:
      case Token::kSpec:
        number(t.code);
        break;
      case Token::kReal:
        number(t.real);
        break;
      case Token::kSet:
        number(kNaN);
        break;
      case Token::kText:
      case Token::kTextIndex:
        node.op = kLeafText;
        node.arg = static_cast<std::int32_t>(store.texts.size());
        store.texts.push_back(t.text != nullptr ? t.text : "");
        break;
      case Token::kVariable: {
        // A token without a variable still compiles, as the number NaN.
        if (t.variable == nullptr) {
          number(kNaN);
          break;
        }
        // The search covers this program's operands only. In x * x both leaves get the same index,
        // so their partials add up in one slot.
        std::size_t k = firstOperand;
        while (k < operands.size() && operands[k] != t.variable) ++k;
        if (k == operands.size()) operands.push_back(t.variable);
        // The kind is fixed here from the value held at compile time; a variable that later
        // changes between number and text needs a new compile.
        node.op = KindOf(t.variable->CurrentValue()) == OperandKind::kText ? kLeafTextOperand
                                                                           : kLeafOperand;
        node.arg = static_cast<std::int32_t>(k - firstOperand);
        break;
      }
    }
    store.nodes.push_back(node);
  }
  // Only a text leaf at the root is refused, since it has no numeric result; texts further down
  // are left to their operators. Nodes and operands are cut back to their length on entry.
  const ProgramNode& root = store.nodes[first];
  if (root.op == kLeafText || root.op == kLeafTextOperand) {
    store.nodes.resize(first);
    operands.resize(firstOperand);
    if (error != nullptr) *error = "the expression is a text";
    return -1;
  }
  return static_cast<int>(first);
}

// Returns the index of the child with the largest or smallest value. On a tie the earlier child
// stays: for 4, 7, 7 and largest, the second is chosen. The node needs at least one child, as the
// search starts from node + 1.
int ProgramRunner::Chosen(const ProgramNode* n, const double* v, int node, bool largest) {
  const int end = node + static_cast<int>(n[node].size);
  int best = node + 1;
  for (int c = Next(n, best); c < end; c = Next(n, c)) {
    const double a = v[best], b = v[c];
    if (!(largest ? a >= b : a <= b)) best = c;
  }
  return best;
}

// Gives each factor s times the product of the other factors without dividing, so a zero factor
// does no harm: 2, 0, 5 with s = 1 give the shares 0, 10, 0.
void ProgramRunner::ProductShares(const ProgramNode* n, const double* v, int a, int end, double s,
                                  double* d) {
  // The product of the others, from the products before and after.
  m_children.clear();
  for (int c = a; c < end; c = Next(n, c)) m_children.push_back(c);
  const std::size_t k = m_children.size();
  // m_after[j] is the product of the factors from j on. The extra last entry of 1 serves the last
  // factor, which has none after it.
  m_after.assign(k + 1, 1.0);
  for (std::size_t j = k; j-- > 0;) m_after[j] = m_after[j + 1] * v[m_children[j]];
  double before = 1.0;
  for (std::size_t j = 0; j < k; ++j) {
    d[m_children[j]] = s * before * m_after[j + 1];
    before *= v[m_children[j]];
  }
}

// Reverse differentiation: d[i] is the derivative of the root with respect to node i. Parents
// precede their children in prefix order, so one forward pass has each share ready before it is
// handed down. Results are added to partials, so the caller must zero both arrays first.
void ProgramRunner::Partials(const ProgramStore& store, int root, int count, double* partials,
                             unsigned char* reached) {
  const ProgramNode* n = store.nodes.data() + root;
  const double* v = m_values.data();
  if (m_shares.size() < static_cast<std::size_t>(count)) m_shares.resize(count);
  double* d = m_shares.data();
  std::fill(d, d + count, 0.0);
  d[0] = 1.0;
  for (int i = 0; i < count; ++i) {
    const double s = d[i];
    // With a zero share nothing is passed down, the subtree keeps its zeros, and operands below
    // are not marked as reached from here.
    if (s == 0.0) continue;
    const ProgramNode& node = n[i];
    const int a = i + 1;
    const int end = i + static_cast<int>(node.size);
    // b is the second child, or equals end when the node has fewer than two.
    const int b = a < end ? Next(n, a) : end;
    switch (node.op) {
      case kLeafOperand:
      case kLeafTextOperand:
        partials[node.arg] += s;
        if (reached != nullptr) reached[node.arg] = 1;
        break;
// Each row's SHARES is the body of a lambda called on the spot. It captures by reference, so it
// can use s, a, b, end, v and d by these names; renaming them here breaks the table.
#define ZEBEXP_OPERATOR(NAME, CODE, ARITY, SPELLING, FORM, PRECEDENCE, PIECES, VALUE, SHARES) \
  case NAME:                                                                                  \
    [&] SHARES();                                                                             \
    break;
#include "zebexp/operators.def"
      default:
        break;  // numbers and texts: flat
    }
  }
}

}  // namespace detail

// --- the public evaluator --------------------------------------------------------------------

namespace {

// Operands read from the variables themselves.
struct LiveOperands {
  // A reference, so the vector must outlive the evaluation. Its order is the one Compile gave the
  // operands.
  const std::vector<QZ_VarParam*>& variables;
  double Number(int k) const {
    return detail::NumberOf(variables[static_cast<std::size_t>(k)]->CurrentValue());
  }
  const char* Text(int k) const {
    return variables[static_cast<std::size_t>(k)]->CurrentValue().String();
  }
};

// Puts each equation in force into its slot, descending only into the chosen branch of a block. A
// negative slot means the equation is skipped. Slots passed over while the vector grows stay null.
void Activate(const ModelEquations& st, const QZ_ModelType& model,
              const std::vector<PatternItem>& items, const std::vector<int>& slotOf,
              std::vector<const QZ_EquationType*>& active) {
  for (const PatternItem& item : items) {
    if (item.kind == PatternItem::kEquation) {
      const int slot = slotOf[static_cast<std::size_t>(item.position)];
      if (slot < 0) continue;
      if (static_cast<std::size_t>(slot) >= active.size()) active.resize(slot + 1, nullptr);
      active[static_cast<std::size_t>(slot)] =
          st.equations[static_cast<std::size_t>(item.position)];
    } else if (item.kind == PatternItem::kBlock) {
      // The condition is evaluated now, at current values; one that fails to evaluate or gives NaN
      // selects the otherwise branch.
      Activate(st, model, ConditionHolds(model, item.position) ? item.then : item.otherwise, slotOf,
               active);
    }
  }
}

}  // namespace

Evaluation Evaluate(const Token* tokens, int count, bool withPartials) {
  Evaluation result;
  detail::ProgramStore store;
  std::vector<QZ_VarParam*> variables;
  const int root = detail::Compile(tokens, count, store, variables, &result.error);
  if (root < 0) {
    result.value = kNaN;
    return result;
  }
  const int nodes = static_cast<int>(store.nodes.size());
  detail::ProgramRunner runner;
  result.ok = true;
  result.value = runner.Value(store, root, nodes, LiveOperands{variables});
  if (withPartials) {
    std::vector<double> partials(variables.size(), 0.0);
    std::vector<unsigned char> reached(variables.size(), 0);
    runner.Partials(store, root, nodes, partials.data(), reached.data());
    // The reached flag, not the value, decides: in x - x the shares 1 and -1 cancel, yet x is
    // still listed with partial 0.
    for (std::size_t k = 0; k < variables.size(); ++k)
      if (reached[k]) result.partials.push_back({variables[k], partials[k]});
  }
  return result;
}

Evaluation Evaluate(const QZ_EquationType& equation, bool withPartials) {
  if (equation.ProcedureExpression() != nullptr) {
    Evaluation result;
    result.value = kNaN;
    result.error = "a procedure equation: its adapter computes the residual";
    return result;
  }
  const std::vector<Token> tokens = ModelEquations::Body(equation).tokens.Expand();
  return Evaluate(tokens.data(), static_cast<int>(tokens.size()), withPartials);
}

bool ConditionHolds(const QZ_ModelType& model, int condition) {
  const ModelEquations* st = StateOf(model);
  if (st == nullptr || condition < 0 ||
      static_cast<std::size_t>(condition) >= st->conditions.size())
    return false;
  const std::vector<Token> tokens =
      st->conditions[static_cast<std::size_t>(condition)].tokens.Expand();
  const Evaluation e = Evaluate(tokens.data(), static_cast<int>(tokens.size()));
  // NaN compares unequal to 0, so without the explicit test it would count as true.
  return e.ok && e.value != 0.0 && !std::isnan(e.value);
}

// The index in the result is the slot number, and an entry may be null. The choice of branches
// holds only for the variable values at the time of the call.
std::vector<const QZ_EquationType*> ActiveEquations(const QZ_ModelType& model) {
  std::vector<const QZ_EquationType*> active;
  const ModelEquations* st = StateOf(model);
  if (st == nullptr) return active;
  const PatternLayout layout = LayOut(*st);
  Activate(*st, model, layout.items, SlotsOf(*st, layout.items), active);
  return active;
}

void SetSimulationTime(double time) { g_time = time; }
double SimulationTime() { return g_time; }

}  // namespace zebexp
