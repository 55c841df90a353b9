// The assignment steps the flash families share, each under the numbers
// its caller gives (beside the kit's uniform starting fractions and fixed
// elements, frame/assignments.h): the state's bounds from the globals'
// limits, the polymer defaults and the key-component steps of the three-
// and four-phase flashes.
#pragma once

#include "base/helpers.h"
#include "frame/assignments.h"
#include "properties/flash_kit.h"

namespace qz::flash {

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

// The three-phase flashes' global defaults: assignments 1 to 9.
template <class Links>
void ThreePhaseFlashDefaults(AssignmentRun& run, Links& links) {
  QZ_LINK_DEFAULTS(run, links, (GLOBALFLASHBASIS, "Equation"), (GLOBALFLASHSMOOTHTOL, 1e-6),
                   (GLOBALLLSTABILITYCHECK, "On"), (GLOBALPROPDAMPING, "Off"),
                   (GLOBALPROPMODE, "Rigorous"), (P_MAX, 500.0), (P_MIN, 1e-5), (T_MAX, 9726.85),
                   (T_MIN, -253.15));
}

// The index set of KEYCOMPSA (k), in both passes: "0" and the key
// components as KEYCOMPS holds them now.
template <class Flash>
void KeyComponentIndexSet(AssignmentRun& run, int k, Flash& f) {
  run.IndexSet(k, f.QZ_KEYCOMPSA_SET1, KeyComponentSet(f.KEYCOMPS.v()));
}

// KEYCOMPS := the empty set (k); then KEYCOMPSA(c) := c for each key
// component c as KEYCOMPS holds it after that (k + 1); an element the index
// set does not hold (yet) is skipped.
template <class Flash>
void KeyComponentTexts(AssignmentRun& run, int k, Flash& f) {
  run.Assign(k, f.KEYCOMPS, QZ_SetValue(8));
  for (QZ_StringSetIter c(f.KEYCOMPS.v()); c.More(); c.Next())
    run.Assign(k + 1, f.KEYCOMPSA.FindElement(c.v()), c.v());
}

// The options of a flash whose globals it copies in this order (k to
// k + 7): PROPMODE, FLASHBASIS, RIGOR := "FULL", PROPDAMPING,
// FLASHSMOOTHTOL, LLSTABILITYCHECK, then the key-component texts.
template <class Flash>
void ThreePhaseOptions(AssignmentRun& run, int k, Flash& f) {
  auto& g = f.m_globals;
  run.Assign(k, f.PROPMODE, (*g.GLOBALPROPMODE).v());
  run.Assign(k + 1, f.FLASHBASIS, (*g.GLOBALFLASHBASIS).v());
  run.Assign(k + 2, f.RIGOR, "FULL");
  run.Assign(k + 3, f.PROPDAMPING, (*g.GLOBALPROPDAMPING).v());
  run.Assign(k + 4, f.FLASHSMOOTHTOL, (*g.GLOBALFLASHSMOOTHTOL).v());
  run.Assign(k + 5, f.LLSTABILITYCHECK, (*g.GLOBALLLSTABILITYCHECK).v());
  KeyComponentTexts(run, k + 6, f);
}

inline constexpr double kOne = 1.0;
inline constexpr double kZero = 0.0;

}  // namespace qz::flash
