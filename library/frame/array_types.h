// The library's 151 array instantiations (array_types.def), declared here and
// instantiated, with their members and virtual tables exported, by the
// array_instances_*.cpp files. Include this header to use any of them.
#pragma once

#include "frame/arrays.h"
#include "frame/container_types.h"
#include "quorlith/generic.h"
#include "types/value_types.h"

// The first mention of each instantiation carries the export attribute:
// some element types are host classes that the plug-in sees as hidden, and
// an instantiation over them would otherwise be hidden too.
#define QZ_ARRAY(KIND, ELEMENT, CATEGORY) \
  extern template class QZ_EXPORT QZ_ARRAY_##KIND<QZ_##ELEMENT, QZ_##ELEMENT>;
#include "frame/array_types.def"

namespace qz {
constexpr int kArrayInstantiations = 151;
}  // namespace qz
