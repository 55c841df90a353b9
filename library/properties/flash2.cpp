// The assignments of the two-phase flash and of its external-variable and
// entropy forms, each in its own numbering, the sums of their phase
// compositions, and the external-variable form's check of its holder's
// arrays (rows in flash_models.h; the equations are in flash2_equations.cpp).
#include "frame/helpers.h"
#include "properties/property_types.h"
#include "properties/flash_kit.h"

namespace qz::flash {
namespace {

// The globals' defaults, the same in every form: assignments 1 to 8.
template <class Links>
void TwoPhaseFlashDefaults(AssignmentRun& run, Links& links) {
  QZ_LINK_DEFAULTS(run, links,
                   (GLOBALFLASHBASIS, "Equation"),
                   (GLOBALFLASHSMOOTHTOL, 1e-6),
                   (GLOBALPROPDAMPING, "Off"),
                   (GLOBALPROPMODE, "Rigorous"),
                   (P_MAX, 500.0),
                   (P_MIN, 1e-5),
                   (T_MAX, 9726.85),
                   (T_MIN, -253.15));
}

// Element c of `array` := value, for each component c, all under number k.
template <class Array, class V>
void EachElement(AssignmentRun& run, int k, Array& array, const YWValue& components, V value) {
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(k, array.FindElement(c.v()), value);
}

// The specification of element c of `array` := Fixed, for each component c.
template <class Array>
void FixEachElement(AssignmentRun& run, int k, Array& array, const YWValue& components) {
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(k, SpecOf(array.FindElement(c.v())), QZ_SPEC_FIXED);
}

// Element c of `array` := 1/n, n the number of components read again for
// each element.
template <class Array>
void UniformFractions(AssignmentRun& run, int k, Array& array, const YWValue& components) {
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(k, array.FindElement(c.v()), 1.0 / SetElementCount(components));
}

// "Rigorous" when the polymer option, as the host holds it now, is "Yes".
template <class Flash>
void RigorousForPolymer(AssignmentRun& run, int k, Flash& flash) {
  if (SameText("Yes", flash.POLYMERPROP.v())) run.Assign(k, flash.PROPMODE, "Rigorous");
}

}  // namespace
}  // namespace qz::flash

using qz::flash::EachElement;
using qz::flash::FixEachElement;
using qz::flash::RigorousForPolymer;
using qz::flash::UniformFractions;

// --- the two-phase flash -------------------------------------------------------------

void QZ_PROPS_FLASH2::GlobalDefaults(qz::AssignmentRun& run) {
  qz::flash::TwoPhaseFlashDefaults(run, m_globals);
}

