// The electrolyte flash and its external-variable form: a feed and the
// component generation of a chemistry's reactions forming a true mixture,
// split into vapour, liquid and one salt phase per local salt reaction.
// Rows in class order (frame/container_kit.h); the bindings and
// assignments are in eflash.cpp, the equations in eflash_equations.cpp.
//
// CHEMISTRYNAME is a plain text here; CHEM, the reference to the chemistry
// structure of that name, is bound by the assignments. The arrays over the
// chemistry's reactions follow CHEM at each binding.
//
// The external-variable form reaches twelve of the flash's members through
// external references; the holder's GEN, XS and Y must hold the element of
// every component of the form's own list (COMPLETE).
#pragma once

// clang-format off
#define QZ_EFLASH_OPTION_ROWS(ROW)                                                                 \
  ROW(MEMBER, CHEMISTRYNAME,      QZ_STRINGPARAMETER,                      0, nullptr)             \
  ROW(MEMBER, CHEM,               QZ_GLOBALSTRUCTUREREFNAME<QZ_CHEMISTRY>, 0, nullptr)             \
  ROW(MEMBER, NRXN,               QZ_INTEGERSET,                           0,                      \
      "Set of all local reactions")                                                                \
  ROW(MEMBER, NSRXN,              QZ_INTEGERSET,                           0,                      \
      "Set of local salt reactions")                                                               \
  ROW(MEMBER, VALIDPHASES,        QZ_VALIDPHASETYPE,                       0, nullptr)             \
  ROW(MEMBER, FLASHSMOOTHTOL,     QZ_FLASHSMOOTHTOL,                       0,                      \
      "Tolerance for SmoothEquation Flash")
// The rows are cut into groups wherever the two forms differ, because row order is class order.
// EFFTYPE is a member of the flash but an external reference of the other form, so it stands
// between the option rows and these instead of inside either group. VALID of METHOD is assigned
// (14) before METHOD takes the chemistry's own METHOD (15). TCRXNS, ZF and HF get no value from
// the assignments in eflash.cpp. TCRXNS is still read there: the extents of the flash are derived
// from GEN only while it is YES and VALIDPHASES is not Vapor-Only.
#define QZ_EFLASH_SWITCH_ROWS(ROW)                                                                 \
  ROW(MEMBER, FLASHBASIS,         QZ_FLASHMODE,                            0,                      \
      "Basis for solving flash")                                                                   \
  ROW(MEMBER, METHOD,             QZ_COMPONENTS,                           0,                      \
      "Log-transformed formulation option")                                                        \
  ROW(MEMBER, T_25,               QZ_REALPARAMETER,                        0, nullptr)             \
  ROW(MEMBER, P_1,                QZ_REALPARAMETER,                        0, nullptr)             \
  ROW(MEMBER, APPROXSOLIDDEN,     QZ_YESNO,                                0,                      \
      "Yes to calculate solid density at std. T & P")                                              \
  ROW(MEMBER, ENTROPYCALCULATION, QZ_YESNO,                                0,                      \
      "Flag for perform entropy calculation")                                                      \
  ROW(MEMBER, MATERIALBALANCE,    QZ_YESNO,                                0,                      \
      "Flag for perform material balance")                                                         \
  ROW(MEMBER, ENERGYBALANCE,      QZ_YESNO,                                0,                      \
      "Flag for perform energy balance")                                                           \
  ROW(MEMBER, TCRXNS,             QZ_YESNO,                                0,                      \
      "'NO' to disable electrolyte reactions")                                                     \
  ROW(MEMBER, FF,                 QZ_NOTYPE,                               0, "Feed fraction")     \
  ROW(MEMBER, ZF,                 qz::Array_S<QZ_MOLEFRACTION>,            0,                      \
      "Feed mole fractions")                                                                       \
  ROW(MEMBER, HF,                 QZ_ENTH_MOL,                             0, "Feed enthalpy")
