// The four-phase polymer flash: a vapour, two liquids and a polymer phase,
// local properties for the vapour and the liquids, two rigorous calls for
// the polymer phase. Thirty-five of its members are the holder's, reached
// through external references; the holder's X1, X2, Y, XP and KP2 must hold
// the element of every component the flash reads them for (COMPLETE).
//
// Rows in class order (frame/container_kit.h). KEYCOMPSA is declared at its
// place and registered after its index set QZ_KEYCOMPSA_SET1. The hooks are
// in flash4.cpp (dimensions, assignments, the holder's arrays) and
// flash4_equations.cpp (the walk).
#pragma once

#include "properties/flash3.h"  // the rows it shares with the three-phase flash

// clang-format off
#define QZ_BODY_PROPS_FLASH4(ROW)                                                                   \
  ROW(LINKS, PROPS_FLASH4)                                                                          \
  ROW(EXTERNALS, (CHI, qz::Array_S<QZ_POS_LARGE>), (HL1, QZ_ENTH_MOL_LIQ), (HL2, QZ_ENTH_MOL_LIQ),  \
      (HLP, QZ_ENTH_MOL_LIQ), (HV, QZ_ENTH_MOL_VAP), (KP2, qz::Array_S<QZ_K_VALUE>),                \
      (LF1, QZ_LIQFRACTION), (LF2, QZ_LIQFRACTION), (LFP, QZ_LIQFRACTION),                          \
      (MWC, qz::Array_S<QZ_MOLWEIGHT>), (MWL1, QZ_MOLWEIGHT), (MWL2, QZ_MOLWEIGHT),                 \
      (MWP, QZ_MOLWEIGHT), (P, QZ_PRESSURE), (PARTITION, QZ_YESNO), (PHIP, QZ_FRACTION),            \
      (PSAT, qz::Array_S<QZ_PRESSURE>), (RHOL1, QZ_DENS_MOL_LIQ), (RHOL2, QZ_DENS_MOL_LIQ),         \
      (RHOLP, QZ_DENS_MOL_LIQ), (RHOML1, QZ_DENS_MASS_LIQ), (RHOV, QZ_DENS_MOL_VAP),                \
      (SFLOWC, qz::Array_S<QZ_SEG_MASS>), (SMOMC, QZ_SMOM_MASS), (T, QZ_TEMPERATURE),               \
      (TAU_KPY, QZ_REALPARAMETER), (VF, QZ_VAPFRACTION), (X1, qz::Array_S<QZ_MOLEFRACTION>),        \
      (X2, qz::Array_S<QZ_MOLEFRACTION>), (XMA, qz::Array_S<QZ_MASSFRACTION>),                      \
      (XMM, qz::Array_S<QZ_MASSFRACTION>), (XMP, qz::Array_S<QZ_MASSFRACTION>),                     \
      (XP, qz::Array_S<QZ_MOLEFRACTION>), (Y, qz::Array_S<QZ_MOLEFRACTION>),                        \
      (ZMOMC, QZ_ZMOM_MASS))                                                                        \
  ROW(MEMBER, POLYNRTL,          QZ_COMPONENTLISTNAME,         0, nullptr)                              \
  ROW(MEMBER, PROPMODE,          QZ_PROPERTYMODE,              0, "Property calculation method")        \
  ROW(MEMBER, FLASHBASIS,        QZ_FLASHMODE,                 0, "Basis for solving flash")            \
  QZ_FLASH3_KEY_ROWS(ROW)                                                                           \
  ROW(MEMBER, Z,                 qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                              \
  ROW(MEMBER, VFR,               QZ_VAPFRACTION_WIDE,          0, nullptr)                              \
  ROW(MEMBER, H,                 QZ_ENTH_MOL,                  0, nullptr)                              \
  ROW(MEMBER, MWV,               QZ_MOLWEIGHT,                 0, nullptr)                              \
  QZ_FLASH3_EFFICIENCY_ROWS(ROW)                                                                    \
  ROW(MEMBER, POLYMER,           QZ_STRINGSET,                 0, nullptr)                              \
  ROW(MEMBER, K1,                qz::Array_S<QZ_K_VALUE>,      0, nullptr)                              \
  ROW(MEMBER, K2,                qz::Array_S<QZ_K_VALUE>,      0, nullptr)                              \
  ROW(MEMBER, KPC,               qz::Array_S<QZ_K_VALUE>,      0, nullptr)                              \
  ROW(MEMBER, RHOML2,            QZ_DENS_MASS_LIQ,             0, nullptr)                              \
  QZ_FLASH3_LOCK_ROWS(ROW)                                                                          \
  ROW(MEMBER, PFACTOR,           QZ_PHASEFACTOR,               0, nullptr)                              \
  ROW(MEMBER, ZFACTOR,           QZ_NOTYPE,                    0, nullptr)                              \
  ROW(MEMBER, DSID,              QZ_NOTYPE,                    0, nullptr)                              \
  ROW(MEMBER, SEGMENTS,          QZ_STRINGSET,                 0, nullptr)                              \
  ROW(MEMBER, TMOMC,             QZ_TMOM_MASS,                 0, nullptr)                              \
  ROW(COMPLETE)                                                                                         \
  QZ_FLASH3_HOOK_ROWS(ROW)
// clang-format on
