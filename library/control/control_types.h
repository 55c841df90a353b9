// The control family's classes, one per type row of
// control/control_types.def, each with the kit's common operations and the
// rows of its body, and the instantiations over them
// (frame/family_classes.inc). Include this to use a control type.
#pragma once

// The bodies, header by header: each only defines QZ_BODY_<NAME> macros.
#include "control/assay_blend.h"
#include "control/signal_blocks.h"
#include "control/timedata.h"

#define QZ_FAMILY_TABLE "control/control_types.def"
#include "frame/family_classes.inc"
