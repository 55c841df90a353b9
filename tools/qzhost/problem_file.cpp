// Problem files: the statements of qzhost solve and of a type job's
// settings, read from a file or given as options, and applied to a problem.

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "catalog/container_types.h"
#include "qzhost.h"
#include "zebexp/problem.h"
#include "zebexp/references.h"
#include "zebexp/render.h"
#include "zebexp/routines.h"
#include "zebexp/simulation.h"

namespace qzhost {

const char kStatementsUsage[] =
    "  A problem file holds one statement per line and at least one statement;\n"
    "  words are separated by blanks, a word that starts with a double quote runs\n"
    "  to the next one and may hold blanks (\"\" is the empty word; quotes within a\n"
    "  word are its own, as in F.Z(\"WATER\")), '#' outside a quoted word starts a\n"
    "  comment, and a line holds at most 4096 bytes; a line ends at LF, CR-LF or\n"
    "  CR, and a UTF-8 byte-order mark before the first line is skipped; a file\n"
    "  holds at most 268435456 bytes (256 MiB): reading stops past them, and the\n"
    "  file is refused at the line the first byte too many falls in. A malformed\n"
    "  statement is refused with its file and line (exit 2); so is a value a\n"
    "  global refuses when a binding makes it.\n";

const char kStatementsOrder[] =
    "  set, components, list, listoption, global and solmode apply in their order\n"
    "  before the assignment step (paths of array elements are not known then; in\n"
    "  solve, a set of an array element that does not exist yet applies once the\n"
    "  problem is built, or once a later step made it); fix, free and value after\n"
    "  the problem is built.\n";

namespace {

// The longest line of a file, in bytes, its end not counted.
constexpr std::size_t kLongestLine = 4096;
// The most bytes of a file: reading stops past it, so an endless file ends
// within a second, while every file a host can build in memory is read
// whole (a file of 10^5 feeds takes about 21 MB and the host about 10 GB to
// build it: this many bytes would take more than 100 GB).
constexpr std::size_t kMostBytes = 256 * 1024 * 1024;

bool Refused(const std::string& message) {
  Refuse(message);
  return false;
}

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The words of a line: blanks separate them; a word that starts with a
// double quote runs to the next one and may hold blanks (a double quote
// within a word is the word's own: F.Z("WATER")); '#' outside a quoted word
// ends the line. False with `why` for a quote without its end or a word
// that goes on after it. The words are views into `line`.
bool Words(std::string_view line, std::vector<std::string_view>& words, std::string& why) {
  words.clear();
  const std::size_t n = line.size();
  std::size_t i = 0;
  while (true) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i == n || line[i] == '#') return true;
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        why = "a double quote without its end";
        return false;
      }
      words.push_back(line.substr(i + 1, close - i - 1));
      i = close + 1;
      if (i < n && !IsBlank(line[i]) && line[i] != '#') {
        why = "a word goes on after its closing double quote";
        return false;
      }
      continue;
    }
    const std::size_t start = i;
    while (i < n && !IsBlank(line[i]) && line[i] != '#') ++i;
    words.push_back(line.substr(start, i - start));
  }
}

// The words a verb takes; -1 for no statement. The verbs are few: the last
// one asked is remembered, as a file mostly repeats a few.
int WordsOfVerb(std::string_view verb) {
  static std::string last;
  static int lastWords = -1;
  if (!last.empty() && verb == last) return lastWords;
  const std::string text(verb);
  const int wanted = WordsOf(text);
  if (wanted >= 0) {
    last = text;
    lastWords = wanted;
  }
  return wanted;
}

