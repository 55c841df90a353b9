// The models a reaction set needs once, whatever the point its rates are
// evaluated at: the configuration-level model (QZ_VEXRXNBASECFGMODEL and
// QZ_VEXRXNCFGMODEL, derived from it), which holds the molar weights, the
// catalyst bed, the activities and the heats of reaction every point shares,
// and the heat-of-reaction model QZ_CALCDHRXN it holds while heats of
// reaction are asked for. Rows in class order (frame/container_kit.h); the
// hooks are in configuration_models.cpp and heat_of_reaction.cpp.
//
// The point model, the dispatch unions, the concentration conversions and
// the kinetic rate models read the configuration model's members through an
// external reference IRXNCFGMODEL: MWS, HOMFRACREAC, TOTALACT,
// CALCHEATOFREACTION, DHRXNCORRPHASE, RXNSTATUS, POWMETHOD, EPSPOW,
// BEDVOIDAGE and CATDENSITY are that contract. QZ_CALCDHRXN writes its
// results into the holder through externals of the holder's member names.
#pragma once

#include "references/instances.h"

// clang-format off

// --- the configuration model -------------------------------------------------------------

#define QZ_BODY_VEXRXNBASECFGMODEL(ROW)                                                        \
  ROW(MEMBER, IRXNCFG,    QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNBASECFG>, 0, nullptr)             \
  ROW(MEMBER, MWS,        qz::Array_S<QZ_MOLWEIGHT>,   0, nullptr)                             \
  ROW(MEMBER, BEDVOIDAGE, QZ_CAT_FRACTION,             0, nullptr)                             \
  ROW(MEMBER, CATDENSITY, QZ_DENS_MASS_SOL,            0, nullptr)                             \
  ROW(MEMBER, DHRXNREF,   qz::Array_S<QZ_ENTH_MOL>,    0,                                      \
      "Heat of reaction at specified reference conditions")                                    \
  ROW(MEMBER, DHRXNCORR,  qz::Array_S<QZ_ENTH_MOL>,    0,                                      \
      "Heat of reaction correction(0 if no heat of reaction specified)")                       \
  ROW(MEMBER, DHRXNCORRPHASE, qz::Array_SS<QZ_ENTH_MOL>, 0,                                    \
      "Heat of reaction correction in each phase")                                             \
  ROW(MEMBER, PROPOPTION, QZ_PROPMODETYPE,             0, nullptr)                             \
  ROW(MEMBER, CPMC,       qz::Array_S<QZ_CPMASSPARAM>, 0, "component mass capacity")           \
  ROW(MEMBER, T,          QZ_TEMPERATURE,              0, nullptr)                             \
  ROW(MEMBER, COMPPRIMARYPHASE, qz::Array_S<QZ_PRIMARYPHASETYPE>, 0, nullptr)                  \
  ROW(MEMBER, HREACTION,  qz::Array_S<QZ_ENTH_MOL>,    0,                                      \
      "Calculated heat of reaction for simple properties")                                     \
  ROW(ASSIGNMENTS)                                                                             \
  ROW(DIMENSIONS)                                                                              \
  ROW(USABLE)

#define QZ_BODY_VEXRXNCFGMODEL(ROW)                                                            \
  ROW(MEMBER, RXNACT,      qz::Array_S<QZ_REALVARIABLE>,  0, nullptr)                          \
  ROW(MEMBER, TOTALACT,    qz::Array_S<QZ_REALVARIABLE>,  0, nullptr)                          \
  ROW(MEMBER, HOMFRACREAC, QZ_FRACTION,                   0,                                   \
      "Fraction varied by Homotopy when initializing reactions")                               \
  ROW(MEMBER, RXNSTATUS,   qz::Array_S<QZ_VEXRXNSTATUS>,  0, nullptr)                          \
  ROW(MEMBER, CALCHEATOFREACTION, QZ_YESNO,               0, nullptr)                          \
  QZ_ARRAY_ROWS(ROW, SET1, CALCDHRXN, qz::Array_I<QZ_CALCDHRXN>, 0, nullptr)                   \
  ROW(MEMBER, POWMETHOD,   QZ_POWMETHODDEF,               0, nullptr)                          \
  ROW(MEMBER, EPSPOW,      QZ_REALPARAMETER,              0, nullptr)                          \
  ROW(INDEX_SETS)                                                                              \
  ROW(ASSIGNMENTS)                                                                             \
  ROW(EQUATIONS)                                                                               \
  ROW(DIMENSIONS)

// --- the heat of reaction ----------------------------------------------------------------

#define QZ_BODY_CALCDHRXN(ROW)                                                                 \
  ROW(LINKS, CALCDHRXN)                                                                        \
  ROW(EXTERNALS, (DHRXNCORR, qz::Array_S<QZ_ENTH_MOL>),                                        \
      (DHRXNCORRPHASE, qz::Array_SS<QZ_ENTH_MOL>), (DHRXNREF, qz::Array_S<QZ_ENTH_MOL>),       \
      (HREACTION, qz::Array_S<QZ_ENTH_MOL>))                                                   \
  ROW(MEMBER, IRXNCFG, QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>, 0, nullptr)                    \
  ROW(MEMBER, IRXN,    QZ_STRINGPARAMETER,            0, nullptr)                              \
  ROW(MEMBER, DHPROP,  qz::Array_S<QZ_ENTH_MOL>,      0, nullptr)                              \
  ROW(MEMBER, HREAC,   qz::Array_S<QZ_ENTH_MOL>,      0,                                       \
      "Enthalpy of mixture containing reactants at stoichiometric composition")                \
  ROW(MEMBER, HPROD,   qz::Array_S<QZ_ENTH_MOL>,      0,                                       \
      "Enthalpy of mixture containing products at stoichiometric composition")                 \
  ROW(MEMBER, ZREAC,   qz::Array_SS<QZ_MOLEFRACTION>, 0,                                       \
      "Mole fractions in mixture containing reactants at stoichiometric composition")          \
  ROW(MEMBER, ZPROD,   qz::Array_SS<QZ_MOLEFRACTION>, 0,                                       \
      "Mole fractions in mixture containing products at stoichiometric composition")           \
  ROW(MEMBER, SUMREAC, qz::Array_S<QZ_REALVARIABLE>,  0,                                       \
      "Sum of reactant stoichiometric coefficients")                                           \
  ROW(MEMBER, SUMPROD, qz::Array_S<QZ_REALVARIABLE>,  0,                                       \
      "Sum of product stoichiometric coefficients")                                            \
  ROW(MEMBER, INERTS,  qz::Array_S<QZ_STRINGSET>,     0, "component id of inerts")             \
  ROW(MEMBER, PROPOPTION, QZ_PROPMODETYPE,            0, nullptr)                              \
  ROW(MEMBER, CPMC,    qz::Array_S<QZ_CPMASSPARAM>,   0, "component mass capacity")            \
  ROW(MEMBER, MWC,     qz::Array_S<QZ_MOLWEIGHT>,     0, "Component molar weights")            \
  ROW(MEMBER, T,       QZ_TEMPERATURE,                0, nullptr)                              \
  ROW(MEMBER, COMPPRIMARYPHASE, qz::Array_S<QZ_PRIMARYPHASETYPE>, 0, nullptr)                  \
  ROW(GLOBAL_DEFAULTS)                                                                         \
  ROW(ASSIGNMENTS)                                                                             \
  ROW(EQUATIONS)                                                                               \
  ROW(DIMENSIONS)                                                                              \
  ROW(USABLE)

// clang-format on
