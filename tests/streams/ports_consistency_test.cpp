// Every port and both interface blocks through the host's life over a table
// of settings (component lists, connections, solids, options): the two
// equation views agree, ports register no equation, and the blocks register
// their five conversions plus one per shared component.

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/type_table.h"
#include "port_fixture.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"

namespace ports_consistency_test {
namespace {

using port_test::PortTest;

// One type under test. Each call of make gives a new object, so no setting inherits values from
// the one before.
struct TypeRow {
  const char* name;
  std::function<std::unique_ptr<QZ_ModelType>()> make;
};

// The ports of the type table, then the two blocks.
const std::vector<TypeRow> kTypes = [] {
  std::vector<TypeRow> types;
  // The lambda captures the table's own element through the reference, not a loop copy, so make
  // stays valid after the loop as long as qztest::kTypeRows lives.
  for (const qztest::TypeRow& row : qztest::kTypeRows)
    if (std::strcmp(row.kind, "port") == 0)
      types.push_back({row.name, [&row] { return std::unique_ptr<QZ_ModelType>(row.make()); }});
  types.push_back(
      {"CORVANEFEED", [] { return std::unique_ptr<QZ_ModelType>(new QZ_CORVANEFEED); }});
  types.push_back(
      {"CORVANEPRODUCT", [] { return std::unique_ptr<QZ_ModelType>(new QZ_CORVANEPRODUCT); }});
  return types;
}();

struct Setting {
  const char* name;
  std::vector<const char*> components;  // every port's list
  // Empty means the output port takes components too, so a row cannot pair a filled first port
  // with an empty output port.
  std::vector<const char*> output;      // a block's output port's list, when it differs
  bool connected;
  bool solids;
};

const Setting kSettings[] = {
    {"no components", {}, {}, false, false},
    {"one component", {"WATER"}, {}, false, false},
    {"three components", {"WATER", "METHANE", "ETHANE"}, {}, false, false},
    {"connected", {"WATER", "METHANE", "ETHANE"}, {}, true, false},
    {"lists differ", {"WATER", "METHANE", "ETHANE"}, {"ETHANE", "CO2"}, false, false},
    {"nothing shared", {"WATER"}, {"CO2"}, true, false},
    {"solids", {"COAL", "ASH", "WATER"}, {}, false, true},
};

// The ports of `object`: itself when it is one, else its port members.
std::vector<QZ_GENERICPORT*> PortsOf(QZ_ModelType& object) {
  if (auto* port = dynamic_cast<QZ_GENERICPORT*>(&object)) return {port};
  std::vector<QZ_GENERICPORT*> ports;
  // Property order is kept, because Apply tells a block's output port from its first port by index
  // alone.
  for (int i = 0; i < object.PropertyCount(); ++i)
    if (auto* port = dynamic_cast<QZ_GENERICPORT*>(object.Property(i))) ports.push_back(port);
  return ports;
}

void Apply(const Setting& s, QZ_ModelType& object) {
  const std::vector<QZ_GENERICPORT*> ports = PortsOf(object);
  for (std::size_t i = 0; i < ports.size(); ++i) {
    // Index 0 takes components in either case, so a port tested alone never sees the output list:
    // under "lists differ" it holds WATER, METHANE and ETHANE.
    const bool output = i > 0 && !s.output.empty();
    const std::vector<const char*>& names = output ? s.output : s.components;
    ports[i]->ComponentList.SetComponents(names.data(), static_cast<int>(names.size()));
    ports[i]->IsConnected.SetCurrentValue(YWValue(s.connected));
  }
  if (!s.solids) return;
  // NC1 and CI1 are names of host lists, so the test has to define them before Apply runs; a name
  // without a list would leave the port without solids.
  if (auto* port = dynamic_cast<QZ_APPORT*>(&object)) {
    port->NCSOLIDS.SetCurrentValue("NC1");
    port->CISOLIDS.SetCurrentValue("CI1");
    port->NCSOLID.SetCurrentValue(QZ_IntSetValue(1, 1));
    port->CISOLID.SetCurrentValue(QZ_IntSetValue(1, 1));
    port->PSDNC.SetCurrentValue(1.0);
    port->PSDCI.SetCurrentValue(1.0);
  }
  if (auto* port = dynamic_cast<QZ_SOLIDPORT*>(&object)) {
    // The options refer to each other by name: NCPSD leads to PSD1 through NCPSD_PSDNAME, and PSD1
    // to its 2 intervals through PSD1_INTERVALS, so renaming one means renaming the chain.
    QZ_ComponentListOptionArray& options = port->ComponentList.OptionArray();
    options.SetOption("CAUSR1", YWValue("ASH"));
    options.SetOption("SUBSTREAM-NAMES", YWValue("NCPSD"));
    options.SetOption("NCPSD_PSDNAME", YWValue("PSD1"));
    options.SetOption("PSD1_INTERVALS", YWValue("2"));
    port->SUBSTREAMNAME.SetCurrentValue("NCPSD");
  }
  if (auto* block = dynamic_cast<QZ_CORVANEPRODUCT*>(&object))
    block->FLASHTYPE.SetCurrentValue("Temperature & vapor fraction");
}

// Counts matching pairs of names: WATER, METHANE, ETHANE against ETHANE, CO2 gives 1, and WATER
// against CO2 gives 0. A name repeated within a list would count again, so the settings keep names
// unique.
int Shared(const Setting& s) {
  if (s.output.empty()) return static_cast<int>(s.components.size());
  int shared = 0;
  for (const char* a : s.components)
    for (const char* b : s.output) shared += std::string(a) == b;
  return shared;
}

TEST_F(PortTest, EveryPortAndBlockIsConsistentOverTheSettings) {
  const char* const nc[] = {"COAL", "CHAR"};
  const char* const ci[] = {"CSALT"};
  zebexp::DefineComponentList("NC1", nc, 2);
  zebexp::DefineComponentList("CI1", ci, 1);
  ASSERT_EQ(kTypes.size(), 17u);  // the 15 ports and the two blocks
  for (const TypeRow& type : kTypes) {
    for (const Setting& setting : kSettings) {
      SCOPED_TRACE(std::string(type.name) + ", " + setting.name);
      std::unique_ptr<QZ_ModelType> object = type.make();
      Apply(setting, *object);
      EXPECT_GE(Drive(*object), 0);
      const zebexp::ConsistencyReport report = zebexp::CheckConsistency(*object, 7);
      EXPECT_TRUE(report.ok()) << report.Text();
      const bool block = dynamic_cast<QZ_GENERICPORT*>(object.get()) == nullptr;
      // A block has five fixed conversions, so "three components" gives 5 + 3 = 8 and "lists
      // differ" 5 + 1 = 6. Each equates two operands, hence twice as many entries, 16 and 12.
      EXPECT_EQ(report.patternResult, block ? 5 + Shared(setting) : 0);
      EXPECT_EQ(report.entries, block ? 2 * (5 + Shared(setting)) : 0);
      // A second run makes the same assignments again.
      const std::size_t first = zebexp::AssignmentLog::Get().Records().size();
      // The size is read before Clear, which drops the records it counts. The check compares the
      // number of assignments, not their values.
      zebexp::AssignmentLog::Get().Clear();
      object->ExecuteAssignments(1, 0);
      EXPECT_EQ(zebexp::AssignmentLog::Get().Records().size(), first);
    }
  }
}

}  // namespace
}  // namespace ports_consistency_test
