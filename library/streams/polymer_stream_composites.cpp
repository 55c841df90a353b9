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
// degrees-of-freedom report then names what stays undetermined).

#include "frame/equation_walk.h"
#include "frame/helpers.h"
#include "streams/material_stream_links.h"
#include "streams/stream_types.h"

namespace {

using Stream = QZ_POLYMERSTREAM;
using namespace qz::expr;
using qz::streams::Meet;

constexpr int kGroup = 83;

// The option's text, as the walk's view reads it, is `text` without regard
// to case.
bool Reads(const qz::EquationWalk& eq, const QZ_STRINGPARAMETER& option, const char* text) {
  return qz::EqualNoCase(eq.Read(option), text);
}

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

// The composites from the inlet's bulk attributes (SITES empty), statements
// n[0] to n[3]: the zeroth moment and the segment flows scaled by 0.001,
// the second moment unscaled when ATTS selects it, else zero.
void CompositesFromBulk(Stream& s, qz::EquationWalk& eq, int group, const int (&n)[4]) {
  eq.Equation(n[0], group,
              Equals((0.001 * s.ZMOMC) / At(s.POLSCALES, "ZMOM"), At(s.IN_F.POLSCALAR, "ZMOM")));
  for (QZ_StringSetIter segment(eq.Read(s.SEGMENTS)); segment.More(); segment.Next()) {
    const char* name = eq.Read(segment);
    eq.Equation(n[1], group,
                Equals((0.001 * At(s.SFLOWC, name)) / At(s.POLSCALES, "SFLOW"),
                       At(s.IN_F.POLSEG, name, "SFLOW")));
  }
  if (SetContainsName("SMOM", eq.Read(s.ATTS)))
    eq.Equation(n[2], group,
                Equals(s.SMOMC / At(s.POLSCALES, "SMOM"), At(s.IN_F.POLSCALAR, "SMOM")));
  else
    eq.Equation(n[3], group, EqualsZero(s.SMOMC));
}

// The composites from the inlet's site attributes summed over SITES,
// statements n[0] to n[3]: the zeroth moment and the segment flows scaled
// by 1000.0 (the sum times its scale inside the product), the second moment
// unscaled when SITEATTS selects it, else zero.
void CompositesFromSites(Stream& s, qz::EquationWalk& eq, int group, const int (&n)[4]) {
  const QZ_SetValue& sites = eq.Read(s.SITES);
  auto siteSum = [&](const char* attribute) {
    return SigmaPresent(sites, [&](QZ_IntegerSetIter& k) {
      return At(s.IN_F.POLSITE, k.v(), attribute);
    });
  };
  eq.Equation(n[0], group,
              Equals(s.ZMOMC, 1000.0 * (siteSum("SZMOM") * At(s.POLSCALES, "SZMOM"))));
  for (QZ_StringSetIter segment(eq.Read(s.SEGMENTS)); segment.More(); segment.Next()) {
    const char* name = eq.Read(segment);
    const Expr flows = SigmaPresent(sites, [&](QZ_IntegerSetIter& k) {
      return At(s.IN_F.POLSITESEG, name, k.v(), "SSFLOW");
    });
    eq.Equation(n[1], group,
                Equals(At(s.SFLOWC, name), 1000.0 * (flows * At(s.POLSCALES, "SSFLOW"))));
  }
  if (SetContainsName("SSMOM", eq.Read(s.SITEATTS)))
    eq.Equation(n[2], group, Equals(s.SMOMC, siteSum("SSMOM") * At(s.POLSCALES, "SSMOM")));
  else
    eq.Equation(n[3], group, EqualsZero(s.SMOMC));
}

}  // namespace

void QZ_POLYMERSTREAM::CompositeLinkEquations(qz::EquationWalk& eq) {
  if (!Reads(eq, POLYMER_IN_STREAM, "Yes")) return;
  const bool connected = !IsFalse(IN_F.IsConnected.v());
  // 405-422: the phase sub-model of an open inlet.
  for (const PhaseLink& phase : kPhaseLinks) {
    if (Reads(eq, VALIDPHASES, phase.phases) && !connected) {
      phase.link(*this, eq, phase.first);
      break;
    }
  }
  // 423-433: the sensor, and for a connected inlet the composites from it.
  if (!Reads(eq, SENSORACTIVE, "Yes")) return;
  LinkElement(*this, eq, SSENSOR.FindElement(1), 423);
  if (!connected) return;
  if (eq.Read(SITES) == QZ_SetValue())
    CompositesFromBulk(*this, eq, kGroup, {426, 427, 428, 429});
  else
    CompositesFromSites(*this, eq, kGroup, {430, 431, 432, 433});
}
