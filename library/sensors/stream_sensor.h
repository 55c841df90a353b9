// The stream sensor a material or polymer stream holds: it sees its stream
// through external references (the stream maps TSTREAM to its T and Z to
// its ZN) and measures the properties its PROPERTYLIST names, flashing the
// stream's contents through at most one sub-model that VALIDPHASES and
// DOFLASH select, and integrating the stream's flows over time.
//
// Rows in class order (frame/container_kit.h); the bindings and
// assignments are in stream_sensor.cpp, the equation walk in
// stream_sensor_equations.cpp. Each sub-model array is declared in its
// class place, before its internal index set, and registered after it. The
// holder's Z and MWC must hold the element of every component of the
// sensor's own list (COMPLETE).
#pragma once

// The library's exported references over values, declared before the class
// that holds some of them, so that none is first instantiated here without
// its export attribute.
#include "references/instances.h"

// clang-format off
#define QZ_SENSOR_OPTION_ROWS(ROW)                                                                       \
  ROW(MEMBER, TIMESCALER,          QZ_TIMESCALERPARAMETER,           0, nullptr)                          \
  ROW(MEMBER, VALIDPROPERTIES,     QZ_STRINGSET,                     0, nullptr)                          \
  ROW(MEMBER, VALIDPHASES,         QZ_VALIDFWPHASETYPE,              0, "Valid phases")                   \
  ROW(MEMBER, CALCPHASEPROPS,      QZ_YESNO,                         0, "Calculate phase properties")     \
  ROW(MEMBER, PROPERTYLIST,        QZ_STRINGSET,                     0, "Required properties")            \
  ROW(MEMBER, PROPPHASE,           QZ_PROPPHASETYPE_STRMSENSOR,      0, "Calculate properties for phase") \
  ROW(MEMBER, PROPPRESSURE,        QZ_PRESSURE,                      0, "Property pressure")              \
  ROW(MEMBER, PROPLVOLPCDIST,      QZ_PERCENT,                       0,                                   \
      "Property liquid volume % distilled")                                                              \
  ROW(MEMBER, UOM,                 QZ_INTEGERPARAMETER,              0,                                   \
      "UOM parameter for some procedures, 1 = metric, 2 = US")                                           \
  ROW(MEMBER, DOFLASH,             QZ_LOGICALPARAMETER,              0,                                   \
      "Force flash if certain properties are requested")
// These thirteen rows are single values, so Dimensions has no set to bind for them. Assignments
// touches two of them, setting the upper bounds of D86T and D1160T to 1e37 as numbers 14 and 15.
// The last argument of a row is a description, separate from the texts in kValidProperties: SG
// reads "(60/60F)" here and "(60/60 F)" there, so editing one leaves the other as it was. A
// PROPERTYLIST holding just "pH" shares no text with kPhaseProperties, so FlashRule then depends
// on CALCPHASEPROPS alone. Adding or removing a row changes the 118 members asserted in
// stream_sensor.cpp.
#define QZ_SENSOR_PROPERTY_ROWS(ROW)                                                                     \
  ROW(MEMBER, SG,                  QZ_REALVARIABLE,                  0, "Specific Gravity (60/60F)")      \
  ROW(MEMBER, WAT,                 QZ_REALVARIABLE,                  0, "Watson UOP K-factor")            \
  ROW(MEMBER, CETANENO,            QZ_REALVARIABLE,                  0, "Cetane Number")                  \
  ROW(MEMBER, REIDVP,              QZ_PRESSURE,                      0, "Reid Vapor Pressure")            \
  ROW(MEMBER, D86T,                QZ_TEMPERATURE,                   0, "ASTM D86 Temperature")           \
  ROW(MEMBER, D1160T,              QZ_TEMPERATURE,                   0, "ASTM D1160 Temperature")         \
  ROW(MEMBER, QVALGRS,             QZ_ENTH_MASS,                     0, "Gross heating value")            \
  ROW(MEMBER, QVALNET,             QZ_ENTH_MASS,                     0, "Net heating value")              \
  ROW(MEMBER, PH,                  QZ_PH,                            0, "pH")                             \
  ROW(MEMBER, TC,                  QZ_TEMPERATURE,                   0, "Critical Temperature")           \
  ROW(MEMBER, PC,                  QZ_PRESSURE,                      0, "Critical Pressure")              \
  ROW(MEMBER, PVAPOR,              QZ_PRESSURE,                      0, "Vapor Pressure")                 \
  ROW(MEMBER, TDEW,                QZ_TEMPERATURE,                   0, "Dew Temperature")
