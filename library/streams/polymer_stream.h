// The polymer stream: it carries a material with polymer attributes from
// an upstream block's output port to a downstream block's input port. It is
// not a material stream: it holds its own
// material-stream core (flows, compositions on several bases, the phase
// split, one phase property sub-model chosen by its options, assays,
// blends and a stream sensor) and, on top of it, the polymer attribute
// layer (composite, live, site, aggregate, dissociated and catalyst-site
// attributes, their scales, and the points of the molecular-weight
// distribution).
//
// Rows in class order (frame/container_kit.h): the 47 links, the 105 core
// members, the 162 attribute members; 314
// registered members. Each sub-model array, the sensor array and RARRAY is
// declared in its class place and registered after its internal index set,
// which follows it in the class. The hooks: polymer_stream.cpp (dimensions,
// the global defaults, the index sets, the assignment frame and the
// distribution points 251 to 253), polymer_stream_assignments.cpp
// (assignments 57 to 250 and 254 to 347), polymer_stream_equations.cpp (the
// equation walk), polymer_stream_attributes.cpp (group 82) and
// polymer_stream_composites.cpp (group 83).
#pragma once

#include "streams/material_stream.h"
#include "streams/polymer_stream_script.h"
#include "streams/polymer_stream_sums.h"

// The material-stream core, its members in class order.
// clang-format off
#define QZ_POLYMERSTREAM_CORE_ROWS(ROW)                                                            \
  ROW(MEMBER, IN_F,               QZ_MATERIALPORTRP,                 4, "Input, (Optional)")       \
  ROW(MEMBER, OUT_P,              QZ_MATERIALPORTRP,                 8, "Output, (Optional)")      \
  ROW(MEMBER, VALIDPHASES,        QZ_VALIDFWPHASETYPE,               0, "Valid phases")            \
  ROW(MEMBER, FLOWBASIS,          QZ_FLOWBASISVAL_POLYMERSTREAM,     0, "Flow basis")              \
  ROW(MEMBER, COMPBASIS,          QZ_COMPBASISVAL_POLYMERSTREAM,     0, "Composition basis")       \
  ROW(MEMBER, TOTFLOWSPEC,        QZ_LOGICALPARAMETER,               0,                            \
      "Normalize component flows")                                                                 \
  ROW(MEMBER, FEEDSPEC,           QZ_FEEDSPECTYPE_POLYMERSTREAM,     0,                            \
      "Default specification for feed stream")                                                     \
  ROW(MEMBER, PDRIVEN,            QZ_LOGICALPARAMETER,               0,                            \
      "Model is pressure driven")                                                                  \
  ROW(MEMBER, SOLVENT,            QZ_SOLVENTTYPE_POLYMERSTREAM,      0, "Component ID of solvent") \
  ROW(MEMBER, ASSAYBLEND,         QZ_LOGICALPARAMETER,               0,                            \
      "Use petroleum assays/blends")                                                               \
  ROW(MEMBER, FEEDCOMPS,          QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, FEEDINDEX,          QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, FEEDINDEX1,         QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, VCOMPS,             QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, LCOMPS,             QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, L1COMPS,            QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, L2COMPS,            QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, ASSAYNAMES,         QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, BLENDNAMES,         QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, SENSORACTIVE,       QZ_YESNO,                          0, "Stream sensor is active") \
  ROW(MEMBER, PASSTHROUGH,        QZ_PASSTHROUGHVAL_POLYMERSTREAM,   0,                            \
      "Input to output connection")                                                                \
  ROW(MEMBER, FLASHBASIS,         QZ_FLASHMODE,                      0, "Basis for solving flash") \
  ROW(MEMBER, F,                  QZ_FLOW_MOL_REV,                   0, "Total mole flow")         \
  ROW(MEMBER, FM,                 QZ_FLOW_MASS,                      0, "Total mass flow")         \
  ROW(MEMBER, FV,                 QZ_FLOW_VOL_REV,                   0, "Total volume flow")       \
  ROW(MEMBER, FVLSTD,             QZ_FLOW_VOL,                       0,                            \
      "Total std. liq. vol. flow")                                                                 \
  ROW(MEMBER, FR,                 QZ_FLOW_MOL,                       0,                            \
      "Specified total molar flow")                                                                \
  ROW(MEMBER, FMR,                QZ_FLOW_MASS,                      0,                            \
      "Specified total mass flow")                                                                 \
  ROW(MEMBER, FVR,                QZ_FLOW_VOL,                       0,                            \
      "Specified total volume flow")                                                               \
  ROW(MEMBER, FVLSTDR,            QZ_FLOW_VOL,                       0,                            \
      "Specified total std. liq. vol. flow")                                                       \
  ROW(MEMBER, ZR,                 qz::Array_S<QZ_MOLEFRACTION_WIDE>, 0, "Specified mole fraction") \
  ROW(MEMBER, ZMR,                qz::Array_S<QZ_MASSFRACTION_WIDE>, 0, "Specified mass fraction") \
  ROW(MEMBER, ZVLSTDR,            qz::Array_S<QZ_POS_LARGE>,         0,                            \
      "Specified std. liq. vol. fraction")                                                         \
  ROW(MEMBER, FCR,                qz::Array_S<QZ_FLOW_MOL>,          0,                            \
      "Specified component mole flow")                                                             \
  ROW(MEMBER, FMCR,               qz::Array_S<QZ_FLOW_MASS>,         0,                            \
      "Specified component mass flow")                                                             \
  ROW(MEMBER, FVLSTDCR,           qz::Array_S<QZ_FLOW_VOL>,          0,                            \
      "Specified component std. liq. vol. flow")                                                   \
  ROW(MEMBER, Z,                  qz::Array_S<QZ_MOLEFRACTION_WIDE>, 0, nullptr)                   \
  ROW(MEMBER, ZM,                 qz::Array_S<QZ_MASSFRACTION_WIDE>, 0, nullptr)                   \
  ROW(MEMBER, ZVLSTD,             qz::Array_S<QZ_POS_LARGE>,         0, nullptr)                   \
  ROW(MEMBER, FC,                 qz::Array_S<QZ_FLOW_MOL>,          0, nullptr)                   \
  ROW(MEMBER, FMC,                qz::Array_S<QZ_FLOW_MASS>,         0, nullptr)                   \
  ROW(MEMBER, FVLSTDC,            qz::Array_S<QZ_FLOW_VOL>,          0, nullptr)                   \
  ROW(MEMBER, ZN,                 qz::Array_S<QZ_MOLEFRACTION>,      0, "Mole fraction")           \
  ROW(MEMBER, ZMN,                qz::Array_S<QZ_MASSFRACTION>,      0, "Mass fraction")           \
  ROW(MEMBER, ZVLSTDN,            qz::Array_S<QZ_FRACTION>,          0, "std. liq. vol. fraction") \
  ROW(MEMBER, FCN,                qz::Array_S<QZ_FLOW_MOL>,          0, "Component mole flow")     \
  ROW(MEMBER, FMCN,               qz::Array_S<QZ_FLOW_MASS>,         0, "Component mass flow")     \
  ROW(MEMBER, FVLSTDCN,           qz::Array_S<QZ_FLOW_VOL>,          0,                            \
      "Component std. liq. vol. flow")                                                             \
  ROW(MEMBER, C,                  qz::Array_S<QZ_CONC_MOLE>,         0, "Mole concentration")      \
  ROW(MEMBER, CM,                 qz::Array_S<QZ_CONC_MASS>,         0, "Mass concentration")      \
  ROW(MEMBER, T,                  QZ_TEMPERATURE,                    0, "Temperature")             \
  ROW(MEMBER, P,                  QZ_PRESSURE,                       0, "Pressure")                \
  ROW(MEMBER, VFR,                QZ_NOTYPE,                         0,                            \
      "Specified molar vapor fraction")                                                            \
  ROW(MEMBER, VFMR,               QZ_NOTYPE,                         0,                            \
      "Specified mass vapor fraction")                                                             \
  ROW(MEMBER, H,                  QZ_ENTH_MOL,                       0, "Molar enthalpy")          \
  ROW(MEMBER, MW,                 QZ_MOLWEIGHT,                      0, "Molar weight")            \
  ROW(MEMBER, RHO,                QZ_DENS_MOL,                       0, "Molar density")           \
  ROW(MEMBER, RHOM,               QZ_DENS_MASS,                      0, "Mass density")            \
  ROW(MEMBER, Y,                  qz::Array_S<QZ_MOLEFRACTION>,      0, "Vapor mole fraction")     \
  ROW(MEMBER, X,                  qz::Array_S<QZ_MOLEFRACTION>,      0, "Liquid mole fraction")    \
  ROW(MEMBER, X1,                 qz::Array_S<QZ_MOLEFRACTION>,      0, "Liquid 1 mole fraction")  \
  ROW(MEMBER, X2,                 qz::Array_S<QZ_MOLEFRACTION>,      0, "Liquid 2 mole fraction")  \
  ROW(MEMBER, VF,                 QZ_FRACTION,                       0, "Molar vapor fraction")    \
  ROW(MEMBER, LF,                 QZ_FRACTION,                       0, "Molar liquid fraction")   \
  ROW(MEMBER, LF1,                QZ_FRACTION,                       0, "Molar liquid 1 fraction") \
  ROW(MEMBER, LF2,                QZ_FRACTION,                       0, "Molar liquid 2 fraction") \
  ROW(MEMBER, BETA,               QZ_FRACTION,                       0,                            \
      "Molar ratio of the first liquid phase to the total liquid mixture")                         \
  ROW(MEMBER, HV,                 QZ_ENTH_MOL_VAP,                   0, "Vapor molar enthalpy")    \
  ROW(MEMBER, HL,                 QZ_ENTH_MOL_LIQ,                   0, "Liquid molar enthalpy")   \
  ROW(MEMBER, HL1,                QZ_ENTH_MOL_LIQ,                   0, "Liquid 1 molar enthalpy") \
  ROW(MEMBER, HL2,                QZ_ENTH_MOL_LIQ,                   0, "Liquid 2 molar enthalpy") \
  ROW(MEMBER, RHOV,               QZ_DENS_MOL_VAP,                   0, "Vapor molar density")     \
  ROW(MEMBER, RHOL,               QZ_DENS_MOL_LIQ,                   0, "Liquid molar density")    \
  ROW(MEMBER, RHOL1,              QZ_DENS_MOL_LIQ,                   0, "Liquid 1 molar density")  \
  ROW(MEMBER, RHOL2,              QZ_DENS_MOL_LIQ,                   0, "Liquid 2 molar density")  \
  ROW(MEMBER, MWV,                QZ_MOLWEIGHT,                      0, "Vapor molar weight ")     \
  ROW(MEMBER, MWL,                QZ_MOLWEIGHT,                      0, "Liquid molar weight")     \
  ROW(MEMBER, MWL1,               QZ_MOLWEIGHT,                      0, "Liquid 1 molar weight")   \
  ROW(MEMBER, MWL2,               QZ_MOLWEIGHT,                      0, "Liquid 2 molar weight")   \
  ROW(MEMBER, MWC,                qz::Array_S<QZ_MOLWEIGHT>,         0, "Component molar weight")  \
  ROW(MEMBER, VLSTDC,             qz::Array_S<QZ_VOL_MOL_LIQ>,       0,                            \
      "Component std. liq. volume")                                                                \
  ROW(MEMBER, AV_DIFF,            QZ_NOTYPE,                         0, "In/Out diff")             \
  ROW(MEMBER, F_DIFF,             QZ_NOTYPE,                         0, "In/Out diff")             \
  ROW(MEMBER, T_DIFF,             QZ_NOTYPE,                         0, "In/Out diff")             \
  ROW(MEMBER, P_DIFF,             QZ_NOTYPE,                         0, "In/Out diff")             \
  ROW(MEMBER, Z_DIFF,             qz::Array_S<QZ_NOTYPE>,            0, "In/Out diff")             \
  ROW(MEMBER, H_DIFF,             QZ_NOTYPE,                         0, "In/Out diff")             \
  ROW(MEMBER, V_DIFF,             QZ_NOTYPE,                         0, "In/Out diff")             \
  ROW(MEMBER, SLIP_DIFF,          QZ_NOTYPE,                         0, "In/Out diff")             \
  QZ_SENSOR_SUBMODEL_ARRAY_ROWS(ROW)                                                               \
  ROW(MEMBER, ASSAYS,             qz::Array_S<QZ_ASSAY>,             0, nullptr)                   \
  ROW(MEMBER, BLENDS,             qz::Array_S<QZ_BLEND>,             0, nullptr)                   \
  QZ_ARRAY_ROWS(ROW, SET1, SSENSOR, qz::Array_I<QZ_STRMSENSOR>, 0,                                 \
      nullptr, qz::streams::kSensorExternals)
