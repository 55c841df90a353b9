// The assignment steps the flash families share, each under the numbers
// its caller gives: uniform starting fractions, fixed elements, the state's
// bounds from the globals' limits and the polymer defaults.
#pragma once

#include "frame/assignments.h"
#include "frame/helpers.h"

namespace qz::flash {

// Element c of `array` := 1/n for each component c, all under number k, n
// the number of components read again for each element.
template <class Array>
void UniformFractions(AssignmentRun& run, int k, Array& array, const YWValue& components) {
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(k, array.FindElement(c.v()), 1.0 / SetElementCount(components));
}

// Element c of `array` specified Fixed for each component c
// (k), then, unless `value` is null, element c := value (k + 1).
template <class Array>
void FixEachElement(AssignmentRun& run, int k, Array& array, const YWValue& components,
                    const double* value = nullptr) {
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(k, SpecOf(array.FindElement(c.v())), QZ_SPEC_FIXED);
  if (value == nullptr) return;
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(k + 1, array.FindElement(c.v()), *value);
}

// T's and P's bounds from the globals' limits, as they stand (k to k + 3).
template <class Links>
void StateBounds(AssignmentRun& run, int k, QZ_VarParam& T, QZ_VarParam& P, Links& g) {
  run.Assign(k, T.LOWER(), (*g.T_MIN).v());
  run.Assign(k + 1, T.UPPER(), (*g.T_MAX).v());
  run.Assign(k + 2, P.LOWER(), (*g.P_MIN).v());
  run.Assign(k + 3, P.UPPER(), (*g.P_MAX).v());
}

// POLYMERPROP := "No" (k), SEGMENTS := the component list's option
// "SEGMENTS" (k + 1).
template <class Flash>
void PolymerDefaults(AssignmentRun& run, int k, Flash& flash) {
  run.Assign(k, flash.POLYMERPROP, "No");
  run.Assign(k + 1, flash.SEGMENTS, flash.ComponentList.OptionArray()("SEGMENTS").v());
}

// "Rigorous" when the polymer option, as the host holds it now, is "Yes".
template <class Flash>
void RigorousForPolymer(AssignmentRun& run, int k, Flash& flash) {
  if (SameText("Yes", flash.POLYMERPROP.v())) run.Assign(k, flash.PROPMODE, "Rigorous");
}

inline constexpr double kOne = 1.0;
inline constexpr double kZero = 0.0;

}  // namespace qz::flash
