// The real-variable types of group STATE: temperatures, pressures, flows,
// holdups, geometry and power.
// The table's other groups are defined in their own translation units, so
// that none of them grows large.
#include "types/real_variable_types.h"
#include "types/value_type_definitions.h"

#define QZ_REAL_VARIABLE(GROUP, ...) QZ_VT_CAT_I(QZ_RV_IN_, GROUP)(__VA_ARGS__)
#define QZ_RV_IN_GENERAL(...)
#define QZ_RV_IN_STATE(...) QZ_VT_DEFINE_REAL_VARIABLE(__VA_ARGS__)
#define QZ_RV_IN_PROPERTY(...)
#include "types/real_variable_types.def"
