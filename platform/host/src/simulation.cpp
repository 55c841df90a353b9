#include "zebexp/simulation.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "class_kinds.h"
#include "reference_access.h"
#include "registry.h"
#include "zebexp/alloc.h"
#include "zebexp/arrays.h"
#include "zebexp/log.h"
#include "zebexp/references.h"
#include "zebexp/values.h"
#include "zebexp/vars.h"

namespace zebexp {

// Room from the host's allocator, so that running out of it while a list
// grows is the host's failure (and the allocator's tests can bring it on).
template <class T>
struct HostAllocator {
  using value_type = T;
  HostAllocator() = default;
  template <class U>
  HostAllocator(const HostAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<unsigned int>::max() / sizeof(T)) throw std::bad_alloc();
    void* block = MyAllocate(static_cast<unsigned int>(n * sizeof(T)));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t) noexcept { MyFree(block); }
  template <class U>
  bool operator==(const HostAllocator<U>&) const noexcept {
    return true;
  }
  template <class U>
  bool operator!=(const HostAllocator<U>&) const noexcept {
    return false;
  }
};

struct SimulationState {
  QZ_Container globals;                          // the global parameters, under their names
  std::map<std::string, QZ_Type*> globalByName;  // exact names; the simulation owns them
  struct Structure {
    std::string name;
    QZ_ModelType* object;
    bool counted;  // the simulation holds one of its references
  };
  std::vector<Structure> structures;
  // The links bound to a global here, in no order: each knows its place
  // (QZ_GlobalBase::m_tracked), so one leaves in constant time. A flowsheet
  // has tens of thousands; a list costs one word each.
  std::vector<QZ_GlobalBase*, HostAllocator<QZ_GlobalBase*>> links;
  std::unordered_set<QZ_GlobalStructureRefBase*> structureRefs;  // bound to a structure here
  // The dummy instances: references of one type whose names match no
  // structure they accept share one, which the simulation owns while any of
  // them is bound to it. A dummy instance is only read through (its name is
  // the reference's own), so one serves every reference of its type.
  struct Dummy {
    QZ_ModelType* object;
    std::size_t users;
  };
  std::unordered_map<std::type_index, Dummy> dummyOfType;
  std::unordered_map<QZ_GlobalStructureRefBase*, std::type_index> dummyUsers;

  void DropDummy(QZ_GlobalStructureRefBase* ref) {
    auto it = dummyUsers.find(ref);
    if (it == dummyUsers.end()) return;
    auto shared = dummyOfType.find(it->second);
    dummyUsers.erase(it);
    if (shared == dummyOfType.end() || --shared->second.users > 0) return;
    QZ_ModelType* doomed = shared->second.object;
    dummyOfType.erase(shared);
    delete doomed;
  }
};

void ReferenceAccess::Track(Simulation& simulation, QZ_GlobalBase* link) {
  auto& links = simulation.m_state->links;
  const std::uint32_t at = link->m_tracked;
  if (at < links.size() && links[at] == link) return;  // tracked already
  if (links.size() >= UINT32_MAX) throw std::length_error("too many global links");
  links.push_back(link);
  link->m_tracked = static_cast<std::uint32_t>(links.size() - 1);
}
void ReferenceAccess::Forget(Simulation& simulation, QZ_GlobalBase* link) {
  auto& links = simulation.m_state->links;
  const std::uint32_t at = link->m_tracked;
  if (at >= links.size() || links[at] != link) return;  // not tracked here
  // The last link takes its place.
  links[at] = links.back();
  links[at]->m_tracked = at;
  links.pop_back();
  link->m_tracked = UINT32_MAX;
}
void ReferenceAccess::Forget(Simulation& simulation, QZ_GlobalStructureRefBase* ref) {
  simulation.m_state->structureRefs.erase(ref);
  simulation.m_state->DropDummy(ref);
}

