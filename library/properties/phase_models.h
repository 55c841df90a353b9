// The single-phase and point property sub-models: vapour, liquid and solid,
// the vapour and liquid entropy forms, the liquid over a holder's state,
// the mixture entropy, and the bubble and dew points. Each starts with the
// five global links of the property sub-models (property mode and the
// limits of T and P); the members follow in class order.
//
// Rows in class order (frame/container_kit.h); the assignments and sums
// are in phase_models.cpp, the equations in phase_equations.cpp.
#pragma once

// clang-format off
// The polymer inputs of the vapour and liquid forms.
#define QZ_PHASE_POLYMER_ROWS(ROW)                                         \
  ROW(MEMBER, POLYMERPROP, QZ_YESNO,                     0, nullptr)           \
  ROW(MEMBER, SEGMENTS,    QZ_STRINGSET,                 0, nullptr)           \
  ROW(MEMBER, ZMOMC,       QZ_ZMOM_MASS,                 0, nullptr)           \
  ROW(MEMBER, SFLOWC,      qz::Array_S<QZ_SEG_MASS>,     0, nullptr)           \
  ROW(MEMBER, SMOMC,       QZ_SMOM_MASS,                 0, nullptr)
#define QZ_PHASE_PROPMODE_ROW(ROW) \
  ROW(MEMBER, PROPMODE,    QZ_PROPERTYMODE,              0, "Property calculation method")
#define QZ_PHASE_HOOK_ROWS(ROW) \
  ROW(DIMENSIONS)               \
  ROW(GLOBAL_DEFAULTS)          \
  ROW(ASSIGNMENTS)              \
  ROW(EQUATIONS)

// The head of a model that owns its state: the links, the property mode,
// T, P and the phase's fractions, then its enthalpy, molar density and
// molecular weight.
#define QZ_PHASE_HEAD_ROWS(ROW, HOLDER, FRACTIONS, ENTHALPY, DENSITY)   \
  ROW(LINKS, HOLDER)                                                           \
  QZ_PHASE_PROPMODE_ROW(ROW)                                                   \
  ROW(MEMBER, T,         QZ_TEMPERATURE,               0, nullptr)             \
  ROW(MEMBER, P,         QZ_PRESSURE,                  0, nullptr)             \
  ROW(MEMBER, FRACTIONS, qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)             \
  ROW(MEMBER, H,         ENTHALPY,                     0, nullptr)             \
  ROW(MEMBER, RHO,       DENSITY,                      0, nullptr)             \
  ROW(MEMBER, MW,        QZ_MOLWEIGHT,                 0, nullptr)

#define QZ_BODY_PROPS_VAPOR(ROW)                                      \
  QZ_PHASE_HEAD_ROWS(ROW, PROPS_VAPOR, Y, QZ_ENTH_MOL_VAP, QZ_DENS_MOL_VAP)    \
  ROW(MEMBER, DSID, QZ_NOTYPE,                    0, nullptr)         \
  QZ_PHASE_POLYMER_ROWS(ROW)                                          \
  QZ_PHASE_HOOK_ROWS(ROW)

// Derived from the vapour model: its two members after the base's, and
// its entropy calls after the base's calls (its own group base).
#define QZ_BODY_PROPS_VAP_ENTR(ROW)                                   \
  ROW(MEMBER, S,         QZ_ENTR_MOL_VAP,         0, nullptr)         \
  ROW(MEMBER, DSID_ENTR, QZ_NOTYPE,               0, nullptr)         \
  ROW(EQUATIONS)

#define QZ_BODY_PROPS_LIQUID(ROW)                                     \
  QZ_PHASE_HEAD_ROWS(ROW, PROPS_LIQUID, X, QZ_ENTH_MOL_LIQ, QZ_DENS_MOL_LIQ)   \
  ROW(MEMBER, RHOM, QZ_DENS_MASS_LIQ,             0, nullptr)         \
  ROW(MEMBER, DSID, QZ_NOTYPE,                    0, nullptr)         \
  QZ_PHASE_POLYMER_ROWS(ROW)                                          \
  QZ_PHASE_HOOK_ROWS(ROW)

// The liquid of a holder's state: P, T and X are the holder's, and X must
// hold the element of every component of the model's own list (COMPLETE).
#define QZ_BODY_PROPS_LIQUID_EXT(ROW)                                 \
  ROW(LINKS, PROPS_LIQUID_EXT)                                        \
  ROW(EXTERNALS, (P, QZ_PRESSURE), (T, QZ_TEMPERATURE),               \
      (X, qz::Array_S<QZ_MOLEFRACTION>))                              \
  QZ_PHASE_PROPMODE_ROW(ROW)                                          \
  ROW(MEMBER, H,    QZ_ENTH_MOL_LIQ,              0, nullptr)         \
  ROW(MEMBER, RHO,  QZ_DENS_MOL_LIQ,              0, nullptr)         \
  ROW(MEMBER, MW,   QZ_MOLWEIGHT,                 0, nullptr)         \
  ROW(MEMBER, RHOM, QZ_DENS_MASS_LIQ,             0, nullptr)         \
  ROW(MEMBER, DSID, QZ_NOTYPE,                    0, nullptr)         \
  QZ_PHASE_POLYMER_ROWS(ROW)                                          \
  ROW(COMPLETE)                                                       \
  QZ_PHASE_HOOK_ROWS(ROW)

