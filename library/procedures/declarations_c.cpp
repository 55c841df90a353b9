// Declarations and adapters of sections 5 and 6 of procedures.def.
#include "procedures/declarations.h"
#include "procedures/procedure_template_impl.h"

#define QZ_PROCEDURE_SECTION(n) ((n) == 5 || (n) == 6)
#include "procedures/instantiate.inc"
