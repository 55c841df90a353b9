// The type job: a type as the one instance of a problem, its members, the
// assignments of each pass of the problem's assignment step, its index
// sets and elements, its equations and the check that its two views
// agree; the default job's summary of every type; a type's scripts.

#include <cxxabi.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "catalog/container_types.h"
#include "procedures/procedure_table.h"
#include "qzhost.h"
#include "report.h"
#include "zebexp/alloc.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/procedures.h"
#include "zebexp/references.h"
#include "zebexp/render.h"
#include "zebexp/simulation.h"
#include "zebexp/vars.h"

namespace qzhost {
namespace {

// The declarations that bind a procedure object's routine: "PCOPY1", or
// "A/B" for an entry that several declarations share.
std::string DeclarationsOf(const QZ_ProcedureType& procedure) {
  std::string names;
  for (const qz::ProcedureRow& row : qz::kProcedureRows)
    if (std::strcmp(row.entry, procedure.ProcedureName()) == 0 &&
        strcasecmp(row.library, procedure.DLLName()) == 0)
      names += (names.empty() ? "" : "/") + std::string(row.name);
  return names.empty() ? std::string("?") : names;
}

// The procedure calls the model's last pattern registered, one line each:
// the label its equations carry, the declaration, its routine, the call
// site's tag and the group; a call without output elements makes no
// equation, and the host keeps nothing of it but its group. Nothing for a
// model without calls.
void PrintCalls(const QZ_ModelType& model) {
  const zebexp::EquationRecord record(model);
  if (record.ProcedureCallCount() == 0) return;
  std::printf("procedure calls: %d\n", record.ProcedureCallCount());
  // Each call's first equation, found in one walk over the equations.
  std::unordered_map<const QZ_ProcedureType*, const QZ_ProcedureEquationType*> firsts;
  for (int e = 0; e < record.EquationCount(); ++e)
    if (const auto* p = dynamic_cast<const QZ_ProcedureEquationType*>(record.Equation(e)))
      firsts.try_emplace(p->Procedure(), p);
  for (int i = 0; i < record.ProcedureCallCount(); ++i) {
    const QZ_ProcedureType* call = record.ProcedureCall(i);
    const auto found = call != nullptr ? firsts.find(call) : firsts.end();
    const QZ_ProcedureEquationType* first = found != firsts.end() ? found->second : nullptr;
    if (first == nullptr) {
      std::printf("  (a call without output elements)  group %d\n", record.ProcedureCallGroup(i));
      continue;
    }
    std::printf("  %-10s %s (%s %s)  tag %d  group %d\n", first->Name(),
                DeclarationsOf(*call).c_str(), call->DLLName(), call->ProcedureName(), first->Key(),
                record.ProcedureCallGroup(i));
  }
}

// The host's life of one object after its construction: references bound,
// dimensions, assignments with the host's arguments (1, 0), then both
// equation views, checked against each other.
struct Life {
  int unbound = 0;
  zebexp::ConsistencyReport check;
};

Life Drive(QZ_ModelType& object, zebexp::Simulation& simulation) {
  Life life;
  life.unbound = simulation.Bind(object);
  object.SetDims();
  object.ExecuteAssignments(1, 0);
  life.check = zebexp::CheckConsistency(object, 0);
  return life;
}

// A refusal for references the host could not bind is the host's problem
// (a type that needs an enclosing model), not the type's.
bool LifeOk(const Life& life) {
  return life.check.ok() || (life.unbound > 0 && life.check.setUpResult < 0);
}

// What the summary says of a type, as its own job would end: "ok" (set up
// alone), "held" (set up in the test holder, as its job holds it), "refused"
// (its set-up refused, alone for references no enclosing model binds or
// held for want of a configuration: its job exits 1 too) or "FAIL".
enum class Verdict { kOk, kHeld, kRefused, kFailed };

// The type held in the test holder as its job holds it, through the
// problem's assignment step: the held object's life.
Life DriveHeld(const TypeRow& row, bool& stepped) {
  Life life;
  QZ_ModelType* held = nullptr;
  QZ_ModelType* top = MakeHeld(row.name, &held);
  top->AddRef();
  zebexp::Problem problem(GenericConnectionFlag, GenericComponentList);
  std::string why;
  stepped = problem.Add(row.name, top, &why) && problem.RunAssignmentStep(&why);
  life.unbound = problem.UnboundReferences();
  life.check = zebexp::CheckConsistency(*held, 0);
  return life;
}

Verdict Summarise(Host& host, const TypeRow& row) {
  QZ_ModelType* object = host.TryCreate(row);
  if (object == nullptr) return Verdict::kFailed;
  bool ok = object->RefCount() == 1;
  const std::string description = Escaped(object->QZ_DefaultDESCRIPTION());
  const int members = object->PropertyCount();
  const bool held = IsHeld(row.name);
  Life life;
  {
    zebexp::Simulation simulation;
    if (!held) life = Drive(*object, simulation);
    object->Release();
  }
  bool stepped = true;
  if (held) life = DriveHeld(row, stepped);
  const bool refused = life.check.setUpResult < 0;
  // Held, a refusal for want of a configuration is the type's design, as
  // alone one for references only an enclosing model binds.
  ok = ok && stepped && (held ? life.check.ok() || refused : LifeOk(life));
  const Verdict verdict = !ok       ? Verdict::kFailed
                          : refused ? Verdict::kRefused
                          : held    ? Verdict::kHeld
                                    : Verdict::kOk;
  if (!ok && !life.check.ok())
    std::fprintf(stderr, "qzhost: %s: %s\n", row.name, life.check.Text().c_str());
  const char* word = verdict == Verdict::kOk        ? "ok"
                     : verdict == Verdict::kHeld    ? "held"
                     : verdict == Verdict::kRefused ? "refused"
                                                    : "FAIL";
  const std::string equations = refused ? "refused" : std::to_string(life.check.patternResult);
  std::printf("%-7s %-22s %-9s %-36s members %3d  equations %s\n", word, row.name, row.kind,
              description.c_str(), members, equations.c_str());
  return verdict;
}

// The objects of a member tree that a type job lists after the step: the
// sets that index arrays, and the models that are elements of arrays or
// attached to virtual references (an attached object that nothing else
// owns, as the problem's step drives it).
void ListTree(QZ_Type* object, bool element, std::vector<QZ_Set*>& sets,
              std::vector<QZ_Type*>& elements, std::vector<const QZ_Type*>& path) {
  if (object == nullptr) return;
  if (auto* set = dynamic_cast<QZ_Set*>(object); set != nullptr && set->BoundArrays() > 0)
    sets.push_back(set);
  if (element && dynamic_cast<QZ_ModelType*>(object) != nullptr) elements.push_back(object);
  path.push_back(object);
  if (auto* container = dynamic_cast<QZ_Container*>(object)) {
    for (int i = 0; i < container->PropertyCount(); ++i)
      ListTree(container->Property(i), false, sets, elements, path);
  } else if (auto* array = dynamic_cast<QZ_Matrix*>(object)) {
    for (int i = 0; i < array->ElementCount(); ++i)
      ListTree(array->Element(i), true, sets, elements, path);
  } else if (auto* reference = dynamic_cast<QZ_VirtualBase*>(object)) {
    QZ_Type* linked = reference->VirtualLink();
    if (linked != nullptr && linked->Owner() == nullptr &&
        std::find(path.begin(), path.end(), linked) == path.end())
      ListTree(linked, true, sets, elements, path);
  }
  path.pop_back();
}

// A value as the host keeps it ("real 95.0"), escaped, with the unit of the
// variable or parameter it is the value or a bound of ("real 95.0 C").
std::string ValueWithUnit(const QZ_VarParam* holder, const std::string& attribute,
                          const YWValue& value) {
  std::string text = Escaped(zebexp::ValueText(value));
  const bool number = value.ValueType() == YWValue::kReal || value.ValueType() == YWValue::kInteger;
  const bool ofValue = attribute.empty() || attribute == "LOWER" || attribute == "UPPER";
  if (holder != nullptr && number && ofValue) {
    const std::string unit = UnitOf(*holder);
    if (!unit.empty()) text += " " + unit;
  }
  return text;
}

// After the step: every variable's specification, value and bounds that
// the instance's own assignments (its run, base levels included) touched,
// by the instance's last number on it, with what it reads now and who set it: the
// number of the instance's assignment that stands; or the user's value, an
// assignment of higher precedence (its object and number) or the
// withdrawal of the instance's last one, which beat it.
void PrintSpecified(QZ_ModelType& object, zebexp::Problem& problem) {
  struct Touched {
    QZ_VarParam* holder;
    zebexp::Attribute which;
    int k;  // the instance's last number on it
  };
  std::vector<Touched> touched;
  // Where each holder's attribute stands in `touched`.
  std::unordered_map<const QZ_VarParam*, std::size_t>
      at[static_cast<int>(zebexp::Attribute::kSpec) + 1];
  for (const zebexp::AssignmentRecord& r : zebexp::AssignmentLog::Get().Records()) {
    auto* variable = dynamic_cast<const QZ_Variable*>(r.holder);
    if (variable == nullptr || r.source != &object || r.pass >= 0) continue;
    zebexp::Attribute which;
    if (r.attribute.empty())
      which = zebexp::Attribute::kValue;
    else if (r.attribute == "SPEC")
      which = zebexp::Attribute::kSpec;
    else if (r.attribute == "LOWER")
      which = zebexp::Attribute::kLower;
    else if (r.attribute == "UPPER")
      which = zebexp::Attribute::kUpper;
    else
      continue;
    auto* holder = const_cast<QZ_Variable*>(variable);
    const auto same = at[static_cast<int>(which)].try_emplace(holder, touched.size());
    if (!same.second)
      touched[same.first->second].k = r.k;
    else
      touched.push_back(Touched{holder, which, r.k});
  }
  std::stable_sort(touched.begin(), touched.end(),
                   [](const Touched& x, const Touched& y) { return x.k < y.k; });
  std::printf("specified by %s: %zu\n", problem.PathOf(&object).c_str(), touched.size());
  if (touched.empty()) return;
  const zebexp::Names names(&object);
  for (const Touched& t : touched) {
    std::string target = names.Of(t.holder);
    if (t.which != zebexp::Attribute::kValue)
      target += std::string(".") + t.holder->AttributeProperty(t.which).AttributeName();
    const std::vector<zebexp::StandingAssignment> standing =
        zebexp::StandingAssignments(*t.holder, t.which);
    const auto own = std::find_if(standing.begin(), standing.end(),
                                  [&](const auto& s) { return s.source == &object; });
    const bool user = t.which == zebexp::Attribute::kValue
                          ? t.holder->HasUserValue()
                          : t.holder->AttributeProperty(t.which).HasUserValue();
    const auto other = [&](const zebexp::StandingAssignment& s) {
      return (s.source != nullptr ? problem.PathOf(s.source) : std::string("(no run)")) + " " +
             std::to_string(s.k);
    };
    std::string by;
    if (own == standing.end())
      by = std::to_string(t.k) + " withdrawn" +
           (user               ? ", the user's value stands"
            : standing.empty() ? ", the default stands"
                               : ", " + other(standing.front()) + " stands");
    else if (user)
      by = std::to_string(own->k) + " beaten by the user";
    else if (own != standing.begin())
      by = std::to_string(own->k) + " beaten by " + other(standing.front());
    else
      by = std::to_string(own->k) + " stands";
    const std::string attribute = t.which == zebexp::Attribute::kValue
                                      ? std::string()
                                      : t.holder->AttributeProperty(t.which).AttributeName();
    std::printf("  %-28s %-22s %s\n", target.c_str(),
                ValueWithUnit(t.holder, attribute, t.holder->CurrentAttribute(t.which)).c_str(),
                by.c_str());
  }
}

// The models of a member tree below `top` (members, array elements and
// attached default instances), holders before their contents.
void ModelsBelow(QZ_Type* object, std::vector<QZ_ModelType*>& models,
                 std::vector<const QZ_Type*>& path) {
  if (object == nullptr || std::find(path.begin(), path.end(), object) != path.end()) return;
  if (!path.empty())
    if (auto* model = dynamic_cast<QZ_ModelType*>(object)) models.push_back(model);
  path.push_back(object);
  if (auto* container = dynamic_cast<QZ_Container*>(object)) {
    for (int i = 0; i < container->PropertyCount(); ++i)
      ModelsBelow(container->Property(i), models, path);
  } else if (auto* array = dynamic_cast<QZ_Matrix*>(object)) {
    for (int i = 0; i < array->ElementCount(); ++i) ModelsBelow(array->Element(i), models, path);
  } else if (auto* reference = dynamic_cast<QZ_VirtualBase*>(object)) {
    QZ_Type* linked = reference->VirtualLink();
    if (linked != nullptr && linked->Owner() == nullptr) ModelsBelow(linked, models, path);
  }
  path.pop_back();
}

// Every model the test holder holds (its configuration model and that
// model's heat-of-reaction element, the point model, its concentration
// models, unions and their rate or adsorption models), each with its path,
// its identifier and its equations; false when one's views disagree.
bool PrintInstanceTree(QZ_ModelType& top, zebexp::Problem& problem) {
  std::vector<QZ_ModelType*> models;
  std::vector<const QZ_Type*> path;
  ModelsBelow(&top, models, path);
  std::printf("instance tree: %zu models\n", models.size());
  bool ok = true;
  for (QZ_ModelType* m : models) {
    const zebexp::ConsistencyReport check = zebexp::CheckConsistency(*m, 0);
    const std::vector<std::string> lines = zebexp::RenderModel(*m);
    std::printf("  %s (%s): equations %d, views %s\n", problem.PathOf(m).c_str(),
                Escaped(m->QZ_DefaultDESCRIPTION()).c_str(), check.patternResult,
                check.setUpResult < 0 ? "refused"
                : check.ok()          ? "consistent"
                                      : "INCONSISTENT");
    for (const std::string& line : lines) std::printf("    %s\n", line.c_str());
    if (!check.ok()) std::printf("%s\n", check.Text().c_str());
    ok = ok && check.ok();
  }
  return ok;
}

// A demangled class name without its prefixes: an array's "array of
// MOLEFRACTION", a link's the class it links to.
std::string Readable(const std::string& text) {
  const std::size_t open = text.find('<');
  std::string outer = text.substr(0, open);
  for (std::size_t at; (at = outer.find("QZ_")) != std::string::npos;) outer.erase(at, 3);
  if (open == std::string::npos) return outer;
  int depth = 0;
  std::size_t end = open + 1;
  for (; end < text.size(); ++end) {
    if (text[end] == '<') ++depth;
    if (text[end] == '>' && depth-- == 0) break;
    if (text[end] == ',' && depth == 0) break;
  }
  const std::string first = Readable(text.substr(open + 1, end - open - 1));
  if (outer.rfind("ARRAY", 0) == 0) return "array of " + first;
  if (outer == "Global" || outer == "External" || outer == "Virtual" ||
      outer == "GLOBALSTRUCTUREREFNAME")
    return first;
  return outer + "<" + first + ">";
}

// The class a member is made of, as the plug-in names it, without its
// prefix: "TEMPERATURE", "MATERIALPORT"; an array's "array of MOLEFRACTION";
// a link's or reference's the class of what it links to.
std::string ClassOf(const QZ_Type& member) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(typeid(member).name(), nullptr, nullptr, &status), std::free);
  return Readable(status == 0 && name ? name.get() : typeid(member).name());
}

