// The point kinetics models and the reaction dispatch union.
//
// QZ_VEXRXNBASEMODEL declares the quantities of one reacting point (state
// per phase, constants and rates per reaction, generation rates per phase
// and component, heat-of-reaction corrections) and registers no equation;
// QZ_VEXRXNMODEL, derived from it, holds the concentration sub-models, one
// class union per kinetic class and one reaction union per reaction, hands
// each its configuration and identity, and registers the molar weights,
// the generation rates and the heat-of-reaction corrections.
// QZ_VEXRXNDISTUNION gives its reaction the one rate model its class
// selects, or the zero rate when the reaction is off; its sub-models reach
// the point model's quantities through its external references of the same
// names. Rows in class order (frame/container_kit.h); the hooks are in
// point_models.cpp.
#pragma once

// clang-format off

#define QZ_VEX_INTERNAL "VEX internal parameter; do not modify."

#define QZ_BODY_VEXRXNBASEMODEL(ROW)                                                               \
  ROW(MEMBER, IRXNCFG,         QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNBASECFG>, 0, nullptr)            \
  ROW(MEMBER, ICFG,            QZ_INTEGERPARAMETER,            0, QZ_VEX_INTERNAL)                 \
  ROW(MEMBER, T,               QZ_TEMPERATURE,                 0, "Temperature")                   \
  ROW(MEMBER, P,               QZ_PRESSURE,                    0, "Pressure")                      \
  ROW(MEMBER, Z,               qz::Array_SS<QZ_MOLEFRACTION>,  0, "Mole fraction")                 \
  ROW(MEMBER, RHO,             qz::Array_S<QZ_DENS_MOL>,       0, "Mixed molar density")           \
  ROW(MEMBER, MW,              qz::Array_S<QZ_MOLWEIGHT>,      0, "Total molar weight")            \
  ROW(MEMBER, HOLDUP,          qz::Array_S<QZ_FRACTION>,       0, "Holdup for each phase")         \
  ROW(MEMBER, CATEFF,          qz::Array_S<QZ_FRACTION>,       0,                                  \
      "Catalyst efficiency for each phase")                                                        \
  ROW(MEMBER, K,               qz::Array_S<QZ_POS_LARGE>,      0, "Rate constant")                 \
  ROW(MEMBER, KREV,            qz::Array_S<QZ_POS_LARGE>,      0,                                  \
      "Reverse reaction rate constant")                                                            \
  ROW(MEMBER, KEQ,             qz::Array_S<QZ_NOTYPE>,         0, "Equilibrium constant")          \
  ROW(MEMBER, LNKEQ,           qz::Array_S<QZ_NOTYPE>,         0,                                  \
      "Natural log of equilibrium constant")                                                       \
  ROW(MEMBER, DRVFORCETERM,    qz::Array_S<QZ_POS_LARGE>,      0, nullptr)                         \
  ROW(MEMBER, DRVFORCETERMREV, qz::Array_S<QZ_POS_LARGE>,      0, nullptr)                         \
  ROW(MEMBER, RATE,            qz::Array_S<QZ_REACTION>,       0, "Reaction rate")                 \
  ROW(MEMBER, COMPRATE,        qz::Array_SS<QZ_REACTION>,      0, "Species net generation rate")   \
  ROW(MEMBER, QRXNCORR,        QZ_HEAT_REACT,                  0,                                  \
      "Heat of reaction correction to duty")                                                       \
  ROW(MEMBER, QRXNCORRPHASE,   qz::Array_S<QZ_HEAT_REACT>,     0,                                  \
      "Heat of reaction correction to duty in a given phase")                                      \
  ROW(MEMBER, QREACTION,       QZ_HEAT_REACT,                  0,                                  \
      "Heat of reaction calculated for simple properties only")                                    \
  ROW(ASSIGNMENTS)                                                                                 \
  ROW(DIMENSIONS)

