// Ports that carry solids: the material stream's port with its NC and CI
// solid substreams (APPORT), and the port of one solid substream whose
// structure comes from the options of its component list (SOLIDPORT).
//
// Rows in class order (frame/container_kit.h); the hooks are in
// solid_ports.cpp. An internal index set registers just before the array
// it indexes although it follows the array in class order: the array is
// declared (DECLARE) in its place and registered (REGISTER) after its sets.
#pragma once

// The solid substreams of a material stream. The holder fills NCSOLID and
// CISOLID ({1} when the substream is present) and the switches PSDNC and
// PSDCI; the linked globals give the attribute element sets, the components
// that carry each attribute and the number of size intervals.
#define QZ_BODY_APPORT(ROW)                                                                  \
  ROW(LINKS, APPORT)                                                                         \
  ROW(MEMBER, NCSOLIDS, QZ_COMPONENTLISTNAME, 0, nullptr)                                    \
  ROW(MEMBER, CISOLIDS, QZ_COMPONENTLISTNAME, 0, nullptr)                                    \
  ROW(MEMBER, NCSOLID, QZ_INTEGERSET, 0, nullptr)                                            \
  ROW(MEMBER, CISOLID, QZ_INTEGERSET, 0, nullptr)                                            \
  ROW(MEMBER, PSDCI, QZ_INTEGERPARAMETER, 0, nullptr)                                        \
  ROW(MEMBER, PSDNC, QZ_INTEGERPARAMETER, 0, nullptr)                                        \
  ROW(MEMBER, T_NC, qz::Array_I<QZ_TEMPERATURE>, 0, "Temperature")                           \
  ROW(MEMBER, FM_NC, qz::Array_I<QZ_FLOW_MASS>, 0, "Mass flow rate")                         \
  ROW(MEMBER, ZM_NC, qz::Array_IS<QZ_MASSFRACTION>, 0, "Mass fractions")                     \
  ROW(MEMBER, VM_NC, qz::Array_I<QZ_VOL_MASS>, 0, "Mass specific volume")                    \
  ROW(MEMBER, HM_NC, qz::Array_I<QZ_ENTH_MASS>, 0, "Mass specific enthalpy")                 \
  QZ_ARRAY_ROWS(ROW, SET2, PSD_NC, qz::Array_II<QZ_MASSFRACTION>, 0, "PSD weight fractions") \
  ROW(MEMBER, PROXANAL, qz::Array_ISS<QZ_COMPONENTATTRIBUTE>, 0, "PROXANAL")                 \
  ROW(MEMBER, ULTANAL, qz::Array_ISS<QZ_COMPONENTATTRIBUTE>, 0, "ULTANAL")                   \
  ROW(MEMBER, SULFANAL, qz::Array_ISS<QZ_COMPONENTATTRIBUTE>, 0, "SULFANAL")                 \
  ROW(MEMBER, GENANAL, qz::Array_ISS<QZ_COMPONENTATTRIBUTE>, 0, "GENANAL")                   \
  ROW(MEMBER, T_CI, qz::Array_I<QZ_TEMPERATURE>, 0, "Temperature")                           \
  ROW(MEMBER, F_CI, qz::Array_I<QZ_FLOW_MOL>, 0, "Molar flow rate")                          \
  ROW(MEMBER, Z_CI, qz::Array_IS<QZ_MOLEFRACTION>, 0, "Mole fractions")                      \
  ROW(MEMBER, V_CI, qz::Array_I<QZ_VOL_MOL>, 0, "Molar volume")                              \
  ROW(MEMBER, H_CI, qz::Array_I<QZ_ENTH_MOL>, 0, "Molar enthalpy")                           \
  QZ_ARRAY_ROWS(ROW, SET2, PSD_CI, qz::Array_II<QZ_MASSFRACTION>, 0, "PSD weight fractions") \
  ROW(MEMBER, CAUSR1, qz::Array_ISS<QZ_COMPONENTATTRIBUTE>, 0, "CAUSR1 attributes")          \
  ROW(MEMBER, CAUSR2, qz::Array_ISS<QZ_COMPONENTATTRIBUTE>, 0, "CAUSR2 attributes")          \
  ROW(MEMBER, CAUSR3, qz::Array_ISS<QZ_COMPONENTATTRIBUTE>, 0, "CAUSR3 attributes")          \
  ROW(MEMBER, CAUSR4, qz::Array_ISS<QZ_COMPONENTATTRIBUTE>, 0, "CAUSR4 attributes")          \
  ROW(MEMBER, CAUSR5, qz::Array_ISS<QZ_COMPONENTATTRIBUTE>, 0, "CAUSR5 attributes")          \
  ROW(MEMBER, CAUSRA, qz::Array_ISS<QZ_COMPONENTATTRIBUTE>, 0, "CAUSRA attributes")          \
  ROW(MEMBER, CAUSRB, qz::Array_ISS<QZ_COMPONENTATTRIBUTE>, 0, "CAUSRB attributes")          \
  ROW(MEMBER, CAUSRC, qz::Array_ISS<QZ_COMPONENTATTRIBUTE>, 0, "CAUSRC attributes")          \
  ROW(MEMBER, CAUSRD, qz::Array_ISS<QZ_COMPONENTATTRIBUTE>, 0, "CAUSRD attributes")          \
  ROW(MEMBER, CAUSRE, qz::Array_ISS<QZ_COMPONENTATTRIBUTE>, 0, "CAUSRE attributes")          \
  ROW(GLOBAL_DEFAULTS)                                                                       \
  ROW(INDEX_SETS)                                                                            \
  ROW(ASSIGNMENTS)                                                                           \
  ROW(DIMENSIONS)

