#include "zebexp/problem.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "equation_state.h"
#include "zebexp/arrays.h"
#include "zebexp/consistency.h"
#include "zebexp/equations.h"
#include "zebexp/references.h"
#include "zebexp/render.h"
#include "zebexp/simulation.h"
#include "zebexp/testing.h"
#include "zebexp/vars.h"

namespace zebexp {

namespace {

std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool Fail(std::string* why, const std::string& text) {
  if (why != nullptr) *why = text;
  return false;
}

// The objects below `object` that the host drives or names, holders before
// their members: members of containers, elements of arrays, the object
// attached to a virtual reference. References to objects elsewhere
// (external, global, global-structure) are leaves.
template <class Visit>
void ForEachChild(QZ_Type* object, const Visit& visit) {
  if (auto* container = dynamic_cast<QZ_Container*>(object)) {
    for (int i = 0; i < container->PropertyCount(); ++i) visit(container->Property(i));
  } else if (auto* array = dynamic_cast<QZ_Matrix*>(object)) {
    for (int i = 0; i < array->ElementCount(); ++i) visit(array->Element(i));
  } else if (auto* reference = dynamic_cast<QZ_VirtualBase*>(object)) {
    visit(reference->VirtualLink());
  }
}

void Collect(QZ_Type* object, std::vector<QZ_Type*>& out,
             std::unordered_set<const QZ_Type*>& seen) {
  if (object == nullptr || !seen.insert(object).second) return;
  out.push_back(object);
  ForEachChild(object, [&](QZ_Type* child) { Collect(child, out, seen); });
}

// A member name of a path: the text up to the next '.' outside quotes and
// parentheses.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  int depth = 0;
  for (char c : path) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '(') ++depth;
    if (!quoted && c == ')') --depth;
    if (c == '.' && !quoted && depth == 0) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

}  // namespace

struct Problem::State {
  explicit State(ConnectionFlag f) : flag(f) {}

  ConnectionFlag flag;
  Simulation simulation;
  struct Instance {
    std::string name;
    QZ_ModelType* object;
  };
  std::vector<Instance> instances;
  std::unordered_map<std::string, std::size_t> instanceByName;  // lower-case names
  std::unordered_map<const QZ_Type*, std::size_t> instanceIndex;
  std::vector<std::pair<QZ_PortType*, QZ_PortType*>> connections;
  std::unordered_set<const QZ_PortType*> connected;

  bool built = false;
  bool buildOk = false;
  std::string buildWhy;

  bool checkViews = false;

  std::vector<QZ_ModelType*> models;
  std::vector<QZ_Variable*> variables;
  // Objects of the tree whose owner is not the object above them in the
  // tree (array elements, objects attached to virtual references): the
  // object above them. Every other object's path is its members' names.
  std::unordered_map<const QZ_Type*, const QZ_Type*> treeParent;
  // Per instance, made when first needed: the host's names of its objects,
  // and its objects by lower-case path.
  std::vector<std::unique_ptr<Names>> names;
  std::vector<std::unique_ptr<std::unordered_map<std::string, QZ_Type*>>> byPath;
  Names outside{nullptr};

  // Groups of matched variables while the connections are matched: the
  // group of each member, and the members of each group, the
  // representative first.
  std::unordered_map<const QZ_VarParam*, std::size_t> groupOf;
  std::vector<std::vector<QZ_Variable*>> groups;
  // Once built: the members of every group in one list, each group's from
  // its start, and the members by address with their group.
  std::vector<QZ_Variable*> members;
  std::vector<int> groupStart;
  std::vector<std::pair<const QZ_VarParam*, int>> memberGroup;

