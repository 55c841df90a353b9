// The simulation: what the host holds once for a whole problem (its global
// parameters and global structures), and the binding of references.
//
// Bind walks a top-level object's member tree (members, elements of arrays,
// objects attached to virtual references) and binds every reference in it:
//   - an external reference to the like-named member of the nearest
//     enclosing model that has one; on the way up the name passes through
//     the externals map of every object it leaves (QZ_Type::ExternalsMap),
//     so an enclosing model can hand its sub-models a member of another
//     name. A member that is itself a reference passes on its link. The
//     member must be of the kind the reference declares (ExternalTypeName);
//   - a global link to the simulation's global parameter of its name
//     (compared exactly), made through the link's NewDefaultGlobal the first
//     time a name is linked;
//   - a global-structure reference to the global structure its text value
//     names, when the reference accepts the structure's type
//     (CheckCompatibleStructureType); otherwise (no such structure, or one
//     of another type, which is refused all the same) to a dummy instance
//     from the reference's CreateDummyInstance, so a holder never reads a
//     null structure. The simulation owns the dummy instance: one for
//     the references of one type, kept while any of them finds nothing
//     better, destroyed when the last of them finds its structure or goes,
//     or with the simulation;
//   - a virtual reference keeps the object attached to it, or gets a new
//     default instance (NewDefaultVirtual) that it owns.
// A reference that cannot be bound is left unbound, with a call-log record
// saying why. The host binds before it runs a holder's first operation that
// reads a reference, and again after elements were added.
#pragma once

#include "zebexp/api.h"
#include "zebexp/types.h"

namespace zebexp {

struct SimulationState;
struct ReferenceAccess;

class ZEBEXP_API Simulation {
 public:
  Simulation();
  // Unbinds every link to its globals and structures, destroys its globals
  // and dummy instances and releases its structures.
  ~Simulation();
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  // Global parameters, by name compared exactly; null when there is none.
  QZ_Type* Global(const char* name) const;
  int GlobalCount() const;

  // Makes `structure` the global structure `name` (names compare without
  // regard to case). The simulation keeps one reference to a reference-
  // counted structure; one that is not counted (its storage belongs to its
  // maker) must outlive the simulation. False, and nothing kept, for a null
  // structure, an empty name or a name already taken.
  bool AddGlobalStructure(const char* name, QZ_ModelType* structure);
  QZ_ModelType* GlobalStructure(const char* name) const;

  // Binds every reference in the member tree of `top`; gives the number of
  // references left unbound.
  int Bind(QZ_Container& top);

 private:
  friend struct ReferenceAccess;
  SimulationState* m_state;
};

}  // namespace zebexp