// One line: checked, and its statement added to `out` (none for a line
// without one). Null `out` checks the line only. `where` names the line
// ("file:line"), made only when it is needed. Without `report` a line
// refused says nothing.
template <typename Where>
bool TakeLine(std::string_view line, const Where& where, std::vector<std::string_view>& words,
              std::vector<Statement>* out, bool report = true) {
  const auto Refused = [report](const std::string& message) {
    return report ? qzhost::Refused(message) : false;
  };
  if (line.find('\0') != std::string_view::npos)
    return Refused(where() + ": a NUL byte in the line");
  std::string why;
  if (!Words(line, words, why)) return Refused(where() + ": " + why);
  if (words.empty()) return true;
  const std::string_view verb = words.front();
  const int wanted = WordsOfVerb(verb);
  if (wanted < 0)
    return Refused(where() + ": unknown statement \"" + std::string(verb) + "\"" +
                   DidYouMean(std::string(verb), StatementVerbs()));
  if (static_cast<int>(words.size()) - 1 != wanted)
    return Refused(where() + ": " + std::string(verb) + " takes " + std::to_string(wanted) +
                   " word(s)");
  if (out == nullptr) return true;
  Statement& st = out->emplace_back();
  st.where = where();
  st.verb = verb;
  st.words.reserve(words.size() - 1);
  for (std::size_t w = 1; w < words.size(); ++w) st.words.emplace_back(words[w]);
  return true;
}

// A line of a file's bytes starting at `at`: where it ends (at CR or LF,
// or with the bytes) and the length of a byte-order mark that opens the
// first line (`number` 1).
struct LineEnd {
  std::size_t end;
  std::size_t mark;
};
LineEnd LineAt(std::string_view bytes, std::size_t at, int number, bool returns) {
  std::size_t end = returns ? bytes.find_first_of("\r\n", at) : bytes.find('\n', at);
  if (end == std::string_view::npos) end = bytes.size();
  // A UTF-8 byte-order mark before the first line is no part of it, nor
  // of its length.
  const std::size_t mark =
      number == 1 && end - at >= 3 && bytes.substr(at, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  return {end, mark};
}

// The lines of a file's first bytes, walked while more are read, so that a
// line longer than a line may be ends the reading there: an endless file
// of one line is refused at once, as it would be once read to the most
// bytes. A line is taken as known when nothing after it can change it: a
// CR anywhere makes CR end lines as well as LF, so a line up to its LF
// holds no CR, and one up to its CR waits for the byte after it (an LF
// there belongs to it). The line too long is the file's refusal unless a
// line before it is refused, which only a file within the most bytes is:
// then the file is read on.
class LongLines {
 public:
  // Whether `bytes`, the first of a file that goes on, hold a line too
  // long after lines the file takes; `number` is that line's.
  bool Seen(std::string_view bytes, int& number) {
    for (;; ++line_) {
      const LineEnd e = LineAt(bytes, at_, line_, true);
      if (e.end - at_ - e.mark > kLongestLine) {
        number = line_;
        return Taken(bytes);
      }
      if (e.end == bytes.size() || (bytes[e.end] == '\r' && e.end + 1 == bytes.size()))
        return false;
      at_ = e.end + (bytes[e.end] == '\r' && bytes[e.end + 1] == '\n' ? 2 : 1);
    }
  }

 private:
  // Whether the lines before the one at at_ are all taken.
  bool Taken(std::string_view bytes) const {
    std::vector<std::string_view> words;
    const auto where = [] { return std::string(); };
    for (std::size_t at = 0, number = 1; at < at_; ++number) {
      const LineEnd e = LineAt(bytes, at, static_cast<int>(number), true);
      if (!TakeLine(bytes.substr(at + e.mark, e.end - at - e.mark), where, words, nullptr, false))
        return false;
      at = e.end + (bytes[e.end] == '\r' && bytes[e.end + 1] == '\n' ? 2 : 1);
    }
    return true;
  }

  std::size_t at_ = 0;  // where the line `line_` starts
  int line_ = 1;
};

}  // namespace

bool ReadLine(const std::string& line, const std::string& where, std::vector<Statement>& out) {
  std::vector<std::string_view> words;
  const auto named = [&] { return where; };
  return TakeLine(line, named, words, &out);
}

