#include "zebexp/problem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "assignment_watch.h"
#include "equation_state.h"
#include "open_index.h"
#include "problem/pass_watch.h"
#include "problem/user_values.h"
#include "text_case.h"
#include "zebexp/arrays.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/equations.h"
#include "zebexp/procedures.h"
#include "zebexp/references.h"
#include "zebexp/render.h"
#include "zebexp/routines.h"
#include "zebexp/simulation.h"
#include "zebexp/testing.h"
#include "zebexp/values.h"
#include "zebexp/vars.h"

namespace zebexp {

// Lets go of the container's index of its member names (types.cpp).
void ForgetNameIndex(const QZ_Container& container);

namespace {

// Names hashed and compared without regard to case, with no lower-case
// copy made: a problem file names thousands of members.
struct FoldedHash {
  std::size_t operator()(const std::string& text) const {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (const char c : text) {
      h ^= static_cast<std::uint64_t>(detail::LowerByte(static_cast<unsigned char>(c)));
      h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
  }
};
struct FoldedEqual {
  bool operator()(const std::string& a, const std::string& b) const {
    return detail::SameNoCase(a, b.data(), b.size());
  }
};
template <class T>
using FoldedMap = std::unordered_map<std::string, T, FoldedHash, FoldedEqual>;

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

// The objects of member trees, holders first, each with the object above
// it (null for a tree's top). A member belongs to one container and an
// element to one array; the object attached to a virtual reference belongs
// to the tree only when nothing owns it (a default instance): one that is a
// member elsewhere belongs to its owner's tree, and one that stands above
// the reference is not taken again.
bool FollowLink(const QZ_Type* object, const std::vector<const QZ_Type*>& path) {
  return object != nullptr && object->Owner() == nullptr &&
         std::find(path.begin(), path.end(), object) == path.end();
}

struct Tree {
  std::vector<QZ_Type*> objects;
  std::vector<const QZ_Type*> above;

  // How many objects Add(top) takes in before it drops the repeated ones:
  // the lists are sized to them before they are filled, since lists grown
  // by doubling would leave their earlier blocks behind as holes in the
  // heap (a problem's tree has hundreds of thousands of objects).
  static std::size_t Count(QZ_Type* top) {
    std::vector<const QZ_Type*> path;
    std::size_t n = 0;
    Walk(top, nullptr, path, [&n](QZ_Type*, const QZ_Type*) { ++n; });
    return n;
  }
  void Reserve(std::size_t n) {
    objects.reserve(n);
    above.reserve(n);
  }

  // An attached object that is also an array's element stands once.
  void Add(QZ_Type* top) {
    std::vector<const QZ_Type*> path;
    if (Walk(top, nullptr, path, [this](QZ_Type* object, const QZ_Type* parent) {
          objects.push_back(object);
          above.push_back(parent);
        }))
      m_linked = true;
    if (!m_linked) return;
    std::unordered_set<const QZ_Type*> seen;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < objects.size(); ++i)
      if (seen.insert(objects[i]).second) {
        objects[kept] = objects[i];
        above[kept++] = above[i];
      }
    objects.resize(kept);
    above.resize(kept);
  }

 private:
  // Visits `object` and the objects below it, holders first, each with the
  // object above it; true when it followed a virtual reference's link.
  template <class Visit>
  static bool Walk(QZ_Type* object, const QZ_Type* parent, std::vector<const QZ_Type*>& path,
                   const Visit& visit) {
    if (object == nullptr) return false;
    visit(object, parent);
    bool linked = false;
    path.push_back(object);
    if (auto* container = dynamic_cast<QZ_Container*>(object)) {
      for (int i = 0; i < container->PropertyCount(); ++i)
        linked |= Walk(container->Property(i), object, path, visit);
    } else if (auto* array = dynamic_cast<QZ_Matrix*>(object)) {
      for (int i = 0; i < array->ElementCount(); ++i)
        linked |= Walk(array->Element(i), object, path, visit);
    } else if (auto* reference = dynamic_cast<QZ_VirtualBase*>(object)) {
      if (FollowLink(reference->VirtualLink(), path)) {
        linked = true;
        Walk(reference->VirtualLink(), object, path, visit);
      }
    }
    path.pop_back();
    return linked;
  }

  bool m_linked = false;
};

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

std::string Problem::StepReport::Text() const {
  const std::string count = std::to_string(passes) + (passes == 1 ? " pass" : " passes");
  if (settled) return "settled in " + count;
  std::string text = "did not settle in " + count + "; still changing:";
  const std::size_t shown = std::min<std::size_t>(changing.size(), 10);
  for (std::size_t i = 0; i < shown; ++i) text += (i == 0 ? " " : ", ") + changing[i];
  if (changing.size() > shown) text += " and " + std::to_string(changing.size() - shown) + " more";
  return text;
}

struct Problem::State {
  State(ConnectionFlag f, ComponentListOf l) : flag(f), lists(l) {}

  ConnectionFlag flag;
  ComponentListOf lists;
  Simulation simulation;
  struct Instance {
    std::string name;
    QZ_ModelType* object;
  };
  std::vector<Instance> instances;
  FoldedMap<std::size_t> instanceByName;  // names without regard to case
  // The instances by address with their positions: those added since it
  // was last asked are sorted and merged in when it is asked next (a merge
  // costs what the index holds, so that adding and asking in turn stay
  // cheap).
  std::vector<std::pair<const QZ_Type*, std::size_t>> instanceIndex;
  std::size_t instanceIndexSorted = 0;  // the sorted first entries
  // The position of the instance `object` is; -1 when it is none.
  int IndexOf(const QZ_Type* object) {
    if (instanceIndexSorted != instanceIndex.size()) {
      const auto byAddress = [](const auto& a, const auto& b) {
        return std::less<const QZ_Type*>()(a.first, b.first);
      };
      const auto middle = instanceIndex.begin() + static_cast<std::ptrdiff_t>(instanceIndexSorted);
      std::sort(middle, instanceIndex.end(), byAddress);
      std::inplace_merge(instanceIndex.begin(), middle, instanceIndex.end(), byAddress);
      instanceIndexSorted = instanceIndex.size();
    }
    const auto at = std::lower_bound(instanceIndex.begin(), instanceIndex.end(), object,
                                     [](const auto& entry, const QZ_Type* key) {
                                       return std::less<const QZ_Type*>()(entry.first, key);
                                     });
    return at != instanceIndex.end() && at->first == object ? static_cast<int>(at->second) : -1;
  }
  std::vector<std::pair<QZ_PortType*, QZ_PortType*>> connections;
  // The ports of `connections`; dropped once built, made again when a
  // connection is added after.
  std::unordered_set<const QZ_PortType*> connected;
  // Signal connections between two variables, by path (source, target):
  // matched by Build like the variables of connected ports.
  std::vector<std::pair<std::string, std::string>> signals;

  bool built = false;     // Build was called
  bool needStep = true;   // a setting since the last step asks for one
  bool needBuild = true;  // the step ran since the last build
  bool buildOk = false;
  std::string buildWhy;
  bool portsDiffer = false;  // the last build failed on two connected ports
  bool stepRan = false;
  bool stepOk = false;
  std::string stepWhy;
  StepReport step;
  std::function<void(int)> onPass;

  bool checkViews = false;
  double time = 0.0;  // what OpTime reads while a solution runs
  // The variables the user gave a value or fixed (Fix, SetValue), each
  // member of a matched group alike: the initialisation step leaves them.
  std::unordered_set<const QZ_Variable*> given;