#define QZ_BODY_PROPS_LIQ_ENTR(ROW)                                   \
  QZ_PHASE_HEAD_ROWS(ROW, PROPS_LIQ_ENTR, X, QZ_ENTH_MOL_LIQ, QZ_DENS_MOL_LIQ) \
  ROW(MEMBER, S,         QZ_ENTR_MOL_LIQ,         0, nullptr)         \
  ROW(MEMBER, RHOM,      QZ_DENS_MASS_LIQ,        0, nullptr)         \
  ROW(MEMBER, DSID,      QZ_NOTYPE,               0, nullptr)         \
  ROW(MEMBER, DSID_ENTR, QZ_NOTYPE,               0, nullptr)         \
  QZ_PHASE_POLYMER_ROWS(ROW)                                          \
  QZ_PHASE_HOOK_ROWS(ROW)

#define QZ_BODY_PROPS_SOLID(ROW)                                      \
  QZ_PHASE_HEAD_ROWS(ROW, PROPS_SOLID, X, QZ_ENTH_MOL_SOL, QZ_DENS_MOL_SOL)    \
  QZ_PHASE_HOOK_ROWS(ROW)

// The molar entropy of a mixture of up to three phases, as VALIDPHASES
// splits it; no default for VALIDPHASES.
#define QZ_BODY_PROPS_ENTR(ROW)                                       \
  ROW(LINKS, PROPS_ENTR)                                              \
  ROW(MEMBER, VALIDPHASES, QZ_STRINGPARAMETER,    0, nullptr)         \
  ROW(MEMBER, PROPMODE, QZ_PROPERTYMODE,          0,                  \
      "Physical property calculation method")                         \
  ROW(MEMBER, T,      QZ_TEMPERATURE,               0, nullptr)       \
  ROW(MEMBER, P,      QZ_PRESSURE,                  0, nullptr)       \
  ROW(MEMBER, Y,      qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)       \
  ROW(MEMBER, X,      qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)       \
  ROW(MEMBER, X1,     qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)       \
  ROW(MEMBER, X2,     qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)       \
  ROW(MEMBER, VF,     QZ_FRACTION,                  0, nullptr)       \
  ROW(MEMBER, LF,     QZ_FRACTION,                  0, nullptr)       \
  ROW(MEMBER, LF1,    QZ_FRACTION,                  0, nullptr)       \
  ROW(MEMBER, LF2,    QZ_FRACTION,                  0, nullptr)       \
  ROW(MEMBER, SV,     QZ_ENTR_MOL_VAP,              0, nullptr)       \
  ROW(MEMBER, SL,     QZ_ENTR_MOL_LIQ,              0, nullptr)       \
  ROW(MEMBER, SL1,    QZ_ENTR_MOL_LIQ,              0, nullptr)       \
  ROW(MEMBER, SL2,    QZ_ENTR_MOL_LIQ,              0, nullptr)       \
  ROW(MEMBER, S,      QZ_ENTR_MOL,                  0, nullptr)       \
  ROW(MEMBER, DSIDV,  QZ_NOTYPE,                    0, nullptr)       \
  ROW(MEMBER, DSIDL1, QZ_NOTYPE,                    0, nullptr)       \
  ROW(MEMBER, DSIDL2, QZ_NOTYPE,                    0, nullptr)       \
  QZ_PHASE_HOOK_ROWS(ROW)

// The bubble and dew points: the same members; the sums of the computed
// phase's fractions under their names.
#define QZ_POINT_ROWS(ROW, HOLDER)                                    \
  ROW(LINKS, HOLDER)                                                  \
  ROW(MEMBER, PROPMODE, QZ_PROPERTYMODE,          0,                  \
      "Physical property calculation method")                         \
  ROW(MEMBER, T,     QZ_TEMPERATURE,               0, nullptr)        \
  ROW(MEMBER, P,     QZ_PRESSURE,                  0, nullptr)        \
  ROW(MEMBER, X,     qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)        \
  ROW(MEMBER, Y,     qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)        \
  ROW(MEMBER, HALF,  QZ_FRACTION,                  0, nullptr)        \
  ROW(MEMBER, HL,    QZ_ENTH_MOL_LIQ,              0, nullptr)        \
  ROW(MEMBER, HV,    QZ_ENTH_MOL_VAP,              0, nullptr)        \
  ROW(MEMBER, RHOL,  QZ_DENS_MOL_LIQ,              0, nullptr)        \
  ROW(MEMBER, RHOV,  QZ_DENS_MOL_VAP,              0, nullptr)        \
  ROW(MEMBER, MWL,   QZ_MOLWEIGHT,                 0, nullptr)        \
  ROW(MEMBER, MWV,   QZ_MOLWEIGHT,                 0, nullptr)        \
  ROW(MEMBER, K,     qz::Array_S<QZ_K_VALUE>,      0, nullptr)        \
  ROW(MEMBER, RHOML, QZ_DENS_MASS_LIQ,             0, nullptr)        \
  ROW(MEMBER, DSID,  QZ_NOTYPE,                    0, nullptr)        \
  QZ_PHASE_HOOK_ROWS(ROW)

#define QZ_BODY_PROPS_BUB2(ROW)        \
  QZ_POINT_ROWS(ROW, PROPS_BUB2)       \
  ROW(DECLARE, double Sigma128192992();)
#define QZ_BODY_PROPS_DEW2(ROW)        \
  QZ_POINT_ROWS(ROW, PROPS_DEW2)       \
  ROW(DECLARE, double Sigma128200640();)
// clang-format on
