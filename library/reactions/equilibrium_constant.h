// The equilibrium constant of one reaction of a reaction configuration:
// LNKEQ(IRXN) and KEQ(IRXN) of the holder, by a temperature correlation, from
// the components' ideal-gas Gibbs energies, or by an electrolyte property
// routine, as the reaction's parameters choose. Rows in class order
// (frame/container_kit.h); the hooks are in equilibrium_constant.cpp.
//
// Every external reference binds to the holder's member of the same name:
// IRXN, T, KEQ and LNKEQ are the contract with the kinetic rate models.
#pragma once

#include "references/instances.h"

// clang-format off
#define QZ_BODY_CALCKEQ(ROW)                                                                        \
  ROW(LINKS, CALCKEQ)                                                                               \
  ROW(EXTERNALS, (CLSDIST, qz::Array_I<QZ_VEXCLSDISTUNION>), (ICFG, QZ_INTEGERPARAMETER),           \
      (ICLS, QZ_INTEGERPARAMETER), (IRXN, QZ_STRINGPARAMETER),                                      \
      (IRXNCFGMODEL, qz::Array_I<QZ_VEXRXNCFGMODEL>), (IRXNCONCTYPE, QZ_INTEGERPARAMETER),          \
      (ISUBCLS, QZ_INTEGERPARAMETER), (KEQ, qz::Array_S<QZ_NOTYPE>),                                \
      (LNKEQ, qz::Array_S<QZ_NOTYPE>), (T, QZ_TEMPERATURE))                                         \
  ROW(MEMBER, IRXNCFG,    QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>, 0, nullptr)                      \
  ROW(MEMBER, P_REF,      QZ_REALPARAMETER,                        0, nullptr)                      \
  ROW(MEMBER, EPS,        QZ_REALPARAMETER,                        0, nullptr)                      \
  ROW(MEMBER, G_0,        qz::Array_S<QZ_GIBBS_MOL_VAP>,           0, nullptr)                      \
  ROW(MEMBER, DG_0,       QZ_GIBBS_MOL_VAP,                        0, nullptr)                      \
  ROW(MEMBER, ZEQ,        qz::Array_S<QZ_MOLEFRACTION>,            0, nullptr)                      \
  ROW(MEMBER, TEQ,        QZ_TEMPERATURE,                          0,                               \
      "Temperature at which equilibrium constant is computed")                                      \
  ROW(MEMBER, STOIC_COEF, qz::Array_S<QZ_NOTYPE>,                  0, nullptr)                      \
  ROW(GLOBAL_DEFAULTS)                                                                              \
  ROW(ASSIGNMENTS)                                                                                  \
  ROW(EQUATIONS)                                                                                    \
  ROW(DIMENSIONS)                                                                                   \
  ROW(USABLE)
// clang-format on
