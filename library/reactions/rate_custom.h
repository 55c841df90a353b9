// The custom rate model: the power-law skeleton (rate constant, guarded
// powers, driving force) with the rate multiplied by CUSTOMTERM, the
// reaction's custom variables copied from its configuration, and property
// arrays over the model's component list that logical switches and phase
// flags turn on (saturation pressures, partial pressures, fugacity and
// activity coefficients). Rows in class order (frame/container_kit.h); the
// hooks are in rate_custom.cpp.
//
// The arrays suffixed L, 1, 2, SL and V (Y for the fractions) belong to the
// liquid, first and second liquid, liquid-plus-solid and vapour phases
// (LIQUIDPHASE ... VAPORPHASE). The mass-fraction, concentration and
// molality arrays and the *COMPNEEDED switches are registered and
// dimensioned for the host; no equation of the model reads them.
#pragma once

#include "reactions/rate_models.h"

// clang-format off
#define QZ_BODY_CUSTOMRXNRATE(ROW)                                                                   \
  ROW(LINKS, CUSTOMRXNRATE)                                                                          \
  QZ_RATE_MODEL_EXTERNALS(ROW)                                                                       \
  ROW(MEMBER, IRXNCFG,             QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>, 0, nullptr)              \
  ROW(MEMBER, CALCULATEPSAT,       QZ_LOGICALPARAMETER,              0, nullptr)                     \
  ROW(MEMBER, CALCULATEPP,         QZ_LOGICALPARAMETER,              0, nullptr)                     \
  ROW(MEMBER, CALCULATEPHI,        QZ_LOGICALPARAMETER,              0, nullptr)                     \
  ROW(MEMBER, CALCULATEGAMMA,      QZ_LOGICALPARAMETER,              0, nullptr)                     \
  ROW(MEMBER, MOLARCOMPNEEDED,     QZ_LOGICALPARAMETER,              0, nullptr)                     \
  ROW(MEMBER, MOLALCOMPNEEDED,     QZ_LOGICALPARAMETER,              0, nullptr)                     \
  ROW(MEMBER, MOLEFRACCOMPNEEDED,  QZ_LOGICALPARAMETER,              0, nullptr)                     \
  ROW(MEMBER, MASSFRACCOMPNEEDED,  QZ_LOGICALPARAMETER,              0, nullptr)                     \
  ROW(MEMBER, MASSCONCCOMPNEEDED,  QZ_LOGICALPARAMETER,              0, nullptr)                     \
  ROW(MEMBER, LIQUIDPHASE,         QZ_LOGICALPARAMETER,              0, nullptr)                     \
  ROW(MEMBER, L1PHASE,             QZ_LOGICALPARAMETER,              0, nullptr)                     \
  ROW(MEMBER, L2PHASE,             QZ_LOGICALPARAMETER,              0, nullptr)                     \
  ROW(MEMBER, SLPHASE,             QZ_LOGICALPARAMETER,              0, nullptr)                     \
  ROW(MEMBER, VAPORPHASE,          QZ_LOGICALPARAMETER,              0, nullptr)                     \
  ROW(MEMBER, PSAT,                qz::Array_S<QZ_PRESSURE>,         0, nullptr)                     \
  ROW(MEMBER, PARTIALPRESSURE,     qz::Array_S<QZ_PRESSURE>,         0, nullptr)                     \
  ROW(MEMBER, GAMMA,               qz::Array_S<QZ_ACT_COEFF_LIQ>,    0, nullptr)                     \
  ROW(MEMBER, GAMMA1,              qz::Array_S<QZ_ACT_COEFF_LIQ>,    0, nullptr)                     \
  ROW(MEMBER, GAMMA2,              qz::Array_S<QZ_ACT_COEFF_LIQ>,    0, nullptr)                     \
  ROW(MEMBER, GAMMASL,             qz::Array_S<QZ_ACT_COEFF_LIQ>,    0, nullptr)                     \
  ROW(MEMBER, PHIL,                qz::Array_S<QZ_FUGA_LIQ>,         0, nullptr)                     \
  ROW(MEMBER, PHIL1,               qz::Array_S<QZ_FUGA_LIQ>,         0, nullptr)                     \
  ROW(MEMBER, PHIL2,               qz::Array_S<QZ_FUGA_LIQ>,         0, nullptr)                     \
  ROW(MEMBER, PHISL,               qz::Array_S<QZ_FUGA_LIQ>,         0, nullptr)                     \
  ROW(MEMBER, PHIV,                qz::Array_S<QZ_FUGA_VAP>,         0, nullptr)                     \
  ROW(MEMBER, FUGL,                qz::Array_S<QZ_PRESSURE>,         0, nullptr)                     \
  ROW(MEMBER, FUGL1,               qz::Array_S<QZ_PRESSURE>,         0, nullptr)                     \
  ROW(MEMBER, FUGL2,               qz::Array_S<QZ_PRESSURE>,         0, nullptr)                     \
  ROW(MEMBER, FUGSL,               qz::Array_S<QZ_PRESSURE>,         0, nullptr)                     \
  ROW(MEMBER, FUGV,                qz::Array_S<QZ_PRESSURE>,         0, nullptr)                     \
  ROW(MEMBER, X,                   qz::Array_S<QZ_MOLEFRACTION>,     0, nullptr)                     \
  ROW(MEMBER, X1,                  qz::Array_S<QZ_MOLEFRACTION>,     0, nullptr)                     \
  ROW(MEMBER, X2,                  qz::Array_S<QZ_MOLEFRACTION>,     0, nullptr)                     \
  ROW(MEMBER, XSL,                 qz::Array_S<QZ_MOLEFRACTION>,     0, nullptr)                     \
  ROW(MEMBER, Y,                   qz::Array_S<QZ_MOLEFRACTION>,     0, nullptr)                     \
  ROW(MEMBER, XM,                  qz::Array_S<QZ_MASSFRACTION>,     0, nullptr)                     \
  ROW(MEMBER, XM1,                 qz::Array_S<QZ_MASSFRACTION>,     0, nullptr)                     \
  ROW(MEMBER, XM2,                 qz::Array_S<QZ_MASSFRACTION>,     0, nullptr)                     \
  ROW(MEMBER, XMSL,                qz::Array_S<QZ_MASSFRACTION>,     0, nullptr)                     \
  ROW(MEMBER, YM,                  qz::Array_S<QZ_MASSFRACTION>,     0, nullptr)                     \
  ROW(MEMBER, CONCL,               qz::Array_S<QZ_CONC_MOLE>,        0, nullptr)                     \
  ROW(MEMBER, CONCL1,              qz::Array_S<QZ_CONC_MOLE>,        0, nullptr)                     \
  ROW(MEMBER, CONCL2,              qz::Array_S<QZ_CONC_MOLE>,        0, nullptr)                     \
  ROW(MEMBER, CONCSL,              qz::Array_S<QZ_CONC_MOLE>,        0, nullptr)                     \
  ROW(MEMBER, CONCV,               qz::Array_S<QZ_CONC_MOLE>,        0, nullptr)                     \
  ROW(MEMBER, MOLALL,              qz::Array_S<QZ_MOLALITY>,         0, nullptr)                     \
  ROW(MEMBER, MOLALL1,             qz::Array_S<QZ_MOLALITY>,         0, nullptr)                     \
  ROW(MEMBER, MOLALL2,             qz::Array_S<QZ_MOLALITY>,         0, nullptr)                     \
  ROW(MEMBER, MOLALSL,             qz::Array_S<QZ_MOLALITY>,         0, nullptr)                     \
  ROW(MEMBER, CONCML,              qz::Array_S<QZ_CONC_MASS>,        0, nullptr)                     \
  ROW(MEMBER, CONCML1,             qz::Array_S<QZ_CONC_MASS>,        0, nullptr)                     \
  ROW(MEMBER, CONCML2,             qz::Array_S<QZ_CONC_MASS>,        0, nullptr)                     \
  ROW(MEMBER, CONCMSL,             qz::Array_S<QZ_CONC_MASS>,        0, nullptr)                     \
  ROW(MEMBER, CONCMV,              qz::Array_S<QZ_CONC_MASS>,        0, nullptr)                     \
  ROW(MEMBER, DFC,                 QZ_REALVARIABLE,                  0,                              \
      "Driving force constant for forward reaction")                                                 \
  ROW(MEMBER, DFCREV,              QZ_REALVARIABLE,                  0,                              \
      "Driving force constant for reverse reaction")                                                 \
  ROW(MEMBER, ACTIVECOMPS,         QZ_STRINGSET,                     0, nullptr)                     \
  ROW(MEMBER, CONCUSER,            qz::Array_S<QZ_REALVARIABLE>,     0,                              \
      "Concentration in user-specified units")                                                       \
  ROW(MEMBER, DRVSCALE,            QZ_REALVARIABLE,                  0,                              \
      "Scaling factor for driving force")                                                            \
  ROW(MEMBER, CUSTOMTERM,          QZ_REALVARIABLE,                  0, nullptr)                     \
  ROW(MEMBER, COMPDRVFORCETERM,    qz::Array_S<QZ_REALVARIABLE>,     0,                              \
      "Driving force contribution for a component")                                                  \
  ROW(MEMBER, COMPDRVFORCETERMREV, qz::Array_S<QZ_REALVARIABLE>,     0,                              \
      "Reverse driving force contribution for a component")                                          \
  ROW(MEMBER, VARNAMELIST,         QZ_STRINGSET,                     0, nullptr)                     \
  ROW(MEMBER, OUTPUTVARNAME,       QZ_STRINGPARAMETER,               0, nullptr)                     \
  ROW(MEMBER, CUSTOMVARS,          qz::Array_S<QZ_CUSTOMVARSTRUCT>,  0, nullptr)                     \
  ROW(GLOBAL_DEFAULTS)                                                                               \
  ROW(ASSIGNMENTS)                                                                                   \
  ROW(EQUATIONS)                                                                                     \
  ROW(DIMENSIONS)                                                                                    \
  ROW(USABLE)                                                                                        \
  ROW(DECLARE,                                                                                       \
      double Prod107019048(int skip);                                                                \
      double Prod107020208(int skip);                                                                \
      double Prod125953816(int skip);)
// clang-format on