// clang-format on

// The polymer attribute layer, its members in class order.
// clang-format off
#define QZ_POLYMERSTREAM_ATTRIBUTE_ROWS(ROW)                                                       \
  ROW(MEMBER, EPS,                QZ_REALPARAMETER,                  0, nullptr)                   \
  ROW(MEMBER, POLYMER_IN_STREAM,  QZ_YESNO,                          0,                            \
      "Yes if stream contains any polymer")                                                        \
  ROW(MEMBER, CATALYST_IN_STREAM, QZ_YESNO,                          0,                            \
      "Yes if stream contains any ZN catalyst")                                                    \
  ROW(MEMBER, DERIVEDATTRIBUTES,  QZ_YESNO,                          0,                            \
      "Calculate derived polymer attributes?")                                                     \
  ROW(MEMBER, POLYMER,            QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, CATALYST,           QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, SEGMENTS,           QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, ASEG,               QZ_STRINGPARAMETER,                0, nullptr)                   \
  ROW(MEMBER, NSITES,             QZ_INTEGERPARAMETER,               0, nullptr)                   \
  ROW(MEMBER, SITES,              QZ_INTEGERSET,                     0, nullptr)                   \
  ROW(MEMBER, POLYATTSEL,         QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, CATATTSEL,          QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, ATTS,               QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, SEGATTS,            QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, SITEATTS,           QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, SITESEGATTS,        QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, CATATTS,            QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, CATSITEATTS,        QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, ALLATTS,            QZ_STRINGSET,                      0, nullptr)                   \
  ROW(MEMBER, POLSCALES,          qz::Array_S<QZ_REALPARAMETER>,     0, nullptr)                   \
  ROW(MEMBER, POLSCALAR,          qz::Array_S<QZ_POLATTRIBUTES>,     0, "Scalar atts feed")        \
  ROW(MEMBER, POLSEG,             qz::Array_SS<QZ_POLATTRIBUTES>,    0, "Seg atts feed")           \
  ROW(MEMBER, POLSITE,            qz::Array_IS<QZ_POLATTRIBUTES>,    0, "Scalar atts feed")        \
  ROW(MEMBER, POLSITESEG,         qz::Array_SIS<QZ_POLATTRIBUTES>,   0, "Seg atts feed")           \
  ROW(MEMBER, CATSCALAR,          qz::Array_S<QZ_POLATTRIBUTES>,     0, "Scalar atts feed")        \
  ROW(MEMBER, CATSITE,            qz::Array_IS<QZ_POLATTRIBUTES>,    0, "Scalar atts feed")        \
  ROW(MEMBER, RATE_POL,           QZ_FLOW_MASS,                      0, "Polymer mass flow")       \
  ROW(MEMBER, RATE_CAT,           QZ_FLOW_MASS,                      0, "Catalyst mass flow")      \
  ROW(MEMBER, ZMOM,               QZ_FLOW_MOL,                       0, "Composite zeroth moment") \
  ROW(MEMBER, FMOM,               QZ_FLOW_MOL,                       0, "Composite first moment")  \
  ROW(MEMBER, SFLOW,              qz::Array_S<QZ_FLOW_MOL>,          0, "Composite segment flow")  \
  ROW(MEMBER, SMOM,               QZ_FLOW_MOL,                       0, "Composite second moment") \
  ROW(MEMBER, LSMOM,              QZ_FLOW_MOL,                       0,                            \
      "Composite live second moment")                                                              \
  ROW(MEMBER, TMOM,               QZ_FLOW_MOL,                       0, "Composite third moment")  \
  ROW(MEMBER, ZMOMC,              QZ_ZMOM_MASS,                      0, nullptr)                   \
  ROW(MEMBER, SFLOWC,             qz::Array_S<QZ_SEG_MASS>,          0, nullptr)                   \
  ROW(MEMBER, SMOMC,              QZ_SMOM_MASS,                      0, nullptr)                   \
  ROW(MEMBER, TMOMC,              QZ_TMOM_MASS,                      0, nullptr)                   \
  ROW(MEMBER, LCB,                QZ_FLOW_MOL,                       0,                            \
      "Composite long chain branching")                                                            \
  ROW(MEMBER, SCB,                QZ_FLOW_MOL,                       0,                            \
      "Composite short chain branching")                                                           \
  ROW(MEMBER, FRAGFLOW,           QZ_FLOW_MOL,                       0,                            \
      "Undecomposed initiator fragments")                                                          \
  ROW(MEMBER, HTHFLOW,            QZ_FLOW_MOL,                       0, "Head-to-head flow")       \
  ROW(MEMBER, HTHFRAC,            QZ_MOLEFRACTION,                   0, "Head-to-head fraction")   \
  ROW(MEMBER, LSFLOW,             qz::Array_S<QZ_FLOW_MOL>,          0, "Composite live segments") \
  ROW(MEMBER, LEFLOW,             qz::Array_S<QZ_FLOW_MOL>,          0,                            \
      "Composite live end segments")                                                               \
  ROW(MEMBER, CIS_FLOW,           qz::Array_S<QZ_FLOW_MOL>,          0, "Cis isomer flow")         \
  ROW(MEMBER, CIS_FRAC,           qz::Array_S<QZ_MOLEFRACTION>,      0, "Cis isomer fraction")     \
  ROW(MEMBER, TRANSFLO,           qz::Array_S<QZ_FLOW_MOL>,          0, "Trans isomer")            \
  ROW(MEMBER, TRANSFRA,           qz::Array_S<QZ_MOLEFRACTION>,      0, "Trans isomer fraction")   \
  ROW(MEMBER, TDBFLOW,            qz::Array_S<QZ_FLOW_MOL>,          0, "Terminal double bonds")   \
  ROW(MEMBER, TDBFRAC,            qz::Array_S<QZ_MOLEFRACTION>,      0,                            \
      "Terminal double bonds fraction")                                                            \
  ROW(MEMBER, VINYLFLO,           qz::Array_S<QZ_FLOW_MOL>,          0, "Vinyl isomer")            \
  ROW(MEMBER, VINYLFRA,           qz::Array_S<QZ_MOLEFRACTION>,      0, "Vinyl isomer fraction")   \
  ROW(MEMBER, XFLOW,              qz::Array_S<QZ_FLOW_MOL>,          0, "Cross link flow")         \
  ROW(MEMBER, XDENSITY,           qz::Array_S<QZ_MOLEFRACTION>,      0, "Cross link density")      \
  ROW(MEMBER, MWSEG,              QZ_MOLWEIGHT,                      0, "Average segment MW")      \
  ROW(MEMBER, MWSEGS,             qz::Array_S<QZ_MOLWEIGHT>,         0, "Segment molweights")      \
  ROW(MEMBER, SFRAC,              qz::Array_S<QZ_MOLEFRACTION>,      0, "Segment molefractions")   \
  ROW(MEMBER, MWN,                QZ_MOLWEIGHT,                      0, "Average distribution MW") \
  ROW(MEMBER, MWW,                QZ_MOLWEIGHT,                      0, "Average distribution MW") \
  ROW(MEMBER, MWZ,                QZ_MOLWEIGHT,                      0, "Average distribution MW") \
  ROW(MEMBER, DPN,                QZ_POSITIVE,                       0,                            \
      "Av degree of polymerization")                                                               \
  ROW(MEMBER, DPW,                QZ_POSITIVE,                       0,                            \
      "Av degree of polymerization")                                                               \
  ROW(MEMBER, DPZ,                QZ_POSITIVE,                       0,                            \
      "Av degree of polymerization")                                                               \
  ROW(MEMBER, PDI,                QZ_POSITIVE,                       0, "Polydispersity Index")    \
  ROW(MEMBER, LSFRAC,             qz::Array_S<QZ_MOLEFRACTION>,      0,                            \
      "Live Segment molefractions (1st)")                                                          \
  ROW(MEMBER, LEFRAC,             qz::Array_S<QZ_MOLEFRACTION>,      0,                            \
      "Live End Segment molefractions (0th)")                                                      \
  ROW(MEMBER, LMWSEG,             QZ_MOLWEIGHT,                      0, "Average live segment MW") \
  ROW(MEMBER, FLCB,               QZ_POSITIVE,                       0,                            \
      "Long chain branching frequency")                                                            \
  ROW(MEMBER, FSCB,               QZ_POSITIVE,                       0,                            \
      "Short chain branching frequency")                                                           \
  ROW(MEMBER, LMWN,               QZ_MOLWEIGHT,                      0,                            \
      "Live average distribution MW")                                                              \
  ROW(MEMBER, LMWW,               QZ_MOLWEIGHT,                      0,                            \
      "Live average distribution MW")                                                              \
  ROW(MEMBER, LDPN,               QZ_POSITIVE,                       0,                            \
      "Live Av degree of polymerization")                                                          \
  ROW(MEMBER, LDPW,               QZ_POSITIVE,                       0,                            \
      "Live Av degree of polymerization")                                                          \
  ROW(MEMBER, LPDI,               QZ_POSITIVE,                       0,                            \
      "Live Polydispersity Index")                                                                 \
  ROW(MEMBER, LZMOM,              QZ_FLOW_MOL,                       0, "Live zeroth moment")      \
  ROW(MEMBER, LFMOM,              QZ_FLOW_MOL,                       0, "Live first moment")       \
  ROW(MEMBER, LPFRAC,             QZ_MOLEFRACTION,                   0,                            \
      "Fraction of live polymer")                                                                  \
  ROW(MEMBER, SZMOM,              qz::Array_I<QZ_FLOW_MOL>,          0, "Site zeroth moment")      \
  ROW(MEMBER, SFMOM,              qz::Array_I<QZ_FLOW_MOL>,          0, "Site first moment")       \
  ROW(MEMBER, SSFLOW,             qz::Array_SI<QZ_FLOW_MOL>,         0, "Site segment flow")       \
  ROW(MEMBER, SSMOM,              qz::Array_I<QZ_FLOW_MOL>,          0, "Site second moment")      \
  ROW(MEMBER, STMOM,              qz::Array_I<QZ_FLOW_MOL>,          0, "Site third moment")       \
  ROW(MEMBER, SLCB,               qz::Array_I<QZ_FLOW_MOL>,          0,                            \
      "Site long chain branching")                                                                 \
  ROW(MEMBER, SSCB,               qz::Array_I<QZ_FLOW_MOL>,          0,                            \
      "Site short chain branching")                                                                \
  ROW(MEMBER, SATFLOW,            qz::Array_I<QZ_FLOW_MOL>,          0,                            \
      "Site atactic segment flow")                                                                 \
  ROW(MEMBER, SATFRAC,            qz::Array_I<QZ_MOLEFRACTION>,      0,                            \
      "Site atactic segment fraction")                                                             \
  ROW(MEMBER, ATFLOW,             QZ_FLOW_MOL,                       0,                            \
      "Composite atactic segment flow")                                                            \
  ROW(MEMBER, ATFRAC,             QZ_MOLEFRACTION,                   0,                            \
      "Composite atactic segment fraction")                                                        \
  ROW(MEMBER, ASEFLOW,            qz::Array_SI<QZ_FLOW_MOL>,         0,                            \
      "Site aggregate end segments")                                                               \
  ROW(MEMBER, ASSFLOW,            qz::Array_SI<QZ_FLOW_MOL>,         0, "Site aggregate segments") \
  ROW(MEMBER, ASSMOM,             qz::Array_I<QZ_FLOW_MOL>,          0,                            \
      "Site second moment of aggregate polymer")                                                   \
  ROW(MEMBER, ASTMOM,             qz::Array_I<QZ_FLOW_MOL>,          0,                            \
      "Site third moment of aggregate polymer")                                                    \
  ROW(MEMBER, ASSFRAC,            qz::Array_SI<QZ_MOLEFRACTION>,     0,                            \
      "Site aggregate Segment molefractions (1st)")                                                \
  ROW(MEMBER, ASEFRAC,            qz::Array_SI<QZ_MOLEFRACTION>,     0,                            \
      "Site aggregate End Segment molefractions (0th)")                                            \
  ROW(MEMBER, ASMWSEG,            qz::Array_I<QZ_MOLWEIGHT>,         0,                            \
      "Site aggregate average  segment MW")                                                        \
  ROW(MEMBER, ASMWN,              qz::Array_I<QZ_MOLWEIGHT>,         0,                            \
      "Site aggregate average distribution MW")                                                    \
  ROW(MEMBER, ASMWW,              qz::Array_I<QZ_MOLWEIGHT>,         0,                            \
      "Site aggregate average distribution MW")                                                    \
  ROW(MEMBER, ASDPN,              qz::Array_I<QZ_POSITIVE>,          0,                            \
      "Site aggregate Av degree of polymerization")                                                \
  ROW(MEMBER, ASDPW,              qz::Array_I<QZ_POSITIVE>,          0,                            \
      "Site aggregate Av degree of polymerization")                                                \
  ROW(MEMBER, ASPDI,              qz::Array_I<QZ_POSITIVE>,          0,                            \
      "Site aggregate Polydispersity Index")                                                       \
  ROW(MEMBER, ASZMOM,             qz::Array_I<QZ_FLOW_MOL>,          0,                            \
      "Site aggregate zeroth moment")                                                              \
  ROW(MEMBER, ASFMOM,             qz::Array_I<QZ_FLOW_MOL>,          0,                            \
      "Site aggregate first moment")                                                               \
  ROW(MEMBER, ASPFRAC,            qz::Array_I<QZ_MOLEFRACTION>,      0,                            \
      "Site aggregate fraction of polymer")                                                        \
  ROW(MEMBER, DSEFLOW,            qz::Array_SI<QZ_FLOW_MOL>,         0,                            \
      "Site dissociated end segments")                                                             \
  ROW(MEMBER, DSSFLOW,            qz::Array_SI<QZ_FLOW_MOL>,         0,                            \
      "Site dissociated segments")                                                                 \
  ROW(MEMBER, DSSMOM,             qz::Array_I<QZ_FLOW_MOL>,          0,                            \
      "Site second moment of dissociated polymer")                                                 \
  ROW(MEMBER, DSTMOM,             qz::Array_I<QZ_FLOW_MOL>,          0,                            \
      "Site third moment of dissociated polymer")                                                  \
  ROW(MEMBER, DSSFRAC,            qz::Array_SI<QZ_MOLEFRACTION>,     0,                            \
      "Site dissociated Segment molefractions (1st)")                                              \
  ROW(MEMBER, DSEFRAC,            qz::Array_SI<QZ_MOLEFRACTION>,     0,                            \
      "Site dissociated end Segment molefractions (0th)")                                          \
  ROW(MEMBER, DSMWSEG,            qz::Array_I<QZ_MOLWEIGHT>,         0,                            \
      "Site dissociated average segment MW")                                                       \
  ROW(MEMBER, DSMWN,              qz::Array_I<QZ_MOLWEIGHT>,         0,                            \
      "Site dissociated average distribution MW")                                                  \
  ROW(MEMBER, DSMWW,              qz::Array_I<QZ_MOLWEIGHT>,         0,                            \
      "Site dissociated average distribution MW")                                                  \
  ROW(MEMBER, DSDPN,              qz::Array_I<QZ_POSITIVE>,          0,                            \
      "Site dissociated Av degree of polymerization")                                              \
  ROW(MEMBER, DSDPW,              qz::Array_I<QZ_POSITIVE>,          0,                            \
      "Site dissociated Av degree of polymerization")                                              \
  ROW(MEMBER, DSPDI,              qz::Array_I<QZ_POSITIVE>,          0,                            \
      "Site dissociated Polydispersity Index")                                                     \
  ROW(MEMBER, DSZMOM,             qz::Array_I<QZ_FLOW_MOL>,          0,                            \
      "Site dissociated zeroth moment")                                                            \
  ROW(MEMBER, DSFMOM,             qz::Array_I<QZ_FLOW_MOL>,          0,                            \
      "Site dissociated first moment")                                                             \
  ROW(MEMBER, DSPFRAC,            qz::Array_I<QZ_MOLEFRACTION>,      0,                            \
      "Site dissociated fraction of polymer")                                                      \
  ROW(MEMBER, LSEFLOW,            qz::Array_SI<QZ_FLOW_MOL>,         0, "Site live end segments")  \
  ROW(MEMBER, LSSFLOW,            qz::Array_SI<QZ_FLOW_MOL>,         0, "Site live segments")      \
  ROW(MEMBER, LSSMOM,             qz::Array_I<QZ_FLOW_MOL>,          0, "Site live second moment") \
  ROW(MEMBER, LSTMOM,             qz::Array_I<QZ_FLOW_MOL>,          0, "Site live third moment")  \
  ROW(MEMBER, LSSFRAC,            qz::Array_SI<QZ_MOLEFRACTION>,     0,                            \
      "Live Segment molefractions (1st)")                                                          \
  ROW(MEMBER, LSEFRAC,            qz::Array_SI<QZ_MOLEFRACTION>,     0,                            \
      "Live End Segment molefractions (0th)")                                                      \
  ROW(MEMBER, LSMWSEG,            qz::Array_I<QZ_MOLWEIGHT>,         0, "Average live segment MW") \
  ROW(MEMBER, LSMWN,              qz::Array_I<QZ_MOLWEIGHT>,         0,                            \
      "Live average distribution MW")                                                              \
  ROW(MEMBER, LSMWW,              qz::Array_I<QZ_MOLWEIGHT>,         0,                            \
      "Live average distribution MW")                                                              \
  ROW(MEMBER, LSDPN,              qz::Array_I<QZ_POSITIVE>,          0,                            \
      "Live Av degree of polymerization")                                                          \
  ROW(MEMBER, LSDPW,              qz::Array_I<QZ_POSITIVE>,          0,                            \
      "Live Av degree of polymerization")                                                          \
  ROW(MEMBER, LSPDI,              qz::Array_I<QZ_POSITIVE>,          0,                            \
      "Live Polydispersity Index")                                                                 \
  ROW(MEMBER, LSZMOM,             qz::Array_I<QZ_FLOW_MOL>,          0, "Live zeroth moment")      \
  ROW(MEMBER, LSFMOM,             qz::Array_I<QZ_FLOW_MOL>,          0, "Live first moment")       \
  ROW(MEMBER, LSPFRAC,            qz::Array_I<QZ_MOLEFRACTION>,      0,                            \
      "Fraction of live polymer")                                                                  \
  ROW(MEMBER, SMWSEG,             qz::Array_I<QZ_MOLWEIGHT>,         0, "Average segment MW")      \
  ROW(MEMBER, SSFRAC,             qz::Array_SI<QZ_FRACTION>,         0, "Segment molefractions")   \
  ROW(MEMBER, SMWN,               qz::Array_I<QZ_MOLWEIGHT>,         0, "Average distribution MW") \
  ROW(MEMBER, SMWW,               qz::Array_I<QZ_MOLWEIGHT>,         0, "Average distribution MW") \
  ROW(MEMBER, SMWZ,               qz::Array_I<QZ_MOLWEIGHT>,         0, "Average distribution MW") \
  ROW(MEMBER, SDPN,               qz::Array_I<QZ_POSITIVE>,          0,                            \
      "Av degree of polymerization")                                                               \
  ROW(MEMBER, SDPW,               qz::Array_I<QZ_POSITIVE>,          0,                            \
      "Av degree of polymerization")                                                               \
  ROW(MEMBER, SDPZ,               qz::Array_I<QZ_POSITIVE>,          0,                            \
      "Av degree of polymerization")                                                               \
  ROW(MEMBER, SPDI,               qz::Array_I<QZ_POSITIVE>,          0, "Polydispersity Index")    \
  ROW(MEMBER, CPSFLOW,            QZ_FLOW_MOL,                       0,                            \
      "Catalyst potential sites")                                                                  \
  ROW(MEMBER, CPSFRAC,            QZ_CAT_FRACTION,                   0,                            \
      "Catalyst potential site fraction")                                                          \
  ROW(MEMBER, CDSFLOW,            QZ_FLOW_MOL,                       0, "Catalyst dead sites")     \
  ROW(MEMBER, CDSFRAC,            QZ_CAT_FRACTION,                   0,                            \
      "Catalyst dead site fraction")                                                               \
  ROW(MEMBER, CVSFLOW,            qz::Array_I<QZ_FLOW_MOL>,          0, "Catalyst vacant sites")   \
  ROW(MEMBER, CVSFRAC,            qz::Array_I<QZ_CAT_FRACTION>,      0,                            \
      "Catalyst vacant site fraction")                                                             \
  ROW(MEMBER, CISFLOW,            qz::Array_I<QZ_FLOW_MOL>,          0,                            \
      "Catalyst inhibited sites")                                                                  \
  ROW(MEMBER, CISFRAC,            qz::Array_I<QZ_CAT_FRACTION>,      0,                            \
      "Catalyst inhibited site fraction")                                                          \
  ROW(MEMBER, P0FLOW,             qz::Array_I<QZ_FLOW_MOL>,          0, "Initiator P0 flow")       \
  ROW(MEMBER, PT0FLOW,            qz::Array_I<QZ_FLOW_MOL>,          0, "Initiator PT0 flow")      \
  ROW(MEMBER, CIONFLOW,           qz::Array_I<QZ_FLOW_MOL>,          0,                            \
      "Initiator counter-ion flow")                                                                \
  ROW(MEMBER, MAX_SITES,          QZ_NOTYPE,                         0,                            \
      "Moles of catalytic sites per unit mass of catalyst")                                        \
  ROW(MEMBER, SPFRAC,             qz::Array_I<QZ_MOLEFRACTION>,      0,                            \
      "Fraction of polymer at this site")                                                          \
  ROW(MEMBER, SFLCB,              qz::Array_I<QZ_POSITIVE>,          0,                            \
      "Long chain branching frequency")                                                            \
  ROW(MEMBER, SFSCB,              qz::Array_I<QZ_POSITIVE>,          0,                            \
      "Short chain branching frequency")                                                           \
  ROW(MEMBER, RSET,               QZ_INTEGERSET,                     0, nullptr)                   \
  QZ_ARRAY_ROWS(ROW, SET1, RARRAY,    qz::Array_I<QZ_INTEGERPARAMETER>, 0, nullptr)                \
  ROW(MEMBER, N,                  qz::Array_I<QZ_POS_LARGE>,         0, "DPN or MWN")
