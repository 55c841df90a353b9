// The common operations of the sensor family's types, their creators and the
// instantiations over them (frame/family_definitions.inc).
#include "sensors/sensor_types.h"

#define QZ_FAMILY_TABLE "sensors/sensor_types.def"
#include "frame/family_definitions.inc"
