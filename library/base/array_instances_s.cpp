// The arrays over values of one text index.
#define QZ_ARRAY_IN_S 1
#include "base/array_instances.inc"
