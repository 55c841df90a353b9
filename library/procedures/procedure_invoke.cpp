// The call of every procedure adapter's routine and the residuals of its
// outputs.
//
// A request first decides whether the routine must run: a pre-call runs
// unless one was the last call, a post-call unless one was, or no call was
// made yet; a residual or Jacobian request (made one with derivatives when
// the routine returns them) runs when the last call was of another type,
// the declaration asks to be called always, it has no inputs, a packed
// input changed, or the last request failed. The inputs are packed in any
// case, so the buffer always holds the current ones.
//
// A call presets the outputs where the declaration asks for it, has the
// host make the routine ready (library, level, entry, component list),
// calls it with the argument list of its level inside the component list's
// properties-call bracket, and has the host judge the failure flag. After a
// residual-type call that the host accepted, inputs the routine changed are
// written back (where the declaration asks for it) and returned derivatives
// negated.
//
// Before anything reaches the routine the adapter checks what the routine
// will be given: a complete binding whose host blocks are still those its
// packing plan was made for, the output counts of the host and of the
// binding, the derivative block and its count. An adapter that fails these
// is broken for good.

#include "procedures/procedure_invoke.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "zebexp/procedures.h"
#include "zebexp/routines.h"
#include "zebexp/values.h"
#include "zebexp/vars.h"

