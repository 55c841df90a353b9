// Per-type entry points of the top-level types: the factory, the
// property-information block and the compatibility block.

#include <cstdint>

#include "frame/container_types.h"
#include "frame/create.h"

namespace qz {
namespace {

// Creates an instance for the host: constructed with its build enabled and no
// container, holding the one reference the factory hands over.
template <class T>
QZ_ModelType* NewForHost() {
  T* object = CreateObject<T>(true, nullptr);
  if (object != nullptr) object->AddRef();
  return object;
}

}  // namespace
}  // namespace qz

// The property-information block of each type is 4 zero bytes of its own, with
// no name of its own outside this file; the compatibility block is the pair
// 6, 0 under the name _Compatibility<TYPE>.
#define QZ_ENTRY_POINTS(NAME)                                                           \
  namespace {                                                                           \
  alignas(4) std::int32_t g_propertyInfo_##NAME;                                        \
  }                                                                                     \
  extern "C" QZ_EXPORT QZ_ModelType* NAME##Factory() {                                  \
    return qz::NewForHost<QZ_##NAME>();                                                 \
  }                                                                                     \
  extern "C" QZ_EXPORT void* NAME##PropertyInfo() { return &g_propertyInfo_##NAME; }    \
  extern "C" {                                                                          \
  QZ_EXPORT extern const std::int32_t g_compatibility_##NAME[2] __asm__(                \
      "_Compatibility" #NAME);                                                          \
  const std::int32_t g_compatibility_##NAME[2] = {6, 0};                                \
  }

#define QZ_MODEL(NAME, BASE) QZ_ENTRY_POINTS(NAME)
#define QZ_STRUCTURE(NAME, BASE) QZ_ENTRY_POINTS(NAME)
#include "frame/container_types.def"
