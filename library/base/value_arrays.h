// The array instantiations over variables, parameters and sets (the rows of
// array_types.def), declared before any container class holds one as a
// member: the export attribute must come with the first mention of an
// instantiation, and a member would complete the class first. Each family
// declares the arrays over its own types (frame/family_classes.inc).
#pragma once

#include "base/arrays.h"
#include "quorlith/generic.h"
#include "types/value_types.h"

#define QZ_ARRAY(KIND, ELEMENT, CATEGORY) \
  extern template class QZ_EXPORT QZ_ARRAY_##KIND<QZ_##ELEMENT, QZ_##ELEMENT>;
#include "base/array_types.def"