// Four groups of five rows, each in the order stream, vapor, liquid, liquid 1, liquid 2.
// Assignments gives the first three groups a lower bound of -1.0, numbered in this same order:
// VISC to VISCL2 take 16 to 20, CP to CPL2 take 21 to 25, K to KL2 take 26 to 30. The entropy
// group gets no bound there. Number 31 already belongs to FCCUM, so a sixteenth bounded variable
// would collide with it unless the later numbers move too. Naming one of these properties is
// enough to flash: with "Entropy" and "pH" in PROPERTYLIST, one text is common with
// kPhaseProperties and FlashRule returns true, even when CALCPHASEPROPS is "No".
#define QZ_SENSOR_PHASE_PROPERTY_ROWS(ROW)                                                               \
  ROW(MEMBER, VISC,                QZ_VISCOSITY,                     0, "Stream viscosity")               \
  ROW(MEMBER, VISCV,               QZ_VISCOSITY,                     0, "Vapor viscosity")                \
  ROW(MEMBER, VISCL,               QZ_VISCOSITY,                     0, "Liquid viscosity")               \
  ROW(MEMBER, VISCL1,              QZ_VISCOSITY,                     0, "Liquid 1 viscosity")             \
  ROW(MEMBER, VISCL2,              QZ_VISCOSITY,                     0, "Liquid 2 viscosity")             \
  ROW(MEMBER, CP,                  QZ_CP_MOL,                        0,                                   \
      "Stream molar heat capacity at constant pressure")                                                 \
  ROW(MEMBER, CPV,                 QZ_CP_MOL,                        0,                                   \
      "Vapor molar heat capacity at constant pressure")                                                  \
  ROW(MEMBER, CPL,                 QZ_CP_MOL,                        0,                                   \
      "Liquid molar heat capacity at constant pressure")                                                 \
  ROW(MEMBER, CPL1,                QZ_CP_MOL,                        0,                                   \
      "Liquid1 molar heat capacity at constant pressure")                                                \
  ROW(MEMBER, CPL2,                QZ_CP_MOL,                        0,                                   \
      "Liquid2 molar heat capacity at constant pressure")                                                \
  ROW(MEMBER, K,                   QZ_CONDUCTIVITY,                  0, "Stream Thermal Conductivity")    \
  ROW(MEMBER, KV,                  QZ_CONDUCTIVITY,                  0, "Vapor Thermal Conductivity")     \
  ROW(MEMBER, KL,                  QZ_CONDUCTIVITY,                  0, "Liquid Thermal Conductivity")    \
  ROW(MEMBER, KL1,                 QZ_CONDUCTIVITY,                  0, "Liquid 1 Thermal Conductivity")  \
  ROW(MEMBER, KL2,                 QZ_CONDUCTIVITY,                  0, "Liquid 2 Thermal Conductivity")  \
  ROW(MEMBER, S,                   QZ_ENTR_MOL,                      0, "Stream Entropy")                 \
  ROW(MEMBER, SV,                  QZ_ENTR_MOL,                      0, "Vapor Entropy")                  \
  ROW(MEMBER, SL,                  QZ_ENTR_MOL,                      0, "Liquid Entropy")                 \
  ROW(MEMBER, SL1,                 QZ_ENTR_MOL,                      0, "Liquid1 Entropy")                \
  ROW(MEMBER, SL2,                 QZ_ENTR_MOL,                      0, "Liquid2 Entropy")
