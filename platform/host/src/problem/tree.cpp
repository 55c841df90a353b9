// The instances of a problem, their member trees and the names of their
// objects: paths made and resolved.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "problem/state.h"
#include "zebexp/arrays.h"
#include "zebexp/equations.h"
#include "zebexp/procedures.h"
#include "zebexp/references.h"
#include "zebexp/render.h"

namespace zebexp {

namespace {

// The objects below `object` that the host drives or names, holders before
// their members: members of containers, elements of arrays, the object
// attached to a virtual reference. References to objects elsewhere
// (external, global, global-structure) are leaves.
template <class Visit>
void ForEachChild(QZ_Type* object, ClassKinds& kinds, const Visit& visit) {
  if (auto* container = kinds.As<QZ_Container>(object)) {
    for (int i = 0; i < container->PropertyCount(); ++i) visit(container->Property(i));
  } else if (auto* array = kinds.As<QZ_Matrix>(object)) {
    for (int i = 0; i < array->ElementCount(); ++i) visit(array->Element(i));
  } else if (auto* reference = kinds.As<QZ_VirtualBase>(object)) {
    visit(reference->VirtualLink());
  }
}

void Collect(QZ_Type* object, std::vector<QZ_Type*>& out, std::unordered_set<const QZ_Type*>& seen,
             ClassKinds& kinds) {
  if (object == nullptr || !seen.insert(object).second) return;
  out.push_back(object);
  ForEachChild(object, kinds, [&](QZ_Type* child) { Collect(child, out, seen, kinds); });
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

// One step of a path as names write it: a member, or an element of an
// array of one index (an integer as written in full, or a text in quotes
// with nothing to escape); any other step is kOther.
struct PathStep {
  enum Kind { kMember, kInteger, kText, kOther } kind = kOther;
  std::string_view member;
  std::string_view index;
  int integer = 0;
};

PathStep StepOf(std::string_view part) {
  PathStep step;
  const std::size_t open = part.find('(');
  if (open == std::string_view::npos) {
    step.kind = PathStep::kMember;
    step.member = part;
    return step;
  }
  if (part.back() != ')' || open + 2 >= part.size()) return step;
  step.member = part.substr(0, open);
  const std::string_view index = part.substr(open + 1, part.size() - open - 2);
  if (index.size() >= 2 && index.front() == '"' && index.back() == '"') {
    step.index = index.substr(1, index.size() - 2);
    if (step.index.find_first_of("\"\\\t") == std::string_view::npos) step.kind = PathStep::kText;
    return step;
  }
  // As std::to_string writes it: no sign but a minus, no leading zero.
  const bool negative = index.front() == '-';
  const std::string_view digits = index.substr(negative ? 1 : 0);
  if (digits.empty() || digits.size() > 9 || (digits.front() == '0' && digits.size() > 1) ||
      (negative && digits == "0"))
    return step;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return step;
    value = value * 10 + (c - '0');
  }
  step.integer = negative ? -value : value;
  step.kind = PathStep::kInteger;
  return step;
}

}  // namespace

int Problem::State::IndexOf(const QZ_Type* object) {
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

const QZ_Type* Problem::State::TreeParent(const QZ_Type* object) const {
  const std::less<const QZ_Type*> before;
  const auto at = std::lower_bound(
      treeParent.begin(), treeParent.end(), object,
      [&](const auto& entry, const QZ_Type* key) { return before(entry.first, key); });
  return at != treeParent.end() && at->first == object ? at->second : nullptr;
}

void Problem::State::ForgetNames() {
  treeKnown = false;
  for (int i = 0; i < 2; ++i) {
    namesInstance[i] = -1;
    names[i].reset();
  }
  pathsInstance = -1;
  byPath.reset();
}

Tree Problem::State::Trees() const {
  Tree tree;
  std::size_t count = 0;
  for (const Instance& i : instances) count += Tree::Count(i.object, kinds);
  tree.Reserve(count);
  for (const Instance& i : instances) tree.Add(i.object, kinds);
  return tree;
}

void Problem::State::KnowTree() {
  if (!treeKnown) KnowTree(Trees());
}
void Problem::State::KnowTree(const Tree& tree) {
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

int Problem::State::InstanceOf(const QZ_Type* object, bool* plain) {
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

const Names& Problem::State::NamesOf(int instance) {
  if (names[1] != nullptr && namesInstance[1] == instance) {
    std::swap(names[0], names[1]);
    std::swap(namesInstance[0], namesInstance[1]);
  }
  if (names[0] == nullptr || namesInstance[0] != instance) {
    // The earlier of the two goes before the new table is made.
    names[1].reset();
    namesInstance[1] = -1;
    std::swap(names[0], names[1]);
    std::swap(namesInstance[0], namesInstance[1]);
    names[0] = std::make_unique<Names>(instances[static_cast<std::size_t>(instance)].object);
    namesInstance[0] = instance;
  }
  return *names[0];
}

std::string Problem::State::PathOf(const QZ_Type* object) {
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

QZ_Type* Problem::State::Resolve(const std::string& path) {
  const std::vector<std::string> parts = SplitPath(path);
  const auto found = instanceByName.find(parts[0]);
  if (found == instanceByName.end()) return nullptr;
  QZ_Type* object = instances[found->second].object;
  std::string member;
  // A member a container does not hold, or an index an array of one index
  // does not: no other way of naming reaches it either.
  bool missing = false;
  for (std::size_t p = 1; p < parts.size() && object != nullptr; ++p) {
    // A member past a virtual reference is one of the object attached to it.
    if (auto* reference = dynamic_cast<QZ_VirtualBase*>(object)) object = reference->VirtualLink();
    auto* container = dynamic_cast<QZ_Container*>(object);
    const PathStep step = StepOf(parts[p]);
    if (step.kind == PathStep::kOther || container == nullptr) {
      object = nullptr;
      break;
    }
    member.assign(step.member);
    object = container->FindProperty(member.c_str());
    missing = object == nullptr;
    if (step.kind == PathStep::kText) {
      if (auto* array = dynamic_cast<QZ_BASE_S*>(object)) {
        member.assign(step.index);
        object = array->Find(member.c_str());
        missing = object == nullptr;
      } else {
        object = nullptr;
      }
    } else if (step.kind == PathStep::kInteger) {
      if (auto* array = dynamic_cast<QZ_BASE_I*>(object)) {
        object = array->Find(step.integer);
        missing = object == nullptr;
      } else {
        object = nullptr;
      }
    }
  }
  // Elements of arrays of several indices, by position, or reached another
  // way first are found by their names.
  if (object != nullptr || missing || path.find('(') == std::string::npos) return object;
  std::unique_ptr<FoldedMap<QZ_Type*>>& paths = byPath;
  if (paths == nullptr || pathsInstance != static_cast<int>(found->second)) {
    paths.reset();
    paths = std::make_unique<FoldedMap<QZ_Type*>>();
    pathsInstance = static_cast<int>(found->second);
    QZ_ModelType* top = instances[found->second].object;
    std::vector<QZ_Type*> all;
    std::unordered_set<const QZ_Type*> seen;
    Collect(top, all, seen, kinds);
    const Names& n = NamesOf(static_cast<int>(found->second));
    for (QZ_Type* o : all)
      if (o != top) paths->emplace(instances[found->second].name + "." + n.Of(o), o);
  }
  const auto at = paths->find(path);
  return at != paths->end() ? at->second : nullptr;
}

bool Problem::State::ListAt(const std::string& path, QZ_COMPONENTLISTNAME*& list, bool& contained,
                            std::string* why) {
  auto* model = dynamic_cast<QZ_ModelType*>(Resolve(path));
  if (model == nullptr) return Fail(why, "no model, port or structure " + path);
  list = lists != nullptr ? lists(*model) : nullptr;
  if (list == nullptr) return Fail(why, path + " has no component list");
  contained = IndexOf(model) < 0;
  return true;
}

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

QZ_Type* Problem::Find(const char* path) const {
  return m_state->Resolve(path != nullptr ? path : "");
}

std::string Problem::PathOf(const QZ_Type* object) const { return m_state->PathOf(object); }

std::string Problem::EquationName(const QZ_EquationType& equation) const {
  std::string name = m_state->PathOf(equation.Owner()) + "." + equation.Name() + equation.Element();
  if (const auto* p = dynamic_cast<const QZ_ProcedureEquationType*>(&equation)) name += p->Label();
  return name;
}

}  // namespace zebexp
