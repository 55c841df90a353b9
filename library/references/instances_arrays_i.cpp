// The references over the arrays of one integer index.
#define QZ_REFERENCES_IN_ARRAY_I 1
#include "references/instances.inc"
