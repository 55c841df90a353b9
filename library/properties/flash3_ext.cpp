// The dimensions and assignments of the external-variable three-phase
// flash, and its check of the holder's arrays (rows in flash3_ext.h; the
// equations are in flash3_ext_equations.cpp).
#include "base/helpers.h"
#include "properties/flash_assignments.h"
#include "properties/flash_kit.h"
#include "properties/property_types.h"

using qz::FixEachElement;
using qz::flash::kOne;
using qz::flash::kZero;

// KEYCOMPSA over its index set, then the seven own arrays over the
// component list; the holder's arrays are the holder's to bind.
void QZ_PROPS_FLASH3_EXT::Dimensions() {
  KEYCOMPSA.SetDim(QZ_KEYCOMPSA_SET1);
  for (QZ_BASE_S* array :
       {static_cast<QZ_BASE_S*>(&Z), static_cast<QZ_BASE_S*>(&EFF1), static_cast<QZ_BASE_S*>(&EFF2),
        static_cast<QZ_BASE_S*>(&YIN), static_cast<QZ_BASE_S*>(&RESID),
        static_cast<QZ_BASE_S*>(&K1), static_cast<QZ_BASE_S*>(&K2)})
    array->SetDim(ComponentList.Components());
}

void QZ_PROPS_FLASH3_EXT::GlobalDefaults(qz::AssignmentRun& run) {
  qz::flash::ThreePhaseFlashDefaults(run, m_globals);
}
void QZ_PROPS_FLASH3_EXT::IndexSets(qz::AssignmentRun& run) {
  qz::flash::KeyComponentIndexSet(run, 10, *this);
}

// Assignments 11 to 31: nothing for the holder's EFFTYPE and compositions;
// the holder's T and P take the bounds.
void QZ_PROPS_FLASH3_EXT::Assignments(qz::AssignmentRun& run) {
  const YWValue& components = ComponentList.v();
  qz::flash::ThreePhaseOptions(run, 11, *this);
  run.Assign(19, VALIDPHASES, "Vapor-Liquid-Liquid");
  qz::flash::StateBounds(run, 20, *m_externals.T, *m_externals.P, m_globals);
  run.Assign(24, VFR.LOWER(), -1);
  run.Assign(25, VFR.UPPER(), 1001);
  FixEachElement(run, 26, EFF1, components, &kOne);
  FixEachElement(run, 28, EFF2, components, &kOne);
  FixEachElement(run, 30, RESID, components, &kZero);
}

// The holder's X1, X2 and Y hold the element of every component of this
// flash's list.
bool QZ_PROPS_FLASH3_EXT::ReferencesComplete() const {
  const YWValue& components = ComponentList.v();
  return qz::HolderHasEach(*this, "X1", m_externals.X1, components) &&
         qz::HolderHasEach(*this, "X2", m_externals.X2, components) &&
         qz::HolderHasEach(*this, "Y", m_externals.Y, components);
}