#define QZ_BODY_VEXRXNMODEL(ROW)                                                                   \
  ROW(EXTERNALS, (IRXNCFGMODEL, qz::Array_I<QZ_VEXRXNCFGMODEL>))                                   \
  ROW(MEMBER, RXNSTATUS, qz::Array_S<QZ_VEXRXNSTATUS>,      0, nullptr)                            \
  ROW(MEMBER, DRVFORCE,  qz::Array_I<QZ_MF2CONC>,           0, nullptr)                            \
  ROW(MEMBER, IDRVFORCE, QZ_CALCCONC,                       0, nullptr)                            \
  ROW(MEMBER, CLSDIST,   qz::Array_I<QZ_VEXCLSDISTUNION>,   0, nullptr)                            \
  ROW(MEMBER, RXNDIST,   qz::Array_S<QZ_VEXRXNDISTUNION>,   0, nullptr)                            \
  ROW(ASSIGNMENTS)                                                                                 \
  ROW(EQUATIONS)                                                                                   \
  ROW(DIMENSIONS)                                                                                  \
  ROW(USABLE)

// The external references come first, in alphabetical order; each rate
// model array is registered after its index set.
#define QZ_BODY_VEXRXNDISTUNION(ROW)                                                               \
  ROW(EXTERNALS, (CATEFF, qz::Array_S<QZ_FRACTION>), (CLSDIST, qz::Array_I<QZ_VEXCLSDISTUNION>),   \
      (DRVFORCE, qz::Array_I<QZ_MF2CONC>), (DRVFORCETERM, qz::Array_S<QZ_POS_LARGE>),              \
      (DRVFORCETERMREV, qz::Array_S<QZ_POS_LARGE>), (HOLDUP, qz::Array_S<QZ_FRACTION>),            \
      (ICFG, QZ_INTEGERPARAMETER), (IRXNCFGMODEL, qz::Array_I<QZ_VEXRXNCFGMODEL>),                 \
      (K, qz::Array_S<QZ_POS_LARGE>), (KEQ, qz::Array_S<QZ_NOTYPE>),                               \
      (KREV, qz::Array_S<QZ_POS_LARGE>), (LNKEQ, qz::Array_S<QZ_NOTYPE>),                          \
      (MW, qz::Array_S<QZ_MOLWEIGHT>), (P, QZ_PRESSURE), (RATE, qz::Array_S<QZ_REACTION>),         \
      (RHO, qz::Array_S<QZ_DENS_MOL>), (RXNSTATUS, qz::Array_S<QZ_VEXRXNSTATUS>),                  \
      (T, QZ_TEMPERATURE), (Z, qz::Array_SS<QZ_MOLEFRACTION>))                                     \
  ROW(MEMBER, IRXNCFG,      QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>, 0, nullptr)                   \
  ROW(MEMBER, IRXN,         QZ_STRINGPARAMETER,  0, QZ_VEX_INTERNAL)                               \
  ROW(MEMBER, RXNCLASS,     QZ_STRINGPARAMETER,  0, nullptr)                                       \
  ROW(MEMBER, ICLS,         QZ_INTEGERPARAMETER, 0, QZ_VEX_INTERNAL)                               \
  ROW(MEMBER, ISUBCLS,      QZ_INTEGERPARAMETER, 0, QZ_VEX_INTERNAL)                               \
  ROW(MEMBER, IRXNCONCTYPE, QZ_INTEGERPARAMETER, 0, QZ_VEX_INTERNAL)                               \
  QZ_ARRAY_ROWS(ROW, SET1, POWERLAW, qz::Array_I<QZ_POWERLAWRXNRATE>, 0, nullptr)                  \
  QZ_ARRAY_ROWS(ROW, SET1, LHHW,     qz::Array_I<QZ_LHHWRXNRATE>, 0, nullptr)                      \
  QZ_ARRAY_ROWS(ROW, SET1, GLHHW,    qz::Array_I<QZ_GLHHWRXNRATE>, 0, nullptr)                     \
  QZ_ARRAY_ROWS(ROW, SET1, EQUIL,    qz::Array_I<QZ_EQUILRXNRATE>, 0, nullptr)                     \
  QZ_ARRAY_ROWS(ROW, SET1, CUSTOM,   qz::Array_I<QZ_CUSTOMRXNRATE>, 0, nullptr)                    \
  ROW(INDEX_SETS)                                                                                  \
  ROW(ASSIGNMENTS)                                                                                 \
  ROW(EQUATIONS)                                                                                   \
  ROW(DIMENSIONS)                                                                                  \
  ROW(USABLE)

// clang-format on
