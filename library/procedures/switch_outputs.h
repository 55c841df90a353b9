// The outputs that are names or switches rather than quantities: the
// parameter set a local-parameter routine answers (DSID, the set's number,
// which stays the caller's while the set is refitted) and the locks of the
// three-phase and liquid-liquid forms (0 or 1, from the liquid's stability
// test). Each is piecewise constant in every input: its derivative is 0
// wherever it has one, and a finite difference across a switch reads a
// slope of about 1 / step that Newton would follow to a value the routine
// never gives. The derivative rows give such an output zeros, and an
// adapter whose outputs are all such calls its routine at no moved point
// (procedure_jacobian.h).
//
// One row per declaration: bit j of the mask stands for output j. Every
// output of these declarations is a scalar, so output j is row j of the
// derivative block; a static_assert checks that against procedures.def.
#pragma once

#include "procedures/procedure_table.h"
#include "procedures/procedure_template.h"

// ROW(NAME, MASK)
#define QZ_SWITCH_OUTPUT_ROWS(ROW)                                  \
  /* The local-parameter routines: DSID. */                         \
  ROW(PLIQUID_PAR, 0b1)                                             \
  ROW(PVAPOR_PAR, 0b1)                                              \
  ROW(PWAT_PAR, 0b1)                                                \
  ROW(PLIQ_ENTR_PAR, 0b1)                                           \
  ROW(PVAP_ENTR_PAR, 0b1)                                           \
  ROW(PWAT_ENTR_PAR, 0b1)                                           \
  ROW(PFLASH2_PAR, 0b1)                                             \
  ROW(PFLASH2W_PAR, 0b1)                                            \
  ROW(PLWE_PAR, 0b1)                                                \
  /* The three-phase and liquid-liquid ones: DSID, LOCK1, LOCK2. */ \
  ROW(PFLASH3_PAR, 0b111)                                           \
  ROW(PFLASH3KC_PAR, 0b111)                                         \
  ROW(PLLE_PAR, 0b111)                                              \
  ROW(PLLEKC_PAR, 0b111)

#define QZ_SWITCH_DECLARE(NAME, MASK) class QZProc_##NAME;
QZ_SWITCH_OUTPUT_ROWS(QZ_SWITCH_DECLARE)
#undef QZ_SWITCH_DECLARE

namespace qz {

namespace proc {
constexpr bool ScalarOutputs(const ProcedureRow& row, unsigned mask) {
  if (mask >> row.nOut != 0) return false;
  for (int j = 0; j < row.nOut; ++j)
    if (row.nDims[row.nIn + j] != 0) return false;
  return true;
}
}  // namespace proc

#define QZ_SWITCH_SPECIALISE(NAME, MASK)                             \
  template <>                                                        \
  inline constexpr unsigned kSwitchOutputs<QZProc_##NAME> = MASK;    \
  static_assert(proc::ScalarOutputs(RowOf(ProcedureId::NAME), MASK), \
                #NAME ": every output is a scalar and the mask names outputs it has");
QZ_SWITCH_OUTPUT_ROWS(QZ_SWITCH_SPECIALISE)
#undef QZ_SWITCH_SPECIALISE

}  // namespace qz

#undef QZ_SWITCH_OUTPUT_ROWS
