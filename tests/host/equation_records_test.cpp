// What the host keeps of a model's equations for as long as its problem:
// - a real constant is kept once for the process and a token refers to it,
//   so constants that compare equal but differ in their bits must still
//   come back with their own bits, in one equation and from any model;
// - the set-up calls, which a built problem keeps in a narrower form, read
//   back as they came, and take more calls after the build.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/generic_problem.h"
#include "common/host_balance.h"
#include "quorlith/generic.h"
#include "zebexp/equations.h"
#include "zebexp/problem.h"

namespace equation_records_test {
namespace {

using zebexp::Token;

double FromBits(std::uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
std::uint64_t BitsOf(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

class EquationRecords : public qztest::HostBalancedTest {};

TEST_F(EquationRecords, RealConstantsKeepTheirOwnBits) {
  // Pairs that compare equal (the zeros) or never compare equal (the NaNs)
  // but are different constants, each written right after its twin, then
  // again after an integer and an operator between them.
  const std::vector<double> reals = {
      0.0,
      -0.0,
      FromBits(0x7FF8000000000001ull),  // a quiet NaN with a payload
      FromBits(0x7FF8000000000002ull),  // another payload
      FromBits(0xFFF8000000000000ull),  // the negative quiet NaN
      1.0,
      std::nextafter(1.0, 2.0),  // one bit above 1
      1.0,
  };
  QZ_GENERICMODEL first;
  QZ_GENERICMODEL second;
  for (QZ_GENERICMODEL* model : {&first, &second}) {
    model->ResetExpressions();
    int counter = 0;
    model->AddEquation("E", counter, 1);
    for (double r : reals) {
      model->AddTerm(r, 0);
      model->AddTerm(7, 0);
      model->AddOp(OpAdd, 0);
    }
  }
  for (const QZ_GENERICMODEL* model : {&first, &second}) {
    const QZ_EquationType& e = *zebexp::EquationRecord(*model).Equation(0);
    ASSERT_EQ(e.TokenCount(), static_cast<int>(3 * reals.size()));
    for (std::size_t i = 0; i < reals.size(); ++i) {
      SCOPED_TRACE(i);
      const Token real = e.TokenAt(static_cast<int>(3 * i));
      EXPECT_EQ(real.kind, Token::kReal);
      EXPECT_EQ(BitsOf(real.real), BitsOf(reals[i]));
      const Token integer = e.TokenAt(static_cast<int>(3 * i + 1));
      EXPECT_EQ(integer.kind, Token::kInteger);
      EXPECT_EQ(integer.code, 7);
      EXPECT_EQ(e.TokenAt(static_cast<int>(3 * i + 2)).code, OpAdd);
    }
  }
}

// Two variables and three equations over them: A - B in group `low`, then
// A and B alone in group `high`.
class TwoGroups : public QZ_GENERICMODEL {
 public:
  TwoGroups(int low, int high) : m_low(low), m_high(high) {
    A.AddProperty(this, "A", nullptr, 0, false);
    B.AddProperty(this, "B", nullptr, 0, false);
  }
  int SetUpEquations() override {
    QZ_ModelType::SetUpEquations();
    SetGroupLimits(m_low);
    AddNonZero(A);
    AddNonZero(B);
    SetGroupLimits(m_high);
    AddNonZero(A);
    AddNonZero(B);
    return SetLocalEqnCount(3);
  }
  int JacPattern(int*& rows, int*& cols, QZ_EquationType** equations) override {
    QZ_ModelType::JacPattern(rows, cols, equations);
    ResetExpressions();
    int counter = 0;
    AddEquation("E1", counter, m_low);
    AddOp(OpSubtract, 0);
    AddTerm(A, rows, cols, 0);
    AddTerm(B, rows, cols, 0);
    AddEquation("E2", counter, m_high);
    AddTerm(A, rows, cols, 1);
    AddEquation("E3", counter, m_high);
    AddTerm(B, rows, cols, 2);
    return counter;
  }
  QZ_REALVARIABLE A{true};
  QZ_REALVARIABLE B{true};

 private:
  int m_low;
  int m_high;
};

TEST_F(EquationRecords, SetUpCallsReadBackAfterTheBuildAndTakeMore) {
  // Group numbers that fit the narrow form and ones that do not.
  const struct {
    int low, high;
  } cases[] = {{1, 2}, {0, (1 << 28) - 1}, {3, 1 << 28}, {-1, 4}, {INT_MAX, INT_MIN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + " " + std::to_string(c.high));
    zebexp::Problem problem(qztest::GenericFlag);
    auto* model = new TwoGroups(c.low, c.high);
    ASSERT_TRUE(problem.Add("M", model));
    std::string why;
    ASSERT_TRUE(problem.Build(&why)) << why;
    const zebexp::EquationRecord record(*model);
    const auto expect = [&](int calls) {
      ASSERT_EQ(record.GroupsOpened(), calls == 4 ? 2 : 3);
      EXPECT_EQ(record.GroupOpened(0), c.low);
      EXPECT_EQ(record.GroupOpened(1), c.high);
      ASSERT_EQ(record.NonZeroCalls(), calls);
      const QZ_VarParam* variables[] = {&model->A, &model->B, &model->A, &model->B, &model->B};
      const int groups[] = {c.low, c.low, c.high, c.high, 7};
      for (int i = 0; i < calls; ++i) {
        EXPECT_EQ(record.NonZeroVariable(i), variables[i]) << i;
        EXPECT_EQ(record.NonZeroGroup(i), groups[i]) << i;
      }
      EXPECT_EQ(record.EquationCount(), 3);
      EXPECT_EQ(record.LocalEqnCount(), 3);
    };
    expect(4);
    // A call after the build joins the calls kept.
    model->SetGroupLimits(7);
    model->AddNonZero(model->B);
    expect(5);
    EXPECT_EQ(record.CurrentGroup(), 7);
  }
}

}  // namespace
}  // namespace equation_records_test
