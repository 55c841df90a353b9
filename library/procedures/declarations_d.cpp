// Declarations and adapters of sections 7 and 8 of procedures.def.
#include "procedures/declarations.h"
#include "procedures/procedure_template_impl.h"

#define QZ_PROCEDURE_SECTION(n) ((n) == 7 || (n) == 8)
#include "procedures/instantiate.inc"
