// Every model, port and structure type of the library, family by family
// (catalog/container_types.def), with the instantiations over them; and the
// counts of the catalogue. Only what needs every type includes this: the
// library's own families include each other's headers.
#pragma once

#include "catalog/counts.h"
#include "control/control_types.h"
#include "properties/property_types.h"
#include "reactions/reaction_types.h"
#include "sensors/sensor_types.h"
#include "streams/stream_types.h"