// One member of a type listing: its name, kind, class, the unit and
// default of a value, its direction and a port's kind spelt out, and its
// description.
void PrintMember(const QZ_Type& m) {
  const char* kind = dynamic_cast<const QZ_Matrix*>(&m) != nullptr         ? "array"
                     : dynamic_cast<const QZ_GlobalBase*>(&m) != nullptr   ? "global link"
                     : dynamic_cast<const QZ_ExternalBase*>(&m) != nullptr ? "external link"
                     : dynamic_cast<const QZ_GlobalStructureRefBase*>(&m) != nullptr
                         ? "structure link"
                     : dynamic_cast<const QZ_VirtualBase*>(&m) != nullptr   ? "reference"
                     : dynamic_cast<const QZ_PortType*>(&m) != nullptr      ? "port"
                     : dynamic_cast<const QZ_StructureType*>(&m) != nullptr ? "structure"
                     : dynamic_cast<const QZ_ModelType*>(&m) != nullptr     ? "sub-model"
                     : dynamic_cast<const QZ_Set*>(&m) != nullptr           ? "set"
                     : dynamic_cast<const QZ_Variable*>(&m) != nullptr      ? "variable"
                     : dynamic_cast<const QZ_VarParam*>(&m) != nullptr      ? "parameter"
                                                                            : "member";
  const std::string type = ClassOf(m);
  if (std::strcmp(kind, "member") == 0 && type.rfind("array of ", 0) == 0) kind = "array";
  char head[160];
  std::snprintf(head, sizeof head, "%-24s %-14s %s", m.Name(), kind, type.c_str());
  std::string line = head;
  if (const auto* value = dynamic_cast<const QZ_VarParam*>(&m);
      value != nullptr && dynamic_cast<const QZ_Matrix*>(&m) == nullptr) {
    const std::string unit = UnitOf(*value);
    if (!unit.empty()) line += "  unit " + unit;
    line += "  default " + Escaped(zebexp::ValueText(value->CurrentValue()));
  }
  const int direction = m.Direction();
  line += "  dir " + std::to_string(direction) +
          (direction == 4   ? " (input port)"
           : direction == 8 ? " (output port)"
                            : " (none)");
  if (dynamic_cast<const QZ_PortType*>(&m) != nullptr) {
    const int port = m.HostPortType();
    line += "  port kind " + std::to_string(port) +
            (port == 1   ? " (material stream)"
             : port == 2 ? " (work or heat stream)"
                         : " (interface block)");
  }
  if (m.Description() != nullptr && m.Description()[0] != '\0')
    line += "  " + Escaped(m.Description());
  std::printf("  %s\n", line.c_str());
}

}  // namespace

