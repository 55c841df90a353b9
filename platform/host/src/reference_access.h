// What the host's binding code may do to a reference beyond its public
// operations: set the links the simulation tracks, and let a reference tell
// the simulation that it no longer needs tracking.
#pragma once

#include <cstdint>

#include "zebexp/references.h"
#include "zebexp/simulation.h"

namespace zebexp {

// How many references (external, global, global-structure and virtual)
// have been made so far: a bind walk links every reference made before
// it, so another walk has new work only where this has grown since.
std::uint64_t ReferencesMade();

struct ReferenceAccess {
  static void Set(QZ_GlobalBase& link, QZ_Type* global, Simulation* binder) {
    link.m_link = global;
    link.m_binder = binder;
  }
  static Simulation* Binder(const QZ_GlobalBase& link) { return link.m_binder; }

  static void Set(QZ_GlobalStructureRefBase& ref, QZ_ModelType* structure, Simulation* binder) {
    ref.SetLink(structure, binder);
  }
  static Simulation* Binder(const QZ_GlobalStructureRefBase& ref) { return ref.m_binder; }

  // The simulation starts or stops tracking a reference it bound (in
  // simulation.cpp).
  static void Track(Simulation& simulation, QZ_GlobalBase* link);
  static void Forget(Simulation& simulation, QZ_GlobalBase* link);
  static void Forget(Simulation& simulation, QZ_GlobalStructureRefBase* ref);
};

}  // namespace zebexp
