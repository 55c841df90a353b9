#include "zebexp/evaluate.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "equation_state.h"
#include "expression_tree.h"
#include "zebexp/vars.h"

namespace zebexp {

namespace {

double g_time = 0.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A node's value: a number, or a text (text not null).
struct Value {
  double x = 0.0;
  const char* text = nullptr;
};

Value OperandOf(const QZ_VarParam& v) {
  const YWValue& value = v.CurrentValue();
  switch (value.ValueType()) {
    case YWValue::kReal: return {value.Real()};
    case YWValue::kInteger: return {static_cast<double>(value.Integer())};
    case YWValue::kLogical: return {value.Logical() ? 1.0 : 0.0};
    case YWValue::kSpec: return {static_cast<double>(value.Spec())};
    case YWValue::kText: return {0.0, value.String()};
    case YWValue::kEmpty: return {0.0};
  }
  return {kNaN};  // a set
}

double Truth(bool b) { return b ? 1.0 : 0.0; }

class Evaluator {
 public:
  Evaluator(const Token* tokens, const ExpressionTree& tree)
      : m_tokens(tokens), m_tree(tree), m_values(tree.nodes.size()) {}

  Value Run() { return Eval(m_tree.root); }

  // Adds d(root)/d(node) * adjoint to the partials of the variables below.
  void Back(int node, double adjoint, std::vector<Partial>& partials,
            std::unordered_map<QZ_VarParam*, std::size_t>& at) const {
    if (adjoint == 0.0) return;
    const ExpressionTree::Node& n = m_tree.nodes[static_cast<std::size_t>(node)];
    const Token& t = m_tokens[n.token];
    if (t.kind == Token::kVariable) {
      const auto found = at.find(t.variable);
      if (found == at.end()) {
        at.emplace(t.variable, partials.size());
        partials.push_back({t.variable, adjoint});
      } else {
        partials[found->second].derivative += adjoint;
      }
      return;
    }
    if (t.kind != Token::kOperator) return;
    const std::vector<int>& c = n.children;
    auto x = [&](std::size_t i) { return V(c[i]).x; };
    switch (t.code) {
      case OpUnaryPlus: Back(c[0], adjoint, partials, at); break;
      case OpNegate: Back(c[0], -adjoint, partials, at); break;
      case OpAdd:
        Back(c[0], adjoint, partials, at);
        Back(c[1], adjoint, partials, at);
        break;
      case OpSubtract:
        Back(c[0], adjoint, partials, at);
        Back(c[1], -adjoint, partials, at);
        break;
      case OpMultiply:
        Back(c[0], adjoint * x(1), partials, at);
        Back(c[1], adjoint * x(0), partials, at);
        break;
      case OpDivide:
        Back(c[0], adjoint / x(1), partials, at);
        Back(c[1], -adjoint * x(0) / (x(1) * x(1)), partials, at);
        break;
      case OpPower: {
        const double a = x(0), b = x(1);
        Back(c[0], adjoint * b * std::pow(a, b - 1.0), partials, at);
        Back(c[1], a > 0.0 ? adjoint * std::pow(a, b) * std::log(a) : 0.0, partials, at);
        break;
      }
      case OpSqrt: Back(c[0], adjoint * 0.5 / std::sqrt(x(0)), partials, at); break;
      case OpExp: Back(c[0], adjoint * std::exp(x(0)), partials, at); break;
      case OpLn: Back(c[0], adjoint / x(0), partials, at); break;
      case OpAbs:
        Back(c[0], adjoint * (x(0) > 0.0 ? 1.0 : x(0) < 0.0 ? -1.0 : 0.0), partials, at);
        break;
      case OpSquare: Back(c[0], adjoint * 2.0 * x(0), partials, at); break;
      case OpMax: Back(c[x(0) >= x(1) ? 0 : 1], adjoint, partials, at); break;
      case OpMin: Back(c[x(0) <= x(1) ? 0 : 1], adjoint, partials, at); break;
      case OpDelay: Back(c[0], adjoint, partials, at); break;
      case OpSigma:
        for (int child : c) Back(child, adjoint, partials, at);
        break;
      case OpProduct: {
        // The product of the others, from the products before and after.
        std::vector<double> after(c.size() + 1, 1.0);
        for (std::size_t i = c.size(); i-- > 0;) after[i] = after[i + 1] * x(i);
        double before = 1.0;
        for (std::size_t i = 0; i < c.size(); ++i) {
          Back(c[i], adjoint * before * after[i + 1], partials, at);
          before *= x(i);
        }
        break;
      }
      case OpMaxList:
      case OpMinList:
        if (!c.empty()) Back(c[Chosen(c, t.code == OpMaxList)], adjoint, partials, at);
        break;
      default: break;  // int, code 17, comparisons, logic, time: flat
    }
  }

