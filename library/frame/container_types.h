// The library's model, port and structure types, one class per row of
// container_types.def, each with the common operations of
// frame/container_kit.h and the rows of its family's body (if any).
#pragma once

#include "export.h"
#include "frame/container_kit.h"
#include "quorlith/generic.h"
#include "types/value_types.h"
// Arrays over values, declared before the classes that hold them.
#include "frame/value_arrays.h"

// The bodies of the types built so far, family by family. A family header
// only defines QZ_BODY_<NAME> macros; it may name any type that stands
// above its own in container_types.def.
#include "streams/interface_blocks.h"
#include "streams/material_ports.h"
#include "streams/solid_ports.h"
#include "streams/work_heat.h"

#define QZ_CONTAINER_TYPE(KIND, NAME, BASE) QZ_CONTAINER_CLASS(KIND, NAME, BASE)
#include "frame/container_types.def"

namespace qz {
// Counts of the table, checked where the table is expanded.
constexpr int kModelTypes = 61;
constexpr int kPortTypes = 15;
constexpr int kStructureTypes = 17;
constexpr int kTopLevelTypes = kModelTypes + kStructureTypes;
}  // namespace qz
