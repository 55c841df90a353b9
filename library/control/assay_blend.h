// The assay and blend blocks: one design under two names. A stream holds
// them over its assay and blend names and, on petroleum assays and blends,
// reads their compositions on three bases. Each block takes the mole
// fractions as the user gives them (fixed, never normalised) and computes
// from them the mass fractions and, when its holder works on a standard
// liquid volume basis, the standard-liquid-volume fractions, through the
// holder's composition and flow bases and component molar weights and
// volumes. The holder's two arrays must hold the element of every
// component of the block's own list (COMPLETE).
//
// Rows in class order (frame/container_kit.h); the hooks are in
// assay_blend.cpp.
#pragma once

// The library's exported references over values, declared before the class
// that holds some of them, so that none is first instantiated here without
// its export attribute.
#include "references/instances.h"

#define QZ_ASSAY_BLEND_ROWS(ROW)                                                   \
  ROW(EXTERNALS, (COMPBASIS, QZ_STRINGPARAMETER), (FLOWBASIS, QZ_STRINGPARAMETER), \
      (MWC, qz::Array_S<QZ_MOLWEIGHT>), (VLSTDC, qz::Array_S<QZ_VOL_MOL_LIQ>))     \
  ROW(MEMBER, ZN, qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                        \
  ROW(MEMBER, ZMN, qz::Array_S<QZ_MASSFRACTION>, 0, nullptr)                       \
  ROW(MEMBER, ZVLSTDN, qz::Array_S<QZ_FRACTION>, 0, nullptr)                       \
  ROW(DIMENSIONS)                                                                  \
  ROW(ASSIGNMENTS)                                                                 \
  ROW(EQUATIONS)                                                                   \
  ROW(COMPLETE)

#define QZ_BODY_ASSAY(ROW) QZ_ASSAY_BLEND_ROWS(ROW)
#define QZ_BODY_BLEND(ROW) QZ_ASSAY_BLEND_ROWS(ROW)
