// The three-phase flash and its entropy form: a vapour and two liquids,
// told apart by density or by key components, with a liquid-liquid
// stability check that locks a liquid out of the equilibrium relations.
//
// Rows in class order (frame/container_kit.h). KEYCOMPSA is declared at its
// place and registered after its index set QZ_KEYCOMPSA_SET1, which follows
// it in class order. The hooks are in flash3.cpp (dimensions, assignments,
// sums) and flash3_equations.cpp (the walk).
#pragma once

#include "properties/flash_models.h"  // the polymer rows, as the two-phase flash's

// clang-format off
#define QZ_FLASH3_OPTION_ROWS(ROW)                                                                      \
  ROW(MEMBER, PROPMODE,          QZ_PROPERTYMODE,                 0, "Property calculation method")        \
  ROW(MEMBER, EFFTYPE,           QZ_EFFICTYPE,                    0, "Efficiency type")                    \
  ROW(MEMBER, FLASHBASIS,        QZ_FLASHMODE,                    0, "Basis for solving flash")            \
  QZ_FLASH3_KEY_ROWS(ROW)                                                                              \
  ROW(MEMBER, VALIDPHASES,       QZ_STRINGPARAMETER,              0, nullptr)
// The options from RIGOR to LIQIDMETHOD, the key components among them, in
// every three- and four-phase flash.
#define QZ_FLASH3_KEY_ROWS(ROW)                                                                         \
  ROW(MEMBER, RIGOR,             QZ_STRINGPARAMETER,              0, nullptr)                              \
  ROW(MEMBER, PROPDAMPING,       QZ_ONOFF,                        0, "Local property damping flag")        \
  ROW(MEMBER, FLASHSMOOTHTOL,    QZ_FLASHSMOOTHTOL,               0, "Tolerance for SmoothEquation Flash") \
  ROW(MEMBER, LLSTABILITYCHECK,  QZ_ONOFF,                        0, "Check for liquid-liquid stability")  \
  ROW(MEMBER, KEYCOMPS,          QZ_STRINGSET,                    0, "Key components")                     \
  QZ_ARRAY_ROWS(ROW, STRING_SET1, KEYCOMPSA, qz::Array_S<QZ_STRINGPARAMETER>, 0, nullptr)                  \
  ROW(MEMBER, LIQIDMETHOD,       QZ_LIQIDMETHODPARAM,             0, "Liquid phase identification method")
#define QZ_FLASH3_PHASE_ROWS(ROW)                                                                       \
  QZ_THREE_PHASE_PROPERTY_ROWS(ROW)                                                                     \
  QZ_FLASH3_EQUILIBRIUM_ROWS(ROW)
// The efficiencies to the data-set handle, in the plain forms and the
// external-variable one.
#define QZ_FLASH3_EQUILIBRIUM_ROWS(ROW)                                                                 \
  QZ_FLASH3_EFFICIENCY_ROWS(ROW)                                                                       \
  ROW(MEMBER, K1,                qz::Array_S<QZ_K_VALUE>,         0, nullptr)                              \
  ROW(MEMBER, K2,                qz::Array_S<QZ_K_VALUE>,         0, nullptr)                              \
  ROW(MEMBER, RHOML1,            QZ_DENS_MASS_LIQ,                0, nullptr)                              \
  ROW(MEMBER, RHOML2,            QZ_DENS_MASS_LIQ,                0, nullptr)                              \
  QZ_FLASH3_LOCK_ROWS(ROW)                                                                             \
  ROW(MEMBER, ZFACTOR,           QZ_NOTYPE,                       0, nullptr)                              \
  ROW(MEMBER, DSID,              QZ_NOTYPE,                       0, nullptr)
