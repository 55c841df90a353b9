// The dimensions and assignments of the three-phase flash and its entropy
// form (the same rows, the same numbers) and the sums of their phase
// compositions (rows in flash3.h; the equations are in
// flash3_equations.cpp).
#include "base/helpers.h"
#include "properties/flash_assignments.h"
#include "properties/flash_kit.h"
#include "properties/property_types.h"

namespace qz::flash {
namespace {

// KEYCOMPSA over its index set, the ten component arrays over the
// component list, read afresh for each, SFLOWC over SEGMENTS.
template <class Flash>
void BindThreePhaseFlash(Flash& f) {
  f.KEYCOMPSA.SetDim(f.QZ_KEYCOMPSA_SET1);
  for (QZ_BASE_S* array : {static_cast<QZ_BASE_S*>(&f.X1), static_cast<QZ_BASE_S*>(&f.X2),
                           static_cast<QZ_BASE_S*>(&f.Y), static_cast<QZ_BASE_S*>(&f.Z),
                           static_cast<QZ_BASE_S*>(&f.EFF1), static_cast<QZ_BASE_S*>(&f.EFF2),
                           static_cast<QZ_BASE_S*>(&f.YIN), static_cast<QZ_BASE_S*>(&f.RESID),
                           static_cast<QZ_BASE_S*>(&f.K1), static_cast<QZ_BASE_S*>(&f.K2)})
    array->SetDim(f.ComponentList.Components());
  f.SFLOWC.SetDim(f.SEGMENTS);
}

// Assignments 11 to 38. KEYCOMPSA(k) receives the text k for each key
// component as KEYCOMPS holds it after 18; an element the index set does not
// hold (yet) is skipped.
template <class Flash>
void ThreePhaseFlashAssignments(AssignmentRun& run, Flash& f) {
  auto& g = f.m_globals;
  const YWValue& components = f.ComponentList.v();
  run.Assign(11, f.PROPMODE, (*g.GLOBALPROPMODE).v());
  run.Assign(12, f.EFFTYPE, "Vaporization");
  run.Assign(13, f.FLASHBASIS, (*g.GLOBALFLASHBASIS).v());
  run.Assign(14, f.RIGOR, "FULL");
  run.Assign(15, f.PROPDAMPING, (*g.GLOBALPROPDAMPING).v());
  run.Assign(16, f.FLASHSMOOTHTOL, (*g.GLOBALFLASHSMOOTHTOL).v());
  run.Assign(17, f.LLSTABILITYCHECK, (*g.GLOBALLLSTABILITYCHECK).v());
  KeyComponentTexts(run, 18, f);
  run.Assign(20, f.VALIDPHASES, "Vapor-Liquid-Liquid");
  run.Assign(21, f.T.LOWER(), (*g.T_MIN).v());
  run.Assign(22, f.T.UPPER(), (*g.T_MAX).v());
  run.Assign(23, f.P.LOWER(), (*g.P_MIN).v());
  run.Assign(24, f.P.UPPER(), (*g.P_MAX).v());
  UniformFractions(run, 25, f.X1, components);
  UniformFractions(run, 26, f.X2, components);
  UniformFractions(run, 27, f.Y, components);
  UniformFractions(run, 28, f.Z, components);
  run.Assign(29, f.VFR.LOWER(), -1);
  run.Assign(30, f.VFR.UPPER(), 1001);
  FixEachElement(run, 31, f.EFF1, components, &kOne);
  FixEachElement(run, 33, f.EFF2, components, &kOne);
  FixEachElement(run, 35, f.RESID, components, &kZero);
  run.Assign(37, f.POLYMERPROP, "No");
  if (SameText("Yes", f.POLYMERPROP.v())) run.Assign(38, f.PROPMODE, "Rigorous");
}

}  // namespace
}  // namespace qz::flash

// --- the three-phase flash -------------------------------------------------------------

void QZ_PROPS_FLASH3::Dimensions() { qz::flash::BindThreePhaseFlash(*this); }
void QZ_PROPS_FLASH3::GlobalDefaults(qz::AssignmentRun& run) {
  qz::flash::ThreePhaseFlashDefaults(run, m_globals);
}
void QZ_PROPS_FLASH3::IndexSets(qz::AssignmentRun& run) {
  qz::flash::KeyComponentIndexSet(run, 10, *this);
}
void QZ_PROPS_FLASH3::Assignments(qz::AssignmentRun& run) {
  qz::flash::ThreePhaseFlashAssignments(run, *this);
}

double QZ_PROPS_FLASH3::Sigma126598192() { return qz::flash::Sum(&X1, ComponentList.v()); }
double QZ_PROPS_FLASH3::Sigma127139248() { return qz::flash::Sum(&Y, ComponentList.v()); }
double QZ_PROPS_FLASH3::Sigma127210008() { return qz::flash::Sum(&Y, ComponentList.v()); }
double QZ_PROPS_FLASH3::Sigma127210520() { return qz::flash::Sum(&X2, ComponentList.v()); }

// --- the entropy form ------------------------------------------------------------------

void QZ_PROPS_FLASH3_ENTR::Dimensions() { qz::flash::BindThreePhaseFlash(*this); }
void QZ_PROPS_FLASH3_ENTR::GlobalDefaults(qz::AssignmentRun& run) {
  qz::flash::ThreePhaseFlashDefaults(run, m_globals);
}
void QZ_PROPS_FLASH3_ENTR::IndexSets(qz::AssignmentRun& run) {
  qz::flash::KeyComponentIndexSet(run, 10, *this);
}
void QZ_PROPS_FLASH3_ENTR::Assignments(qz::AssignmentRun& run) {
  qz::flash::ThreePhaseFlashAssignments(run, *this);
}

double QZ_PROPS_FLASH3_ENTR::Sigma127352832() { return qz::flash::Sum(&Y, ComponentList.v()); }
double QZ_PROPS_FLASH3_ENTR::Sigma127353024() { return qz::flash::Sum(&Y, ComponentList.v()); }
double QZ_PROPS_FLASH3_ENTR::Sigma127353280() { return qz::flash::Sum(&X2, ComponentList.v()); }
double QZ_PROPS_FLASH3_ENTR::Sigma127353472() { return qz::flash::Sum(&X1, ComponentList.v()); }
