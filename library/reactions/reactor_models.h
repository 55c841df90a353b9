// The models a reactor holds to get the rates of a reaction configuration:
// at one point (VEXRXNRATE), along a profile of points (VEXPLUGRXNRATE),
// their forms whose sub-models a holder may replace (VEXRXNRATECUSTOM,
// VEXPLUGRXNRATECUSTOM) and a plain holder of replaceable sub-models
// (VEXRXNCONTAINER). Rows in class order (frame/container_kit.h); their
// hooks are in reactor_models.cpp.
//
// Each holds the configuration-level model as element 1 of IRXNCFGMODEL
// and one point model per point, passes them the configuration's name and
// the state of the reacting phase, and reads the rates back by equations
// of its own. A point model finds IRXNCFGMODEL through its external
// reference of that name, which binds to the holder's member.
#pragma once

// clang-format off

// --- at one point -----------------------------------------------------------------------------

#define QZ_BODY_VEXRXNRATE(ROW)                                                                  \
  ROW(MEMBER, IRXNCFG,  QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>, 0, nullptr)                     \
  ROW(MEMBER, PHASE,    QZ_PHASETYPE_VEXRXNRATE,          0, "Phase in which reaction occurs")    \
  ROW(MEMBER, T,        QZ_TEMPERATURE,                   0, "Temperature")                       \
  ROW(MEMBER, P,        QZ_PRESSURE,                      0, "Pressure")                          \
  ROW(MEMBER, Z,        qz::Array_S<QZ_MOLEFRACTION>,     0, "Mole fractions in specified phase") \
  ROW(MEMBER, MWS,      qz::Array_S<QZ_MOLWEIGHT>,        0, nullptr)                             \
  ROW(MEMBER, RHO,      QZ_DENS_MOL,                      0, "Molar density in specified phase")  \
  ROW(MEMBER, SOLIDCATALYSTPRESENT, QZ_YESNO,             0,                                      \
      "Are solid-catalyzed reactions taking place?")                                              \
  ROW(MEMBER, BEDVOIDAGE, QZ_FRACTION,                    0, "Bed voidage")                       \
  ROW(MEMBER, CATDENSITY, QZ_DENS_MASS,                   0, "Catalyst mass density")             \
  ROW(MEMBER, RATE,     qz::Array_S<QZ_REACTION>,         0,                                      \
      "Component generation rates per unit phase volume")                                        \
  ROW(MEMBER, DHRXNREF, qz::Array_S<QZ_ENTH_MOL>,         0,                                      \
      "Heat of reaction at reference conditions")                                                 \
  ROW(MEMBER, QRXNCORR, QZ_HEAT_REACT,                    0, nullptr)                             \
  QZ_ARRAY_ROWS(ROW, SET1, IRXNCFGMODEL, qz::Array_I<QZ_VEXRXNCFGMODEL>, 0, nullptr)              \
  ROW(MEMBER, IRXNMODEL, QZ_VEXRXNMODEL,                  0, nullptr)                             \
  ROW(INDEX_SETS)                                                                                 \
  ROW(ASSIGNMENTS)                                                                                \
  ROW(EQUATIONS)                                                                                  \
  ROW(DIMENSIONS)                                                                                 \
  ROW(USABLE)

