// The polymer stream's last equation group (83): its composite attributes
// ZMOMC, SFLOWC and SMOMC handed to the phase sub-model its options chose
// and to the stream sensor and, for a connected inlet under an active
// sensor, taken from the inlet's scaled attributes. Only a stream whose
// POLYMER_IN_STREAM reads "Yes" has them.
//
// Sub-model and sensor elements are reached through the checked look-up:
// an element that is not there has no statement. So are the literal
// attributes of the scales and the inlet's arrays: a statement whose
// attribute is missing is skipped, a sum's missing term left out (the
// degrees-of-freedom report then names what stays undetermined). The
// composites of a connected inlet are group 82's rows of the open inlet
// (polymer_stream_attribute_forms.h), registered under this group's
// numbers.

#include <cstddef>

#include "frame/equation_walk.h"
#include "streams/material_stream_links.h"
#include "streams/polymer_stream_attribute_forms.h"
#include "streams/stream_types.h"

namespace {

using Stream = QZ_POLYMERSTREAM;
using namespace qz::expr;
using qz::streams::Meet;
namespace polymer = qz::streams::polymer;

constexpr int kGroup = 83;

// The links of element E of a sub-model array (or of the sensor) to the
// stream, statements first, first + 1 and first + 2: its ZMOMC, its SFLOWC
// over its own segments that the stream has too, its SMOMC; the element's
// member first.
template <class E>
void LinkElement(Stream& s, qz::EquationWalk& eq, E* element, int first) {
  if (element == nullptr) return;
  eq.Equation(first, kGroup, Equals(element->ZMOMC, s.ZMOMC));
  const QZ_StrSetValue common = Meet(eq.Read(element->SEGMENTS), eq.Read(s.SEGMENTS));
  for (QZ_StringSetIter segment(common); segment.More(); segment.Next()) {
    const char* name = eq.Read(segment);
    eq.Equation(first + 1, kGroup, Equals(At(element->SFLOWC, name), At(s.SFLOWC, name)));
  }
  eq.Equation(first + 2, kGroup, Equals(element->SMOMC, s.SMOMC));
}

template <auto Array>
void LinkElementOne(Stream& s, qz::EquationWalk& eq, int first) {
  LinkElement(s, eq, (s.*Array).FindElement(1), first);
}

// The phase sub-model of each VALIDPHASES value ("Solid-Only" has none).
struct PhaseLink {
  const char* phases;
  void (*link)(Stream&, qz::EquationWalk&, int first);
  int first;
};
constexpr PhaseLink kPhaseLinks[] = {
    {"Vapor-Only", &LinkElementOne<&Stream::PVAP>, 405},
    {"Liquid-Only", &LinkElementOne<&Stream::PLIQ>, 408},
    {"Liquid-FreeWater", &LinkElementOne<&Stream::PLIQW>, 411},
    {"Vapor-Liquid", &LinkElementOne<&Stream::PFLASH2>, 414},
    {"Vapor-Liquid-FreeWater", &LinkElementOne<&Stream::PFLASH2W>, 417},
    {"Vapor-Liquid-Liquid", &LinkElementOne<&Stream::PFLASH3>, 420},
};

// The composites of a connected inlet under an active sensor: the
// statements of group 82's open inlet (218, 219, 221, 222 without sites,
// 236, 237, 240, 242 with them), here as 426 to 429 or 430 to 433 of this
// group, under the same tests and loops.
struct Composite {
  int row;
  int number;
};
constexpr Composite kFromBulk[] = {{218, 426}, {219, 427}, {221, 428}, {222, 429}};
constexpr Composite kFromSites[] = {{236, 430}, {237, 431}, {240, 432}, {242, 433}};

template <std::size_t N>
void Composites(const polymer::Walk& w, const Composite (&statements)[N]) {
  for (const Composite& c : statements)
    polymer::Statement(w, *polymer::AttributeRow(c.row), c.number, kGroup);
}

}  // namespace

void QZ_POLYMERSTREAM::CompositeLinkEquations(qz::EquationWalk& eq) {
  const polymer::Walk w{eq, *this};
  if (!polymer::Reads(w, POLYMER_IN_STREAM, "Yes")) return;
  const bool connected = polymer::Connected(w);
  // 405-422: the phase sub-model of an open inlet.
  for (const PhaseLink& phase : kPhaseLinks) {
    if (polymer::Reads(w, VALIDPHASES, phase.phases) && !connected) {
      phase.link(*this, eq, phase.first);
      break;
    }
  }
  // 423-433: the sensor, and for a connected inlet the composites from it.
  if (!polymer::Reads(w, SENSORACTIVE, "Yes")) return;
  LinkElement(*this, eq, SSENSOR.FindElement(1), 423);
  if (!connected) return;
  if (polymer::SitesEmpty(w))
    Composites(w, kFromBulk);
  else
    Composites(w, kFromSites);
}