  std::vector<QZ_ModelType*> models;
  VariableList variables;
  // Objects of the tree whose owner is not the object above them in the
  // tree (array elements, objects attached to virtual references): the
  // object above them. Every other object's path is its members' names.
  // Made again when first needed after the trees changed (treeKnown);
  // sorted by object (an object met twice keeps its first place above it),
  // searched by halving.
  std::vector<std::pair<const QZ_Type*, const QZ_Type*>> treeParent;
  const QZ_Type* TreeParent(const QZ_Type* object) const {
    const std::less<const QZ_Type*> before;
    const auto at = std::lower_bound(
        treeParent.begin(), treeParent.end(), object,
        [&](const auto& entry, const QZ_Type* key) { return before(entry.first, key); });
    return at != treeParent.end() && at->first == object ? at->second : nullptr;
  }
  bool treeKnown = false;
  // For the instance last asked about, made when first needed: the host's
  // names of its objects, and its objects by lower-case path. One instance's
  // at a time, so that a problem of many instances does not hold a table of
  // every object's path (a problem file names one instance's members
  // together).
  int namesInstance = -1;
  std::unique_ptr<Names> names;
  int pathsInstance = -1;
  std::unique_ptr<FoldedMap<QZ_Type*>> byPath;
  Names outside{nullptr};

  // Component lists the user gave a contained object: its own components,
  // and its own options over its holder's.
  struct OwnList {
    bool components = false;
    std::vector<std::pair<std::string, QZ_StrSetValue>> options;
  };
  std::unordered_map<const QZ_COMPONENTLISTNAME*, OwnList> ownLists;
  // Globals the user set that no binding has made yet, and those whose
  // value a binding's global refused, each with its refusal: every step
  // fails while one stands, until the user sets that global again.
  std::vector<std::pair<std::string, std::string>> pendingText;
  std::vector<std::pair<std::string, YWValue>> pendingValue;
  std::vector<std::pair<std::string, std::string>> refusedGlobals;

  void Unrefuse(const std::string& name) {
    refusedGlobals.erase(std::remove_if(refusedGlobals.begin(), refusedGlobals.end(),
                                        [&](const auto& r) { return r.first == name; }),
                         refusedGlobals.end());
  }

  // Groups of matched variables while the connections are matched: the
  // group of each member, and the members of each group, the
  // representative first.
  std::unordered_map<const QZ_VarParam*, std::size_t> groupOf;
  std::vector<std::vector<QZ_Variable*>> groups;
  // Once built: the members of every group in one list, each group's from
  // its start, and the members' positions in it by address.
  std::vector<QZ_Variable*> members;
  std::vector<int> groupStart;
  std::vector<int> byAddress;
  void KeepGroups() {
    std::size_t count = 0, nonEmpty = 0;
    for (const std::vector<QZ_Variable*>& group : groups)
      if (!group.empty()) {
        count += group.size();
        ++nonEmpty;
      }
    members.reserve(count);
    groupStart.reserve(nonEmpty + 1);
    for (const std::vector<QZ_Variable*>& group : groups) {
      if (group.empty()) continue;
      groupStart.push_back(static_cast<int>(members.size()));
      members.insert(members.end(), group.begin(), group.end());
    }
    groupStart.push_back(static_cast<int>(members.size()));
    byAddress.resize(members.size());
    for (std::size_t i = 0; i < byAddress.size(); ++i) byAddress[i] = static_cast<int>(i);
    const std::less<const QZ_VarParam*> before;
    std::sort(byAddress.begin(), byAddress.end(), [&](int a, int b) {
      return before(members[static_cast<std::size_t>(a)], members[static_cast<std::size_t>(b)]);
    });
    std::unordered_map<const QZ_VarParam*, std::size_t>().swap(groupOf);
    std::vector<std::vector<QZ_Variable*>>().swap(groups);
  }

  int GroupOf(const QZ_VarParam* v) const {
    const std::less<const QZ_VarParam*> before;
    const auto at =
        std::lower_bound(byAddress.begin(), byAddress.end(), v, [&](int i, const QZ_VarParam* key) {
          return before(members[static_cast<std::size_t>(i)], key);
        });
    if (at == byAddress.end() || members[static_cast<std::size_t>(*at)] != v) return -1;
    // The group whose start is the last at or before the member's position.
    const auto g = std::upper_bound(groupStart.begin(), groupStart.end(), *at);
    return static_cast<int>(g - groupStart.begin()) - 1;
  }

  std::unique_ptr<Workspace> workspace;

  // What a build made from the member trees, and the names of their
  // objects: dropped when the trees may change.
  void ForgetBuilt() {
    std::vector<QZ_ModelType*>().swap(models);
    variables = VariableList();
    std::vector<QZ_Variable*>().swap(members);
    std::vector<int>().swap(groupStart);
    std::vector<int>().swap(byAddress);
    workspace.reset();
  }
  void ForgetNames() {
    treeKnown = false;
    namesInstance = -1;
    names.reset();
    pathsInstance = -1;
    byPath.reset();
  }
  // A setting that may change what the step does: the step and the build
  // are made anew when next asked for.
  void Changed() {
    needStep = true;
    if (built) ForgetBuilt();
    ForgetNames();
  }

  // Every member tree, holders first.
  Tree Trees() const {
    Tree tree;
    std::size_t count = 0;
    for (const Instance& i : instances) count += Tree::Count(i.object);
    tree.Reserve(count);
    for (const Instance& i : instances) tree.Add(i.object);
    return tree;
  }
  std::vector<QZ_Type*> Snapshot() const { return Trees().objects; }

  void KnowTree() {
    if (!treeKnown) KnowTree(Trees());
  }
  void KnowTree(const Tree& tree) {
    treeParent.clear();
    std::size_t count = 0;
    for (std::size_t i = 0; i < tree.objects.size(); ++i)
      count += tree.above[i] != nullptr && tree.objects[i]->Owner() != tree.above[i] ? 1 : 0;
    treeParent.reserve(count);
    for (std::size_t i = 0; i < tree.objects.size(); ++i)
      if (tree.above[i] != nullptr && tree.objects[i]->Owner() != tree.above[i])
        treeParent.emplace_back(tree.objects[i], tree.above[i]);
    // Each object stands once in the tree (Tree::Add), so no two entries
    // share a key: sorted in place, without the buffer a stable sort takes.
    const std::less<const QZ_Type*> before;
    std::sort(treeParent.begin(), treeParent.end(),
              [&](const auto& a, const auto& b) { return before(a.first, b.first); });
    treeKnown = true;
  }

  // --- the assignment step --------------------------------------------------------

  // Host objects constructed when the instance's references were bound last:
  // when more have been since, objects may have been added, and the
  // references are bound again before the next holder's first operation.
  std::uint64_t boundAt = 0;
  int unbound = 0;       // at the instance's last binding
  int unboundTotal = 0;  // after every instance's last binding

  void BindInstance(QZ_ModelType& instance) {
    unbound = simulation.Bind(instance);
    boundAt = ConstructionCount();
    if (!pendingText.empty() || !pendingValue.empty()) ApplyGlobals();
  }

  // The globals the user set that a binding has made by now.
  void ApplyGlobals() {
    const auto made = [&](auto& pending) {
      for (auto it = pending.begin(); it != pending.end();) {
        auto* global = dynamic_cast<QZ_VarParam*>(simulation.Global(it->first.c_str()));
        if (global == nullptr) {
          ++it;
          continue;
        }
        std::string why;
        if (!SetGlobalNow(*global, it->first, it->second, &why))
          refusedGlobals.emplace_back(it->first, why);
        it = pending.erase(it);
      }
    };
    made(pendingText);
    made(pendingValue);
  }

  template <class Given>
  static bool SetGlobalNow(QZ_VarParam& global, const std::string& name, const Given& given,
                           std::string* why) {
    YWValue value;
    std::string refusal;
    if (!ValueFor(global, given, "global " + name, value, refusal)) return Fail(why, refusal);
    global.SetCurrentValue(value);
    return true;
  }

  // The user's value by path (Problem::Set): a variable's through the
  // problem, as SetValue.
  template <class Given>
  bool Set(Problem& problem, const char* path, const Given& given, std::string* why) {
    const std::string at = path != nullptr ? path : "";
    QZ_Type* object = Resolve(at);
    auto* target = dynamic_cast<QZ_VarParam*>(object);
    if (object == nullptr) return Fail(why, "no parameter, option, set or variable " + at);
    if (target == nullptr) return Fail(why, at + " is no parameter, option, set or variable");
    YWValue value;
    std::string refusal;
    if (!ValueFor(*target, given, at, value, refusal)) return Fail(why, refusal);
    if (dynamic_cast<QZ_Variable*>(target) != nullptr)
      return problem.SetValue(at.c_str(), value.Real(), why);
    target->SetCurrentValue(value);
    Changed();
    return true;
  }

