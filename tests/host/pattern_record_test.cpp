// What the host keeps of a pattern when a model registers it again, as
// models do at every build: the same equations, tokens and columns, whatever
// the host kept from the pattern before, and nothing left when the model goes.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "quorlith/generic.h"
#include "zebexp/equations.h"
#include "zebexp/vars.h"

namespace pattern_record_test {
namespace {

using zebexp::Token;

// More variables than the host looks up without its index.
constexpr int kVariables = 40;

class PatternRecord : public qztest::HostBalancedTest {
 protected:
  PatternRecord() {
    for (int i = 0; i < kVariables; ++i) {
      names.push_back("V" + std::to_string(i));
      variables.push_back(std::make_unique<QZ_REALVARIABLE>(true));
    }
    for (int i = 0; i < kVariables; ++i)
      variables[static_cast<std::size_t>(i)]->AddProperty(&model, names[i].c_str(), nullptr, 0,
                                                          false);
  }

  QZ_VarParam& V(int i) { return *variables[static_cast<std::size_t>(i % kVariables)]; }
  // Each tenth equation (but the last) is written in two halves, the second
  // after the next equation is written whole.
  static bool Split(int k, int count) { return k % 10 == 0 && k + 1 < count; }
  // The operands' variables: V(k) and one partner; a split equation sums
  // eleven, more than the room an equation's first tokens get.
  static std::vector<int> Operands(int k, int count) {
    if (!Split(k, count)) return {k, (7 * k + 3) % kVariables};
    std::vector<int> all;
    for (int i = 0; i <= 10; ++i) all.push_back(k + i);
    return all;
  }
  // The tokens of equation k after its first operand.
  void Rest(int k, int count, int*& r, int*& c) {
    const std::vector<int> operands = Operands(k, count);
    for (std::size_t i = 1; i < operands.size(); ++i) model.AddTerm(V(operands[i]), r, c, k);
    if (Split(k, count)) model.AddOp(OpEndList, k);
  }

  // `count` equations "E<k>", group 1 + k % 3: V(k) + V(partner), or a sum
  // when split; a run-time block's condition comes between the first
  // operand of equation 5 and the rest. The entries' rows and columns go to
  // the vectors.
  void Register(int count, std::vector<int>& rows, std::vector<int>& cols) {
    rows.assign(12 * static_cast<std::size_t>(count), -2);
    cols.assign(rows.size(), -2);
    int* r = rows.data();
    int* c = cols.data();
    model.ResetExpressions();
    int counter = 0;
    std::vector<int> open;
    for (int k = 0; k < count; ++k) {
      model.AddEquation(("E" + std::to_string(k)).c_str(), counter, 1 + k % 3);
      model.AddOp(Split(k, count) ? OpSigma : OpAdd, k);
      model.AddTerm(V(k), r, c, k);
      if (k == 5) {
        model.AddConditional();
        model.AddCondExpress(k, "QZ_If1", 1);
        model.AddOp(OpGt, k);
        model.AddTerm(V(k), r, c, k);
        model.AddTerm(1, k);
        model.EndCondExpress(k);
        model.AddConditional();
      }
      if (Split(k, count)) {
        open.push_back(k);
        continue;
      }
      Rest(k, count, r, c);
      for (int e : open) Rest(e, count, r, c);
      open.clear();
    }
    rows.resize(static_cast<std::size_t>(r - rows.data()));
    cols.resize(static_cast<std::size_t>(c - cols.data()));
  }

  // The record read against the equations Register wrote, the entries'
  // rows and columns against the order of the calls.
  void Check(int count, const std::vector<int>& rows, const std::vector<int>& cols) {
    const zebexp::EquationRecord record(model);
    ASSERT_EQ(record.EquationCount(), count);
    for (int k = 0; k < count; ++k) {
      SCOPED_TRACE("equation " + std::to_string(k));
      const QZ_EquationType& e = *record.Equation(k);
      EXPECT_STREQ(e.Name(), ("E" + std::to_string(k)).c_str());
      EXPECT_EQ(e.Group(), 1 + k % 3);
      EXPECT_EQ(e.Index(), k);
      const std::vector<int> operands = Operands(k, count);
      const int n = static_cast<int>(operands.size());
      ASSERT_EQ(e.TokenCount(), Split(k, count) ? n + 2 : n + 1);
      EXPECT_EQ(e.TokenAt(0).kind, Token::kOperator);
      EXPECT_EQ(e.TokenAt(0).code, Split(k, count) ? OpSigma : OpAdd);
      for (int i = 0; i < n; ++i)
        EXPECT_EQ(e.TokenAt(1 + i).variable, &V(operands[static_cast<std::size_t>(i)])) << i;
      if (Split(k, count)) {
        EXPECT_EQ(e.TokenAt(n + 1).code, OpEndList);
      }
      EXPECT_EQ(e.EntryCount(), n);
    }
    ASSERT_EQ(record.ConditionCount(), count > 5 ? 1 : 0);
    if (count > 5) {
      ASSERT_EQ(record.ConditionTokenCount(0), 3);
      EXPECT_EQ(record.ConditionToken(0, 1).variable, &V(5));
      EXPECT_EQ(record.ConditionToken(0, 2).code, 1);
    }
    // The entries in the order written: each variable's column is its place
    // among the distinct variables named so far.
    std::vector<std::pair<int, const QZ_VarParam*>> entries;
    std::vector<int> open;
    for (int k = 0; k < count; ++k) {
      entries.push_back({k, &V(k)});  // the condition's operand is no entry
      if (Split(k, count)) {
        open.push_back(k);
        continue;
      }
      for (int e : open.empty() ? std::vector<int>{k} : std::vector<int>{k, open.front()}) {
        const std::vector<int> operands = Operands(e, count);
        for (std::size_t i = 1; i < operands.size(); ++i) entries.push_back({e, &V(operands[i])});
      }
      open.clear();
    }
    ASSERT_EQ(rows.size(), entries.size());
    ASSERT_EQ(cols.size(), entries.size());
    std::map<const QZ_VarParam*, int> columns;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const int next = static_cast<int>(columns.size());
      const int column = columns.emplace(entries[i].second, next).first->second;
      EXPECT_EQ(rows[i], entries[i].first) << "entry " << i;
      EXPECT_EQ(cols[i], column) << "entry " << i;
    }
    EXPECT_EQ(record.PatternEntryCount(), static_cast<int>(entries.size()));
    EXPECT_EQ(record.StrayCalls(), 0);
  }

