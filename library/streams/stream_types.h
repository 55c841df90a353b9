// The stream family's classes, one per type row of streams/stream_types.def,
// each with the kit's common operations and the rows of its body, and the
// instantiations over them (frame/family_classes.inc). Include this to use
// a stream or port type.
#pragma once

// The bodies, header by header: each defines QZ_BODY_<NAME> macros (and the
// constants its rows name) and may name any type that stands above its own
// in the family's table or belongs to a family whose header it includes.
#include "streams/interface_blocks.h"
#include "streams/material_ports.h"
#include "streams/material_stream.h"
#include "streams/polymer_stream.h"
#include "streams/solid_ports.h"
#include "streams/work_heat.h"

#define QZ_FAMILY_TABLE "streams/stream_types.def"
#include "frame/family_classes.inc"
