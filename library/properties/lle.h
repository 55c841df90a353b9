// The liquid-liquid equilibrium sub-model and its external-variable form:
// a liquid split into two liquids by K-values from a property routine or a
// temperature correlation, on a mole, mass or standard-volume basis.
//
// Rows in class order (frame/container_kit.h); the hooks are in lle.cpp.
// The key-component texts KEYCOMPSA are declared before their index set
// and registered after it.
#pragma once

// clang-format off
// The rows the liquid-liquid and liquid-water forms share: the two liquids'
// state, the holder's members the external forms reach, the liquids'
// densities and molar weights, the phase factors and the data-set handle.
#define QZ_LIQUIDS_STATE_ROWS(ROW)                                                                       \
  ROW(MEMBER, T,                 QZ_TEMPERATURE,               0, nullptr)                               \
  ROW(MEMBER, P,                 QZ_PRESSURE,                  0, nullptr)                               \
  ROW(MEMBER, X1,                qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                               \
  ROW(MEMBER, X2,                qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                               \
  ROW(MEMBER, Z,                 qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                               \
  ROW(MEMBER, LF1,               QZ_FRACTION,                  0, nullptr)                               \
  ROW(MEMBER, LF2,               QZ_FRACTION,                  0, nullptr)                               \
  ROW(MEMBER, H,                 QZ_ENTH_MOL,                  0, nullptr)                               \
  ROW(MEMBER, HL1,               QZ_ENTH_MOL_LIQ,              0, nullptr)                               \
  ROW(MEMBER, HL2,               QZ_ENTH_MOL_LIQ,              0, nullptr)
#define QZ_LIQUIDS_HELD_ROW(ROW)                                                                          \
  ROW(EXTERNALS, (HL1, QZ_ENTH_MOL_LIQ), (HL2, QZ_ENTH_MOL_LIQ), (LF1, QZ_FRACTION),                      \
      (LF2, QZ_FRACTION), (P, QZ_PRESSURE), (T, QZ_TEMPERATURE),                                          \
      (X1, qz::Array_S<QZ_MOLEFRACTION>), (X2, qz::Array_S<QZ_MOLEFRACTION>))
#define QZ_LIQUIDS_PHASE_ROWS(ROW)                                                                       \
  ROW(MEMBER, RHOL1,             QZ_DENS_MOL_LIQ,              0, nullptr)                               \
  ROW(MEMBER, RHOL2,             QZ_DENS_MOL_LIQ,              0, nullptr)                               \
  ROW(MEMBER, MWL1,              QZ_MOLWEIGHT,                 0, nullptr)                               \
  ROW(MEMBER, MWL2,              QZ_MOLWEIGHT,                 0, nullptr)
#define QZ_LIQUIDS_FACTOR_ROWS(ROW)                                                                      \
  ROW(MEMBER, L1FACTOR,          QZ_PHASEFACTOR,               0, nullptr)                               \
  ROW(MEMBER, L2FACTOR,          QZ_PHASEFACTOR,               0, nullptr)                               \
  ROW(MEMBER, ZFACTOR,           QZ_NOTYPE,                    0, nullptr)                               \
  ROW(MEMBER, DSID,              QZ_NOTYPE,                    0, nullptr)
#define QZ_LLE_OPTION_ROWS(ROW, FORM)                                                                     \
  ROW(MEMBER, PROPMODE,          QZ_PROPERTYMODE,           0, "Physical property calculation method")   \
  ROW(MEMBER, FLASHBASIS,        QZ_FLASHMODE,              0, "Basis for solving flash")                \
  ROW(MEMBER, FLASHSMOOTHTOL,    QZ_FLASHSMOOTHTOL,         0, "Tolerance for SmoothEquation Flash")     \
  ROW(MEMBER, LLSTABILITYCHECK,  QZ_ONOFF,                  0, "Check for liquid-liquid stability")      \
  ROW(MEMBER, KLLSPEC,           QZ_KLLSPECTYPE_##FORM,     0, "KLL calculation option")                 \
  ROW(MEMBER, KLLBASIS,          QZ_KLLBASISTYPE_##FORM,    0, "KLL basis")                              \
  ROW(MEMBER, KEYCOMPS,          QZ_STRINGSET,              0, "Key components")                         \
  QZ_ARRAY_ROWS(ROW, STRING_SET1, KEYCOMPSA, qz::Array_S<QZ_STRINGPARAMETER>, 0, nullptr)                \
  ROW(MEMBER, LIQIDMETHOD,       QZ_LIQIDMETHODPARAM,       0, "Liquid phase identification method")
#define QZ_LLE_PROPERTY_ROWS(ROW)                                                                         \
  QZ_LIQUIDS_PHASE_ROWS(ROW)                                                                              \
  ROW(MEMBER, EFF,               qz::Array_S<QZ_POS_SMALL>,    0, "Component equilibrium efficiency")    \
  ROW(MEMBER, KLL_A,             qz::Array_S<QZ_NOTYPE>,       0, "First polynominal coefficient")       \
  ROW(MEMBER, KLL_B,             qz::Array_S<QZ_NOTYPE>,       0, "Second polynominal coefficient")      \
  ROW(MEMBER, KLL_C,             qz::Array_S<QZ_NOTYPE>,       0, "Third polynominal coefficient")       \
  ROW(MEMBER, KLL_D,             qz::Array_S<QZ_NOTYPE>,       0, "Fourth polynominal coefficient")      \
  ROW(MEMBER, K,                 qz::Array_S<QZ_K_VALUE>,      0, nullptr)                               \
  ROW(MEMBER, RHOML1,            QZ_DENS_MASS_LIQ,             0, nullptr)                               \
  ROW(MEMBER, RHOML2,            QZ_DENS_MASS_LIQ,             0, nullptr)                               \
  ROW(MEMBER, LOCK1,             QZ_NOTYPE,                    0, nullptr)                               \
  ROW(MEMBER, LOCK2,             QZ_NOTYPE,                    0, nullptr)                               \
  QZ_LIQUIDS_FACTOR_ROWS(ROW)                                                                            \
  ROW(MEMBER, MWC,               qz::Array_S<QZ_MOLWEIGHT>,    0, "Component molar weight")              \
  ROW(MEMBER, VLSTDC,            qz::Array_S<QZ_VOL_MOL_LIQ>,  0, "Component std. liq. volume")          \
  QZ_FLASH2_POLYMER_ROWS(ROW)
#define QZ_LLE_HOOK_ROWS(ROW) \
  ROW(DIMENSIONS)             \
  ROW(GLOBAL_DEFAULTS)        \
  ROW(INDEX_SETS)             \
  ROW(ASSIGNMENTS)            \
  ROW(EQUATIONS)

// The sums of the phase compositions, plain and weighted by the molar
// weights and the standard volumes, are named after what they sum.
#define QZ_BODY_PROPS_LLE(ROW)                                                                            \
  ROW(LINKS, PROPS_LLE)                                                                                   \
  QZ_LLE_OPTION_ROWS(ROW, PROPS_LLE)                                                                      \
  QZ_LIQUIDS_STATE_ROWS(ROW)                                                                              \
  QZ_LLE_PROPERTY_ROWS(ROW)                                                                               \
  QZ_LLE_HOOK_ROWS(ROW)                                                                                   \
  ROW(DECLARE, double SigmaX1(); double SigmaX2(); double SigmaX1MWC(); double SigmaX2MWC();             \
               double SigmaX1VLSTDC(); double SigmaX2VLSTDC();)

// The equilibrium of a holder's two liquids: T, P, the compositions,
// fractions and enthalpies of both liquids are the holder's; X1 and X2 must
// hold the element of every component of the sub-model's own list
// (COMPLETE).
#define QZ_BODY_PROPS_LLE_EXT(ROW)                                                                        \
  ROW(LINKS, PROPS_LLE_EXT)                                                                               \
  QZ_LIQUIDS_HELD_ROW(ROW)                                                                                \
  QZ_LLE_OPTION_ROWS(ROW, PROPS_LLE_EXT)                                                                  \
  ROW(MEMBER, Z,                 qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                               \
  ROW(MEMBER, H,                 QZ_ENTH_MOL,                  0, nullptr)                               \
  QZ_LLE_PROPERTY_ROWS(ROW)                                                                               \
  ROW(COMPLETE)                                                                                           \
  QZ_LLE_HOOK_ROWS(ROW)                                                                                   \
  ROW(DECLARE, double Sigma126967752(QZ_StringSetIter&); double Sigma126968392(QZ_StringSetIter&);        \
               double Sigma126969192(QZ_StringSetIter&); double Sigma126970872(QZ_StringSetIter&);        \
               double Sigma127931032(); double Sigma127995352();)
// clang-format on