 private:
  const Value& V(int node) const { return m_values[static_cast<std::size_t>(node)]; }

  // The list element a list maximum or minimum takes: the first that no
  // later one beats, as MaxOfTwo and MinOfTwo choose.
  std::size_t Chosen(const std::vector<int>& c, bool largest) const {
    std::size_t best = 0;
    for (std::size_t i = 1; i < c.size(); ++i) {
      const double a = V(c[best]).x, b = V(c[i]).x;
      if (!(largest ? a >= b : a <= b)) best = i;
    }
    return best;
  }

  Value Eval(int node) {
    const ExpressionTree::Node& n = m_tree.nodes[static_cast<std::size_t>(node)];
    const Token& t = m_tokens[n.token];
    Value result;
    switch (t.kind) {
      case Token::kOperator: result = Operator(t.code, n.children); break;
      case Token::kInteger:
      case Token::kIntegerIndex:
      case Token::kSpec: result.x = t.code; break;
      case Token::kReal: result.x = t.real; break;
      case Token::kText:
      case Token::kTextIndex: result.text = t.text ? t.text : ""; break;
      case Token::kSet: result.x = kNaN; break;
      case Token::kVariable:
        result = t.variable != nullptr ? OperandOf(*t.variable) : Value{kNaN};
        break;
    }
    m_values[static_cast<std::size_t>(node)] = result;
    return result;
  }

  Value Operator(int code, const std::vector<int>& c) {
    std::vector<Value> v;
    v.reserve(c.size());
    for (int child : c) v.push_back(Eval(child));
    auto num = [&](std::size_t i) { return v[i].text ? kNaN : v[i].x; };
    auto same = [&]() -> double {
      if (v[0].text && v[1].text) return YWValue::CompareCI(v[0].text, v[1].text) == 0;
      if (v[0].text || v[1].text) return 0.0;
      return v[0].x == v[1].x;
    };
    switch (code) {
      case OpUnaryPlus: return {num(0)};
      case OpNegate: return {-num(0)};
      case OpAnd: return {Truth(num(0) != 0.0 && num(1) != 0.0)};
      case OpOr: return {Truth(num(0) != 0.0 || num(1) != 0.0)};
      case OpEq: return {same()};
      case OpNe: return {1.0 - same()};
      case OpGt: return {Truth(num(0) > num(1))};
      case OpLt: return {Truth(num(0) < num(1))};
      case OpGe: return {Truth(num(0) >= num(1))};
      case OpLe: return {Truth(num(0) <= num(1))};
      case OpCode17: return {std::round(num(0))};
      case OpInt: return {std::trunc(num(0))};
      case OpAdd: return {num(0) + num(1)};
      case OpSubtract: return {num(0) - num(1)};
      case OpMultiply: return {num(0) * num(1)};
      case OpDivide: return {num(0) / num(1)};
      case OpPower: return {std::pow(num(0), num(1))};
      case OpSqrt: return {std::sqrt(num(0))};
      case OpExp: return {std::exp(num(0))};
      case OpLn: return {std::log(num(0))};
      case OpAbs: return {std::fabs(num(0))};
      case OpSquare: return {num(0) * num(0)};
      case OpSigma: {
        double sum = 0.0;
        for (std::size_t i = 0; i < v.size(); ++i) sum += num(i);
        return {sum};
      }
      case OpProduct: {
        double product = 1.0;
        for (std::size_t i = 0; i < v.size(); ++i) product *= num(i);
        return {product};
      }
      case OpMaxList:
      case OpMinList:
        if (v.empty()) return {kNaN};
        for (std::size_t i = 0; i < v.size(); ++i)
          if (v[i].text) return {kNaN};
        return {v[Chosen(c, code == OpMaxList)].x};
      case OpTime: return {g_time};
      case OpDelay: return {num(0)};
      case OpMax: return {num(0) >= num(1) ? num(0) : num(1)};
      case OpMin: return {num(0) <= num(1) ? num(0) : num(1)};
    }
    return {kNaN};
  }

