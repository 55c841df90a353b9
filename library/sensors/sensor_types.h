// The sensor family's classes, one per type row of sensors/sensor_types.def,
// each with the kit's common operations and the rows of its body, and the
// instantiations over them (frame/family_classes.inc). Include this to use
// the stream sensor.
#pragma once

// The sub-model types the sensor holds.
#include "properties/property_types.h"

// The bodies: QZ_BODY_<NAME> macros only.
#include "sensors/stream_sensor.h"

#define QZ_FAMILY_TABLE "sensors/sensor_types.def"
#include "frame/family_classes.inc"