namespace {

using detail::Describe;

bool Same(const char* a, const char* b) {
  return a != nullptr && b != nullptr && !std::strcmp(a, b);
}

// Whether `target` is of the kind an external reference declares: the host
// tells the kinds apart by the declared type's container identifier.
bool OfDeclaredKind(QZ_ExternalBase& reference, QZ_Type* target) {
  const char* id = reference.ExternalTypeName();
  if (id == nullptr || target == nullptr) return false;
  if (Same(id, QZ_REALVARIABLE::QZ_ContainerId()))
    return dynamic_cast<QZ_REALVARIABLE*>(target) != nullptr;
  if (Same(id, QZ_STRINGPARAMETER::QZ_ContainerId()))
    return dynamic_cast<QZ_STRINGPARAMETER*>(target) != nullptr;
  if (Same(id, QZ_REALPARAMETER::QZ_ContainerId()))
    return dynamic_cast<QZ_REALPARAMETER*>(target) != nullptr;
  if (Same(id, QZ_INTEGERPARAMETER::QZ_ContainerId()))
    return dynamic_cast<QZ_INTEGERPARAMETER*>(target) != nullptr;
  if (Same(id, QZ_LOGICALPARAMETER::QZ_ContainerId()))
    return dynamic_cast<QZ_LOGICALPARAMETER*>(target) != nullptr;
  if (Same(id, QZ_STRINGSET::QZ_ContainerId()))
    return dynamic_cast<QZ_STRINGSET*>(target) != nullptr;
  if (Same(id, QZ_INTEGERSET::QZ_ContainerId()))
    return dynamic_cast<QZ_INTEGERSET*>(target) != nullptr;
  if (Same(id, QZ_Matrix::QZ_ContainerId())) return dynamic_cast<QZ_Matrix*>(target) != nullptr;
  if (Same(id, QZ_MULTIPORT_BaseType::QZ_ContainerId()))
    return dynamic_cast<QZ_MULTIPORT_BaseType*>(target) != nullptr;
  // A model, port or structure type: the candidate's own derivation test.
  return dynamic_cast<QZ_ModelType*>(target) != nullptr && target->ContainerDerivesFrom(id);
}

// One pass of Bind over a member tree.
class Binder {
 public:
  Binder(Simulation& simulation, SimulationState& state)
      : m_simulation(simulation), m_state(state) {}

  int Unbound() const { return m_unbound; }

  // Binds the references among the members of a container before it goes
  // deeper, so a sub-model finds its enclosing model's references bound.
  void Walk(QZ_Type* object) {
    // A value holds nothing to walk: it is not kept as visited either.
    constexpr std::uint8_t kHolds =
        ClassKinds::kContainer | ClassKinds::kArray | ClassKinds::kVirtual;
    if (object == nullptr || (m_kinds.Of(object) & kHolds) == 0) return;
    if (!m_visited.insert(object).second) return;
    m_path.push_back(object);
    if (auto* container = m_kinds.As<QZ_Container>(object)) {
      for (int i = 0; i < container->PropertyCount(); ++i) BindMember(container->Property(i));
      for (int i = 0; i < container->PropertyCount(); ++i) Walk(container->Property(i));
    } else if (auto* array = m_kinds.As<QZ_Matrix>(object)) {
      for (int i = 0; i < array->ElementCount(); ++i) Walk(array->Element(i));
    } else if (auto* reference = m_kinds.As<QZ_VirtualBase>(object)) {
      Walk(reference->VirtualLink());
    }
    m_path.pop_back();
  }

 private:
  void BindMember(QZ_Type* member) {
    if ((m_kinds.Of(member) & (ClassKinds::kReference | ClassKinds::kVirtual)) == 0) return;
    if (auto* external = dynamic_cast<QZ_ExternalBase*>(member))
      BindExternal(*external);
    else if (auto* link = dynamic_cast<QZ_GlobalBase*>(member))
      BindGlobal(*link);
    else if (auto* ref = dynamic_cast<QZ_GlobalStructureRefBase*>(member))
      BindStructure(*ref);
    else if (auto* reference = dynamic_cast<QZ_VirtualBase*>(member))
      BindVirtual(*reference);
  }

  // The texts are made only while the call log records.
  template <class Text>
  void Report(const void* reference, const void* target, const Text& text) {
    CallLog::Get().Record("Bind", reference, target, text);
  }
  template <class Text>
  void Refuse(const void* reference, const Text& text) {
    ++m_unbound;
    CallLog::Get().Record("Bind refused", reference, nullptr, text);
  }