bool ReadFile(const std::string& path, std::vector<Statement>& out) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  const int opened = errno;
  if (!file) return Refused("cannot read " + path + ": " + std::strerror(opened));
  // The file's bytes first, up to one past the most. A file that holds more
  // is refused at the line the first byte too many falls in (or at a line
  // too long before it) before any statement is read: an endless file costs
  // reading the most bytes and counting their lines.
  // One block grown by realloc, which moves a large block's pages rather
  // than copying them, and nothing written before fread writes it.
  std::unique_ptr<char, void (*)(void*)> block(nullptr, &std::free);
  std::size_t size = 0;
  int failed = 0;
  LongLines longLines;
  for (std::size_t chunk = 1 << 16; size <= kMostBytes; chunk = std::min(chunk * 2, kMostBytes)) {
    const std::size_t want = std::min(chunk, kMostBytes + 1 - size);
    char* grown = static_cast<char*>(std::realloc(block.get(), size + want));
    if (grown == nullptr) throw std::bad_alloc();
    block.release();
    block.reset(grown);
    const std::size_t got = std::fread(grown + size, 1, want, file.get());
    size += got;
    if (got == want) {
      int number = 0;
      if (size <= kMostBytes && longLines.Seen(std::string_view(grown, size), number))
        return Refused(path + ":" + std::to_string(number) + ": a line longer than " +
                       std::to_string(kLongestLine) + " bytes");
      continue;
    }
    if (std::ferror(file.get())) failed = errno != 0 ? errno : EIO;
    break;
  }
  file.reset();
  // Past the most bytes, the lines before it are only walked: the file is
  // refused at the line of byte kMostBytes (0-based), or at a longer line
  // than a line may be before it.
  const std::string_view text(block.get(), size);
  const bool over = text.size() > kMostBytes;
  const std::string_view bytes = text.substr(0, kMostBytes);
  const bool returns = bytes.find('\r') != std::string_view::npos;
  const std::size_t before = out.size();
  std::vector<std::string_view> words;
  std::size_t at = 0;
  for (int number = 1;; ++number) {
    const auto where = [&] { return path + ":" + std::to_string(number); };
    const auto [end, mark] = LineAt(bytes, at, number, returns);
    if (end - at - mark > kLongestLine)
      return Refused(where() + ": a line longer than " + std::to_string(kLongestLine) + " bytes");
    const auto tooMany = [&] {
      return Refused(where() + ": more than " + std::to_string(kMostBytes) + " bytes in the file");
    };
    std::size_t next = end + 1;
    if (end == bytes.size()) {
      // The line ends with the file, or with the bytes read.
      if (over) return tooMany();
      if (failed != 0) return Refused("cannot read " + path + ": " + std::strerror(failed));
    } else if (bytes[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      // CR-LF ends the line as LF does; its LF may be the first byte too many.
      if (end + 1 == kMostBytes) return tooMany();
      next = end + 2;
    }
    if (!over) {
      const std::string_view line = bytes.substr(at + mark, end - at - mark);
      if (!TakeLine(line, where, words, &out)) return false;
    }
    if (end == bytes.size()) break;
    at = next;
  }
  if (out.size() == before) return Refused(path + " holds no statement");
  return true;
}

bool IsSetting(const Statement& st) {
  return st.verb == "set" || st.verb == "components" || st.verb == "list" ||
         st.verb == "listoption" || st.verb == "global" || st.verb == "solmode";
}

bool IsValue(const Statement& st) {
  return st.verb == "fix" || st.verb == "free" || st.verb == "value";
}

