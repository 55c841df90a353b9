// The derivative rows of every procedure adapter, written once for all
// declarations over the adapter's ProcedureView. The adapter's member
// Jacobian is one call of these (procedure_template_impl.h).
//
// Rows, as the call's equations list their entries: one row per output
// value, in output order, of m_nSolverInputs + 1 entries: 1.0 for the row's
// own output variable, then the derivative of the residual (output variable
// minus routine value) by each input element bound to a solver variable, in
// argument and element order. Constants and elements that are no solver
// variables take no entry. The count of solver inputs binding made is the
// row length on every path: a request writes exactly outputs x (solver
// inputs + 1) values from values[position] on and moves position past them,
// whatever happens.
//
// Where the derivatives come from:
// - a declaration whose routine returns derivatives: the routine's own
//   block (m_pDerivatives, negated by the call), after the request's call;
// - any other declaration: finite differences, kept in the host's
//   m_pJacobianBlock (zeroed when it is allocated, at the first request) and
//   computed anew only when the routine ran since the last pass (the
//   adapter's bDerivsStale); otherwise the kept derivatives are copied.
// A request whose call fails returns its status with the rows of the block
// as it stands (zeros before any pass) and runs no pass.
//
// The finite-difference pass moves one active solver-variable input at a
// time by a one-sided step (StepFor), calls the routine once for the moved
// point with the write-back of changed inputs held off, puts the value back
// and writes the column. An element the host's update controller reports
// inactive, or one without room to move (both bounds on its value), gets a
// zero column and no call. A moved point whose call fails takes the step
// the other way (within the bounds): the routine may answer nothing beyond
// x on one side (a vapour fraction moved into a jump that begins at x).
// Where that fails too, the column is zero and the pass returns the first
// failure and keeps its derivatives marked stale, so the next request runs
// it again; where the other way has no room or lies outside the routine's
// range (flag 4), x stands at an edge of what the routine answers, no slope
// exists on either side, and the column is zero with no failure. Afterwards the inputs are repacked
// and the outputs of the unmoved point put back in their slots. An output that is a name or a
// switch (the shape's switchOutputs, switch_outputs.h) gets 0 in every column, whatever the moved
// point gave; when every output is such, every column is 0 and no moved point is called.
#pragma once

#include "procedures/procedure_invoke.h"

namespace qz::proc {

// The step of one input of value x between its bounds: the point evaluated
// and the signed step taken to it. 1e-6 x max(1, |x|) upwards; downwards
// when the upward point lies outside [lower, upper]; when both lie outside,
// to the bound with more room (the upper one on a tie), the point then
// being the bound itself.
struct FiniteStep {
  double step;
  double point;
};
FiniteStep StepFor(double x, double lower, double upper);

// The derivative of a residual from the change d of the routine's output
// over the step h: -d / h, saturated at -+1.79769313486231e308 when |h| is
// at most 1 and the quotient would overflow or d is not a number.
double DifferenceQuotient(double d, double h);
inline constexpr double kDerivativeLimit = 1.79769313486231e308;

// The host's derivative request; see the head of this file.
int Jacobian(const ProcedureView& v, double* values, int& position, NegateFn negateDerivatives);
int Jacobian(QZ_ProcedureType& a, ViewOf view, double* values, int& position,
             NegateFn negateDerivatives);

}  // namespace qz::proc
