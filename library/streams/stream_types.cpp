// The common operations of the stream family's types, their creators and
// the instantiations over them (frame/family_definitions.inc); the hooks of
// the bodies are defined in the family's other units.
#include "streams/stream_types.h"

#define QZ_FAMILY_TABLE "streams/stream_types.def"
#include "frame/family_definitions.inc"