  void KeepGroups() {
    for (const std::vector<QZ_Variable*>& group : groups) {
      if (group.empty()) continue;
      const int g = static_cast<int>(groupStart.size());
      groupStart.push_back(static_cast<int>(members.size()));
      for (QZ_Variable* v : group) {
        members.push_back(v);
        memberGroup.emplace_back(v, g);
      }
    }
    groupStart.push_back(static_cast<int>(members.size()));
    std::sort(memberGroup.begin(), memberGroup.end());
    members.shrink_to_fit();
    groupStart.shrink_to_fit();
    memberGroup.shrink_to_fit();
    std::unordered_map<const QZ_VarParam*, std::size_t>().swap(groupOf);
    std::vector<std::vector<QZ_Variable*>>().swap(groups);
  }

  int GroupOf(const QZ_VarParam* v) const {
    const auto at = std::lower_bound(memberGroup.begin(), memberGroup.end(),
                                     std::make_pair(v, std::numeric_limits<int>::min()));
    return at != memberGroup.end() && at->first == v ? at->second : -1;
  }

  std::unique_ptr<Workspace> workspace;

  // --- the life -------------------------------------------------------------------

  // Host objects constructed when the instance's references were bound last:
  // when more have been since, objects may have been added, and the
  // references are bound again before the next holder's first operation.
  std::uint64_t boundAt = 0;
  int unbound = 0;       // at the last binding
  int unboundTotal = 0;  // after every instance's life

  void BindInstance(QZ_ModelType& instance) {
    unbound = simulation.Bind(instance);
    boundAt = ConstructionCount();
  }

  void DriveAssignments(QZ_ModelType& instance, QZ_Type* object,
                        std::unordered_set<const QZ_Type*>& seen) {
    if (object == nullptr || !seen.insert(object).second) return;
    if (auto* model = dynamic_cast<QZ_ModelType*>(object)) {
      if (ConstructionCount() != boundAt) BindInstance(instance);  // added by a holder
      model->SetDims();
      model->ExecuteAssignments(1, 0);
    }
    ForEachChild(object, [&](QZ_Type* child) { DriveAssignments(instance, child, seen); });
  }

  // Both equation views of one model, the host's last group running on.
  // Checked in full (zebexp::CheckConsistency) when asked; otherwise the
  // pattern runs once, without cursors (the problem reads the tokens), and
  // the views are held to agree in their counts; a model that fails is
  // then checked in full to say why.
  std::string Views(QZ_ModelType& model) {
    if (!checkViews) {
      const int setUp = model.SetUpEquations();
      if (setUp < 0) return "SetUpEquations refused with " + std::to_string(setUp);
      const ModelEquations* st = StateOf(model);
      const int declared = st != nullptr ? st->nonZeroCount : 0;
      int* noRows = nullptr;
      int* noCols = nullptr;
      const int pattern = model.JacPattern(noRows, noCols, nullptr);
      if (pattern < 0) return "JacPattern refused with " + std::to_string(pattern);
      st = StateOf(model);
      const bool agree = st == nullptr
                             ? setUp == pattern
                             : setUp == pattern && declared == st->patternEntries &&
                                   st->strayCalls == 0 && !st->conditionOpen;
      if (agree) return "";
      QZ_ModelType::m_stLastGroup = groupBefore;
    }
    const ConsistencyReport report = CheckConsistency(model, QZ_ModelType::m_stLastGroup);
    if (report.setUpResult < 0 || report.patternResult < 0 || !report.ok()) return report.Text();
    return "";
  }

  int groupBefore = 0;

  bool SetUpAndPattern(std::string* why) {
    QZ_ModelType::m_stLastGroup = 0;
    for (QZ_ModelType* model : models) {
      groupBefore = QZ_ModelType::m_stLastGroup;
      const std::string problem = Views(*model);
      TrimRecord(*model);  // kept as long as the problem
      if (!problem.empty()) {
        std::string text = PathOf(model) + ": " + problem;
        if (unboundTotal > 0)
          text += " (" + std::to_string(unboundTotal) + " reference(s) left unbound)";
        return Fail(why, text);
      }
    }
    return true;
  }

  // --- names ----------------------------------------------------------------------