// The nine arrays here are bound by Dimensions to the sensor's component list, and Assignments
// then looks up their elements by component name, so an array added here also needs its SetDim
// line. FCCUM takes assignment numbers 31 to 33 and FMCCUM 34 to 36: specification, value 0, upper
// bound 1e20. The totals follow from 37 to 43, where FVCUM alone also gets an initial
// specification. TRUE_Y, TRUE_X and TRUE_S get starting fractions as 44 to 46, while the true
// flows get nothing there. An array type must fit in one macro argument: angle brackets do not
// protect a comma, so a type with two template arguments would split the row.
#define QZ_SENSOR_FLOW_ROWS(ROW)                                                                         \
  ROW(MEMBER, FCCUM,               qz::Array_S<QZ_HOLDUP_MOL>,       0, "Cumulative component mole flow") \
  ROW(MEMBER, FMCCUM,              qz::Array_S<QZ_HOLDUP_MASS>,      0, "Cumulative component mass flow") \
  ROW(MEMBER, FCUM,                QZ_HOLDUP_MOL,                    0, "Cumulative total mole flow")     \
  ROW(MEMBER, FMCUM,               QZ_HOLDUP_MASS,                   0, "Cumulative total mass flow")     \
  ROW(MEMBER, FVCUM,               QZ_VOLUME,                        0, "Cumulative total volume flow")   \
  ROW(MEMBER, TRUE_Y,              qz::Array_S<QZ_MOLEFRACTION>,     0,                                   \
      "True vapor phase molefraction")                                                                   \
  ROW(MEMBER, TRUE_X,              qz::Array_S<QZ_MOLEFRACTION>,     0,                                   \
      "True liquid phase molefraction")                                                                  \
  ROW(MEMBER, TRUE_S,              qz::Array_S<QZ_MOLEFRACTION>,     0,                                   \
      "True solid phase molefraction")                                                                   \
  ROW(MEMBER, TRUE_VF,             QZ_VAPFRACTION,                   0, "True molar vapor fraction")      \
  ROW(MEMBER, TRUE_SF,             QZ_SOLFRACTION,                   0, "True molar solid fraction")      \
  ROW(MEMBER, TRUEAPPRATIO,        QZ_RATIO_,                        0, "True to apparent mole ratio")    \
  ROW(MEMBER, TRUETOTALFLOW,       QZ_FLOW_MOL_REV,                  0, "True total mole flow")           \
  ROW(MEMBER, TRUETOTALLIQUIDFLOW, QZ_FLOW_MOL_REV,                  0, "True liquid mole flow")          \
  ROW(MEMBER, TRUETOTALSOLIDFLOW,  QZ_FLOW_MOL_REV,                  0, "True solid mole flow")           \
  ROW(MEMBER, TRUETOTALVAPORFLOW,  QZ_FLOW_MOL_REV,                  0, "True vapor mole flow")           \
  ROW(MEMBER, TRUESOLIDFLOW,       qz::Array_S<QZ_FLOW_MOL_REV>,     0,                                   \
      "True solid component mole flow")                                                                  \
  ROW(MEMBER, TRUELIQUIDFLOW,      qz::Array_S<QZ_FLOW_MOL_REV>,     0,                                   \
      "True liquid component mole flow")                                                                 \
  ROW(MEMBER, TRUEVAPORFLOW,       qz::Array_S<QZ_FLOW_MOL_REV>,     0,                                   \
      "True vapor component mole flow")                                                                  \
  ROW(MEMBER, TRUEFLOW,            qz::Array_S<QZ_FLOW_MOL_REV>,     0,                                   \
      "True total component mole flow")
