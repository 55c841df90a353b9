// The arrays over values of one integer index.
#define QZ_ARRAY_IN_I 1
#include "base/array_instances.inc"