  int InstanceOf(const QZ_Type* object, bool* plain) const {
    *plain = true;
    for (const QZ_Type* at = object; at != nullptr;) {
      const auto found = instanceIndex.find(at);
      if (found != instanceIndex.end()) return static_cast<int>(found->second);
      const auto parent = treeParent.find(at);
      if (parent != treeParent.end()) {
        *plain = false;
        at = parent->second;
      } else {
        at = at->Owner();
      }
    }
    return -1;
  }

  const Names& NamesOf(int instance) {
    std::unique_ptr<Names>& kept = names[static_cast<std::size_t>(instance)];
    if (kept == nullptr) kept = std::make_unique<Names>(instances[static_cast<std::size_t>(instance)].object);
    return *kept;
  }

  std::string PathOf(const QZ_Type* object) {
    if (object == nullptr) return "(null)";
    bool plain = true;
    const int i = InstanceOf(object, &plain);
    if (i >= 0) {
      const Instance& instance = instances[static_cast<std::size_t>(i)];
      if (object == instance.object) return instance.name;
      if (!plain && built) return instance.name + "." + NamesOf(i).Of(object);
      std::string members;
      for (const QZ_Type* at = object; at != instance.object; at = at->Owner())
        members = at->Name() + (members.empty() ? "" : "." + members);
      return instance.name + "." + members;
    }
    if (const auto* variable = dynamic_cast<const QZ_Variable*>(object))
      if (const QZ_Variable* of = variable->DerivativeOf()) return "$" + PathOf(of);
    return outside.Of(object);
  }

  // Instance and member names, and after Build array elements by their
  // indices ("F.Z(\"WATER\")").
  QZ_Type* Resolve(const std::string& path) {
    const std::vector<std::string> parts = SplitPath(path);
    const auto found = instanceByName.find(Lower(parts[0]));
    if (found == instanceByName.end()) return nullptr;
    QZ_Type* object = instances[found->second].object;
    for (std::size_t p = 1; p < parts.size() && object != nullptr; ++p) {
      auto* container = dynamic_cast<QZ_Container*>(object);
      object = container != nullptr ? container->FindProperty(parts[p].c_str()) : nullptr;
    }
    if (object != nullptr || !built || path.find('(') == std::string::npos) return object;
    std::unique_ptr<std::unordered_map<std::string, QZ_Type*>>& paths = byPath[found->second];
    if (paths == nullptr) {
      paths = std::make_unique<std::unordered_map<std::string, QZ_Type*>>();
      QZ_ModelType* top = instances[found->second].object;
      std::vector<QZ_Type*> all;
      std::unordered_set<const QZ_Type*> seen;
      Collect(top, all, seen);
      const Names& n = NamesOf(static_cast<int>(found->second));
      for (QZ_Type* o : all)
        if (o != top) paths->emplace(Lower(instances[found->second].name + "." + n.Of(o)), o);
    }
    const auto at = paths->find(Lower(path));
    return at != paths->end() ? at->second : nullptr;
  }

  // --- connections ----------------------------------------------------------------

  QZ_VarParam* FlagOf(QZ_PortType& port) const {
    if (flag != nullptr)
      if (QZ_VarParam* f = flag(port)) return f;
    return dynamic_cast<QZ_VarParam*>(port.FindProperty("IsConnected"));
  }

  std::size_t GroupFor(QZ_Variable* v) {
    const auto found = groupOf.find(v);
    if (found != groupOf.end()) return found->second;
    groups.push_back({v});
    groupOf.emplace(v, groups.size() - 1);
    return groups.size() - 1;
  }

  void Join(QZ_Variable* a, QZ_Variable* b) {
    const std::size_t ga = GroupFor(a);
    const std::size_t gb = GroupFor(b);
    if (ga == gb) return;
    for (QZ_Variable* v : groups[gb]) {
      groups[ga].push_back(v);
      groupOf[v] = ga;
    }
    groups[gb].clear();
    const YWValue yes(true);
    for (QZ_Variable* v : {a, b}) {
      v->SetCurrentAttribute(zebexp::Attribute::kIsConnected, yes);
      v->SetCurrentAttribute(zebexp::Attribute::kIsMatched, yes);
    }
  }

