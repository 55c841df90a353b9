// The common operations of the property family's types, their creators and the
// instantiations over them (frame/family_definitions.inc).
#include "properties/property_types.h"

#define QZ_FAMILY_TABLE "properties/property_types.def"
#include "frame/family_definitions.inc"