void QZ_PROPS_FLASH2::Assignments(qz::AssignmentRun& run) {
  const YWValue& components = ComponentList.v();
  run.Assign(9, PROPMODE, (*m_globals.GLOBALPROPMODE).v());
  run.Assign(10, EFFTYPE, "Vaporization");
  run.Assign(11, FLASHBASIS, (*m_globals.GLOBALFLASHBASIS).v());
  run.Assign(12, PROPDAMPING, (*m_globals.GLOBALPROPDAMPING).v());
  run.Assign(13, FLASHSMOOTHTOL, (*m_globals.GLOBALFLASHSMOOTHTOL).v());
  run.Assign(14, T.LOWER(), (*m_globals.T_MIN).v());
  run.Assign(15, T.UPPER(), (*m_globals.T_MAX).v());
  run.Assign(16, P.LOWER(), (*m_globals.P_MIN).v());
  run.Assign(17, P.UPPER(), (*m_globals.P_MAX).v());
  UniformFractions(run, 18, X, components);
  UniformFractions(run, 19, Y, components);
  UniformFractions(run, 20, Z, components);
  run.Assign(21, VFR.LOWER(), -1);
  run.Assign(22, VFR.UPPER(), 2);
  FixEachElement(run, 23, EFF, components);
  EachElement(run, 24, EFF, components, 1.0);
  UniformFractions(run, 25, YIN, components);
  FixEachElement(run, 26, RESID, components);
  EachElement(run, 27, RESID, components, 0.0);
  run.Assign(28, POLYMERPROP, "No");
  run.Assign(29, SEGMENTS, ComponentList.OptionArray()("SEGMENTS").v());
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
  run.Assign(10, FLASHBASIS, (*m_globals.GLOBALFLASHBASIS).v());
  run.Assign(11, PROPDAMPING, (*m_globals.GLOBALPROPDAMPING).v());
  run.Assign(12, FLASHSMOOTHTOL, (*m_globals.GLOBALFLASHSMOOTHTOL).v());
  run.Assign(13, VALIDPHASES, "Vapor-Liquid");
  run.Assign(14, (*m_externals.T).LOWER(), (*m_globals.T_MIN).v());
  run.Assign(15, (*m_externals.T).UPPER(), (*m_globals.T_MAX).v());
  run.Assign(16, (*m_externals.P).LOWER(), (*m_globals.P_MIN).v());
  run.Assign(17, (*m_externals.P).UPPER(), (*m_globals.P_MAX).v());
  run.Assign(18, VFR.LOWER(), -1);
  run.Assign(19, VFR.UPPER(), 2);
  FixEachElement(run, 20, EFF, components);
  EachElement(run, 21, EFF, components, 1.0);
  FixEachElement(run, 22, RESID, components);
  EachElement(run, 23, RESID, components, 0.0);
  run.Assign(24, POLYMERPROP, "No");
  run.Assign(25, SEGMENTS, ComponentList.OptionArray()("SEGMENTS").v());
  RigorousForPolymer(run, 26, *this);
}

// The holder's X and Y hold the element of every component of this
// flash's list.
bool QZ_PROPS_FLASH2_EXT::ReferencesComplete() const {
  const YWValue& components = ComponentList.v();
  return qz::flash::HolderHasEach(*this, "X", m_externals.X, components) &&
         qz::flash::HolderHasEach(*this, "Y", m_externals.Y, components);
}

double QZ_PROPS_FLASH2_EXT::Sigma127077072() {
  return qz::flash::Sum(qz::flash::Linked(m_externals.Y), ComponentList.v());
}
double QZ_PROPS_FLASH2_EXT::Sigma127077584() {
  return qz::flash::Sum(qz::flash::Linked(m_externals.X), ComponentList.v());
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
  run.Assign(11, FLASHBASIS, (*m_globals.GLOBALFLASHBASIS).v());
  run.Assign(12, PROPDAMPING, (*m_globals.GLOBALPROPDAMPING).v());
  run.Assign(13, FLASHSMOOTHTOL, (*m_globals.GLOBALFLASHSMOOTHTOL).v());
  run.Assign(14, VALIDPHASES, "Vapor-Liquid");
  run.Assign(15, T.LOWER(), (*m_globals.T_MIN).v());
  run.Assign(16, T.UPPER(), (*m_globals.T_MAX).v());
  run.Assign(17, P.LOWER(), (*m_globals.P_MIN).v());
  run.Assign(18, P.UPPER(), (*m_globals.P_MAX).v());
  UniformFractions(run, 19, X, components);
  UniformFractions(run, 20, Y, components);
  UniformFractions(run, 21, Z, components);
  run.Assign(22, VFR.LOWER(), -1);
  run.Assign(23, VFR.UPPER(), 2);
  FixEachElement(run, 24, EFF, components);
  EachElement(run, 25, EFF, components, 1.0);
  FixEachElement(run, 26, YIN, components);
  FixEachElement(run, 27, RESID, components);
  EachElement(run, 28, RESID, components, 0.0);
  run.Assign(29, POLYMERPROP, "No");
  run.Assign(30, SEGMENTS, ComponentList.OptionArray()("SEGMENTS").v());
  RigorousForPolymer(run, 31, *this);
}

double QZ_PROPS_FLASH2_ENTR::Sigma127105616() { return qz::flash::Sum(&Y, ComponentList.v()); }
double QZ_PROPS_FLASH2_ENTR::Sigma127105648() { return qz::flash::Sum(&X, ComponentList.v()); }
