// Multiports: the connection array, connection ports made and found by name,
// the port enumeration, and the 45 direction-qualified classes.
#include "base/multiports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/create.h"
#include "common/host_balance.h"
#include "streams/stream_types.h"  // the port types and their multiports
#include "zebexp/alloc.h"
#include "zebexp/log.h"
#include "zebexp/testing.h"

namespace multiports_test {
namespace {

using WorkMultiport = QZ_MULTIPORT<QZ_WORKPORT>;

class MultiportTest : public qztest::HostBalancedTest {
 protected:
  // The log from `from` on, restricted to the given operations, as lines
  // "op object rest": the object is "array" for the connection array, "set"
  // for the set of connection names, "other" for anything else; rest is the
  // record's text after the object's name.
  static std::vector<std::string> Steps(std::size_t from, std::initializer_list<const char*> ops,
                                        const QZ_MULTIPORT_BaseType* multiport = nullptr,
                                        const QZ_Matrix* array = nullptr) {
    std::vector<std::string> steps;
    const auto& calls = zebexp::CallLog::Get().Calls();
    for (std::size_t i = from; i < calls.size(); ++i) {
      for (const char* op : ops) {
        if (calls[i].op != op) continue;
        const char* object =
            calls[i].self == array                                                   ? "array"
            : multiport != nullptr && calls[i].self == &multiport->ConnectionNames() ? "set"
                                                                                     : "other";
        const std::string& text = calls[i].text;
        const std::size_t space = text.find(' ');
        steps.push_back(calls[i].op + " " + object +
                        (space == std::string::npos ? "" : text.substr(space)));
      }
    }
    return steps;
  }
};

TEST_F(MultiportTest, ConstructionRegistersAndBindsTheConnectionArray) {
  WorkMultiport multiport;
  ASSERT_EQ(multiport.PropertyCount(), 1);
  EXPECT_EQ(multiport.FindProperty("CONNECTION"), &multiport.CONNECTION);
  EXPECT_STREQ(multiport.CONNECTION.Description(), "Active Multiport connections");
  EXPECT_EQ(multiport.CONNECTION.Direction(), 0);
  EXPECT_FALSE(multiport.CONNECTION.RegistrationFlag());
  EXPECT_EQ(multiport.CONNECTION.BoundSet(0), &multiport.ConnectionNames());
  EXPECT_EQ(multiport.CONNECTION.ElementCount(), 0);
  EXPECT_EQ(multiport.PortCount(false), 1);
  EXPECT_EQ(multiport.PortCount(true), 1);
  EXPECT_EQ(&*multiport, &multiport);
  EXPECT_TRUE(multiport.IsAMultiport());
  EXPECT_STREQ(multiport.QZ_DefaultDESCRIPTION(), QZ_MULTIPORT_BaseType::QZ_ContainerId());
  EXPECT_TRUE(multiport.ContainerDerivesFrom("port multiport"));
}

// Before the set changes, the array takes the multiport's direction and then
// either its host port kind (exported) or the loss of its export flag; the
// set then gains the name with the caller's number, and the new port is the
// one the array makes for it.
TEST_F(MultiportTest, CreateConnectionPortStepsInOrder) {
  for (bool exported : {true, false}) {
    SCOPED_TRACE(exported ? "exported" : "not exported");
    WorkMultiport multiport;
    multiport.SetDirection(8);
    multiport.HostPortType(2);
    if (!exported) multiport.UnsetIsToBeExported();

    const std::size_t from = zebexp::CallLog::Get().Calls().size();
    QZ_PortType* port = multiport.CreateConnectionPort("FEED", 7u);
    ASSERT_NE(port, nullptr);
    const std::vector<std::string> expected = {
        "SetDirection array dir=8",
        exported ? "HostPortType array kind=2" : "UnsetIsToBeExported array",
        "Assign set type=13 k=0 flags=7",
        "NewElement array (\"FEED\")",
    };
    EXPECT_EQ(
        Steps(from, {"SetDirection", "HostPortType", "UnsetIsToBeExported", "Assign", "NewElement"},
              &multiport, &multiport.CONNECTION),
        expected);
    EXPECT_EQ(multiport.CONNECTION.IsToBeExported(), exported);
    EXPECT_EQ(multiport.CONNECTION.Direction(), 8);
    EXPECT_NE(dynamic_cast<QZ_WORKPORT*>(port), nullptr);
    EXPECT_EQ(port->RefCount(), 0u);
    EXPECT_EQ(multiport.FindConnectionPort("FEED"), port);
    EXPECT_EQ(multiport.FindConnectionPort("feed"), port);

    // The same name again: the same port, nothing new made.
    const std::size_t again = zebexp::CallLog::Get().Calls().size();
    EXPECT_EQ(multiport.CreateConnectionPort("Feed", 0u), port);
    EXPECT_TRUE(Steps(again, {"NewElement", "DeleteElement"}).empty());
    EXPECT_EQ(multiport.ConnectionNames().Members().SetSize(), 1);
  }
}

TEST_F(MultiportTest, FindConnectionPortFindsOnlyWhatWasCreated) {
  WorkMultiport multiport;
  EXPECT_EQ(multiport.FindConnectionPort("FEED"), nullptr);
  EXPECT_EQ(multiport.FindConnectionPort(nullptr), nullptr);
  EXPECT_EQ(multiport.CreateConnectionPort(nullptr, 0u), nullptr);
  EXPECT_EQ(multiport.CreateConnectionPort("", 0u), nullptr);
  EXPECT_EQ(multiport.ConnectionNames().Members().SetSize(), 0);

  QZ_PortType* feed = multiport.CreateConnectionPort("FEED", 0u);
  QZ_PortType* product = multiport.Connect("PRODUCT");
  ASSERT_NE(feed, nullptr);
  ASSERT_NE(product, nullptr);
  EXPECT_NE(feed, product);
  EXPECT_EQ(multiport.FindConnectionPort("FEED"), feed);
  EXPECT_EQ(multiport.FindConnectionPort("PRODUCT"), product);
  EXPECT_EQ(multiport.FindConnectionPort("RECYCLE"), nullptr);

  // Disconnecting removes the name, and so the port, at once.
  const std::size_t blocks = zebexp::LiveBlocks();
  EXPECT_EQ(multiport.Disconnect("feed"), 0);
  EXPECT_EQ(multiport.Disconnect("feed"), -1);
  EXPECT_EQ(multiport.FindConnectionPort("FEED"), nullptr);
  EXPECT_EQ(multiport.FindConnectionPort("PRODUCT"), product);
  EXPECT_EQ(zebexp::LiveBlocks(), blocks - 1);
}

// The multiport is position 0 of its own enumeration; the connection ports
// follow in the order of their names. The position counts down as ports are
// passed, and the array is always asked with flag false.
TEST_F(MultiportTest, GetPortPositions) {
  WorkMultiport multiport;
  struct Case {
    int position;
    int connections;
    const char* result;  // "self", a connection name, or "none"
    int positionAfter;
  } cases[] = {
      {0, 0, "self", -1}, {-3, 0, "self", -4}, {1, 0, "none", 0}, {0, 2, "self", -1},
      {1, 2, "A", 0},     {2, 2, "B", 0},      {3, 2, "none", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " of " + std::to_string(c.connections));
    if (c.connections == 2 && multiport.PortCount(false) == 1) {
      multiport.CreateConnectionPort("A", 0u);
      multiport.CreateConnectionPort("B", 0u);
    }
    EXPECT_EQ(multiport.PortCount(true), c.connections + 1);
    QZ_Type* expected = std::string(c.result) == "self"   ? &multiport
                        : std::string(c.result) == "none" ? nullptr
                                                          : multiport.FindConnectionPort(c.result);
    const std::size_t from = zebexp::CallLog::Get().Calls().size();
    int position = c.position;
    EXPECT_EQ(multiport.GetPort(position, true), expected);
    EXPECT_EQ(position, c.positionAfter);
    const std::vector<std::string> asked = Steps(from, {"GetPort"});
    if (c.position >= 1) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_NE(asked[0].find(" pos=" + std::to_string(c.position - 1) + " flag=0"),
                std::string::npos)
          << asked[0];
    } else {
      EXPECT_TRUE(asked.empty());
    }
  }
  const std::size_t from = zebexp::CallLog::Get().Calls().size();
  multiport.DumpStructure();
  const std::vector<std::string> dump = Steps(from, {"DumpStructure"});
  ASSERT_EQ(dump.size(), 1u);
  EXPECT_NE(dump[0].find("ports=3 connections=2 members: CONNECTION"), std::string::npos)
      << dump[0];
}

// Assignment gives a multiport the other's connections, with ports of its own.
TEST_F(MultiportTest, AssignmentCopiesConnectionNamesNotPorts) {
  WorkMultiport source;
  QZ_PortType* a = source.CreateConnectionPort("A", 0u);
  WorkMultiport target;
  target.CreateConnectionPort("Z", 0u);
  EXPECT_EQ(&(target = source), &target);
  EXPECT_EQ(target.FindConnectionPort("Z"), nullptr);
  ASSERT_NE(target.FindConnectionPort("A"), nullptr);
  EXPECT_NE(target.FindConnectionPort("A"), a);
  EXPECT_EQ(target.CONNECTION.BoundSet(0), &target.ConnectionNames());
  EXPECT_EQ(source.FindConnectionPort("A"), a);
}

// --- the 45 direction-qualified classes -------------------------------------------

struct Qualified {
  const char* name;
  QZ_MULTIPORT_BaseType* (*make)();    // as a virtual reference's default creator does
  bool (*isPort)(const QZ_PortType*);  // a connection port of the class's port type
};

template <class M>
QZ_MULTIPORT_BaseType* MakeQualified() {
  return qz::CreateObject<M>();
}

template <class P>
bool IsPortOf(const QZ_PortType* port) {
  return port != nullptr && typeid(*port) == typeid(P);
}

#define QZ_QUALIFIED(PREFIX, NAME) \
  {"QZ_QZ_" #PREFIX #NAME, &MakeQualified<QZ_QZ_##PREFIX##NAME>, &IsPortOf<QZ_##NAME>},
#define QZ_PORT(NAME, BASE) QZ_QUALIFIED(MI, NAME) QZ_QUALIFIED(MO, NAME) QZ_QUALIFIED(MIO, NAME)
const Qualified kQualified[] = {
#include "catalog/container_types.def"
};
#undef QZ_QUALIFIED

// Every class is made with no argument at all in a block of the host's,
// makes and finds connection ports of its own port type, and goes back to
// the host through its deleting destructor.
TEST_F(MultiportTest, EveryDirectionQualifiedClassWorks) {
  ASSERT_EQ(std::size(kQualified), 45u);
  for (const Qualified& q : kQualified) {
    SCOPED_TRACE(q.name);
    const std::size_t blocks = zebexp::LiveBlocks();
    QZ_MULTIPORT_BaseType* multiport = q.make();
    ASSERT_NE(multiport, nullptr);
    EXPECT_EQ(multiport->RefCount(), 0u);
    EXPECT_EQ(multiport->PortCount(false), 1);
    QZ_PortType* port = multiport->CreateConnectionPort("S1", 0u);
    EXPECT_TRUE(q.isPort(port));
    EXPECT_EQ(multiport->FindConnectionPort("S1"), port);
    EXPECT_EQ(multiport->PortCount(false), 2);
    int position = 1;
    EXPECT_EQ(multiport->GetPort(position, false), port);
    delete multiport;
    EXPECT_EQ(zebexp::LiveBlocks(), blocks);
  }
}

// Failing the 1st, 2nd, ... allocation or host construction while a multiport
// is made and given one connection leaves nothing behind.
TEST_F(MultiportTest, FailureSweepOverOneConnection) {
  const std::size_t blocks = zebexp::LiveBlocks();
  for (bool construction : {false, true}) {
    bool connected = false;
    for (std::uint64_t n = 1; !connected && n <= 64; ++n) {
      SCOPED_TRACE((construction ? "construction " : "allocation ") + std::to_string(n));
      if (construction)
        zebexp::FailConstructionAt(n);
      else
        zebexp::FailAllocationAt(n);
      QZ_QZ_MIOMATERIALPORT* multiport = nullptr;
      try {
        multiport = qz::CreateObject<QZ_QZ_MIOMATERIALPORT>();
      } catch (const zebexp::HostFault&) {
        EXPECT_TRUE(construction);
      }
      QZ_PortType* port = multiport ? multiport->CreateConnectionPort("FEED", 0u) : nullptr;
      zebexp::FailAllocationAt(0);
      zebexp::FailConstructionAt(0);
      connected = port != nullptr;
      if (multiport != nullptr) {
        EXPECT_EQ(multiport->FindConnectionPort("FEED"), port);
        EXPECT_EQ(multiport->CONNECTION.MissingElements(), connected ? 0 : 1);
      }
      delete multiport;
      EXPECT_EQ(zebexp::LiveBlocks(), blocks);
    }
    EXPECT_TRUE(connected);
  }
}

}  // namespace
}  // namespace multiports_test
