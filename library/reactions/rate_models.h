// The kinetic rate models. Rows in class order (frame/container_kit.h); the
// kit they share is rate_kit.h, each model's hooks are in its
// rate_<model>.cpp. The configuration model's members they read are in
// configuration_models.h.
//
// A rate model lives as an element of a reaction's dispatch union and finds
// its reaction, state and configuration model through external references
// of the enclosing models; its parameters it finds through the global
// configuration structure that IRXNCFG names. The equilibrium sub-model in
// EQUILCALC finds its own references (CLSDIST, ICFG, ICLS, IRXN,
// IRXNCFGMODEL, IRXNCONCTYPE, ISUBCLS, KEQ, LNKEQ, T) in the rate model,
// which is why the rate model declares some it does not read itself.
#pragma once

// clang-format off

// --- the references every kinetic rate model declares -------------------------------------

#define QZ_RATE_MODEL_EXTERNALS(ROW)                                                               \
  ROW(EXTERNALS, (CATEFF, qz::Array_S<QZ_FRACTION>), (CLSDIST, qz::Array_I<QZ_VEXCLSDISTUNION>),   \
      (DRVFORCE, qz::Array_I<QZ_MF2CONC>), (DRVFORCETERM, qz::Array_S<QZ_POS_LARGE>),              \
      (DRVFORCETERMREV, qz::Array_S<QZ_POS_LARGE>), (HOLDUP, qz::Array_S<QZ_FRACTION>),            \
      (ICFG, QZ_INTEGERPARAMETER), (ICLS, QZ_INTEGERPARAMETER), (IRXN, QZ_STRINGPARAMETER),        \
      (IRXNCFGMODEL, qz::Array_I<QZ_VEXRXNCFGMODEL>), (IRXNCONCTYPE, QZ_INTEGERPARAMETER),         \
      (ISUBCLS, QZ_INTEGERPARAMETER), (K, qz::Array_S<QZ_POS_LARGE>), (KEQ, qz::Array_S<QZ_NOTYPE>), \
      (KREV, qz::Array_S<QZ_POS_LARGE>), (LNKEQ, qz::Array_S<QZ_NOTYPE>),                          \
      (MW, qz::Array_S<QZ_MOLWEIGHT>), (P, QZ_PRESSURE), (RATE, qz::Array_S<QZ_REACTION>),         \
      (RHO, qz::Array_S<QZ_DENS_MOL>), (T, QZ_TEMPERATURE), (Z, qz::Array_SS<QZ_MOLEFRACTION>))

// The head of the power-law, LHHW and generalised LHHW rate models: their
// links, references, configuration and driving-force constants; and their
// hooks.
#define QZ_RATE_MODEL_HEAD_ROWS(ROW, NAME)                                                          \
  ROW(LINKS, NAME)                                                                                   \
  QZ_RATE_MODEL_EXTERNALS(ROW)                                                                       \
  ROW(MEMBER, IRXNCFG,  QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>, 0, nullptr)                         \
  ROW(MEMBER, DFC,      QZ_REALVARIABLE, 0, "Driving force constant for forward reaction")           \
  ROW(MEMBER, DFCREV,   QZ_REALVARIABLE, 0, "Driving force constant for reverse reaction")
#define QZ_RATE_MODEL_HOOK_ROWS(ROW) \
  ROW(GLOBAL_DEFAULTS)               \
  ROW(INDEX_SETS)                    \
  ROW(ASSIGNMENTS)                   \
  ROW(EQUATIONS)                     \
  ROW(DIMENSIONS)                    \
  ROW(USABLE)

// --- the power-law rate model ---------------------------------------------------------------

#define QZ_BODY_POWERLAWRXNRATE(ROW)                                                                 \
  QZ_RATE_MODEL_HEAD_ROWS(ROW, POWERLAWRXNRATE)                                                      \
  QZ_ARRAY_ROWS(ROW, SET1, EQUILCALC, qz::Array_I<QZ_CALCKEQ>, 0, nullptr)                           \
  ROW(MEMBER, COMPDRVFORCETERM,    qz::Array_S<QZ_REALVARIABLE>, 0,                                  \
      "Driving force contribution for a component")                                                  \
  ROW(MEMBER, COMPDRVFORCETERMREV, qz::Array_S<QZ_REALVARIABLE>, 0,                                  \
      "Reverse driving force contribution for a component")                                          \
  ROW(MEMBER, ACTIVECOMPS, QZ_STRINGSET,                 0, nullptr)                                 \
  ROW(MEMBER, CONCUSER,    qz::Array_S<QZ_REALVARIABLE>, 0, "Concentration in user-specified units") \
  ROW(MEMBER, DRVSCALE,    QZ_REALVARIABLE,              0, "Scaling factor for driving force")      \
  QZ_RATE_MODEL_HOOK_ROWS(ROW)                                                                       \
  ROW(DECLARE,                                                                                       \
      double Prod106212664(int skip);                                                                \
      double Prod106259784(int skip);                                                                \
      double Prod106262384(int skip);                                                                \
      double Prod124953560(int skip);                                                                \
      double Prod124956728(int skip);)

// clang-format on
