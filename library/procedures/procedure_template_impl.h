// Member definitions of the procedure adapter. Included only by the
// translation units that instantiate the adapters (declarations_*.cpp).
#pragma once

#include "procedures/procedure_template.h"

#define QZ_PROC_TEMPLATE \
  template <class Proc, int nIn, int nOut, int nDimSlots, class Base, int Compat>
#define QZ_PROC_ADAPTER QZ_ProcedureTemplate<Proc, nIn, nOut, nDimSlots, Base, Compat>

QZ_PROC_TEMPLATE
QZ_PROC_ADAPTER::QZ_ProcedureTemplate() { this->m_bHostFlag = false; }

QZ_PROC_TEMPLATE
QZ_PROC_ADAPTER::~QZ_ProcedureTemplate() {
  delete[] pSavedOutputs;
  if (pRowIndices != nullptr) delete[] pRowIndices;
  if (pColIndices != nullptr) delete[] pColIndices;
}

// The call sequence (packing, the routine's call, the check of its failure
// flag) is not part of the adapter yet: every request fails with a negative
// status, so that no caller takes it for a call made or one rightly skipped.
QZ_PROC_TEMPLATE
int QZ_PROC_ADAPTER::CallFn(QZ_ProcedureType::CallType, bool) { return -1; }

QZ_PROC_TEMPLATE
const qz::ProcedureShape& QZ_PROC_ADAPTER::Shape() {
  static constexpr qz::ProcedureShape shape{
      nIn, nOut, nDimSlots, Compat, &Proc::Type, &Proc::Dimensions, &Proc::IsVariableInput};
  return shape;
}

QZ_PROC_TEMPLATE
qz::ProcedureView QZ_PROC_ADAPTER::View() {
  return qz::ProcedureView{Shape(),
                           *this,
                           Proc::AlwaysCall(),
                           Proc::ReturnsDerivatives(),
                           P()->PresetOutputs(),
                           Proc::PostsetInputs(),
                           nCurElements,
                           nDimsPending,
                           iDimCursor,
                           iFirstOutputDim,
                           nDimSizes,
                           iArg,
                           iNextOffset,
                           iOffsets,
                           pSavedOutputs,
                           bFirstPass,
                           bByRef,
                           constArgs,
                           pRowIndices,
                           pColIndices,
                           bDerivsStale};
}

#undef QZ_PROC_TEMPLATE
#undef QZ_PROC_ADAPTER
