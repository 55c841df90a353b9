// The real-parameter types and the integer-parameter type.
#include "types/parameter_types.h"

#include "types/value_type_definitions.h"

#define QZ_REAL_PARAMETER(...) QZ_VT_DEFINE_REAL_PARAMETER(__VA_ARGS__)
#include "types/real_parameter_types.def"

#define QZ_INTEGER_PARAMETER(...) QZ_VT_DEFINE_INTEGER_PARAMETER(__VA_ARGS__)
#include "types/integer_parameter_types.def"
