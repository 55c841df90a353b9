// The free-water flash: a vapour, an organic liquid (liquid 1) and free
// water (liquid 2), with its external-variable and entropy forms. Rows in
// class order (frame/container_kit.h); the hooks are in flash2w.cpp.
//
// The external-variable form reaches fourteen of the flash's members
// through external references; the holder's X1, X2 and Y must hold the
// element of every component of the form's own list (COMPLETE). The entropy
// form adds the mixture's and the phases' entropies after VFR and three
// handles after DSID.
#pragma once

// clang-format off
#define QZ_FLASH2W_OPTION_ROWS(ROW)                                                                \
  ROW(MEMBER, FLASHBASIS,     QZ_FLASHMODE,                 0, "Basis for solving flash")           \
  ROW(MEMBER, RIGOR,          QZ_STRINGPARAMETER,           0, nullptr)                             \
  ROW(MEMBER, PROPDAMPING,    QZ_ONOFF,                     0, "Local property damping flag")       \
  ROW(MEMBER, FLASHSMOOTHTOL, QZ_FLASHSMOOTHTOL,            0, "Tolerance for SmoothEquation Flash")
// EFF1, YIN, RESID and K1 are arrays by component, whereas EFF2, K1W and K2W are scalars because
// they enter the equations for the water component alone. A phase factor is what a phase's
// fractions lack to sum to 1 when the flash is procedure-based: fractions summing to 0.9 leave a
// factor of 0.1. The factors also extend VFR past the two-phase range, as VFR = VF - VFACTOR +
// 1000 * L1FACTOR * L2FACTOR. With VF 1, VFACTOR 0 and liquid factors 0.1 and 0.2, VFR is 21; with
// VF 0 and VFACTOR 0.1 it is -0.1.
#define QZ_FLASH2W_FACTOR_ROWS(ROW)                                                                \
  ROW(MEMBER, EFF1,           qz::Array_S<QZ_POS_SMALL>,    0, "Liquid 1 component efficiency")    \
  ROW(MEMBER, EFF2,           QZ_POS_SMALL,                 0, "Liquid 2 component efficiency")    \
  ROW(MEMBER, YIN,            qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                             \
  ROW(MEMBER, RESID,          qz::Array_S<QZ_NOTYPE>,       0, nullptr)                             \
  ROW(MEMBER, K1,             qz::Array_S<QZ_K_VALUE>,      0, nullptr)                             \
  ROW(MEMBER, K1W,            QZ_K_VALUE,                   0, nullptr)                             \
  ROW(MEMBER, K2W,            QZ_K_VALUE,                   0, nullptr)                             \
  ROW(MEMBER, RHOML1,         QZ_DENS_MASS_LIQ,             0, nullptr)                             \
  ROW(MEMBER, RHOML2,         QZ_DENS_MASS_LIQ,             0, nullptr)                             \
  ROW(MEMBER, VFACTOR,        QZ_PHASEFACTOR,               0, nullptr)                             \
  ROW(MEMBER, L1FACTOR,       QZ_PHASEFACTOR,               0, nullptr)                             \
  ROW(MEMBER, L2FACTOR,       QZ_PHASEFACTOR,               0, nullptr)                             \
  ROW(MEMBER, ZFACTOR,        QZ_NOTYPE,                    0, nullptr)                             \
  ROW(MEMBER, DSID,           QZ_NOTYPE,                    0, nullptr)
// The three bodies below share this hook list, and each class's Equations runs the same
// FreeWaterWalk template on itself with its own site table. The walk picks its branches at compile
// time from the members a class has, so adding or dropping a member row in one form can change
// which statements that form registers.
#define QZ_FLASH2W_HOOK_ROWS(ROW) \
  ROW(DIMENSIONS)                 \
  ROW(GLOBAL_DEFAULTS)            \
  ROW(ASSIGNMENTS)                \
  ROW(EQUATIONS)

// PROPMODE counts only when FLASHBASIS is "Equation" or "SmoothEquation"; for other bases the walk
// returns before reading it. There, "Rigorous" selects the rigorous calls and any other value the
// local ones. EFFTYPE works likewise: "Vaporization" gives Y = EFF * K * X, and anything else the
// Murphree form Y = YIN + EFF * (K * X - YIN). With EFF 0.5, K * X 0.4 and YIN 0.2, the first
// gives 0.2 and the second 0.3.
#define QZ_BODY_PROPS_FLASH2W(ROW)                                                                  \
  ROW(LINKS, PROPS_FLASH2W)                                                                         \
  ROW(MEMBER, PROPMODE,       QZ_PROPERTYMODE,              0, "Property calculation method")       \
  ROW(MEMBER, EFFTYPE,        QZ_EFFICTYPE,                 0, "Efficiency type")                   \
  QZ_FLASH2W_OPTION_ROWS(ROW)                                                                       \
  QZ_THREE_PHASE_STATE_ROWS(ROW)                                                                    \
  QZ_THREE_PHASE_PROPERTY_ROWS(ROW)                                                                 \
  QZ_FLASH2W_FACTOR_ROWS(ROW)                                                                       \
  QZ_FLASH2_POLYMER_ROWS(ROW)                                                                       \
  QZ_FLASH2W_HOOK_ROWS(ROW)                                                                         \
  ROW(DECLARE, double Sigma127644112(); double Sigma127644240(); double Sigma127644816();           \
               double Sigma127645392();)

// EFFTYPE has no row here because the walk reads it through the holder's reference, while PROPMODE
// and the option rows stay the form's own. There are no polymer rows either, so the walk takes
// RigorousExt, or ProcedureExt with the plain flashes, and neither reads POLYMERPROP. Completeness
// matters most to the local properties: a component with no element in Y or X1 is passed over
// without an error, and its equilibrium call is then absent from the equations.
#define QZ_BODY_PROPS_FLASH2W_EXT(ROW)                                                              \
  ROW(LINKS, PROPS_FLASH2W_EXT)                                                                     \
  QZ_THREE_PHASE_HELD_ROW(ROW)                                                                      \
  ROW(MEMBER, PROPMODE,       QZ_PROPERTYMODE,              0, "Property calculation method")       \
  QZ_FLASH2W_OPTION_ROWS(ROW)                                                                       \
  QZ_THREE_PHASE_OWN_ROWS(ROW)                                                                      \
  QZ_FLASH2W_FACTOR_ROWS(ROW)                                                                       \
  ROW(COMPLETE)                                                                                     \
  QZ_FLASH2W_HOOK_ROWS(ROW)                                                                         \
  ROW(DECLARE, double Sigma127617488(); double Sigma127618608(); double Sigma127618800();           \
               double Sigma127619120();)

// The walk recognises this form by its member named S. Renaming that row would compile the entropy
// balance and the entropy calls out of the walk without an error. The balance is S = VF * SV + LF1
// * SL1 + LF2 * SL2: phase fractions 0.5, 0.3 and 0.2 with entropies 0.2, 0.1 and 0.05 give 0.14.
#define QZ_BODY_PROPS_FLASH2W_ENTR(ROW)                                                             \
  ROW(LINKS, PROPS_FLASH2W_ENTR)                                                                    \
  ROW(MEMBER, PROPMODE,       QZ_PROPERTYMODE,              0, "Property calculation method")       \
  ROW(MEMBER, EFFTYPE,        QZ_EFFICTYPE,                 0, "Efficiency type")                   \
  QZ_FLASH2W_OPTION_ROWS(ROW)                                                                       \
  QZ_THREE_PHASE_STATE_ROWS(ROW)                                                                    \
  ROW(MEMBER, S,              QZ_ENTR_MOL,                  0, nullptr)                             \
  ROW(MEMBER, SL1,            QZ_ENTR_MOL_LIQ,              0, nullptr)                             \
  ROW(MEMBER, SL2,            QZ_ENTR_MOL_LIQ,              0, nullptr)                             \
  ROW(MEMBER, SV,             QZ_ENTR_MOL_VAP,              0, nullptr)                             \
  QZ_THREE_PHASE_PROPERTY_ROWS(ROW)                                                                 \
  QZ_FLASH2W_FACTOR_ROWS(ROW)                                                                       \
  ROW(MEMBER, DSID_ENTR_VAP,  QZ_NOTYPE,                    0, nullptr)                             \
  ROW(MEMBER, DSID_ENTR_LIQ1, QZ_NOTYPE,                    0, nullptr)                             \
  ROW(MEMBER, DSID_ENTR_WAT,  QZ_NOTYPE,                    0, nullptr)                             \
  QZ_FLASH2_POLYMER_ROWS(ROW)                                                                       \
  QZ_FLASH2W_HOOK_ROWS(ROW)                                                                         \
  ROW(DECLARE, double Sigma127844392(); double Sigma127845672(); double Sigma127845768();           \
               double Sigma127846056();)
// clang-format on
