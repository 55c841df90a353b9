// The polymer stream's attribute-layer equations, group 82 (rows in
// polymer_stream.h; Parts 21.117 and 21.118, Part 0.22).

#include "frame/equation_walk.h"
#include "streams/stream_types.h"

void QZ_POLYMERSTREAM::AttributeEquations(qz::EquationWalk& /*eq*/) {
  // Group 82 (statements 179 to 404): not written yet.
}
