// The common operations of the reaction family's types, their creators and the
// instantiations over them (frame/family_definitions.inc).
#include "reactions/reaction_types.h"

#define QZ_FAMILY_TABLE "reactions/reaction_types.def"
#include "frame/family_definitions.inc"
