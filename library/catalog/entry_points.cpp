// Per-type entry points of the top-level types: the factory, the
// property-information block and the compatibility block. A factory calls
// its type's creator, which the type's family defines with the class
// (frame/family_definitions.inc), so this unit needs no family's header.

#include <cstdint>

#include "export.h"
#include "zebexp/types.h"

#define QZ_MODEL(NAME, BASE) \
  namespace qz::creators {   \
  QZ_ModelType* NAME();      \
  }
#define QZ_STRUCTURE(NAME, BASE) QZ_MODEL(NAME, BASE)
#include "catalog/container_types.def"

// The property-information block of each type is 4 zero bytes of its own, with
// no name of its own outside this file; the compatibility block is the pair
// 6, 0 under the name _Compatibility<TYPE>. The factory's instance holds the
// one reference it hands over (qz::NewForHost).
#define QZ_ENTRY_POINTS(NAME)                                                                    \
  namespace {                                                                                    \
  alignas(4) std::int32_t g_propertyInfo_##NAME;                                                 \
  }                                                                                              \
  extern "C" QZ_EXPORT QZ_ModelType* NAME##Factory() { return qz::creators::NAME(); }            \
  extern "C" QZ_EXPORT void* NAME##PropertyInfo() { return &g_propertyInfo_##NAME; }             \
  extern "C" {                                                                                   \
  QZ_EXPORT extern const std::int32_t g_compatibility_##NAME[2] __asm__("_Compatibility" #NAME); \
  const std::int32_t g_compatibility_##NAME[2] = {6, 0};                                         \
  }

#define QZ_MODEL(NAME, BASE) QZ_ENTRY_POINTS(NAME)
#define QZ_STRUCTURE(NAME, BASE) QZ_ENTRY_POINTS(NAME)
#include "catalog/container_types.def"