// The same with replaceable sub-models: the references come first, the
// configuration reference accepts any base configuration.
#define QZ_BODY_VEXRXNRATECUSTOM(ROW)                                                            \
  QZ_ARRAY_ROWS(ROW, SET1, IRXNCFGMODEL, QZ_Virtual<qz::Array_I<QZ_VEXRXNBASECFGMODEL>>, 0,      \
      nullptr)                                                                                   \
  ROW(MEMBER, IRXNMODEL, QZ_Virtual<QZ_VEXRXNBASEMODEL>,  0, nullptr)                             \
  ROW(MEMBER, IRXNCFG,  QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNBASECFG>, 0, nullptr)                 \
  ROW(MEMBER, PHASE,    QZ_PHASETYPE_VEXRXNRATECUSTOM,    0, nullptr)                             \
  ROW(MEMBER, T,        QZ_TEMPERATURE,                   0, "Temperature")                       \
  ROW(MEMBER, P,        QZ_PRESSURE,                      0, "Pressure")                          \
  ROW(MEMBER, Z,        qz::Array_S<QZ_MOLEFRACTION>,     0, "Mole fractions in specified phase") \
  ROW(MEMBER, MWS,      qz::Array_S<QZ_MOLWEIGHT>,        0, nullptr)                             \
  ROW(MEMBER, RHO,      QZ_DENS_MOL,                      0, "Molar density")                     \
  ROW(MEMBER, SOLIDCATALYSTPRESENT, QZ_YESNO,             0,                                      \
      "Are solid-catalyzed reactions taking place?")                                              \
  ROW(MEMBER, BEDVOIDAGE, QZ_FRACTION,                    0, "Reactor bed voidage")               \
  ROW(MEMBER, CATDENSITY, QZ_DENS_MASS,                   0, "Catalyst mass density")             \
  ROW(MEMBER, RATE,     qz::Array_S<QZ_REACTION>,         0,                                      \
      "Component generation rates per unit phase volume")                                        \
  ROW(MEMBER, DHRXNREF, qz::Array_S<QZ_ENTH_MOL>,         0,                                      \
      "Heat of reaction at reference conditions")                                                 \
  ROW(MEMBER, QRXNCORR, QZ_HEAT_REACT,                    0, "Heat of reaction correction to duty") \
  ROW(INDEX_SETS)                                                                                 \
  ROW(ASSIGNMENTS)                                                                                \
  ROW(EQUATIONS)                                                                                  \
  ROW(DIMENSIONS)                                                                                 \
  ROW(USABLE)

// IMAXCFGS replaceable configuration-level models and one replaceable point
// model; nothing passed to them, no equation.
#define QZ_BODY_VEXRXNCONTAINER(ROW)                                                             \
  QZ_ARRAY_ROWS(ROW, SET1, IRXNCFGMODEL, QZ_Virtual<qz::Array_I<QZ_VEXRXNBASECFGMODEL>>, 0,      \
      nullptr)                                                                                   \
  ROW(MEMBER, IRXNMODEL, QZ_Virtual<QZ_VEXRXNBASEMODEL>,  0, nullptr)                             \
  ROW(MEMBER, IMAXCFGS,  QZ_INTEGERPARAMETER,             0, nullptr)                             \
  ROW(INDEX_SETS)                                                                                 \
  ROW(DIMENSIONS)                                                                                 \
  ROW(USABLE)

// --- along a profile ----------------------------------------------------------------------------

#define QZ_BODY_VEXPLUGRXNRATE(ROW)                                                              \
  ROW(MEMBER, IRXNCFG,  QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>, 0, nullptr)                     \
  ROW(MEMBER, NPOINTS,  QZ_INTEGERPARAMETER,              0,                                      \
      "Number of points at which rates are calculated")                                           \
  ROW(MEMBER, PHASE,    QZ_PHASETYPE_VEXPLUGRXNRATE,      0, "Phase in which reaction occurs")    \
  QZ_ARRAY_ROWS(ROW, SET1, T, qz::Array_I<QZ_TEMPERATURE>, 0, "Temperature at each point")        \
  QZ_ARRAY_ROWS(ROW, SET1, P, qz::Array_I<QZ_PRESSURE>, 0, "Pressure at each point")              \
  QZ_ARRAY_ROWS(ROW, SET2, Z, qz::Array_SI<QZ_MOLEFRACTION>, 0,                                   \
      "Mole fractions in specified phase")                                                        \
  ROW(MEMBER, MWS,      qz::Array_S<QZ_MOLWEIGHT>,        0, nullptr)                             \
  QZ_ARRAY_ROWS(ROW, SET1, RHO, qz::Array_I<QZ_DENS_MOL>, 0,                                      \
      "Molar density of specified phase at each point")                                           \
  ROW(MEMBER, SOLIDCATALYSTPRESENT, QZ_YESNO,             0,                                      \
      "Are solid-catalyzed reactions taking place?")                                              \
  ROW(MEMBER, BEDVOIDAGE, QZ_FRACTION,                    0, "Reactor bed voidage")               \
  ROW(MEMBER, CATDENSITY, QZ_DENS_MASS,                   0, "Catalyst mass density")             \
  QZ_ARRAY_ROWS(ROW, SET2, RATE, qz::Array_SI<QZ_REACTION>, 0,                                    \
      "Component generation rates per unit phase volume at each point")                           \
  ROW(MEMBER, DHRXNREF, qz::Array_S<QZ_ENTH_MOL>,         0, nullptr)                             \
  QZ_ARRAY_ROWS(ROW, SET1, QRXNCORR, qz::Array_I<QZ_HEAT_REACT>, 0, nullptr)                      \
  QZ_ARRAY_ROWS(ROW, SET1, IRXNCFGMODEL, qz::Array_I<QZ_VEXRXNCFGMODEL>, 0, nullptr)              \
  QZ_ARRAY_ROWS(ROW, SET1, IRXNMODEL, qz::Array_I<QZ_VEXRXNMODEL>, 0, nullptr)                    \
  ROW(INDEX_SETS)                                                                                 \
  ROW(ASSIGNMENTS)                                                                                \
  ROW(EQUATIONS)                                                                                  \
  ROW(DIMENSIONS)                                                                                 \
  ROW(USABLE)

