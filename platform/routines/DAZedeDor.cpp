// The routine library DAZedeDor: every entry its procedure declarations name.
#define QZR_ROW_DAZedeDor QZR_ENTRY
#include "entries.inc"
