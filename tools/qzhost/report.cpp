// What qzhost solve prints of a problem: values with their units, the
// stream table, the text of named equations and what fixed a variable.

#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "catalog/container_types.h"
#include "open_index.h"
#include "qzhost.h"
#include "zebexp/assignment_log.h"
#include "zebexp/evaluate.h"
#include "zebexp/render.h"
#include "zebexp/solver.h"
#include "zebexp/vars.h"

namespace qzhost {
namespace {

// The phases a model may split its contents into: each with its fraction
// of the whole, its composition and its phase factor.
struct PhaseKind {
  const char* name;
  const char* fraction;
  const char* composition;
  const char* factor;
};
constexpr PhaseKind kPhases[] = {{"vapour", "VF", "Y", "VFACTOR"},
                                 {"liquid", "LF", "X", "LFACTOR"},
                                 {"liquid 1", "LF1", "X1", "L1FACTOR"},
                                 {"liquid 2", "LF2", "X2", "L2FACTOR"}};
constexpr int kPhaseCount = 4;
// The widest line of the stream table that holds more than one column.
constexpr std::size_t kTableWidth = 120;
// The mark of an incipient phase's rows.
constexpr const char* kIncipient = " (incipient)";
constexpr int kVapour = 0;
constexpr int kLiquid = 1;
constexpr int kLiquid1 = 2;
constexpr int kLiquid2 = 3;

// The rows of a column in table order: these members, the compositions
// of the whole, then each phase's flow and composition.
const char* const kScalars[] = {"T", "P", "F", "FM", "MW", "H", "RHO", "VF", "LF1", "LF2"};
constexpr int kScalarCount = 10;
const char* const kCompositions[] = {"ZN", "Z"};  // ZN: a stream's normalised one
constexpr int kCompositionCount = 2;
int PhaseRank(int phase, bool composition) {
  return kScalarCount + kCompositionCount + 2 * phase + (composition ? 1 : 0);
}
// A polymer stream's attributes, after the phases: the degree of
// polymerisation, the segments' weight and the attribute flows the
// stream's attribute list selects (an array's rows per segment).
const char* const kPolymerRows[] = {"DPN",   "DPW",   "MWN",    "MWW",   "PDI",
                                    "MWSEG", "ZMOMC", "SFLOWC", "SMOMC", "TMOMC"};

QZ_Variable* VariableAt(const zebexp::Problem& problem, const std::string& path) {
  return dynamic_cast<QZ_Variable*>(problem.Find(path.c_str()));
}

bool Fixed(const zebexp::Problem& problem, QZ_Variable* v) {
  bool fixed = v->CurrentSpec() == QZ_SPEC_FIXED;
  for (const QZ_Variable* m : problem.Matched(v))
    fixed = fixed || m->CurrentSpec() == QZ_SPEC_FIXED;
  return fixed;
}

// Six significant digits: the stream table.
std::string Six(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", x);
  return buf;
}

bool IsStream(const std::string& type) {
  return type == "MATERIALSTREAM" || type == "POLYMERSTREAM";
}

// The path of what holds the last member of a path ("S" for
// "S.PFLASH2(1)"): up to its last dot outside indices; "" for none.
std::string HolderPath(const std::string& path) {
  int depth = 0;
  bool quoted = false;
  std::size_t dot = std::string::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (quoted) {
      quoted = c != '"';
    } else if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == '.' && depth == 0) {
      dot = i;
    }
  }
  return dot == std::string::npos ? std::string() : path.substr(0, dot);
}

// An element's index as a key: "BENZENE" for ("BENZENE"), "1,2" for (1,2).
std::string IndexKey(std::string index) {
  if (index.size() >= 2 && index.front() == '(' && index.back() == ')')
    index = index.substr(1, index.size() - 2);
  if (index.size() >= 2 && index.front() == '"' && index.back() == '"' &&
      index.find('"', 1) == index.size() - 1)
    index = index.substr(1, index.size() - 2);
  return index;
}

// The names of groups of matched variables, as the problem's GroupName
// gives them. The path of each matched variable is found once, in the
// order of the problem's variables (instance after instance): the problem
// builds an instance's table of element names whenever a path lies in
// another instance than the one before, and a group's members lie in the
// instances its connections join.
class GroupNames {
 public:
  explicit GroupNames(const zebexp::Problem& problem) : problem_(problem) {
    const auto hashOf = [](const Path& p) { return Hash(p.variable); };
    for (QZ_Variable* v : problem.Variables()) {
      if (problem.Matched(v).empty()) continue;
      const std::string path = problem.PathOf(v);
      index_.Insert(Path{v, text_.size(), path.size()}, Hash(v), hashOf);
      text_ += path;
    }
  }
  // The path of a variable.
  std::string PathOf(const QZ_Variable* v) const {
    std::string path;
    AppendPath(path, v);
    return path;
  }
  // The paths of its group joined by " = ", or its own path.
  std::string Of(QZ_VarParam* v) const {
    const zebexp::Problem::Group group = problem_.Matched(v);
    if (group.empty()) return problem_.PathOf(v);
    std::string name;
    for (const QZ_Variable* m : group) {
      if (!name.empty()) name += " = ";
      AppendPath(name, m);
    }
    return name;
  }

