// The electrolyte chemistry structure: its members in class order
// (frame/container_kit.h), the binding, the assignments that give the
// defaults and derive R1 to P2, GENARRAY and RXNSET from the reaction
// definitions, and the five set-union members those assignments call
// (chemistry.cpp). It registers no equations.
#pragma once

// clang-format off
#define QZ_BODY_CHEMISTRY(ROW)                                                                    \
  ROW(MEMBER, NRXN,       QZ_INTEGERSET,                         0, "Total number of reactions")  \
  ROW(MEMBER, NSRXN,      QZ_INTEGERSET,                         0, "Number of salt reactions")   \
  ROW(MEMBER, METHOD,     QZ_COMPONENTS,                         0,                               \
      "Log-transformed formulation option")                                                       \
  ROW(MEMBER, STATUS,     QZ_STATUSTYPE_CHEMISTRY,               0, "Reaction Status")            \
  ROW(MEMBER, CTYPE,      qz::Array_S<QZ_CTYPETYPE>,             0, "Component types")            \
  ROW(MEMBER, CSALT,      qz::Array_S<QZ_INTEGERPARAMETER>,      0,                               \
      "Index of corresponding salt reaction number by component")                                 \
  ROW(MEMBER, RXN_STATUS, qz::Array_I<QZ_STATUSTYPE>,            0, "Reaction status")            \
  ROW(MEMBER, RXN_TYPE,   qz::Array_I<QZ_RXN_TYPETYPE>,          0, "Reaction type")              \
  ROW(MEMBER, RXN_FORM,   qz::Array_I<QZ_RXN_FORMTYPE>,          0, "Reaction form")              \
  ROW(MEMBER, STOIC,      qz::Array_IS<QZ_REALPARAMETER>,        0, "Reaction stoichiomerty")     \
  ROW(MEMBER, REAC,       qz::Array_I<QZ_STRINGSET>,             0, "List of reactants")          \
  ROW(MEMBER, PROD,       qz::Array_I<QZ_STRINGSET>,             0, "List of products")           \
  ROW(MEMBER, ESCALE,     QZ_REALPARAMETER,                      0, "Equation Scale Factor")      \
  ROW(MEMBER, XTOL,       QZ_REALPARAMETER,                      0,                               \
      "Composition smoothing tolerance")                                                          \
  ROW(MEMBER, XTOL2,      QZ_REALPARAMETER,                      0,                               \
      "Composition smoothing tolerance squared")                                                  \
  ROW(MEMBER, STOL,       QZ_REALPARAMETER,                      0, "Salt smoothing tolerance")   \
  ROW(MEMBER, ALOG,       QZ_REALPARAMETER,                      0,                               \
      "Log of composition smoothing tolerance")                                                   \
  ROW(MEMBER, DLOG,       QZ_REALPARAMETER,                      0,                               \
      "Inverse of Composition smoothing tolerance")                                               \
  ROW(MEMBER, R1ARRAY,    qz::Array_IS<QZ_STRINGPARAMETER>,      0, nullptr)                      \
  ROW(MEMBER, R2ARRAY,    qz::Array_IS<QZ_STRINGPARAMETER>,      0, nullptr)                      \
  ROW(MEMBER, P1ARRAY,    qz::Array_IS<QZ_STRINGPARAMETER>,      0, nullptr)                      \
  ROW(MEMBER, P2ARRAY,    qz::Array_IS<QZ_STRINGPARAMETER>,      0, nullptr)                      \
  ROW(MEMBER, R1,         qz::Array_I<QZ_STRINGSET>,             0, nullptr)                      \
  ROW(MEMBER, R2,         qz::Array_I<QZ_STRINGSET>,             0, nullptr)                      \
  ROW(MEMBER, P1,         qz::Array_I<QZ_STRINGSET>,             0, nullptr)                      \
  ROW(MEMBER, P2,         qz::Array_I<QZ_STRINGSET>,             0, nullptr)                      \
  ROW(MEMBER, GENARRAY,   qz::Array_IS<QZ_INTEGERPARAMETER>,     0, nullptr)                      \
  ROW(MEMBER, RXNSET,     qz::Array_S<QZ_INTEGERSET>,            0, nullptr)                      \
  ROW(DECLARE,                                                                                    \
      QZ_SetValue& UnionFn107495816(QZ_IntegerSetIter& i);                                  \
      QZ_SetValue& UnionFn107497136(QZ_IntegerSetIter& i);                                  \
      QZ_SetValue& UnionFn107499776(QZ_IntegerSetIter& i);                                  \
      QZ_SetValue& UnionFn107501816(QZ_IntegerSetIter& i);                                  \
      QZ_SetValue& UnionFn107501936(QZ_StringSetIter& c);)                                  \
  ROW(ASSIGNMENTS)                                                                                \
  ROW(DIMENSIONS)
// clang-format on
