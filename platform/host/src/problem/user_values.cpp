// The values a user gives a problem's objects: the text and values checked
// against what each object takes.

#include "problem/user_values.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "text_case.h"
#include "zebexp/problem.h"
#include "zebexp/vars.h"

namespace zebexp {

namespace {

// Cuts the text at each comma and keeps the pieces as they stand, spaces included. An empty text
// gives an empty list, not one empty piece, while "a,,b" gives "a", "" and "b", and "a," ends with
// an empty piece.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(',', start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

// Tells whether a cast of x to int keeps its value. NaN fails the first comparison; an infinity
// equals its own floor but fails the range, as does 2147483648, one above INT_MAX.
bool WholeInt(double x) {
  return x == std::floor(x) && x >= static_cast<double>(INT_MIN) &&
         x <= static_cast<double>(INT_MAX);
}

}  // namespace

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

namespace {

// The valid values of an option, joined for a message.
std::string ValidList(const YWValue& valid) {
  std::string out;
  for (int i = 0; i < valid.SetSize(); ++i) out += (i == 0 ? "" : ", ") + Quoted(valid.String(i));
  return out;
}

}  // namespace

// The value `target` takes for the user's `given` (see Problem::Set);
// false, with `why`, for a value its kind does not take. `name` names the
// target in messages.
bool Checked(QZ_VarParam& target, const YWValue& given, const std::string& name, YWValue& out,
             std::string& why) {
  const unsigned short type = given.ValueType();
  const bool number = type == YWValue::kReal || type == YWValue::kInteger;
  // x has a meaning only when number is true, so the numeric branches below test number before
  // they use it.
  const double x = type == YWValue::kReal ? given.Real() : given.Integer();
  if (auto* set = dynamic_cast<QZ_Set*>(&target)) {
    // An empty set has no members to tell its kind by, so it fits a set of texts and a set of
    // integers alike; any other set must hold the kind the target holds.
    const bool fits =
        given.IsSet() && (given.SetSize() == 0 || (type != YWValue::kIntSet) == set->HoldsTexts());
    if (!fits) {
      why = name + " takes a set of " + (set->HoldsTexts() ? "texts" : "integers");
      return false;
    }
    out = given;
    return true;
  }
  if (dynamic_cast<QZ_COMPONENTLISTNAME*>(&target) != nullptr ||
      dynamic_cast<QZ_STRINGPARAMETER*>(&target) != nullptr) {
    if (type != YWValue::kText) {
      why = name + " takes a text";
      return false;
    }
    const YWValue& valid = target.CurrentValidSet();
    // A text is held to the list only when there is one: with an empty valid set, the target takes
    // whatever text is given.
    if (valid.IsSet() && valid.SetSize() > 0 && !(valid >= given.String())) {
      why = Quoted(given.String()) + " is not one of the values " + name +
            " takes: " + ValidList(valid);
      return false;
    }
    out = given;
    return true;
  }
  if (dynamic_cast<QZ_LOGICALPARAMETER*>(&target) != nullptr) {
    if (type != YWValue::kLogical) {
      why = name + " takes true or false";
      return false;
    }
    out = given;
    return true;
  }
  if (dynamic_cast<QZ_INTEGERPARAMETER*>(&target) != nullptr) {
    // A real passes if it is whole: 3.0 is accepted and goes out as the integer 3, while 2.5 is
    // refused. WholeInt also keeps the casts below within range.
    if (!number || !std::isfinite(x) || !WholeInt(x)) {
      why = name + " takes a whole number from " + std::to_string(INT_MIN) + " to " +
            std::to_string(INT_MAX);
      return false;
    }
    // At most kLargestCount: integer parameters size index sets. Their
    // bounds are the library's to assign and check (a bound its
    // assignments move, such as a class's subclass count, must not refuse
    // a value set before the step).
    const long long value = static_cast<long long>(x);
    if (value > zebexp::kLargestCount) {
      why = std::to_string(value) + " is above " + std::to_string(zebexp::kLargestCount) +
            ", the largest count " + name + " takes";
      return false;
    }
    out = YWValue(static_cast<int>(x));
    return true;
  }
  if (dynamic_cast<QZ_REALPARAMETER*>(&target) != nullptr ||
      dynamic_cast<QZ_Variable*>(&target) != nullptr) {
    if (!number || !std::isfinite(x)) {
      why = name + " takes a finite number";
      return false;
    }
    out = YWValue(x);
    return true;
  }
  why = name + " holds no value the user sets";
  return false;
}

namespace {

// The user's text as a value of `target`'s kind (see Problem::Set).
bool FromText(QZ_VarParam& target, const std::string& text, const std::string& name, YWValue& out,
              std::string& why) {
  const auto bad = [&](const char* wanted) {
    why = Quoted(text) + " is no " + wanted + " (" + name + ")";
    return false;
  };
  // A set is built in the kind HoldsTexts asks for, so it returns without passing through Checked.
  // `out` is assigned after the last piece is read, so a bad piece leaves it as it was.
  if (auto* set = dynamic_cast<QZ_Set*>(&target)) {
    if (set->HoldsTexts()) {
      QZ_StrSetValue members;
      for (const std::string& m : SplitList(text)) members.Add(m.c_str());
      out = members;
      return true;
    }
    QZ_IntSetValue members;
    for (const std::string& m : SplitList(text)) {
      double x = 0;
      // An empty piece has no digits, so "1,,2" is refused, as is "1, 2" for its space. "1e2"
      // reads as 100 and passes.
      if (!ParseDecimal(m, x) || !WholeInt(x)) return bad("list of whole numbers");
      members.Add(static_cast<int>(x));
    }
    out = members;
    return true;
  }
  YWValue given;
  if (dynamic_cast<QZ_LOGICALPARAMETER*>(&target) != nullptr) {
    if (YWValue::CompareCI(text.c_str(), "true") != 0 &&
        YWValue::CompareCI(text.c_str(), "false") != 0)
      return bad("logical (true or false)");
    given = YWValue(YWValue::CompareCI(text.c_str(), "true") == 0);
  } else if (dynamic_cast<QZ_INTEGERPARAMETER*>(&target) != nullptr) {
    double x = 0;
    if (!ParseDecimal(text, x) || !WholeInt(x)) return bad("whole number of the int range");
    given = YWValue(static_cast<int>(x));
  } else if (dynamic_cast<QZ_REALPARAMETER*>(&target) != nullptr ||
             dynamic_cast<QZ_Variable*>(&target) != nullptr) {
    double x = 0;
    if (!ParseDecimal(text, x)) return bad("finite decimal number");
    given = YWValue(x);
  } else {
    // The remaining kinds get the text unchanged; Checked then tests it against the valid values
    // or refuses a target that takes no value.
    given = YWValue(text.c_str());
  }
  // Going on through Checked holds a text to the same limits as a typed value, such as the largest
  // count of an integer parameter.
  return Checked(target, given, name, out, why);
}

}  // namespace

// The value `target` takes for the user's text or value.
bool ValueFor(QZ_VarParam& target, const std::string& text, const std::string& name, YWValue& out,
              std::string& why) {
  return FromText(target, text, name, out, why);
}
bool ValueFor(QZ_VarParam& target, const YWValue& given, const std::string& name, YWValue& out,
              std::string& why) {
  return Checked(target, given, name, out, why);
}

// The two values read the same (a NaN reads as itself).
bool Same(const YWValue& a, const YWValue& b) {
  if (a == b) return true;
  return a.ValueType() == YWValue::kReal && b.ValueType() == YWValue::kReal &&
         std::isnan(a.Real()) && std::isnan(b.Real());
}

const YWValue& Reading(const QZ_VarParam& holder, int attribute) {
  return attribute == static_cast<int>(Attribute::kValue)
             ? holder.CurrentValue()  // a set's members
             : holder.CurrentAttribute(static_cast<Attribute>(attribute));
}

// Scans the form by hand (a sign, digits with at most one point, an exponent) because strtod alone
// would also take leading spaces, hexadecimal, "inf" and "nan", and would stop quietly at trailing
// characters. `x` is written only on success.
bool ParseDecimal(const std::string& text, double& x) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i - start;
  };
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < n && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "+" do
  // not.
  if (mantissa == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  if (i != n) return false;
  const double value = std::strtod(text.c_str(), nullptr);
  // A well-formed text can still overflow: "1e999" becomes infinity and is refused.
  if (!std::isfinite(value)) return false;
  x = value;
  return true;
}

}  // namespace zebexp
