// The routine library Velmorif: every entry its procedure declarations name.
#define QZR_ROW_Velmorif QZR_ENTRY
#include "entries.inc"
