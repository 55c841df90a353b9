// Holders of references driven like the host drives them: registration in
// the library's member order, the links' default values and their numbers,
// binding in a two-level container through the externals map, and the
// refusal of operations while a reference is unbound.
#include "holders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace holders_test {
namespace {

using reftest::OrderedHolder;
using reftest::ReferenceTest;
using reftest::Sensor;
using reftest::Stream;

class HolderTest : public ReferenceTest {};

// Links first, in their case-folded order and with the table's
// descriptions; externals next in byte order, without description; then the
// other members in source order. Every reference: direction 0, flag false.
TEST_F(HolderTest, RegistrationOrderAndArgumentsPerKind) {
  QZ_GENERICMODEL container(true, nullptr);
  OrderedHolder own;
  OrderedHolder contained(true, &container);
  for (QZ_Container* owner :
       {static_cast<QZ_Container*>(&own), static_cast<QZ_Container*>(&container)}) {
    SCOPED_TRACE(owner == &own ? "no container: the holder owns" : "the container owns");
    std::vector<std::string> names;
    for (int i = 0; i < owner->PropertyCount(); ++i) names.push_back(owner->Property(i)->Name());
    std::vector<std::string> expected(std::begin(qz::links::POLYMERSTREAM::kNames),
                                      std::end(qz::links::POLYMERSTREAM::kNames));
    expected.insert(expected.end(), {"AB", "A_B", "ICFG", "IRXNCFG", "IRXNMODEL", "OWN"});
    ASSERT_EQ(names, expected);
    EXPECT_EQ(names[9], "CIS_FLOW_SCALE");
    EXPECT_EQ(names[10], "CISFLOW_SCALE");

    for (int i = 0; i < owner->PropertyCount() - 1; ++i) {
      const QZ_Type* member = owner->Property(i);
      EXPECT_EQ(member->Direction(), 0) << member->Name();
      EXPECT_FALSE(member->RegistrationFlag()) << member->Name();
      if (i >= 47) {
        EXPECT_EQ(member->Description(), nullptr) << member->Name();
      }
    }
    EXPECT_STREQ(owner->FindProperty("DISTRIBUTION")->Description(), "Switch for Polymer MWD");
    EXPECT_EQ(owner->FindProperty("CIS_FLOW_SCALE")->Description(), nullptr);
    EXPECT_EQ(owner->FindProperty("GLOBALMAX_SITES")->Description(), nullptr);
    EXPECT_STREQ(owner->FindProperty("OWN")->Description(), "A member of its own");
  }
  EXPECT_EQ(contained.PropertyCount(), 0);
}

// Each link's global gets its default as the assignments 1 to n; the polymer
// stream's GLOBALMAX_SITES takes 22 for its value and 23 for its
// specification, the links after it 24 to 48.
TEST_F(HolderTest, LinkDefaultsTakeTheAssignmentNumbersWithThePolymerStreamsGap) {
  zebexp::Simulation simulation;
  OrderedHolder holder;
  simulation.Bind(holder);
  ASSERT_TRUE(qz::IsBound(holder.m_globals));
  EXPECT_EQ(simulation.GlobalCount(), 47);

  const QZ_StrSetValue none;
  // clang-format off
  const qz::NamedLinkDefault defaults[] = {
      {"ASEFLOW_SCALE", 1.0},       {"ASSFLOW_SCALE", 1.0},      {"ASSMOM_SCALE", 1.0},
      {"ASTMOM_SCALE", 1.0},        {"ATTSET", QZ_StrSetValue("MN\"PDI\"")},
      {"CATATTSET", none},          {"CATSITEATTSET", none},     {"CDSFLOW_SCALE", 1.0},
      {"CIONFLOW_SCALE", 1.0},      {"CIS_FLOW_SCALE", 1.0},     {"CISFLOW_SCALE", 1.0},
      {"CPSFLOW_SCALE", 1.0},       {"CVSFLOW_SCALE", 1.0},      {"DISTRIBUTION", "Off"},
      {"DISTTYPE", "MWD"},          {"DSEFLOW_SCALE", 1.0},      {"DSSFLOW_SCALE", 1.0},
      {"DSSMOM_SCALE", 1.0},        {"DSTMOM_SCALE", 1.0},       {"FRAGFLOW_SCALE", 1.0},
      {"GLOBALFLASHBASIS", "Smooth"},
      {"GLOBALMAX_SITES", qz::Specified(5.0, QZ_SPEC_FIXED)},
      {"GLOBALPDRIVEN", false},     {"HTHFLOW_SCALE", 1.0},      {"LCB_SCALE", 1.0},
      {"LEFLOW_SCALE", 1.0},        {"LSFLOW_SCALE", 1.0},       {"LSMOM_SCALE", 1.0},
      {"LSTMOM_SCALE", 1.0},        {"NPTSMWD", 100},            {"P0FLOW_SCALE", 1.0},
      {"POLYMERSTREAMATTS", "No"},  {"PT0FLOW_SCALE", 1.0},      {"SATFLOW_SCALE", 1.0},
      {"SCB_SCALE", 1.0},           {"SEGATTSET", none},         {"SFLOW_SCALE", 1.0},
      {"SITEATTSET", none},         {"SITESEGATTSET", none},     {"SMOM_SCALE", 1.0},
      {"TDBFLOW_SCALE", 1.0},       {"TMOM_SCALE", 1.0},         {"TRANSFLO_SCALE", 1.0},
      {"UPDATEVERSION", 1.0},       {"UPPER", 1000},             {"XFLOW_SCALE", 1.0},
      {"ZMOM_SCALE", 1.0},
  };
  // clang-format on
  const std::size_t from = zebexp::CallLog::Get().Calls().size();
  const int next = holder.m_globals.AssignDefaults(7, 3, defaults);
  EXPECT_EQ(next, 49);

  const auto& calls = zebexp::CallLog::Get().Calls();
  std::vector<std::string> assignments;
  for (std::size_t i = from; i < calls.size(); ++i)
    if (calls[i].op == "Assign") assignments.push_back(calls[i].text);
  ASSERT_EQ(assignments.size(), 48u);
  auto number = [](const std::string& text) {
    return std::stoi(text.substr(text.find(" k=") + 3));
  };
  for (int k = 1; k <= 48; ++k) EXPECT_EQ(number(assignments[k - 1]), k);
  EXPECT_EQ(assignments[0].rfind("ASEFLOW_SCALE type=3 k=1", 0), 0u) << assignments[0];
  EXPECT_EQ(assignments[21].rfind("GLOBALMAX_SITES type=3 k=22", 0), 0u) << assignments[21];
  EXPECT_EQ(assignments[22].rfind("GLOBALMAX_SITES.SPEC type=4 k=23", 0), 0u) << assignments[22];
  EXPECT_EQ(assignments[23].rfind("GLOBALPDRIVEN type=1 k=24", 0), 0u) << assignments[23];
  EXPECT_EQ(assignments[47].rfind("ZMOM_SCALE type=3 k=48", 0), 0u) << assignments[47];

  // The values reach the globals.
  const QZ_Set& attributes = *holder.m_globals.ATTSET;
  EXPECT_EQ(attributes.Members().SetSize(), 2);
  EXPECT_STREQ(attributes.Members().String(1), "PDI");
  // A Specified default's SPEC code reaches GLOBALMAX_SITES's SPEC, not its value.
  const QZ_NOTYPE& sites = *holder.m_globals.GLOBALMAX_SITES;
  EXPECT_EQ(sites.CurrentSpec(), QZ_SPEC_FIXED);
  EXPECT_EQ(sites.v(), 5.0);
}

// The sensors of a stream bind their externals to the stream's members: P by
// its own name, TSTREAM and Z through the stream's externals map. Without
// the map those two find nothing, and the sensor refuses its operations.
TEST_F(HolderTest, ATwoLevelContainerBindsThroughTheExternalsMap) {
  for (const bool passMap : {true, false}) {
    SCOPED_TRACE(passMap ? "with the map" : "without the map");
    zebexp::Simulation simulation;
    Stream stream(passMap);
    stream.SetDims();
    stream.COMPONENTS.SetMembers(QZ_StrSetValue("N2\"O2\""));
    stream.SENSORS.SetMembers(QZ_IntSetValue(1, 2));
    ASSERT_EQ(stream.SSENSOR.ElementCount(), 2);

    const int unbound = simulation.Bind(stream);
    Sensor& sensor = stream.SSENSOR(2);
    EXPECT_EQ(&*sensor.m_externals.P, &stream.P);
    EXPECT_EQ(simulation.GlobalCount(), 1) << "both sensors share the time scaler";
    EXPECT_EQ(sensor.m_globals.GLOBALTIMESCALER.GlobalLink(),
              stream.SSENSOR(1).m_globals.GLOBALTIMESCALER.GlobalLink());
    ASSERT_TRUE(qz::IsBound(sensor.ITEMS)) << "the host attached a default array";
    EXPECT_TRUE(sensor.ITEMS.OwnsAttached());
    if (!passMap) {
      EXPECT_EQ(unbound, 4) << "TSTREAM and Z of each sensor";
      EXPECT_FALSE(qz::IsBound(sensor.m_externals.TSTREAM));
      EXPECT_EQ(sensor.ExecuteAssignments(1, 0), qz::kUnboundReference);
      continue;
    }
    ASSERT_EQ(unbound, 0);
    EXPECT_EQ(&*sensor.m_externals.TSTREAM, &stream.T);
    EXPECT_EQ(&*sensor.m_externals.Z, &stream.ZN);

    // Values read and written through the references are the stream's.
    stream.T.SetCurrentValue(YWValue(350.0));
    EXPECT_EQ((*sensor.m_externals.TSTREAM).CurrentValue().Real(), 350.0);
    (*sensor.m_externals.P).SetCurrentValue(YWValue(2.5));
    EXPECT_EQ(stream.P.CurrentValue().Real(), 2.5);
    EXPECT_EQ((*sensor.m_externals.Z).FindElement("o2"), &stream.ZN("O2"));

    const std::size_t from = zebexp::CallLog::Get().Calls().size();
    EXPECT_EQ(sensor.ExecuteAssignments(1, 0), 0);
    const std::vector<std::string> assigned = Records("Assign", from);
    ASSERT_EQ(assigned.size(), 2u);
    EXPECT_EQ(assigned[0].rfind("GLOBALTIMESCALER type=3 k=1", 0), 0u) << assigned[0];
    EXPECT_EQ(assigned[1].rfind("TSEEN type=3 k=2", 0), 0u) << assigned[1];

    sensor.SET1.SetMembers(QZ_IntSetValue(1, 3));
    sensor.SetDims();
    EXPECT_EQ((*sensor.ITEMS).ElementCount(), 3);
    EXPECT_EQ(sensor.SetUpEquations(), 1);
    EXPECT_EQ(sensor.JacPattern(), 1);
  }
}

// An enclosing member of another kind than the external declares is not
// bound; nor is anything for a holder without an enclosing model.
TEST_F(HolderTest, TheHostBindsNoMemberOfAnotherKind) {
  zebexp::Simulation simulation;
  QZ_GENERICMODEL outer(true, nullptr);
  QZ_STRINGPARAMETER ab;  // OrderedHolder's AB is a temperature
  QZ_PRESSURE a_b;
  ab.AddProperty(&outer, "AB", nullptr, 0, false);
  a_b.AddProperty(&outer, "A_B", nullptr, 0, false);
  OrderedHolder holder;
  holder.AddProperty(&outer, "HOLDER", nullptr, 0, false);
  EXPECT_EQ(simulation.Bind(outer), 2) << "AB and ICFG (the unnamed structure gets a dummy)";
  EXPECT_FALSE(qz::IsBound(holder.m_externals.AB));
  EXPECT_EQ(&*holder.m_externals.A_B, &a_b);
  EXPECT_FALSE(qz::IsBound(holder.m_externals.ICFG));
}

// SetDims skips what reads an unbound reference and leaves the failure for
// SetUpEquations; the other operations refuse at once. None registers or
// assigns anything.
TEST_F(HolderTest, UnboundReferencesRefuseTheOperationsThatReadThem) {
  Sensor sensor;  // no enclosing model: its externals stay unbound
  zebexp::Simulation simulation;
  EXPECT_EQ(simulation.Bind(sensor), 3);
  sensor.ITEMS.Attach(nullptr);  // nor an array for the virtual reference
  sensor.SET1.SetMembers(QZ_IntSetValue(1, 2));

  const std::size_t from = zebexp::CallLog::Get().Calls().size();
  sensor.SetDims();
  EXPECT_TRUE(sensor.m_guard.DimensionsRefused());
  EXPECT_EQ(sensor.ExecuteAssignments(1, 0), qz::kUnboundReference);
  EXPECT_EQ(sensor.SetUpEquations(), qz::kUnboundReference);
  EXPECT_EQ(sensor.JacPattern(), qz::kUnboundReference);
  EXPECT_TRUE(Records("SetDim", from).empty());
  EXPECT_TRUE(Records("Assign", from).empty());
  EXPECT_TRUE(Records("Registered", from).empty());

  // Once the array is there, SetDims binds it; the externals still refuse.
  QZ_ARRAY_I<QZ_REALVARIABLE, QZ_REALVARIABLE> items;
  sensor.ITEMS.Attach(&items);
  sensor.SetDims();
  EXPECT_FALSE(sensor.m_guard.DimensionsRefused());
  EXPECT_EQ(items.ElementCount(), 2);
  EXPECT_EQ(sensor.SetUpEquations(), qz::kUnboundReference);
}

// The simulation and its links may end in either order.
TEST_F(HolderTest, LinksOutliveOrPrecedeTheirSimulation) {
  OrderedHolder survivor;
  {
    zebexp::Simulation simulation;
    simulation.Bind(survivor);
    {
      OrderedHolder transient;
      simulation.Bind(transient);
      transient.m_globals = survivor.m_globals;  // links copied into a holder that goes first
    }
    ASSERT_TRUE(qz::IsBound(survivor.m_globals));
  }
  EXPECT_FALSE(qz::IsBound(survivor.m_globals.GLOBALFLASHBASIS)) << "unbound when the globals went";
  EXPECT_FALSE(qz::IsBound(survivor.m_globals));
}

}  // namespace
}  // namespace holders_test