  // Matches the members of two connected ports by name, through
  // sub-members and array elements; parameters and sets are not matched.
  bool Match(QZ_Type* a, QZ_Type* b, std::string* why) {
    if (a == nullptr || b == nullptr) return true;
    auto* va = dynamic_cast<QZ_Variable*>(a);
    auto* vb = dynamic_cast<QZ_Variable*>(b);
    if (va != nullptr || vb != nullptr) {
      if (va == nullptr || vb == nullptr)
        return Fail(why, PathOf(a) + " and " + PathOf(b) + ": a variable against no variable");
      Join(va, vb);
      return true;
    }
    auto* ca = dynamic_cast<QZ_Container*>(a);
    auto* cb = dynamic_cast<QZ_Container*>(b);
    if (ca != nullptr && cb != nullptr) {
      for (int i = 0; i < ca->PropertyCount(); ++i) {
        QZ_Type* member = ca->Property(i);
        if (dynamic_cast<QZ_VarParam*>(member) != nullptr &&
            dynamic_cast<QZ_Variable*>(member) == nullptr)
          continue;  // parameters, sets and references stay each port's own
        QZ_Type* other = cb->FindProperty(member->Name());
        if (other == nullptr)
          return Fail(
              why, PathOf(b) + " has no member " + member->Name() + " to match " + PathOf(member));
        if (!Match(member, other, why)) return false;
      }
      return true;
    }
    auto* ma = dynamic_cast<QZ_Matrix*>(a);
    auto* mb = dynamic_cast<QZ_Matrix*>(b);
    if (ma != nullptr && mb != nullptr) {
      if (ma->ElementCount() != mb->ElementCount() || ma->Rank() != mb->Rank())
        return Fail(why, PathOf(a) + " and " + PathOf(b) + " have different elements");
      for (int i = 0; i < ma->ElementCount(); ++i)
        if (!Match(ma->Element(i), mb->Element(i), why)) return false;
      return true;
    }
    return true;
  }
};

Problem::Problem(ConnectionFlag flag) : m_state(std::make_unique<State>(flag)) {}

Problem::~Problem() {
  m_state->workspace.reset();
  // Last added first; the simulation goes after them.
  for (auto it = m_state->instances.rbegin(); it != m_state->instances.rend(); ++it)
    it->object->Release();
  m_state->instances.clear();
}

Simulation& Problem::GetSimulation() { return m_state->simulation; }

bool Problem::Add(const char* name, QZ_ModelType* instance, std::string* why) {
  if (instance == nullptr) return Fail(why, "no instance");
  if (instance->RefCount() == 0) instance->AddRef();  // made with new: the problem's own
  const std::string text = name != nullptr ? name : "";
  std::string refusal;
  if (m_state->built)
    refusal = "the problem is built";
  else if (text.empty() || text.find_first_of(".()\" \t") != std::string::npos)
    refusal = "\"" + text + "\" is no instance name";
  else if (FindInstance(text.c_str()) != nullptr)
    refusal = "an instance " + text + " exists";
  if (!refusal.empty()) {
    instance->Release();
    return Fail(why, refusal);
  }
  m_state->instanceByName.emplace(Lower(text), m_state->instances.size());
  m_state->instanceIndex.emplace(instance, m_state->instances.size());
  m_state->instances.push_back({text, instance});
  return true;
}

int Problem::InstanceCount() const { return static_cast<int>(m_state->instances.size()); }

QZ_ModelType* Problem::Instance(int i) const {
  if (i < 0 || i >= InstanceCount()) return nullptr;
  return m_state->instances[static_cast<std::size_t>(i)].object;
}

const char* Problem::InstanceName(int i) const {
  if (i < 0 || i >= InstanceCount()) return "";
  return m_state->instances[static_cast<std::size_t>(i)].name.c_str();
}

QZ_ModelType* Problem::FindInstance(const char* name) const {
  const auto found = m_state->instanceByName.find(Lower(name != nullptr ? name : ""));
  return found != m_state->instanceByName.end() ? m_state->instances[found->second].object
                                                : nullptr;
}

