// The references over the arrays of one text index and of several indices.
#define QZ_REFERENCES_IN_ARRAY_S 1
#define QZ_REFERENCES_IN_ARRAY_II 1
#define QZ_REFERENCES_IN_ARRAY_IS 1
#define QZ_REFERENCES_IN_ARRAY_SI 1
#define QZ_REFERENCES_IN_ARRAY_SS 1
#define QZ_REFERENCES_IN_ARRAY_ISS 1
#define QZ_REFERENCES_IN_ARRAY_SIS 1
#include "references/instances.inc"
