// The references over the real-variable types of group PROPERTY.
#define QZ_REFERENCES_IN_PROPERTY 1
#include "references/instances.inc"
