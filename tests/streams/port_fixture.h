// The fixture of the port and interface-block tests: the base fixture's
// balance check, the shared readers of what the host saw
// (common/host_view.h), and a simulation to drive a host life in.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "streams/stream_types.h"
#include "zebexp/assignment_log.h"
#include "zebexp/log.h"
#include "zebexp/render.h"
#include "zebexp/simulation.h"

namespace port_test {

class PortTest : public qztest::HostBalancedTest {
 protected:
  // The host's life up to the equations (qztest::Drive) in this fixture's
  // simulation. The log then holds that run's assignments alone.
  long Drive(QZ_ModelType& object) { return qztest::Drive(m_simulation, object); }

  // The simulation's global parameter of that name.
  template <class T>
  T& Global(const char* name) {
    QZ_Type* global = m_simulation.Global(name);
    EXPECT_NE(global, nullptr) << name;
    return *static_cast<T*>(global);
  }

  zebexp::Simulation m_simulation;
};

}  // namespace port_test