 private:
  // A matched variable's path: where it stands in `text_` (the paths back to
  // back, one block rather than a string each).
  struct Path {
    const QZ_Variable* variable;  // null: a free slot
    std::size_t begin;
    std::size_t size;
  };
  struct Rules {
    static Path Free() { return Path{nullptr, 0, 0}; }
    static bool IsFree(const Path& p) { return p.variable == nullptr; }
    static constexpr std::size_t kFirst = 1024;
    static constexpr std::size_t kFullTimes = 1, kFullPer = 2;
  };
  static std::size_t Hash(const QZ_Variable* v) {
    return zebexp::SpreadBits(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(v)));
  }
  // Appends a variable's path: from `text_` when it is matched.
  void AppendPath(std::string& out, const QZ_Variable* v) const {
    const Path* at = index_.Find(Hash(v), [v](const Path& p) { return p.variable == v; });
    if (at != nullptr)
      out.append(text_, at->begin, at->size);
    else
      out += problem_.PathOf(v);
  }

  const zebexp::Problem& problem_;
  std::string text_;
  zebexp::OpenIndex<Path, Rules> index_;
};

// The names of a list, found by their text: their numbers in the list in
// one table (open_index.h) with a part of each name's hash, so that a probe
// reads a name only where the parts agree; a large flowsheet's list holds
// hundreds of thousands.
class NameSet {
 public:
  explicit NameSet(const zebexp::NameList& names) : names_(names) {
    const auto hashOf = [](const Slot& s) { return static_cast<std::size_t>(s.hash); };
    index_.Reserve(names.size(), hashOf);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::size_t hash = Hash(names[i]);
      if (!Contains(names[i], hash))
        index_.Insert(Slot{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(hash)}, hash,
                      hashOf);
    }
  }
  bool Contains(std::string_view name) const { return Contains(name, Hash(name)); }

 private:
  struct Slot {
    std::uint32_t name;  // its number in the list; kFree: none
    std::uint32_t hash;  // the low bits of its hash
  };
  static constexpr std::uint32_t kFree = UINT32_MAX;
  struct Rules {
    static Slot Free() { return Slot{kFree, 0}; }
    static bool IsFree(const Slot& s) { return s.name == kFree; }
    static constexpr std::size_t kFirst = 16;
    static constexpr std::size_t kFullTimes = 1, kFullPer = 2;
  };
  static std::size_t Hash(std::string_view name) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>()(name));
  }
  bool Contains(std::string_view name, std::size_t hash) const {
    return index_.Find(hash, [&](const Slot& s) {
      return s.hash == static_cast<std::uint32_t>(hash) && names_[s.name] == name;
    }) != nullptr;
  }

  zebexp::NameList names_;  // shares the list's names
  zebexp::OpenIndex<Slot, Rules> index_;
};

// The problem's variables as the table reads them: by path, each with
// whether an equation sets it.
class Reader {
 public:
  Reader(const zebexp::Problem& problem, const zebexp::NameList& unused, const Units& units)
      : problem_(problem), groups_(problem), unused_(unused), units_(units) {}

  QZ_Variable* At(const std::string& path) const { return VariableAt(problem_, path); }
  std::string Unit(const QZ_VarParam& v) const { return units_.Of(v); }
  // In an equation (a group of matched variables: any member), or fixed.
  bool Set(QZ_Variable* v) const {
    return !unused_.Contains(groups_.Of(problem_.Representative(v)));
  }
  // The elements of an array of variables with their indices
  // ("(\"BENZENE\")"), in index order; none for no array.
  std::vector<std::pair<std::string, QZ_Variable*>> Elements(const std::string& path) const {
    std::vector<std::pair<std::string, QZ_Variable*>> out;
    auto* array = dynamic_cast<QZ_Matrix*>(problem_.Find(path.c_str()));
    if (array == nullptr) return out;
    for (int i = 0; i < array->ElementCount(); ++i)
      if (auto* v = dynamic_cast<QZ_Variable*>(array->Element(i)))
        out.emplace_back(problem_.PathOf(v).substr(path.size()), v);
    return out;
  }

 private:
  const zebexp::Problem& problem_;
  const GroupNames groups_;
  const NameSet unused_;
  const Units& units_;
};

