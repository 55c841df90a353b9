// The polymer stream's equation walk (rows in polymer_stream.h): statements
// 1 to 433 in source order, one walk for both views.

#include "frame/equation_walk.h"
#include "streams/stream_types.h"

void QZ_POLYMERSTREAM::Equations(qz::EquationWalk& eq) {
  // The core groups 1 to 81 are not written yet; then groups 82 and 83.
  AttributeEquations(eq);
  CompositeLinkEquations(eq);
}
