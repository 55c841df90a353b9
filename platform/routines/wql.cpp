// The routine library wql: every entry its procedure declarations name.
#define QZR_ROW_wql QZR_ENTRY
#include "entries.inc"
