// The bindings and assignments of the free-water flash and of its
// external-variable and entropy forms, the sums of their phase
// compositions, and the external-variable form's check of its holder's
// arrays (rows in flash2w.h).
#include "base/helpers.h"
#include "frame/container_ops.h"
#include "properties/flash_assignments.h"
#include "properties/flash_kit.h"
#include "properties/property_types.h"

namespace qz::flash {
namespace {

// The own arrays over the component list, in binding order; the forms
// that own the compositions bind them first, and SFLOWC follows SEGMENTS.
template <class Flash>
void BindFreeWaterFlash(Flash& flash) {
  QZ_STRINGSET& components = flash.ComponentList.Components();
  if constexpr (!qz::detail::OwnsExternals<Flash>::value) {
    (*flash.X1).SetDim(components);
    (*flash.X2).SetDim(components);
    (*flash.Y).SetDim(components);
  }
  (*flash.Z).SetDim(components);
  (*flash.EFF1).SetDim(components);
  (*flash.YIN).SetDim(components);
  (*flash.RESID).SetDim(components);
  (*flash.K1).SetDim(components);
  if constexpr (!qz::detail::OwnsExternals<Flash>::value) (*flash.SFLOWC).SetDim(flash.SEGMENTS);
}

// The globals' defaults, the same in every form: assignments 1 to 10.
template <class Links>
void FreeWaterDefaults(AssignmentRun& run, Links& links) {
  QZ_LINK_DEFAULTS(run, links, (GLOBALFLASHBASIS, "Equation"), (GLOBALFLASHSMOOTHTOL, 1e-6),
                   (GLOBALPROPDAMPING, "Off"), (GLOBALPROPMODE, "Rigorous"), (MWW, 18.01528),
                   (P_MAX, 500.0), (P_MIN, 1e-5), (T_MAX, 9726.85), (T_MIN, -253.15),
                   (WATERID, "Water"));
}

// The flash basis, RIGOR, the damping flag and the smoothing tolerance
// (k to k + 3), the options from their globals as they stand.
template <class Flash>
void OptionsFromGlobals(AssignmentRun& run, int k, Flash& flash) {
  auto& g = flash.m_globals;
  run.Assign(k, flash.FLASHBASIS, (*g.GLOBALFLASHBASIS).v());
  run.Assign(k + 1, flash.RIGOR, "DECANT");
  run.Assign(k + 2, flash.PROPDAMPING, (*g.GLOBALPROPDAMPING).v());
  run.Assign(k + 3, flash.FLASHSMOOTHTOL, (*g.GLOBALFLASHSMOOTHTOL).v());
}

// VFR's bounds, the integers -1 and 1001 (k, k + 1); MWL2 from MWW (k + 2);
// EFF1 fixed at 1 (k + 3, k + 4); EFF2 fixed at 1 (k + 5, k + 6); RESID
// fixed at 0 (k + 7, k + 8).
template <class Flash>
void FreeWaterVariables(AssignmentRun& run, int k, Flash& flash, const YWValue& components) {
  run.Assign(k, flash.VFR.LOWER(), -1);
  run.Assign(k + 1, flash.VFR.UPPER(), 1001);
  run.Assign(k + 2, flash.MWL2, (*flash.m_globals.MWW).v());
  FixEachElement(run, k + 3, flash.EFF1, components, &kOne);
  run.Assign(k + 5, SpecOf(&flash.EFF2), QZ_SPEC_FIXED);
  run.Assign(k + 6, flash.EFF2, 1.0);
  FixEachElement(run, k + 7, flash.RESID, components, &kZero);
}

// The one table of the free-water flash and its entropy form (35 rows).
template <class Flash>
void FreeWaterAssignments(AssignmentRun& run, Flash& flash) {
  const YWValue& components = flash.ComponentList.v();
  run.Assign(11, flash.PROPMODE, (*flash.m_globals.GLOBALPROPMODE).v());
  run.Assign(12, flash.EFFTYPE, "Vaporization");
  OptionsFromGlobals(run, 13, flash);
  StateBounds(run, 17, flash.T, flash.P, flash.m_globals);
  UniformFractions(run, 21, flash.X1, components);
  UniformFractions(run, 22, flash.X2, components);
  UniformFractions(run, 23, flash.Y, components);
  UniformFractions(run, 24, flash.Z, components);
  FreeWaterVariables(run, 25, flash, components);
  run.Assign(34, flash.POLYMERPROP, "No");
  RigorousForPolymer(run, 35, flash);
}

}  // namespace
}  // namespace qz::flash