// SFLOWC is bound to SEGMENTS, unlike ZPROPS, Y, X, X1 and X2, which are bound to the component
// list and get starting fractions as numbers 48 to 52. POLYMER_IN_STREAM starts as "No" (47) and
// gates the end of Assignments: unless both it and CALCPHASEPROPS read "Yes", the run returns
// after 56 and no sub-model receives polymer settings. With both at "Yes" and VALIDPHASES at
// "Vapor-Liquid", SEGMENTS goes to PFLASH2 from number 61. "Vapor-Only" has no branch there, so
// PVAP gets no such settings. Renaming a member here means changing the bindings and assignments
// that use its name.
#define QZ_SENSOR_STATE_ROWS(ROW)                                                                        \
  ROW(MEMBER, POLYMER_IN_STREAM,   QZ_YESNO,                         0,                                   \
      "Yes if stream contains any polymer")                                                              \
  ROW(MEMBER, SEGMENTS,            QZ_STRINGSET,                     0, nullptr)                          \
  ROW(MEMBER, ZMOMC,               QZ_ZMOM_MASS,                     0, nullptr)                          \
  ROW(MEMBER, SFLOWC,              qz::Array_S<QZ_SEG_MASS>,         0, nullptr)                          \
  ROW(MEMBER, SMOMC,               QZ_SMOM_MASS,                     0, nullptr)                          \
  ROW(MEMBER, T,                   QZ_TEMPERATURE,                   0, "Temperature")                    \
  ROW(MEMBER, TFLASH,              QZ_TEMPERATURE,                   0, nullptr)                          \
  ROW(MEMBER, ZPROPS,              qz::Array_S<QZ_MOLEFRACTION>,     0, nullptr)                          \
  ROW(MEMBER, Y,                   qz::Array_S<QZ_MOLEFRACTION>,     0, "Vapor mole fraction")            \
  ROW(MEMBER, X,                   qz::Array_S<QZ_MOLEFRACTION>,     0, "Liquid mole fraction")           \
  ROW(MEMBER, X1,                  qz::Array_S<QZ_MOLEFRACTION>,     0, "Liquid 1 mole fraction")         \
  ROW(MEMBER, X2,                  qz::Array_S<QZ_MOLEFRACTION>,     0, "Liquid 2 mole fraction")         \
  ROW(MEMBER, VF,                  QZ_FRACTION,                      0, "Molar vapor fraction")           \
  ROW(MEMBER, LF,                  QZ_FRACTION,                      0, "Molar liquid fraction")          \
  ROW(MEMBER, LF1,                 QZ_FRACTION,                      0, "Molar liquid 1 fraction")        \
  ROW(MEMBER, LF2,                 QZ_FRACTION,                      0, "Molar liquid 2 fraction")        \
  ROW(MEMBER, MW,                  QZ_MOLWEIGHT,                     0, "Molar weight")                   \
  ROW(MEMBER, RHO,                 QZ_DENS_MOL,                      0, "Molar density")                  \
  ROW(MEMBER, RHOM,                QZ_DENS_MASS,                     0, "Mass density")                   \
  ROW(MEMBER, RHOMV,               QZ_DENS_MASS_VAP,                 0, "Vapor mass density")             \
  ROW(MEMBER, RHOML,               QZ_DENS_MASS_LIQ,                 0, "Liquid mass density")            \
  ROW(MEMBER, RHOML1,              QZ_DENS_MASS_LIQ,                 0, "Liquid1 mass density")           \
  ROW(MEMBER, RHOML2,              QZ_DENS_MASS_LIQ,                 0, "Liquid2 mass density")           \
  ROW(MEMBER, HV,                  QZ_ENTH_MOL_VAP,                  0, "Vapor molar enthalpy")           \
  ROW(MEMBER, HL,                  QZ_ENTH_MOL_LIQ,                  0, "Liquid molar enthalpy")          \
  ROW(MEMBER, HL1,                 QZ_ENTH_MOL_LIQ,                  0, "Liquid 1 molar enthalpy")        \
  ROW(MEMBER, HL2,                 QZ_ENTH_MOL_LIQ,                  0, "Liquid 2 molar enthalpy")        \
  ROW(MEMBER, RHOV,                QZ_DENS_MOL_VAP,                  0, "Vapor molar density")            \
  ROW(MEMBER, RHOL,                QZ_DENS_MOL_LIQ,                  0, "Liquid molar density")           \
  ROW(MEMBER, RHOL1,               QZ_DENS_MOL_LIQ,                  0, "Liquid 1 molar density")         \
  ROW(MEMBER, RHOL2,               QZ_DENS_MOL_LIQ,                  0, "Liquid 2 molar density")         \
  ROW(MEMBER, MWV,                 QZ_MOLWEIGHT,                     0, "Vapor molar weight ")            \
  ROW(MEMBER, MWL,                 QZ_MOLWEIGHT,                     0, "Liquid molar weight")            \
  ROW(MEMBER, MWL1,                QZ_MOLWEIGHT,                     0, "Liquid 1 molar weight")          \
  ROW(MEMBER, MWL2,                QZ_MOLWEIGHT,                     0, "Liquid 2 molar weight")          \
  ROW(MEMBER, SOLMODE,             QZ_NOTYPE,                        0, nullptr)