  // The path's last object is the holder. The name goes up the path, through
  // the map of every object it leaves, and is looked up in every enclosing
  // model on the way.
  void BindExternal(QZ_ExternalBase& reference) {
    std::string name = reference.Name();
    auto what = [&reference] { return std::string("external ") + reference.Name(); };
    if (name.empty()) {
      reference.Link(nullptr);
      Refuse(&reference, [&] { return what() + ": not registered"; });
      return;
    }
    for (std::size_t level = m_path.size(); level-- > 0;) {
      const QZ_Type* object = m_path[level];
      if (level + 1 < m_path.size()) {
        if (auto* enclosing = m_kinds.As<QZ_Container>(object)) {
          if (QZ_Type* found = enclosing->FindProperty(name.c_str())) {
            QZ_Type* target = Target(found);
            if (target != nullptr && OfDeclaredKind(reference, target)) {
              reference.Link(target);
              Report(&reference, target, [&] {
                return what() + " -> " + Describe(enclosing, enclosing->Name()) + "." + name;
              });
              return;
            }
            reference.Link(nullptr);
            Refuse(&reference, [&] {
              return what() + ": " + Describe(enclosing, enclosing->Name()) + "." + name +
                     (target == nullptr ? " is an unbound reference"
                                        : " is not of the declared kind");
            });
            return;
          }
        }
      }
      if (const char* mapped = object->MappedExternal(name.c_str())) name = mapped;
    }
    reference.Link(nullptr);
    Refuse(&reference, [&] { return what() + ": no enclosing model has " + name; });
  }

  // What a member found for an external stands for: a reference passes on
  // its link, a virtual reference the object attached to it (a holder's
  // replaceable sub-model, reached by its sub-models as the holder's member).
  static QZ_Type* Target(QZ_Type* found) {
    if (auto* external = dynamic_cast<QZ_ExternalBase*>(found)) return external->ExternalLink();
    if (auto* link = dynamic_cast<QZ_GlobalBase*>(found)) return link->GlobalLink();
    if (auto* reference = dynamic_cast<QZ_VirtualBase*>(found)) return reference->VirtualLink();
    return found;
  }

  void BindGlobal(QZ_GlobalBase& link) {
    const std::string name = link.Name();
    auto what = [&name] { return "global " + name; };
    if (name.empty()) {
      Refuse(&link, [&] { return what() + ": not registered"; });
      return;
    }
    QZ_Type* global = nullptr;
    auto it = m_state.globalByName.find(name);
    if (it != m_state.globalByName.end()) {
      global = it->second;
    } else {
      std::string why = "no default object";
      const std::uint64_t refused = RefusedBySystem();
      try {
        global = link.NewDefaultGlobal();
      } catch (const std::bad_alloc&) {
        throw;  // out of memory is said as such
      } catch (const std::exception& e) {
        why = e.what();
      } catch (...) {
        why = "unknown exception";
      }
      if (global == nullptr) ThrowIfRefusedSince(refused);
      if (global == nullptr) {
        Refuse(&link, [&] { return what() + ": " + why; });
        return;
      }
      m_state.globalByName.emplace(name, global);
      global->AddProperty(&m_state.globals, name.c_str(), link.Description(), 0, false);
    }
    if (Simulation* before = ReferenceAccess::Binder(link)) ReferenceAccess::Forget(*before, &link);
    // Unbound until tracked: a link the simulation could not track would
    // outlive its global unreset.
    ReferenceAccess::Set(link, nullptr, nullptr);
    ReferenceAccess::Track(m_simulation, &link);
    ReferenceAccess::Set(link, global, &m_simulation);
    Report(&link, global, what);
  }

  // A name that matches no structure, or one of a type the reference does
  // not accept (refused all the same), gets the reference's dummy instance,
  // made once and kept while the name finds nothing better: a holder never
  // reads a null structure after binding.
  void BindStructure(QZ_GlobalStructureRefBase& ref) {
    const char* name = ref.CurrentValue().String();
    auto what = [&] { return std::string("structure ") + ref.Name() + " = \"" + name + "\""; };
    QZ_ModelType* structure = m_simulation.GlobalStructure(name);
    Simulation* before = ReferenceAccess::Binder(ref);
    if (before != nullptr && before != &m_simulation) ReferenceAccess::Forget(*before, &ref);
    ReferenceAccess::Set(ref, nullptr, nullptr);
    m_state.structureRefs.erase(&ref);
    const bool accepted = structure != nullptr && ref.CheckCompatibleStructureType(structure);
    if (accepted) {
      m_state.DropDummy(&ref);
      ReferenceAccess::Set(ref, structure, &m_simulation);
      m_state.structureRefs.insert(&ref);
      Report(&ref, structure, what);
      return;
    }
    std::string why;
    QZ_ModelType* dummy = Dummy(ref, why);
    if (dummy != nullptr) {
      ReferenceAccess::Set(ref, dummy, &m_simulation);
      m_state.structureRefs.insert(&ref);
      why = "a dummy instance";
    }
    const char* problem =
        structure != nullptr ? ": not of the declared type; " : ": no such global structure; ";
    if (structure == nullptr && dummy != nullptr)
      Report(&ref, dummy, [&] { return what() + problem + why; });
    else
      Refuse(&ref, [&] { return what() + problem + why; });
  }

