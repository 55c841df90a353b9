// The work and heat streams and their ports: a stream copies its one energy
// quantity from its input port to itself and from itself to its output port,
// and fixes the quantity when nothing is connected to its input.
//
// Rows in class order (frame/container_kit.h); the hooks are in work_heat.cpp.
#pragma once

#define QZ_BODY_WORKPORT(ROW)          \
  ROW(MEMBER, W, QZ_POWER, 0, "Power") \
  ROW(MEMBER, SPEED, QZ_VEL_ANGULAR, 0, "Driver speed")

#define QZ_BODY_HEATPORT(ROW) ROW(MEMBER, Q, QZ_ENTHFLOW, 0, "Heat flow rate")

#define QZ_BODY_WORKSTREAM(ROW)                             \
  ROW(PORT_KIND, 2)                                         \
  ROW(MEMBER, IN_WS, QZ_WORKPORT, 4, "Input, (Optional)")   \
  ROW(MEMBER, OUT_WS, QZ_WORKPORT, 8, "Output, (Optional)") \
  ROW(MEMBER, W, QZ_POWER, 0, "Power")                      \
  ROW(MEMBER, SPEED, QZ_VEL_ANGULAR, 0, "Driver speed")     \
  ROW(ASSIGNMENTS)                                          \
  ROW(EQUATIONS)

#define QZ_BODY_HEATSTREAM(ROW)                             \
  ROW(PORT_KIND, 2)                                         \
  ROW(MEMBER, IN_HS, QZ_HEATPORT, 4, "Input, (Optional)")   \
  ROW(MEMBER, OUT_HS, QZ_HEATPORT, 8, "Output, (Optional)") \
  ROW(MEMBER, Q, QZ_ENTHFLOW, 0, "Heat flow rate")          \
  ROW(ASSIGNMENTS)                                          \
  ROW(EQUATIONS)
