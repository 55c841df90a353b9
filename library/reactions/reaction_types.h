// The reaction family's classes, one per type row of
// reactions/reaction_types.def, each with the kit's common operations, and
// the instantiations over them (frame/family_classes.inc). The family's body
// headers (QZ_BODY_<NAME> macros) go above the table's expansion.
#pragma once

#include "reactions/chemistry.h"
#include "reactions/concentrations.h"
#include "reactions/configuration_models.h"
#include "reactions/equilibrium_constant.h"
#include "reactions/point_models.h"
#include "reactions/rate_custom.h"
#include "reactions/rate_equilibrium.h"
#include "reactions/rate_glhhw.h"
#include "reactions/rate_lhhw.h"
#include "reactions/rate_models.h"
#include "reactions/reaction_structures.h"
#include "reactions/reactor_models.h"

#define QZ_FAMILY_TABLE "reactions/reaction_types.def"
#include "frame/family_classes.inc"
