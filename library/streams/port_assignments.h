// What the stream family's assignments share: start fractions over a set of
// components, the temperature limits every material port reads, the number
// of size intervals of a solid substream, and the fixed element names of the
// solid attribute families that the solid ports and the material stream give
// the simulation.
#pragma once

#include <climits>

#include "base/helpers.h"
#include "frame/assignments.h"
#include "streams/stream_types.h"

namespace qz::streams {

// The element names of the attribute families as set texts, each name
// followed by a double quote, in text order ("ELEM10" follows "ELEM1").
inline constexpr const char* kCausrElements =
    "ELEM1\"ELEM10\"ELEM2\"ELEM3\"ELEM4\"ELEM5\"ELEM6\"ELEM7\"ELEM8\"ELEM9\"";
inline constexpr const char* kGenanalElements =
    "ELEM1\"ELEM10\"ELEM11\"ELEM12\"ELEM13\"ELEM14\"ELEM15\"ELEM16\"ELEM17\"ELEM18\"ELEM19\""
    "ELEM2\"ELEM20\"ELEM3\"ELEM4\"ELEM5\"ELEM6\"ELEM7\"ELEM8\"ELEM9\"";
inline constexpr const char* kProxanalElements = "ASH\"FC\"MOISTURE\"VM\"";
inline constexpr const char* kSulfanalElements = "ORGANIC\"PYRITIC\"SULFATE\"";
inline constexpr const char* kUltanalElements =
    "ASH\"CARBON\"CHLORINE\"HYDROGEN\"NITROGEN\"OXYGEN\"SULFUR\"";

// The same as set values, and the empty set of the component sets.
struct AttributeSets {
  const QZ_StrSetValue none{static_cast<const char*>(nullptr)};
  const QZ_StrSetValue causr{kCausrElements};
  const QZ_StrSetValue genanal{kGenanalElements};
  const QZ_StrSetValue proxanal{kProxanalElements};
  const QZ_StrSetValue sulfanal{kSulfanalElements};
  const QZ_StrSetValue ultanal{kUltanalElements};
};

// `fraction` element c := 1/n for each component c of `components`, n its
// element count read again for each element, all under number k. Elements
// the array lacks (an array not bound to that set) are skipped; an empty
// set assigns nothing and so never divides by zero.
template <class Array>
void StartFractions(AssignmentRun& run, int k, Array& fractions, const YWValue& components) {
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(k, fractions.FindElement(c.v()), 1.0 / SetElementCount(components));
}

// The number of size intervals of a substream: its switch times the
// simulation's interval count. A product beyond the 32-bit range counts as
// none rather than wrapping to an arbitrary count.
inline int IntervalCount(int psdSwitch, int intervals) {
  const long long product = static_cast<long long>(psdSwitch) * intervals;
  return product > INT_MAX ? 0 : static_cast<int>(product);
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

// The first defaults of every holder of the attribute families' links, for
// QZ_LINK_DEFAULTS (frame/assignments.h): the user attributes' and the
// general analysis's component sets empty and their element sets named.
// SETS is a qz::streams::AttributeSets.
// clang-format off
#define QZ_ATTRIBUTE_LINK_DEFAULTS(SETS) \
  (CAUSR1COMPS,  SETS.none),             \
  (CAUSR2COMPS,  SETS.none),             \
  (CAUSR3COMPS,  SETS.none),             \
  (CAUSR4COMPS,  SETS.none),             \
  (CAUSR5COMPS,  SETS.none),             \
  (CAUSRACOMPS,  SETS.none),             \
  (CAUSRATTS,    SETS.causr),            \
  (CAUSRBCOMPS,  SETS.none),             \
  (CAUSRCCOMPS,  SETS.none),             \
  (CAUSRDCOMPS,  SETS.none),             \
  (CAUSRECOMPS,  SETS.none),             \
  (GENANALATTS,  SETS.genanal),          \
  (GENANALCOMPS, SETS.none)
// clang-format on
