// The library's 151 array instantiations (array_types.def), declared here and
// instantiated, with their members and virtual tables exported, by the
// array_instances_*.cpp files. Include this header to use any of them.
#pragma once

#include "frame/arrays.h"
#include "frame/container_types.h"
#include "frame/value_arrays.h"
#include "quorlith/generic.h"
#include "types/value_types.h"

// The first mention of each instantiation carries the export attribute:
// some element types are host classes that the plug-in sees as hidden, and
// an instantiation over them would otherwise be hidden too. The rows over
// variables, parameters and sets are declared by frame/value_arrays.h,
// ahead of the container classes that hold them; these are the rows over
// container types.
#define QZ_ARRAY_DECLARE_OVER_CONTAINER(KIND, ELEMENT) \
  extern template class QZ_EXPORT QZ_ARRAY_##KIND<QZ_##ELEMENT, QZ_##ELEMENT>;
#define QZ_ARRAY_DECLARE_VALUE(KIND, ELEMENT)
#define QZ_ARRAY_DECLARE_HOST(KIND, ELEMENT)
#define QZ_ARRAY_DECLARE_HOSTSET(KIND, ELEMENT)
#define QZ_ARRAY_DECLARE_SYSTEM(KIND, ELEMENT)
#define QZ_ARRAY_DECLARE_MODEL QZ_ARRAY_DECLARE_OVER_CONTAINER
#define QZ_ARRAY_DECLARE_PORT QZ_ARRAY_DECLARE_OVER_CONTAINER
#define QZ_ARRAY_DECLARE_STRUCTURE QZ_ARRAY_DECLARE_OVER_CONTAINER
#define QZ_ARRAY(KIND, ELEMENT, CATEGORY) QZ_ARRAY_DECLARE_##CATEGORY(KIND, ELEMENT)
#include "frame/array_types.def"
#undef QZ_ARRAY_DECLARE_OVER_CONTAINER
#undef QZ_ARRAY_DECLARE_VALUE
#undef QZ_ARRAY_DECLARE_HOST
#undef QZ_ARRAY_DECLARE_HOSTSET
#undef QZ_ARRAY_DECLARE_SYSTEM
#undef QZ_ARRAY_DECLARE_MODEL
#undef QZ_ARRAY_DECLARE_PORT
#undef QZ_ARRAY_DECLARE_STRUCTURE

namespace qz {
constexpr int kArrayInstantiations = 151;
}  // namespace qz
