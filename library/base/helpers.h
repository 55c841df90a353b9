// Free helpers that generated model code calls for operations of the
// modelling language with no counterpart in the host's interface. Not
// exported.
#pragma once

class YWValue;
class QZ_SetValue;

// 1 when the logical is false, else 0.
int IsFalse(bool value);
// a when a >= b, else b (so b when either is NaN).
double MaxOfTwo(double a, double b);
// a when a <= b, else b (so b when either is NaN).
double MinOfTwo(double a, double b);
double SquareOf(double x);
// Truncation toward zero; NaN and values outside the 32-bit range give the
// smallest 32-bit integer.
int TruncateToInteger(double x);
// An option value as an integer, a real or a text: the first element of a
// non-empty set, a text value, or an integer value; anything else gives 0,
// 0.0 or "". Texts convert like atoi and atof (leading blanks, sign, digits
// up to the first other character); an integer text too large for 32 bits
// is clamped to the nearest 32-bit integer.
int ValueAsInteger(const YWValue& value);
double ValueAsReal(const YWValue& value);
// A text value or text element is returned as the host's own pointer; an
// integer through IntegerText.
const char* ValueAsText(const YWValue& value);
// The decimal text of n in one shared 40-byte buffer that the next call
// overwrites: copy it before calling again, and never use two results in one
// expression.
const char* IntegerText(int n);
int SetElementCount(const QZ_SetValue& set);
int SetElementCount(const YWValue& set);
// Non-zero when the set holds an element of that name.
int SetContainsName(const char* name, const YWValue& set);

namespace qz {
// Byte-wise comparison ignoring ASCII letter case; null equals nothing.
bool EqualNoCase(const char* a, const char* b);
}  // namespace qz