// How a model splits its contents into phases.
struct PhaseSplit {
  bool known = false;        // some equation splits them, or the model holds one phase
  bool byFractions = false;  // phase fractions in equations: a flash element
  std::string word;          // the phase state
  bool present[kPhaseCount] = {};
  // Absent, but on the verge of forming: its fraction 0 and its fractions
  // summing to 1 (a bubble point's vapour, a dew point's liquid), so that
  // its composition is the first bubble's or drop's.
  bool incipient[kPhaseCount] = {};
  // An equation sets its fraction and its composition: its absence is known.
  bool examined[kPhaseCount] = {};
  double fraction[kPhaseCount] = {};
  bool freeWater = false;  // liquid 2 is free water
};

// `zero`: the solve's tolerance; a phase fraction within it of 0 is 0, so
// that a phase at its incipient point reads one way from every start.
PhaseSplit SplitOf(const zebexp::Problem& problem, const Reader& reader, const QZ_ModelType& model,
                   const std::string& path, double zero) {
  PhaseSplit split;
  std::string type = TypeName(model);
  // A held external-variable model: the holder's phases are its FLASH's.
  if (const auto* held = dynamic_cast<const QZ_ModelType*>(problem.Find((path + ".FLASH").c_str())))
    type = TypeName(*held);
  split.freeWater =
      type.find("FLASH2W") != std::string::npos || type.find("LWE") != std::string::npos;
  if (type == "PROPS_SOLID") {
    split.known = true;
    split.word = "solid";
    return split;
  }
  if (type == "PROPS_VAPOR" || type == "PROPS_LIQUID") {
    const int p = type == "PROPS_VAPOR" ? kVapour : kLiquid;
    split.known = true;
    split.present[p] = true;
    split.fraction[p] = 1;
  }
  for (int p = 0; p < kPhaseCount && !split.known; ++p) {
    const PhaseKind& kind = kPhases[p];
    QZ_Variable* fraction = reader.At(path + "." + kind.fraction);
    const auto composition = reader.Elements(path + "." + kind.composition);
    if (fraction == nullptr || !reader.Set(fraction) || composition.empty()) continue;
    split.byFractions = true;
    split.examined[p] = true;
    // What the phase's fractions lack of summing to 1: its factor where an
    // equation sets one.
    double lack = 1;
    QZ_Variable* factor = reader.At(path + "." + kind.factor);
    if (factor != nullptr && reader.Set(factor)) {
      lack = factor->v();
    } else {
      for (const auto& element : composition) lack -= element.second->v();
    }
    split.fraction[p] = fraction->v();
    split.present[p] = fraction->v() > zero && fraction->v() > lack;
    split.incipient[p] =
        std::fabs(fraction->v()) <= zero && std::fabs(lack) <= zero &&
        std::all_of(composition.begin(), composition.end(),
                    [&](const auto& element) { return reader.Set(element.second); });
  }
  split.known = split.known || split.byFractions;
  int count = 0;
  for (const bool present : split.present) count += present ? 1 : 0;
  if (count == 1) split.word = split.present[kVapour] ? "vapour" : "liquid";
  if (count == 2) split.word = "two-phase";
  if (count >= 3) split.word = "three-phase";
  return split;
}

void AddRow(StreamColumn& column, const Reader& reader, const std::string& member,
            const std::string& index, QZ_Variable* v, double value, bool set, int rank,
            const char* note = "") {
  StreamRow row;
  row.name = member + index + note;
  row.member = member;
  row.element = IndexKey(index);
  row.unit = reader.Unit(*v);
  row.value = value;
  row.set = set;
  row.rank = rank;
  column.rows.push_back(std::move(row));
}

void AddComposition(StreamColumn& column, const Reader& reader, const std::string& path,
                    const char* member, int rank, const char* note = "") {
  for (const auto& [index, v] : reader.Elements(path + "." + member))
    AddRow(column, reader, member, index, v, v->v(), reader.Set(v), rank, note);
}

