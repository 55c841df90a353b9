/*
 * Checks the free helper functions on plain numbers, on host values and on sets, mostly through
 * tables of input and expected result. The edge cases carry the weight: unordered and out-of-range
 * numbers, empty sets, texts with trailing characters and null pointers. Several helpers return
 * pointers, so some checks compare addresses as well as characters to pin down who owns the text
 * and how long it lasts.
 */
#include "base/helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "common/host_balance.h"
#include "zebexp/values.h"

namespace helpers_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using Helpers = qztest::HostBalancedTest;

TEST_F(Helpers, IsFalse) {
  EXPECT_EQ(IsFalse(false), 1);
  EXPECT_EQ(IsFalse(true), 0);
}

TEST_F(Helpers, MaxAndMinGiveTheSecondWhenUnordered) {
  // clang-format off
  struct Case {
    double a, b, max, min;
  } cases[] = {
      {1.0, 2.0, 2.0, 1.0}, {2.0, 1.0, 2.0, 1.0}, {-kInf, kInf, kInf, -kInf}, {kInf, 3.0, kInf, 3.0},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(MaxOfTwo(c.a, c.b), c.max) << c.a << " " << c.b;
    EXPECT_EQ(MinOfTwo(c.a, c.b), c.min) << c.a << " " << c.b;
  }
  // Ordered comparisons with NaN are false, so the choice falls to the second argument. The result
  // therefore depends on argument order: (1.0, NaN) gives NaN, while (NaN, 1.0) gives 1.0.
  EXPECT_TRUE(std::isnan(MaxOfTwo(1.0, kNaN)));
  EXPECT_EQ(MaxOfTwo(kNaN, 1.0), 1.0);
  EXPECT_TRUE(std::isnan(MinOfTwo(1.0, kNaN)));
  EXPECT_EQ(MinOfTwo(kNaN, 1.0), 1.0);
  // Equal arguments give the first: +0 and -0 compare equal, so the sign shows which.
  EXPECT_TRUE(std::signbit(MaxOfTwo(-0.0, 0.0)));
  EXPECT_FALSE(std::signbit(MinOfTwo(0.0, -0.0)));
}

TEST_F(Helpers, SquareOf) {
  EXPECT_EQ(SquareOf(-3.0), 9.0);
  // The square would be 1e400, beyond the range of a double, so it becomes infinity.
  EXPECT_EQ(SquareOf(1e200), kInf);
  EXPECT_TRUE(std::isnan(SquareOf(kNaN)));
}

// The fraction is dropped before the range matters: -2147483648.9 truncates to INT_MIN and fits,
// while -2147483649.0 does not and gets INT_MIN as the out-of-range result. A caller can't tell
// the two apart.
TEST_F(Helpers, TruncateToIntegerTowardZeroAndSmallestOutOfRange) {
  struct Case {
    double x;
    int expected;
  } cases[] = {
      {-2.7, -2},
      {2.7, 2},
      {-0.9, 0},
      {2147483647.9, INT_MAX},
      {-2147483648.9, INT_MIN},
      {2147483648.0, INT_MIN},
      {-2147483649.0, INT_MIN},
      {3.0e10, INT_MIN},
      {kInf, INT_MIN},
      {-kInf, INT_MIN},
      {kNaN, INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(TruncateToInteger(c.x), c.expected) << c.x;
}

TEST_F(Helpers, ValueConversions) {
  // Conversions of a set read its first element only, so "99" never shows in the results.
  QZ_StrSetValue digitsFirst("12abc\"99\"");
  QZ_IntSetValue seven(7, 9);
  QZ_StrSetValue empty;
  // A number is read from the front of a text as far as it goes: "  -42.5e1x" gives -42 as an
  // integer, stopping at the point, but -425.0 as a real, exponent included. Integers too large
  // for int stop at INT_MAX, unlike in TruncateToInteger. Real and logical values are not
  // converted and give zero and an empty text.
  struct Case {
    const char* what;
    YWValue value;
    int asInteger;
    double asReal;
    std::string asText;
  } cases[] = {
      {"text set", digitsFirst, 12, 12.0, "12abc"},
      {"integer set", seven, 7, 7.0, "7"},
      {"empty set", empty, 0, 0.0, ""},
      {"text", YWValue("  -42.5e1x"), -42, -425.0, "  -42.5e1x"},
      {"integer", YWValue(-3), -3, -3.0, "-3"},
      {"real", YWValue(2.5), 0, 0.0, ""},
      {"logical", YWValue(true), 0, 0.0, ""},
      {"no digits", YWValue("abc"), 0, 0.0, "abc"},
      {"overflow", YWValue("99999999999"), INT_MAX, 99999999999.0, "99999999999"},
      {"underflow", YWValue("-99999999999"), INT_MIN, -99999999999.0, "-99999999999"},
      {"smallest", YWValue("-2147483648"), INT_MIN, -2147483648.0, "-2147483648"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueAsInteger(c.value), c.asInteger) << c.what;
    EXPECT_EQ(ValueAsReal(c.value), c.asReal) << c.what;
    // Wrapping the result in std::string compares characters instead of addresses.
    EXPECT_EQ(std::string(ValueAsText(c.value)), c.asText) << c.what;
  }
  // A text comes back as the host's own pointer, not a copy.
  EXPECT_EQ(ValueAsText(digitsFirst), digitsFirst.String(0));
}

TEST_F(Helpers, IntegerTextSharesOneBuffer) {
  // INT_MIN has the longest decimal text of a 32-bit int, ten digits and a sign, so it tests the
  // buffer's size.
  const char* first = IntegerText(INT_MIN);
  EXPECT_STREQ(first, "-2147483648");
  EXPECT_EQ(std::string(first).size(), 11u);
  // This call overwrites what first points to, so the checks on the earlier text have to stand
  // above it.
  const char* second = IntegerText(5);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "5");  // the earlier text is gone
}

TEST_F(Helpers, SetCountsAndMembership) {
  QZ_StrSetValue components("H2O\"N2\"");
  const YWValue& asValue = components;
  EXPECT_EQ(SetElementCount(components), 2);
  EXPECT_EQ(SetElementCount(asValue), 2);
  EXPECT_EQ(SetElementCount(QZ_SetValue(8)), 0);
  // Names match without regard to case, and a hit is just some nonzero number.
  EXPECT_NE(SetContainsName("n2", components), 0);
  EXPECT_EQ(SetContainsName("AR", components), 0);
  EXPECT_EQ(SetContainsName("N2", YWValue("N2")), 0);  // a text is not a set
}

TEST_F(Helpers, EqualNoCase) {
  // Only letter case is ignored: the space and the tab have to match, a prefix is not equal, and
  // null differs from an empty text.
  EXPECT_TRUE(qz::EqualNoCase("Model X\tV10", "model x\tv10"));
  EXPECT_FALSE(qz::EqualNoCase("AB", "ABC"));
  EXPECT_FALSE(qz::EqualNoCase(nullptr, ""));
}

}  // namespace
}  // namespace helpers_test
