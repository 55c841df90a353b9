// What the host keeps of a model's tokens: a real constant is kept once for
// the process and a token refers to it, so constants that compare equal but
// differ in their bits must still come back with their own bits, in one
// equation and from any model that wrote them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/host_balance.h"
#include "quorlith/generic.h"
#include "zebexp/equations.h"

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

class RecordsMemory : public qztest::HostBalancedTest {};

TEST_F(RecordsMemory, RealConstantsKeepTheirOwnBits) {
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

}  // namespace