// X has to be filled before XT, which copies it element by element (26, then 27). XLOG is not
// computed from X but from the component count, as log(1/n): four components give log(0.25), about
// -1.386, in each element, and an empty list runs no step at all. The salt step later assigns 0 to
// X for components of type Salt or Dis and leaves XT and XLOG alone, so from there on the three
// need not agree. The ion products read X, not XT.
#define QZ_EFLASH_LIQUID_ROWS(ROW)                                                                 \
  ROW(MEMBER, SLS,                QZ_ENTR_MOL,                             0,                      \
      "Liquid+salt entropy")                                                                       \
  ROW(MEMBER, RHOLS,              QZ_DENS_MOL,                             0,                      \
      "Liquid+salt density")                                                                       \
  ROW(MEMBER, RHOMLS,             QZ_DENS_MASS_LIQ,                        0,                      \
      "Liquid+salt mass density")                                                                  \
  ROW(MEMBER, MWLS,               QZ_MOLWEIGHT,                            0,                      \
      "Liquid+salt mole weight")                                                                   \
  ROW(MEMBER, LF,                 QZ_NOTYPE,                               0, "Liquid fraction")   \
  ROW(MEMBER, X,                  qz::Array_S<QZ_MOLEFRACTION>,            0,                      \
      "Liquid mole fractions")                                                                     \
  ROW(MEMBER, XT,                 qz::Array_S<QZ_MOLEFRACTION>,            0, nullptr)             \
  ROW(MEMBER, XLOG,               qz::Array_S<QZ_NOTYPE>,                  0,                      \
      "Log of liquid mole fractions")                                                              \
  ROW(MEMBER, HL,                 QZ_ENTH_MOL_LIQ,                         0, "Liquid enthalpy")   \
  ROW(MEMBER, SL,                 QZ_ENTR_MOL_LIQ,                         0, "Liquid entropy")    \
  ROW(MEMBER, RHOL,               QZ_DENS_MOL_LIQ,                         0, "Liquid density")    \
  ROW(MEMBER, RHOML,              QZ_DENS_MASS_LIQ,                        0,                      \
      "Liquid mass density")                                                                       \
  ROW(MEMBER, MWL,                QZ_MOLWEIGHT,                            0,                      \
      "Liquid mole weight")
// W and the arrays from HS to SFACTORLOG are bound over the chemistry's full NSRXN, while the salt
// step walks the flash's own NSRXN, the local reactions only. In that step W is 1 where a salt
// component meets its own reaction and 0 elsewhere. SFACTOR starts at 0 and is then chosen per
// salt: 0 if XSALT is above 1e-5, else 1 if the ion product is below 1e-10, else 0.1. With XSALT 0
// and an ion product of 0.0625 it becomes 0.1. SF, SFACTOR, VF1, LF1, VFACTOR and LFACTOR are
// bounded to 0 and 1.
#define QZ_EFLASH_TRUE_ROWS(ROW)                                                                   \
  ROW(MEMBER, TF,                 QZ_NOTYPE,                               0, "True fraction")     \
  ROW(MEMBER, ZT,                 qz::Array_S<QZ_MOLEFRACTION>,            0,                      \
      "True mole fractions")                                                                       \
  ROW(MEMBER, HT,                 QZ_ENTH_MOL,                             0, "True enthalpy")     \
  ROW(MEMBER, ST,                 QZ_ENTR_MOL,                             0, "True entropy")      \
  ROW(MEMBER, W,                  qz::Array_IS<QZ_MOLEFRACTION>,           0,                      \
      "Salt phase compositions")                                                                   \
  ROW(MEMBER, HS,                 qz::Array_I<QZ_ENTH_MOL_SOL>,            0,                      \
      "Salt phase enthalpies")                                                                     \
  ROW(MEMBER, SS,                 qz::Array_I<QZ_ENTR_MOL_SOL>,            0,                      \
      "Salt phase entropies")                                                                      \
  ROW(MEMBER, RHOS,               qz::Array_I<QZ_DENS_MOL_SOL>,            0,                      \
      "Salt phase densities")                                                                      \
  ROW(MEMBER, RHOMS,              qz::Array_I<QZ_DENS_MASS_SOL>,           0,                      \
      "Salt phase mass densities")                                                                 \
  ROW(MEMBER, MWS,                qz::Array_I<QZ_MOLWEIGHT>,               0,                      \
      "Salt phase mole weights")                                                                   \
  ROW(MEMBER, SF,                 qz::Array_I<QZ_NOTYPE>,                  0,                      \
      "Salt phase fractions")                                                                      \
  ROW(MEMBER, SFACTOR,            qz::Array_I<QZ_NOTYPE>,                  0, "Salt phase slack")  \
  ROW(MEMBER, SFACTORLOG,         qz::Array_I<QZ_NOTYPE>,                  0,                      \
      "Log of salt phase slack")                                                                   \
  ROW(MEMBER, VF1,                QZ_NOTYPE,                               0,                      \
      "Vapor fraction (salt free)")                                                                \
  ROW(MEMBER, LF1,                QZ_NOTYPE,                               0,                      \
      "Liquid fraction (salt free)")                                                               \
  ROW(MEMBER, VFACTOR,            QZ_NOTYPE,                               0, "Vapor phase slack") \
  ROW(MEMBER, LFACTOR,            QZ_NOTYPE,                               0,                      \
      "Liquid phase slack")                                                                        \
  ROW(MEMBER, ZFACTOR,            QZ_NOTYPE,                               0, nullptr)