  // The user's value of a global (Problem::SetGlobal): now, or once a
  // binding makes the global.
  template <class Given>
  bool SetGlobal(const char* name, const Given& given, std::string* why,
                 std::vector<std::pair<std::string, Given>>& pending) {
    const std::string key = name != nullptr ? name : "";
    if (key.empty()) return Fail(why, "a global parameter needs a name");
    Unrefuse(key);
    if (auto* global = dynamic_cast<QZ_VarParam*>(simulation.Global(key.c_str()))) {
      if (!SetGlobalNow(*global, key, given, why)) return false;
      Changed();
      return true;
    }
    if (stepRan) return Fail(why, "no global parameter " + key + ": no instance links it");
    const auto same =
        std::find_if(pending.begin(), pending.end(), [&](const auto& p) { return p.first == key; });
    if (same != pending.end())
      same->second = given;
    else
      pending.emplace_back(key, given);
    Changed();
    return true;
  }

  static bool SameComponents(QZ_COMPONENTLISTNAME& a, QZ_COMPONENTLISTNAME& b) {
    if (a.ComponentCount() != b.ComponentCount()) return false;
    for (int i = 0; i < a.ComponentCount(); ++i)
      if (std::strcmp(a.Component(i), b.Component(i)) != 0) return false;
    return true;
  }

  // A contained object's list takes its holder's components and options,
  // but for what the user gave it.
  void HandDown(QZ_COMPONENTLISTNAME& list, QZ_COMPONENTLISTNAME& holder) {
    const auto found = ownLists.find(&list);
    const OwnList* own = found != ownLists.end() ? &found->second : nullptr;
    if ((own == nullptr || !own->components) && !SameComponents(list, holder)) {
      std::vector<const char*> components;
      for (int i = 0; i < holder.ComponentCount(); ++i) components.push_back(holder.Component(i));
      list.SetComponents(components.data(), static_cast<int>(components.size()));
    }
    list.OptionArray() = holder.OptionArray();
    if (own != nullptr)
      for (const auto& [option, values] : own->options)
        list.OptionArray().SetOption(option.c_str(), values);
  }

  // The host's first argument of ExecuteAssignments for an object inside
  // `level` enclosing models: 1 for an instance, 100 lower per level, so a
  // holder's assignments to its members' attributes beat the members' own.
  static int FirstArgument(int level) { return 1 - kLevelStep * level; }
  static constexpr int kLevelStep = 100;

  // One object and the objects below it, holders first, as Tree takes
  // them. `above` is the list of the nearest enclosing model; `level` the
  // number of enclosing models.
  void Drive(QZ_ModelType& instance, QZ_Type* object, QZ_COMPONENTLISTNAME* above, int level,
             std::vector<const QZ_Type*>& path) {
    if (object == nullptr) return;
    QZ_COMPONENTLISTNAME* list = above;
    int inner = level;
    auto* container = dynamic_cast<QZ_Container*>(object);  // most objects are none
    if (auto* model = container != nullptr ? dynamic_cast<QZ_ModelType*>(container) : nullptr) {
      if (ConstructionCount() != boundAt) BindInstance(instance);  // added by a holder
      if (QZ_COMPONENTLISTNAME* own = lists != nullptr ? lists(*model) : nullptr) {
        if (above != nullptr && level > 0) HandDown(*own, *above);
        list = own;
      }
      model->SetDims();
      {
        // Arrays follow their sets once the run is over (zebexp/arrays.h).
        const DeferredArrays deferred;
        RunAssignments(*model, FirstArgument(level), 0);
      }
      ++inner;
    }
    path.push_back(object);
    if (container != nullptr) {
      for (int i = 0; i < container->PropertyCount(); ++i)
        Drive(instance, container->Property(i), list, inner, path);
    } else if (auto* array = dynamic_cast<QZ_Matrix*>(object)) {
      for (int i = 0; i < array->ElementCount(); ++i)
        Drive(instance, array->Element(i), list, inner, path);
    } else if (auto* reference = dynamic_cast<QZ_VirtualBase*>(object)) {
      if (FollowLink(reference->VirtualLink(), path))
        Drive(instance, reference->VirtualLink(), list, inner, path);
    }
    path.pop_back();
  }

  // The step (see the head of problem.h). False, with stepWhy, when it did
  // not settle or a global the user set was refused or made by no binding.
  bool Step() {
    step = StepReport();
    Unrefuse(kIndexSetRefusal);
    TakeRefusedIndexSet();
    if (built) ForgetBuilt();
    ForgetNames();
    unboundTotal = 0;
    std::vector<int> lastUnbound(instances.size(), 0);
    const ConnectionsByInstance byInstance = ConnectionsOfInstances();
    {
      PassWatch watch;
      bool rebind = true;
      for (int pass = 1; pass <= kMostPasses; ++pass) {
        watch.Begin(pass);
        for (std::size_t i = 0; i < instances.size(); ++i) {
          QZ_ModelType& instance = *instances[i].object;
          if (rebind) {
            BindInstance(instance);
          } else {
            boundAt = ConstructionCount();  // bound at the end of the last pass
            unbound = lastUnbound[i];
          }
          FlagConnections(byInstance, i);
          std::vector<const QZ_Type*> path;
          Drive(instance, &instance, nullptr, 0, path);
          NoteRefusedIndexSet();
          if (ConstructionCount() != boundAt) BindInstance(instance);  // what the last added
          lastUnbound[i] = unbound;
        }
        const PassWatch::Changes changes = watch.End();
        rebind = changes.references;
        step.passes = pass;
        ForgetNames();
        if (onPass) onPass(pass);
        if (changes.empty()) {
          step.settled = true;
          break;
        }
        if (pass == kMostPasses) Describe(watch, changes);
      }
    }
    for (int u : lastUnbound) unboundTotal += u;
    FlagConnections();
    DropStaleLists();
    stepRan = true;
    needStep = false;
    needBuild = true;
    stepOk = false;
    if (!step.settled) {
      stepWhy = "the assignment step " + step.Text();
    } else if (!refusedGlobals.empty()) {
      stepWhy = refusedGlobals.front().second;
    } else if (!pendingText.empty() || !pendingValue.empty()) {
      const std::string& name =
          !pendingText.empty() ? pendingText.front().first : pendingValue.front().first;
      stepWhy = "no global parameter " + name + ": no instance links it";
    } else {
      stepOk = true;
      stepWhy.clear();
    }
    return stepOk;
  }

  // An index set given more members than a set holds fails the step as a
  // refused input, in one line naming the set and the count of its owner
  // that sized it (one of that value), kept with the refused globals under
  // a name no global has.
  static constexpr const char* kIndexSetRefusal = "";
  void NoteRefusedIndexSet() {
    const RefusedIndexSet refused = TakeRefusedIndexSet();
    if (refused.size == 0) return;
    for (const auto& r : refusedGlobals)
      if (r.first == kIndexSetRefusal) return;
    const std::string limit = std::to_string(kLargestIndexSet);
    std::string text = (refused.set != nullptr ? PathOf(refused.set) : "an index set") +
                       " would hold " + std::to_string(refused.size) + " members, more than the " +
                       limit + " an index set holds: ";
    const QZ_Container* owner = refused.set != nullptr ? refused.set->Owner() : nullptr;
    const QZ_Type* count = nullptr;
    for (int i = 0; owner != nullptr && i < owner->PropertyCount() && count == nullptr; ++i) {
      const auto* n = dynamic_cast<const QZ_INTEGERPARAMETER*>(owner->Property(i));
      if (n != nullptr && n->v() == refused.size) count = n;
    }
    text += count != nullptr ? "set " + PathOf(count) + " to at most " + limit
                             : "lower the count that sizes it to at most " + limit;
    refusedGlobals.emplace_back(kIndexSetRefusal, text);
  }