  const Token* m_tokens;
  const ExpressionTree& m_tree;
  std::vector<Value> m_values;
};

std::vector<Token> TokensOf(const QZ_EquationType& e) {
  std::vector<Token> tokens;
  for (int i = 0, n = e.TokenCount(); i < n; ++i) tokens.push_back(e.TokenAt(i));
  return tokens;
}

void Activate(const ModelEquations& st, const QZ_ModelType& model,
              const std::vector<PatternItem>& items,
              std::vector<const QZ_EquationType*>& active) {
  for (const PatternItem& item : items) {
    if (item.kind == PatternItem::kEquation) {
      const QZ_EquationType* e = st.equations[static_cast<std::size_t>(item.position)];
      const int index = e->Index();
      if (index < 0) continue;
      if (static_cast<std::size_t>(index) >= active.size()) active.resize(index + 1, nullptr);
      active[static_cast<std::size_t>(index)] = e;
    } else if (item.kind == PatternItem::kBlock) {
      Activate(st, model, ConditionHolds(model, item.position) ? item.then : item.otherwise,
               active);
    }
  }
}

}  // namespace

Evaluation Evaluate(const Token* tokens, int count, bool withPartials) {
  Evaluation result;
  const ExpressionTree tree = Parse(tokens, count);
  if (!tree.ok()) {
    result.error = tree.error;
    result.value = kNaN;
    return result;
  }
  Evaluator evaluator(tokens, tree);
  const Value value = evaluator.Run();
  if (value.text != nullptr) {
    result.error = "the expression is a text";
    result.value = kNaN;
    return result;
  }
  result.ok = true;
  result.value = value.x;
  if (withPartials) {
    std::unordered_map<QZ_VarParam*, std::size_t> at;
    evaluator.Back(tree.root, 1.0, result.partials, at);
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
  const std::vector<Token> tokens = TokensOf(equation);
  return Evaluate(tokens.data(), static_cast<int>(tokens.size()), withPartials);
}

bool ConditionHolds(const QZ_ModelType& model, int condition) {
  EquationRecord record(model);
  std::vector<Token> tokens;
  for (int t = 0, n = record.ConditionTokenCount(condition); t < n; ++t)
    tokens.push_back(record.ConditionToken(condition, t));
  const Evaluation e = Evaluate(tokens.data(), static_cast<int>(tokens.size()));
  return e.ok && e.value != 0.0 && !std::isnan(e.value);
}

std::vector<const QZ_EquationType*> ActiveEquations(const QZ_ModelType& model) {
  std::vector<const QZ_EquationType*> active;
  const ModelEquations* st = StateOf(model);
  if (st == nullptr) return active;
  Activate(*st, model, LayOut(*st).items, active);
  return active;
}

void SetSimulationTime(double time) { g_time = time; }
double SimulationTime() { return g_time; }

}  // namespace zebexp
