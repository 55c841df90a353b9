// The flash sub-models a material stream holds: the two-phase flash, the
// free-water and three-phase flashes, the liquid-water equilibrium and the
// electrolyte flash. Each holds the members its holders reach, in its own
// class order; the rest of each type follows with its own assignments and
// equations.
//
// Rows in class order (frame/container_kit.h); the hooks are in
// flash_models.cpp.
#pragma once

#define QZ_BODY_PROPS_FLASH2(ROW)                                                     \
  ROW(LINKS, PROPS_FLASH2)                                                            \
  ROW(MEMBER, FLASHBASIS, QZ_FLASHMODE,                 0, "Basis for solving flash") \
  ROW(MEMBER, T,          QZ_TEMPERATURE,               0, nullptr)                   \
  ROW(MEMBER, P,          QZ_PRESSURE,                  0, nullptr)                   \
  ROW(MEMBER, X,          qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                   \
  ROW(MEMBER, Y,          qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                   \
  ROW(MEMBER, Z,          qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                   \
  ROW(MEMBER, LF,         QZ_LIQFRACTION,               0, nullptr)                   \
  ROW(MEMBER, VF,         QZ_VAPFRACTION,               0, nullptr)                   \
  ROW(MEMBER, VFR,        QZ_VAPFRACTION_WIDE,          0, nullptr)                   \
  ROW(MEMBER, H,          QZ_ENTH_MOL,                  0, nullptr)                   \
  ROW(MEMBER, RHOL,       QZ_DENS_MOL_LIQ,              0, nullptr)                   \
  ROW(MEMBER, RHOV,       QZ_DENS_MOL_VAP,              0, nullptr)                   \
  ROW(MEMBER, MWL,        QZ_MOLWEIGHT,                 0, nullptr)                   \
  ROW(MEMBER, MWV,        QZ_MOLWEIGHT,                 0, nullptr)                   \
  ROW(DIMENSIONS)

// The state of a flash with a vapour and two liquids, the same members in
// the same order in the free-water and the three-phase flash.
#define QZ_TWO_LIQUID_FLASH_ROWS(ROW)                          \
  ROW(MEMBER, T,     QZ_TEMPERATURE,               0, nullptr) \
  ROW(MEMBER, P,     QZ_PRESSURE,                  0, nullptr) \
  ROW(MEMBER, X1,    qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr) \
  ROW(MEMBER, X2,    qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr) \
  ROW(MEMBER, Y,     qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr) \
  ROW(MEMBER, Z,     qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr) \
  ROW(MEMBER, LF1,   QZ_LIQFRACTION,               0, nullptr) \
  ROW(MEMBER, LF2,   QZ_LIQFRACTION,               0, nullptr) \
  ROW(MEMBER, VF,    QZ_VAPFRACTION,               0, nullptr) \
  ROW(MEMBER, VFR,   QZ_VAPFRACTION_WIDE,          0, nullptr) \
  ROW(MEMBER, H,     QZ_ENTH_MOL,                  0, nullptr) \
  ROW(MEMBER, RHOL1, QZ_DENS_MOL_LIQ,              0, nullptr) \
  ROW(MEMBER, RHOL2, QZ_DENS_MOL_LIQ,              0, nullptr) \
  ROW(MEMBER, RHOV,  QZ_DENS_MOL_VAP,              0, nullptr) \
  ROW(MEMBER, MWL1,  QZ_MOLWEIGHT,                 0, nullptr) \
  ROW(MEMBER, MWL2,  QZ_MOLWEIGHT,                 0, nullptr) \
  ROW(MEMBER, MWV,   QZ_MOLWEIGHT,                 0, nullptr)

#define QZ_BODY_PROPS_FLASH2W(ROW)                                    \
  ROW(LINKS, PROPS_FLASH2W)                                           \
  ROW(MEMBER, FLASHBASIS, QZ_FLASHMODE, 0, "Basis for solving flash") \
  QZ_TWO_LIQUID_FLASH_ROWS(ROW)                                       \
  ROW(DIMENSIONS)

#define QZ_BODY_PROPS_FLASH3(ROW)                                     \
  ROW(LINKS, PROPS_FLASH3)                                            \
  ROW(MEMBER, FLASHBASIS, QZ_FLASHMODE, 0, "Basis for solving flash") \
  QZ_TWO_LIQUID_FLASH_ROWS(ROW)                                       \
  ROW(DIMENSIONS)

// Two liquids, no vapour: an organic liquid and free water.
#define QZ_BODY_PROPS_LWE(ROW)                                                        \
  ROW(LINKS, PROPS_LWE)                                                               \
  ROW(MEMBER, FLASHBASIS, QZ_FLASHMODE,                 0, "Basis for solving flash") \
  ROW(MEMBER, T,          QZ_TEMPERATURE,               0, nullptr)                   \
  ROW(MEMBER, P,          QZ_PRESSURE,                  0, nullptr)                   \
  ROW(MEMBER, X1,         qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                   \
  ROW(MEMBER, X2,         qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                   \
  ROW(MEMBER, Z,          qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                   \
  ROW(MEMBER, LF1,        QZ_FRACTION,                  0, nullptr)                   \
  ROW(MEMBER, LF2,        QZ_FRACTION,                  0, nullptr)                   \
  ROW(MEMBER, H,          QZ_ENTH_MOL,                  0, nullptr)                   \
  ROW(MEMBER, RHOL1,      QZ_DENS_MOL_LIQ,              0, nullptr)                   \
  ROW(MEMBER, RHOL2,      QZ_DENS_MOL_LIQ,              0, nullptr)                   \
  ROW(MEMBER, MWL1,       QZ_MOLWEIGHT,                 0, nullptr)                   \
  ROW(MEMBER, MWL2,       QZ_MOLWEIGHT,                 0, nullptr)                   \
  ROW(DIMENSIONS)

// The electrolyte flash: CHEMISTRYNAME is the name of the chemistry
// structure the holder hands it, as a plain text here.
#define QZ_BODY_PROPS_EFLASH(ROW)                                                        \
  ROW(LINKS, PROPS_EFLASH)                                                               \
  ROW(MEMBER, CHEMISTRYNAME, QZ_STRINGPARAMETER,           0, nullptr)                   \
  ROW(MEMBER, VALIDPHASES,   QZ_VALIDPHASETYPE,            0, nullptr)                   \
  ROW(MEMBER, LSF,           QZ_NOTYPE,                    0, "Liquid+salt fraction")    \
  ROW(MEMBER, XS,            qz::Array_S<QZ_MOLEFRACTION>, 0,                            \
      "Liquid+salt mole fractions")                                                      \
  ROW(MEMBER, HLS,           QZ_ENTH_MOL,                  0, "Liquid+salt enthalpy")    \
  ROW(MEMBER, RHOLS,         QZ_DENS_MOL,                  0, "Liquid+salt density")     \
  ROW(MEMBER, MWLS,          QZ_MOLWEIGHT,                 0, "Liquid+salt mole weight") \
  ROW(MEMBER, RHOL,          QZ_DENS_MOL_LIQ,              0, "Liquid density")          \
  ROW(MEMBER, VF,            QZ_NOTYPE,                    0, "Vapor fraction")          \
  ROW(MEMBER, VFR,           QZ_VAPFRACTION_WIDE,          0, nullptr)                   \
  ROW(MEMBER, Y,             qz::Array_S<QZ_MOLEFRACTION>, 0, "Vapor mole fractions")    \
  ROW(MEMBER, HV,            QZ_ENTH_MOL_VAP,              0, "Vapor enthalpy")          \
  ROW(MEMBER, RHOV,          QZ_DENS_MOL_VAP,              0, "Vapor density")           \
  ROW(MEMBER, MWV,           QZ_MOLWEIGHT,                 0, "Vapor mole weight")       \
  ROW(MEMBER, ZT,            qz::Array_S<QZ_MOLEFRACTION>, 0, "True mole fractions")     \
  ROW(MEMBER, HT,            QZ_ENTH_MOL,                  0, "True enthalpy")           \
  ROW(MEMBER, GEN,           qz::Array_S<QZ_NOTYPE>,       0, "Component generation")    \
  ROW(MEMBER, T,             QZ_TEMPERATURE,               0, "Temperature")             \
  ROW(MEMBER, P,             QZ_PRESSURE,                  0, "Pressure")                \
  ROW(DIMENSIONS)
