// The routine library tarnbrook, which some procedure declarations name
// "Tarnbrook": library names are matched without regard to case, so one
// library serves the rows of both spellings.
#define QZR_ROW_tarnbrook QZR_ENTRY
#define QZR_ROW_Tarnbrook QZR_ENTRY
#include "entries.inc"
