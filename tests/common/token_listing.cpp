/*
 * Brings two sources to one form, ListedEquation, and compares them there: lines of expected text
 * go through ParseListedEquation, and what the host registered goes through FromHost. Diff aligns
 * the two lists by their longest common subsequence and prints what is left over on either side
 * with ListingText. Since tokens are compared by kind and value, any normalising of a path or a
 * number must happen alike on both ways in.
 */
#include "common/token_listing.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "zebexp/equations.h"
#include "zebexp/procedures.h"
#include "zebexp/render.h"
#include "zebexp/vars.h"

namespace qztest {

namespace {

// U+2212, as the tables write a minus sign.
std::string PlainMinus(std::string s) {
  // The three bytes are the UTF-8 form of the sign. Each search resumes at the "-" just written,
  // which cannot start another match, so the loop ends.
  const std::string minus = "\xE2\x88\x92";
  for (std::size_t at = s.find(minus); at != std::string::npos; at = s.find(minus, at))
    s.replace(at, minus.size(), "-");
  return s;
}

// Applied to the paths of expected lines and to those the host renders; dropping quotes on one
// side only would make Z(A) and Z("A") differ.
std::string WithoutQuotes(const std::string& path) {
  std::string out;
  for (char c : path)
    if (c != '"') out += c;
  return out;
}

// True when the whole word is a number; `real` has a meaning only then. A point or an exponent
// makes it real, so "1." and ".5" are reals and "-3" is an integer, while ".", "-" and "1e" are
// refused for want of digits.
bool IsNumber(const std::string& w, bool& real) {
  std::size_t i = 0;
  if (i < w.size() && (w[i] == '-' || w[i] == '+')) ++i;
  bool digits = false;
  real = false;
  while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, digits = true;
  if (i < w.size() && w[i] == '.') {
    real = true;
    ++i;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, digits = true;
  }
  if (!digits) return false;
  if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
    real = true;
    ++i;
    if (i < w.size() && (w[i] == '-' || w[i] == '+')) ++i;
    const std::size_t start = i;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i;
    if (i == start) return false;
  }
  return i == w.size();
}

// Sorts a word by its first and last characters and by whether it reads as a number. The word must
// not be empty, since front() is called on it; words read with >> never are. On failure `error` is
// set and `t` is not to be used.
bool ParseToken(const std::string& w, ListedToken& t, std::string& error) {
  bool real = false;
  if (w.size() > 2 && w.front() == '[' && w.back() == ']') {
    const std::string digits = w.substr(1, w.size() - 2);
    // IsNumber accepts a sign, which an operator code may not have, so "[-3]" is refused here.
    if (!IsNumber(digits, real) || real || digits[0] == '-' || digits[0] == '+') {
      error = "no operator code: " + w;
      return false;
    }
    t.kind = ListedToken::kOperator;
    t.code = std::atoi(digits.c_str());
  } else if (IsNumber(w, real)) {
    // strtoll sets errno on overflow but never clears it, so an old value would look like a
    // failure. The limits are tested as well: 3000000000 fits a long long and leaves errno at 0,
    // yet is no int.
    errno = 0;
    if (real) {
      t.kind = ListedToken::kReal;
      t.real = std::strtod(w.c_str(), nullptr);
    } else {
      const long long v = std::strtoll(w.c_str(), nullptr, 10);
      if (errno != 0 || v < INT_MIN || v > INT_MAX) {
        error = "integer out of range: " + w;
        return false;
      }
      t.kind = ListedToken::kInteger;
      t.code = static_cast<int>(v);
    }
  } else if (w.front() == '"') {
    // A single quote mark is both first and last character, hence the length test. Words are split
    // at blanks before they get here, so a text constant with a blank inside arrives in pieces and
    // is refused as unclosed.
    if (w.size() < 2 || w.back() != '"') {
      error = "unclosed text: " + w;
      return false;
    }
    t.kind = ListedToken::kText;
    t.text = w.substr(1, w.size() - 2);
  } else if (w.front() == '#' && w.size() > 1) {
    t.kind = ListedToken::kIndex;
    t.text = WithoutQuotes(w.substr(1));
  } else if (w.front() == '[' || w.back() == ']') {
    // Reached by words with only one bracket in place, such as "[20" or "A]", and by "[]", which
    // is too short for the operator branch.
    error = "no operator code: " + w;
    return false;
  } else if (!std::isalpha(static_cast<unsigned char>(w.front())) && w.front() != '_' &&
             w.front() != '$') {
    error = "neither a number nor a member path: " + w;
    return false;
  } else {
    t.kind = ListedToken::kOperand;
    t.text = WithoutQuotes(w);
  }
  return true;
}

// The kinds must agree first, so the integer 1 and the real 1.0 differ. Reals are compared
// exactly, which works for different spellings of one constant because strtod gives the same
// double for them.
bool SameToken(const ListedToken& a, const ListedToken& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case ListedToken::kOperator:
    case ListedToken::kInteger:
      return a.code == b.code;
    case ListedToken::kReal:
      // NaN is unequal to itself, so without the second test a NaN constant could never match.
      return a.real == b.real || (std::isnan(a.real) && std::isnan(b.real));
    default:
      return a.text == b.text;
  }
}

