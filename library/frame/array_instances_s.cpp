// The arrays of one text index, the connection arrays of the multiports
// among them.
#define QZ_ARRAY_IN_S 1
#include "frame/array_instances.inc"