bool Problem::Connect(const char* from, const char* to, std::string* why) {
  const std::string a = from != nullptr ? from : "";
  const std::string b = to != nullptr ? to : "";
  auto* pa = dynamic_cast<QZ_PortType*>(m_state->Resolve(a));
  auto* pb = dynamic_cast<QZ_PortType*>(m_state->Resolve(b));
  if (pa == nullptr) return Fail(why, "no port " + a);
  if (pb == nullptr) return Fail(why, "no port " + b);
  return Connect(*pa, *pb, why);
}

bool Problem::Connect(QZ_PortType& from, QZ_PortType& to, std::string* why) {
  State& s = *m_state;
  const std::string a = s.PathOf(&from);
  const std::string b = s.PathOf(&to);
  if (s.built) return Fail(why, "the problem is built: connect before Build");
  if (&from == &to) return Fail(why, "port " + a + " with itself");
  for (const QZ_PortType* p : {&from, &to})
    if (s.connected.count(p) != 0)
      return Fail(why, "port " + s.PathOf(p) + " is connected already");
  if (!from.ContainerDerivesFrom(to.QZ_DefaultDESCRIPTION()) &&
      !to.ContainerDerivesFrom(from.QZ_DefaultDESCRIPTION()))
    return Fail(why, "ports " + a + " and " + b + " are of different types");
  if (from.Direction() != 0 && from.Direction() == to.Direction())
    return Fail(why, std::string("ports ") + a + " and " + b + " are both " +
                         (from.Direction() == 4 ? "inputs" : "outputs"));
  QZ_VarParam* flagFrom = s.FlagOf(from);
  QZ_VarParam* flagTo = s.FlagOf(to);
  if (flagFrom == nullptr) return Fail(why, "port " + a + " has no connection flag");
  if (flagTo == nullptr) return Fail(why, "port " + b + " has no connection flag");
  s.connections.emplace_back(&from, &to);
  s.connected.insert(&from);
  s.connected.insert(&to);
  flagFrom->SetCurrentValue(YWValue(true));
  flagTo->SetCurrentValue(YWValue(true));
  return true;
}

int Problem::ConnectionCount() const { return static_cast<int>(m_state->connections.size()); }

bool Problem::Build(std::string* why) {
  State& s = *m_state;
  if (s.built) {
    if (!s.buildOk && why != nullptr) *why = s.buildWhy;
    return s.buildOk;
  }
  s.built = true;
  s.buildOk = false;

  // Dimensions and assignments, holders first, the references bound once
  // and again only when objects may have been added.
  for (const State::Instance& i : s.instances) {
    s.BindInstance(*i.object);
    std::unordered_set<const QZ_Type*> seen;
    s.DriveAssignments(*i.object, i.object, seen);
    if (ConstructionCount() != s.boundAt) s.BindInstance(*i.object);  // what the last added
    s.unboundTotal += s.unbound;
  }

  // What the problem holds now.
  s.names.resize(s.instances.size());
  s.byPath.resize(s.instances.size());
  for (const State::Instance& i : s.instances) {
    std::vector<QZ_Type*> all;
    std::unordered_set<const QZ_Type*> seen;
    Collect(i.object, all, seen);
    for (QZ_Type* object : all) {
      if (auto* model = dynamic_cast<QZ_ModelType*>(object)) s.models.push_back(model);
      if (auto* variable = dynamic_cast<QZ_Variable*>(object)) s.variables.push_back(variable);
      ForEachChild(object, [&](QZ_Type* child) {
        if (child != nullptr && child->Owner() != object) s.treeParent.emplace(child, object);
      });
    }
  }

  if (!s.SetUpAndPattern(&s.buildWhy)) return Fail(why, s.buildWhy);
  for (const auto& [from, to] : s.connections)
    if (!s.Match(from, to, &s.buildWhy)) {
      s.buildWhy = "connecting " + s.PathOf(from) + " to " + s.PathOf(to) + ": " + s.buildWhy;
      return Fail(why, s.buildWhy);
    }
  s.KeepGroups();
  s.models.shrink_to_fit();
  s.variables.shrink_to_fit();
  s.instances.shrink_to_fit();
  std::unordered_set<const QZ_PortType*>().swap(s.connected);  // no connection after Build
  s.buildOk = true;
  return true;
}

