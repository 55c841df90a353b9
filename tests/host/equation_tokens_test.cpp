// The tokens a built problem keeps of each equation: a record trimmed for
// the long run keeps a list in four bytes a token when every token fits
// (codes of 28 bits, addresses the host can reach in steps of eight bytes)
// and in eight bytes otherwise. Either way the tokens read back exactly as
// the model wrote them, also when the model writes more after the build
// and when a record is trimmed again without registering anew.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/generic_problem.h"
#include "common/host_balance.h"
#include "quorlith/generic.h"
#include "zebexp/equations.h"
#include "zebexp/problem.h"

namespace equation_tokens_test {
namespace {

using zebexp::Token;

// One token as a test writes it and expects it back.
struct Written {
  Token::Kind kind;
  int code = 0;
  double real = 0.0;
  const char* text = "";
};
Written Op(int code) { return {Token::kOperator, code}; }
Written Int(int value) { return {Token::kInteger, value}; }
Written Real(double value) { return {Token::kReal, 0, value}; }
Written Text(const char* text) { return {Token::kText, 0, 0.0, text}; }
Written Spec(int code) { return {Token::kSpec, code}; }
Written Var() { return {Token::kVariable}; }  // the model's variable A

std::uint64_t BitsOf(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// A model of one variable whose equations are given as token lists, each in
// group 1. It registers them at its first pattern only, unless told to
// register at every pattern.
class Listed : public QZ_GENERICMODEL {
 public:
  Listed(std::vector<std::vector<Written>> equations, bool everyPattern)
      : m_equations(std::move(equations)), m_everyPattern(everyPattern) {
    A.AddProperty(this, "A", nullptr, 0, false);
  }
  int SetUpEquations() override {
    QZ_ModelType::SetUpEquations();
    SetGroupLimits(1);
    for (const auto& e : m_equations)
      for (const Written& w : e)
        if (w.kind == Token::kVariable) AddNonZero(A);
    return SetLocalEqnCount(static_cast<int>(m_equations.size()));
  }
  int JacPattern(int*& rows, int*& cols, QZ_EquationType** equations) override {
    QZ_ModelType::JacPattern(rows, cols, equations);
    if (m_registered && !m_everyPattern) return static_cast<int>(m_equations.size());
    ResetExpressions();
    int counter = 0;
    for (const auto& e : m_equations) {
      AddEquation(("E" + std::to_string(counter)).c_str(), counter, 1);
      for (const Written& w : e) Write(w, counter - 1, rows, cols);
    }
    m_registered = true;
    return counter;
  }
  void Write(const Written& w, int index, int*& rows, int*& cols) {
    switch (w.kind) {
      case Token::kOperator:
        AddOp(static_cast<EOp>(w.code), index);
        break;
      case Token::kInteger:
        AddTerm(w.code, index);
        break;
      case Token::kReal:
        AddTerm(w.real, index);
        break;
      case Token::kText:
        AddTerm(w.text, index);
        break;
      case Token::kSpec:
        AddTerm(static_cast<QZ_SpecType>(w.code), index);
        break;
      case Token::kVariable:
        AddTerm(A, rows, cols, index);
        break;
      default:
        FAIL() << "kind " << w.kind << " not written by this model";
    }
  }
  // Every equation's tokens as written.
  void Expect(const std::vector<std::vector<Written>>& equations) const {
    const zebexp::EquationRecord record(*this);
    ASSERT_EQ(record.EquationCount(), static_cast<int>(equations.size()));
    for (std::size_t e = 0; e < equations.size(); ++e) {
      const QZ_EquationType& equation = *record.Equation(static_cast<int>(e));
      ASSERT_EQ(equation.TokenCount(), static_cast<int>(equations[e].size())) << "equation " << e;
      for (std::size_t t = 0; t < equations[e].size(); ++t) {
        SCOPED_TRACE("equation " + std::to_string(e) + " token " + std::to_string(t));
        const Written& w = equations[e][t];
        const Token got = equation.TokenAt(static_cast<int>(t));
        ASSERT_EQ(got.kind, w.kind);
        switch (w.kind) {
          case Token::kReal:
            EXPECT_EQ(BitsOf(got.real), BitsOf(w.real));
            break;
          case Token::kText:
            EXPECT_STREQ(got.text, w.text);
            break;
          case Token::kVariable:
            EXPECT_EQ(got.variable, &A);
            break;
          default:
            EXPECT_EQ(got.code, w.code);
            break;
        }
      }
    }
  }
  const std::vector<std::vector<Written>>& Equations() const { return m_equations; }

  QZ_REALVARIABLE A{true};

 private:
  std::vector<std::vector<Written>> m_equations;
  bool m_everyPattern;
  bool m_registered = false;
};

// Lists that fit the four-byte form beside lists that do not: codes at the
// edges of 28 signed bits and beyond them, a text (its address need not be
// a multiple of eight), negative zero and a real of every bit.
std::vector<std::vector<Written>> Mixed() {
  return {
      {Op(OpSubtract), Var(), Real(0.5)},
      {Op(OpAdd), Int((1 << 27) - 1), Int(-(1 << 27))},
      {Op(OpAdd), Int(1 << 27), Var()},
      {Op(OpSubtract), Int(INT32_MIN), Int(INT32_MAX)},
      {Op(OpSubtract), Var(), Real(-0.0)},
      {Op(OpSubtract), Spec(QZ_SPEC_FIXED), Text("phase")},
      {Op(OpMultiply), Var(), Real(1.0 / 3.0)},
  };
}

class EquationTokens : public qztest::HostBalancedTest {};

TEST_F(EquationTokens, TokensReadBackAfterTheBuild) {
  for (const bool everyPattern : {true, false}) {
    SCOPED_TRACE(everyPattern ? "registered at every pattern" : "registered once");
    zebexp::Problem problem(qztest::GenericFlag);
    auto* model = new Listed(Mixed(), everyPattern);
    ASSERT_TRUE(problem.Add("M", model));
    std::string why;
    ASSERT_TRUE(problem.Build(&why)) << why;
    model->Expect(Mixed());
    // Built again: the record is trimmed again, its lists kept (registered
    // once) or made anew.
    problem.Fix("M.A", 2.0);
    ASSERT_TRUE(problem.Build(&why)) << why;
    model->Expect(Mixed());
  }
}

TEST_F(EquationTokens, TokensWrittenAfterTheBuildJoinTheKeptOnes) {
  zebexp::Problem problem(qztest::GenericFlag);
  auto* model = new Listed(Mixed(), true);
  ASSERT_TRUE(problem.Add("M", model));
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  // More tokens for two kept equations, one of each form, and an equation
  // of its own.
  std::vector<std::vector<Written>> expected = Mixed();
  int* noRows = nullptr;
  int* noCols = nullptr;
  for (const int e : {0, 3}) {
    for (const Written& w : {Var(), Int(-5), Op(OpAdd)}) {
      model->Write(w, e, noRows, noCols);
      expected[static_cast<std::size_t>(e)].push_back(w);
    }
  }
  int counter = static_cast<int>(expected.size());
  model->AddEquation("Late", counter, 1);
  expected.push_back({Real(2.5), Var()});
  for (const Written& w : expected.back()) model->Write(w, counter - 1, noRows, noCols);
  model->Expect(expected);
}

// Variables() lists every real variable of the member trees, holders
// first, in the order of the trees, however many and however kept.
TEST_F(EquationTokens, VariablesListedInTheOrderOfTheTrees) {
  for (const int count : {1, 3, 40}) {
    SCOPED_TRACE(count);
    zebexp::Problem problem(qztest::GenericFlag);
    std::vector<const QZ_Variable*> expected;
    for (int i = 0; i < count; ++i) {
      auto* model = new Listed({{Op(OpSubtract), Var(), Real(1.0)}}, true);
      ASSERT_TRUE(problem.Add(("M" + std::to_string(i)).c_str(), model));
      expected.push_back(&model->A);
    }
    EXPECT_TRUE(problem.Variables().empty());  // not built yet
    std::string why;
    ASSERT_TRUE(problem.Build(&why)) << why;
    const zebexp::VariableList& variables = problem.Variables();
    ASSERT_EQ(variables.size(), expected.size());
    std::vector<const QZ_Variable*> listed;
    for (QZ_Variable* v : variables) listed.push_back(v);
    EXPECT_EQ(listed, expected);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(variables[i], expected[i]) << i;
  }
}

}  // namespace
}  // namespace equation_tokens_test
