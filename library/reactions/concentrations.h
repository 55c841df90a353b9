// The concentration conversions of the reaction framework's point model:
// QZ_MF2CONC turns one phase's mole fractions into concentrations CONC in
// the basis CBASIS (with activity or fugacity coefficients from property
// routines where the basis needs them); QZ_CALCCONC copies each
// concentration type's phase density, composition and molar weight into
// that type's QZ_MF2CONC. Rows in class order (frame/container_kit.h); the
// hooks are in concentrations.cpp.
#pragma once

#include "references/instances.h"

// clang-format off
#define QZ_BODY_MF2CONC(ROW)                                                                        \
  ROW(LINKS, MF2CONC)                                                                               \
  ROW(EXTERNALS, (ICFG, QZ_INTEGERPARAMETER), (IRXNCFGMODEL, qz::Array_I<QZ_VEXRXNCFGMODEL>),       \
      (P, QZ_PRESSURE), (T, QZ_TEMPERATURE))                                                        \
  ROW(MEMBER, P_REF,          QZ_REALPARAMETER,              0, nullptr)                            \
  ROW(MEMBER, PHASE,          QZ_STRINGPARAMETER,            0, "Phase of Conc")                    \
  ROW(MEMBER, CBASIS,         QZ_STRINGPARAMETER,            0,                                     \
      "Concentration basis used in Conc")                                                           \
  ROW(MEMBER, Z,              qz::Array_S<QZ_MOLEFRACTION>,  0, nullptr)                            \
  ROW(MEMBER, CONC,           qz::Array_S<QZ_POS_LARGE>,     0, nullptr)                            \
  ROW(MEMBER, RHO,            QZ_DENS_MOL,                   0, nullptr)                            \
  ROW(MEMBER, MW,             QZ_MOLWEIGHT,                  0, nullptr)                            \
  ROW(MEMBER, FUGA_COEFF_VAP, qz::Array_S<QZ_FUGA_VAP>,      0, nullptr)                            \
  ROW(MEMBER, FUGA_COEFF_LIQ, qz::Array_S<QZ_FUGA_LIQ>,      0, nullptr)                            \
  ROW(MEMBER, GAMMA,          qz::Array_S<QZ_ACT_COEFF_LIQ>, 0, nullptr)                            \
  ROW(GLOBAL_DEFAULTS)                                                                              \
  ROW(ASSIGNMENTS)                                                                                  \
  ROW(EQUATIONS)                                                                                    \
  ROW(DIMENSIONS)

#define QZ_BODY_CALCCONC(ROW)                                                                       \
  ROW(EXTERNALS, (DRVFORCE, qz::Array_I<QZ_MF2CONC>), (ICFG, QZ_INTEGERPARAMETER),                  \
      (IRXNCFGMODEL, qz::Array_I<QZ_VEXRXNCFGMODEL>), (MW, qz::Array_S<QZ_MOLWEIGHT>),              \
      (P, QZ_PRESSURE), (RHO, qz::Array_S<QZ_DENS_MOL>), (Z, qz::Array_SS<QZ_MOLEFRACTION>))        \
  ROW(MEMBER, IRXNCFG, QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>, 0, nullptr)                         \
  ROW(EQUATIONS)                                                                                    \
  ROW(USABLE)
// clang-format on
