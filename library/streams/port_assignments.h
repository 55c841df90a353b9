// What the port families' assignments share: start fractions over a set of
// components, and the temperature limits every material port reads.
#pragma once

#include "frame/assignments.h"
#include "frame/helpers.h"
#include "streams/stream_types.h"

namespace qz::streams {

// `fraction` element c := 1/n for each component c of `components`, n its
// element count read again for each element, all under number k. Elements
// the array lacks (an array not bound to that set) are skipped; an empty
// set assigns nothing and so never divides by zero.
template <class Array>
void StartFractions(AssignmentRun& run, int k, Array& fractions, const YWValue& components) {
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(k, fractions.FindElement(c.v()), 1.0 / SetElementCount(components));
}

// The links to the simulation's temperature limits T_MAX and T_MIN that
// every port from QZ_MATERIALPORT down holds; null while they are unbound,
// so that a level reading them makes no assignment of its own then, as the
// level that holds them makes none.
inline links::MATERIALPORT* TemperatureLimits(QZ_MATERIALPORT& port) {
  links::MATERIALPORT& limits = port.QZ_MATERIALPORT::m_globals;
  return IsBound(limits) ? &limits : nullptr;
}

}  // namespace qz::streams
