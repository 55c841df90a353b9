// The assignments and equations of the work and heat streams (rows in
// work_heat.h). The ports have none of their own.

#include "base/helpers.h"
#include "frame/assignments.h"
#include "frame/equation_walk.h"
#include "streams/stream_types.h"

using namespace qz::expr;

// Shaft power and driver speed: fixed on the stream while nothing feeds its
// input, free once the input is connected.
void QZ_WORKSTREAM::Assignments(qz::AssignmentRun& run) {
  run.Assign(1, SPEED, 3600);
  if (IsFalse(IN_WS.IsConnected.v())) {
    run.Assign(2, W.SPEC(), QZ_SPEC_FIXED);
    run.Assign(3, SPEED.SPEC(), QZ_SPEC_FIXED);
  } else {
    run.Assign(4, W.SPEC(), QZ_SPEC_FREE);
    run.Assign(5, SPEED.SPEC(), QZ_SPEC_FREE);
  }
}

void QZ_WORKSTREAM::Equations(qz::EquationWalk& eq) {
  eq.Equation(1, 1, Equals(W, IN_WS.W));
  eq.Equation(2, 2, Equals(OUT_WS.W, W));
  eq.Equation(3, 3, Equals(SPEED, IN_WS.SPEED));
  eq.Equation(4, 4, Equals(OUT_WS.SPEED, SPEED));
}

void QZ_HEATSTREAM::Assignments(qz::AssignmentRun& run) {
  if (IsFalse(IN_HS.IsConnected.v()))
    run.Assign(1, Q.SPEC(), QZ_SPEC_FIXED);
  else
    run.Assign(2, Q.SPEC(), QZ_SPEC_FREE);
}

void QZ_HEATSTREAM::Equations(qz::EquationWalk& eq) {
  eq.Equation(1, 1, Equals(Q, IN_HS.Q));
  eq.Equation(2, 2, Equals(OUT_HS.Q, Q));
}