  // What the last pass of a step that did not settle changed: its targets,
  // the elements it made (the first of each subtree) and the arrays that
  // lost elements (those still in the trees).
  void Describe(const PassWatch& watch, const PassWatch::Changes& changes) {
    for (const PassWatch::Target* t : changes.targets) {
      std::string name = PathOf(t->holder);
      if (t->attribute != static_cast<int>(Attribute::kValue))
        name += std::string(".") +
                t->holder->AttributeProperty(static_cast<Attribute>(t->attribute)).AttributeName();
      step.changing.push_back(name);
    }
    const Tree tree = Trees();
    std::unordered_map<const QZ_Type*, bool> madeBelow;  // made itself, or under one made
    std::vector<std::pair<const QZ_Type*, int>> removed;
    for (const QZ_Matrix* array : watch.RemovedFrom()) {
      const auto at = std::find_if(removed.begin(), removed.end(),
                                   [&](const auto& r) { return r.first == array; });
      if (at != removed.end())
        ++at->second;
      else
        removed.emplace_back(array, 1);
    }
    std::vector<std::pair<const QZ_Type*, int>> removedHere;
    for (std::size_t i = 0; i < tree.objects.size(); ++i) {
      const QZ_Type* object = tree.objects[i];
      const bool under = tree.above[i] != nullptr && madeBelow[tree.above[i]];
      madeBelow[object] = under || watch.Made(object);
      if (!under && watch.Made(object)) step.changing.push_back(PathOf(object) + " (created)");
      if (under) continue;
      for (const auto& r : removed)
        if (r.first == object) removedHere.push_back(r);
    }
    for (const auto& [array, count] : removedHere)
      step.changing.push_back(
          (count == 1 ? std::string("an element of ") : std::to_string(count) + " elements of ") +
          PathOf(array) + " (removed)");
  }

  // The user's lists of objects that left the member trees.
  void DropStaleLists() {
    if (ownLists.empty() || lists == nullptr) return;
    std::unordered_set<const QZ_COMPONENTLISTNAME*> present;
    for (QZ_Type* object : Snapshot())
      if (auto* model = dynamic_cast<QZ_ModelType*>(object))
        if (const QZ_COMPONENTLISTNAME* list = lists(*model)) present.insert(list);
    for (auto it = ownLists.begin(); it != ownLists.end();)
      it = present.count(it->first) != 0 ? std::next(it) : ownLists.erase(it);
  }

  // --- the build ------------------------------------------------------------------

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
      const bool agree = st == nullptr ? setUp == pattern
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

  bool BuildNow(std::string* why) {
    portsDiffer = false;
    if (needStep) Step();
    if (!stepOk) return Fail(why, stepWhy);
    ForgetBuilt();
    // What the problem holds now; the whole tree goes before the equations
    // are set up, which is when the build needs the most memory.
    {
      const Tree tree = Trees();
      KnowTree(tree);
      // Counted first, so that each list takes one block of its size.
      std::size_t modelCount = 0;
      std::size_t variableCount = 0;
      for (QZ_Type* object : tree.objects) {
        modelCount += dynamic_cast<QZ_ModelType*>(object) != nullptr ? 1 : 0;
        variableCount += dynamic_cast<QZ_Variable*>(object) != nullptr ? 1 : 0;
      }
      models.reserve(modelCount);
      std::vector<QZ_Variable*> all;
      all.reserve(variableCount);
      for (QZ_Type* object : tree.objects) {
        if (auto* model = dynamic_cast<QZ_ModelType*>(object)) models.push_back(model);
        if (auto* variable = dynamic_cast<QZ_Variable*>(object)) all.push_back(variable);
      }
      variables = VariableList(std::move(all));
    }
    models.shrink_to_fit();
    if (!SetUpAndPattern(why)) return false;
    if (!ListsFitTheRoutines(why)) return false;
    for (const auto& [from, to] : connections)
      if (!Match(from, to, why)) {
        if (why != nullptr) *why = "connecting " + PathOf(from) + " to " + PathOf(to) + ": " + *why;
        portsDiffer = true;
        groups.clear();
        groupOf.clear();
        return false;
      }
    for (const auto& [from, to] : signals) {
      auto* a = dynamic_cast<QZ_Variable*>(Resolve(from));
      auto* b = dynamic_cast<QZ_Variable*>(Resolve(to));
      if (a == nullptr || b == nullptr) {
        groups.clear();
        groupOf.clear();
        return Fail(why, "connecting " + from + " to " + to + ": " + (a == nullptr ? from : to) +
                             " is no longer a variable");
      }
      Join(a, b);
    }
    KeepGroups();
    // The patterns searched the models' members by name many times over;
    // what follows the build seldom does, and the name indexes, a few
    // bytes a member, would stay for as long as the problem.
    for (QZ_ModelType* model : models) ForgetNameIndex(*model);
    models.shrink_to_fit();
    instances.shrink_to_fit();
    instanceIndex.shrink_to_fit();
    connections.shrink_to_fit();
    std::unordered_set<const QZ_PortType*>().swap(connected);  // made again if one is added
    return true;
  }

  // A procedure call hands its component list to the routine libraries,
  // which take lists of at most kMaxListComponents names: a longer one is
  // refused here, naming the model and the count, not by the routine when
  // the solution calls it.
  bool ListsFitTheRoutines(std::string* why) {
    for (QZ_ModelType* model : models) {
      const EquationRecord record(*model);
      for (int i = 0; i < record.ProcedureCallCount(); ++i) {
        const QZ_ProcedureType* call = record.ProcedureCall(i);
        const QZ_COMPONENTLISTNAME* list = call != nullptr ? call->ComponentListName() : nullptr;
        if (list == nullptr || list->ComponentCount() <= kMaxListComponents) continue;
        return Fail(why, "the component list of " + PathOf(model) + " holds " +
                             std::to_string(list->ComponentCount()) +
                             " components; the routine libraries take at most " +
                             std::to_string(kMaxListComponents));
      }
    }
    return true;
  }

  // --- names ----------------------------------------------------------------------

  int InstanceOf(const QZ_Type* object, bool* plain) {
    *plain = true;
    for (const QZ_Type* at = object; at != nullptr; at = at->Owner())
      if (const int i = IndexOf(at); i >= 0) return i;
    // An array element or an attached object, or one from elsewhere.
    KnowTree();
    for (const QZ_Type* at = object; at != nullptr;) {
      if (const int i = IndexOf(at); i >= 0) return i;
      if (const QZ_Type* parent = TreeParent(at)) {
        *plain = false;
        at = parent;
      } else {
        at = at->Owner();
      }
    }
    return -1;
  }

  const Names& NamesOf(int instance) {
    if (names == nullptr || namesInstance != instance) {
      names.reset();
      names = std::make_unique<Names>(instances[static_cast<std::size_t>(instance)].object);
      namesInstance = instance;
    }
    return *names;
  }

  std::string PathOf(const QZ_Type* object) {
    if (object == nullptr) return "(null)";
    bool plain = true;
    const int i = InstanceOf(object, &plain);
    if (i >= 0) {
      const Instance& instance = instances[static_cast<std::size_t>(i)];
      if (object == instance.object) return instance.name;
      if (!plain) return instance.name + "." + NamesOf(i).Of(object);
      std::string members;
      for (const QZ_Type* at = object; at != instance.object; at = at->Owner())
        members = at->Name() + (members.empty() ? "" : "." + members);
      return instance.name + "." + members;
    }
    if (const auto* variable = dynamic_cast<const QZ_Variable*>(object))
      if (const QZ_Variable* of = variable->DerivativeOf()) return "$" + PathOf(of);
    return outside.Of(object);
  }

