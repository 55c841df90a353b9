// The call of a procedure's routine, its residuals and the write-back of the
// inputs the routine changed, written once for every declaration over the
// adapter's ProcedureView. The adapter's members CallFn, Residuals and
// UnpackInputVars are one call of these (procedure_template_impl.h).
//
// What a request returns: 0 when no call was needed (the output slots hold
// the routine's values of the last call, for the inputs packed now); a
// negative status of the host (QZ_ProcedureType::kNoLibrary ... kNotCallable)
// when the routine's library or entry is not ready, the routine's failure
// flag says it failed, or the adapter cannot be called (broken, bound
// incompletely, blocks that do not fit the call); otherwise the host's
// non-negative status of the call.
//
// A broken adapter fails every request without calling its routine. After a
// failed request the next one calls the routine again, whatever its inputs.
#pragma once

#include <cstdint>

#include "procedures/procedure_operations.h"

namespace qz::proc {

// The entries of a block of a rows of b values (outputs x input values):
// 0 when either count is not positive, never wrapped.
inline std::uint64_t Product(int a, int b) {
  return a <= 0 || b <= 0 ? 0 : static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b);
}

// The declaration's NegateDerivatives, reached from code written once.
using NegateFn = void (*)(QZ_ProcedureType& adapter);

// One request of the given call type (pre-call, post-call, residuals,
// Jacobian, with derivatives); `flag` goes to the host's check.
int CallFn(const ProcedureView& v, QZ_ProcedureType::CallType type, bool flag,
           NegateFn negateDerivatives);
// The residuals of the output values from values[position] on: the output
// variable's value minus the routine's value; position moves past them
// also when the request fails (nothing is then written).
int Residuals(const ProcedureView& v, double* values, int& position, NegateFn negateDerivatives);
// Writes the inputs the routine changed back into their variables: only
// inputs the declaration marks as variable inputs, bound to variables, and
// of those only solver variables whose value differs; the host's update
// controller hears of each write.
void UnpackInputVars(const ProcedureView& v);

// The level-4 derivative index lists (1-based output and input value of
// each derivative entry, output by output), built once when the host gives
// a derivative count; false when they cannot be built (a count other than
// outputs x input values, or no memory).
bool BuildIndexLists(const ProcedureView& v);

// The same for the adapter's members.
int CallFn(QZ_ProcedureType& a, ViewOf view, QZ_ProcedureType::CallType type, bool flag,
           NegateFn negateDerivatives);
int Residuals(QZ_ProcedureType& a, ViewOf view, double* values, int& position,
              NegateFn negateDerivatives);
void UnpackInputVars(QZ_ProcedureType& a, ViewOf view);

}  // namespace qz::proc
