// The material stream's feed block: statements 203 to 307 in group 144.

#include "frame/equation_walk.h"
#include "streams/stream_types.h"

void QZ_MATERIALSTREAM::FeedEquations(qz::EquationWalk&) {}
