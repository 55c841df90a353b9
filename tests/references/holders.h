// Small holder types for the reference tests, written the way the library's
// model types use the reference kit, and a fixture that checks every test
// for leaked or misdirected blocks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/container_types.h"
#include "common/host_balance.h"
#include "quorlith/generic.h"
#include "references/global_links.h"
#include "references/instances.h"
#include "references/reference_kit.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"
#include "zebexp/simulation.h"
#include "zebexp/testing.h"

namespace reftest {

class ReferenceTest : public qztest::HostBalancedTest {
 protected:
  ReferenceTest() { checkObjects_ = false; }

  // The texts of the log records of one operation, from `from` on.
  static std::vector<std::string> Records(const char* op, std::size_t from = 0) {
    std::vector<std::string> texts;
    const auto& calls = zebexp::CallLog::Get().Calls();
    for (std::size_t i = from; i < calls.size(); ++i)
      if (calls[i].op == op) texts.push_back(calls[i].text);
    return texts;
  }
};

// A holder with a member of every reference kind, in the library's member
// order: its links (the polymer stream's 47), its externals, then a
// global-structure reference, a virtual reference and a member of its own.
class OrderedHolder : public QZ_GENERICMODEL {
 public:
  explicit OrderedHolder(bool construct = true, QZ_Container* container = nullptr)
      : QZ_GENERICMODEL(false, container), m_container(container) {
    if (construct) Construct();
  }
  void Construct() {
    QZ_GENERICMODEL::Construct();
    QZ_Container* owner = qz::RegistrationOwner(m_container, this);
    m_globals.Register(owner);
    m_externals.Register(owner);
    IRXNCFG.AddProperty(owner, "IRXNCFG", nullptr, 0, false);
    IRXNMODEL.AddProperty(owner, "IRXNMODEL", nullptr, 0, false);
    OWN.AddProperty(owner, "OWN", "A member of its own", 0, false);
  }

  qz::links::POLYMERSTREAM m_globals;
  QZ_EXTERNALS(m_externals, (AB, QZ_TEMPERATURE), (A_B, QZ_PRESSURE), (ICFG, QZ_INTEGERPARAMETER));
  QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG> IRXNCFG;
  QZ_Virtual<QZ_VEXRXNBASEMODEL> IRXNMODEL;
  QZ_REALVARIABLE OWN;
  QZ_Container* m_container;
};

// A sub-model like the stream sensor: its externals stand for members of the
// enclosing stream, it links the time scaler, and it binds an array the host
// attaches to a virtual reference in SetDims. Its operations refuse through
// the kit while a reference is unbound; a call-log record "Registered" marks
// what SetUpEquations and JacPattern would register.
class Sensor : public QZ_GENERICMODEL {
 public:
  explicit Sensor(bool construct = true, QZ_Container* container = nullptr)
      : QZ_GENERICMODEL(false, container), m_container(container) {
    if (construct) Construct();
  }
  void Construct() {
    QZ_GENERICMODEL::Construct();
    QZ_Container* owner = qz::RegistrationOwner(m_container, this);
    m_globals.Register(owner);
    m_externals.Register(owner);
    SET1.AddProperty(owner, "SET1", nullptr, 0, false);
    ITEMS.AddProperty(owner, "ITEMS", nullptr, 0, false);
    TSEEN.AddProperty(owner, "TSEEN", nullptr, 0, false);
  }

  void SetDims() override {
    if (m_guard.Dimensions(ITEMS)) (*ITEMS).SetDim(SET1);
    QZ_GENERICMODEL::SetDims();
  }
  long ExecuteAssignments(int first, int second) override {
    const long base = QZ_GENERICMODEL::ExecuteAssignments(first - 1, second);
    if (int refused = qz::ReferenceGuard::Check(m_globals, m_externals)) return refused;
    const int k = m_globals.AssignDefaults(first, second, {{"GLOBALTIMESCALER", 3600.0}});
    QZ_Value seen((*m_externals.TSTREAM).CurrentValue().Real(), second, first, k);
    TSEEN.Assign(&seen);
    return base;
  }
  int SetUpEquations() {
    if (int refused = m_guard.Equations(m_externals)) return refused;
    zebexp::CallLog::Get().Record("Registered", this, nullptr, "equations");
    return 1;
  }
  int JacPattern() {
    if (int refused = qz::ReferenceGuard::Check(m_externals)) return refused;
    zebexp::CallLog::Get().Record("Registered", this, nullptr, "pattern");
    return 1;
  }

  qz::links::STRMSENSOR m_globals;
  QZ_EXTERNALS(m_externals, (P, QZ_PRESSURE), (TSTREAM, QZ_TEMPERATURE),
               (Z, QZ_ARRAY_S<QZ_MOLEFRACTION, QZ_MOLEFRACTION>));
  QZ_INTEGERSET SET1;
  QZ_Virtual<QZ_ARRAY_I<QZ_REALVARIABLE, QZ_REALVARIABLE>> ITEMS;
  QZ_REALVARIABLE TSEEN;
  qz::ReferenceGuard m_guard;
  QZ_Container* m_container;
};

// A stream that holds an array of sensors. With `passMap` it hands the host
// the externals map of the material stream: the sensor's TSTREAM is its T,
// the sensor's Z its ZN; P keeps its name.
class Stream : public QZ_GENERICSTREAM {
 public:
  explicit Stream(bool passMap) : QZ_GENERICSTREAM(false, nullptr), m_passMap(passMap) {
    Construct();
  }
  void Construct() {
    QZ_GENERICSTREAM::Construct();
    T.AddProperty(this, "T", nullptr, 0, false);
    P.AddProperty(this, "P", nullptr, 0, false);
    COMPONENTS.AddProperty(this, "COMPONENTS", nullptr, 0, false);
    ZN.AddProperty(this, "ZN", nullptr, 0, false);
    SENSORS.AddProperty(this, "SENSORS", nullptr, 0, false);
    QZ_Type* sensors = SSENSOR.AddProperty(this, "SSENSOR", nullptr, 0, false);
    if (m_passMap) sensors->ExternalsMap("TSTREAM\0T\0Z\0ZN\0");
  }
  void SetDims() override {
    ZN.SetDim(COMPONENTS);
    SSENSOR.SetDim(SENSORS);
    QZ_GENERICSTREAM::SetDims();
  }

  bool m_passMap;
  QZ_TEMPERATURE T;
  QZ_PRESSURE P;
  QZ_STRINGSET COMPONENTS;
  QZ_ARRAY_S<QZ_MOLEFRACTION, QZ_MOLEFRACTION> ZN;
  QZ_INTEGERSET SENSORS;
  QZ_ARRAY_I<Sensor, Sensor> SSENSOR;
};

}  // namespace reftest