namespace {

// The names of a comma-separated list ("" none); false for an empty name.
bool NameList(const Statement& st, const std::string& text, std::vector<std::string>& names) {
  names.clear();
  if (text.empty()) return true;
  for (std::string& name : Split(text, ',')) {
    if (name.empty()) return Refused(st.where + ": an empty name in \"" + text + "\"");
    names.push_back(std::move(name));
  }
  return true;
}

// The parts of `text` separated by `separator` outside double quotes and
// parentheses ("S.FCR(\"A.B\").LOWER": S, FCR("A.B"), LOWER).
std::vector<std::string> SplitOutside(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  int depth = 0;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '(') ++depth;
    if (!quoted && c == ')') --depth;
    if (c == separator && !quoted && depth == 0) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

bool Quoted(const std::string& index) {
  return index.size() >= 2 && index.front() == '"' && index.back() == '"';
}

bool Digits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

// The members of a set as the user writes them.
std::vector<std::string> MembersOf(const QZ_Set& set) {
  std::vector<std::string> members;
  const YWValue& value = set.Members();
  for (int i = 0; i < value.SetSize(); ++i)
    members.push_back(value.ValueType() == YWValue::kIntSet ? std::to_string(value.Integer(i))
                                                            : value.String(i));
  return members;
}

// Whether `index` (a member as written, unquoted) is one of `members`,
// without regard to case.
bool Holds(const std::vector<std::string>& members, const std::string& index) {
  return std::any_of(members.begin(), members.end(), [&](const std::string& m) {
    return strcasecmp(m.c_str(), index.c_str()) == 0;
  });
}

// The components of a model's, port's or structure's list (none for null).
std::vector<std::string> ComponentsOf(QZ_ModelType* object) {
  std::vector<std::string> components;
  QZ_COMPONENTLISTNAME* list = object != nullptr ? GenericComponentList(*object) : nullptr;
  for (int i = 0; list != nullptr && i < list->ComponentCount(); ++i)
    components.emplace_back(list->Component(i));
  return components;
}

// For a path the problem does not hold, what to write: at the first part it
// does not hold, the closest members of the object before it, or for an
// element of an array the index written as its set takes it (a name quoted,
// a number not: write S.FCR("METHANOL")), the components a holder lacks (S
// has no components: add components S ...), or what the index set holds
// (METHANOL is not in S's components A, B). "" when there is nothing to say.
std::string PathHint(const zebexp::Problem& problem, const std::string& path,
                     const std::string& where) {
  const std::vector<std::string> parts = SplitOutside(path, '.');
  std::string prefix = parts[0];
  if (problem.Find(prefix.c_str()) == nullptr) return "";
  std::size_t p = 1;
  for (; p < parts.size() && problem.Find((prefix + "." + parts[p]).c_str()) != nullptr; ++p)
    prefix += "." + parts[p];
  if (p == parts.size()) return "";
  const std::string& part = parts[p];
  const std::size_t open = part.find('(');
  const std::string arrayPath = prefix + "." + part.substr(0, open);
  auto* array = dynamic_cast<QZ_Matrix*>(problem.Find(arrayPath.c_str()));
  if (open == std::string::npos || array == nullptr) {
    // The members closest by name (of an element, the arrays, with the
    // index as written); else the member whose name the part starts with
    // (S.Temp: S.T).
    auto* holder = dynamic_cast<QZ_Container*>(problem.Find(prefix.c_str()));
    if (holder == nullptr) return "";
    const std::string written = part.substr(0, open);
    std::vector<std::string> members;
    std::string longest;
    // The members of the holder's parts (its sub-models and ports) too, a
    // member of the name written first: the path that works one level
    // down (STRMSENSOR.VALIDPHASES: STRMSENSOR.FLASH.VALIDPHASES).
    std::vector<std::string> below;
    const auto take = [&](const std::string& path) {
      return open == std::string::npos ||
             dynamic_cast<QZ_Matrix*>(problem.Find(path.c_str())) != nullptr;
    };
    for (int i = 0; i < holder->PropertyCount(); ++i) {
      QZ_Type* member = holder->Property(i);
      const char* name = member->Name();
      const std::string path = prefix + "." + name;
      if (auto* sub = dynamic_cast<QZ_ModelType*>(member)) {
        for (int j = 0; j < sub->PropertyCount(); ++j) {
          const char* inner = sub->Property(j)->Name();
          const std::string innerPath = path + "." + inner;
          if (!take(innerPath)) continue;
          (strcasecmp(inner, written.c_str()) == 0 ? below : members).push_back(innerPath);
        }
      }
      if (!take(path)) continue;
      members.push_back(path);
      const std::size_t size = std::strlen(name);
      if (size < open && size > longest.size() && strncasecmp(part.c_str(), name, size) == 0)
        longest = members.back();
    }
    const std::string index = open == std::string::npos ? "" : part.substr(open);
    std::vector<std::string> close = below;
    for (std::string& c : Closest(arrayPath, members)) close.push_back(std::move(c));
    if (close.size() > 3) close.resize(3);
    if (close.empty() && !longest.empty()) close.push_back(longest);
    for (std::string& c : close) c += index;
    return DidYouMean(close);
  }
  if (array == nullptr || array->Rank() == 0 || part.back() != ')') return "";
  std::vector<std::string> indices =
      SplitOutside(part.substr(open + 1, part.size() - open - 2), ',');
  if (static_cast<int>(indices.size()) != array->Rank()) return "";
  // An index written as its set does not take it.
  bool rewritten = false;
  for (int d = 0; d < array->Rank(); ++d) {
    std::string& index = indices[static_cast<std::size_t>(d)];
    const bool integers = dynamic_cast<const QZ_INTEGERSET*>(array->BoundSet(d)) != nullptr;
    if (!integers && !Quoted(index) && !index.empty() && index.find('"') == std::string::npos) {
      index = "\"" + index + "\"";
      rewritten = true;
    } else if (integers && Quoted(index) && Digits(index.substr(1, index.size() - 2))) {
      index = index.substr(1, index.size() - 2);
      rewritten = true;
    }
  }
  if (rewritten) {
    std::vector<std::string> fixed = parts;
    fixed[p] = part.substr(0, open) + "(" + Joined(indices, ",") + ")";
    const std::string written = Joined(fixed, ".");
    return "; write " + written + PathHint(problem, written, where);
  }
  for (int d = 0; d < array->Rank(); ++d) {
    const QZ_Set& set = *array->BoundSet(d);
    std::string index = indices[static_cast<std::size_t>(d)];
    if (Quoted(index)) index = index.substr(1, index.size() - 2);
    const std::vector<std::string> members = MembersOf(set);
    if (Holds(members, index)) continue;
    // The components of the array's holder, named by the instance when its
    // list is the same (a contained object's follows its holder's).
    std::vector<std::string> components;
    std::string holder = prefix;
    if (auto* owner = dynamic_cast<QZ_ModelType*>(array->Owner())) {
      components = ComponentsOf(owner);
      holder = problem.PathOf(owner);
      if (ComponentsOf(dynamic_cast<QZ_ModelType*>(problem.Find(parts[0].c_str()))) == components)
        holder = parts[0];
    }
    if (members.empty() && components.empty()) {
      const bool option = where.rfind("--", 0) == 0;
      return "; " + holder + " has no components: add " +
             (option ? "--components " + holder + "=" : "components " + holder + " ") + index +
             ",...";
    }
    const bool overComponents =
        !members.empty() && std::all_of(members.begin(), members.end(),
                                        [&](const std::string& m) { return Holds(components, m); });
    if (overComponents && !Holds(components, index))
      return "; " + index + " is not in " + holder + "'s components " + Joined(components, ", ");
    if (members.empty())
      return "; " + arrayPath + " has no elements: its index set " + set.Name() + " is empty";
    return "; " + index + " is not an index of " + arrayPath + ": " + Joined(members, ", ");
  }
  return "";
}

// A value the user fixes lies within its variable's bounds (as they stand
// when it is set): false with one line naming the bound.
bool WithinBounds(const zebexp::Problem& problem, const Statement& st, double x) {
  const auto* v = dynamic_cast<const QZ_VarParam*>(problem.Find(st.words[0].c_str()));
  if (v == nullptr) return true;  // Fix names what is missing
  const YWValue& lower = v->CurrentLower();
  const YWValue& upper = v->CurrentUpper();
  const auto bound = [&](const YWValue& b) {
    return b.ValueType() == YWValue::kReal || b.ValueType() == YWValue::kInteger;
  };
  const auto number = [](const YWValue& b) {
    return b.ValueType() == YWValue::kReal ? b.Real() : static_cast<double>(b.Integer());
  };
  // Bounds that cross hold no value at all: the bounds are at fault, not the
  // value, and the message says so.
  if (bound(lower) && bound(upper) && number(lower) > number(upper))
    return Refused(st.where + ": " + st.words[0] + "'s bounds cross (lower " +
                   zebexp::RealText(number(lower)) + " above upper " +
                   zebexp::RealText(number(upper)) +
                   "): no value lies within them; give it a lower bound at most its upper one");
  if (bound(lower) && x < number(lower))
    return Refused(st.where + ": " + st.words[1] + " is below " + st.words[0] + "'s lower bound " +
                   zebexp::RealText(number(lower)));
  if (bound(upper) && x > number(upper))
    return Refused(st.where + ": " + st.words[1] + " is above " + st.words[0] + "'s upper bound " +
                   zebexp::RealText(number(upper)));
  return true;
}

// A set of a global-structure reference names a structure the problem
// holds, of a type the reference takes: the host binds any other name to
// an empty stand-in, and the holder would read it without a word. False
// with one line naming the structures it can take.
bool NamesAStructure(zebexp::Problem& problem, const Statement& st) {
  auto* ref = dynamic_cast<QZ_GlobalStructureRefBase*>(problem.Find(st.words[0].c_str()));
  if (ref == nullptr || st.words[1].empty()) return true;
  const zebexp::Simulation& simulation = problem.GetSimulation();
  QZ_ModelType* named = simulation.GlobalStructure(st.words[1].c_str());
  if (named != nullptr && ref->CheckCompatibleStructureType(named)) return true;
  std::vector<std::string> takes;
  for (int i = 0; i < problem.InstanceCount(); ++i) {
    const char* name = problem.InstanceName(i);
    QZ_ModelType* structure = simulation.GlobalStructure(name);
    if (structure != nullptr && structure == problem.Instance(i) &&
        ref->CheckCompatibleStructureType(structure))
      takes.push_back(name);
  }
  const std::string fault = named != nullptr
                                ? " names " + st.words[1] + ", not a structure of its type"
                                : " names no structure " + st.words[1];
  if (takes.empty())
    return Refused(st.where + ": " + st.words[0] + fault +
                   ", and the problem has no structure it can name: add one with a structure "
                   "statement and set " +
                   st.words[0] + " to its name");
  return Refused(st.where + ": " + st.words[0] + fault + "; the structures it can name: " +
                 Joined(takes, ", ") + " (set " + st.words[0] + " " + takes.front() + ")");
}

}  // namespace