// EQRESID runs over the chemistry's reactions, the other arrays here over the component list,
// although it shares its caption with RESID. The binding returns just before EQRESID while CHEM is
// unbound, so KVLE, EFF, YIN and RESID can have their elements when EQRESID has none. The
// assignments set each EQRESID element to fixed and 0, so a reaction's residual is held at zero
// until something frees it. KTOL is given 1e-30.
#define QZ_EFLASH_EQUILIBRIUM_ROWS(ROW)                                                            \
  ROW(MEMBER, KVLE,               qz::Array_S<QZ_NOTYPE>,                  0,                      \
      "Phase equilibrium K-values")                                                                \
  ROW(MEMBER, EFF,                qz::Array_S<QZ_POS_SMALL>,               0,                      \
      "Component VLE efficiency")                                                                  \
  ROW(MEMBER, YIN,                qz::Array_S<QZ_MOLEFRACTION>,            0, nullptr)             \
  ROW(MEMBER, RESID,              qz::Array_S<QZ_NOTYPE>,                  0,                      \
      "Phase equilibrium residuals")                                                               \
  ROW(MEMBER, KTOL,               QZ_REALPARAMETER,                        0,                      \
      "Minimum value for equilibrium K value")                                                     \
  ROW(MEMBER, EQRESID,            qz::Array_I<QZ_NOTYPE>,                  0,                      \
      "Phase equilibrium residuals")
// EXT has a macro to itself because the external-variable form puts TERMP, TERMR and KCHELOG
// between EQRESID and this row, and the binding follows the same order. Each extent starts at 0.
// Only the flash then runs assignment 84, which divides GEN by STOIC for a component whose RXNSET
// holds exactly one reaction: a generation of -2 with a coefficient of -1 gives an extent of 2. If
// two such components share a reaction, both assign the same element, in component order.
#define QZ_EFLASH_EXTENT_ROW(ROW)                                                                  \
  ROW(MEMBER, EXT,                qz::Array_I<QZ_NOTYPE>,                  0, "Extent of reaction")
