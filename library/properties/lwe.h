// The liquid-water equilibrium sub-model and its external-variable form:
// an organic liquid (phase 1) and a free-water liquid (phase 2) that holds
// only the water component, in equilibrium on the water alone.
//
// Rows in class order (frame/container_kit.h); the hooks are in lwe.cpp.
#pragma once

// clang-format off
#define QZ_LWE_OPTION_ROWS(ROW)                                                                      \
  ROW(MEMBER, PROPMODE,       QZ_PROPERTYMODE,              0, "Physical property calculation method") \
  ROW(MEMBER, FLASHBASIS,     QZ_FLASHMODE,                 0, "Basis for solving flash")           \
  ROW(MEMBER, FLASHSMOOTHTOL, QZ_FLASHSMOOTHTOL,            0, "Tolerance for SmoothEquation Flash")
#define QZ_LWE_PROPERTY_ROWS(ROW)                                                                    \
  QZ_LIQUIDS_PHASE_ROWS(ROW)                                                                         \
  ROW(MEMBER, EFF,            QZ_POS_SMALL,                 0, "Water equilibrium efficiency")      \
  ROW(MEMBER, KLW,            QZ_K_VALUE,                   0, nullptr)                             \
  ROW(MEMBER, RHOML1,         QZ_DENS_MASS_LIQ,             0, nullptr)                             \
  ROW(MEMBER, RHOML2,         QZ_DENS_MASS_LIQ,             0, nullptr)                             \
  QZ_LIQUIDS_FACTOR_ROWS(ROW)                                                                       \
  QZ_FLASH2_POLYMER_ROWS(ROW)
#define QZ_LWE_HOOK_ROWS(ROW) \
  ROW(DIMENSIONS)             \
  ROW(GLOBAL_DEFAULTS)        \
  ROW(ASSIGNMENTS)            \
  ROW(EQUATIONS)

// The material stream, the polymer stream and the stream sensor hold it as
// the element type of their free-water arrays.
#define QZ_BODY_PROPS_LWE(ROW)                                                                       \
  ROW(LINKS, PROPS_LWE)                                                                              \
  QZ_LWE_OPTION_ROWS(ROW)                                                                            \
  QZ_LIQUIDS_STATE_ROWS(ROW)                                                                         \
  QZ_LWE_PROPERTY_ROWS(ROW)                                                                          \
  QZ_LWE_HOOK_ROWS(ROW)                                                                              \
  ROW(DECLARE, double Sigma127821352(); double Sigma127821608();)

// The equilibrium of a holder's two liquids: T, P, the compositions,
// fractions and enthalpies of both liquids are the holder's; X1 and X2 must
// hold the element of every component of the sub-model's own list
// (COMPLETE).
#define QZ_BODY_PROPS_LWE_EXT(ROW)                                                                   \
  ROW(LINKS, PROPS_LWE_EXT)                                                                          \
  QZ_LIQUIDS_HELD_ROW(ROW)                                                                           \
  QZ_LWE_OPTION_ROWS(ROW)                                                                            \
  ROW(MEMBER, Z,              qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                             \
  ROW(MEMBER, H,              QZ_ENTH_MOL,                  0, nullptr)                             \
  QZ_LWE_PROPERTY_ROWS(ROW)                                                                          \
  ROW(COMPLETE)                                                                                      \
  QZ_LWE_HOOK_ROWS(ROW)                                                                              \
  ROW(DECLARE, double Sigma127959768(); double Sigma127960280();)
// clang-format on