bool Apply(zebexp::Problem& problem, const Statement& st) {
  std::string why;
  std::vector<std::string> names;
  bool ok = true;
  if (st.verb == "set") {
    ok = problem.Set(st.words[0].c_str(), st.words[1].c_str(), &why);
    if (ok && !NamesAStructure(problem, st)) return false;
  } else if (st.verb == "components") {
    if (!NameList(st, st.words[1], names)) return false;
    ok = problem.SetComponents(st.words[0].c_str(), names, &why);
  } else if (st.verb == "list") {
    if (!NameList(st, st.words[1], names)) return false;
    ok = problem.DefineList(st.words[0].c_str(), names, &why);
  } else if (st.verb == "listoption") {
    if (!NameList(st, st.words[2], names)) return false;
    ok = problem.SetListOption(st.words[0].c_str(), st.words[1].c_str(), names, &why);
  } else if (st.verb == "global") {
    ok = problem.SetGlobal(st.words[0].c_str(), st.words[1].c_str(), &why);
  } else if (st.verb == "solmode") {
    if (st.words[0] != "1" && st.words[0] != "2")
      return Refused(st.where + ": solmode takes 1 (steady state) or 2 (dynamic)");
    zebexp::SetSolutionMode(st.words[0] == "1" ? zebexp::kSteadyStateMode : zebexp::kDynamicMode);
  } else if (IsValue(st)) {
    double x = 0;
    if (st.verb != "free" && !Decimal(st.words[1], x))
      return Refused(st.where + ": \"" + st.words[1] + "\" is no finite decimal number");
    if (st.verb == "fix" && !WithinBounds(problem, st, x)) return false;
    if (st.verb == "fix") ok = problem.Fix(st.words[0].c_str(), x, &why);
    if (st.verb == "value") ok = problem.SetValue(st.words[0].c_str(), x, &why);
    if (st.verb == "free") ok = problem.Free(st.words[0].c_str(), &why);
  } else if (st.verb == "time") {
    double t = 0;
    if (!Decimal(st.words[0], t))
      return Refused(st.where + ": \"" + st.words[0] + "\" is no finite decimal number");
    problem.SetTime(t);
  }
  return ok || Refused(st.where + ": " + why + PathHint(problem, st.words[0], st.where));
}

