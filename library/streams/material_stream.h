// The material stream: it carries material from an upstream block's output
// port to a downstream block's input port and holds the stream's state on
// several bases, its phase split, its electrolyte and solid substreams, the
// property sub-models that compute its phase equilibrium (one forward and
// one reverse-flow sub-model at most, chosen by its options), a stream
// sensor, and its petroleum assays and blends.
//
// Rows in class order (frame/container_kit.h); the hooks are in
// material_stream.cpp, the equation walk in material_stream_equations.cpp
// (statements 1 to 202, then the feed block of material_stream_feed.cpp and
// the statements from 308 of material_stream_inlet.cpp). Each sub-model
// array and the sensor array is declared in its class place and registered
// after its internal index set, which follows it in the class.
#pragma once

#include "control/control_types.h"
#include "properties/property_types.h"
#include "reactions/reaction_types.h"
#include "sensors/sensor_types.h"
#include "streams/material_stream_script.h"

namespace qz::streams {

// How the stream sensor's external references read in a stream: its
// TSTREAM is the stream's T and its Z the stream's ZN; the others keep
// their names.
inline constexpr char kSensorExternals[] = "TSTREAM\0T\0Z\0ZN\0";
// The 16 bytes are 8 for TSTREAM with its NUL, 2 for T, 2 for Z and 3 for ZN, which makes 15, plus
// the NUL the compiler appends to the literal. The array therefore ends in two NULs, an empty
// string after the last name/target pair. Adding, dropping or renaming an entry has to keep names
// and targets in pairs, and a change of length needs a new number here. A name that began with a
// digit from 0 to 7 would be absorbed into the \0 before it as an octal escape, which shortens the
// array and trips this check.
static_assert(sizeof kSensorExternals == 16, "the sensor's externals map is 16 bytes");

}  // namespace qz::streams

