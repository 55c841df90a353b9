// The components a user names, checked against the routine library's
// component table before anything is built, and the closest names offered
// for a name that is not known.

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qzhost.h"
#include "zebexp/arrays.h"
#include "zebexp/problem.h"
#include "zebexp/render.h"
#include "zebexp/routines.h"
#include "zebexp/simulation.h"
#include "zebexp/vars.h"

namespace qzhost {
namespace {

// The library of the property routines, whose table every routine library
// shares.
constexpr const char* kPropertyLibrary = "wql";

// Absolute zero in the routines' temperature unit, C.
constexpr double kZeroCelsius = 273.15;

bool Printable(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The table row a name or alias names (without regard to case and trailing
// blanks, as the routines match them); -1 for none.
int Row(const std::vector<zebexp::RoutineComponent>& table, std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (strcasecmp(table[i].name, name.c_str()) == 0) return static_cast<int>(i);
    for (const char* alias : table[i].aliases)
      if (alias != nullptr && strcasecmp(alias, name.c_str()) == 0) return static_cast<int>(i);
  }
  return -1;
}

// The number of single-character edits from a to b, without regard to case,
// two neighbours swapped counting as one edit (FRC for FCR).
std::size_t Distance(const std::string& a, const std::string& b) {
  const auto same = [&](std::size_t i, std::size_t j) {
    return std::toupper(static_cast<unsigned char>(a[i])) ==
           std::toupper(static_cast<unsigned char>(b[j]));
  };
  // Three rows of the table: two back, one back, this one.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same(i - 1, j - 1) ? 0 : 1)});
      if (i > 1 && j > 1 && same(i - 1, j - 2) && same(i - 2, j - 1))
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

}  // namespace

std::vector<std::string> Closest(const std::string& name,
                                 const std::vector<std::string>& candidates) {
  // Close: at most a third of the name's characters changed (and at least
  // one allowed); the three closest, closest first.
  const std::size_t most = std::max<std::size_t>(1, name.size() / 3);
  std::vector<std::pair<std::size_t, std::string>> close;
  for (const std::string& c : candidates) {
    const std::size_t d = Distance(name, c);
    if (d <= most &&
        std::none_of(close.begin(), close.end(), [&](const auto& x) { return x.second == c; }))
      close.emplace_back(d, c);
  }
  std::stable_sort(close.begin(), close.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  if (close.size() > 3) close.resize(3);
  std::vector<std::string> names;
  for (auto& c : close) names.push_back(std::move(c.second));
  return names;
}

std::string DidYouMean(const std::vector<std::string>& close) {
  if (close.empty()) return "";
  std::string text = " (did you mean ";
  for (std::size_t i = 0; i < close.size(); ++i)
    text += (i == 0 ? "" : i + 1 == close.size() ? " or " : ", ") + close[i];
  return text + "?)";
}

std::string DidYouMean(const std::string& name, const std::vector<std::string>& candidates) {
  return DidYouMean(Closest(name, candidates));
}

int ShowComponents() {
  std::vector<zebexp::RoutineComponent> table;
  if (!zebexp::RoutineComponents(kPropertyLibrary, table))
    return Refuse(std::string("no component table: ") + zebexp::LastRoutineError(), kFailed);
  std::printf("components of the routine library %s: %zu\n", kPropertyLibrary, table.size());
  std::printf("  %-10s %-22s %12s %14s\n", "name", "aliases", "MW kg/kmol", "Tb C");
  for (const zebexp::RoutineComponent& c : table) {
    std::string aliases;
    for (const char* a : c.aliases)
      if (a != nullptr) aliases += (aliases.empty() ? "" : ",") + std::string(a);
    char tb[32] = "-";  // an aqueous species does not boil
    if (c.boilingPoint > 0) std::snprintf(tb, sizeof tb, "%.2f", c.boilingPoint - kZeroCelsius);
    std::printf("  %-10s %-22s %12.3f %14s\n", c.name, aliases.empty() ? "-" : aliases.c_str(),
                c.molarWeight, tb);
  }
  return kOk;
}

bool CheckComponents(const std::string& where, const std::vector<std::string>& names, bool known) {
  const auto refused = [&](const std::string& why) {
    Refuse(where + ": " + why);
    return false;
  };
  if (static_cast<int>(names.size()) > zebexp::kMaxListComponents)
    return refused(std::to_string(names.size()) + " components; a list holds at most " +
                   std::to_string(zebexp::kMaxListComponents));
  for (const std::string& name : names) {
    if (name.find('"') != std::string::npos)
      return refused("component " + name + ": a name holds no double quote");
    if (!Printable(name))
      return refused("component " + name + ": a name holds printable characters only");
  }
  std::vector<zebexp::RoutineComponent> table;
  const bool haveTable = zebexp::RoutineComponents(kPropertyLibrary, table);
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = 0; j < i; ++j) {
      const int a = haveTable ? Row(table, names[i]) : -1;
      const bool same = Upper(names[i]) == Upper(names[j]) || (a >= 0 && a == Row(table, names[j]));
      if (same)
        return refused("component " + names[i] + " twice in the list (as " + names[j] + " and " +
                       names[i] + ")");
    }
  // Without the table (the routine library cannot be loaded) the routines'
  // own failure names the reason.
  if (!known || !haveTable) return true;
  for (const std::string& name : names) {
    if (Row(table, name) >= 0) continue;
    std::vector<std::string> all;
    for (const zebexp::RoutineComponent& c : table) all.emplace_back(c.name);
    std::string list;
    for (const std::string& c : all) list += (list.empty() ? "" : ", ") + c;
    return refused("unknown component " + name + DidYouMean(name, all) + "; known: " + list +
                   " (qzhost --components)");
  }
  return true;
}

namespace {

// The options of a component list that the library's models read: the
// polymer stream's, the property models' segments, the material stream's
// chemistry and true-component switch, the solid port's attribute and
// substream options. An option of another name is read by nothing.
constexpr const char* kListOptions[] = {
    "CACLASS0", "CATA-ATT",  "Catalyst",        "CAUSR1",   "CAUSR2",    "CAUSR3",
    "CAUSR4",   "CAUSR5",    "CAUSRA",          "CAUSRB",   "CAUSRC",    "CAUSRD",
    "CAUSRE",   "CHEMISTRY", "GENANAL",         "POLY-ATT", "Polymer",   "PROXANAL",
    "Segments", "SITES",     "SUBSTREAM-NAMES", "SULFANAL", "TRUE-COMP", "ULTANAL"};

// Whether `name` ends in `suffix` after at least one character, without
// regard to case, and what comes before it.
bool EndsIn(const std::string& name, const char* suffix, std::string& stem) {
  const std::size_t n = std::strlen(suffix);
  if (name.size() <= n || strcasecmp(name.c_str() + name.size() - n, suffix) != 0) return false;
  stem = name.substr(0, name.size() - n);
  return true;
}

// The options the solid port makes of its substream's name and of its size
// distribution's: SUBSTREAM_PSDNAME (the distribution's name),
// PSD_INTERVALS (its count of intervals) and PSD_SIZEOFINTERVAL_N (the
// size at point N of its grid, from 1).
struct SizeOption {
  enum Kind { kNone, kName, kCount, kSize } kind = kNone;
  std::string stem;   // SUBSTREAM or PSD
  std::string point;  // N, digits without a leading 0
};

SizeOption SizeOptionOf(const std::string& option) {
  SizeOption o;
  const std::size_t digits = option.find_last_not_of("0123456789") + 1;
  if (digits < option.size() && option[digits] != '0' &&
      EndsIn(option.substr(0, digits), "_SIZEOFINTERVAL_", o.stem)) {
    o.kind = SizeOption::kSize;
    o.point = option.substr(digits);
  } else if (EndsIn(option, "_PSDNAME", o.stem)) {
    o.kind = SizeOption::kName;
  } else if (EndsIn(option, "_INTERVALS", o.stem)) {
    o.kind = SizeOption::kCount;
  }
  return o;
}

// A whole number as a count is written: digits, a sign before them at most
// (no fraction, no exponent: 1e3 is no count).
bool WrittenInDigits(const std::string& text) {
  const std::size_t from = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  return text.size() > from && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                                           text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The most intervals of a size distribution: its grid, one point more,
// is an index set.
constexpr int kMostIntervals = zebexp::kLargestIndexSet - 1;

// A listoption's option is one the models read: a name of kListOptions, or
// one the solid port makes of a substream or PSD name (SizeOption). False
// with one line on stderr naming what to write.
bool CheckOptionName(const Statement& st) {
  const std::string& option = st.words[1];
  std::vector<std::string> names(std::begin(kListOptions), std::end(kListOptions));
  const bool named = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
    return strcasecmp(n.c_str(), option.c_str()) == 0;
  });
  if (named || SizeOptionOf(option).kind != SizeOption::kNone) return true;
  std::string list;
  for (const std::string& n : names) list += n + ", ";
  Refuse(st.where + ": no list option " + option + DidYouMean(option, names) +
         ": the models read no other; write one of " + list +
         "SUBSTREAM_PSDNAME, PSD_INTERVALS or PSD_SIZEOFINTERVAL_N (N from 1)");
  return false;
}

// The values of a listoption statement as the user gave them: each
// printable (a blank is) and without a double quote, which ends a member of
// a set, none twice (without regard to case), and for SITES, which sizes
// the sets of catalyst sites, one count from 0 to the host's largest. False
// with one line on stderr.
bool CheckOptionValues(const Statement& st) {
  const std::string& option = st.words[1];
  const std::vector<std::string> values =
      st.words[2].empty() ? std::vector<std::string>() : Split(st.words[2], ',');
  const auto refused = [&](const std::string& why) {
    Refuse(st.where + ": " + option + " " + why);
    return false;
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string& v = values[i];
    const bool printable =
        std::all_of(v.begin(), v.end(), [](char c) { return c >= ' ' && c < 0x7f; });
    if (!printable || v.find('"') != std::string::npos)
      return refused("value " + v + ": a value holds printable characters only, no double quote");
    for (std::size_t j = 0; j < i; ++j)
      if (strcasecmp(values[j].c_str(), v.c_str()) == 0)
        return refused("names " + v + " twice (as " + values[j] + " and " + v + ")");
  }
  if (strcasecmp(option.c_str(), "SEGMENTS") == 0) {
    // Each a unit of the segment routines' table (when it can be read).
    std::vector<std::string> units;
    zebexp::RoutineLibrary* library = zebexp::LoadRoutineLibrary(kPropertyLibrary);
    const auto unit = reinterpret_cast<const char* (*)(int)>(
        library != nullptr ? zebexp::RoutineAddress(library, "QZR_RepeatUnit") : nullptr);
    for (int i = 0; unit != nullptr && unit(i) != nullptr; ++i) units.emplace_back(unit(i));
    for (const std::string& v : values) {
      if (units.empty()) break;
      const bool known = std::any_of(units.begin(), units.end(), [&](const std::string& u) {
        return strcasecmp(u.c_str(), v.c_str()) == 0;
      });
      if (known) continue;
      std::string list;
      for (const std::string& u : units) list += (list.empty() ? "" : ", ") + u;
      return refused("value " + v + ": no repeat unit the segment routines know" +
                     DidYouMean(v, units) + "; write one of " + list);
    }
  }
  double n = 0;
  const bool oneCount = values.size() == 1 && WrittenInDigits(values[0]);
  if (strcasecmp(option.c_str(), "SITES") == 0) {
    const std::string largest = std::to_string(zebexp::kLargestCount);
    if (!oneCount || !WholeNumber(values[0], 0, zebexp::kLargestCount, n))
      return refused("takes one count of catalyst sites, 0 to " + largest + ": \"" + st.words[2] +
                     "\"");
  }
  // A size distribution's: its one name, its count of intervals, a size of
  // its grid.
  const SizeOption size = SizeOptionOf(option);
  if (size.kind == SizeOption::kName && (values.size() != 1 || values[0].empty()))
    return refused("takes the one name of substream " + size.stem + "'s size distribution: \"" +
                   st.words[2] + "\"");
  if (size.kind == SizeOption::kCount &&
      (!oneCount || !WholeNumber(values[0], 1, kMostIntervals, n)))
    return refused("takes one count of size intervals in digits, 1 to " +
                   std::to_string(kMostIntervals) + ": \"" + st.words[2] + "\"");
  if (size.kind == SizeOption::kSize && (values.size() != 1 || !Decimal(values[0], n) || !(n > 0)))
    return refused("takes one size, a finite number above 0: \"" + st.words[2] + "\"");
  return true;
}

}  // namespace

bool CheckStatements(const std::vector<Statement>& statements) {
  for (const Statement& st : statements) {
    if ((st.verb == "instance" || st.verb == "structure" || st.verb == "list") &&
        !Printable(st.words[0]))
      return Refuse(st.where + ": the name " + st.words[0] +
                    " holds printable characters only (no blank or control byte)") != kOk &&
             false;
    if (st.verb == "listoption" && !(CheckOptionName(st) && CheckOptionValues(st))) return false;
    if (st.verb != "components" && st.verb != "list") continue;
    std::vector<std::string> names;
    if (!st.words[1].empty()) names = Split(st.words[1], ',');
    if (std::find(names.begin(), names.end(), "") != names.end())
      return Refuse(st.where + ": an empty name in \"" + st.words[1] + "\"") != kOk && false;
    // A named list may hold components the property routines do not know
    // (non-conventional solids); an instance's list holds those they know.
    if (!CheckComponents(st.where, names, st.verb == "components")) return false;
  }
  return true;
}

namespace {

// The quoted members of a set's text ("set {\"A\", \"B\"}").
std::vector<std::string> Members(const std::string& text) {
  std::vector<std::string> members;
  for (std::size_t open = text.find('"'); open != std::string::npos;) {
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string::npos) break;
    members.push_back(text.substr(open + 1, close - open - 1));
    open = text.find('"', close + 1);
  }
  return members;
}

}  // namespace

namespace {

bool CheckPropertyList(const zebexp::Problem& problem, const Statement& st) {
  static const std::string kList = ".PROPERTYLIST";
  const std::string& path = st.words[0];
  if (path.size() <= kList.size() ||
      strcasecmp(path.c_str() + path.size() - kList.size(), kList.c_str()) != 0)
    return true;
  // The holder's VALIDPROPERTIES: what its assignments say it computes.
  const std::string holder = path.substr(0, path.size() - kList.size());
  const auto* valid =
      dynamic_cast<const QZ_VarParam*>(problem.Find((holder + ".VALIDPROPERTIES").c_str()));
  if (valid == nullptr) return true;
  const std::vector<std::string> known = Members(zebexp::ValueText(valid->CurrentValue()));
  if (known.empty()) return true;
  for (const std::string& wanted : Split(st.words[1], ',')) {
    if (wanted.empty()) continue;
    const bool found = std::any_of(known.begin(), known.end(), [&](const std::string& k) {
      return strcasecmp(k.c_str(), wanted.c_str()) == 0;
    });
    if (found) continue;
    std::string list;
    for (const std::string& k : known) list += (list.empty() ? "\"" : ", \"") + k + "\"";
    Refuse(st.where + ": " + path + " names no property " + holder + " computes: \"" + wanted +
           "\"" + DidYouMean(wanted, known) + "; valid: " + list);
    return false;
  }
  return true;
}

// A text the user set on an option whose valid values an assignment gave
// after it (TIMEDATA's MODE: "Ramp" or "Step") is one of them, without
// regard to case.
bool CheckOptionValue(const zebexp::Problem& problem, const Statement& st) {
  const auto* option = dynamic_cast<const QZ_VarParam*>(problem.Find(st.words[0].c_str()));
  if (option == nullptr || option->CurrentValue().ValueType() != YWValue::kText) return true;
  const YWValue& valid = option->CurrentValidSet();
  if (!valid.IsSet() || valid.SetSize() == 0) return true;
  std::vector<std::string> known;
  for (int i = 0; i < valid.SetSize(); ++i) known.emplace_back(valid.String(i));
  const bool found = std::any_of(known.begin(), known.end(), [&](const std::string& k) {
    return strcasecmp(k.c_str(), st.words[1].c_str()) == 0;
  });
  if (found) return true;
  std::string list;
  for (const std::string& k : known) list += (list.empty() ? "\"" : ", \"") + k + "\"";
  Refuse(st.where + ": \"" + st.words[1] + "\" is not one of the values " + st.words[0] +
         " takes: " + list);
  return false;
}

// The attributes a polymer stream's POLY-ATT and CATA-ATT may name: those
// of its attribute sets, the globals it links (a problem without a polymer
// stream links none, and nothing reads the options).
bool CheckAttributes(zebexp::Problem& problem, const Statement& st) {
  const std::string& option = st.words[1];
  std::vector<const char*> sets;
  if (strcasecmp(option.c_str(), "POLY-ATT") == 0)
    sets = {"ATTSET", "SEGATTSET", "SITEATTSET", "SITESEGATTSET"};
  else if (strcasecmp(option.c_str(), "CATA-ATT") == 0)
    sets = {"CATATTSET", "CATSITEATTSET"};
  std::vector<std::string> known;
  for (const char* name : sets)
    if (const auto* set = dynamic_cast<const QZ_VarParam*>(problem.GetSimulation().Global(name))) {
      const std::vector<std::string> members = Members(zebexp::ValueText(set->CurrentValue()));
      known.insert(known.end(), members.begin(), members.end());
    }
  if (known.empty() || st.words[2].empty()) return true;
  for (const std::string& wanted : Split(st.words[2], ',')) {
    const bool found = std::any_of(known.begin(), known.end(), [&](const std::string& k) {
      return strcasecmp(k.c_str(), wanted.c_str()) == 0;
    });
    if (found) continue;
    std::sort(known.begin(), known.end());
    std::string list;
    for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
    Refuse(st.where + ": " + option + " names no attribute of the stream's attribute sets: " +
           wanted + DidYouMean(wanted, known) + "; valid: " + list);
    return false;
  }
  return true;
}

// A component's stoichiometry record lists the reactions it takes part in
// (ACTIVERXN) and its coefficient in each (COEF, over that list). Nothing
// gives a coefficient the user leaves out, and a component listed in a
// reaction with none would take part in it with a coefficient of 0: false
// with one line naming the coefficient to set.
bool CheckCoefficients(zebexp::Problem& problem, const Statement& st,
                       const std::vector<Statement>& statements) {
  const std::string suffix = ".ACTIVERXN";
  const std::string& path = st.words[0];
  if (path.size() <= suffix.size() ||
      strcasecmp(path.c_str() + path.size() - suffix.size(), suffix.c_str()) != 0)
    return true;
  const auto* reactions = dynamic_cast<const QZ_Set*>(problem.Find(path.c_str()));
  if (reactions == nullptr) return true;
  const std::string record = path.substr(0, path.size() - suffix.size());
  const QZ_SetValue& members = reactions->Members();
  for (int i = 0; i < members.SetSize(); ++i) {
    const char* reaction = members.String(i);
    if (reaction == nullptr) continue;
    const std::string coef = record + ".COEF(\"" + reaction + "\")";
    const QZ_Type* element = problem.Find(coef.c_str());
    if (element == nullptr) continue;
    const bool given = std::any_of(statements.begin(), statements.end(), [&](const Statement& s) {
      return (s.verb == "set" || s.verb == "fix" || s.verb == "value") && !s.words.empty() &&
             problem.Find(s.words[0].c_str()) == element;
    });
    if (!given) {
      Refuse(st.where + ": " + path + " lists " + reaction + " but no coefficient is given: set " +
             coef + " to the component's stoichiometric coefficient in " + reaction +
             " (negative for a reactant)");
      return false;
    }
  }
  return true;
}

// A solid port of the problem as its assignment step left it: the
// substream it is, the size distribution that substream's option named,
// and that distribution's count of intervals.
struct SolidSubstream {
  std::string path;
  std::string substream;
  std::string psd;
  int intervals = 0;
};

std::string TextOf(const QZ_Type* object) {
  const auto* parameter = dynamic_cast<const QZ_VarParam*>(object);
  if (parameter == nullptr || parameter->CurrentValue().ValueType() != YWValue::kText) return "";
  return parameter->CurrentValue().String();
}

// The solid ports within `object` (itself among them): the objects with a
// substream name, a size distribution's name and a count of intervals.
void FindSolidSubstreams(const zebexp::Problem& problem, QZ_Type* object,
                         std::vector<SolidSubstream>& out) {
  if (auto* array = dynamic_cast<QZ_Matrix*>(object)) {
    for (int i = 0; i < array->ElementCount(); ++i)
      FindSolidSubstreams(problem, array->Element(i), out);
    return;
  }
  auto* container = dynamic_cast<QZ_ModelType*>(object);
  if (container == nullptr) return;
  const QZ_Type* substream = container->FindProperty("SUBSTREAMNAME");
  const QZ_Type* psd = container->FindProperty("PSDNAME");
  const auto* count = dynamic_cast<const QZ_VarParam*>(container->FindProperty("NINTERVALS"));
  if (substream != nullptr && psd != nullptr && count != nullptr) {
    const YWValue& n = count->CurrentValue();
    out.push_back({problem.PathOf(container), TextOf(substream), TextOf(psd),
                   n.ValueType() == YWValue::kInteger ? std::max(n.Integer(), 0) : 0});
  }
  for (int i = 0; i < container->PropertyCount(); ++i)
    FindSolidSubstreams(problem, container->Property(i), out);
}

std::vector<SolidSubstream> SolidSubstreams(const zebexp::Problem& problem) {
  std::vector<SolidSubstream> out;
  for (int i = 0; i < problem.InstanceCount(); ++i)
    FindSolidSubstreams(problem, problem.Instance(i), out);
  return out;
}

// The options the solid ports read, for a refusal: "they read
// NCPSD_PSDNAME, PSD1_INTERVALS and PSD1_SIZEOFINTERVAL_1 to
// PSD1_SIZEOFINTERVAL_3".
std::string ReadBy(const std::vector<SolidSubstream>& ports) {
  if (ports.empty())
    return "only a solid port (SOLIDPORT) reads an option named after its substream or its size "
           "distribution, and the problem holds none";
  std::vector<std::string> read;
  const auto add = [&read](const std::string& name) {
    const bool seen = std::any_of(read.begin(), read.end(), [&](const std::string& r) {
      return strcasecmp(r.c_str(), name.c_str()) == 0;
    });
    if (!seen) read.push_back(name);
  };
  for (const SolidSubstream& port : ports) {
    if (!port.substream.empty()) add(port.substream + "_PSDNAME");
    if (port.psd.empty()) continue;
    add(port.psd + "_INTERVALS");
    const std::string first = port.psd + "_SIZEOFINTERVAL_1";
    add(port.intervals == 0
            ? first
            : first + " to " + port.psd + "_SIZEOFINTERVAL_" + std::to_string(port.intervals + 1));
  }
  if (read.empty())
    return "they read none: set " + ports.front().path + ".SUBSTREAMNAME to the substream's name";
  std::string text = "they read ";
  for (std::size_t i = 0; i < read.size(); ++i)
    text += (i == 0 ? "" : i + 1 == read.size() ? " and " : ", ") + read[i];
  return text;
}

// An option named after a substream or a size distribution names one of
// the problem's solid ports read, a grid point within its grid, and a size
// within the bounds of the size it gives; false with one line naming what
// the ports read. `ports` are found at the first such option.
bool CheckSizeOption(const zebexp::Problem& problem, const Statement& st,
                     std::vector<SolidSubstream>& ports, bool& found) {
  const std::string& option = st.words[1];
  const SizeOption size = SizeOptionOf(option);
  if (size.kind == SizeOption::kNone) return true;
  if (!found) ports = SolidSubstreams(problem);
  found = true;
  const auto refused = [&](const std::string& why) {
    Refuse(st.where + ": no list option " + option + ": " + why + (ports.empty() ? "" : "; ") +
           ReadBy(ports));
    return false;
  };
  const auto same = [](const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
  };
  if (size.kind == SizeOption::kName) {
    const bool named = std::any_of(ports.begin(), ports.end(), [&](const SolidSubstream& p) {
      return same(p.substream, size.stem);
    });
    return named ||
           refused(ports.empty() ? ""
                                 : size.stem + " names no substream of the problem's solid ports");
  }
  const SolidSubstream* port = nullptr;
  for (const SolidSubstream& p : ports)
    if (same(p.psd, size.stem) && (port == nullptr || p.intervals > port->intervals)) port = &p;
  if (port == nullptr)
    return refused(ports.empty()
                       ? ""
                       : size.stem + " names no size distribution of the problem's solid ports");
  if (size.kind == SizeOption::kCount) return true;
  const int points = port->intervals + 1;
  if (size.point.size() > 9 || std::stoi(size.point) > points)
    return refused("the grid of " + size.stem + " has " + std::to_string(points) + " point(s)");
  // The size lies within the bounds of the parameter it gives.
  const std::string target = port->path + ".SIZES(" + size.point + ")";
  const auto* element = dynamic_cast<const QZ_VarParam*>(problem.Find(target.c_str()));
  const YWValue& upper = element != nullptr ? element->CurrentUpper() : YWValue();
  double x = 0;
  if (!Decimal(st.words[2], x)) return true;  // refused before the build
  const bool bounded =
      upper.ValueType() == YWValue::kReal || upper.ValueType() == YWValue::kInteger;
  const double most = upper.ValueType() == YWValue::kReal ? upper.Real() : upper.Integer();
  if (!bounded || x <= most) return true;
  Refuse(st.where + ": " + option + " " + st.words[2] + " is above the upper bound " +
         zebexp::RealText(most) + " of " + target + ", the size it gives: write a size above 0 " +
         "and at most " + zebexp::RealText(most));
  return false;
}

// A count the user gives an integer parameter or a global one is written
// in digits, as every count of a problem file is: the host would read 1e3
// as 1000 and 2.0 as 2. False with one line naming the count to write.
bool CheckCountText(zebexp::Problem& problem, const Statement& st) {
  const std::string& name = st.words[0];
  const std::string& text = st.words[1];
  const QZ_Type* target = st.verb == "global" ? problem.GetSimulation().Global(name.c_str())
                                              : problem.Find(name.c_str());
  if (dynamic_cast<const QZ_INTEGERPARAMETER*>(target) == nullptr || WrittenInDigits(text))
    return true;
  double x = 0;
  const bool whole = WholeNumber(text, -2147483648.0, 2147483647.0, x);
  Refuse(st.where + ": " + name + " takes a whole number written in digits, not \"" + text + "\"" +
         (whole ? " (write " + std::to_string(static_cast<long long>(x)) + ")" : ""));
  return false;
}

}  // namespace

bool CheckSettings(zebexp::Problem& problem, const std::vector<Statement>& statements) {
  std::vector<SolidSubstream> ports;
  bool portsFound = false;
  for (const Statement& st : statements) {
    if (st.verb == "set" &&
        !(CheckCountText(problem, st) && CheckPropertyList(problem, st) &&
          CheckOptionValue(problem, st) && CheckCoefficients(problem, st, statements)))
      return false;
    if (st.verb == "global" && !CheckCountText(problem, st)) return false;
    if (st.verb == "listoption" &&
        !(CheckAttributes(problem, st) && CheckSizeOption(problem, st, ports, portsFound)))
      return false;
  }
  return true;
}

void WarnFractionSums(const zebexp::Problem& problem, const std::vector<Statement>& statements) {
  // Each array once, in the order the statements first fix it.
  std::vector<std::string> arrays;
  std::unordered_set<std::string> seen;
  for (const Statement& st : statements) {
    if (st.verb != "fix") continue;
    const std::size_t open = st.words[0].find('(');
    if (open == std::string::npos) continue;
    std::string array = st.words[0].substr(0, open);
    if (seen.insert(array).second) arrays.push_back(std::move(array));
  }
  for (const std::string& path : arrays) {
    auto* array = dynamic_cast<QZ_Matrix*>(problem.Find(path.c_str()));
    if (array == nullptr || array->ElementCount() == 0) continue;
    // Fractions: a unit of one kind over the same (kmol/kmol, kg/kg), every
    // element fixed.
    double sum = 0;
    bool fractions = true;
    for (int i = 0; i < array->ElementCount() && fractions; ++i) {
      auto* v = dynamic_cast<QZ_Variable*>(array->Element(i));
      const YWValue& unitValue = v != nullptr ? v->CurrentUnit() : YWValue();
      const std::string unit =
          unitValue.ValueType() == YWValue::kText ? unitValue.String() : std::string();
      const std::size_t slash = unit.find('/');
      fractions = v != nullptr && v->CurrentSpec() == QZ_SPEC_FIXED && slash != std::string::npos &&
                  unit.substr(0, slash) == unit.substr(slash + 1);
      if (fractions) sum += v->v();
    }
    if (fractions && std::fabs(sum - 1) > 1e-6)
      std::fprintf(stderr, "qzhost: warning: the fixed fractions %s sum to %s, not 1\n",
                   Escaped(path).c_str(), zebexp::RealText(sum).c_str());
  }
}

void WarnPartialFixes(const zebexp::Problem& problem, const std::vector<Statement>& statements) {
  // Each array once, in the order the statements first fix it, with the
  // elements they fix.
  std::vector<std::pair<std::string, std::unordered_set<const QZ_VarParam*>>> arrays;
  for (const Statement& st : statements) {
    if (st.verb != "fix") continue;
    const std::size_t open = st.words[0].find('(');
    if (open == std::string::npos) continue;
    const std::string array = st.words[0].substr(0, open);
    const auto* element = dynamic_cast<const QZ_VarParam*>(problem.Find(st.words[0].c_str()));
    if (element == nullptr) continue;
    auto at =
        std::find_if(arrays.begin(), arrays.end(), [&](const auto& a) { return a.first == array; });
    if (at == arrays.end()) at = arrays.insert(arrays.end(), {array, {}});
    at->second.insert(element);
  }
  for (const auto& [path, named] : arrays) {
    auto* array = dynamic_cast<QZ_Matrix*>(problem.Find(path.c_str()));
    if (array == nullptr || static_cast<int>(named.size()) >= array->ElementCount()) continue;
    // Over the components of the array's holder: "components".
    bool components = false;
    auto* owner = dynamic_cast<QZ_ModelType*>(array->Owner());
    if (QZ_COMPONENTLISTNAME* list = owner != nullptr ? GenericComponentList(*owner) : nullptr)
      components = array->Rank() == 1 && list->ComponentCount() == array->ElementCount();
    int fixed = 0;  // how many elements the statements fix that stand fixed
    for (const QZ_VarParam* v : named)
      if (const auto* variable = dynamic_cast<const QZ_Variable*>(v))
        fixed += variable->CurrentSpec() == QZ_SPEC_FIXED ? 1 : 0;
    if (fixed == 0) continue;
    for (int i = 0; i < array->ElementCount(); ++i) {
      auto* v = dynamic_cast<QZ_Variable*>(array->Element(i));
      if (v == nullptr || named.count(v) != 0 || v->CurrentSpec() != QZ_SPEC_FIXED ||
          v->AttributeProperty(zebexp::Attribute::kSpec).HasUserValue())
        continue;
      const YWValue& unit = v->CurrentUnit();
      char value[48];
      std::snprintf(value, sizeof value, "%.10g%s", v->v(),
                    unit.ValueType() == YWValue::kText && unit.String()[0] != '\0' ? " " : "");
      const std::string text = unit.ValueType() == YWValue::kText ? unit.String() : std::string();
      std::fprintf(stderr,
                   "qzhost: warning: %s keeps the type's fixed default %s%s (the file fixes %s "
                   "for %d of %d %s)\n",
                   Escaped(problem.PathOf(v)).c_str(), value, Escaped(text).c_str(),
                   Escaped(path).c_str(), fixed, array->ElementCount(),
                   components ? "components" : "elements");
    }
  }
}

}  // namespace qzhost
