// The single-phase property sub-models a material stream holds: vapour,
// liquid and solid. Each holds the members its holders reach, in its own
// class order; the rest of each type follows with its own assignments and
// equations.
//
// Rows in class order (frame/container_kit.h); the hooks are in
// phase_models.cpp.
#pragma once

#define QZ_BODY_PROPS_VAPOR(ROW)                             \
  ROW(LINKS, PROPS_VAPOR)                                    \
  ROW(MEMBER, T,   QZ_TEMPERATURE,               0, nullptr) \
  ROW(MEMBER, P,   QZ_PRESSURE,                  0, nullptr) \
  ROW(MEMBER, Y,   qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr) \
  ROW(MEMBER, H,   QZ_ENTH_MOL_VAP,              0, nullptr) \
  ROW(MEMBER, RHO, QZ_DENS_MOL_VAP,              0, nullptr) \
  ROW(DIMENSIONS)

#define QZ_BODY_PROPS_LIQUID(ROW)                            \
  ROW(LINKS, PROPS_LIQUID)                                   \
  ROW(MEMBER, T,   QZ_TEMPERATURE,               0, nullptr) \
  ROW(MEMBER, P,   QZ_PRESSURE,                  0, nullptr) \
  ROW(MEMBER, X,   qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr) \
  ROW(MEMBER, H,   QZ_ENTH_MOL_LIQ,              0, nullptr) \
  ROW(MEMBER, RHO, QZ_DENS_MOL_LIQ,              0, nullptr) \
  ROW(DIMENSIONS)

#define QZ_BODY_PROPS_SOLID(ROW)                             \
  ROW(LINKS, PROPS_SOLID)                                    \
  ROW(MEMBER, T,   QZ_TEMPERATURE,               0, nullptr) \
  ROW(MEMBER, P,   QZ_PRESSURE,                  0, nullptr) \
  ROW(MEMBER, X,   qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr) \
  ROW(MEMBER, H,   QZ_ENTH_MOL_SOL,              0, nullptr) \
  ROW(MEMBER, RHO, QZ_DENS_MOL_SOL,              0, nullptr) \
  ROW(DIMENSIONS)
