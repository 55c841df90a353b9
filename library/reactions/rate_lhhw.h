// The LHHW rate model: a power-law driving force, forward minus reverse,
// divided by an adsorption expression. Rows in class order
// (frame/container_kit.h); its hooks are in rate_lhhw.cpp, the kit it
// shares with the other rate models in rate_kit.h.
//
// Like every kinetic rate model it lives as an element of a reaction's
// dispatch union and takes its options, coefficients and sets from the
// configuration IRXNCFG names: the reaction's parameters and their LHHW
// parameters LHHW(1), whose ADSPARAM(i) give each adsorption term's
// components and exponents.
#pragma once

#include "reactions/rate_models.h"

// clang-format off

#define QZ_BODY_LHHWRXNRATE(ROW)                                                                       \
  QZ_RATE_MODEL_HEAD_ROWS(ROW, LHHWRXNRATE)                                                            \
  ROW(MEMBER, ADSTERMSET,   QZ_INTEGERSET,   0, "Set of LHHW adsorption terms")                        \
  ROW(MEMBER, ACTIVECOMPS,  QZ_STRINGSET,    0, nullptr)                                               \
  ROW(MEMBER, DRVSCALE,     QZ_REALVARIABLE, 0, "Scaling factor for driving force")                    \
  ROW(MEMBER, ADSSCALE,     QZ_REALVARIABLE, 0, "Scaling factor for the adsorption expression")        \
  ROW(MEMBER, KADTERMSCALE, qz::Array_I<QZ_REALVARIABLE>, 0, "Scaling factor for kadterm")             \
  ROW(MEMBER, LNKADS,       qz::Array_I<QZ_REALVARIABLE>, 0, nullptr)                                  \
  ROW(MEMBER, KADS,         qz::Array_I<QZ_REALVARIABLE>, 0, nullptr)                                  \
  ROW(MEMBER, ADSEXPRESS,   QZ_REALVARIABLE, 0, nullptr)                                               \
  ROW(MEMBER, COMPDRVFORCETERM,    qz::Array_S<QZ_REALVARIABLE>, 0,                                    \
      "Driving force contribution of a component")                                                     \
  ROW(MEMBER, COMPDRVFORCETERMREV, qz::Array_S<QZ_REALVARIABLE>, 0,                                    \
      "Reverse driving force contribution of a component")                                             \
  ROW(MEMBER, CONCUSER,     qz::Array_S<QZ_REALVARIABLE>, 0, "Concentration in user-specified units")  \
  ROW(MEMBER, ADSCOMPDRVFORCETERM, qz::Array_IS<QZ_REALVARIABLE>, 0, nullptr)                          \
  QZ_ARRAY_ROWS(ROW, SET1, EQUILCALC, qz::Array_I<QZ_CALCKEQ>, 0, nullptr)                             \
  QZ_RATE_MODEL_HOOK_ROWS(ROW)                                                                         \
  ROW(DECLARE,                                                                                         \
      double Prod106448040(QZ_IntegerSetIter& i, int skip);                                            \
      double Prod106452360(QZ_IntegerSetIter& i, int skip);                                            \
      double Prod106471080(int skip);                                                                  \
      double Prod106474200(int skip);                                                                  \
      double Prod106489280(int skip);                                                                  \
      double Sigma106447760();                                                                         \
      double Sigma106451720();                                                                         \
      QZ_SetValue& UnionFn106227624();                                                                 \
      double Prod125750552(QZ_IntegerSetIter& i, int skip);                                            \
      double Prod125979128(int skip);                                                                  \
      double Prod125982040(int skip);                                                                  \
      double Sigma125750192();)

// clang-format on
