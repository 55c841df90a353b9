// The assignments of the two-phase flash and of its external-variable and
// entropy forms, each in its own numbering, the sums of their phase
// compositions, and the external-variable form's check of its holder's
// arrays (rows in flash_models.h; the equations are in flash2_equations.cpp).
#include "base/helpers.h"
#include "properties/flash_assignments.h"
#include "properties/flash_kit.h"
#include "properties/property_types.h"

namespace qz::flash {
namespace {

// The globals' defaults, the same in every form: assignments 1 to 8.
template <class Links>
void TwoPhaseFlashDefaults(AssignmentRun& run, Links& links) {
  QZ_LINK_DEFAULTS(run, links, (GLOBALFLASHBASIS, "Equation"), (GLOBALFLASHSMOOTHTOL, 1e-6),
                   (GLOBALPROPDAMPING, "Off"), (GLOBALPROPMODE, "Rigorous"), (P_MAX, 500.0),
                   (P_MIN, 1e-5), (T_MAX, 9726.85), (T_MIN, -253.15));
}

// The flash basis, the damping flag and the smoothing tolerance from their
// globals as they stand after the defaults (k to k + 2).
template <class Flash>
void BasisFromGlobals(AssignmentRun& run, int k, Flash& flash) {
  auto& g = flash.m_globals;
  run.Assign(k, flash.FLASHBASIS, (*g.GLOBALFLASHBASIS).v());
  run.Assign(k + 1, flash.PROPDAMPING, (*g.GLOBALPROPDAMPING).v());
  run.Assign(k + 2, flash.FLASHSMOOTHTOL, (*g.GLOBALFLASHSMOOTHTOL).v());
}

}  // namespace
}  // namespace qz::flash

using qz::FixEachElement;
using qz::UniformFractions;
using qz::flash::BasisFromGlobals;
using qz::flash::kOne;
using qz::flash::kZero;
using qz::flash::PolymerDefaults;
using qz::flash::RigorousForPolymer;
using qz::flash::StateBounds;

// --- the two-phase flash -------------------------------------------------------------

void QZ_PROPS_FLASH2::GlobalDefaults(qz::AssignmentRun& run) {
  qz::flash::TwoPhaseFlashDefaults(run, m_globals);
}

void QZ_PROPS_FLASH2::Assignments(qz::AssignmentRun& run) {
  const YWValue& components = ComponentList.v();
  run.Assign(9, PROPMODE, (*m_globals.GLOBALPROPMODE).v());
  run.Assign(10, EFFTYPE, "Vaporization");
  BasisFromGlobals(run, 11, *this);
  StateBounds(run, 14, T, P, m_globals);
  UniformFractions(run, 18, X, components);
  UniformFractions(run, 19, Y, components);
  UniformFractions(run, 20, Z, components);
  run.Assign(21, VFR.LOWER(), -1);
  run.Assign(22, VFR.UPPER(), 2);
  FixEachElement(run, 23, EFF, components, &kOne);
  UniformFractions(run, 25, YIN, components);
  FixEachElement(run, 26, RESID, components, &kZero);
  PolymerDefaults(run, 28, *this);
  run.Assign(30, VALIDPHASES, "Vapor-Liquid");
  RigorousForPolymer(run, 31, *this);
}

double QZ_PROPS_FLASH2::Sigma126621360() { return qz::flash::Sum(&Y, ComponentList.v()); }
double QZ_PROPS_FLASH2::Sigma126623248() { return qz::flash::Sum(&X, ComponentList.v()); }

// --- the external-variable form ------------------------------------------------------

void QZ_PROPS_FLASH2_EXT::GlobalDefaults(qz::AssignmentRun& run) {
  qz::flash::TwoPhaseFlashDefaults(run, m_globals);
}

// Nothing for the holder's EFFTYPE, X and Y; its own Z and YIN keep their
// type's default. The holder's T and P take the bounds.
void QZ_PROPS_FLASH2_EXT::Assignments(qz::AssignmentRun& run) {
  const YWValue& components = ComponentList.v();
  run.Assign(9, PROPMODE, (*m_globals.GLOBALPROPMODE).v());
  BasisFromGlobals(run, 10, *this);
  run.Assign(13, VALIDPHASES, "Vapor-Liquid");
  StateBounds(run, 14, *m_externals.T, *m_externals.P, m_globals);
  run.Assign(18, VFR.LOWER(), -1);
  run.Assign(19, VFR.UPPER(), 2);
  FixEachElement(run, 20, EFF, components, &kOne);
  FixEachElement(run, 22, RESID, components, &kZero);
  PolymerDefaults(run, 24, *this);
  RigorousForPolymer(run, 26, *this);
}
// The holder's X and Y hold the element of every component of this
// flash's list.
bool QZ_PROPS_FLASH2_EXT::ReferencesComplete() const {
  const YWValue& components = ComponentList.v();
  return qz::HolderHasEach(*this, "X", m_externals.X, components) &&
         qz::HolderHasEach(*this, "Y", m_externals.Y, components);
}

double QZ_PROPS_FLASH2_EXT::Sigma127077072() {
  return qz::flash::Sum(qz::Linked(m_externals.Y), ComponentList.v());
}
double QZ_PROPS_FLASH2_EXT::Sigma127077584() {
  return qz::flash::Sum(qz::Linked(m_externals.X), ComponentList.v());
}

// --- the entropy form ------------------------------------------------------------------

void QZ_PROPS_FLASH2_ENTR::GlobalDefaults(qz::AssignmentRun& run) {
  qz::flash::TwoPhaseFlashDefaults(run, m_globals);
}

// VALIDPHASES comes right after FLASHSMOOTHTOL; YIN is fixed, with no value.
void QZ_PROPS_FLASH2_ENTR::Assignments(qz::AssignmentRun& run) {
  const YWValue& components = ComponentList.v();
  run.Assign(9, PROPMODE, (*m_globals.GLOBALPROPMODE).v());
  run.Assign(10, EFFTYPE, "Vaporization");
  BasisFromGlobals(run, 11, *this);
  run.Assign(14, VALIDPHASES, "Vapor-Liquid");
  StateBounds(run, 15, T, P, m_globals);
  UniformFractions(run, 19, X, components);
  UniformFractions(run, 20, Y, components);
  UniformFractions(run, 21, Z, components);
  run.Assign(22, VFR.LOWER(), -1);
  run.Assign(23, VFR.UPPER(), 2);
  FixEachElement(run, 24, EFF, components, &kOne);
  FixEachElement(run, 26, YIN, components);
  FixEachElement(run, 27, RESID, components, &kZero);
  PolymerDefaults(run, 29, *this);
  RigorousForPolymer(run, 31, *this);
}

double QZ_PROPS_FLASH2_ENTR::Sigma127105616() { return qz::flash::Sum(&Y, ComponentList.v()); }
double QZ_PROPS_FLASH2_ENTR::Sigma127105648() { return qz::flash::Sum(&X, ComponentList.v()); }
