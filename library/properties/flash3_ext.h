// The three-phase flash of a holder's state: its temperature, pressure,
// phase fractions, compositions and enthalpies, the vapour's density and
// molar weight and the efficiency type are the holder's, reached through
// external references; X1, X2 and Y are the holder's arrays, which must hold
// the element of every component of the flash's own list (COMPLETE). No
// polymer option.
//
// Rows in class order (frame/container_kit.h). KEYCOMPSA is declared at its
// place and registered after its index set QZ_KEYCOMPSA_SET1. The hooks are
// in flash3_ext.cpp (dimensions, assignments, the holder's arrays) and
// flash3_ext_equations.cpp (the walk).
#pragma once

#include "properties/flash3.h"  // the rows it shares with the three-phase flash

// clang-format off
#define QZ_BODY_PROPS_FLASH3_EXT(ROW)                                                               \
  ROW(LINKS, PROPS_FLASH3_EXT)                                                                      \
  ROW(EXTERNALS, (EFFTYPE, QZ_EFFICTYPE), (HL1, QZ_ENTH_MOL_LIQ), (HL2, QZ_ENTH_MOL_LIQ),           \
      (HV, QZ_ENTH_MOL_VAP), (LF1, QZ_LIQFRACTION), (LF2, QZ_LIQFRACTION), (MWV, QZ_MOLWEIGHT),     \
      (P, QZ_PRESSURE), (RHOV, QZ_DENS_MOL_VAP), (T, QZ_TEMPERATURE), (VF, QZ_VAPFRACTION),         \
      (X1, qz::Array_S<QZ_MOLEFRACTION>), (X2, qz::Array_S<QZ_MOLEFRACTION>),                       \
      (Y, qz::Array_S<QZ_MOLEFRACTION>))                                                            \
  ROW(MEMBER, PROPMODE,          QZ_PROPERTYMODE,              0, "Property calculation method")        \
  ROW(MEMBER, FLASHBASIS,        QZ_FLASHMODE,                 0, "Basis for solving flash")            \
  QZ_FLASH3_KEY_ROWS(ROW)                                                                           \
  ROW(MEMBER, VALIDPHASES,       QZ_STRINGPARAMETER,           0, nullptr)                              \
  ROW(MEMBER, Z,                 qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                              \
  ROW(MEMBER, VFR,               QZ_VAPFRACTION_WIDE,          0, nullptr)                              \
  ROW(MEMBER, H,                 QZ_ENTH_MOL,                  0, nullptr)                              \
  ROW(MEMBER, RHOL1,             QZ_DENS_MOL_LIQ,              0, nullptr)                              \
  ROW(MEMBER, RHOL2,             QZ_DENS_MOL_LIQ,              0, nullptr)                              \
  ROW(MEMBER, MWL1,              QZ_MOLWEIGHT,                 0, nullptr)                              \
  ROW(MEMBER, MWL2,              QZ_MOLWEIGHT,                 0, nullptr)                              \
  QZ_FLASH3_EQUILIBRIUM_ROWS(ROW)                                                                   \
  ROW(COMPLETE)                                                                                     \
  ROW(DIMENSIONS)                                                                                   \
  ROW(GLOBAL_DEFAULTS)                                                                              \
  ROW(INDEX_SETS)                                                                                   \
  ROW(ASSIGNMENTS)                                                                                  \
  ROW(EQUATIONS)
// clang-format on
