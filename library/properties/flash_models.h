// The flash sub-models: the two-phase flash with its external-variable and
// entropy forms, and those a material stream holds besides (the free-water
// flash, the liquid-water equilibrium and the electrolyte flash) each have
// a header of their own (flash2w.h, lwe.h, eflash.h), and so has the
// three-phase flash (flash3.h).
//
// Rows in class order (frame/container_kit.h); the hooks are in
// flash_models.cpp.
#pragma once

// The two-phase flash and its external-variable and entropy forms. Runs of
// rows the forms hold alike, each at its place in the form's class order;
// the hooks (flash2.cpp, flash2_equations.cpp) and the two sums of the
// phase compositions under their names.
// clang-format off
#define QZ_FLASH2_OPTION_ROWS(ROW)                                                                 \
  ROW(MEMBER, FLASHBASIS,     QZ_FLASHMODE,                 0, "Basis for solving flash")           \
  ROW(MEMBER, PROPDAMPING,    QZ_ONOFF,                     0, "Local property damping flag")       \
  ROW(MEMBER, FLASHSMOOTHTOL, QZ_FLASHSMOOTHTOL,            0, "Tolerance for SmoothEquation Flash")
// Fifteen rows, taken whole by the plain and the entropy form. The external-variable form cannot
// use this run, because ten of these members (T, P, X, Y, LF, VF, HL, HV, RHOV, MWV) are the
// holder's there; its body names the remaining five, Z, VFR, H, RHOL and MWL, one by one. A row
// added here therefore reaches two forms, and the third needs its own entry, either among its
// externals or as a member. A new array also needs a SetDim in BindTwoPhaseFlash.
#define QZ_FLASH2_STATE_ROWS(ROW)                                                                  \
  ROW(MEMBER, T,              QZ_TEMPERATURE,               0, nullptr)                             \
  ROW(MEMBER, P,              QZ_PRESSURE,                  0, nullptr)                             \
  ROW(MEMBER, X,              qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                             \
  ROW(MEMBER, Y,              qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                             \
  ROW(MEMBER, Z,              qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                             \
  ROW(MEMBER, LF,             QZ_LIQFRACTION,               0, nullptr)                             \
  ROW(MEMBER, VF,             QZ_VAPFRACTION,               0, nullptr)                             \
  ROW(MEMBER, VFR,            QZ_VAPFRACTION_WIDE,          0, nullptr)                             \
  ROW(MEMBER, H,              QZ_ENTH_MOL,                  0, nullptr)                             \
  ROW(MEMBER, HL,             QZ_ENTH_MOL_LIQ,              0, nullptr)                             \
  ROW(MEMBER, HV,             QZ_ENTH_MOL_VAP,              0, nullptr)                             \
  ROW(MEMBER, RHOL,           QZ_DENS_MOL_LIQ,              0, nullptr)                             \
  ROW(MEMBER, RHOV,           QZ_DENS_MOL_VAP,              0, nullptr)                             \
  ROW(MEMBER, MWL,            QZ_MOLWEIGHT,                 0, nullptr)                             \
  ROW(MEMBER, MWV,            QZ_MOLWEIGHT,                 0, nullptr)
// All three forms own these arrays, the external-variable one included, so BindTwoPhaseFlash
// dimensions them over the components outside its test for external references. EFFTYPE is not
// part of the run because that form takes it from the holder, while the other two declare it next
// to PROPMODE. The run stops at RESID because the entropy form puts S, SL and SV between it and
// the factor rows; joining the two runs would leave no place for them.
#define QZ_FLASH2_EFFICIENCY_ROWS(ROW)                                                             \
  ROW(MEMBER, EFF,            qz::Array_S<QZ_POS_SMALL>,    0, "Component VLE efficiency")          \
  ROW(MEMBER, YIN,            qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                             \
  ROW(MEMBER, RESID,          qz::Array_S<QZ_NOTYPE>,       0, nullptr)
// K is the one array of this run and is dimensioned over the flash's own components in every form;
// the other five are single variables and need no SetDim. DSID has to stay the last row: the
// entropy form follows this run directly with DSID_ENTR_VAP and DSID_ENTR_LIQ, so that its three
// DSID members stand together ahead of the polymer rows. A row appended after DSID would come
// between them in that form and change its class order.
#define QZ_FLASH2_FACTOR_ROWS(ROW)                                                                 \
  ROW(MEMBER, K,              qz::Array_S<QZ_K_VALUE>,      0, nullptr)                             \
  ROW(MEMBER, RHOML,          QZ_DENS_MASS_LIQ,             0, nullptr)                             \
  ROW(MEMBER, VFACTOR,        QZ_PHASEFACTOR,               0, nullptr)                             \
  ROW(MEMBER, LFACTOR,        QZ_PHASEFACTOR,               0, nullptr)                             \
  ROW(MEMBER, ZFACTOR,        QZ_NOTYPE,                    0, nullptr)                             \
  ROW(MEMBER, DSID,           QZ_NOTYPE,                    0, nullptr)
// SFLOWC is the exception among the flash's arrays: BindTwoPhaseFlash dimensions it over SEGMENTS,
// the set declared in this same run, and not over the component list. Its elements therefore
// follow what SEGMENTS holds, and the two rows belong together. The shared steps PolymerDefaults
// and RigorousForPolymer reach POLYMERPROP and SEGMENTS by these names on whatever flash type they
// are given, so renaming a row breaks the build of each flash that uses them.
#define QZ_FLASH2_POLYMER_ROWS(ROW)                                                                \
  ROW(MEMBER, POLYMERPROP,    QZ_YESNO,                     0, nullptr)                             \
  ROW(MEMBER, SEGMENTS,       QZ_STRINGSET,                 0, nullptr)                             \
  ROW(MEMBER, ZMOMC,          QZ_ZMOM_MASS,                 0, nullptr)                             \
  ROW(MEMBER, SFLOWC,         qz::Array_S<QZ_SEG_MASS>,     0, nullptr)                             \
  ROW(MEMBER, SMOMC,          QZ_SMOM_MASS,                 0, nullptr)
// The state of a vapour and two liquids, and the phases' enthalpies,
// densities and molar weights: the free-water and three-phase flashes alike.
#define QZ_THREE_PHASE_STATE_ROWS(ROW)                                                              \
  ROW(MEMBER, T,              QZ_TEMPERATURE,               0, nullptr)                             \
  ROW(MEMBER, P,              QZ_PRESSURE,                  0, nullptr)                             \
  ROW(MEMBER, X1,             qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                             \
  ROW(MEMBER, X2,             qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                             \
  ROW(MEMBER, Y,              qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                             \
  ROW(MEMBER, Z,              qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                             \
  ROW(MEMBER, LF1,            QZ_LIQFRACTION,               0, nullptr)                             \
  ROW(MEMBER, LF2,            QZ_LIQFRACTION,               0, nullptr)                             \
  ROW(MEMBER, VF,             QZ_VAPFRACTION,               0, nullptr)                             \
  ROW(MEMBER, VFR,            QZ_VAPFRACTION_WIDE,          0, nullptr)
// Ten rows that complete the ten state rows above. The external-variable forms split these twenty
// members between two other macros: thirteen are the holder's, in QZ_THREE_PHASE_HELD_ROW, which
// adds EFFTYPE as its fourteenth, and seven stay with the flash, in QZ_THREE_PHASE_OWN_ROWS. Of
// the rows here HL1, HL2, HV, RHOV and MWV are held, while H, RHOL1, RHOL2, MWL1 and MWL2 are
// owned. A row added here or to the state rows needs a place in exactly one of those two macros if
// the external forms are to have it too.
#define QZ_THREE_PHASE_PROPERTY_ROWS(ROW)                                                           \
  ROW(MEMBER, H,              QZ_ENTH_MOL,                  0, nullptr)                             \
  ROW(MEMBER, HL1,            QZ_ENTH_MOL_LIQ,              0, nullptr)                             \
  ROW(MEMBER, HL2,            QZ_ENTH_MOL_LIQ,              0, nullptr)                             \
  ROW(MEMBER, HV,             QZ_ENTH_MOL_VAP,              0, nullptr)                             \
  ROW(MEMBER, RHOL1,          QZ_DENS_MOL_LIQ,              0, nullptr)                             \
  ROW(MEMBER, RHOL2,          QZ_DENS_MOL_LIQ,              0, nullptr)                             \
  ROW(MEMBER, RHOV,           QZ_DENS_MOL_VAP,              0, nullptr)                             \
  ROW(MEMBER, MWL1,           QZ_MOLWEIGHT,                 0, nullptr)                             \
  ROW(MEMBER, MWL2,           QZ_MOLWEIGHT,                 0, nullptr)                             \
  ROW(MEMBER, MWV,            QZ_MOLWEIGHT,                 0, nullptr)
// The external-variable free-water and three-phase flashes: the holder's
// state they reach, and the mixture's members of their own.
#define QZ_THREE_PHASE_HELD_ROW(ROW)                                                                \
  ROW(EXTERNALS, (EFFTYPE, QZ_EFFICTYPE), (HL1, QZ_ENTH_MOL_LIQ), (HL2, QZ_ENTH_MOL_LIQ),           \
      (HV, QZ_ENTH_MOL_VAP), (LF1, QZ_LIQFRACTION), (LF2, QZ_LIQFRACTION), (MWV, QZ_MOLWEIGHT),     \
      (P, QZ_PRESSURE), (RHOV, QZ_DENS_MOL_VAP), (T, QZ_TEMPERATURE), (VF, QZ_VAPFRACTION),         \
      (X1, qz::Array_S<QZ_MOLEFRACTION>), (X2, qz::Array_S<QZ_MOLEFRACTION>),                       \
      (Y, qz::Array_S<QZ_MOLEFRACTION>))
// What is left of the state and property rows once the holder's members are taken out, in the same
// relative order: Z and VFR from the state, then H, the two liquid molar densities and the two
// liquid molar weights. The vapour's density and molar weight are absent because the held row
// already carries RHOV and MWV. Declaring a member in both places would give one class two members
// of the same name, so moving one to the holder means removing its row here.
#define QZ_THREE_PHASE_OWN_ROWS(ROW)                                                                \
  ROW(MEMBER, Z,              qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                             \
  ROW(MEMBER, VFR,            QZ_VAPFRACTION_WIDE,          0, nullptr)                             \
  ROW(MEMBER, H,              QZ_ENTH_MOL,                  0, nullptr)                             \
  ROW(MEMBER, RHOL1,          QZ_DENS_MOL_LIQ,              0, nullptr)                             \
  ROW(MEMBER, RHOL2,          QZ_DENS_MOL_LIQ,              0, nullptr)                             \
  ROW(MEMBER, MWL1,           QZ_MOLWEIGHT,                 0, nullptr)                             \
  ROW(MEMBER, MWL2,           QZ_MOLWEIGHT,                 0, nullptr)
// Each form's body ends its hooks with this run, so each class needs its own definition of every
// hook; flash_models.cpp shows the pattern with three Dimensions() that all pass to one template.
// Two rows stay outside because the forms differ in them: COMPLETE, which only the
// external-variable form has, since it alone relies on arrays of a holder, and DECLARE, whose two
// sums carry different names in each class. Adding a hook here obliges all three classes to define
// it.
#define QZ_FLASH2_HOOK_ROWS(ROW) \
  ROW(DIMENSIONS)                \
  ROW(GLOBAL_DEFAULTS)           \
  ROW(ASSIGNMENTS)               \
  ROW(EQUATIONS)

// The plain form owns everything: 35 members, made up of 3 option, 15 state, 3 efficiency, 6
// factor and 5 polymer rows plus PROPMODE, EFFTYPE and VALIDPHASES. The external-variable form
// comes to the same 35 as 24 members of its own and 11 externals, and the entropy form to 40 with
// its five additions, which is a quick check after a row has moved. VALIDPHASES comes last here
// but straight after the options in the other two, so it cannot join a shared run. The DECLARE
// text must hold no bare comma, or the preprocessor would split it into two arguments.
#define QZ_BODY_PROPS_FLASH2(ROW)                                                                   \
  ROW(LINKS, PROPS_FLASH2)                                                                          \
  ROW(MEMBER, PROPMODE,       QZ_PROPERTYMODE,              0, "Property calculation method")       \
  ROW(MEMBER, EFFTYPE,        QZ_EFFICTYPE,                 0, "Efficiency type")                   \
  QZ_FLASH2_OPTION_ROWS(ROW)                                                                        \
  QZ_FLASH2_STATE_ROWS(ROW)                                                                         \
  QZ_FLASH2_EFFICIENCY_ROWS(ROW)                                                                    \
  QZ_FLASH2_FACTOR_ROWS(ROW)                                                                        \
  QZ_FLASH2_POLYMER_ROWS(ROW)                                                                       \
  ROW(MEMBER, VALIDPHASES,    QZ_STRINGPARAMETER,           0, nullptr)                             \
  QZ_FLASH2_HOOK_ROWS(ROW)                                                                          \
  ROW(DECLARE, double Sigma126621360(); double Sigma126623248();)

// The flash of a holder's state: eleven of the flash's members are the
// holder's, reached through external references; X and Y are the holder's
// arrays, which must hold the element of every component of the flash's own
// list (COMPLETE).
#define QZ_BODY_PROPS_FLASH2_EXT(ROW)                                                               \
  ROW(LINKS, PROPS_FLASH2_EXT)                                                                      \
  ROW(EXTERNALS, (EFFTYPE, QZ_EFFICTYPE), (HL, QZ_ENTH_MOL_LIQ), (HV, QZ_ENTH_MOL_VAP),             \
      (LF, QZ_LIQFRACTION), (MWV, QZ_MOLWEIGHT), (P, QZ_PRESSURE), (RHOV, QZ_DENS_MOL_VAP),         \
      (T, QZ_TEMPERATURE), (VF, QZ_VAPFRACTION), (X, qz::Array_S<QZ_MOLEFRACTION>),                 \
      (Y, qz::Array_S<QZ_MOLEFRACTION>))                                                            \
  ROW(MEMBER, PROPMODE,       QZ_PROPERTYMODE,              0, "Property calculation method")       \
  QZ_FLASH2_OPTION_ROWS(ROW)                                                                        \
  ROW(MEMBER, VALIDPHASES,    QZ_STRINGPARAMETER,           0, nullptr)                             \
  ROW(MEMBER, Z,              qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr)                             \
  ROW(MEMBER, VFR,            QZ_VAPFRACTION_WIDE,          0, nullptr)                             \
  ROW(MEMBER, H,              QZ_ENTH_MOL,                  0, nullptr)                             \
  ROW(MEMBER, RHOL,           QZ_DENS_MOL_LIQ,              0, nullptr)                             \
  ROW(MEMBER, MWL,            QZ_MOLWEIGHT,                 0, nullptr)                             \
  QZ_FLASH2_EFFICIENCY_ROWS(ROW)                                                                    \
  QZ_FLASH2_FACTOR_ROWS(ROW)                                                                        \
  QZ_FLASH2_POLYMER_ROWS(ROW)                                                                       \
  ROW(COMPLETE)                                                                                     \
  QZ_FLASH2_HOOK_ROWS(ROW)                                                                          \
  ROW(DECLARE, double Sigma127077072(); double Sigma127077584();)

// The flash with molar entropies of the mixture and each phase, and the
// handles of the local entropy calls.
#define QZ_BODY_PROPS_FLASH2_ENTR(ROW)                                                              \
  ROW(LINKS, PROPS_FLASH2_ENTR)                                                                     \
  ROW(MEMBER, PROPMODE,       QZ_PROPERTYMODE,              0, "Property calculation method")       \
  ROW(MEMBER, EFFTYPE,        QZ_EFFICTYPE,                 0, "Efficiency type")                   \
  QZ_FLASH2_OPTION_ROWS(ROW)                                                                        \
  ROW(MEMBER, VALIDPHASES,    QZ_STRINGPARAMETER,           0, nullptr)                             \
  QZ_FLASH2_STATE_ROWS(ROW)                                                                         \
  QZ_FLASH2_EFFICIENCY_ROWS(ROW)                                                                    \
  ROW(MEMBER, S,              QZ_ENTR_MOL,                  0, nullptr)                             \
  ROW(MEMBER, SL,             QZ_ENTR_MOL_LIQ,              0, nullptr)                             \
  ROW(MEMBER, SV,             QZ_ENTR_MOL_VAP,              0, nullptr)                             \
  QZ_FLASH2_FACTOR_ROWS(ROW)                                                                        \
  ROW(MEMBER, DSID_ENTR_VAP,  QZ_NOTYPE,                    0, nullptr)                             \
  ROW(MEMBER, DSID_ENTR_LIQ,  QZ_NOTYPE,                    0, nullptr)                             \
  QZ_FLASH2_POLYMER_ROWS(ROW)                                                                       \
  QZ_FLASH2_HOOK_ROWS(ROW)                                                                          \
  ROW(DECLARE, double Sigma127105616(); double Sigma127105648();)
// clang-format on