// PT copies P and takes its bounds from P_MIN and P_MAX, so it is assigned after the state bounds.
// XIONPROD multiplies x over the chemistry's P1 set by x squared over its P2 set: 0.1 in P1 and
// 0.2 in P2 give 0.1 * 0.04 = 0.004, and two empty sets give 1. The products are taken in a loop
// of their own before X is set to 0 for salt and Dis components; merged into the component loop,
// they could read those zeros. XSALT copies XS of the salt component just before SFACTOR tests it.
#define QZ_EFLASH_SALT_ROWS(ROW)                                                                   \
  ROW(MEMBER, PT,                 QZ_PRESSURE,                             0, nullptr)             \
  ROW(MEMBER, XSALT,              qz::Array_I<QZ_REALPARAMETER>,           0, nullptr)             \
  ROW(MEMBER, XIONPROD,           qz::Array_I<QZ_REALPARAMETER>,           0, nullptr)
// Hook rows add no member, so each kind expands to nothing in the member count of eflash.cpp; a
// new kind of row needs its own QZ_EFLASH_COUNT_ macro there or the static_asserts no longer
// compile. Dimensions records in m_chemistryPending whether CHEM was unbound, but CHEM is bound
// only later, by assignment 8. After a first pass the flag is therefore still set and Refusal
// returns kUnboundReference, until Dimensions runs again with CHEM bound.
#define QZ_EFLASH_HOOK_ROWS(ROW) \
  ROW(DIMENSIONS)                \
  ROW(GLOBAL_DEFAULTS)           \
  ROW(ASSIGNMENTS)               \
  ROW(EQUATIONS)                 \
  ROW(USABLE)

// The static_assert count of 79 is 6 links, 59 rows from the shared groups and the 14 written
// here. A row added to a shared group changes the count of both forms; one added here changes only
// this one. The two Prod functions dereference CHEM without a test, so they need it bound. Their n
// is the zero-based position of the factor to leave out: for x of 0.1, 0.2 and 0.5 in P1, n = 1
// gives 0.05 and n = -1 gives 0.01.
#define QZ_BODY_PROPS_EFLASH(ROW)                                                                  \
  ROW(LINKS, PROPS_EFLASH)                                                                         \
  QZ_EFLASH_OPTION_ROWS(ROW)                                                                       \
  ROW(MEMBER, EFFTYPE,            QZ_EFFICTYPE,                            0, "Efficiency type")   \
  QZ_EFLASH_SWITCH_ROWS(ROW)                                                                       \
  ROW(MEMBER, LSF,                QZ_NOTYPE,                               0,                      \
      "Liquid+salt fraction")                                                                      \
  ROW(MEMBER, XS,                 qz::Array_S<QZ_MOLEFRACTION>,            0,                      \
      "Liquid+salt mole fractions")                                                                \
  ROW(MEMBER, HLS,                QZ_ENTH_MOL,                             0,                      \
      "Liquid+salt enthalpy")                                                                      \
  QZ_EFLASH_LIQUID_ROWS(ROW)                                                                       \
  ROW(MEMBER, VF,                 QZ_NOTYPE,                               0, "Vapor fraction")    \
  ROW(MEMBER, VFR,                QZ_VAPFRACTION_WIDE,                     0, nullptr)             \
  ROW(MEMBER, Y,                  qz::Array_S<QZ_MOLEFRACTION>,            0,                      \
      "Vapor mole fractions")                                                                      \
  ROW(MEMBER, HV,                 QZ_ENTH_MOL_VAP,                         0, "Vapor enthalpy")    \
  ROW(MEMBER, SV,                 QZ_ENTR_MOL_VAP,                         0, "Vapor entropy")     \
  ROW(MEMBER, RHOV,               QZ_DENS_MOL_VAP,                         0, "Vapor density")     \
  ROW(MEMBER, MWV,                QZ_MOLWEIGHT,                            0,                      \
      "Vapor mole weight")                                                                         \
  QZ_EFLASH_TRUE_ROWS(ROW)                                                                         \
  ROW(MEMBER, GEN,                qz::Array_S<QZ_NOTYPE>,                  0,                      \
      "Component generation")                                                                      \
  QZ_EFLASH_EQUILIBRIUM_ROWS(ROW)                                                                  \
  QZ_EFLASH_EXTENT_ROW(ROW)                                                                        \
  ROW(MEMBER, T,                  QZ_TEMPERATURE,                          0, "Temperature")       \
  ROW(MEMBER, P,                  QZ_PRESSURE,                             0, "Pressure")          \
  QZ_EFLASH_SALT_ROWS(ROW)                                                                         \
  QZ_EFLASH_HOOK_ROWS(ROW)                                                                         \
  ROW(DECLARE, double Prod119125312(QZ_IntegerSetIter& j, int n);                                  \
               double Prod119126152(QZ_IntegerSetIter& j, int n);                                  \
               bool m_chemistryPending = false;)

