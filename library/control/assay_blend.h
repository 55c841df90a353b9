// The assay and blend blocks: one design under two names. A stream holds
// them over its assay and blend names and, on petroleum assays and blends,
// reads their compositions on three bases. Each holds the members its
// holders reach, in its own class order; the rest follows with the blocks'
// own external references, assignments and equations.
//
// Rows in class order (frame/container_kit.h); the hooks are in
// assay_blend.cpp.
#pragma once

#define QZ_ASSAY_BLEND_ROWS(ROW)                                 \
  ROW(MEMBER, ZN,      qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr) \
  ROW(MEMBER, ZMN,     qz::Array_S<QZ_MASSFRACTION>, 0, nullptr) \
  ROW(MEMBER, ZVLSTDN, qz::Array_S<QZ_FRACTION>,     0, nullptr) \
  ROW(DIMENSIONS)

#define QZ_BODY_ASSAY(ROW) QZ_ASSAY_BLEND_ROWS(ROW)
#define QZ_BODY_BLEND(ROW) QZ_ASSAY_BLEND_ROWS(ROW)
