// The common operations of the control family's types, their creators and the
// instantiations over them (frame/family_definitions.inc).
#include "control/control_types.h"

#define QZ_FAMILY_TABLE "control/control_types.def"
#include "frame/family_definitions.inc"
