// The arrays over values of two and three indices.
#define QZ_ARRAY_IN_II 1
#define QZ_ARRAY_IN_IS 1
#define QZ_ARRAY_IN_SI 1
#define QZ_ARRAY_IN_SS 1
#define QZ_ARRAY_IN_ISS 1
#define QZ_ARRAY_IN_SIS 1
#include "base/array_instances.inc"
