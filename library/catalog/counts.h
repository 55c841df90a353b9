// The counts of the catalogue's tables, checked where the tables are
// expanded (catalog/table_checks.cpp).
#pragma once

namespace qz {
constexpr int kModelTypes = 61;
constexpr int kPortTypes = 15;
constexpr int kStructureTypes = 17;
constexpr int kTopLevelTypes = kModelTypes + kStructureTypes;
// Multiports: one per port type, three direction-qualified classes each.
constexpr int kMultiportTemplates = 15;
constexpr int kMultiportClasses = 45;
// Arrays: over values (base/array_types.def) and over container types.
constexpr int kArrayInstantiations = 151;
// External and virtual references: over every container type, multiport
// class, value type and array; global-structure references: over every
// structure type.
constexpr int kReferenceTypes = 573;
constexpr int kGlobalStructureReferenceTypes = 17;
}  // namespace qz