// A column's rows: its own members, and the rows of the phases `split`
// finds present; `flows`: F times each phase's fraction as well.
StreamColumn MakeColumn(const Reader& reader, const std::string& path, const PhaseSplit& split,
                        bool flows, bool polymer = false) {
  StreamColumn column;
  column.path = path;
  column.phase = split.word;
  using Phase = StreamColumn::Phase;
  for (int p = 0; p < kPhaseCount; ++p)
    column.state[p] = split.present[p]     ? Phase::kPresent
                      : split.incipient[p] ? Phase::kIncipient
                      : split.examined[p]  ? Phase::kAbsent
                                           : Phase::kUnknown;
  // The liquids together, where the split knows them apart only: present
  // with either, absent without both.
  const Phase one = column.state[kLiquid1], two = column.state[kLiquid2];
  if (column.state[kLiquid] == Phase::kUnknown && one != Phase::kUnknown && two != Phase::kUnknown)
    column.state[kLiquid] = one == Phase::kPresent || two == Phase::kPresent ? Phase::kPresent
                            : one == Phase::kIncipient || two == Phase::kIncipient
                                ? Phase::kIncipient
                                : Phase::kAbsent;
  if (split.freeWater) column.liquid2 = "free water";
  for (int i = 0; i < kScalarCount; ++i)
    if (QZ_Variable* v = reader.At(path + "." + kScalars[i]))
      AddRow(column, reader, kScalars[i], "", v, v->v(), reader.Set(v), i);
  for (int i = 0; i < kCompositionCount; ++i)
    AddComposition(column, reader, path, kCompositions[i], kScalarCount + i);
  QZ_Variable* flow = flows ? reader.At(path + ".F") : nullptr;
  for (int p = 0; p < kPhaseCount; ++p) {
    const std::string name = p == kLiquid2 && split.freeWater ? "free water" : kPhases[p].name;
    if (split.incipient[p]) {  // its composition only: it has no flow
      column.phases.push_back(name + kIncipient);
      AddComposition(column, reader, path, kPhases[p].composition, PhaseRank(p, true), kIncipient);
    }
    if (!split.present[p]) continue;
    column.phases.push_back(name);
    if (flow != nullptr)
      AddRow(column, reader, name + " flow", "", flow, flow->v() * split.fraction[p],
             reader.Set(flow), PhaseRank(p, false));
    AddComposition(column, reader, path, kPhases[p].composition, PhaseRank(p, true));
  }
  int rank = PhaseRank(kPhaseCount, false);
  for (const char* member : kPolymerRows) {
    if (!polymer) break;
    if (QZ_Variable* v = reader.At(path + "." + member))
      AddRow(column, reader, member, "", v, v->v(), reader.Set(v), rank);
    else
      AddComposition(column, reader, path, member, rank);
    ++rank;
  }
  return column;
}

}  // namespace

std::vector<StreamColumn> StreamColumns(const zebexp::Problem& problem,
                                        const zebexp::NameList& unused, const Units& units,
                                        double tolerance) {
  const Reader reader(problem, unused, units);
  // The models with their paths and type names; the streams' phase
  // elements: the first property model each stream holds (PVAP(1),
  // PFLASH2(1), ...; the forward ones come before the reverse-flow ones).
  struct Model {
    const QZ_ModelType* model;
    std::string path;
    std::string type;
    bool port;
  };
  std::vector<Model> models;
  for (QZ_ModelType* model : problem.Models())
    models.push_back({model, problem.PathOf(model), TypeName(*model),
                      dynamic_cast<QZ_PortType*>(model) != nullptr});
  std::unordered_set<std::string> streams;
  for (const Model& m : models)
    if (IsStream(m.type)) streams.insert(m.path);
  std::unordered_map<std::string, const Model*> elementOf;
  for (const Model& m : models)
    if (m.type.rfind("PROPS_", 0) == 0 && streams.count(HolderPath(m.path)) != 0)
      elementOf.emplace(HolderPath(m.path), &m);

  std::vector<StreamColumn> columns;
  std::unordered_map<std::string, std::size_t> columnAt;
  for (const Model& m : models) {
    if (m.port) continue;
    if (IsStream(m.type)) {
      const auto element = elementOf.find(m.path);
      const PhaseSplit split =
          element == elementOf.end()
              ? PhaseSplit()
              : SplitOf(problem, reader, *element->second->model, element->second->path, tolerance);
      columns.push_back(MakeColumn(reader, m.path, split, true, m.type == "POLYMERSTREAM"));
    } else if (reader.At(m.path + ".T") != nullptr && reader.At(m.path + ".P") != nullptr) {
      const PhaseSplit split = SplitOf(problem, reader, *m.model, m.path, tolerance);
      if (!split.byFractions) continue;
      columns.push_back(MakeColumn(reader, m.path, split, false));
    } else {
      continue;
    }
    columnAt.emplace(m.path, columns.size() - 1);
  }
  // What each column stands for: its model, and the ports and property
  // models (a stream's phase element, a holder's held flash) within it,
  // not other sub-models (a stream's sensor).
  std::unordered_map<std::string, const Model*> byPath;
  for (const Model& m : models) byPath.emplace(m.path, &m);
  for (const Model& m : models) {
    const Model* at = &m;
    while (columnAt.count(at->path) == 0 && (at->port || at->type.rfind("PROPS_", 0) == 0)) {
      const auto holder = byPath.find(HolderPath(at->path));
      if (holder == byPath.end()) break;
      at = holder->second;
    }
    const auto column = columnAt.find(at->path);
    if (column != columnAt.end()) columns[column->second].models.push_back(m.path);
  }
  return columns;
}

