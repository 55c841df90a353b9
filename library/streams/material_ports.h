// The material ports: the chain from the main port to the reverse-flow port
// of polymer streams, each level adding a few members and defaults,
//
//   MAINPORT -> MOLEFRACTIONPORT -> MATERIALPORT -> MATERIALPORTR
//            -> MATERIALPORTRP -> MATERIALPORTRPREV,
//
// its branches for reverse flow (MATERIALPORTREV, MATERIALPORTRREV) and for
// an extra constraint variable (MATERIALPORT_EXT, MATERIALPORTREV_EXT), and
// the SI mole-fraction port the interface blocks trade with the other
// simulator. Ports register no equations: a port is its members, the
// binding of its arrays and its defaults.
//
// Rows in class order (frame/container_kit.h); the hooks are in
// material_ports.cpp.
#pragma once

#define QZ_BODY_MAINPORT(ROW)                                       \
  ROW(MEMBER, F, QZ_FLOW_MOL, 0, "Molar flow rate")                 \
  ROW(MEMBER, Z, qz::Array_S<QZ_MOLEFRACTION>, 0, "Mole fractions") \
  ROW(MEMBER, T, QZ_TEMPERATURE, 0, "Temperature")                  \
  ROW(MEMBER, P, QZ_PRESSURE, 0, "Pressure")                        \
  ROW(MEMBER, H, QZ_ENTH_MOL, 0, "Molar enthalpy")                  \
  ROW(DIMENSIONS)                                                   \
  ROW(ASSIGNMENTS)

#define QZ_BODY_MOLEFRACTIONPORT(ROW) ROW(MEMBER, V, QZ_VOL_MOL, 0, "Molar Volume")

// T_MAX and T_MIN: the simulation's temperature limits, which bound T here
// and TREV in the reverse-flow levels below.
#define QZ_BODY_MATERIALPORT(ROW)          \
  ROW(LINKS, MATERIALPORT)                 \
  ROW(MEMBER, AV, QZ_FRACTION, 0, nullptr) \
  ROW(GLOBAL_DEFAULTS)                     \
  ROW(ASSIGNMENTS)

#define QZ_BODY_MATERIALPORTR(ROW)         \
  ROW(MEMBER, SLIP, QZ_NOTYPE, 0, nullptr) \
  ROW(ASSIGNMENTS)

// Polymer attributes: the holder (or the user) fills the sets.
#define QZ_BODY_MATERIALPORTRP(ROW)                                    \
  ROW(MEMBER, SEGMENTS, QZ_STRINGSET, 0, nullptr)                      \
  ROW(MEMBER, SITES, QZ_INTEGERSET, 0, nullptr)                        \
  ROW(MEMBER, ATTS, QZ_STRINGSET, 0, nullptr)                          \
  ROW(MEMBER, SEGATTS, QZ_STRINGSET, 0, nullptr)                       \
  ROW(MEMBER, SITEATTS, QZ_STRINGSET, 0, nullptr)                      \
  ROW(MEMBER, SITESEGATTS, QZ_STRINGSET, 0, nullptr)                   \
  ROW(MEMBER, CATATTS, QZ_STRINGSET, 0, nullptr)                       \
  ROW(MEMBER, CATSITEATTS, QZ_STRINGSET, 0, nullptr)                   \
  ROW(MEMBER, POLSCALAR, qz::Array_S<QZ_POLATTRIBUTES>, 0, nullptr)    \
  ROW(MEMBER, POLSEG, qz::Array_SS<QZ_POLATTRIBUTES>, 0, nullptr)      \
  ROW(MEMBER, POLSITE, qz::Array_IS<QZ_POLATTRIBUTES>, 0, nullptr)     \
  ROW(MEMBER, POLSITESEG, qz::Array_SIS<QZ_POLATTRIBUTES>, 0, nullptr) \
  ROW(MEMBER, CATSCALAR, qz::Array_S<QZ_POLATTRIBUTES>, 0, nullptr)    \
  ROW(MEMBER, CATSITE, qz::Array_IS<QZ_POLATTRIBUTES>, 0, nullptr)     \
  ROW(MEMBER, RSET, QZ_INTEGERSET, 0, nullptr)                         \
  ROW(MEMBER, W, qz::Array_I<QZ_POS_LARGE>, 0, nullptr)                \
  ROW(DIMENSIONS)                                                      \
  ROW(ASSIGNMENTS)

// The reverse-flow layer: the state of material flowing back through the
// connection, the same on MATERIALPORT, MATERIALPORTR and MATERIALPORTRP.
#define QZ_REVERSE_FLOW_ROWS(ROW)                             \
  ROW(MEMBER, AVREV, QZ_FRACTION, 0, nullptr)                 \
  ROW(MEMBER, TREV, QZ_TEMPERATURE, 0, nullptr)               \
  ROW(MEMBER, HREV, QZ_ENTH_MOL, 0, nullptr)                  \
  ROW(MEMBER, ZREV, qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr) \
  ROW(DIMENSIONS)                                             \
  ROW(ASSIGNMENTS)

#define QZ_BODY_MATERIALPORTRPREV(ROW) QZ_REVERSE_FLOW_ROWS(ROW)
#define QZ_BODY_MATERIALPORTRREV(ROW) QZ_REVERSE_FLOW_ROWS(ROW)
#define QZ_BODY_MATERIALPORTREV(ROW) QZ_REVERSE_FLOW_ROWS(ROW)

// EXTRA: a free variable a connected block may use as an extra constraint
// variable; it keeps the host's defaults of a plain real variable.
#define QZ_EXTRA_CONSTRAINT_ROWS(ROW)    \
  ROW(MEMBER, EXTRA, QZ_REALVARIABLE, 0, \
      "Extra constraint variable for external condenser option in Trayvex")

#define QZ_BODY_MATERIALPORTREV_EXT(ROW) QZ_EXTRA_CONSTRAINT_ROWS(ROW)
#define QZ_BODY_MATERIALPORT_EXT(ROW) QZ_EXTRA_CONSTRAINT_ROWS(ROW)

// The stream state as plain numbers in SI units, outside the material chain.
#define QZ_BODY_MOLEFRACTIONPORT_SI(ROW)                      \
  ROW(MEMBER, EXPORTAS, QZ_EXPORTPARAM, 0, nullptr)           \
  ROW(MEMBER, F, QZ_NOTYPE, 0, "Molar flow rate")             \
  ROW(MEMBER, T, QZ_NOTYPE, 0, "Temperature")                 \
  ROW(MEMBER, P, QZ_NOTYPE, 0, "Pressure")                    \
  ROW(MEMBER, H, QZ_NOTYPE, 0, "Molar enthalpy")              \
  ROW(MEMBER, V, QZ_NOTYPE, 0, "Molar volume")                \
  ROW(MEMBER, Z, qz::Array_S<QZ_NOTYPE>, 0, "Mole fractions") \
  ROW(DIMENSIONS)                                             \
  ROW(ASSIGNMENTS)
