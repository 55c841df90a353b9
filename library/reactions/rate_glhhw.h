// The generalised LHHW rate model, the adsorption model of one subclass of
// a generalised LHHW kinetic class, and the class dispatch union that holds
// the adsorption models. Rows in class order (frame/container_kit.h); the
// hooks are in rate_glhhw.cpp and class_distribution.cpp.
//
// The rate model reads its adsorption expression and its scale from the
// adsorption model of its class and subclass, CLSDIST(ICLS).GLHHW(ISUBCLS);
// the adsorption model reads its parameters from the class parameters
// IRXNCFG.CLSPARAM(ICLS).GLHHW(ISUBCLS), and finds the references it
// declares in the enclosing models (the class union, then its holder).
#pragma once

// clang-format off

// --- the generalised LHHW rate model ------------------------------------------------------------

#define QZ_BODY_GLHHWRXNRATE(ROW)                                                                    \
  QZ_RATE_MODEL_HEAD_ROWS(ROW, GLHHWRXNRATE)                                                         \
  ROW(MEMBER, COMPDRVFORCETERM,    qz::Array_S<QZ_REALVARIABLE>, 0,                                  \
      "Driving force contribution of a component")                                                   \
  ROW(MEMBER, COMPDRVFORCETERMREV, qz::Array_S<QZ_REALVARIABLE>, 0,                                  \
      "Reverse driving force contribution of a component")                                           \
  ROW(MEMBER, ACTIVECOMPS, QZ_STRINGSET,                 0, nullptr)                                 \
  ROW(MEMBER, CONCUSER,    qz::Array_S<QZ_REALVARIABLE>, 0, "Concentration in user-specified units") \
  ROW(MEMBER, DRVSCALE,    QZ_REALVARIABLE,              0, "Scaling factor for driving force")      \
  QZ_ARRAY_ROWS(ROW, SET1, EQUILCALC, qz::Array_I<QZ_CALCKEQ>, 0, nullptr)                           \
  QZ_RATE_MODEL_HOOK_ROWS(ROW)                                                                       \
  ROW(DECLARE,                                                                                       \
      double Prod106662840(int skip);                                                                \
      double Prod106663960(int skip);                                                                \
      double Prod106680400(int skip);                                                                \
      double Prod125989496(int skip);                                                                \
      double Prod125992728(int skip);)

// --- the adsorption model of one subclass ----------------------------------------------------

#define QZ_BODY_GLHHWCLSDIST(ROW)                                                                 \
  ROW(LINKS, GLHHWCLSDIST)                                                                        \
  ROW(EXTERNALS, (CATEFF, qz::Array_S<QZ_FRACTION>), (DRVFORCE, qz::Array_I<QZ_MF2CONC>),         \
      (HOLDUP, qz::Array_S<QZ_FRACTION>), (ICFG, QZ_INTEGERPARAMETER),                            \
      (ICLS, QZ_INTEGERPARAMETER), (IRXNCFGMODEL, qz::Array_I<QZ_VEXRXNCFGMODEL>),                \
      (MW, qz::Array_S<QZ_MOLWEIGHT>), (P, QZ_PRESSURE), (RHO, qz::Array_S<QZ_DENS_MOL>),         \
      (T, QZ_TEMPERATURE), (Z, qz::Array_SS<QZ_MOLEFRACTION>))                                    \
  ROW(MEMBER, IRXNCFG,      QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>, 0, nullptr)                  \
  ROW(MEMBER, ISUBCLS,      QZ_INTEGERPARAMETER, 0, "VEX internal parameter; do not modify.")     \
  ROW(MEMBER, ICLSCONCTYPE, QZ_INTEGERPARAMETER, 0, "VEX internal parameter; do not modify.")     \
  ROW(MEMBER, ADSTERMSET,   QZ_INTEGERSET,       0, "Set for adsorption terms")                   \
  ROW(MEMBER, ACTIVECOMPS,  QZ_STRINGSET,        0, nullptr)                                      \
  ROW(MEMBER, CONCUSER,     qz::Array_S<QZ_REALVARIABLE>, 0, "Concentration is user-specified units") \
  ROW(MEMBER, LNKADS,       qz::Array_I<QZ_REALVARIABLE>, 0, nullptr)                             \
  ROW(MEMBER, KADS,         qz::Array_I<QZ_REALVARIABLE>, 0, nullptr)                             \
  ROW(MEMBER, ADSEXPRESS,   QZ_REALVARIABLE,              0, nullptr)                             \
  ROW(MEMBER, ADSSCALE,     QZ_REALVARIABLE,              0,                                      \
      "Scaling factor for the adsorption expression")                                             \
  ROW(MEMBER, KADTERMSCALE, qz::Array_I<QZ_REALVARIABLE>, 0, "Scaling factor for kadterm")        \
  ROW(MEMBER, ADSCOMPDRVFORCETERM, qz::Array_IS<QZ_REALVARIABLE>, 0, nullptr)                     \
  ROW(GLOBAL_DEFAULTS)                                                                            \
  ROW(ASSIGNMENTS)                                                                                \
  ROW(EQUATIONS)                                                                                  \
  ROW(DIMENSIONS)                                                                                 \
  ROW(USABLE)                                                                                     \
  ROW(DECLARE,                                                                                    \
      double Sigma106161232();                                                                    \
      double Prod106160712(QZ_IntegerSetIter& term, int skip);                                    \
      QZ_SetValue& UnionFn106138832();                                                            \
      double Sigma125739192();                                                                    \
      double Prod125738952(QZ_IntegerSetIter& term, int skip);)

// --- the class dispatch union ----------------------------------------------------------------

// One adsorption model per subclass of a generalised LHHW class, none for a
// class of another kind. The external references come first, in
// alphabetical order; the adsorption models find theirs through them.
#define QZ_BODY_VEXCLSDISTUNION(ROW)                                                             \
  ROW(EXTERNALS, (CATEFF, qz::Array_S<QZ_FRACTION>), (DRVFORCE, qz::Array_I<QZ_MF2CONC>),        \
      (HOLDUP, qz::Array_S<QZ_FRACTION>), (ICFG, QZ_INTEGERPARAMETER),                           \
      (IRXNCFGMODEL, qz::Array_I<QZ_VEXRXNCFGMODEL>), (MW, qz::Array_S<QZ_MOLWEIGHT>),           \
      (P, QZ_PRESSURE), (RHO, qz::Array_S<QZ_DENS_MOL>), (T, QZ_TEMPERATURE),                    \
      (Z, qz::Array_SS<QZ_MOLEFRACTION>))                                                        \
  ROW(MEMBER, IRXNCFG, QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>, 0, nullptr)                      \
  ROW(MEMBER, ICLS,    QZ_INTEGERPARAMETER, 0, "VEX internal parameter; do not modify.")         \
  ROW(MEMBER, ICLSCONCTYPE, QZ_INTEGERPARAMETER, 0, "VEX internal parameter; do not modify.")    \
  QZ_ARRAY_ROWS(ROW, SET1, GLHHW, qz::Array_I<QZ_GLHHWCLSDIST>, 0, nullptr)                      \
  ROW(INDEX_SETS)                                                                                \
  ROW(ASSIGNMENTS)                                                                               \
  ROW(DIMENSIONS)                                                                                \
  ROW(USABLE)

// clang-format on