  // Instance and member names, and array elements by their indices
  // ("F.Z(\"WATER\")").
  QZ_Type* Resolve(const std::string& path) {
    const std::vector<std::string> parts = SplitPath(path);
    const auto found = instanceByName.find(parts[0]);
    if (found == instanceByName.end()) return nullptr;
    QZ_Type* object = instances[found->second].object;
    for (std::size_t p = 1; p < parts.size() && object != nullptr; ++p) {
      // A member past a virtual reference is one of the object attached to it.
      if (auto* reference = dynamic_cast<QZ_VirtualBase*>(object))
        object = reference->VirtualLink();
      auto* container = dynamic_cast<QZ_Container*>(object);
      object = container != nullptr ? container->FindProperty(parts[p].c_str()) : nullptr;
    }
    if (object != nullptr || path.find('(') == std::string::npos) return object;
    std::unique_ptr<FoldedMap<QZ_Type*>>& paths = byPath;
    if (paths == nullptr || pathsInstance != static_cast<int>(found->second)) {
      paths.reset();
      paths = std::make_unique<FoldedMap<QZ_Type*>>();
      pathsInstance = static_cast<int>(found->second);
      QZ_ModelType* top = instances[found->second].object;
      std::vector<QZ_Type*> all;
      std::unordered_set<const QZ_Type*> seen;
      Collect(top, all, seen);
      const Names& n = NamesOf(static_cast<int>(found->second));
      for (QZ_Type* o : all)
        if (o != top) paths->emplace(instances[found->second].name + "." + n.Of(o), o);
    }
    const auto at = paths->find(path);
    return at != paths->end() ? at->second : nullptr;
  }

