// The polymer stream's assignments 57 to 250 and 254 to 347 (rows in
// polymer_stream.h; the frame and 251 to 253 are polymer_stream.cpp's).

#include "frame/assignments.h"
#include "streams/stream_types.h"

void QZ_POLYMERSTREAM::CoreAssignments(qz::AssignmentRun& /*run*/) {
  // Assignments 57 to 250 (Parts 21.105 to 21.107 step 1): not written yet.
}

void QZ_POLYMERSTREAM::PortAndSiteAssignments(qz::AssignmentRun& /*run*/) {
  // Assignments 254 to 347 (Part 21.107 steps 3 to 8): not written yet.
}