// The sensor's property sub-model arrays, one for each phase it measures
// (the polymer stream holds the same).
#define QZ_SENSOR_SUBMODEL_ARRAY_ROWS(ROW)                                                               \
  QZ_ARRAY_ROWS(ROW, SET1, PVAP,     qz::Array_I<QZ_PROPS_VAPOR>, 0, nullptr)                            \
  QZ_ARRAY_ROWS(ROW, SET1, PLIQ,     qz::Array_I<QZ_PROPS_LIQUID>, 0, nullptr)                           \
  QZ_ARRAY_ROWS(ROW, SET1, PLIQW,    qz::Array_I<QZ_PROPS_LWE>, 0, nullptr)                              \
  QZ_ARRAY_ROWS(ROW, SET1, PFLASH2,  qz::Array_I<QZ_PROPS_FLASH2>, 0, nullptr)                           \
  QZ_ARRAY_ROWS(ROW, SET1, PFLASH2W, qz::Array_I<QZ_PROPS_FLASH2W>, 0, nullptr)                          \
  QZ_ARRAY_ROWS(ROW, SET1, PFLASH3,  qz::Array_I<QZ_PROPS_FLASH3>, 0, nullptr)

// ROW is handed down to each list, so one expansion covers the whole body in this order. The
// registered members add up to 118: 1 link, 7 externals, 10 option, 13 property, 20 phase
// property, 19 flow and 36 state rows, and 12 for six sub-model arrays with their index sets. The
// externals must stay in byte order or the build stops; F precedes FV because the end of a name
// compares lowest. Parentheses keep each name and type pair a single argument. A // comment placed
// inside the list would swallow the rows after it, since the backslashes join the lines before
// comments are removed.
#define QZ_BODY_STRMSENSOR(ROW)                                                                          \
  ROW(LINKS, STRMSENSOR)                                                                                 \
  ROW(EXTERNALS, (F, QZ_FLOW_MOL_REV), (FV, QZ_FLOW_VOL_REV), (H, QZ_ENTH_MOL),                          \
      (MWC, qz::Array_S<QZ_MOLWEIGHT>), (P, QZ_PRESSURE), (TSTREAM, QZ_TEMPERATURE),                     \
      (Z, qz::Array_S<QZ_MOLEFRACTION>))                                                                 \
  QZ_SENSOR_OPTION_ROWS(ROW)                                                                             \
  QZ_SENSOR_PROPERTY_ROWS(ROW)                                                                           \
  QZ_SENSOR_PHASE_PROPERTY_ROWS(ROW)                                                                     \
  QZ_SENSOR_FLOW_ROWS(ROW)                                                                               \
  QZ_SENSOR_STATE_ROWS(ROW)                                                                              \
  QZ_SENSOR_SUBMODEL_ARRAY_ROWS(ROW)                                                                     \
  ROW(COMPLETE)                                                                                          \
  ROW(DIMENSIONS)                                                                                        \
  ROW(GLOBAL_DEFAULTS)                                                                                   \
  ROW(INDEX_SETS)                                                                                        \
  ROW(ASSIGNMENTS)                                                                                       \
  ROW(EQUATIONS)
// clang-format on
