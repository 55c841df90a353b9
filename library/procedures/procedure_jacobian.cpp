// The derivative rows of every procedure adapter: the request, the copy of
// kept or returned derivatives into the host's rows, and the finite-
// difference pass (procedure_jacobian.h).
//
// Every walk over the inputs uses cursors of its own, never the adapter's
// walking members (iArg, iDimCursor, m_ppNextVar), which the calls the pass
// makes move. A walk checks what binding recorded before it reads: sizes
// inside the inputs' recorded sizes, variables inside the bound-variable
// table.

#include "procedures/procedure_jacobian.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "base/host_memory.h"
#include "zebexp/procedures.h"
#include "zebexp/values.h"
#include "zebexp/vars.h"

namespace qz::proc {
namespace {

using CallType = QZ_ProcedureType::CallType;

constexpr double kRelativeStep = 1e-6;
// The flags of the value that carries a moved point into a variable bound by
// default assignment (the same as a write-back's).
constexpr unsigned kPerturbationFlags = 0x3e000000u;
// The routines' failure flag for an input outside the range they answer.
constexpr int kInputOutOfRange = 4;

// The rows a request writes: one per output value, each of the solver
// inputs binding counted plus one.
struct Rows {
  int count;
  int solverInputs;
  std::int64_t length;
  std::int64_t total;
};

Rows RowsOf(const QZ_ProcedureType& b) {
  Rows r{};
  r.count = b.m_nOutputValues > 0 ? b.m_nOutputValues : 0;
  r.solverInputs = b.m_nSolverInputs > 0 ? b.m_nSolverInputs : 0;
  r.length = std::int64_t{r.solverInputs} + 1;
  r.total = r.count * r.length;
  return r;
}

// Calls fn(var, column) for every input value in argument order: var is the
// element's bound variable, null for a constant; column its column in the
// derivative blocks. False when what binding recorded does not hold the
// inputs; the walk then stops.
template <class Fn>
bool ForEachInputValue(const ProcedureView& v, Fn&& fn) {
  const QZ_ProcedureType& b = v.base;
  if (!v.binding.bBound || b.m_ppArgVars == nullptr || b.m_nBoundInputs < 0 ||
      b.m_nBoundInputs > b.m_nArgVarRoom || v.iFirstOutputDim < 0 ||
      v.iFirstOutputDim > v.shape.nDimSlots)
    return false;
  QZ_VarParam* const* vars = b.m_ppArgVars;
  const auto bound = static_cast<std::uint64_t>(b.m_nBoundInputs);
  std::uint64_t next = 0;
  int sizes = 0;  // the dimension cursor, over the inputs' sizes only
  int column = 0;
  for (int i = 0; i < v.shape.nIn; ++i) {
    const int dims = v.shape.dimensions(i);
    std::uint64_t count = 1;
    if (dims > 0) {
      if (dims > v.iFirstOutputDim - sizes ||
          !QZ_ProcedureType::ElementCount(dims, v.nDimSizes + sizes, count))
        return false;
      sizes += dims;
    }
    if (!v.bByRef[i]) {
      fn(static_cast<QZ_VarParam*>(nullptr), column++);
      continue;
    }
    if (count > bound - next) return false;
    for (std::uint64_t e = 0; e < count; ++e) {
      QZ_VarParam* var = vars[next++];
      if (var == nullptr) return false;
      fn(var, column++);
    }
  }
  return true;
}

// The rows from `block` (`count` reals, a row of m_nInputValues per output
// element); 0.0 for every entry the block does not hold.
void CopyRows(const ProcedureView& v, const Rows& rows, double* values, int position,
              const double* block, std::int64_t count) {
  const QZ_ProcedureType& b = v.base;
  const std::int64_t columns = b.m_nInputValues;
  for (int r = 0; r < rows.count; ++r) {
    double* row = values + position + r * rows.length;
    row[0] = 1.0;
    std::fill(row + 1, row + rows.length, 0.0);
    if (block == nullptr) continue;
    int c = 0;
    ForEachInputValue(v, [&](QZ_VarParam* var, int column) {
      if (var == nullptr || c >= rows.solverInputs || !b.IsSolverVariable(*var)) return;
      const std::int64_t at = r * columns + column;
      if (column < columns && at < count) row[1 + c] = block[at];
      ++c;
    });
  }
}

// The block finite differences are kept in, allocated from the host at the
// first request of a bound adapter and zeroed; none when the host refuses
// it or the call has no derivative to keep.
void KeepBlock(const ProcedureView& v) {
  QZ_ProcedureType& b = v.base;
  if (b.m_pJacobianBlock != nullptr || !v.binding.bBound || b.IsBroken()) return;
  const std::uint64_t count = Product(b.m_nBoundOutputs, b.m_nInputValues);
  if (count == 0 || count > QZ_ProcedureType::kMaxBlockBytes / sizeof(double)) return;
  auto* block = static_cast<double*>(HostAllocate(count * sizeof(double)));
  if (block == nullptr) return;
  std::fill(block, block + count, 0.0);
  b.m_pJacobianBlock = block;
  b.m_nJacobianBlock = static_cast<int>(count);
}

double OutputAt(const unsigned char* out, int i) {
  double x = 0.0;
  std::memcpy(&x, out + 8 * static_cast<std::int64_t>(i), sizeof x);
  return x;
}

// The finite-difference pass (the head of procedure_jacobian.h). False,
// with nothing changed, when the saved outputs cannot be had; otherwise it
// has written the rows from values[position] on and folded the first
// failure of a moved point's call into status.
bool FiniteDifferences(const ProcedureView& v, const Rows& rows, double* values, int position,
                       int& status, NegateFn negateDerivatives) {
  QZ_ProcedureType& b = v.base;
  if (v.pSavedOutputs == nullptr) {
    v.pSavedOutputs = new (std::nothrow) double[rows.count > 0 ? rows.count : 1];
    if (v.pSavedOutputs == nullptr) return false;
  }
  // CallFn found the host's blocks as the packing plan has them.
  unsigned char* out = v.plan->outputAt;
  const std::size_t outBytes = 8 * static_cast<std::size_t>(rows.count);
  double* const saved = v.pSavedOutputs;
  std::memcpy(saved, out, outBytes);

  double* const block = b.m_pJacobianBlock;
  const std::int64_t blockCount = block != nullptr ? b.m_nJacobianBlock : 0;
  const std::int64_t columns = b.m_nInputValues;
  // Column c of every row, and its entries in the kept block.
  auto putColumn = [&](int c, int blockColumn, auto&& entry) {
    for (int r = 0; r < rows.count; ++r) {
      const double d = entry(r);
      values[position + r * rows.length + 1 + c] = d;
      const std::int64_t at = r * columns + blockColumn;
      if (blockColumn >= 0 && blockColumn < columns && at < blockCount) block[at] = d;
    }
  };
  auto zero = [](int) { return 0.0; };
  // Rows of names and switches take 0 in every column (switch_outputs.h);
  // when every row is such, no moved point is called at all.
  const unsigned switches = v.shape.switchOutputs;
  auto isSwitch = [&](int r) { return r < 32 && ((switches >> r) & 1u) != 0; };
  bool allSwitches = rows.count > 0;
  for (int r = 0; r < rows.count && allSwitches; ++r) allSwitches = isSwitch(r);

  // The moved points' calls write no changed inputs back: that would carry
  // a moved point into the model's state and into the later columns.
  ProcedureView quiet = v;
  quiet.postsetInputs = false;
  QZ_Value perturbation(0.0, kPerturbationFlags);
  bool complete = true;
  int c = 0;
  QZ_VarParam* moved = nullptr;
  double movedFrom = 0.0;
  try {
    const bool fits = ForEachInputValue(v, [&](QZ_VarParam* var, int blockColumn) {
      if (var == nullptr || c >= rows.solverInputs || !b.IsSolverVariable(*var)) return;
      const int at = c++;
      if (QZ_IncrementalUpdate* controller = b.UpdateController();
          allSwitches || (controller != nullptr && !controller->IsActiveVariable(var))) {
        putColumn(at, blockColumn, zero);
        return;
      }
      const double x = var->CurrentValue().Real();
      double upper = std::numeric_limits<double>::infinity();
      double lower = -upper;
      if (const auto* real = dynamic_cast<const QZ_Variable*>(var)) {
        upper = real->QZ_UPPERValue();
        lower = real->QZ_LOWERValue();
      }
      const FiniteStep step = StepFor(x, lower, upper);
      if (step.step == 0.0 || !std::isfinite(step.step)) {
        putColumn(at, blockColumn, zero);  // no room to move: nothing to call
        return;
      }
      moved = var;
      movedFrom = x;
      auto callAt = [&](double point) {
        if (var->IsDefaultAssignment()) {
          perturbation = QZ_Value(point, kPerturbationFlags);
          var->Assign(&perturbation);
        } else {
          var->SetCurrentValue(point);
        }
        const int rc = CallFn(quiet, QZ_ProcedureType::CallTypeResiduals, true, negateDerivatives);
        var->SetCurrentValue(x);
        return rc;
      };
      int rc = callAt(step.point);
      double taken = step.step;
      if (rc < 0) {
        // The routine answers no moved point on this side (a vapour
        // fraction moved into a jump that begins at x): the step the other
        // way, within the bounds, gives the slope from that side.
        const int failure = rc;
        const double back = x - step.step;
        const bool room = !(lower > back || back > upper) && back != x;
        rc = room ? callAt(back) : failure;
        if (rc >= 0) {
          taken = -step.step;
        } else if (!room || b.LastFailureFlag() == kInputOutOfRange) {
          // x stands at an edge of what the routine answers on one side
          // and at a point it does not answer beyond on the other: no
          // slope exists on either side, and x's own answer stands with
          // none (the other equations place this input).
          moved = nullptr;
          putColumn(at, blockColumn, zero);
          return;
        } else {
          moved = nullptr;
          putColumn(at, blockColumn, zero);
          complete = false;
          if (status >= 0) status = failure;
          return;
        }
      }
      moved = nullptr;
      putColumn(at, blockColumn, [&](int r) {
        return isSwitch(r) ? 0.0 : DifferenceQuotient(OutputAt(out, r) - saved[r], taken);
      });
    });
    if (!fits) {
      complete = false;
      if (status >= 0) status = QZ_ProcedureType::kNotCallable;
    }
  } catch (...) {
    if (moved != nullptr) moved->SetCurrentValue(movedFrom);
    std::memcpy(out, saved, outBytes);
    throw;
  }
  // Columns no element reached (solver inputs fewer now than binding
  // counted) hold zeros.
  for (; c < rows.solverInputs; ++c) putColumn(c, -1, zero);
  for (int r = 0; r < rows.count; ++r) values[position + r * rows.length] = 1.0;

  PackInputVars(v);
  std::memcpy(out, saved, outBytes);
  // Kept derivatives are current only when every column was computed and
  // the block holds them; otherwise the next request runs the pass again.
  const bool kept = block != nullptr || Product(b.m_nBoundOutputs, b.m_nInputValues) == 0;
  if (complete && kept) v.bDerivsStale = false;
  return true;
}

}  // namespace

FiniteStep StepFor(double x, double lower, double upper) {
  double h = kRelativeStep;
  if (std::fabs(x) > 1.0) h = std::fabs(x) * kRelativeStep;
  auto outside = [&](double y) { return lower > y || y > upper; };
  double y = x + h;
  if (!outside(y)) return {h, y};
  h = -h;
  y = x + h;
  if (!outside(y)) return {h, y};
  const double up = upper - x;
  const double down = x - lower;
  if (up >= down) return {up, upper};
  return {lower - x, lower};
}

double DifferenceQuotient(double d, double h) {
  if (std::fabs(h) > 1.0 || std::fabs(d) <= std::fabs(h) * kDerivativeLimit) return -d / h;
  return (h < 0.0) == (d < 0.0) ? -kDerivativeLimit : kDerivativeLimit;
}

int Jacobian(const ProcedureView& v, double* values, int& position, NegateFn negateDerivatives) {
  QZ_ProcedureType& b = v.base;
  const Rows rows = RowsOf(b);
  const bool fits = position >= 0 && position <= std::numeric_limits<int>::max() - rows.total;
  if (values == nullptr || !fits) {
    if (fits) position += static_cast<int>(rows.total);
    return QZ_ProcedureType::kNotCallable;
  }
  const int at = position;
  position += static_cast<int>(rows.total);

  if (!v.returnsDerivatives) KeepBlock(v);
  int status = CallFn(v, QZ_ProcedureType::CallTypeJacobian, true, negateDerivatives);
  if (status >= 0 && !v.returnsDerivatives && v.bDerivsStale) {
    if (FiniteDifferences(v, rows, values, at, status, negateDerivatives)) return status;
    status = QZ_ProcedureType::kNoMemory;
  }
  if (v.returnsDerivatives)
    CopyRows(v, rows, values, at, b.m_pDerivatives, b.m_nDerivatives);
  else
    CopyRows(v, rows, values, at, b.m_pJacobianBlock, b.m_nJacobianBlock);
  return status;
}

int Jacobian(QZ_ProcedureType& a, ViewOf view, double* values, int& position,
             NegateFn negateDerivatives) {
  return Jacobian(view(a), values, position, negateDerivatives);
}

}  // namespace qz::proc