bool AddStructure(Host& host, zebexp::Problem& problem, const Statement& st) {
  const TypeRow* row = FindType(st.words[1].c_str());
  if (row == nullptr || std::strcmp(row->kind, "structure") != 0)
    return Refused(st.where + ": no structure type " + st.words[1] +
                   DidYouMean(st.words[1], TypeNames("structure")));
  QZ_ModelType* object = host.TryCreate(*row);
  if (object == nullptr) return false;
  std::string why;
  object->AddRef();  // kept for the global structure while the problem takes its own
  const bool added = problem.Add(st.words[0].c_str(), object, &why);
  const bool global =
      added && problem.GetSimulation().AddGlobalStructure(st.words[0].c_str(), object);
  object->Release();
  if (!added) return Refused(st.where + ": " + why);
  if (!global) return Refused(st.where + ": a global structure " + st.words[0] + " exists");
  return true;
}

void Structures::Dimension() {
  // Instances are only ever added at the end: each is looked at once.
  for (const int count = problem.InstanceCount(); seen_ < count; ++seen_)
    if (auto* structure = dynamic_cast<QZ_StructureType*>(problem.Instance(seen_)))
      structures_.push_back(structure);
  for (QZ_StructureType* structure : structures_) structure->SetDims();
}

bool Waits(Structures& structures, const Statement& st) {
  const bool byPath = st.verb == "set" || IsValue(st);
  if (!byPath || st.words.empty() || st.words[0].find('(') == std::string::npos) return false;
  structures.Dimension();
  return structures.problem.Find(st.words[0].c_str()) == nullptr;
}