namespace qz::proc {
namespace {

using CallType = QZ_ProcedureType::CallType;

int Broken(const ProcedureView& v, const char* why) {
  v.base.MarkBroken(why);
  return QZ_ProcedureType::kNotCallable;
}

// Whether the adapter may be called at all: bound completely, with the
// host's blocks still those its packing plan was made for.
int Callable(const ProcedureView& v) {
  QZ_ProcedureType& b = v.base;
  if (!PlanHolds(v, "routine called before both argument passes ended"))
    return QZ_ProcedureType::kNotCallable;
  if (b.m_nOutputValues != b.m_nBoundOutputs)
    return Broken(v, "host output count differs from the bound outputs");
  return 0;
}

// Whether the derivative block fits what the routine of this call writes:
// the fourteen-argument list describes it as outputs x input values, the
// sixteen-argument list by its count, which must then be that product.
int DerivativesFit(const ProcedureView& v, CallType t) {
  QZ_ProcedureType& b = v.base;
  const std::uint64_t full = Product(b.m_nBoundOutputs, b.m_nInputValues);
  if (b.m_nDerivatives < 0 || (b.m_nDerivatives > 0 && b.m_pDerivatives == nullptr))
    return Broken(v, "derivative count without a derivative block");
  if (v.shape.compat == 4) {
    if (b.m_nDerivatives != 0 && static_cast<std::uint64_t>(b.m_nDerivatives) != full)
      return Broken(v, "derivative count other than outputs x input values");
  } else if (t == QZ_ProcedureType::CallTypeWithDerivatives &&
             static_cast<std::uint64_t>(b.m_nDerivatives) != full) {
    return Broken(v, "derivative block other than outputs x input values");
  }
  return 0;
}

// The call type the routine gets, or CallTypeNone when a pre-call or
// post-call is not due. Sets the call-needed flag for the packing that
// follows.
CallType Decide(const ProcedureView& v, CallType type) {
  QZ_ProcedureType& b = v.base;
  const bool failed = b.LastCallFailed();
  switch (type) {
    case QZ_ProcedureType::CallTypePrecall:
      if (b.LastCall(QZ_ProcedureType::CallTypePrecall) && !failed)
        return QZ_ProcedureType::CallTypeNone;
      if (b.m_pDerivatives != nullptr)
        for (int i = 0; i < b.m_nDerivatives; ++i) b.m_pDerivatives[i] = 0.0;
      b.m_bCallNeeded = true;
      return type;
    case QZ_ProcedureType::CallTypePostcall:
      if (b.LastCall(QZ_ProcedureType::CallTypeNone) ||
          (b.LastCall(QZ_ProcedureType::CallTypePostcall) && !failed))
        return QZ_ProcedureType::CallTypeNone;
      b.m_bCallNeeded = true;
      return type;
    default: {
      // Residuals, Jacobian, with derivatives.
      const CallType t = type == QZ_ProcedureType::CallTypeWithDerivatives || v.returnsDerivatives
                             ? QZ_ProcedureType::CallTypeWithDerivatives
                             : QZ_ProcedureType::CallTypeResiduals;
      b.m_bCallNeeded = failed || !b.LastCall(t) || v.alwaysCall || v.shape.nIn == 0;
      return t;
    }
  }
}

// Calls the routine with the list of its level. The failure flag stays 1
// when there is no routine to call or no index lists for it.
void CallRoutine(const ProcedureView& v, int& typeCopy, int& realCount, int& failure) {
  QZ_ProcedureType& b = v.base;
  int* inputDims = v.nDimSizes;
  int* outputDims = v.nDimSizes + v.iFirstOutputDim;
  int* inputOffsets = v.iOffsets;
  int* outputOffsets = v.iOffsets + v.shape.nIn;
  if (v.shape.compat == 4) {
    if (!BuildIndexLists(v)) return;
    zebexp::Routine16 routine = b.GetProcedure13Address(b.m_pRoutine);
    if (routine == nullptr) return;
    int scratch = 0;
    routine(&typeCopy, b.m_pArgBuffer, inputDims, b.m_pArgBuffer, outputDims, inputOffsets,
            outputOffsets, &b.m_hostInteger, b.m_pHostReals, &realCount, &b.m_nDerivatives,
            v.pRowIndices, v.pColIndices, &scratch, b.m_pDerivatives, &failure);
  } else {
    zebexp::Routine14 routine = b.GetProcedureAddress(b.m_pRoutine);
    if (routine == nullptr) return;
    routine(b.m_pArgBuffer, inputDims, b.m_pArgBuffer, outputDims, inputOffsets, outputOffsets,
            &failure, &b.m_hostInteger, b.m_pHostReals, &realCount, b.m_pDerivatives,
            &b.m_nBoundOutputs, &b.m_nInputValues, &typeCopy);
  }
}

}  // namespace

bool BuildIndexLists(const ProcedureView& v) {
  QZ_ProcedureType& b = v.base;
  if (v.pRowIndices != nullptr || b.m_nDerivatives == 0) return true;
  const int outputs = b.m_nBoundOutputs;
  const int inputs = b.m_nInputValues;
  if (b.m_nDerivatives < 0 || outputs < 0 || inputs < 0 ||
      static_cast<std::uint64_t>(b.m_nDerivatives) != Product(outputs, inputs)) {
    Broken(v, "derivative count other than outputs x input values");
    return false;
  }
  const std::size_t count = static_cast<std::size_t>(b.m_nDerivatives);
  if (count > QZ_ProcedureType::kMaxBlockBytes / sizeof(int)) {
    Broken(v, "derivative index lists beyond the host's range");
    return false;
  }
  int* rows = new (std::nothrow) int[count];
  int* cols = rows != nullptr ? new (std::nothrow) int[count] : nullptr;
  if (cols == nullptr) {
    delete[] rows;  // no memory now: the next call tries again
    return false;
  }
  std::size_t i = 0;
  for (int j = 0; j < outputs; ++j) {
    for (int k = 0; k < inputs; ++k, ++i) {
      rows[i] = j + 1;
      cols[i] = k + 1;
    }
  }
  v.pRowIndices = rows;
  v.pColIndices = cols;
  return true;
}

int CallFn(const ProcedureView& v, CallType type, bool flag, NegateFn negateDerivatives) {
  QZ_ProcedureType& b = v.base;
  if (type < QZ_ProcedureType::CallTypeResiduals ||
      type > QZ_ProcedureType::CallTypeWithDerivatives)
    return QZ_ProcedureType::kNotCallable;  // no such request
  if (const int status = Callable(v); status < 0) return status;
  const CallType t = Decide(v, type);
  if (t == QZ_ProcedureType::CallTypeNone) return 0;  // a pre- or post-call not due

  RunPackingPlan(v);
  if (!b.m_bCallNeeded) return 0;

  v.bDerivsStale = true;
  if (v.presetOutputs) {
    PackOutputVars(v);
    if (b.IsBroken()) return QZ_ProcedureType::kNotCallable;
  }
  if (const int status = DerivativesFit(v, t); status < 0) return status;

  int failure = 1;
  int typeCopy = t;
  int realCount = b.m_nHostReals;
  const int ready = b.EnsureCompatibleDLLLoaded(v.shape.compat);
  if (ready < 0) return ready;

  if (QZ_COMPONENTLISTNAME* list = b.ComponentListName()) list->BeginPropertiesCall();
  CallRoutine(v, typeCopy, realCount, failure);
  if (QZ_COMPONENTLISTNAME* list = b.ComponentListName()) list->EndPropertiesCall();

  const int result = b.CheckIFailAndOutputs(failure, t, flag);
  if (result < 0) return result;
  if (!b.LastCall(QZ_ProcedureType::CallTypeResiduals) &&
      !b.LastCall(QZ_ProcedureType::CallTypeWithDerivatives))
    return result;
  if (v.postsetInputs) UnpackInputVars(v);
  if (b.LastCall(QZ_ProcedureType::CallTypeWithDerivatives)) negateDerivatives(b);
  return result;
}

int Residuals(const ProcedureView& v, double* values, int& position, NegateFn negateDerivatives) {
  QZ_ProcedureType& b = v.base;
  const int status = CallFn(v, QZ_ProcedureType::CallTypeResiduals, true, negateDerivatives);
  const int count = b.m_nOutputValues > 0 ? b.m_nOutputValues : 0;
  if (status < 0) {
    position += count;
    return status;
  }
  // CallFn found the host's blocks as the plan has them, and the host's
  // output count the plan's.
  if (values == nullptr) {
    position += count;
    return Broken(v, "residuals asked into no array");
  }
  const unsigned char* slot = v.plan->outputAt;
  QZ_VarParam* const* vars = v.plan->outputVars;
  double* to = values + position;
  for (int j = 0; j < count; ++j, slot += 8) {
    double routine = 0.0;
    std::memcpy(&routine, slot, sizeof routine);
    to[j] = vars[j]->CurrentValue().Real() - routine;
  }
  position += count;
  return status;
}

// --- the adapter's members ---------------------------------------------------------

int CallFn(QZ_ProcedureType& a, ViewOf view, CallType type, bool flag, NegateFn negateDerivatives) {
  return CallFn(view(a), type, flag, negateDerivatives);
}

int Residuals(QZ_ProcedureType& a, ViewOf view, double* values, int& position,
              NegateFn negateDerivatives) {
  return Residuals(view(a), values, position, negateDerivatives);
}

void UnpackInputVars(QZ_ProcedureType& a, ViewOf view) { UnpackInputVars(view(a)); }

}  // namespace qz::proc