// The type as the one instance of a problem, named as the type: the file's
// settings and values and the connected ports first (a name that is no
// port of the type, or a statement that cannot apply, is refused before
// anything is printed), then the assignment step, pass by pass, and the
// equation views of the type.
int Show(Host& host, const TypeRow& row, const TypeJob& job) {
  // The host's calls are kept only to be printed: a type of many elements
  // would keep millions.
  zebexp::CallLog::Get().SetEnabled(job.calls);
  zebexp::CallLog::Get().Clear();
  zebexp::AssignmentLog::Get().Clear();
  // An external-variable type is shown held: the holder is the problem's
  // instance, named as the type, and the type its member FLASH.
  QZ_ModelType* object = nullptr;
  QZ_ModelType* top = MakeHeld(row.name, &object);
  if (top != nullptr) {
    top->AddRef();
  } else {
    top = object = host.TryCreate(row);
  }
  if (object == nullptr) return kFailed;
  zebexp::Problem problem(GenericConnectionFlag, GenericComponentList);
  problem.RefuseValuesOutsideBounds(true);
  std::string why;
  if (!problem.Add(row.name, top, &why)) return Refuse(std::string(row.name) + ": " + why, kFailed);
  for (const char* name : job.connected) {
    auto* port = dynamic_cast<QZ_GENERICPORT*>(object->FindProperty(name));
    if (port == nullptr) return Refuse(std::string(row.name) + " has no port " + name);
    port->IsConnected.SetCurrentValue(YWValue(true));
  }
  for (const Statement& st : job.settings)
    if (st.verb == "structure" && !AddStructure(host, problem, st)) return kBadArguments;
  // A setting of an element that the assignment step makes waits for it;
  // the step printed below is the one after the last of them.
  std::vector<const Statement*> waiting;
  Structures structures(problem);
  for (const Statement& st : job.settings) {
    if (st.verb == "structure") continue;
    if (!IsSetting(st) && !IsValue(st))
      return Refuse(st.where + ": " + st.verb + " belongs to qzhost solve (the type job makes " +
                    "its one instance, " + row.name + ")");
    if (Waits(structures, st))
      waiting.push_back(&st);
    else if (!ApplySetting(structures, st))
      return kBadArguments;
  }
  if (!waiting.empty()) {
    const Statement* first = waiting.front();
    if (!problem.RunAssignmentStep(&why) || !ApplyInRounds(structures, waiting, job.settings)) {
      if (GlobalRefused(problem, job.settings) || why.empty()) return kBadArguments;
      return Refuse(first->where + ": the assignment step failed: " + why, kFailed);
    }
  }
  std::printf("%s (%s) %s\n", row.name, row.kind, Escaped(object->QZ_DefaultDESCRIPTION()).c_str());
  if (top != object) std::printf("held: %s.%s in the test holder\n", row.name, object->Name());
  std::printf("members: %d\n", object->PropertyCount());
  for (int i = 0; i < object->PropertyCount(); ++i) PrintMember(*object->Property(i));

  // Each pass's assignments, named in the tree as the pass left it. The
  // log keeps them all, for what the instance's own assignments set.
  zebexp::AssignmentLog::Get().Clear();
  std::size_t printed = 0;
  problem.OnPass([object, &printed](int pass) {
    const zebexp::Names names(object);
    const auto& records = zebexp::AssignmentLog::Get().Records();
    std::printf("assignments (a = 1, b = 0), pass %d: %zu\n", pass, records.size() - printed);
    for (; printed < records.size(); ++printed) {
      const zebexp::AssignmentRecord& r = records[printed];
      std::string target = r.holder != nullptr ? names.Of(r.holder) : "(removed) " + r.name;
      if (!r.attribute.empty()) target += "." + r.attribute;
      if (r.pass >= 0) target += " (index set, pass " + std::to_string(r.pass) + ")";
      std::printf("  %4d  %-28s %s%s\n", r.k, target.c_str(),
                  ValueWithUnit(r.holder, r.attribute, r.value).c_str(),
                  !r.applied ? "  (the user's value stands)"
                  : r.beaten ? "  (beaten by a higher precedence)"
                             : "");
    }
  });
  const bool settled = problem.RunAssignmentStep(&why);
  if (settled && !CheckSettings(problem, job.settings)) return kBadArguments;
  // A set refused for its size leaves its arrays short of what the
  // equations walk: the job ends at its refusal.
  if (!settled && problem.IndexSetRefused()) {
    GlobalRefused(problem, job.settings);
    return kBadArguments;
  }
  std::printf("step: %s\n", problem.LastStep().Text().c_str());
  std::vector<QZ_Set*> sets;
  std::vector<QZ_Type*> elements;
  std::vector<const QZ_Type*> path;
  ListTree(object, false, sets, elements, path);
  const zebexp::Names names(object);
  std::printf("index sets: %zu\n", sets.size());
  for (const QZ_Set* set : sets)
    std::printf("  %-28s %s\n", names.Of(set).c_str(),
                Escaped(zebexp::ValueText(set->Members())).c_str());
  std::printf("elements: %zu\n", elements.size());
  for (const QZ_Type* element : elements) std::printf("  %s\n", names.Of(element).c_str());
  const int unbound = problem.UnboundReferences();
  if (unbound > 0) std::printf("references left unbound: %d\n", unbound);

  const zebexp::ConsistencyReport check = zebexp::CheckConsistency(*object, 0);
  const std::vector<std::string> lines = zebexp::RenderModel(*object);
  std::printf("equations: %d\n", check.patternResult);
  for (const std::string& line : lines) std::printf("  %s\n", line.c_str());
  PrintCalls(*object);
  // A type that refuses its set-up says so: its views are not compared.
  std::printf("views: %s\n", check.setUpResult < 0 ? "refused"
                             : check.ok()          ? "consistent"
                                                   : "INCONSISTENT");
  if (!check.ok()) std::printf("%s\n", check.Text().c_str());
  bool treeOk = true;
  if (top != object && strcasecmp(row.name, "VEXRXNMODEL") == 0)
    treeOk = PrintInstanceTree(*top, problem);
  PrintSpecified(*object, problem);
  zebexp::AssignmentLog::Get().Clear();
  // A type that refuses its set-up fails the job, whatever the reason (its
  // references left unbound or its settings), in one line.
  const bool setUpRefused = check.setUpResult < 0;
  const bool ok = settled && treeOk && !setUpRefused && LifeOk(Life{unbound, check});
  // A global's value that the step refused names its statement (exit 2).
  const bool refusedGlobal = !settled && GlobalRefused(problem, job.settings);
  if (!settled && !refusedGlobal) Refuse(std::string(row.name) + ": " + why, kFailed);
  if (settled && setUpRefused)
    Refuse(std::string(row.name) + ": the set-up was refused (" + check.Text() +
               (unbound > 0 ? "; " + std::to_string(unbound) + " reference(s) left unbound)" : ")"),
           kFailed);

  if (job.calls) {
    // Variables of equation calls by their path from the object.
    std::printf("host calls:\n");
    for (const zebexp::HostCall& c : zebexp::CallLog::Get().Calls()) {
      std::string text = c.text;
      const bool variable = (c.op == "AddNonZero" || c.op == "AddTerm") && c.other != nullptr;
      if (variable && c.op == "AddNonZero")
        text = names.Of(static_cast<const QZ_VarParam*>(c.other));
      else if (variable && text.rfind("variable=", 0) == 0)
        text = "variable=" + names.Of(static_cast<const QZ_VarParam*>(c.other)) +
               text.substr(text.find(' '));
      std::printf("  %-28s %s\n", c.op.c_str(), Escaped(text).c_str());
    }
  }
  if (refusedGlobal) return kBadArguments;
  return ok ? kOk : kFailed;
}

