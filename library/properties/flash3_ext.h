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
  QZ_THREE_PHASE_HELD_ROW(ROW)                                                                      \
  ROW(MEMBER, PROPMODE,          QZ_PROPERTYMODE,              0, "Property calculation method")        \
  ROW(MEMBER, FLASHBASIS,        QZ_FLASHMODE,                 0, "Basis for solving flash")            \
  QZ_FLASH3_KEY_ROWS(ROW)                                                                           \
  ROW(MEMBER, VALIDPHASES,       QZ_STRINGPARAMETER,           0, nullptr)                              \
  QZ_THREE_PHASE_OWN_ROWS(ROW)                                                                      \
  QZ_FLASH3_EQUILIBRIUM_ROWS(ROW)                                                                   \
  ROW(COMPLETE)                                                                                     \
  QZ_FLASH3_HOOK_ROWS(ROW)
// clang-format on
