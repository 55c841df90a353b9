// The global parameters the library links (global_parameters.def), as one
// descriptor per name, qz::globals::NAME, which the link groups of
// references/global_links.h are built from:
//
//   qz::globals::T_MAX::Type          QZ_REALPARAMETER
//   qz::globals::T_MAX::kName         "T_MAX"
//   qz::globals::T_MAX::kDescription  "Temperature upper limit (C)", or null
//
// and as a table of rows, qz::kGlobalParameters.
#pragma once

#include "types/value_type_macros.h"
#include "types/value_types.h"
#include "zebexp/vars.h"

namespace qz {
namespace detail {
// A description cell's text: the parenthesised text, or null for a dash. A
// misspelt cell does not compile.
template <int Dash>
struct NoDescription {
  static constexpr const char* value = nullptr;
};
}  // namespace detail
}  // namespace qz

#define QZ_GLOBAL_DESCRIPTION(CELL) \
  QZ_VT_CAT(QZ_GLOBAL_DESCRIPTION_, QZ_VT_OVERRIDES(QZ_VT_FIELD(description, CELL)))(CELL)
#define QZ_GLOBAL_DESCRIPTION_1(CELL) QZ_GLOBAL_DESCRIPTION_TEXT(QZ_VT_FIELD(description, CELL))
#define QZ_GLOBAL_DESCRIPTION_TEXT(STRIPPED) QZ_VT_UNPAREN STRIPPED
#define QZ_GLOBAL_DESCRIPTION_0(CELL) \
  ::qz::detail::NoDescription<(QZ_VT_FIELD(description, CELL) 1)>::value

namespace qz {
namespace globals {
#define QZ_GLOBAL_PARAMETER(NAME, TYPE, DESCRIPTION)                                \
  struct NAME {                                                                     \
    using Type = TYPE;                                                              \
    static constexpr const char* kName = #NAME;                                     \
    static constexpr const char* kDescription = QZ_GLOBAL_DESCRIPTION(DESCRIPTION); \
  };
#include "references/global_parameters.def"
}  // namespace globals

struct GlobalParameterRow {
  const char* name;
  const char* type;         // the value type's class name
  const char* description;  // null: none
};

inline constexpr GlobalParameterRow kGlobalParameters[] = {
#define QZ_GLOBAL_PARAMETER(NAME, TYPE, DESCRIPTION) \
  {#NAME, #TYPE, QZ_GLOBAL_DESCRIPTION(DESCRIPTION)},
#include "references/global_parameters.def"
};

constexpr int kGlobalParameterCount = 89;

}  // namespace qz