void PrintStreamTable(const std::vector<StreamColumn>& columns, const std::string& heading) {
  if (columns.empty()) return;
  // The rows some column sets, by rank, each rank's in the order the
  // columns first hold them.
  struct Line {
    std::string name;
    std::string unit;
    int rank;
  };
  std::vector<Line> lines;
  std::unordered_set<std::string> seen;
  for (const StreamColumn& c : columns)
    for (const StreamRow& r : c.rows)
      if (r.set && seen.insert(r.name).second) lines.push_back({r.name, r.unit, r.rank});
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return a.rank < b.rank; });
  bool phases = false;
  for (const StreamColumn& c : columns) phases = phases || !c.phase.empty();

  std::size_t rowWidth = 6, unitWidth = 4;
  for (const Line& l : lines) {
    rowWidth = std::max(rowWidth, l.name.size());
    unitWidth = std::max(unitWidth, l.unit.size());
  }
  std::vector<std::size_t> widths;
  for (const StreamColumn& c : columns)
    widths.push_back(std::max({std::size_t{12}, c.path.size(), c.phase.size()}));
  // The columns in blocks, each as many as fit kTableWidth characters a
  // line beside the labels (at least one), each block under a line of its
  // own headers.
  const std::size_t labels = 2 + rowWidth + 2 + unitWidth;
  std::printf("%s\n", heading.c_str());
  bool blank = false;
  for (std::size_t first = 0; first < columns.size();) {
    std::size_t end = first + 1, width = labels + 2 + widths[first];
    while (end < columns.size() && width + 2 + widths[end] <= kTableWidth)
      width += 2 + widths[end++];
    const auto line = [&](const std::string& name, const std::string& unit, auto cellOf) {
      std::printf("  %-*s  %-*s", static_cast<int>(rowWidth), name.c_str(),
                  static_cast<int>(unitWidth), unit.c_str());
      for (std::size_t k = first; k < end; ++k) {
        const std::string cell = cellOf(columns[k]);
        blank = blank || cell.empty();
        std::printf("  %*s", static_cast<int>(widths[k]), cell.c_str());
      }
      std::printf("\n");
    };
    line("member", "unit", [](const StreamColumn& c) { return c.path; });
    if (phases) line("phase", "", [](const StreamColumn& c) { return c.phase; });
    for (const Line& l : lines)
      line(l.name, l.unit, [&l](const StreamColumn& c) {
        for (const StreamRow& r : c.rows)
          if (r.set && r.name == l.name) return Six(r.value);
        return std::string();
      });
    first = end;
  }
  if (blank)
    std::printf(
        "  (blank: the column has no such value, no equation sets it, or its phase is absent)\n");
  const bool incipient = std::any_of(lines.begin(), lines.end(), [](const Line& l) {
    return l.name.find(kIncipient) != std::string::npos;
  });
  if (incipient)
    std::printf(
        "  (incipient: an absent phase on the verge of forming, the first bubble or drop)\n");
}

namespace {

// The phase kind a member of a model belongs to: its composition (Y, X, X1,
// X2) or a property of that phase (HV, CPL1, RHOML2, VISCL, ...); -1 for
// none.
int PhaseOfMember(const std::string& member) {
  for (int p = 0; p < kPhaseCount; ++p)
    if (member == kPhases[p].composition) return p;
  static const char* const kRoots[] = {"VISC", "CP", "K", "S", "RHOM", "H", "RHO", "MW"};
  static const char* const kSuffixes[kPhaseCount] = {"V", "L", "L1", "L2"};
  for (const char* root : kRoots) {
    if (member.rfind(root, 0) != 0) continue;
    const std::string rest = member.substr(std::strlen(root));
    for (int p = 0; p < kPhaseCount; ++p)
      if (rest == kSuffixes[p]) return p;
  }
  return -1;
}

// The absent and incipient phases of the models whose phases a column
// splits: the column's own, and the holder of a flash element that is no
// column itself (a stream's sensor, by its flash).
class PhaseMarks {
 public:
  explicit PhaseMarks(const std::vector<StreamColumn>& columns) {
    for (const StreamColumn& c : columns) byModel_.emplace(c.path, &c);
    for (const StreamColumn& c : columns) {
      const std::string holder = HolderPath(c.path);
      if (!holder.empty()) byModel_.emplace(holder, &c);  // a column's own entry stays
    }
  }
  // "absent phase: liquid 2", "incipient phase: vapour"; "" for a
  // variable of no such phase.
  std::string Of(const std::string& path) const {
    if (byModel_.empty()) return std::string();
    const std::string holder = HolderPath(path);
    const auto column = byModel_.find(holder);
    if (column == byModel_.end()) return std::string();
    std::string member = path.substr(holder.size() + 1);
    member = member.substr(0, member.find('('));
    const int p = PhaseOfMember(member);
    if (p < 0) return std::string();
    const StreamColumn& c = *column->second;
    const std::string name = p == kLiquid2 ? c.liquid2 : kPhases[p].name;
    switch (c.state[p]) {
      case StreamColumn::Phase::kAbsent:
        return "absent phase: " + name;
      case StreamColumn::Phase::kIncipient:
        return "incipient phase: " + name;
      default:
        return std::string();
    }
  }

