// The assignment step: every model, port and structure of the member trees
// driven through its assignments, holders first, pass after pass until the
// problem settles; references bound, the user's globals applied and
// component lists handed down on the way.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "problem/state.h"
#include "reference_access.h"
#include "zebexp/arrays.h"
#include "zebexp/assignment_log.h"
#include "zebexp/references.h"
#include "zebexp/testing.h"
#include "zebexp/vars.h"

namespace zebexp {

// A step that settled gives only its pass count, such as "settled in 1 pass". Otherwise at most
// ten names are listed and the rest counted: with 12 entries in changing, ten are shown, then "
// and 2 more".
std::string Problem::StepReport::Text() const {
  const std::string count = std::to_string(passes) + (passes == 1 ? " pass" : " passes");
  if (settled) return "settled in " + count;
  std::string text = "did not settle in " + count + "; still changing:";
  const std::size_t shown = std::min<std::size_t>(changing.size(), 10);
  for (std::size_t i = 0; i < shown; ++i) text += (i == 0 ? " " : ", ") + changing[i];
  if (changing.size() > shown) text += " and " + std::to_string(changing.size() - shown) + " more";
  return text;
}

// Removes every entry under the name, and does nothing when there is none. Step uses it with the
// two reserved refusal names so that each run judges index sets and bounds anew.
void Problem::State::Unrefuse(const std::string& name) {
  refusedGlobals.erase(std::remove_if(refusedGlobals.begin(), refusedGlobals.end(),
                                      [&](const auto& r) { return r.first == name; }),
                       refusedGlobals.end());
}

void Problem::State::BindInstance(QZ_ModelType& instance) {
  unbound = simulation.Bind(instance);
  // Taken after Bind, so that a later difference from ReferencesMade() means a reference was made
  // since and the instance must be bound again. Drive and Step both rely on this test.
  boundAt = ReferencesMade();
  if (!pendingText.empty() || !pendingValue.empty()) ApplyGlobals();
}

// A pending global leaves the queue once the simulation knows it as a QZ_VarParam, whether the
// value is taken or refused, so a refused one is noted once and not tried again. One not found yet
// stays queued, since a later binding may bring it in; Step reports what is still left at the end.
void Problem::State::ApplyGlobals() {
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

// Position counts: the same names in another order are not the same list.
bool Problem::State::SameComponents(QZ_COMPONENTLISTNAME& a, QZ_COMPONENTLISTNAME& b) {
  if (a.ComponentCount() != b.ComponentCount()) return false;
  for (int i = 0; i < a.ComponentCount(); ++i)
    if (std::strcmp(a.Component(i), b.Component(i)) != 0) return false;
  return true;
}

// Settings recorded in ownLists win over what the holder hands down. Components are replaced only
// when the list has none of its own and they really differ; options are always merged.
void Problem::State::HandDown(QZ_COMPONENTLISTNAME& list, QZ_COMPONENTLISTNAME& holder) {
  const auto found = ownLists.find(&list);
  const OwnList* own = found != ownLists.end() ? &found->second : nullptr;
  if ((own == nullptr || !own->components) && !SameComponents(list, holder)) {
    std::vector<const char*> components;
    for (int i = 0; i < holder.ComponentCount(); ++i) components.push_back(holder.Component(i));
    list.SetComponents(components.data(), static_cast<int>(components.size()));
  }
  // The holder's options go in first and the list's own are laid over them; the other way round,
  // the assignment would overwrite the list's own.
  list.OptionArray() = holder.OptionArray();
  if (own != nullptr)
    for (const auto& [option, values] : own->options)
      list.OptionArray().SetOption(option.c_str(), values);
}

// Walks depth first, running a model's assignments before visiting what it holds, so values pass
// from holder to member within one pass. The level rises only at models, not at arrays or
// references, and a model without a list of its own passes on the one from above. The path holds
// the objects from the instance down to the current one.
void Problem::State::Drive(QZ_ModelType& instance, QZ_Type* object, QZ_COMPONENTLISTNAME* above,
                           int level, std::vector<const QZ_Type*>& path) {
  if (object == nullptr) return;
  QZ_COMPONENTLISTNAME* list = above;
  int inner = level;
  auto* container = kinds.As<QZ_Container>(object);  // most objects are none
  if (auto* model = container != nullptr ? kinds.As<QZ_ModelType>(object) : nullptr) {
    // The assignments about to run may read through references that a holder created moments ago
    // in this same pass.
    if (ReferencesMade() != boundAt) BindInstance(instance);  // added by a holder
    if (QZ_COMPONENTLISTNAME* own = lists != nullptr ? lists(*model) : nullptr) {
      if (above != nullptr && level > 0) HandDown(*own, *above);
      list = own;
    }
    model->SetDims();
    {
      // Arrays follow their sets once the run is over (zebexp/arrays.h).
      const DeferredArrays deferred;
      // The block closes before the members are walked, so that the deferred array changes are
      // done by then and the loops below meet the resulting elements.
      RunAssignments(*model, FirstArgument(level), 0);
    }
    ++inner;
  }
  path.push_back(object);
  if (container != nullptr) {
    for (int i = 0; i < container->PropertyCount(); ++i)
      Drive(instance, container->Property(i), list, inner, path);
  } else if (auto* array = kinds.As<QZ_Matrix>(object)) {
    for (int i = 0; i < array->ElementCount(); ++i)
      Drive(instance, array->Element(i), list, inner, path);
  } else if (auto* reference = kinds.As<QZ_VirtualBase>(object)) {
    // FollowLink decides from the path so far whether the walk goes through the link.
    if (FollowLink(reference->VirtualLink(), path))
      Drive(instance, reference->VirtualLink(), list, inner, path);
  }
  path.pop_back();
}

// Repeats passes over all instances until one changes nothing, so a settled step includes that
// last quiet pass: if pass 1 changes values and pass 2 none, it reports 2 passes. The result is
// kept in stepOk and stepWhy as well as returned.
bool Problem::State::Step() {
  step = StepReport();
  Unrefuse(kIndexSetRefusal);
  Unrefuse(kBoundRefusal);
  // Discards a refusal left from before this step, which would otherwise be reported as its own.
  TakeRefusedIndexSet();
  if (built) ForgetBuilt();
  ForgetNames();
  unboundTotal = 0;
  std::vector<int> lastUnbound(instances.size(), 0);
  const ConnectionsByInstance byInstance = ConnectionsOfInstances();
  {
    PassWatch watch;
    // The first pass binds every instance; later ones do so up front only if the pass before
    // changed references.
    bool rebind = true;
    for (int pass = 1; pass <= kMostPasses; ++pass) {
      watch.Begin(pass);
      for (std::size_t i = 0; i < instances.size(); ++i) {
        QZ_ModelType& instance = *instances[i].object;
        if (rebind) {
          BindInstance(instance);
        } else {
          // boundAt and unbound are shared by all instances, so they are set for this one before
          // it is driven.
          boundAt = ReferencesMade();  // bound at the end of the last pass
          unbound = lastUnbound[i];
        }
        FlagConnections(byInstance, i);
        std::vector<const QZ_Type*> path;
        Drive(instance, &instance, nullptr, 0, path);
        NoteRefusedIndexSet();
        if (ReferencesMade() != boundAt) BindInstance(instance);  // what the last added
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
      // Only the last allowed pass is described, and while the watch that recorded its changes
      // still exists.
      if (pass == kMostPasses) Describe(watch, changes);
    }
  }
  for (int u : lastUnbound) unboundTotal += u;
  FlagConnections();
  DropStaleLists();
  stepRan = true;
  // Lowered on failure too: the failed result stands, with its reason in stepWhy.
  needStep = false;
  needBuild = true;
  stepOk = false;
  // Bounds are checked only on settled values, and only when no earlier refusal already explains
  // the failure.
  if (refuseOutsideBounds && step.settled && refusedGlobals.empty()) {
    std::string why;
    if (!UserValuesWithinBounds(why)) refusedGlobals.emplace_back(kBoundRefusal, why);
  }
  // One reason is given, in this order: not settling, the first refusal, then a global that no
  // instance links.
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

// Keeps only the first refused index set of a step; later ones are taken and dropped. A size of 0
// means nothing was refused.
void Problem::State::NoteRefusedIndexSet() {
  const RefusedIndexSet refused = TakeRefusedIndexSet();
  if (refused.size == 0) return;
  for (const auto& r : refusedGlobals)
    if (r.first == kIndexSetRefusal) return;
  const std::string limit = std::to_string(kLargestIndexSet);
  std::string text = (refused.set != nullptr ? PathOf(refused.set) : "an index set") +
                     " would hold " + std::to_string(refused.size) + " members, more than the " +
                     limit + " an index set holds: ";
  const QZ_Container* owner = refused.set != nullptr ? refused.set->Owner() : nullptr;
  // The count: a parameter of the set's owner, or a global it links.
  const QZ_Type* count = nullptr;
  std::string global;
  // The count is found by value: the first integer parameter, owned or linked, equal to the
  // refused size. If the set would hold 5000000 members and the owner has a parameter at 5000000,
  // the text names that one. With no match the advice stays general.
  for (int i = 0; owner != nullptr && i < owner->PropertyCount() && count == nullptr; ++i) {
    QZ_Type* property = owner->Property(i);
    if (const auto* link = dynamic_cast<const QZ_GlobalBase*>(property)) {
      const auto* n = dynamic_cast<const QZ_INTEGERPARAMETER*>(link->GlobalLink());
      if (n != nullptr && n->v() == refused.size) {
        count = n;
        global = link->Name();
      }
      continue;
    }
    const auto* n = dynamic_cast<const QZ_INTEGERPARAMETER*>(property);
    if (n != nullptr && n->v() == refused.size) count = n;
  }
  text += count == nullptr ? "lower the count that sizes it to at most " + limit
          : global.empty() ? "set " + PathOf(count) + " to at most " + limit
                           : "give the global " + global + " at most " + limit;
  refusedGlobals.emplace_back(kIndexSetRefusal, text);
}

// Adds changed values and attributes first, then created objects, then removed elements. Of a
// created subtree only the topmost object is named, so a new model with 20 variables gives one
// entry.
void Problem::State::Describe(const PassWatch& watch, const PassWatch::Changes& changes) {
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
  // RemovedFrom gives an array once per lost element, so three entries for one array become "3
  // elements of" it.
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
    // Relies on the tree listing holders before their members, so that the holder's entry is
    // already filled in.
    const bool under = tree.above[i] != nullptr && madeBelow[tree.above[i]];
    madeBelow[object] = under || watch.Made(object);
    if (!under && watch.Made(object)) step.changing.push_back(PathOf(object) + " (created)");
    if (under) continue;
    // Removed arrays are matched by address against the present tree, so PathOf is asked only
    // about arrays still in it. Those under a created object are left out, as that object's entry
    // covers them.
    for (const auto& r : removed)
      if (r.first == object) removedHere.push_back(r);
  }
  for (const auto& [array, count] : removedHere)
    step.changing.push_back(
        (count == 1 ? std::string("an element of ") : std::to_string(count) + " elements of ") +
        PathOf(array) + " (removed)");
}

// ownLists is keyed by address. An entry left behind by a vanished list could otherwise be applied
// to a new list that happens to get the same address.
void Problem::State::DropStaleLists() {
  if (ownLists.empty() || lists == nullptr) return;
  std::unordered_set<const QZ_COMPONENTLISTNAME*> present;
  for (QZ_Type* object : Snapshot())
    if (auto* model = dynamic_cast<QZ_ModelType*>(object))
      if (const QZ_COMPONENTLISTNAME* list = lists(*model)) present.insert(list);
  for (auto it = ownLists.begin(); it != ownLists.end();)
    it = present.count(it->first) != 0 ? std::next(it) : ownLists.erase(it);
}

bool Problem::RunAssignmentStep(std::string* why) {
  State& s = *m_state;
  if (!s.Step()) return Fail(why, s.stepWhy);
  return true;
}

// With nothing built yet, Build takes over entirely. If the step fails, its reason is recorded as
// the build's failure and needBuild, which Step raised, is lowered again.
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

// The reference is to live state, which the next step overwrites; copy the report to keep it.
const Problem::StepReport& Problem::LastStep() const { return m_state->step; }
const std::vector<std::pair<std::string, std::string>>& Problem::RefusedGlobals() const {
  return m_state->refusedGlobals;
}
bool Problem::IndexSetRefused() const {
  for (const auto& r : m_state->refusedGlobals)
    if (r.first == State::kIndexSetRefusal) return true;
  return false;
}
// The sum over all instances of the references left unbound after the last pass of the latest
// step.
int Problem::UnboundReferences() const { return m_state->unboundTotal; }

// Replaces the previous observer; an empty function turns it off. It is called after each pass,
// the settling one included.
void Problem::OnPass(std::function<void(int pass)> observer) {
  m_state->onPass = std::move(observer);
}

}  // namespace zebexp
