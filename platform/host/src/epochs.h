// Counters the solver keeps its compiled systems by: each moves whenever
// what a compiled system was built from may have changed.
#pragma once

#include <cstdint>

namespace zebexp::detail {

// Moves with every change to what a model registered in its pattern view:
// equations registered or forgotten, tokens added, conditions, calls.
inline std::uint64_t g_patternEpoch = 0;

// Moves whenever an attribute other than the value (specification, bounds,
// valid set, record and connection flags) of an existing variable or
// parameter comes to read differently.
inline std::uint64_t g_attributeEpoch = 0;

}  // namespace zebexp::detail
