// The stream sensor a material or polymer stream holds: it sees its stream
// through external references (the stream maps TSTREAM to its T and Z to
// its ZN) and measures properties of the stream's contents. It holds the
// members its holders reach, in its own class order; the rest of the type
// follows with its own assignments and equations.
//
// Rows in class order (frame/container_kit.h).
#pragma once

// The library's exported references over values, declared before the class
// that holds some of them, so that none is first instantiated here without
// its export attribute.
#include "references/instances.h"

#define QZ_BODY_STRMSENSOR(ROW)                                                      \
  ROW(LINKS, STRMSENSOR)                                                             \
  ROW(EXTERNALS, (F, QZ_FLOW_MOL_REV), (FV, QZ_FLOW_VOL_REV), (H, QZ_ENTH_MOL),      \
      (MWC, qz::Array_S<QZ_MOLWEIGHT>), (P, QZ_PRESSURE), (TSTREAM, QZ_TEMPERATURE), \
      (Z, qz::Array_S<QZ_MOLEFRACTION>))                                             \
  ROW(MEMBER, VALIDPHASES,    QZ_VALIDFWPHASETYPE, 0, "Valid phases")                \
  ROW(MEMBER, CALCPHASEPROPS, QZ_YESNO,            0, "Calculate phase properties")  \
  ROW(MEMBER, VF,             QZ_FRACTION,         0, "Molar vapor fraction")
