// The polymer stream's composite attribute links to its sub-models and its
// sensor, group 83 (rows in polymer_stream.h; Part 21.119).

#include "frame/equation_walk.h"
#include "streams/stream_types.h"

void QZ_POLYMERSTREAM::CompositeLinkEquations(qz::EquationWalk& /*eq*/) {
  // Group 83: not written yet.
}
