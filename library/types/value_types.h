// All 284 value types of the library: the variable and parameter types that
// the members of models, ports and structures are instances of.
#pragma once

#include "types/option_types.h"
#include "types/parameter_types.h"
#include "types/real_variable_types.h"

namespace qz {
constexpr int kValueTypes =
    kRealVariableTypes + kOptionTypes + kRealParameterTypes + kIntegerParameterTypes;
}  // namespace qz