// clang-format off
#define QZ_BODY_MATERIALSTREAM(ROW)                                                                \
  ROW(LINKS, MATERIALSTREAM)                                                                       \
  ROW(PORT_KIND, 1)                                                                                \
  ROW(MEMBER, IN_F,            QZ_APPORT,                          4, "Input, (Optional)")         \
  ROW(MEMBER, OUT_P,           QZ_APPORT,                          8, "Output, (Optional)")        \
  ROW(MEMBER, VALIDPHASES,     QZ_VALIDFWPHASETYPE,                0, "Valid phases")              \
  ROW(MEMBER, FLOWBASIS,       QZ_FLOWBASISVAL_MATERIALSTREAM,     0, "Flow basis")                \
  ROW(MEMBER, COMPBASIS,       QZ_COMPBASISVAL_MATERIALSTREAM,     0, "Composition basis")         \
  ROW(MEMBER, TOTFLOWSPEC,     QZ_LOGICALPARAMETER,                0, "Normalize component flows") \
  ROW(MEMBER, FEEDSPEC,        QZ_FEEDSPECTYPE_MATERIALSTREAM,     0,                              \
      "Default specification for feed stream")                                                     \
  ROW(MEMBER, PDRIVEN,         QZ_LOGICALPARAMETER,                0, "Model is pressure driven")  \
  ROW(MEMBER, SOLVENT,         QZ_SOLVENTTYPE_MATERIALSTREAM,      0, "Component ID of solvent")   \
  ROW(MEMBER, ASSAYBLEND,      QZ_LOGICALPARAMETER,                0,                              \
      "Use petroleum assays/blends")                                                               \
  ROW(MEMBER, FEEDCOMPS,       QZ_STRINGSET,                       0, nullptr)                     \
  ROW(MEMBER, FEEDINDEX,       QZ_STRINGSET,                       0, nullptr)                     \
  ROW(MEMBER, FEEDINDEX1,      QZ_STRINGSET,                       0, nullptr)                     \
  ROW(MEMBER, VCOMPS,          QZ_STRINGSET,                       0, nullptr)                     \
  ROW(MEMBER, LCOMPS,          QZ_STRINGSET,                       0, nullptr)                     \
  ROW(MEMBER, SCOMPS,          QZ_STRINGSET,                       0, nullptr)                     \
  ROW(MEMBER, L1COMPS,         QZ_STRINGSET,                       0, nullptr)                     \
  ROW(MEMBER, L2COMPS,         QZ_STRINGSET,                       0, nullptr)                     \
  ROW(MEMBER, ASSAYNAMES,      QZ_STRINGSET,                       0, nullptr)                     \
  ROW(MEMBER, BLENDNAMES,      QZ_STRINGSET,                       0, nullptr)                     \
  ROW(MEMBER, SENSORACTIVE,    QZ_YESNO,                           0, "Stream sensor is active")   \
  ROW(MEMBER, PASSTHROUGH,     QZ_PASSTHROUGHVAL_MATERIALSTREAM,   0,                              \
      "Input to output connection")                                                                \
  ROW(MEMBER, TEARSTREAM,      QZ_LOGICALPARAMETER,                0, "Tear the stream")           \
  ROW(MEMBER, FLASHBASIS,      QZ_FLASHMODE,                       0, "Basis for solving flash")   \
  ROW(MEMBER, F,               QZ_FLOW_MOL_REV,                    0, "Total mole flow")           \
  ROW(MEMBER, FM,              QZ_FLOW_MASS_REV,                   0, "Total mass flow")           \
  ROW(MEMBER, FV,              QZ_FLOW_VOL_REV,                    0, "Total volume flow")         \
  ROW(MEMBER, FVLSTD,          QZ_FLOW_VOL_REV,                    0, "Total std. liq. vol. flow") \
  ROW(MEMBER, FR,              QZ_FLOW_MOL_REV,                    0,                              \
      "Specified total molar flow")                                                                \
  ROW(MEMBER, FMR,             QZ_FLOW_MASS_REV,                   0, "Specified total mass flow") \
  ROW(MEMBER, FVR,             QZ_FLOW_VOL_REV,                    0,                              \
      "Specified total volume flow")                                                               \
  ROW(MEMBER, FVLSTDR,         QZ_FLOW_VOL_REV,                    0,                              \
      "Specified total std. liq. vol. flow")                                                       \
  ROW(MEMBER, ZR,              qz::Array_S<QZ_MOLEFRACTION_WIDE>,  0, "Specified mole fraction")   \
  ROW(MEMBER, ZMR,             qz::Array_S<QZ_MASSFRACTION_WIDE>,  0, "Specified mass fraction")   \
  ROW(MEMBER, ZVLSTDR,         qz::Array_S<QZ_POS_LARGE>,          0,                              \
      "Specified std. liq. vol. fraction")                                                         \
  ROW(MEMBER, FCR,             qz::Array_S<QZ_FLOW_MOL_REV>,       0,                              \
      "Specified component mole flow")                                                             \
  ROW(MEMBER, FMCR,            qz::Array_S<QZ_FLOW_MASS_REV>,      0,                              \
      "Specified component mass flow")                                                             \
  ROW(MEMBER, FVLSTDCR,        qz::Array_S<QZ_FLOW_VOL_REV>,       0,                              \
      "Specified component std. liq. vol. flow")                                                   \
  ROW(MEMBER, Z,               qz::Array_S<QZ_MOLEFRACTION_WIDE>,  0, nullptr)                     \
  ROW(MEMBER, ZM,              qz::Array_S<QZ_MASSFRACTION_WIDE>,  0, nullptr)                     \
  ROW(MEMBER, ZVLSTD,          qz::Array_S<QZ_POS_LARGE>,          0, nullptr)                     \
  ROW(MEMBER, FC,              qz::Array_S<QZ_FLOW_MOL_REV>,       0, nullptr)                     \
  ROW(MEMBER, FMC,             qz::Array_S<QZ_FLOW_MASS_REV>,      0, nullptr)                     \
  ROW(MEMBER, FVLSTDC,         qz::Array_S<QZ_FLOW_VOL_REV>,       0, nullptr)                     \
  ROW(MEMBER, ZN,              qz::Array_S<QZ_MOLEFRACTION>,       0, "Mole fraction")             \
  ROW(MEMBER, ZMN,             qz::Array_S<QZ_MASSFRACTION>,       0, "Mass fraction")             \
  ROW(MEMBER, ZVLSTDN,         qz::Array_S<QZ_FRACTION>,           0, "std. liq. vol. fraction")   \
  ROW(MEMBER, FCN,             qz::Array_S<QZ_FLOW_MOL_REV>,       0, "Component mole flow")       \
  ROW(MEMBER, FMCN,            qz::Array_S<QZ_FLOW_MASS_REV>,      0, "Component mass flow")       \
  ROW(MEMBER, FVLSTDCN,        qz::Array_S<QZ_FLOW_VOL_REV>,       0,                              \
      "Component std. liq. vol. flow")                                                             \
  ROW(MEMBER, C,               qz::Array_S<QZ_CONC_MOLE>,          0, "Mole concentration")        \
  ROW(MEMBER, CM,              qz::Array_S<QZ_CONC_MASS>,          0, "Mass concentration")        \
  ROW(MEMBER, T,               QZ_TEMPERATURE,                     0, "Temperature")               \
  ROW(MEMBER, P,               QZ_PRESSURE,                        0, "Pressure")                  \
  ROW(MEMBER, VFR,             QZ_NOTYPE,                          0,                              \
      "Specified molar vapor fraction")                                                            \
  ROW(MEMBER, VFMR,            QZ_NOTYPE,                          0,                              \
      "Specified mass vapor fraction")                                                             \
  ROW(MEMBER, H,               QZ_ENTH_MOL,                        0, "Molar enthalpy")            \
  ROW(MEMBER, MW,              QZ_MOLWEIGHT,                       0, "Molar weight")              \
  ROW(MEMBER, RHO,             QZ_DENS_MOL,                        0, "Molar density")             \
  ROW(MEMBER, RHOM,            QZ_DENS_MASS,                       0, "Mass density")              \
  ROW(MEMBER, Y,               qz::Array_S<QZ_MOLEFRACTION>,       0, "Vapor mole fraction")       \
  ROW(MEMBER, X,               qz::Array_S<QZ_MOLEFRACTION>,       0, "Liquid mole fraction")      \
  ROW(MEMBER, X1,              qz::Array_S<QZ_MOLEFRACTION>,       0, "Liquid 1 mole fraction")    \
  ROW(MEMBER, X2,              qz::Array_S<QZ_MOLEFRACTION>,       0, "Liquid 2 mole fraction")    \
  ROW(MEMBER, VF,              QZ_FRACTION,                        0, "Molar vapor fraction")      \
  ROW(MEMBER, LF,              QZ_FRACTION,                        0, "Molar liquid fraction")     \
  ROW(MEMBER, LF1,             QZ_FRACTION,                        0, "Molar liquid 1 fraction")   \
  ROW(MEMBER, LF2,             QZ_FRACTION,                        0, "Molar liquid 2 fraction")   \
  ROW(MEMBER, BETA,            QZ_FRACTION,                        0,                              \
      "Molar ratio of the first liquid phase to the total liquid mixture")                         \
  ROW(MEMBER, HV,              QZ_ENTH_MOL_VAP,                    0, "Vapor molar enthalpy")      \
  ROW(MEMBER, HL,              QZ_ENTH_MOL_LIQ,                    0, "Liquid molar enthalpy")     \
  ROW(MEMBER, HL1,             QZ_ENTH_MOL_LIQ,                    0, "Liquid 1 molar enthalpy")   \
  ROW(MEMBER, HL2,             QZ_ENTH_MOL_LIQ,                    0, "Liquid 2 molar enthalpy")   \
  ROW(MEMBER, RHOV,            QZ_DENS_MOL_VAP,                    0, "Vapor molar density")       \
  ROW(MEMBER, RHOL,            QZ_DENS_MOL_LIQ,                    0, "Liquid molar density")      \
  ROW(MEMBER, RHOL1,           QZ_DENS_MOL_LIQ,                    0, "Liquid 1 molar density")    \
  ROW(MEMBER, RHOL2,           QZ_DENS_MOL_LIQ,                    0, "Liquid 2 molar density")    \
  ROW(MEMBER, MWV,             QZ_MOLWEIGHT,                       0, "Vapor molar weight ")       \
  ROW(MEMBER, MWL,             QZ_MOLWEIGHT,                       0, "Liquid molar weight")       \
  ROW(MEMBER, MWL1,            QZ_MOLWEIGHT,                       0, "Liquid 1 molar weight")     \
  ROW(MEMBER, MWL2,            QZ_MOLWEIGHT,                       0, "Liquid 2 molar weight")     \
  ROW(MEMBER, MWC,             qz::Array_S<QZ_MOLWEIGHT>,          0, "Component molar weight")    \
  ROW(MEMBER, VLSTDC,          qz::Array_S<QZ_VOL_MOL_LIQ>,        0,                              \
      "Component std. liq. volume")                                                                \
  ROW(MEMBER, AV_DIFF,         QZ_NOTYPE,                          0, "In/Out diff")               \
  ROW(MEMBER, F_DIFF,          QZ_NOTYPE,                          0, "In/Out diff")               \
  ROW(MEMBER, T_DIFF,          QZ_NOTYPE,                          0, "In/Out diff")               \
  ROW(MEMBER, P_DIFF,          QZ_NOTYPE,                          0, "In/Out diff")               \
  ROW(MEMBER, Z_DIFF,          qz::Array_S<QZ_NOTYPE>,             0, "In/Out diff")               \
  ROW(MEMBER, H_DIFF,          QZ_NOTYPE,                          0, "In/Out diff")               \
  ROW(MEMBER, V_DIFF,          QZ_NOTYPE,                          0, "In/Out diff")               \
  ROW(MEMBER, SLIP_DIFF,       QZ_NOTYPE,                          0, "In/Out diff")               \
  ROW(MEMBER, CHEMID,          QZ_STRINGPARAMETER,                 0, nullptr)                     \
  ROW(MEMBER, F_T,             QZ_FLOW_MOL_REV,                    0, "True total mole flow")      \
  ROW(MEMBER, GEN,             qz::Array_S<QZ_NOTYPE>,             0,                              \
      "Electrolyte Chemistry Component Generation")                                                \
  ROW(MEMBER, GLOBALCHEM,      QZ_STRINGSET,                       0, nullptr)                     \
  ROW(MEMBER, MW_A,            QZ_MOLWEIGHT,                       0,                              \
      "Molar weight of specified feed")                                                            \
  ROW(MEMBER, RHO_A,           QZ_DENS_MOL_LIQ,                    0, "Liquid molar density")      \
  ROW(MEMBER, SIMAPP,          QZ_STRINGSET,                       0, "Simulation approach")       \
  ROW(MEMBER, SSIMAPP,         QZ_STRINGPARAMETER,                 0, nullptr)                     \
  ROW(MEMBER, TRUECOMPS,       QZ_YESNO,                           0,                              \
      "Flash uses True Components")                                                                \
  ROW(MEMBER, EFLASH,          QZ_YESNO,                           0,                              \
      "Flash uses True Components")                                                                \
  ROW(MEMBER, ZR_N,            qz::Array_S<QZ_MOLEFRACTION_WIDE>,  0, nullptr)                     \
  ROW(MEMBER, CHEMISTRYNAME,   QZ_GLOBALSTRUCTUREREFNAME<QZ_CHEMISTRY>, 0,                         \
      "Name of the Global Structure of Electrolyte Chemistry Information")                         \
  ROW(MEMBER, MIXEDSUBSTREAM,  QZ_YESNO,                           0,                              \
      "Mixed substream is present")                                                                \
  QZ_ARRAY_ROWS(ROW, SET1, PSOL,         qz::Array_I<QZ_PROPS_SOLID>, 0, nullptr)                  \
  QZ_ARRAY_ROWS(ROW, SET1, PVAP,         qz::Array_I<QZ_PROPS_VAPOR>, 0, nullptr)                  \
  QZ_ARRAY_ROWS(ROW, SET1, PEVAP,        qz::Array_I<QZ_PROPS_EFLASH>, 0, nullptr)                 \
  QZ_ARRAY_ROWS(ROW, SET1, PLIQ,         qz::Array_I<QZ_PROPS_LIQUID>, 0, nullptr)                 \
  QZ_ARRAY_ROWS(ROW, SET1, PELIQ,        qz::Array_I<QZ_PROPS_EFLASH>, 0, nullptr)                 \
  QZ_ARRAY_ROWS(ROW, SET1, PLIQW,        qz::Array_I<QZ_PROPS_LWE>, 0, nullptr)                    \
  QZ_ARRAY_ROWS(ROW, SET1, PFLASH2,      qz::Array_I<QZ_PROPS_FLASH2>, 0, nullptr)                 \
  QZ_ARRAY_ROWS(ROW, SET1, PEFLASH2,     qz::Array_I<QZ_PROPS_EFLASH>, 0, nullptr)                 \
  QZ_ARRAY_ROWS(ROW, SET1, PFLASH2W,     qz::Array_I<QZ_PROPS_FLASH2W>, 0, nullptr)                \
  QZ_ARRAY_ROWS(ROW, SET1, PFLASH3,      qz::Array_I<QZ_PROPS_FLASH3>, 0, nullptr)                 \
  QZ_ARRAY_ROWS(ROW, SET1, PSOL_REV,     qz::Array_I<QZ_PROPS_SOLID>, 0, nullptr)                  \
  QZ_ARRAY_ROWS(ROW, SET1, PVAP_REV,     qz::Array_I<QZ_PROPS_VAPOR>, 0, nullptr)                  \
  QZ_ARRAY_ROWS(ROW, SET1, PEVAP_REV,    qz::Array_I<QZ_PROPS_EFLASH>, 0, nullptr)                 \
  QZ_ARRAY_ROWS(ROW, SET1, PLIQ_REV,     qz::Array_I<QZ_PROPS_LIQUID>, 0, nullptr)                 \
  QZ_ARRAY_ROWS(ROW, SET1, PELIQ_REV,    qz::Array_I<QZ_PROPS_EFLASH>, 0, nullptr)                 \
  QZ_ARRAY_ROWS(ROW, SET1, PLIQW_REV,    qz::Array_I<QZ_PROPS_LWE>, 0, nullptr)                    \
  QZ_ARRAY_ROWS(ROW, SET1, PFLASH2_REV,  qz::Array_I<QZ_PROPS_FLASH2>, 0, nullptr)                 \
  QZ_ARRAY_ROWS(ROW, SET1, PEFLASH2_REV, qz::Array_I<QZ_PROPS_EFLASH>, 0, nullptr)                 \
  QZ_ARRAY_ROWS(ROW, SET1, PFLASH2W_REV, qz::Array_I<QZ_PROPS_FLASH2W>, 0, nullptr)                \
  QZ_ARRAY_ROWS(ROW, SET1, PFLASH3_REV,  qz::Array_I<QZ_PROPS_FLASH3>, 0, nullptr)                 \
  ROW(MEMBER, ASSAYS,          qz::Array_S<QZ_ASSAY>,              0, nullptr)                     \
  ROW(MEMBER, BLENDS,          qz::Array_S<QZ_BLEND>,              0, nullptr)                     \
  QZ_ARRAY_ROWS(ROW, SET1, SSENSOR, qz::Array_I<QZ_STRMSENSOR>, 0,                                 \
      nullptr, qz::streams::kSensorExternals)                                                      \
  ROW(MEMBER, STREAMCLASS,     QZ_COMPONENTS,                      0, "Local stream class")        \
  ROW(MEMBER, SOLIDSPRESENT,   QZ_YESNO,                           0, "NC or CI solids present?")  \
  ROW(MEMBER, NCSOLID,         QZ_INTEGERSET,                      0, nullptr)                     \
  ROW(MEMBER, CISOLID,         QZ_INTEGERSET,                      0, nullptr)                     \
  ROW(MEMBER, PSDCI,           QZ_INTEGERPARAMETER,                0, nullptr)                     \
  ROW(MEMBER, PSDNC,           QZ_INTEGERPARAMETER,                0, nullptr)                     \
  ROW(MEMBER, NCSOLIDS,        QZ_COMPONENTLISTNAME,               0,                              \
      "Componentlist name of NC substream")                                                        \
  ROW(MEMBER, CISOLIDS,        QZ_COMPONENTLISTNAME,               0,                              \
      "Componentlist name of CI substream")                                                        \
  ROW(MEMBER, RHOM_NC,         QZ_POS_SMALL,                       0, nullptr)                     \
  ROW(MEMBER, RHO_CI,          QZ_DENS_MOL,                        0, nullptr)                     \
  ROW(DIMENSIONS)                                                                                  \
  ROW(GLOBAL_DEFAULTS)                                                                             \
  ROW(INDEX_SETS)                                                                                  \
  ROW(ASSIGNMENTS)                                                                                 \
  ROW(EQUATIONS)                                                                                   \
  ROW(DECLARE, void FeedEquations(::qz::EquationWalk& eq);)                                        \
  ROW(DECLARE, void InletOutletSensorSolidEquations(::qz::EquationWalk& eq);)                      \
  ROW(SCRIPT, qz::kReconcileScript)
// clang-format on