bool GlobalRefused(const zebexp::Problem& problem, const std::vector<Statement>& statements) {
  const auto& refused = problem.RefusedGlobals();
  if (refused.empty()) return false;
  const Statement* given = nullptr;
  for (const Statement& st : statements)
    if (st.verb == "global" && st.words[0] == refused.front().first) given = &st;
  Refuse((given != nullptr ? given->where + ": " : std::string()) + refused.front().second);
  return true;
}

bool ApplyInRounds(Structures& structures, std::vector<const Statement*> waiting,
                   const std::vector<Statement>& statements) {
  zebexp::Problem& problem = structures.problem;
  for (bool first = true; !waiting.empty(); first = false) {
    std::string why;
    if (!first && !problem.RunAssignmentStep(&why)) {
      if (GlobalRefused(problem, statements)) return false;
      std::fprintf(stderr, "qzhost: the assignment step failed: %s\n", why.c_str());
      return false;
    }
    std::vector<const Statement*> left;
    for (const Statement* st : waiting) {
      if (Waits(structures, *st))
        left.push_back(st);
      else if (!Apply(problem, *st))
        return false;
    }
    if (left.size() == waiting.size()) return Apply(problem, *left.front()) && false;
    waiting = std::move(left);
  }
  return true;
}

bool ApplySetting(Structures& structures, const Statement& st) {
  structures.Dimension();
  return Apply(structures.problem, st);
}

QZ_VarParam* GenericConnectionFlag(QZ_PortType& port) {
  auto* generic = dynamic_cast<QZ_GENERICPORT*>(&port);
  return generic != nullptr ? &generic->IsConnected : nullptr;
}

QZ_COMPONENTLISTNAME* GenericComponentList(QZ_ModelType& object) {
  if (auto* port = dynamic_cast<QZ_GENERICPORT*>(&object)) return &port->ComponentList;
  if (auto* model = dynamic_cast<QZ_GENERICMODEL*>(&object)) return &model->ComponentList;
  if (auto* structure = dynamic_cast<QZ_GENERICSTRUCTURE*>(&object))
    return &structure->ComponentList;
  return nullptr;
}

}  // namespace qzhost
