// The references over the real-variable types of group GENERAL and over the
// option and parameter types.
#define QZ_REFERENCES_IN_GENERAL 1
#define QZ_REFERENCES_IN_PARAMETERS 1
#include "references/instances.inc"