// The text of the type's script `name` and its character count (16-bit
// characters; those outside ASCII printed as \uXXXX).
int ShowScript(Host& host, const TypeRow& row, const std::string& name) {
  QZ_ModelType* object = host.TryCreate(row);
  if (object == nullptr) return kFailed;
  std::u16string asked(name.begin(), name.end());
  const char16_t* text = object->Script(asked.c_str(), 0);
  if (text == nullptr) {
    object->Release();
    return Refuse(std::string(row.name) + " has no script " + name);
  }
  std::string out;
  std::size_t count = 0;
  for (const char16_t* c = text; *c != 0; ++c, ++count) {
    if (*c < 0x80) {
      out += static_cast<char>(*c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(*c));
      out += buf;
    }
  }
  std::printf("%s script %s:\n%s", row.name, Escaped(name).c_str(), out.c_str());
  if (!out.empty() && out.back() != '\n') std::printf("\n");
  std::printf("%zu characters\n", count);
  object->Release();
  return kOk;
}

// The default job: every type created, summarised and released. A type
// whose set-up is refused by design fails its own job (exit 1) and is
// counted apart, not as failed.
int Summary(Host& host) {
  zebexp::CallLog::Get().SetEnabled(false);
  zebexp::AssignmentLog::Get().SetEnabled(false);
  const std::size_t liveBefore = zebexp::LiveBlocks();
  int failures = 0;
  int held = 0;
  int refused = 0;
  for (const TypeRow& row : qztypes::kTypeRows) {
    const Verdict verdict = Summarise(host, row);
    failures += verdict == Verdict::kFailed ? 1 : 0;
    held += verdict == Verdict::kHeld ? 1 : 0;
    refused += verdict == Verdict::kRefused ? 1 : 0;
  }
  std::printf(
      "%zu types, %d failed, %d held in the test holder, %d refused their set-up "
      "(their own jobs exit 1); live host blocks %zu before, %zu after\n",
      std::size(qztypes::kTypeRows), failures, held, refused, liveBefore, zebexp::LiveBlocks());
  return failures == 0 ? kOk : kFailed;
}

}  // namespace qzhost