// The same with replaceable sub-models, which come first; no catalyst
// equations.
#define QZ_BODY_VEXPLUGRXNRATECUSTOM(ROW)                                                        \
  QZ_ARRAY_ROWS(ROW, SET1, IRXNCFGMODEL, QZ_Virtual<qz::Array_I<QZ_VEXRXNBASECFGMODEL>>, 0,      \
      nullptr)                                                                                   \
  QZ_ARRAY_ROWS(ROW, SET1, IRXNMODEL, QZ_Virtual<qz::Array_I<QZ_VEXRXNBASEMODEL>>, 0, nullptr)   \
  ROW(MEMBER, IRXNCFG,  QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>, 0, nullptr)                     \
  ROW(MEMBER, NPOINTS,  QZ_INTEGERPARAMETER,              0, nullptr)                             \
  ROW(MEMBER, PHASE,    QZ_PHASETYPE_VEXPLUGRXNRATECUSTOM, 0, nullptr)                            \
  QZ_ARRAY_ROWS(ROW, SET1, T, qz::Array_I<QZ_TEMPERATURE>, 0, "Temperature")                      \
  QZ_ARRAY_ROWS(ROW, SET1, P, qz::Array_I<QZ_PRESSURE>, 0, "Pressure")                            \
  QZ_ARRAY_ROWS(ROW, SET2, Z, qz::Array_SI<QZ_MOLEFRACTION>, 0, "Mole fractions")                 \
  ROW(MEMBER, MWS,      qz::Array_S<QZ_MOLWEIGHT>,        0, nullptr)                             \
  QZ_ARRAY_ROWS(ROW, SET1, RHO, qz::Array_I<QZ_DENS_MOL>, 0, "Molar density in specified phase")  \
  ROW(MEMBER, SOLIDCATALYSTPRESENT, QZ_YESNO,             0, nullptr)                             \
  ROW(MEMBER, BEDVOIDAGE, QZ_FRACTION,                    0, "Reactor bed voidage")               \
  ROW(MEMBER, CATDENSITY, QZ_DENS_MASS,                   0, "Catalyst mass density")             \
  QZ_ARRAY_ROWS(ROW, SET2, RATE, qz::Array_SI<QZ_REACTION>, 0,                                    \
      "Component generation rates per unit phase volume at each point")                           \
  ROW(MEMBER, DHRXNREF, qz::Array_S<QZ_ENTH_MOL>,         0,                                      \
      "Heat of reaction at reference conditions")                                                 \
  QZ_ARRAY_ROWS(ROW, SET1, QRXNCORR, qz::Array_I<QZ_HEAT_REACT>, 0,                               \
      "Heat of reaction correction to duty")                                                      \
  ROW(INDEX_SETS)                                                                                 \
  ROW(ASSIGNMENTS)                                                                                \
  ROW(EQUATIONS)                                                                                  \
  ROW(DIMENSIONS)                                                                                 \
  ROW(USABLE)

// clang-format on
