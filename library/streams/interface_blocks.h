// The feed and product interface blocks: the border to a flowsheet of the
// Corvane simulator, which offers its stream state as plain numbers in SI
// units. The feed block turns the SI port EXPORT into the port FEED in this
// library's units; the product block turns PROD into EXPORT. Their ports
// are registered with host port kind 0.
//
// Rows in class order (frame/container_kit.h); the hooks are in
// interface_blocks.cpp.
#pragma once

#define QZ_BODY_CORVANEFEED(ROW)                          \
  ROW(PORT_KIND, 0)                                       \
  ROW(MEMBER, EXPORT, QZ_MOLEFRACTIONPORT_SI, 4, nullptr) \
  ROW(MEMBER, FEED, QZ_MOLEFRACTIONPORT, 8, nullptr)      \
  ROW(ASSIGNMENTS)                                        \
  ROW(EQUATIONS)

// FLASHTYPE and VALIDPHASES tell the Corvane side how to flash the exported
// stream; the block itself only registers them.
#define QZ_BODY_CORVANEPRODUCT(ROW)                                    \
  ROW(PORT_KIND, 0)                                                    \
  ROW(MEMBER, FLASHTYPE, QZ_EXPORTFLASHTYPE, 0,                        \
      "Flash type for the Corvane stream to be attached to this port") \
  ROW(MEMBER, VALIDPHASES, QZ_VALIDPHASETYPE, 0, "Valid phases")       \
  ROW(MEMBER, PROD, QZ_MOLEFRACTIONPORT, 4, nullptr)                   \
  ROW(MEMBER, EXPORT, QZ_MOLEFRACTIONPORT_SI, 8, nullptr)              \
  ROW(EQUATIONS)
