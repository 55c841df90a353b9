// The common operations of the 93 types of container_types.def.

#include "frame/container_types.h"

#include "frame/container_ops.h"

#define QZ_CONTAINER_TYPE(KIND, NAME, BASE) QZ_CONTAINER_DEFINE(KIND, NAME, BASE)
#include "frame/container_types.def"

namespace {
// Each matching row becomes +1, so the initializer reads 0 +1 +1 and so on, and its value is the
// row count.
#define QZ_MODEL(NAME, BASE) +1
constexpr int kModels = 0
#include "frame/container_types.def"
    ;
#define QZ_PORT(NAME, BASE) +1
constexpr int kPorts = 0
#include "frame/container_types.def"
    ;
#define QZ_STRUCTURE(NAME, BASE) +1
constexpr int kStructures = 0
#include "frame/container_types.def"
    ;
// Adding or removing a row stops the build here until the constant in container_types.h follows.
static_assert(kModels == qz::kModelTypes, "61 model types");
static_assert(kPorts == qz::kPortTypes, "15 port types");
static_assert(kStructures == qz::kStructureTypes, "17 structure types");
}  // namespace
