/*
 * Converts option values to plain integers, reals and texts, and supplies small arithmetic, set
 * and text-comparison helpers. The three ValueAs functions share one order of tests: first element
 * of a non-empty set, then text, then integer, then a neutral default. Texts pass through local
 * parsers that accept null. Integers turned into text end in one static buffer, the only state
 * kept between calls.
 */
#include "base/helpers.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "zebexp/values.h"

namespace {

// atoi's reading of a text (leading white space, optional sign, decimal
// digits up to the first other character, 0 without digits), with overflow
// clamped instead of undefined.
int TextToInteger(const char* text) {
  if (text == nullptr) return 0;
  // The character tests are undefined for negative values, so the bytes are read as unsigned.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (std::isspace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long magnitude = 0;
  // The negative limit is one larger, 2147483648, and is computed in 64 bits because it does not
  // fit an int.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; std::isdigit(*p); ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > limit) {
      // Clamping at once keeps the next multiplication from overflowing. The remaining digits are
      // skipped, so "-99999999999" gives -2147483648.
      magnitude = limit;
      while (std::isdigit(p[1])) ++p;
    }
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

// atof's reading, through strtod, whose overflow behaviour is defined.
double TextToReal(const char* text) { return text == nullptr ? 0.0 : std::strtod(text, nullptr); }

constexpr unsigned short kSetBit = 8;
constexpr unsigned short kTextElementMask = 5;

// An empty set fails this test, so the callers never read element 0 of a set that has none.
bool IsSetWithElements(const YWValue& v) {
  return (v.ValueType() & kSetBit) != 0 && v.SetSize() > 0;
}
bool HasTextElements(const YWValue& v) { return (v.ValueType() & kTextElementMask) != 0; }

}  // namespace

int IsFalse(bool value) { return value ? 0 : 1; }

double MaxOfTwo(double a, double b) { return a >= b ? a : b; }

double MinOfTwo(double a, double b) { return a <= b ? a : b; }

double SquareOf(double x) { return x * x; }

int TruncateToInteger(double x) {
  // Both comparisons are false for NaN.
  if (!(x > -2147483649.0 && x < 2147483648.0)) return INT_MIN;
  // Converting an out-of-range double to int is undefined, so the range test must come first. Its
  // bounds are exclusive and one step wide of the int range, so 2147483647.9 still gives
  // 2147483647.
  return static_cast<int>(x);
}

int ValueAsInteger(const YWValue& value) {
  if (IsSetWithElements(value))
    return HasTextElements(value) ? TextToInteger(value.String(0)) : value.Integer(0);
  if (value.ValueType() == YWValue::kText) return TextToInteger(value.String());
  if (value.ValueType() == YWValue::kInteger) return value.Integer();
  return 0;
}

double ValueAsReal(const YWValue& value) {
  if (IsSetWithElements(value))
    return HasTextElements(value) ? TextToReal(value.String(0)) : value.Integer(0);
  if (value.ValueType() == YWValue::kText) return TextToReal(value.String());
  if (value.ValueType() == YWValue::kInteger) return value.Integer();
  return 0.0;
}

// Depending on the value, the result is the host's pointer, the shared buffer of IntegerText or a
// literal, so the caller must not free it.
const char* ValueAsText(const YWValue& value) {
  if (IsSetWithElements(value))
    return HasTextElements(value) ? value.String(0) : IntegerText(value.Integer(0));
  if (value.ValueType() == YWValue::kText) return value.String();
  if (value.ValueType() == YWValue::kInteger) return IntegerText(value.Integer());
  return "";
}

const char* IntegerText(int n) {
  // The longest result, "-2147483648", takes 12 bytes with its terminator. All callers share the
  // buffer without a lock, so calls must not overlap between threads.
  static char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%d", n);
  return buffer;
}

int SetElementCount(const QZ_SetValue& set) { return set.SetSize(); }

int SetElementCount(const YWValue& set) { return set.SetSize(); }

// The >= is an operator of YWValue that takes a name and tests membership, not order.
int SetContainsName(const char* name, const YWValue& set) { return set >= name; }

namespace qz {

bool EqualNoCase(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  for (;; ++a, ++b) {
    const int ca = std::tolower(static_cast<unsigned char>(*a));
    const int cb = std::tolower(static_cast<unsigned char>(*b));
    // A shorter text ends the loop here, before either pointer passes its terminator: "Ab" against
    // "abc" stops at 0 versus 'c'.
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

}  // namespace qz
