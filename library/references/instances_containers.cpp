// The references over the model, port and structure types and the
// multiports, the global-structure references, and the counts of the
// tables the 573 reference types come from.
#define QZ_REFERENCES_IN_CONTAINERS 1
#include "references/instances.inc"

namespace {
#define QZ_CONTAINER_TYPE(KIND, NAME, BASE) +1
// Each table row expands to +1, so the initialiser reads 0 +1 +1 and so on; the leading 0 keeps it
// a valid expression even if no row expands.
constexpr int kContainerRows = 0
#include "frame/container_types.def"
    ;
// One port row stands for three classes, so the 45 asserted below come from 15 rows.
#define QZ_PORT(NAME, BASE) +3
constexpr int kMultiportClasses = 0
#include "frame/container_types.def"
    ;
#define QZ_STRUCTURE(NAME, BASE) +1
constexpr int kStructureRows = 0
#include "frame/container_types.def"
    ;
#define QZ_REAL_VARIABLE(...) +1
#define QZ_OPTION_TYPE(...) +1
#define QZ_REAL_PARAMETER(...) +1
#define QZ_INTEGER_PARAMETER(...) +1
constexpr int kValueRows = 0
#include "types/integer_parameter_types.def"
#include "types/option_types.def"
#include "types/real_parameter_types.def"
#include "types/real_variable_types.def"
    ;
#define QZ_ARRAY(...) +1
constexpr int kArrayRows = 0
#include "frame/array_types.def"
    ;
static_assert(kContainerRows == 93, "93 model, port and structure types");
static_assert(kMultiportClasses == qz::kMultiportClasses, "45 direction-qualified multiports");
static_assert(kValueRows == qz::kValueTypes, "284 value types");
static_assert(kArrayRows == qz::kArrayInstantiations, "151 arrays");
// 93 + 45 + 284 + 151 = 573. The structure rows are not a term of this sum and are checked on
// their own below. A row added to one of the four summed counts breaks its own assertion and this
// one.
static_assert(kContainerRows + kMultiportClasses + kValueRows + kArrayRows == qz::kReferenceTypes,
              "573 types with external and virtual references");
static_assert(kStructureRows == qz::kGlobalStructureReferenceTypes,
              "17 global-structure references");
}  // namespace
