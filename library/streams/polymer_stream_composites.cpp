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

#include <iterator>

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
constexpr int kElementLinks = 3;

// The links of element E of a sub-model array (or of the sensor) to the
// stream, kElementLinks statements from `first`: its ZMOMC, its SFLOWC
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
};
constexpr PhaseLink kPhaseLinks[] = {
    {"Vapor-Only", &LinkElementOne<&Stream::PVAP>},
    {"Liquid-Only", &LinkElementOne<&Stream::PLIQ>},
    {"Liquid-FreeWater", &LinkElementOne<&Stream::PLIQW>},
    {"Vapor-Liquid", &LinkElementOne<&Stream::PFLASH2>},
    {"Vapor-Liquid-FreeWater", &LinkElementOne<&Stream::PFLASH2W>},
    {"Vapor-Liquid-Liquid", &LinkElementOne<&Stream::PFLASH3>},
};

// The group's statements in order: each phase sub-model's links, the
// sensor's, then the composites of a connected inlet under an active
// sensor, without sites and with them: group 82's rows of the open inlet
// under the same tests and loops (polymer::OpenInletComposites).
constexpr int kSensorLinks =
    polymer::kFirstCompositeStatement + kElementLinks * static_cast<int>(std::size(kPhaseLinks));
constexpr int kBulkComposites = kSensorLinks + kElementLinks;

void Composites(const polymer::Walk& w, bool sites) {
  const polymer::RowList bulk = polymer::OpenInletComposites(false);
  const polymer::RowList rows = sites ? polymer::OpenInletComposites(true) : bulk;
  const int first = sites ? kBulkComposites + bulk.count : kBulkComposites;
  for (int i = 0; i < rows.count; ++i) polymer::Statement(w, *rows.rows[i], first + i, kGroup);
}

}  // namespace

void QZ_POLYMERSTREAM::CompositeLinkEquations(qz::EquationWalk& eq) {
  const polymer::Walk w{eq, *this};
  if (!polymer::Reads(w, POLYMER_IN_STREAM, "Yes")) return;
  const bool connected = polymer::Connected(w);
  // The phase sub-model of an open inlet.
  int first = polymer::kFirstCompositeStatement;
  for (const PhaseLink& phase : kPhaseLinks) {
    if (polymer::Reads(w, VALIDPHASES, phase.phases) && !connected) {
      phase.link(*this, eq, first);
      break;
    }
    first += kElementLinks;
  }
  // The sensor, and for a connected inlet the composites from it.
  if (!polymer::Reads(w, SENSORACTIVE, "Yes")) return;
  LinkElement(*this, eq, SSENSOR.FindElement(1), kSensorLinks);
  if (!connected) return;
  Composites(w, !polymer::SitesEmpty(w));
}
