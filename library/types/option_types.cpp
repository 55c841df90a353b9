// The 91 option types.
#include "types/option_types.h"

#include "types/value_type_definitions.h"

// The rows that declared the classes in the header now define their members.
#define QZ_OPTION_TYPE(NAME, VALUE, VALID) QZ_VT_DEFINE_OPTION(NAME, VALUE, VALID)
#include "types/option_types.def"