// The efficiencies with YIN and RESID; the locks and the phase factors of
// the vapour and the two liquids (every three- and four-phase flash).
#define QZ_FLASH3_EFFICIENCY_ROWS(ROW)                                                                  \
  ROW(MEMBER, EFF1,              qz::Array_S<QZ_POS_SMALL>,       0, "Liquid 1 component efficiency")      \
  ROW(MEMBER, EFF2,              qz::Array_S<QZ_POS_SMALL>,       0, "Liquid 2 component efficiency")      \
  ROW(MEMBER, YIN,               qz::Array_S<QZ_MOLEFRACTION>,    0, nullptr)                              \
  ROW(MEMBER, RESID,             qz::Array_S<QZ_NOTYPE>,          0, nullptr)
#define QZ_FLASH3_LOCK_ROWS(ROW)                                                                        \
  ROW(MEMBER, LOCK1,             QZ_NOTYPE,                       0, nullptr)                              \
  ROW(MEMBER, LOCK2,             QZ_NOTYPE,                       0, nullptr)                              \
  ROW(MEMBER, VFACTOR,           QZ_PHASEFACTOR,                  0, nullptr)                              \
  ROW(MEMBER, L1FACTOR,          QZ_PHASEFACTOR,                  0, nullptr)                              \
  ROW(MEMBER, L2FACTOR,          QZ_PHASEFACTOR,                  0, nullptr)
#define QZ_FLASH3_HOOK_ROWS(ROW) \
  ROW(DIMENSIONS)                \
  ROW(GLOBAL_DEFAULTS)           \
  ROW(INDEX_SETS)                \
  ROW(ASSIGNMENTS)               \
  ROW(EQUATIONS)

#define QZ_BODY_PROPS_FLASH3(ROW)                                                                      \
  ROW(LINKS, PROPS_FLASH3)                                                                             \
  QZ_FLASH3_OPTION_ROWS(ROW)                                                                           \
  QZ_THREE_PHASE_STATE_ROWS(ROW)                                                                       \
  QZ_FLASH3_PHASE_ROWS(ROW)                                                                            \
  QZ_FLASH2_POLYMER_ROWS(ROW)                                                                          \
  QZ_FLASH3_HOOK_ROWS(ROW)                                                                             \
  ROW(DECLARE, double Sigma126598192(); double Sigma127139248(); double Sigma127210008();              \
               double Sigma127210520();)

// The entropies of the mixture and of each phase after VFR, the handles of
// the local entropy calls after DSID.
#define QZ_BODY_PROPS_FLASH3_ENTR(ROW)                                                                 \
  ROW(LINKS, PROPS_FLASH3_ENTR)                                                                        \
  QZ_FLASH3_OPTION_ROWS(ROW)                                                                           \
  QZ_THREE_PHASE_STATE_ROWS(ROW)                                                                       \
  ROW(MEMBER, S,                 QZ_ENTR_MOL,                     0, nullptr)                              \
  ROW(MEMBER, SL1,               QZ_ENTR_MOL_LIQ,                 0, nullptr)                              \
  ROW(MEMBER, SL2,               QZ_ENTR_MOL_LIQ,                 0, nullptr)                              \
  ROW(MEMBER, SV,                QZ_ENTR_MOL_VAP,                 0, nullptr)                              \
  QZ_FLASH3_PHASE_ROWS(ROW)                                                                            \
  ROW(MEMBER, DSID_ENTR_VAP,     QZ_NOTYPE,                       0, nullptr)                              \
  ROW(MEMBER, DSID_ENTR_LIQ1,    QZ_NOTYPE,                       0, nullptr)                              \
  ROW(MEMBER, DSID_ENTR_LIQ2,    QZ_NOTYPE,                       0, nullptr)                              \
  QZ_FLASH2_POLYMER_ROWS(ROW)                                                                          \
  QZ_FLASH3_HOOK_ROWS(ROW)                                                                             \
  ROW(DECLARE, double Sigma127352832(); double Sigma127353024(); double Sigma127353280();              \
               double Sigma127353472();)
// clang-format on