bool Problem::IsBuilt() const { return m_state->built; }

void Problem::CheckEquationViews(bool on) { m_state->checkViews = on; }
bool Problem::ChecksEquationViews() const { return m_state->checkViews; }

QZ_Type* Problem::Find(const char* path) const {
  return m_state->Resolve(path != nullptr ? path : "");
}

std::string Problem::PathOf(const QZ_Type* object) const { return m_state->PathOf(object); }

std::string Problem::EquationName(const QZ_EquationType& equation) const {
  std::string name = m_state->PathOf(equation.Owner()) + "." + equation.Name();
  if (const auto* p = dynamic_cast<const QZ_ProcedureEquationType*>(&equation)) name += p->Label();
  return name;
}

namespace {

template <class Apply>
bool OnVariable(const Problem& problem, const char* path, std::string* why, const Apply& apply) {
  if (!problem.IsBuilt()) return Fail(why, "the problem is not built");
  const std::string text = path != nullptr ? path : "";
  QZ_Type* object = problem.Find(text.c_str());
  auto* variable = dynamic_cast<QZ_Variable*>(object);
  if (object == nullptr) return Fail(why, "no variable " + text);
  if (variable == nullptr) return Fail(why, text + " is no variable");
  const Problem::Group group = problem.Matched(variable);
  if (group.empty()) {
    apply(*variable);
  } else {
    for (QZ_Variable* v : group) apply(*v);
  }
  return true;
}

}  // namespace

bool Problem::Fix(const char* path, double value, std::string* why) {
  if (!OnVariable(*this, path, why, [value](QZ_Variable& v) { v.SetCurrentValue(value); }))
    return false;
  static_cast<QZ_Variable*>(Find(path))->SPEC().SetCurrentValue(YWValue(QZ_SPEC_FIXED));
  return true;
}

bool Problem::Free(const char* path, std::string* why) {
  return OnVariable(*this, path, why,
                    [](QZ_Variable& v) { v.SPEC().SetCurrentValue(YWValue(QZ_SPEC_FREE)); });
}

bool Problem::SetValue(const char* path, double value, std::string* why) {
  return OnVariable(*this, path, why, [value](QZ_Variable& v) { v.SetCurrentValue(value); });
}

const std::vector<QZ_ModelType*>& Problem::Models() const { return m_state->models; }
const std::vector<QZ_Variable*>& Problem::Variables() const { return m_state->variables; }

QZ_VarParam* Problem::Representative(QZ_VarParam* variable) const {
  const int g = m_state->GroupOf(variable);
  return g < 0 ? variable : m_state->members[static_cast<std::size_t>(m_state->groupStart[static_cast<std::size_t>(g)])];
}

Problem::Group Problem::Matched(QZ_VarParam* variable) const {
  const int g = m_state->GroupOf(variable);
  if (g < 0) return Group();
  QZ_Variable* const* first = m_state->members.data();
  return Group(first + m_state->groupStart[static_cast<std::size_t>(g)],
               first + m_state->groupStart[static_cast<std::size_t>(g) + 1]);
}

std::string Problem::GroupName(QZ_VarParam* variable) const {
  const Group group = Matched(variable);
  if (group.empty()) return PathOf(variable);
  std::string name;
  for (const QZ_Variable* v : group) name += (name.empty() ? "" : " = ") + PathOf(v);
  return name;
}

}  // namespace zebexp

namespace zebexp {

Problem::Workspace* Problem::GetWorkspace() const { return m_state->workspace.get(); }
void Problem::SetWorkspace(std::unique_ptr<Workspace> workspace) {
  m_state->workspace = std::move(workspace);
}

}  // namespace zebexp