bool SameEquation(const ListedEquation& a, const ListedEquation& b) {
  // Equal token counts are needed before the loop, which indexes both lists with the same i.
  if (a.name != b.name || a.group != b.group || a.tokens.size() != b.tokens.size()) return false;
  for (std::size_t i = 0; i < a.tokens.size(); ++i)
    if (!SameToken(a.tokens[i], b.tokens[i])) return false;
  return true;
}

std::string TokenText(const ListedToken& t) {
  switch (t.kind) {
    case ListedToken::kOperator:
      return "[" + std::to_string(t.code) + "]";
    case ListedToken::kInteger:
      return std::to_string(t.code);
    case ListedToken::kReal:
      return zebexp::RealText(t.real);
    case ListedToken::kText:
      return "\"" + t.text + "\"";
    case ListedToken::kIndex:
      return "#" + t.text;
    case ListedToken::kCall:
      return "call " + t.text;
    case ListedToken::kOperand:
      return t.text;
  }
  return "?";
}

// Fills only the field that SameToken compares for the kind. Integer and text indices both become
// kIndex with a text, because the parser keeps the 1 of "#1" as text too.
ListedToken FromHost(const zebexp::Token& t, const zebexp::Names& names) {
  ListedToken out;
  switch (t.kind) {
    case zebexp::Token::kOperator:
      out.kind = ListedToken::kOperator;
      out.code = t.code;
      break;
    case zebexp::Token::kInteger:
      out.kind = ListedToken::kInteger;
      out.code = t.code;
      break;
    case zebexp::Token::kReal:
      out.kind = ListedToken::kReal;
      out.real = t.real;
      break;
    case zebexp::Token::kText:
      out.kind = ListedToken::kText;
      out.text = t.text;
      break;
    case zebexp::Token::kIntegerIndex:
      out.kind = ListedToken::kIndex;
      out.text = std::to_string(t.code);
      break;
    case zebexp::Token::kTextIndex:
      out.kind = ListedToken::kIndex;
      out.text = t.text;
      break;
    case zebexp::Token::kVariable:
      out.kind = ListedToken::kOperand;
      out.text = WithoutQuotes(names.Of(t.variable));
      break;
    case zebexp::Token::kSpec:
      out.kind = ListedToken::kOperand;
      // A spec has no member path, so it is listed as an operand under a made-up name: code 3
      // becomes "spec:3".
      out.text = "spec:" + std::to_string(t.code);
      break;
    case zebexp::Token::kSet:
      out.kind = ListedToken::kOperand;
      out.text = "{" + std::string(t.text) + "}";
      break;
  }
  return out;
}

