// The library's reference instantiations over values, declared here and
// defined, with their members and virtual tables exported, by the
// instances_*.cpp files: QZ_External<T> and QZ_Virtual<T> for each of the
// 284 value types and the 98 arrays over values. They are generated from
// the tables of those types. Include this header to hold any of them;
// QZ_Global<T> is not among them (references/global.h). The references over
// the model, port and structure types, their multiports and the arrays over
// them (573 reference types in all, and the 17 global-structure references)
// are declared and defined by each family with its types
// (frame/family_*.inc).
#pragma once

#include "base/value_arrays.h"
#include "references/external.h"
#include "references/global_structure.h"
#include "references/virtual.h"
#include "types/value_types.h"

// The first mention of each instantiation carries the export attribute: an
// instantiation over a host class would otherwise be hidden.
#define QZ_REFERENCES_OVER(...)                             \
  extern template class QZ_EXPORT QZ_External<__VA_ARGS__>; \
  extern template class QZ_EXPORT QZ_Virtual<__VA_ARGS__>;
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
#include "base/array_types.def"
#undef QZ_REFERENCES_OVER
