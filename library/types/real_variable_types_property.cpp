// The real-variable types of group PROPERTY: thermodynamic and transport
// properties.
// The table's other groups are defined in their own translation units, so
// that none of them grows large.
#include "types/real_variable_types.h"
#include "types/value_type_definitions.h"

#define QZ_REAL_VARIABLE(GROUP, ...) QZ_VT_CAT_I(QZ_RV_IN_, GROUP)(__VA_ARGS__)
#define QZ_RV_IN_GENERAL(...)
#define QZ_RV_IN_STATE(...)
#define QZ_RV_IN_PROPERTY(...) QZ_VT_DEFINE_REAL_VARIABLE(__VA_ARGS__)
#include "types/real_variable_types.def"