// The number after the prefix of "QZ_Eqn160" or "QZ_If29"; false for any
// other name.
bool Numbered(const std::string& name, const std::string& prefix, int& n) {
  if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) return false;
  std::size_t i = prefix.size();
  long v = 0;
  for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i) {
    v = v * 10 + (name[i] - '0');
    if (v > INT_MAX) return false;
  }
  // Digits must be followed by the end of the name or by "[", where a procedure equation's label
  // starts: "QZ_Eqn200[1_1]" gives 200, "QZ_Eqn12b" counts as unnumbered.
  if (i == prefix.size() || (i < name.size() && name[i] != '[')) return false;
  n = static_cast<int>(v);
  return true;
}

bool InRange(const std::string& name, const std::string& prefix, StatementRange range) {
  int n = 0;
  // An unnumbered name passes only while both limits are at their defaults; narrowing just one of
  // them already drops it.
  if (!Numbered(name, prefix, n)) return range.first == INT_MIN && range.last == INT_MAX;
  return n >= range.first && n <= range.last;
}

// Returns "" when both lists are equal in content and order. Every expected line is parsed first,
// and if some are unreadable all of them are reported and nothing is compared, since a missing
// line would show up as a false difference.
std::string Diff(const std::vector<std::string>& expectedLines,
                 const std::vector<ListedEquation>& registered, const char* what) {
  std::vector<ListedEquation> expected;
  std::string errors;
  for (std::size_t i = 0; i < expectedLines.size(); ++i) {
    ListedEquation e;
    std::string error;
    if (ParseListedEquation(expectedLines[i], e, error))
      expected.push_back(e);
    else
      errors += "  expected line " + std::to_string(i + 1) + ": " + error + "\n";
  }
  if (!errors.empty()) return "unreadable expected " + std::string(what) + ":\n" + errors;
  // The longest common subsequence, then the walk along it.
  const std::size_t n = expected.size();
  const std::size_t m = registered.size();
  // lcs[i][j] is the length of the longest common subsequence of expected from i on and registered
  // from j on. The extra row and column stay 0 for the empty tails, and filling runs backwards
  // because each cell needs its neighbours at i + 1 and j + 1.
  std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      lcs[i][j] = SameEquation(expected[i], registered[j]) ? lcs[i + 1][j + 1] + 1
                                                           : std::max(lcs[i + 1][j], lcs[i][j + 1]);
  // Both lengths must match: with 2 expected, 3 registered and 2 in common, everything expected is
  // there but one equation is surplus.
  if (static_cast<std::size_t>(lcs[0][0]) == n && n == m) return "";
  std::ostringstream out;
  out << "expected " << n << " " << what << ", registered " << m << "; " << lcs[0][0]
      << " agree (- expected only, + registered only):\n";
  std::size_t i = 0;
  std::size_t j = 0;
  // Expected A B C against registered A C D: A agrees; at B and C, dropping B keeps a common
  // length of 1 and dropping C keeps 0, so "- B" is printed; C agrees, then "+ D" is left. On a
  // tie the expected line goes first. The j == m test must precede the table lookup, which would
  // otherwise read past the row.
  while (i < n || j < m) {
    if (i < n && j < m && SameEquation(expected[i], registered[j])) {
      ++i, ++j;
    } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
      out << "  - " << ListingText(expected[i]) << "  (expected line " << i + 1 << ")\n";
      ++i;
    } else {
      out << "  + " << ListingText(registered[j]) << "  (registered " << j + 1 << ")\n";
      ++j;
    }
  }
  return out.str();
}

}  // namespace

