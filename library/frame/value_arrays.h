// The array instantiations over variables, parameters and sets (the rows of
// array_types.def whose element is no container type), declared before any
// container class holds one as a member: the export attribute must come
// with the first mention of an instantiation, and a member would complete
// the class first. array_types.h declares the rows over container types.
#pragma once

#include "frame/arrays.h"
#include "quorlith/generic.h"
#include "types/value_types.h"

#define QZ_ARRAY_DECLARE_OVER_VALUE(KIND, ELEMENT) \
  extern template class QZ_EXPORT QZ_ARRAY_##KIND<QZ_##ELEMENT, QZ_##ELEMENT>;
#define QZ_ARRAY_DECLARE_VALUE QZ_ARRAY_DECLARE_OVER_VALUE
#define QZ_ARRAY_DECLARE_HOST QZ_ARRAY_DECLARE_OVER_VALUE
#define QZ_ARRAY_DECLARE_HOSTSET QZ_ARRAY_DECLARE_OVER_VALUE
#define QZ_ARRAY_DECLARE_SYSTEM QZ_ARRAY_DECLARE_OVER_VALUE
#define QZ_ARRAY_DECLARE_MODEL(KIND, ELEMENT)
#define QZ_ARRAY_DECLARE_PORT(KIND, ELEMENT)
#define QZ_ARRAY_DECLARE_STRUCTURE(KIND, ELEMENT)
#define QZ_ARRAY(KIND, ELEMENT, CATEGORY) QZ_ARRAY_DECLARE_##CATEGORY(KIND, ELEMENT)
#include "frame/array_types.def"
#undef QZ_ARRAY_DECLARE_OVER_VALUE
#undef QZ_ARRAY_DECLARE_VALUE
#undef QZ_ARRAY_DECLARE_HOST
#undef QZ_ARRAY_DECLARE_HOSTSET
#undef QZ_ARRAY_DECLARE_SYSTEM
#undef QZ_ARRAY_DECLARE_MODEL
#undef QZ_ARRAY_DECLARE_PORT
#undef QZ_ARRAY_DECLARE_STRUCTURE