// A component attribute array of the solid port over its own first index
// set (the components its option names) and the shared element names.
#define QZ_SOLID_ATTRIBUTE_ROWS(ROW, NAME) \
  QZ_ARRAY_ROWS(ROW, STRING_SET1, NAME, qz::Array_SS<QZ_COMPONENTATTRIBUTE>, 0, #NAME)

// An analysis array over its own first and second index sets.
#define QZ_SOLID_ANALYSIS_ROWS(ROW, NAME) \
  QZ_ARRAY_ROWS(ROW, STRING_SET1_SET2, NAME, qz::Array_SS<QZ_COMPONENTATTRIBUTE>, 0, #NAME)

// One solid substream, its type, name, NC state, size distribution and
// attributes.
#define QZ_BODY_SOLIDPORT(ROW)                                                            \
  ROW(MEMBER, SUBSTREAMTYPE, QZ_SUBSTREAMTYPES, 0, "Substream type")                      \
  ROW(MEMBER, SUBSTREAMNAME, QZ_SUBSTREAMNAMESTYPE, 0, "Substream Name")                  \
  ROW(MEMBER, FM, QZ_FLOW_MASS, 0, "Mass flow rate for SubstreamType=NC")                 \
  ROW(MEMBER, ZM, qz::Array_S<QZ_MASSFRACTION>, 0, "Mass fractions for SubstreamType=NC") \
  ROW(MEMBER, VM, QZ_VOL_MASS, 0, "Mass specific volume for SubstreamType=NC")            \
  ROW(MEMBER, HM, QZ_ENTH_MASS, 0, "Mass specific enthalpy for SubstreamType=NC")         \
  ROW(MEMBER, PSDNAME, QZ_STRINGPARAMETER, 0, "Name of the PSD")                          \
  ROW(MEMBER, NINTERVALS, QZ_INTEGERPARAMETER, 0, "Number of PSD intervals")              \
  ROW(MEMBER, INTERVALS, QZ_INTEGERSET, 0, nullptr)                                       \
  ROW(MEMBER, INTERVALS1, QZ_INTEGERSET, 0, nullptr)                                      \
  ROW(MEMBER, SIZES, qz::Array_I<QZ_LENGTHPARAMETER>, 0, "PSD size range")                \
  ROW(MEMBER, PSDZW, qz::Array_I<QZ_FRACTION>, 0, "PSD weight fractions")                 \
  ROW(MEMBER, CAUSRELEMENTS, QZ_STRINGSET, 0, "Names of Comp. Attr. Elements")            \
  QZ_SOLID_ATTRIBUTE_ROWS(ROW, CAUSR1)                                                    \
  QZ_SOLID_ATTRIBUTE_ROWS(ROW, CAUSR2)                                                    \
  QZ_SOLID_ATTRIBUTE_ROWS(ROW, CAUSR3)                                                    \
  QZ_SOLID_ATTRIBUTE_ROWS(ROW, CAUSR4)                                                    \
  QZ_SOLID_ATTRIBUTE_ROWS(ROW, CAUSR5)                                                    \
  QZ_SOLID_ATTRIBUTE_ROWS(ROW, CAUSRA)                                                    \
  QZ_SOLID_ATTRIBUTE_ROWS(ROW, CAUSRB)                                                    \
  QZ_SOLID_ATTRIBUTE_ROWS(ROW, CAUSRC)                                                    \
  QZ_SOLID_ATTRIBUTE_ROWS(ROW, CAUSRD)                                                    \
  QZ_SOLID_ATTRIBUTE_ROWS(ROW, CAUSRE)                                                    \
  QZ_SOLID_ATTRIBUTE_ROWS(ROW, CACLASS0)                                                  \
  QZ_SOLID_ANALYSIS_ROWS(ROW, PROXANAL)                                                   \
  QZ_SOLID_ANALYSIS_ROWS(ROW, ULTANAL)                                                    \
  QZ_SOLID_ANALYSIS_ROWS(ROW, SULFANAL)                                                   \
  QZ_SOLID_ANALYSIS_ROWS(ROW, GENANAL)                                                    \
  ROW(INDEX_SETS)                                                                         \
  ROW(ASSIGNMENTS)                                                                        \
  ROW(DIMENSIONS)
