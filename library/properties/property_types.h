// The property family's classes, one per type row of
// properties/property_types.def, each with the kit's common operations and
// the rows of its body, and the instantiations over them
// (frame/family_classes.inc). Include this to use a property type.
#pragma once

// The bodies, header by header: each only defines QZ_BODY_<NAME> macros.
#include "properties/eflash.h"
#include "properties/flash2w.h"
#include "properties/flash3.h"
#include "properties/flash3_ext.h"
#include "properties/flash4.h"
#include "properties/flash_models.h"
#include "properties/lle.h"
#include "properties/lwe.h"
#include "properties/phase_models.h"

// The chemistry structure the electrolyte flashes refer to.
#include "reactions/reaction_types.h"

#define QZ_FAMILY_TABLE "properties/property_types.def"
#include "frame/family_classes.inc"
