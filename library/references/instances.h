// The library's reference instantiations, declared here and defined, with
// their members and virtual tables exported, by the instances_*.cpp files:
// QZ_External<T> and QZ_Virtual<T> for each of the 573 types the library
// defines or instantiates (the 93 model, port and structure types, the 284
// value types, the 151 arrays and the 45 direction-qualified multiports),
// and QZ_GLOBALSTRUCTUREREFNAME<T> for each of the 17 structure types. They
// are generated from the tables of those types. Include this header to hold
// any of them; QZ_Global<T> is not among them (references/global.h).
#pragma once

#include "frame/array_types.h"
#include "frame/container_types.h"
#include "frame/multiports.h"
#include "references/external.h"
#include "references/global_structure.h"
#include "references/virtual.h"
#include "types/value_types.h"

// The first mention of each instantiation carries the export attribute: an
// instantiation over a host class would otherwise be hidden.
#define QZ_REFERENCES_OVER(...)                             \
  extern template class QZ_EXPORT QZ_External<__VA_ARGS__>; \
  extern template class QZ_EXPORT QZ_Virtual<__VA_ARGS__>;
#define QZ_CONTAINER_TYPE(KIND, NAME, BASE) QZ_REFERENCES_OVER(QZ_##NAME)
#include "frame/container_types.def"
#define QZ_PORT(NAME, BASE)          \
  QZ_REFERENCES_OVER(QZ_QZ_MI##NAME) \
  QZ_REFERENCES_OVER(QZ_QZ_MO##NAME) \
  QZ_REFERENCES_OVER(QZ_QZ_MIO##NAME)
#include "frame/container_types.def"
#define QZ_REAL_VARIABLE(GROUP, NAME, ...) QZ_REFERENCES_OVER(QZ_##NAME)
#include "types/real_variable_types.def"
#define QZ_OPTION_TYPE(NAME, ...) QZ_REFERENCES_OVER(QZ_##NAME)
#include "types/option_types.def"
#define QZ_REAL_PARAMETER(NAME, ...) QZ_REFERENCES_OVER(QZ_##NAME)
#include "types/real_parameter_types.def"
#define QZ_INTEGER_PARAMETER(NAME, ...) QZ_REFERENCES_OVER(QZ_##NAME)
#include "types/integer_parameter_types.def"
#define QZ_ARRAY(KIND, ELEMENT, CATEGORY) \
  QZ_REFERENCES_OVER(QZ_ARRAY_##KIND<QZ_##ELEMENT, QZ_##ELEMENT>)
#include "frame/array_types.def"
#undef QZ_REFERENCES_OVER

#define QZ_STRUCTURE(NAME, BASE) \
  extern template class QZ_EXPORT QZ_GLOBALSTRUCTUREREFNAME<QZ_##NAME>;
#include "frame/container_types.def"

namespace qz {
constexpr int kReferenceTypes = 573;
constexpr int kGlobalStructureReferenceTypes = 17;
}  // namespace qz
