// The polymer stream's feed block, statements 102 to 163 in group 79
// (polymer_stream_feed.cpp), a stretch of its equation walk
// (polymer_stream_equations.cpp). Internal to the streams family.
#pragma once

class QZ_POLYMERSTREAM;

namespace qz {

class EquationWalk;

namespace streams {

// The block of a stream that is its own feed (its inlet open, or
// PASSTHROUGH "Cut"): the total flow on the flow basis, the densities and
// derived flows (102 to 125), the composition on its basis (126 to 157),
// the assays' and blends' volumes, the mass vapour fraction and the
// outlet's slip (158 to 163). The caller tests the block's condition.
void PolymerFeedBlock(QZ_POLYMERSTREAM& s, EquationWalk& eq);

}  // namespace streams
}  // namespace qz