// clang-format on

// clang-format off
#define QZ_BODY_POLYMERSTREAM(ROW)                                                                 \
  ROW(LINKS, POLYMERSTREAM)                                                                        \
  ROW(PORT_KIND, 1)                                                                                \
  QZ_POLYMERSTREAM_CORE_ROWS(ROW)                                                                  \
  QZ_POLYMERSTREAM_ATTRIBUTE_ROWS(ROW)                                                             \
  ROW(DIMENSIONS)                                                                                  \
  ROW(GLOBAL_DEFAULTS)                                                                             \
  ROW(INDEX_SETS)                                                                                  \
  ROW(ASSIGNMENTS)                                                                                 \
  ROW(EQUATIONS)                                                                                   \
  ROW(DECLARE, QZ_SetValue& UnionFn123816184();)                                                   \
  ROW(DECLARE, void CoreAssignments(::qz::AssignmentRun& run);)                                    \
  ROW(DECLARE, void PointAssignments(::qz::AssignmentRun& run);)                                   \
  ROW(DECLARE, void PortAndSiteAssignments(::qz::AssignmentRun& run);)                             \
  ROW(DECLARE, void AttributeEquations(::qz::EquationWalk& eq);)                                   \
  ROW(DECLARE, void CompositeLinkEquations(::qz::EquationWalk& eq);)                              \
  ROW(SCRIPT, qz::kPolymerReconcileScript)                                                         \
  ROW(DECLARE, QZ_POLYMER_SUM_MEMBERS)
// clang-format on
