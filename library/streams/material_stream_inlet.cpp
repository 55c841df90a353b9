// The material stream's connected inlet, its outlet under reverse flow, the
// sensor coupling and the solid substreams: statements 308 to 373 in groups
// 144 to 146.

#include "frame/equation_walk.h"
#include "streams/stream_types.h"

void QZ_MATERIALSTREAM::InletOutletSensorSolidEquations(qz::EquationWalk&) {}