  std::vector<std::string> names;
  QZ_GENERICMODEL model;
  std::vector<std::unique_ptr<QZ_REALVARIABLE>> variables;
};

// A pattern registered again, after a smaller one and after a larger one,
// reads back as if it were the first.
TEST_F(PatternRecord, APatternRegisteredAgainReadsBackAsTheFirst) {
  std::vector<int> rows, cols;
  for (int count : {kVariables, kVariables, 12, kVariables, 3}) {
    SCOPED_TRACE(count);
    Register(count, rows, cols);
    Check(count, rows, cols);
  }
}

// The names come back as the model gives them, also where they differ
// from the last pattern's at the same place.
TEST_F(PatternRecord, NamesFollowTheModelNotTheLastPattern) {
  int* none = nullptr;
  for (const char* prefix : {"A", "B", "A"}) {
    model.ResetExpressions();
    int counter = 0;
    for (int k = 0; k < 3; ++k) {
      model.AddEquation((prefix + std::to_string(k)).c_str(), counter, 1);
      model.AddTerm(V(k), none, none, k);
    }
    model.AddEquation(static_cast<const char*>(nullptr), counter, 1);
    const zebexp::EquationRecord record(model);
    ASSERT_EQ(record.EquationCount(), 4);
    for (int k = 0; k < 3; ++k)
      EXPECT_STREQ(record.Equation(k)->Name(), (prefix + std::to_string(k)).c_str());
    EXPECT_STREQ(record.Equation(3)->Name(), "");
  }
}

// Every kind of token reads back as written: the extreme integers, a real
// down to its sign and last bit, and two sets with the same text but a
// different member count.
TEST_F(PatternRecord, EveryKindOfTokenReadsBackAsWritten) {
  int* none = nullptr;
  QZ_StrSetValue oneMember("A,B\"");    // {"A,B"}
  QZ_StrSetValue twoMembers("A\"B\"");  // {"A", "B"}
  struct Case {
    Token::Kind kind;
    int code;
    double real;
    const char* text;
    QZ_VarParam* variable;
  };
  const std::vector<Case> cases = {
      {Token::kOperator, OpAdd, 0.0, "", nullptr},  {Token::kInteger, INT_MIN, 0.0, "", nullptr},
      {Token::kInteger, INT_MAX, 0.0, "", nullptr}, {Token::kReal, 0, -0.0, "", nullptr},
      {Token::kReal, 0, 4.9e-324, "", nullptr},     {Token::kReal, 0, -1.0 / 3.0, "", nullptr},
      {Token::kText, 0, 0.0, "some text", nullptr}, {Token::kSpec, QZ_SPEC_FIXED, 0.0, "", nullptr},
      {Token::kSet, 1, 0.0, "A,B", nullptr},        {Token::kSet, 2, 0.0, "A,B", nullptr},
      {Token::kVariable, 0, 0.0, "", &V(3)},
  };
  for (int round = 0; round < 2; ++round) {
    model.ResetExpressions();
    int counter = 0;
    model.AddEquation("E", counter, 1);
    for (const Case& c : cases) {
      switch (c.kind) {
        case Token::kOperator:
          model.AddOp(static_cast<EOp>(c.code), 0);
          break;
        case Token::kInteger:
          model.AddTerm(c.code, 0);
          break;
        case Token::kReal:
          model.AddTerm(c.real, 0);
          break;
        case Token::kText:
          model.AddTerm(c.text, 0);
          break;
        case Token::kSpec:
          model.AddTerm(static_cast<QZ_SpecType>(c.code), 0);
          break;
        case Token::kSet:
          model.AddTerm(c.code == 1 ? oneMember : twoMembers, 0);
          break;
        default:
          model.AddTerm(*c.variable, none, none, 0);
          break;
      }
    }
    const QZ_EquationType& e = *zebexp::EquationRecord(model).Equation(0);
    ASSERT_EQ(e.TokenCount(), static_cast<int>(cases.size()));
    EXPECT_EQ(e.EntryCount(), 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(i);
      const Token t = e.TokenAt(static_cast<int>(i));
      EXPECT_EQ(t.kind, cases[i].kind);
      EXPECT_EQ(t.code, cases[i].code);
      EXPECT_EQ(std::memcmp(&t.real, &cases[i].real, sizeof t.real), 0) << t.real;
      EXPECT_STREQ(t.text, cases[i].text);
      EXPECT_EQ(t.variable, cases[i].variable);
    }
  }
}

}  // namespace
}  // namespace pattern_record_test
