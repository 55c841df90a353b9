// Declarations and adapters of sections 3 and 4 of procedures.def.
#include "procedures/declarations.h"
#include "procedures/procedure_template_impl.h"

#define QZ_PROCEDURE_SECTION(n) ((n) == 3 || (n) == 4)
#include "procedures/instantiate.inc"
