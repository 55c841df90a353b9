// What the port and interface-block tests read of the host: the members a
// container registered, the assignments it made, and a host life (binding,
// dimensions, assignments) to drive before reading them.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "streams/stream_types.h"
#include "zebexp/assignment_log.h"
#include "zebexp/log.h"
#include "zebexp/render.h"
#include "zebexp/simulation.h"
#include "zebexp/vars.h"

namespace port_test {

class PortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zebexp::CallLog::Get().Clear();
    zebexp::AssignmentLog::Get().Clear();
    zebexp::RemoveComponentLists();
    QZ_ModelType::m_stLastGroup = 0;
  }
  void TearDown() override { zebexp::RemoveComponentLists(); }

  // The host's life up to the equations: references bound (the simulation
  // makes the globals the object links), arrays bound (the object's port
  // members' too, as the host dimensions every object it holds), one
  // assignment run of the object with the host's arguments (1, 0). The log
  // then holds that run alone.
  long Drive(QZ_ModelType& object) {
    EXPECT_EQ(m_simulation.Bind(object), 0);
    for (int i = 0; i < object.PropertyCount(); ++i)
      if (auto* port = dynamic_cast<QZ_PortType*>(object.Property(i))) port->SetDims();
    object.SetDims();
    zebexp::AssignmentLog::Get().Clear();
    return object.ExecuteAssignments(1, 0);
  }

  // The simulation's global parameter of that name.
  template <class T>
  T& Global(const char* name) {
    QZ_Type* global = m_simulation.Global(name);
    EXPECT_NE(global, nullptr) << name;
    return *static_cast<T*>(global);
  }

  // The assignments the host received: "k target := value", targets by
  // their path from `top`, index sets with their pass.
  static std::vector<std::string> Assigned(const QZ_Container& top) {
    const zebexp::Names names(&top);
    std::vector<std::string> out;
    for (const zebexp::AssignmentRecord& r : zebexp::AssignmentLog::Get().Records()) {
      std::string target = r.holder != nullptr ? names.Of(r.holder) : "(removed)";
      if (!r.attribute.empty()) target += "." + r.attribute;
      if (r.pass >= 0) target += " pass " + std::to_string(r.pass);
      out.push_back(std::to_string(r.k) + " " + target + " := " + zebexp::ValueText(r.value) +
                    (r.applied ? "" : " (user's value stands)"));
    }
    return out;
  }

  // The registered members as "NAME dir D \"description\"" (port members
  // with their host port kind).
  static std::vector<std::string> Members(const QZ_Container& c, int from = 0) {
    std::vector<std::string> out;
    for (int i = from; i < c.PropertyCount(); ++i) {
      const QZ_Type* m = c.Property(i);
      std::string text = std::string(m->Name()) + " dir " + std::to_string(m->Direction()) + " \"" +
                         (m->Description() ? m->Description() : "") + "\"";
      if (dynamic_cast<const QZ_PortType*>(m) != nullptr)
        text += " kind " + std::to_string(m->HostPortType());
      out.push_back(text);
    }
    return out;
  }

  static void SetComponents(QZ_COMPONENTLISTNAME& list, std::initializer_list<const char*> names) {
    const std::vector<const char*> v(names);
    list.SetComponents(v.data(), static_cast<int>(v.size()));
  }

  zebexp::Simulation m_simulation;
};

}  // namespace port_test