// The 83 members are 6 links, 12 externals, the 59 shared rows and 6 written here. The binding
// gives no elements to GEN, XS and Y, which belong to the holder, so ReferencesComplete checks
// them against this form's list. Code shared with the flash reaches externals through by_name, as
// their place differs and LSF and VF also have other types here. ACTC takes assignments 29 and 30,
// which moves the later ones up by two: VF is 31 here and 29 in the flash. Each external is a
// parenthesised pair, so its inner comma does not upset the count, which handles at most 16.
#define QZ_BODY_PROPS_EFLASH_EXT(ROW)                                                              \
  ROW(LINKS, PROPS_EFLASH_EXT)                                                                     \
  ROW(EXTERNALS, (EFFTYPE, QZ_EFFICTYPE), (GEN, qz::Array_S<QZ_NOTYPE>), (HLS, QZ_ENTH_MOL),       \
      (HV, QZ_ENTH_MOL_VAP), (LSF, QZ_LIQFRACTION), (MWV, QZ_MOLWEIGHT), (P, QZ_PRESSURE),         \
      (RHOV, QZ_DENS_MOL_VAP), (T, QZ_TEMPERATURE), (VF, QZ_VAPFRACTION),                          \
      (XS, qz::Array_S<QZ_MOLEFRACTION>), (Y, qz::Array_S<QZ_MOLEFRACTION>))                       \
  QZ_EFLASH_OPTION_ROWS(ROW)                                                                       \
  QZ_EFLASH_SWITCH_ROWS(ROW)                                                                       \
  QZ_EFLASH_LIQUID_ROWS(ROW)                                                                       \
  ROW(MEMBER, ACTC,               qz::Array_S<QZ_ACT_COEFF_LIQ>,           0,                      \
      "Activity coeficients")                                                                      \
  ROW(MEMBER, VFR,                QZ_VAPFRACTION_WIDE,                     0, nullptr)             \
  ROW(MEMBER, SV,                 QZ_ENTR_MOL_VAP,                         0, "Vapor entropy")     \
  QZ_EFLASH_TRUE_ROWS(ROW)                                                                         \
  QZ_EFLASH_EQUILIBRIUM_ROWS(ROW)                                                                  \
  ROW(MEMBER, TERMP,              qz::Array_IS<QZ_NOTYPE>,                 0,                      \
      "Equilibrium product terms")                                                                 \
  ROW(MEMBER, TERMR,              qz::Array_IS<QZ_NOTYPE>,                 0,                      \
      "Equilibrium reaction terms")                                                                \
  ROW(MEMBER, KCHELOG,            qz::Array_I<QZ_NOTYPE>,                  0,                      \
      "Log of the equlibrium constants")                                                           \
  QZ_EFLASH_EXTENT_ROW(ROW)                                                                        \
  QZ_EFLASH_SALT_ROWS(ROW)                                                                         \
  ROW(COMPLETE)                                                                                    \
  QZ_EFLASH_HOOK_ROWS(ROW)                                                                         \
  ROW(DECLARE, double Prod118965776(QZ_IntegerSetIter& j, int n);                                  \
               double Prod118965856(QZ_IntegerSetIter& j, int n);                                  \
               bool m_chemistryPending = false;)
// clang-format on