using qz::Linked;
using qz::flash::Sum;

// --- the free-water flash ----------------------------------------------------------------

void QZ_PROPS_FLASH2W::Dimensions() { qz::flash::BindFreeWaterFlash(*this); }
void QZ_PROPS_FLASH2W::GlobalDefaults(qz::AssignmentRun& run) {
  qz::flash::FreeWaterDefaults(run, m_globals);
}
void QZ_PROPS_FLASH2W::Assignments(qz::AssignmentRun& run) {
  qz::flash::FreeWaterAssignments(run, *this);
}

double QZ_PROPS_FLASH2W::Sigma127644112() { return Sum(&Y, ComponentList.v()); }
double QZ_PROPS_FLASH2W::Sigma127644240() { return Sum(&X1, ComponentList.v()); }
double QZ_PROPS_FLASH2W::Sigma127644816() { return Sum(&Y, ComponentList.v()); }
double QZ_PROPS_FLASH2W::Sigma127645392() { return Sum(&X2, ComponentList.v()); }

// --- the external-variable form ------------------------------------------------------------

void QZ_PROPS_FLASH2W_EXT::Dimensions() { qz::flash::BindFreeWaterFlash(*this); }
void QZ_PROPS_FLASH2W_EXT::GlobalDefaults(qz::AssignmentRun& run) {
  qz::flash::FreeWaterDefaults(run, m_globals);
}

// Nothing for the holder's EFFTYPE and compositions; its own Z and YIN keep
// their type's default. The holder's T and P take the bounds.
void QZ_PROPS_FLASH2W_EXT::Assignments(qz::AssignmentRun& run) {
  run.Assign(11, PROPMODE, (*m_globals.GLOBALPROPMODE).v());
  qz::flash::OptionsFromGlobals(run, 12, *this);
  qz::flash::StateBounds(run, 16, *m_externals.T, *m_externals.P, m_globals);
  qz::flash::FreeWaterVariables(run, 20, *this, ComponentList.v());
}

// The holder's X1, X2 and Y hold the element of every component of this
// flash's list.
bool QZ_PROPS_FLASH2W_EXT::ReferencesComplete() const {
  const YWValue& components = ComponentList.v();
  return qz::HolderHasEach(*this, "X1", m_externals.X1, components) &&
         qz::HolderHasEach(*this, "X2", m_externals.X2, components) &&
         qz::HolderHasEach(*this, "Y", m_externals.Y, components);
}

double QZ_PROPS_FLASH2W_EXT::Sigma127617488() {
  return Sum(Linked(m_externals.Y), ComponentList.v());
}
double QZ_PROPS_FLASH2W_EXT::Sigma127618608() {
  return Sum(Linked(m_externals.X1), ComponentList.v());
}
double QZ_PROPS_FLASH2W_EXT::Sigma127618800() {
  return Sum(Linked(m_externals.X2), ComponentList.v());
}
double QZ_PROPS_FLASH2W_EXT::Sigma127619120() {
  return Sum(Linked(m_externals.Y), ComponentList.v());
}

// --- the entropy form ----------------------------------------------------------------------

void QZ_PROPS_FLASH2W_ENTR::Dimensions() { qz::flash::BindFreeWaterFlash(*this); }
void QZ_PROPS_FLASH2W_ENTR::GlobalDefaults(qz::AssignmentRun& run) {
  qz::flash::FreeWaterDefaults(run, m_globals);
}
void QZ_PROPS_FLASH2W_ENTR::Assignments(qz::AssignmentRun& run) {
  qz::flash::FreeWaterAssignments(run, *this);
}

double QZ_PROPS_FLASH2W_ENTR::Sigma127844392() { return Sum(&Y, ComponentList.v()); }
double QZ_PROPS_FLASH2W_ENTR::Sigma127845672() { return Sum(&Y, ComponentList.v()); }
double QZ_PROPS_FLASH2W_ENTR::Sigma127845768() { return Sum(&X1, ComponentList.v()); }
double QZ_PROPS_FLASH2W_ENTR::Sigma127846056() { return Sum(&X2, ComponentList.v()); }
