// The references over the real-variable types of group STATE.
#define QZ_REFERENCES_IN_STATE 1
#include "references/instances.inc"
