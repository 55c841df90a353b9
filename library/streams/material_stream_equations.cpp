// The material stream's equation walk, in statement order: the links to the
// sub-models (1 to 143), the stream's own block in group 144 (144 to 202),
// the feed block (203 to 307, material_stream_feed.cpp), and the connected
// inlet, the outlet under reverse flow, the sensor coupling and the solid
// substreams (308 to 373, material_stream_inlet.cpp).

#include "frame/equation_walk.h"
#include "streams/stream_types.h"

void QZ_MATERIALSTREAM::Equations(qz::EquationWalk& eq) {
  FeedEquations(eq);
  InletOutletSensorSolidEquations(eq);
}