  // The reference's dummy instance: the one it has, the one of its type, or
  // a new one from its CreateDummyInstance (null when that gives none or
  // throws). `why` says why there is none.
  QZ_ModelType* Dummy(QZ_GlobalStructureRefBase& ref, std::string& why) {
    const std::type_index type(typeid(ref));
    auto shared = m_state.dummyOfType.find(type);
    if (m_state.dummyUsers.count(&ref) > 0 && shared != m_state.dummyOfType.end())
      return shared->second.object;
    if (shared == m_state.dummyOfType.end()) {
      QZ_ModelType* dummy = nullptr;
      why = "no dummy instance";
      const std::uint64_t refused = RefusedBySystem();
      try {
        dummy = ref.CreateDummyInstance();
      } catch (const std::bad_alloc&) {
        throw;  // out of memory is said as such
      } catch (const std::exception& e) {
        why = std::string("no dummy instance: ") + e.what();
      } catch (...) {
        why = "no dummy instance: unknown exception";
      }
      if (dummy == nullptr) ThrowIfRefusedSince(refused);
      if (dummy == nullptr) return nullptr;
      try {
        shared = m_state.dummyOfType.emplace(type, SimulationState::Dummy{dummy, 0}).first;
      } catch (...) {
        delete dummy;
        throw;
      }
    }
    try {
      m_state.dummyUsers.emplace(&ref, type);
    } catch (...) {
      if (shared->second.users == 0) {
        delete shared->second.object;
        m_state.dummyOfType.erase(shared);
      }
      throw;
    }
    ++shared->second.users;
    return shared->second.object;
  }

  void BindVirtual(QZ_VirtualBase& reference) {
    auto what = [&reference] { return std::string("virtual ") + reference.Name(); };
    if (reference.VirtualLink() != nullptr || reference.AttachDefault()) {
      Report(&reference, reference.VirtualLink(), what);
      return;
    }
    Refuse(&reference, [&] { return what() + ": no object attached and no default instance"; });
  }

  Simulation& m_simulation;
  SimulationState& m_state;
  std::vector<const QZ_Type*> m_path;  // from the top to the object walked
  std::unordered_set<const QZ_Type*> m_visited;
  ClassKinds m_kinds;  // most objects are values that hold and bind nothing
  int m_unbound = 0;
};

}  // namespace

Simulation::Simulation() : m_state(new SimulationState) {}

Simulation::~Simulation() {
  for (QZ_GlobalBase* link : m_state->links) ReferenceAccess::Set(*link, nullptr, nullptr);
  for (QZ_GlobalStructureRefBase* ref : m_state->structureRefs)
    ReferenceAccess::Set(*ref, nullptr, nullptr);
  for (auto& entry : m_state->dummyOfType) delete entry.second.object;
  for (auto& entry : m_state->globalByName) delete entry.second;
  for (auto& entry : m_state->structures)
    if (entry.counted) entry.object->Release();
  delete m_state;
}

QZ_Type* Simulation::Global(const char* name) const {
  if (name == nullptr) return nullptr;
  auto it = m_state->globalByName.find(name);
  return it == m_state->globalByName.end() ? nullptr : it->second;
}

int Simulation::GlobalCount() const { return static_cast<int>(m_state->globalByName.size()); }

bool Simulation::AddGlobalStructure(const char* name, QZ_ModelType* structure) {
  if (structure == nullptr || name == nullptr || *name == '\0' || GlobalStructure(name) != nullptr)
    return false;
  // A structure that is not reference counted belongs to whoever made it,
  // who keeps it alive as long as the simulation.
  const bool counted = structure->RefCount() > 0;
  if (counted) structure->AddRef();
  m_state->structures.push_back(SimulationState::Structure{name, structure, counted});
  return true;
}

QZ_ModelType* Simulation::GlobalStructure(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const auto& entry : m_state->structures)
    if (YWValue::CompareCI(entry.name.c_str(), name) == 0) return entry.object;
  return nullptr;
}

int Simulation::Bind(QZ_Container& top) {
  Binder binder(*this, *m_state);
  binder.Walk(&top);
  return binder.Unbound();
}

}  // namespace zebexp
