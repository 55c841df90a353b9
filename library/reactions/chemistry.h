// The electrolyte chemistry structure: the members the electrolyte flashes
// read, in class order (frame/container_kit.h); the binding is in
// chemistry.cpp. The structure's other members, its assignments and its
// set-union members go in at their places in this table.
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
  ROW(MEMBER, STOIC,      qz::Array_IS<QZ_REALPARAMETER>,        0, "Reaction stoichiomerty")     \
  ROW(MEMBER, REAC,       qz::Array_I<QZ_STRINGSET>,             0, "List of reactants")          \
  ROW(MEMBER, PROD,       qz::Array_I<QZ_STRINGSET>,             0, "List of products")           \
  ROW(MEMBER, ESCALE,     QZ_REALPARAMETER,                      0, "Equation Scale Factor")      \
  ROW(MEMBER, STOL,       QZ_REALPARAMETER,                      0, "Salt smoothing tolerance")   \
  ROW(MEMBER, P1,         qz::Array_I<QZ_STRINGSET>,             0, nullptr)                      \
  ROW(MEMBER, P2,         qz::Array_I<QZ_STRINGSET>,             0, nullptr)                      \
  ROW(MEMBER, RXNSET,     qz::Array_S<QZ_INTEGERSET>,            0, nullptr)                      \
  ROW(DIMENSIONS)
// clang-format on
