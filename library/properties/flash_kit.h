// The flash kit: what the flash and equilibrium sub-models share beyond the
// container kit (frame/container_kit.h) and the walk kit (frame/walk_kit.h).
//
//   - The sets the flash families build in their walks: the water set and
//     the list without it (free-water forms), the key-component set
//     (key-component forms); each lives at the call site until the last
//     argument over it has been passed.
//   - The sums that read a holder's arrays without an error path (Sum: NaN
//     for what is not there).
#pragma once

#include <limits>

#include "base/expression.h"
#include "base/helpers.h"
#include "frame/assignments.h"
#include "frame/equation_walk.h"
#include "frame/walk_kit.h"
#include "references/external.h"
#include "zebexp/procedures.h"
#include "zebexp/vars.h"

namespace qz::flash {

// --- sets ---------------------------------------------------------------------------------

// The water component of a component list, as a set of one element or none
// (the list's member named `water`, compared without regard to case, in the
// list's spelling), and the list without it, in list order. A null name
// names nothing.
struct WaterSets {
  WaterSets(const char* water, const QZ_SetValue& components);
  QZ_StrSetValue water;
  QZ_StrSetValue others;
};

// "0" followed by the key components not already in it, in their order: the
// index set of a key-component argument.
QZ_StrSetValue KeyComponentSet(const QZ_SetValue& keyComponents);

// --- a holder's arrays -------------------------------------------------------------

// The sum of the current values of the elements of `array` for the members
// of `set`, in set order from 0.0; a quiet NaN when there is no array or an
// element is missing.
template <class A>
double Sum(const A* array, const YWValue& set) {
  if (array == nullptr) return std::numeric_limits<double>::quiet_NaN();
  double sum = 0.0;
  for (QZ_StringSetIter c(set); c.More(); c.Next()) {
    const auto* element = array->FindElement(c.v());
    if (element == nullptr) return std::numeric_limits<double>::quiet_NaN();
    sum += element->v();
  }
  return sum;
}

}  // namespace qz::flash