  // A model, port or structure of the problem by path, with its component
  // list; false, with `why`, when there is none.
  bool ListAt(const std::string& path, QZ_COMPONENTLISTNAME*& list, bool& contained,
              std::string* why) {
    auto* model = dynamic_cast<QZ_ModelType*>(Resolve(path));
    if (model == nullptr) return Fail(why, "no model, port or structure " + path);
    list = lists != nullptr ? lists(*model) : nullptr;
    if (list == nullptr) return Fail(why, path + " has no component list");
    contained = IndexOf(model) < 0;
    return true;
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

  // The variables of two connected ports that match by member name,
  // through sub-members and array elements, elements by key (WalkElements;
  // parameters, sets and references stay each port's own): `pair` for
  // each. Strict (the build's matching), a member the other port lacks, a
  // variable against no variable or arrays over other members fail, with
  // `why`; otherwise they are passed over.
  template <class Pair>
  bool Walk(QZ_Type* a, QZ_Type* b, bool strict, std::string* why, const Pair& pair) {
    if (a == nullptr || b == nullptr) return true;
    auto* va = dynamic_cast<QZ_Variable*>(a);
    auto* vb = dynamic_cast<QZ_Variable*>(b);
    if (va != nullptr || vb != nullptr) {
      if (va != nullptr && vb != nullptr)
        pair(va, vb);
      else if (strict)
        return Fail(why, PathOf(a) + " and " + PathOf(b) + ": a variable against no variable");
      return true;
    }
    auto* ca = dynamic_cast<QZ_Container*>(a);
    auto* cb = dynamic_cast<QZ_Container*>(b);
    if (ca != nullptr && cb != nullptr) {
      for (int i = 0; i < ca->PropertyCount(); ++i) {
        QZ_Type* member = ca->Property(i);
        if (dynamic_cast<QZ_VarParam*>(member) != nullptr &&
            dynamic_cast<QZ_Variable*>(member) == nullptr)
          continue;
        QZ_Type* other = cb->FindProperty(member->Name());
        if (other == nullptr && strict)
          return Fail(
              why, PathOf(b) + " has no member " + member->Name() + " to match " + PathOf(member));
        if (!Walk(member, other, strict, why, pair)) return false;
      }
      return true;
    }
    auto* ma = dynamic_cast<QZ_Matrix*>(a);
    auto* mb = dynamic_cast<QZ_Matrix*>(b);
    if (ma != nullptr && mb != nullptr) return WalkElements(*ma, *mb, strict, why, pair);
    return true;
  }

  // How the members of one index of an array stand to those of the same
  // index of the array it is matched with: `to[m]` is the position in the
  // other set of the member at position m of this one, -1 when the other
  // lacks it; `kindsDiffer`: texts against integers.
  struct IndexMatch {
    bool kindsDiffer = false;
    std::vector<int> to;
    std::vector<int> onlyA, onlyB;  // positions of members the other set lacks
  };

  static bool SameMember(const QZ_SetValue& a, int i, const QZ_SetValue& b, int j, bool texts) {
    if (!texts) return a.Integer(i) == b.Integer(j);
    const char* x = a.String(i);
    const char* y = b.String(j);
    return x == y || YWValue::CompareCI(x, y) == 0;
  }

  // Whether two sets hold the same members in the same order: then the
  // elements of two arrays over them stand at the same positions.
  static bool SameOrder(const QZ_Set& a, const QZ_Set& b) {
    if (&a == &b) return true;
    if (a.HoldsTexts() != b.HoldsTexts()) return false;
    const QZ_SetValue& ma = a.Members();
    const QZ_SetValue& mb = b.Members();
    const int n = ma.SetSize();
    if (mb.SetSize() != n) return false;
    for (int i = 0; i < n; ++i)
      if (!SameMember(ma, i, mb, i, a.HoldsTexts())) return false;
    return true;
  }

  // The members of `a` found among those of `b` by key: a text without
  // regard to case, an integer by value (a hash of b's members).
  static IndexMatch MatchIndex(const QZ_Set& a, const QZ_Set& b) {
    IndexMatch match;
    const QZ_SetValue& ma = a.Members();
    const QZ_SetValue& mb = b.Members();
    const int na = ma.SetSize(), nb = mb.SetSize();
    if (a.HoldsTexts() != b.HoldsTexts()) {
      match.kindsDiffer = na > 0 && nb > 0;
      match.to.assign(static_cast<std::size_t>(na), -1);
      for (int i = 0; i < na; ++i) match.onlyA.push_back(i);
      for (int j = 0; j < nb; ++j) match.onlyB.push_back(j);
      return match;
    }
    match.to.assign(static_cast<std::size_t>(na), -1);
    std::vector<bool> hit(static_cast<std::size_t>(nb), false);
    const auto take = [&](int i, int j) {
      match.to[static_cast<std::size_t>(i)] = j;
      hit[static_cast<std::size_t>(j)] = true;
    };
    if (a.HoldsTexts()) {
      FoldedMap<int> at;
      at.reserve(static_cast<std::size_t>(nb));
      for (int j = 0; j < nb; ++j) at.emplace(mb.String(j), j);
      for (int i = 0; i < na; ++i) {
        const auto found = at.find(ma.String(i));
        if (found != at.end()) take(i, found->second);
      }
    } else {
      std::unordered_map<int, int> at;
      at.reserve(static_cast<std::size_t>(nb));
      for (int j = 0; j < nb; ++j) at.emplace(mb.Integer(j), j);
      for (int i = 0; i < na; ++i) {
        const auto found = at.find(ma.Integer(i));
        if (found != at.end()) take(i, found->second);
      }
    }
    for (int i = 0; i < na; ++i)
      if (match.to[static_cast<std::size_t>(i)] < 0) match.onlyA.push_back(i);
    for (int j = 0; j < nb; ++j)
      if (!hit[static_cast<std::size_t>(j)]) match.onlyB.push_back(j);
    return match;
  }

  // Whether the array holds one element for every combination of its
  // sets' members, in their order (first index outermost): then an
  // element's position tells its key.
  static std::size_t Combinations(const QZ_Matrix& array) {
    std::size_t count = 1;
    for (int d = 0; d < array.Rank(); ++d)
      count *= static_cast<std::size_t>(array.BoundSet(d)->Members().SetSize());
    return count;
  }
  static bool Complete(const QZ_Matrix& array) {
    return array.MissingElements() == 0 &&
           Combinations(array) == static_cast<std::size_t>(array.ElementCount());
  }

  // The element of the members at these positions of the array's sets:
  // by position in a complete array; in another, by key where the array
  // has one index (null when none is found).
  static QZ_Type* ElementAt(const QZ_Matrix& array, bool complete, const int* members) {
    const int rank = array.Rank();
    if (complete) {
      std::size_t position = 0;
      for (int d = 0; d < rank; ++d)
        position = position * static_cast<std::size_t>(array.BoundSet(d)->Members().SetSize()) +
                   static_cast<std::size_t>(members[d]);
      return array.Element(static_cast<int>(position));
    }
    if (rank != 1) return nullptr;
    const QZ_SetValue& set = array.BoundSet(0)->Members();
    if (const auto* byInteger = dynamic_cast<const QZ_BASE_I*>(&array))
      return byInteger->Find(set.Integer(members[0]));
    if (const auto* byText = dynamic_cast<const QZ_BASE_S*>(&array))
      return byText->Find(set.String(members[0]));
    return nullptr;
  }

  // The members at `positions` of a set as the user writes them, the first
  // few: "TOLUENE", "WATER" and 3 more.
  static std::string MemberList(const QZ_Set& set, const std::vector<int>& positions) {
    constexpr std::size_t kShown = 5;
    const QZ_SetValue& members = set.Members();
    std::string text;
    for (std::size_t k = 0; k < positions.size() && k < kShown; ++k) {
      const int m = positions[k];
      text += (k == 0                      ? ""
               : k + 1 == positions.size() ? " and "
                                           : ", ") +
              (set.HoldsTexts() ? Quoted(members.String(m)) : std::to_string(members.Integer(m)));
    }
    if (positions.size() > kShown)
      text += " and " + std::to_string(positions.size() - kShown) + " more";
    return text;
  }

  // What the user gives both ports alike for one index of an array of a
  // port: its component list's components, or the members of the set.
  std::string IndexName(const QZ_Matrix& array, int d) {
    const QZ_Set* set = array.BoundSet(d);
    auto* owner = dynamic_cast<QZ_ModelType*>(const_cast<QZ_Container*>(array.Owner()));
    if (owner != nullptr && lists != nullptr)
      if (QZ_COMPONENTLISTNAME* list = lists(*owner); list != nullptr && set == &list->Components())
        return "components";
    const char* name = set->Name();
    if (name != nullptr && *name != '\0') return "members of " + std::string(name);
    return "members of index " + std::to_string(d + 1);
  }

  // The elements of two matched arrays, paired by key: the members of
  // each index (component, segment, site...) found among those of the
  // same index of the other array, whatever their order. Strict (the
  // build's matching), arrays whose indices hold other members fail,
  // naming what each holds alone, unless neither holds an element; so do
  // arrays of another number of indices, and one that does not hold an
  // element for every key (one it could not make). Otherwise the elements
  // whose key the other array lacks are passed over.
  template <class Pair>
  bool WalkElements(QZ_Matrix& a, QZ_Matrix& b, bool strict, std::string* why, const Pair& pair) {
    const int rank = a.Rank();
    const int na = a.ElementCount(), nb = b.ElementCount();
    if (na == 0 && nb == 0) return true;
    if (rank != b.Rank()) {
      if (strict)
        return Fail(why, PathOf(&a) + " has " + std::to_string(rank) + " index(es), " + PathOf(&b) +
                             " " + std::to_string(b.Rank()));
      return true;
    }
    if (rank == 0) {  // bound to no set: the elements it kept, by position
      if (strict && na != nb)
        return Fail(why, PathOf(&a) + " and " + PathOf(&b) + " hold " + std::to_string(na) +
                             " and " + std::to_string(nb) + " elements, bound to no set");
      for (int i = 0; i < std::min(na, nb); ++i)
        if (!Walk(a.Element(i), b.Element(i), strict, why, pair)) return false;
      return true;
    }
    const bool completeA = Complete(a), completeB = Complete(b);
    if (strict && (!completeA || !completeB)) {
      const QZ_Matrix& odd = !completeA ? a : b;
      return Fail(why, PathOf(&odd) + " holds " + std::to_string(odd.ElementCount()) +
                           " element(s) where its index sets call for " +
                           std::to_string(Combinations(odd)));
    }
    // The common case: every index over the same members in the same
    // order, the elements at the same positions.
    bool samePositions = completeA && completeB;
    for (int d = 0; d < rank && samePositions; ++d)
      samePositions = SameOrder(*a.BoundSet(d), *b.BoundSet(d));
    if (samePositions) {
      for (int i = 0; i < na; ++i)
        if (!Walk(a.Element(i), b.Element(i), strict, why, pair)) return false;
      return true;
    }
    std::vector<IndexMatch> matches;
    matches.reserve(static_cast<std::size_t>(rank));
    for (int d = 0; d < rank; ++d) matches.push_back(MatchIndex(*a.BoundSet(d), *b.BoundSet(d)));
    if (strict) {
      for (int d = 0; d < rank; ++d) {
        const IndexMatch& m = matches[static_cast<std::size_t>(d)];
        if (m.onlyA.empty() && m.onlyB.empty()) continue;
        const QZ_Set& sa = *a.BoundSet(d);
        const QZ_Set& sb = *b.BoundSet(d);
        std::string text = PathOf(&a) + " and " + PathOf(&b) + " are over different " +
                           (rank > 1 ? "members of index " + std::to_string(d + 1) : "members");
        if (m.kindsDiffer) {
          text += ": texts against integers";
        } else {
          text += ":";
          if (!m.onlyA.empty()) text += " " + MemberList(sa, m.onlyA) + " only in " + PathOf(&a);
          if (!m.onlyA.empty() && !m.onlyB.empty()) text += ",";
          if (!m.onlyB.empty()) text += " " + MemberList(sb, m.onlyB) + " only in " + PathOf(&b);
        }
        return Fail(why,
                    text + " (give both ports the same " + IndexName(a, d) + ", in any order)");
      }
    }
    // Every combination of a's members, first index outermost, and the
    // element of the same key in b.
    std::vector<int> at(static_cast<std::size_t>(rank), 0), to(static_cast<std::size_t>(rank), 0);
    std::vector<int> sizes(static_cast<std::size_t>(rank));
    for (int d = 0; d < rank; ++d) {
      sizes[static_cast<std::size_t>(d)] = a.BoundSet(d)->Members().SetSize();
      if (sizes[static_cast<std::size_t>(d)] == 0) return true;
    }
    for (;;) {
      bool found = true;
      for (int d = 0; d < rank && found; ++d) {
        const std::size_t k = static_cast<std::size_t>(d);
        to[k] = matches[k].to[static_cast<std::size_t>(at[k])];
        found = to[k] >= 0;
      }
      if (found) {
        QZ_Type* ea = ElementAt(a, completeA, at.data());
        QZ_Type* eb = ElementAt(b, completeB, to.data());
        if (ea != nullptr && eb != nullptr && !Walk(ea, eb, strict, why, pair)) return false;
      }
      int d = rank - 1;
      while (d >= 0 && ++at[static_cast<std::size_t>(d)] == sizes[static_cast<std::size_t>(d)])
        at[static_cast<std::size_t>(d--)] = 0;
      if (d < 0) return true;
    }
  }

  // The host's flags of the variables two connected ports match:
  // ISCONNECTED and ISMATCHED `on`; a variable the other port lacks keeps
  // its flags.
  void Flag(QZ_Type* a, QZ_Type* b, bool on) {
    const YWValue flag(on);
    Walk(a, b, false, nullptr, [&](QZ_Variable* va, QZ_Variable* vb) {
      for (QZ_Variable* v : {va, vb}) {
        // Read through the variable, not its attribute objects, which it
        // would otherwise make and keep for every matched variable.
        if (v->CurrentAttribute(Attribute::kIsConnected).Logical() != on)
          v->SetCurrentAttribute(Attribute::kIsConnected, flag);
        if (v->CurrentAttribute(Attribute::kIsMatched).Logical() != on)
          v->SetCurrentAttribute(Attribute::kIsMatched, flag);
      }
    });
  }
  // After the last pass of the step: the variables of connected ports
  // flagged, those of elements made since included.
  void FlagConnections() {
    for (const auto& [from, to] : connections) Flag(from, to, true);
  }

  // The connections (indices into `connections`) that reach each instance's
  // ports; `elsewhere`: those with a port in no instance.
  struct ConnectionsByInstance {
    std::vector<std::vector<std::size_t>> of;
    std::vector<std::size_t> elsewhere;
  };
  ConnectionsByInstance ConnectionsOfInstances() {
    ConnectionsByInstance by;
    by.of.resize(instances.size());
    for (std::size_t c = 0; c < connections.size(); ++c) {
      bool plain = true;
      const int a = InstanceOf(connections[c].first, &plain);
      const int b = InstanceOf(connections[c].second, &plain);
      if (a < 0 || b < 0) by.elsewhere.push_back(c);
      if (a >= 0) by.of[static_cast<std::size_t>(a)].push_back(c);
      if (b >= 0 && b != a) by.of[static_cast<std::size_t>(b)].push_back(c);
    }
    return by;
  }
  // Before an instance is driven in a pass of the step: the variables of
  // the connected ports it reads flagged, those of elements made since
  // included. The flags of its ports are all it reads of the connections.
  void FlagConnections(const ConnectionsByInstance& by, std::size_t instance) {
    for (std::size_t c : by.of[instance]) Flag(connections[c].first, connections[c].second, true);
    for (std::size_t c : by.elsewhere) Flag(connections[c].first, connections[c].second, true);
  }

  // Matches the members of two connected ports by name (Walk, strict).
  bool Match(QZ_Type* a, QZ_Type* b, std::string* why) {
    return Walk(a, b, true, why, [&](QZ_Variable* va, QZ_Variable* vb) { Join(va, vb); });
  }
};

Problem::Problem(ConnectionFlag flag, ComponentListOf lists)
    : m_state(std::make_unique<State>(flag, lists)) {}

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
  m_state->instanceByName.emplace(text, m_state->instances.size());
  m_state->instanceIndex.emplace_back(instance, m_state->instances.size());
  m_state->instances.push_back({text, instance});
  m_state->Changed();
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
  const auto found = m_state->instanceByName.find(name != nullptr ? name : "");
  return found != m_state->instanceByName.end() ? m_state->instances[found->second].object
                                                : nullptr;
}

namespace {

// What a path names, for a refusal that takes one kind of object.
std::string KindOf(const QZ_Type* object) {
  if (dynamic_cast<const QZ_Variable*>(object) != nullptr) return "a variable";
  if (dynamic_cast<const QZ_PortType*>(object) != nullptr) return "a port";
  if (dynamic_cast<const QZ_VarParam*>(object) != nullptr) return "a parameter";
  if (dynamic_cast<const QZ_ModelType*>(object) != nullptr) return "a model or structure";
  return "neither port nor variable";
}

}  // namespace

bool Problem::Connect(const char* from, const char* to, std::string* why) {
  const std::string a = from != nullptr ? from : "";
  const std::string b = to != nullptr ? to : "";
  QZ_Type* oa = m_state->Resolve(a);
  QZ_Type* ob = m_state->Resolve(b);
  auto* va = dynamic_cast<QZ_Variable*>(oa);
  auto* vb = dynamic_cast<QZ_Variable*>(ob);
  if (va != nullptr && vb != nullptr) return ConnectSignal(*va, *vb, why);
  auto* pa = dynamic_cast<QZ_PortType*>(oa);
  auto* pb = dynamic_cast<QZ_PortType*>(ob);
  // Two ports or two variables: anything else is named for what it is.
  if (oa == nullptr) return Fail(why, "no port or variable " + a);
  if (ob == nullptr) return Fail(why, "no port or variable " + b);
  if (pa == nullptr || pb == nullptr)
    return Fail(why, a + " is " + KindOf(oa) + " and " + b + " " + KindOf(ob) +
                         ": connect joins two ports or two variables");
  return Connect(*pa, *pb, why);
}

bool Problem::Connect(QZ_PortType& from, QZ_PortType& to, std::string* why) {
  State& s = *m_state;
  const auto a = [&] { return s.PathOf(&from); };  // named only in refusals
  const auto b = [&] { return s.PathOf(&to); };
  if (s.connected.empty())  // dropped by the build
    for (const auto& [p, q] : s.connections) s.connected.insert({p, q});
  if (&from == &to) return Fail(why, "port " + a() + " with itself");
  for (const QZ_PortType* p : {&from, &to})
    if (s.connected.count(p) != 0)
      return Fail(why, "port " + s.PathOf(p) + " is connected already");
  if (!from.ContainerDerivesFrom(to.QZ_DefaultDESCRIPTION()) &&
      !to.ContainerDerivesFrom(from.QZ_DefaultDESCRIPTION()))
    return Fail(why, "ports " + a() + " and " + b() + " are of different types");
  if (from.Direction() != 0 && from.Direction() == to.Direction())
    return Fail(why, std::string("ports ") + a() + " and " + b() + " are both " +
                         (from.Direction() == 4 ? "inputs" : "outputs"));
  QZ_VarParam* flagFrom = s.FlagOf(from);
  QZ_VarParam* flagTo = s.FlagOf(to);
  if (flagFrom == nullptr) return Fail(why, "port " + a() + " has no connection flag");
  if (flagTo == nullptr) return Fail(why, "port " + b() + " has no connection flag");
  s.connections.emplace_back(&from, &to);
  s.connected.insert(&from);
  s.connected.insert(&to);
  flagFrom->SetCurrentValue(YWValue(true));
  flagTo->SetCurrentValue(YWValue(true));
  s.Changed();
  return true;
}

bool Problem::ConnectSignal(QZ_Variable& from, QZ_Variable& to, std::string* why) {
  State& s = *m_state;
  if (from.DerivativeOf() != nullptr || to.DerivativeOf() != nullptr)
    return Fail(why, "a time derivative is no signal");
  const std::string a = s.PathOf(&from);
  const std::string b = s.PathOf(&to);
  if (&from == &to) return Fail(why, "variable " + a + " with itself");
  for (const auto& [p, q] : s.signals)
    if (detail::SameNoCase(q, b.data(), b.size()))
      return Fail(why, "variable " + b + " takes its value from " + p + " already");
  s.signals.emplace_back(a, b);
  const YWValue yes(true);
  from.SetCurrentAttribute(zebexp::Attribute::kIsConnected, yes);
  from.SetCurrentAttribute(zebexp::Attribute::kIsConnectedAsOutput, yes);
  to.SetCurrentAttribute(zebexp::Attribute::kIsConnected, yes);
  s.Changed();
  return true;
}

int Problem::ConnectionCount() const { return static_cast<int>(m_state->connections.size()); }

bool Problem::Disconnect(const char* port, std::string* why) {
  const std::string at = port != nullptr ? port : "";
  QZ_Type* object = m_state->Resolve(at);
  auto* p = dynamic_cast<QZ_PortType*>(object);
  if (object == nullptr) return Fail(why, "no port " + at);
  if (p == nullptr) return Fail(why, at + " is " + KindOf(object) + ", not a port");
  return Disconnect(*p, why);
}

bool Problem::Disconnect(QZ_PortType& port, std::string* why) {
  State& s = *m_state;
  const auto found = std::find_if(s.connections.begin(), s.connections.end(), [&](const auto& c) {
    return c.first == &port || c.second == &port;
  });
  if (found == s.connections.end())
    return Fail(why, "port " + s.PathOf(&port) + " is not connected");
  QZ_PortType* from = found->first;
  QZ_PortType* to = found->second;
  s.Flag(from, to, false);
  for (QZ_PortType* p : {from, to})
    if (QZ_VarParam* flag = s.FlagOf(*p)) flag->SetCurrentValue(YWValue(false));
  s.connections.erase(found);
  s.connected.clear();  // made again from the connections when one is added
  s.Changed();
  return true;
}

bool Problem::Build(std::string* why) {
  State& s = *m_state;
  if (s.built && !s.needStep && !s.needBuild) {
    if (!s.buildOk && why != nullptr) *why = s.buildWhy;
    return s.buildOk;
  }
  s.built = true;
  s.buildOk = s.BuildNow(&s.buildWhy);
  s.needBuild = false;
  if (s.buildOk) s.buildWhy.clear();
  if (!s.buildOk && why != nullptr) *why = s.buildWhy;
  return s.buildOk;
}

bool Problem::IsBuilt() const { return m_state->built; }
bool Problem::ConnectedPortsDiffer() const { return m_state->portsDiffer; }

bool Problem::RunAssignmentStep(std::string* why) {
  State& s = *m_state;
  if (!s.Step()) return Fail(why, s.stepWhy);
  return true;
}

bool Problem::Reassign(std::string* why) {
  if (!m_state->built) return Build(why);
  if (!RunAssignmentStep(why)) {
    m_state->buildOk = false;
    m_state->buildWhy = m_state->stepWhy;
    m_state->portsDiffer = false;
    m_state->needBuild = false;
    return false;
  }
  return Build(why);
}

const Problem::StepReport& Problem::LastStep() const { return m_state->step; }
const std::vector<std::pair<std::string, std::string>>& Problem::RefusedGlobals() const {
  return m_state->refusedGlobals;
}
bool Problem::IndexSetRefused() const {
  for (const auto& r : m_state->refusedGlobals)
    if (r.first == State::kIndexSetRefusal) return true;
  return false;
}
int Problem::UnboundReferences() const { return m_state->unboundTotal; }

void Problem::OnPass(std::function<void(int pass)> observer) {
  m_state->onPass = std::move(observer);
}

// --- settings -----------------------------------------------------------------------

bool Problem::Set(const char* path, const char* text, std::string* why) {
  return m_state->Set(*this, path, std::string(text != nullptr ? text : ""), why);
}

bool Problem::Set(const char* path, const YWValue& value, std::string* why) {
  return m_state->Set(*this, path, value, why);
}

bool Problem::SetComponents(const char* path, const std::vector<std::string>& components,
                            std::string* why) {
  State& s = *m_state;
  QZ_COMPONENTLISTNAME* list = nullptr;
  bool contained = false;
  if (!s.ListAt(path != nullptr ? path : "", list, contained, why)) return false;
  std::vector<const char*> names;
  for (const std::string& c : components) names.push_back(c.c_str());
  list->SetComponents(names.data(), static_cast<int>(names.size()));
  if (contained) s.ownLists[list].components = true;
  s.Changed();
  return true;
}

bool Problem::DefineList(const char* name, const std::vector<std::string>& components,
                         std::string* why) {
  if (name == nullptr || *name == '\0') return Fail(why, "a named list needs a name");
  std::vector<const char*> names;
  for (const std::string& c : components) names.push_back(c.c_str());
  DefineComponentList(name, names.data(), static_cast<int>(names.size()));
  m_state->Changed();
  return true;
}

bool Problem::SetListOption(const char* list, const char* option,
                            const std::vector<std::string>& values, std::string* why) {
  State& s = *m_state;
  const std::string name = list != nullptr ? list : "";
  const std::string key = option != nullptr ? option : "";
  if (key.empty()) return Fail(why, "an option needs a name");
  QZ_StrSetValue set;
  for (const std::string& v : values) set.Add(v.c_str());
  if (QZ_ComponentListOptionArray* named = ComponentListOptions(name.c_str())) {
    named->SetOption(key.c_str(), set);
    s.Changed();
    return true;
  }
  QZ_COMPONENTLISTNAME* own = nullptr;
  bool contained = false;
  std::string refusal;
  if (!s.ListAt(name, own, contained, &refusal))
    return Fail(why, "no named list " + name + ", and " + refusal);
  own->OptionArray().SetOption(key.c_str(), set);
  if (contained) {
    auto& options = s.ownLists[own].options;
    const auto same = std::find_if(options.begin(), options.end(), [&](const auto& o) {
      return YWValue::CompareCI(o.first.c_str(), key.c_str()) == 0;
    });
    if (same != options.end())
      same->second = set;
    else
      options.emplace_back(key, set);
  }
  s.Changed();
  return true;
}

bool Problem::SetGlobal(const char* name, const char* text, std::string* why) {
  return m_state->SetGlobal(name, std::string(text != nullptr ? text : ""), why,
                            m_state->pendingText);
}

bool Problem::SetGlobal(const char* name, const YWValue& value, std::string* why) {
  return m_state->SetGlobal(name, value, why, m_state->pendingValue);
}

void Problem::CheckEquationViews(bool on) { m_state->checkViews = on; }
bool Problem::ChecksEquationViews() const { return m_state->checkViews; }

void Problem::SetTime(double time) { m_state->time = time; }
double Problem::Time() const { return m_state->time; }

QZ_Type* Problem::Find(const char* path) const {
  return m_state->Resolve(path != nullptr ? path : "");
}

std::string Problem::PathOf(const QZ_Type* object) const { return m_state->PathOf(object); }

std::string Problem::EquationName(const QZ_EquationType& equation) const {
  std::string name = m_state->PathOf(equation.Owner()) + "." + equation.Name() + equation.Element();
  if (const auto* p = dynamic_cast<const QZ_ProcedureEquationType*>(&equation)) name += p->Label();
  return name;
}

namespace {

template <class Apply>
bool OnVariable(const Problem& problem, const char* path, std::string* why, const Apply& apply) {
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
  std::unordered_set<const QZ_Variable*>& given = m_state->given;
  if (!OnVariable(*this, path, why, [value, &given](QZ_Variable& v) {
        v.SetCurrentValue(value);
        given.insert(&v);
      }))
    return false;
  static_cast<QZ_Variable*>(Find(path))->SPEC().SetCurrentValue(YWValue(QZ_SPEC_FIXED));
  return true;
}

bool Problem::Free(const char* path, std::string* why) {
  return OnVariable(*this, path, why,
                    [](QZ_Variable& v) { v.SPEC().SetCurrentValue(YWValue(QZ_SPEC_FREE)); });
}

bool Problem::SetValue(const char* path, double value, std::string* why) {
  std::unordered_set<const QZ_Variable*>& given = m_state->given;
  return OnVariable(*this, path, why, [value, &given](QZ_Variable& v) {
    v.SetCurrentValue(value);
    given.insert(&v);
  });
}

bool Problem::ValueGiven(const QZ_Variable* variable) const {
  return m_state->given.count(variable) != 0;
}

const std::vector<QZ_ModelType*>& Problem::Models() const { return m_state->models; }
const VariableList& Problem::Variables() const { return m_state->variables; }

VariableList::VariableList(std::vector<QZ_Variable*>&& variables) : m_size(variables.size()) {
  // Every variable's window taken first, while windows are left; then the
  // list is narrow when each one fits.
  TokenWindows windows = TokenWindows::Now();
  std::uint32_t word;
  const auto stored = [](const QZ_Variable* v) {
    return StoredToken::Address(Token::kVariable, v);
  };
  for (const QZ_Variable* v : variables)
    if (!windows.Encode(stored(v), word)) {
      TokenWindows::Take(reinterpret_cast<std::uintptr_t>(v));
      windows = TokenWindows::Now();
    }
  bool fits = true;
  for (const QZ_Variable* v : variables) fits = fits && windows.Encode(stored(v), word);
  if (!fits) {
    m_wide = std::move(variables);
    m_wide.shrink_to_fit();
    return;
  }
  m_words.reserve(variables.size());
  for (const QZ_Variable* v : variables) {
    windows.Encode(stored(v), word);
    m_words.push_back(word);
  }
  m_narrow = true;
}

QZ_Variable* VariableList::Narrow(std::size_t i) const {
  return TokenWindows::Decode(m_words[i]).AddressOf<QZ_Variable*>();
}

QZ_VarParam* Problem::Representative(QZ_VarParam* variable) const {
  const int g = m_state->GroupOf(variable);
  return g < 0 ? variable
               : m_state->members[static_cast<std::size_t>(
                     m_state->groupStart[static_cast<std::size_t>(g)])];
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
