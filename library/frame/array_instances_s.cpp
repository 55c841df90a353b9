// The arrays over values of one text index.
#define QZ_ARRAY_IN_S 1
#include "frame/array_instances.inc"