 private:
  std::unordered_map<std::string, const StreamColumn*> byModel_;
};

}  // namespace

void PrintValues(const zebexp::Problem& problem, const zebexp::StructureReport& structure,
                 const Units& units, const std::vector<StreamColumn>& columns, bool all,
                 const std::string& heading,
                 const std::vector<zebexp::SolveReport::Held>& bounded) {
  // A name that the table stands for: every member of its group (A = B)
  // in a model a column stands for.
  std::unordered_set<std::string> models;
  for (const StreamColumn& c : columns) models.insert(c.models.begin(), c.models.end());
  const auto inColumn = [&](const std::string& name) {
    for (std::size_t start = 0; start <= name.size();) {
      const std::size_t end = std::min(name.find(" = ", start), name.size());
      if (models.count(HolderPath(name.substr(start, end - start))) == 0) return false;
      start = end + 3;
    }
    return true;
  };
  const NameSet inNoEquation(structure.unused);
  const NameSet held(structure.held);
  const GroupNames groups(problem);
  const PhaseMarks phases(columns);
  // Each row is printed as it is made: a large flowsheet's rows are never
  // held together.
  bool headed = false, absent = false;
  ValueRow r;
  for (QZ_Variable* v : problem.Variables()) {
    if (problem.Representative(v) != v) continue;
    r.name = groups.Of(v);
    r.fixed = Fixed(problem, v);
    r.unused = inNoEquation.Contains(r.name);
    if (!all && (r.fixed || r.unused || inColumn(r.name))) continue;
    r.value = v->v();
    r.unit = units.Of(*v);
    // A group whose members carry units of their own that differ.
    r.otherUnits.clear();
    for (QZ_Variable* m : problem.Matched(v)) {
      const std::string unit = units.Own(*m);
      if (!unit.empty() && unit != r.unit)
        r.otherUnits += (r.otherUnits.empty() ? "" : ", ") + groups.PathOf(m) + " in " + unit;
    }
    r.held = held.Contains(r.name);
    r.phase = phases.Of(groups.PathOf(v));
    if (!headed) std::printf("%s:\n", heading.c_str());
    headed = true;
    std::string value = zebexp::RealText(r.value) + (r.unit.empty() ? "" : " " + r.unit);
    value += r.fixed    ? "  (fixed)"
             : r.unused ? "  (in no equation)"
             : r.held   ? "  (held in a steady state)"
                        : "";
    if (!r.otherUnits.empty()) value += "  (the units differ: " + r.otherUnits + ")";
    if (!r.phase.empty()) value += "  (" + r.phase + ")";
    for (const zebexp::SolveReport::Held& h : bounded)
      if (h.unknown == r.name)
        value += std::string("  (held at its ") + (h.lower ? "lower" : "upper") +
                 " bound: its equation asks for " + (h.lower ? "less" : "more") + ")";
    absent = absent || r.phase.rfind("absent", 0) == 0;
    std::printf("  %-40s %s\n", r.name.c_str(), value.c_str());
  }
  if (!headed && all) std::printf("%s:\n", heading.c_str());
  if (absent)
    std::printf(
        "  (absent phase: the phase is not present; its rows are what its equations give, "
        "the properties of no phase)\n");
}

EquationTexts::EquationTexts(const zebexp::Problem& problem) {
  for (const QZ_ModelType* model : problem.Models()) {
    const zebexp::Names names(model);
    for (const QZ_EquationType* equation : zebexp::ActiveEquations(*model)) {
      if (equation == nullptr) continue;
      // "QZ_Eqn1 (group 11): W = IN_WS.W": the text after the name and group.
      std::string text = zebexp::RenderEquation(*equation, names);
      const std::size_t colon = text.find("): ");
      if (colon != std::string::npos) text.erase(0, colon + 3);
      texts_[problem.EquationName(*equation)] = text;
    }
  }
}

std::string EquationTexts::Of(const std::string& name) const {
  const auto found = texts_.find(name);
  return found == texts_.end() ? std::string() : found->second;
}

void EquationTexts::Print(const std::vector<std::string>& names, const char* indent) const {
  for (const std::string& name : names) {
    const std::string text = Of(name);
    if (!text.empty()) std::printf("%s%s: %s\n", indent, name.c_str(), text.c_str());
  }
}

