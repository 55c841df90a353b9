// Declarations and adapters of sections 1 and 2 of procedures.def.
#include "procedures/declarations.h"
#include "procedures/procedure_template_impl.h"

#define QZ_PROCEDURE_SECTION(n) ((n) == 1 || (n) == 2)
#include "procedures/instantiate.inc"
