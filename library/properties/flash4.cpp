// The dimensions and assignments of the four-phase polymer flash (rows in
// flash4.h; the equations, its sets and its check of the holder's arrays are
// in flash4_equations.cpp).
#include "base/helpers.h"
#include "properties/flash_assignments.h"
#include "properties/flash_kit.h"
#include "properties/property_types.h"

using qz::FixEachElement;
using qz::flash::kOne;
using qz::flash::kZero;

// KEYCOMPSA over its index set, then the eight own arrays over the
// component list; the holder's arrays are the holder's to bind.
void QZ_PROPS_FLASH4::Dimensions() {
  KEYCOMPSA.SetDim(QZ_KEYCOMPSA_SET1);
  for (QZ_BASE_S* array :
       {static_cast<QZ_BASE_S*>(&Z), static_cast<QZ_BASE_S*>(&EFF1), static_cast<QZ_BASE_S*>(&EFF2),
        static_cast<QZ_BASE_S*>(&YIN), static_cast<QZ_BASE_S*>(&RESID),
        static_cast<QZ_BASE_S*>(&K1), static_cast<QZ_BASE_S*>(&K2), static_cast<QZ_BASE_S*>(&KPC)})
    array->SetDim(ComponentList.Components());
}

// Assignments 1 to 10; MONSET is the empty text set.
void QZ_PROPS_FLASH4::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (GLOBALFLASHBASIS, "Equation"), (GLOBALFLASHSMOOTHTOL, 1e-6),
                   (GLOBALLLSTABILITYCHECK, "On"), (GLOBALPROPDAMPING, "Off"),
                   (GLOBALPROPMODE, "Rigorous"), (MONSET, QZ_StrSetValue(nullptr)), (P_MAX, 500.0),
                   (P_MIN, 1e-5), (T_MAX, 9726.85), (T_MIN, -253.15));
}
void QZ_PROPS_FLASH4::IndexSets(qz::AssignmentRun& run) {
  qz::flash::KeyComponentIndexSet(run, 11, *this);
}

// Assignments 12 to 38. POLYNRTL names the host's list "Polymer"; POLYMER
// and SEGMENTS are the options of the flash's own component list. The
// holder's T and P take the bounds.
void QZ_PROPS_FLASH4::Assignments(qz::AssignmentRun& run) {
  const YWValue& components = ComponentList.v();
  run.Assign(12, POLYNRTL, "Polymer");
  qz::flash::ThreePhaseOptions(run, 13, *this);
  qz::flash::StateBounds(run, 21, *m_externals.T, *m_externals.P, m_globals);
  run.Assign(25, VFR.LOWER(), -1);
  run.Assign(26, VFR.UPPER(), 1001);
  FixEachElement(run, 27, EFF1, components, &kOne);
  FixEachElement(run, 29, EFF2, components, &kOne);
  FixEachElement(run, 31, RESID, components, &kZero);
  run.Assign(33, POLYMER, ComponentList.OptionArray()("POLYMER").v());
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(34, qz::LowerOf(KPC.FindElement(c.v())), 0);
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(35, qz::UpperOf(KPC.FindElement(c.v())), 1e300);
  run.Assign(36, SEGMENTS, ComponentList.OptionArray()("SEGMENTS").v());
  run.Assign(37, TMOMC, 0);
  run.Assign(38, TMOMC.SPEC(), QZ_SPEC_FIXED);
}