std::string FixedBy(const zebexp::Problem& problem, const std::string& name) {
  // A group of matched variables reads "A = B": each member by itself.
  std::string by;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find(" = ", start), name.size());
    const std::string path = name.substr(start, end - start);
    start = end + 3;
    QZ_Variable* v = VariableAt(problem, path);
    if (v == nullptr || v->CurrentSpec() != QZ_SPEC_FIXED) continue;
    std::string who;
    if (v->AttributeProperty(zebexp::Attribute::kSpec).HasUserValue()) {
      who = "the user";
    } else {
      const std::vector<zebexp::StandingAssignment> standing =
          zebexp::StandingAssignments(*v, zebexp::Attribute::kSpec);
      who = standing.empty() || standing.front().source == nullptr
                ? std::string("its type's default")
                : "assignment " + std::to_string(standing.front().k) + " of " +
                      problem.PathOf(standing.front().source);
    }
    by += (by.empty() ? "" : "; ") + path + " fixed by " + who;
  }
  return by;
}

namespace {

// JSON text, appended: texts and numbers as nlohmann-json writes them
// (text that is not UTF-8 replaced, not refused; a number that is not
// finite as null).
void JsonText(std::string& out, const std::string& text) {
  out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
void JsonNumber(std::string& out, double x) { out += nlohmann::json(x).dump(); }
void JsonBool(std::string& out, bool b) { out += b ? "true" : "false"; }
void JsonKey(std::string& out, const std::string& key) {
  JsonText(out, key);
  out += ": ";
}
template <class Names>  // a zebexp::NameList, a vector of strings
void JsonList(std::string& out, const Names& names) {
  out += '[';
  bool first = true;
  for (const std::string_view name : names) {
    if (!first) out += ", ";
    first = false;
    JsonText(out, std::string(name));
  }
  out += ']';
}

// One stream table column on one line: {"phase", "phases", "values"}; a
// composition's rows as one object by component.
void JsonColumn(std::string& out, const StreamColumn& column) {
  out += "{\"phase\": ";
  if (column.phase.empty()) {
    out += "null";
  } else {
    JsonText(out, column.phase);
  }
  out += ", \"phases\": [";
  for (std::size_t i = 0; i < column.phases.size(); ++i) {
    if (i != 0) out += ", ";
    JsonText(out, column.phases[i]);
  }
  out += "], \"values\": {";
  const StreamRow* previous = nullptr;
  for (const StreamRow& row : column.rows) {
    const bool element = !row.element.empty();
    const bool sameMember = previous != nullptr && previous->member == row.member && element;
    if (previous != nullptr && !sameMember && !previous->element.empty()) out += '}';
    if (previous != nullptr) out += ", ";
    if (!sameMember) {
      JsonKey(out, row.member);
      if (element) out += '{';
    }
    if (element) JsonKey(out, row.element);
    out += "{\"value\": ";
    if (row.set) {
      JsonNumber(out, row.value);
    } else {
      out += "null";
    }
    out += ", \"unit\": ";
    JsonText(out, row.unit);
    out += ", \"in no equation\": ";
    JsonBool(out, !row.set);
    out += '}';
    previous = &row;
  }
  if (previous != nullptr && !previous->element.empty()) out += '}';
  out += "}}";
}

}  // namespace

std::vector<std::string> JsonDocument(const zebexp::SolveReport& report,
                                      const zebexp::Problem& problem,
                                      const std::vector<StreamColumn>& columns, ValuesAre values,
                                      const Units& units, const std::vector<std::string>& stability,
                                      const std::vector<std::string>& warnings) {
  const zebexp::StructureReport& st = report.structure;
  // The document in pieces of about kPiece bytes: a large flowsheet's
  // document grows piece by piece, never copied whole into a string twice
  // its size.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::vector<std::string> pieces;
  std::string out;
  const auto spill = [&] {
    if (out.size() < kPiece) return;
    pieces.push_back(std::move(out));
    pieces.back().shrink_to_fit();
    out = std::string();
    out.reserve(kPiece + kPiece / 4);
  };
  out.reserve(kPiece + kPiece / 4);
  out += "{\n  \"status\": ";
  JsonText(out, report.converged        ? "converged"
                : report.nothingToSolve ? "nothing to solve"
                                        : "not converged");
  out += ",\n  \"converged\": ";
  JsonBool(out, report.converged);
  out += ",\n  \"iterations\": " + std::to_string(report.iterations);
  out += ",\n  \"values are\": ";
  JsonText(out, values == ValuesAre::kSolution      ? "solution"
                : values == ValuesAre::kLastIterate ? "last iterate"
                                                    : "start values");
  out += ",\n  \"largest scaled residual\": ";
  JsonNumber(out, report.residual);
  out += ",\n  \"message\": ";
  JsonText(out, report.message);
  out += ",\n  \"hint\": ";
  JsonText(out, report.hint);
  out += ",\n  \"held at a bound\": [";
  for (std::size_t i = 0; i < report.held.size(); ++i) {
    const zebexp::SolveReport::Held& h = report.held[i];
    out += i == 0 ? "\n    {\"variable\": " : ",\n    {\"variable\": ";
    JsonText(out, h.unknown);
    out += ", \"bound\": ";
    JsonNumber(out, h.bound);
    out += ", \"equation asks for\": ";
    JsonText(out, h.lower ? "less" : "more");
    out += '}';
  }
  out += report.held.empty() ? "]" : "\n  ]";
  out += ",\n  \"stability\": ";
  JsonList(out, stability);
  out += ",\n  \"warnings\": ";
  JsonList(out, warnings);
  out += ",\n  \"degrees of freedom\": {\"equations\": " + std::to_string(st.equations) +
         ", \"unknowns\": " + std::to_string(st.unknowns) + ", \"square\": ";
  JsonBool(out, st.ok());
  out += ", \"text\": ";
  JsonText(out, st.Text());
  out +=
      ", \"over-specified by\": " + std::to_string(st.overBy) + ", \"over-specified equations\": ";
  JsonList(out, st.overEquations);
  out += ", \"over-specified variables\": ";
  JsonList(out, st.overVariables);
  out += ", \"under-specified by\": " + std::to_string(st.underBy) +
         ", \"under-specified variables\": ";
  JsonList(out, st.underVariables);
  out += ", \"under-specified equations\": ";
  JsonList(out, st.underEquations);
  out += ", \"in no equation\": ";
  JsonList(out, st.unused);
  out += ", \"held in a steady state\": ";
  JsonList(out, st.held);
  out += "},\n  \"initialisation\": ";
  JsonText(out, report.initialisation.Text());
  out += ",\n  \"largest residuals\": [";
  for (std::size_t i = 0; i < report.largest.size(); ++i) {
    const zebexp::SolveReport::Residual& r = report.largest[i];
    out += i == 0 ? "\n    {\"equation\": " : ",\n    {\"equation\": ";
    JsonText(out, r.equation);
    out += ", \"residual\": ";
    JsonNumber(out, r.residual);
    out += ", \"scaled\": ";
    JsonNumber(out, r.scaled);
    out += '}';
  }
  out += report.largest.empty() ? "]" : "\n  ]";
  out += ",\n  \"streams\": {";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    out += i == 0 ? "\n    " : ",\n    ";
    JsonKey(out, columns[i].path);
    JsonColumn(out, columns[i]);
    spill();
  }
  out += columns.empty() ? "}" : "\n  }";
  // Every variable by its path; a group of matched variables under each
  // member's path.
  out += ",\n  \"values\": {";
  const NameSet inNoEquation(st.unused);
  bool first = true;
  const GroupNames groups(problem);
  const PhaseMarks phases(columns);
  for (QZ_Variable* v : problem.Variables()) {
    // A group's value is its representative's, its first member.
    const zebexp::Problem::Group members = problem.Matched(v);
    const bool matched = !members.empty();
    const std::string path = groups.PathOf(v);
    const std::string group = matched ? groups.Of(v) : path;
    out += first ? "\n    " : ",\n    ";
    first = false;
    JsonKey(out, path);
    out += "{\"value\": ";
    JsonNumber(out, (matched ? members.front() : v)->v());
    out += ", \"unit\": ";
    JsonText(out, units.Of(*v));
    out += ", \"fixed\": ";
    JsonBool(out, Fixed(problem, v));
    out += ", \"in no equation\": ";
    JsonBool(out, inNoEquation.Contains(group));
    const std::string phase = phases.Of(path);
    if (!phase.empty()) {  // "absent phase": "liquid 2"
      const std::size_t colon = phase.find(": ");
      out += ", ";
      JsonKey(out, phase.substr(0, colon));
      JsonText(out, phase.substr(colon + 2));
    }
    if (matched) {
      out += ", \"group\": ";
      JsonText(out, group);
    }
    out += '}';
    spill();
  }
  out += first ? "}\n}\n" : "\n  }\n}\n";
  pieces.push_back(std::move(out));
  return pieces;
}

std::string RefusalJson(int code, const std::string& message) {
  std::string out = "{\n  \"status\": ";
  JsonText(out, code == kBadArguments ? "refused" : "failed");
  out += ",\n  \"exit code\": " + std::to_string(code) + ",\n  \"message\": ";
  JsonText(out, message);
  out += "\n}\n";
  return out;
}

}  // namespace qzhost