// `out` is reset at the start and filled as the line is read, so after a failure it may hold part
// of an equation.
bool ParseListedEquation(const std::string& line, ListedEquation& out, std::string& error) {
  std::istringstream in(PlainMinus(line));
  out = ListedEquation();
  std::string group;
  if (!(in >> out.name >> group)) {
    error = "no name and group: " + line;
    return false;
  }
  bool real = false;
  // A sign is allowed, so a negative group can be read; a group written with a point or an
  // exponent is refused.
  if (!IsNumber(group, real) || real) {
    error = "no group number: " + line;
    return false;
  }
  out.group = std::atoi(group.c_str());
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  // The word has this meaning only in first place; later in a line it would be read as an operand.
  // The routine name is taken as it stands, without going through ParseToken.
  if (!words.empty() && words[0] == "call") {
    if (words.size() != 2) {
      error = "call takes one routine: " + line;
      return false;
    }
    ListedToken t;
    t.kind = ListedToken::kCall;
    t.text = words[1];
    out.tokens.push_back(t);
    return true;
  }
  if (words.empty()) {
    error = "no tokens: " + line;
    return false;
  }
  for (const std::string& w : words) {
    ListedToken t;
    if (!ParseToken(w, t, error)) {
      // ParseToken names only the word, so the whole line is added for the reader of the diff.
      error += " in: " + line;
      return false;
    }
    out.tokens.push_back(t);
  }
  return true;
}

// Writes the form ParseListedEquation reads, with reals in the host's own spelling, so a
// registered line in a diff can be compared with the table by eye.
std::string ListingText(const ListedEquation& e) {
  std::string text = e.name + " " + std::to_string(e.group);
  for (const ListedToken& t : e.tokens) text += " " + TokenText(t);
  return text;
}

std::vector<ListedEquation> RegisteredEquations(const QZ_ModelType& model, int groupBase,
                                                StatementRange range) {
  const zebexp::EquationRecord record(model);
  const zebexp::Names names(&model, zebexp::Names::Unnamed::ByAddress);
  std::vector<ListedEquation> out;
  for (int i = 0; i < record.EquationCount(); ++i) {
    const QZ_EquationType* e = record.Equation(i);
    // The range is tested on the bare name, before a procedure equation's label is added to it
    // below.
    if (e == nullptr || !InRange(e->Name(), "QZ_Eqn", range)) continue;
    ListedEquation listed;
    listed.name = e->Name();
    if (const auto* procedure = dynamic_cast<const QZ_ProcedureEquationType*>(e))
      listed.name += procedure->Label();
    // Makes the listing independent of where the model's groups start: group 146 over a base of 2
    // is listed as 144.
    listed.group = e->Group() - groupBase;
    // A procedure equation becomes one kCall token, the same shape the parser gives "call ENTRY",
    // and its own tokens are not read.
    if (QZ_ProcedureType* procedure = e->ProcedureExpression()) {
      ListedToken t;
      t.kind = ListedToken::kCall;
      t.text = procedure->ProcedureName();
      listed.tokens.push_back(t);
    } else {
      for (int k = 0; k < e->TokenCount(); ++k)
        listed.tokens.push_back(FromHost(e->TokenAt(k), names));
    }
    out.push_back(listed);
  }
  return out;
}

std::vector<ListedEquation> RegisteredConditions(const QZ_ModelType& model, StatementRange range) {
  const zebexp::EquationRecord record(model);
  const zebexp::Names names(&model, zebexp::Names::Unnamed::ByAddress);
  std::vector<ListedEquation> out;
  for (int i = 0; i < record.ConditionCount(); ++i) {
    if (!InRange(record.ConditionName(i), "QZ_If", range)) continue;
    ListedEquation listed;
    listed.name = record.ConditionName(i);
    // The depth is stored as it is, with no base taken off, which is why conditions need no
    // groupBase.
    listed.group = record.ConditionDepth(i);
    for (int k = 0; k < record.ConditionTokenCount(i); ++k)
      listed.tokens.push_back(FromHost(record.ConditionToken(i, k), names));
    out.push_back(listed);
  }
  return out;
}

// `range` filters only the registered side. Expected lines outside it are still compared and come
// out as "-", so the caller must pass just the lines that belong to the range.
std::string ListingDiff(const std::vector<std::string>& expected, const QZ_ModelType& model,
                        int groupBase, StatementRange range) {
  return Diff(expected, RegisteredEquations(model, groupBase, range), "equations");
}

std::string ConditionDiff(const std::vector<std::string>& expected, const QZ_ModelType& model,
                          StatementRange range) {
  return Diff(expected, RegisteredConditions(model, range), "conditions");
}

}  // namespace qztest
