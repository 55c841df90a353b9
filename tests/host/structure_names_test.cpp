// Global-structure references on the host's side: the dummy instance the
// simulation gives a reference whose name finds no structure it accepts, and
// the name a holder assigns and reads through the structure it reaches
// (QZ_StructureType::Assign and v).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "catalog/container_types.h"
#include "common/host_balance.h"
#include "common/host_view.h"
#include "frame/container_ops.h"
#include "quorlith/generic.h"
#include "zebexp/alloc.h"
#include "zebexp/assignment_log.h"
#include "zebexp/log.h"
#include "zebexp/simulation.h"
#include "zebexp/testing.h"
#include "zebexp/values.h"

namespace structure_names_test {

// Two references to the chemistry, as a material stream holds one.
// clang-format off
#define QZ_BODY_KITCHEMHOLDER(ROW)                                                       \
  ROW(MEMBER, CHEMISTRYNAME, QZ_GLOBALSTRUCTUREREFNAME<QZ_CHEMISTRY>, 0, "Chemistry") \
  ROW(MEMBER, OTHER, QZ_GLOBALSTRUCTUREREFNAME<QZ_CHEMISTRY>, 0, nullptr)
// clang-format on
QZ_CONTAINER_CLASS(MODEL, KITCHEMHOLDER, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, KITCHEMHOLDER, QZ_GENERICMODEL)

// A reference to a reaction configuration: a structure of another type.
// clang-format off
#define QZ_BODY_KITCFGHOLDER(ROW) \
  ROW(MEMBER, IRXNCFG, QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>, 0, nullptr)
// clang-format on
QZ_CONTAINER_CLASS(MODEL, KITCFGHOLDER, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, KITCFGHOLDER, QZ_GENERICMODEL)

using StructureNamesTest = qztest::HostBalancedTest;

std::vector<std::string> Records(const char* op) {
  std::vector<std::string> out;
  for (const zebexp::HostCall& c : zebexp::CallLog::Get().Calls())
    if (c.op == op) out.push_back(c.text);
  return out;
}

// A library assignment of a structure name (the material stream's 120).
long AssignName(QZ_StructureType& structure, const char* name) {
  QZ_Value value(name, 0, 1, 120);
  return structure.Assign(&value);
}

TEST_F(StructureNamesTest, ANameThatFindsNoAcceptedStructureGetsADummyInstance) {
  QZ_CHEMISTRY water(true, nullptr);
  QZ_VEXRXNCFG configuration(true, nullptr);
  zebexp::Simulation simulation;
  ASSERT_TRUE(simulation.AddGlobalStructure("Chemistry.WATER", &water));
  ASSERT_TRUE(simulation.AddGlobalStructure("CFG", &configuration));
  const std::uint64_t objects = zebexp::LiveObjects();
  {
    QZ_KITCHEMHOLDER holder;
    holder.OTHER.SetCurrentValue("CFG");  // a structure of another type
    EXPECT_EQ(simulation.Bind(holder), 1) << "the other type is refused";
    QZ_ModelType* dummy = &*holder.CHEMISTRYNAME;
    QZ_ModelType* other = &*holder.OTHER;
    EXPECT_EQ(typeid(*dummy), typeid(QZ_CHEMISTRY));
    EXPECT_EQ(typeid(*other), typeid(QZ_CHEMISTRY));
    EXPECT_EQ(dummy, other) << "references of one type share one dummy instance";
    EXPECT_EQ(dummy->RefCount(), 0u);
    EXPECT_EQ(holder.PropertyCount(), 2) << "held by the simulation, not by the holder";
    EXPECT_EQ(Records("Bind"),
              (std::vector<std::string>{"structure CHEMISTRYNAME = \"\": no such global structure; "
                                        "a dummy instance"}));
    EXPECT_EQ(Records("Bind refused"),
              (std::vector<std::string>{
                  "structure OTHER = \"CFG\": not of the declared type; a dummy instance"}));

    // Bound again with the names unchanged: the same instances, none made.
    const std::uint64_t withDummies = zebexp::LiveObjects();
    simulation.Bind(holder);
    EXPECT_EQ(&*holder.CHEMISTRYNAME, dummy);
    EXPECT_EQ(&*holder.OTHER, other);
    EXPECT_EQ(zebexp::LiveObjects(), withDummies);

    // A name that finds its structure: bound to it; the dummy instance
    // stays while the other reference reads it, and goes with the last.
    holder.CHEMISTRYNAME.SetCurrentValue("chemistry.water");
    EXPECT_EQ(simulation.Bind(holder), 1);
    EXPECT_EQ(&*holder.CHEMISTRYNAME, &water);
    EXPECT_EQ(&*holder.OTHER, other);
    EXPECT_EQ(zebexp::LiveObjects(), withDummies);
    holder.OTHER.SetCurrentValue("CHEMISTRY.WATER");
    EXPECT_EQ(simulation.Bind(holder), 0);
    EXPECT_EQ(&*holder.OTHER, &water);
    EXPECT_LT(zebexp::LiveObjects(), withDummies);
  }
  EXPECT_EQ(zebexp::LiveObjects(), objects) << "the holder's references took their dummies along";
}

// Holders of one type share their dummy instances; a reference of another
// structure type gets one of its own type. The shared instance lives until
// the last reference bound to it goes.
TEST_F(StructureNamesTest, ReferencesOfOneTypeShareADummyInstance) {
  zebexp::Simulation simulation;
  const std::uint64_t objects = zebexp::LiveObjects();
  auto first = std::make_unique<QZ_KITCHEMHOLDER>();
  auto second = std::make_unique<QZ_KITCHEMHOLDER>();
  auto configuration = std::make_unique<QZ_KITCFGHOLDER>();
  EXPECT_EQ(simulation.Bind(*first), 0);
  const std::uint64_t withOne = zebexp::LiveObjects();
  EXPECT_EQ(simulation.Bind(*second), 0);
  EXPECT_EQ(simulation.Bind(*configuration), 0);
  QZ_ModelType* chemistry = &*first->CHEMISTRYNAME;
  EXPECT_EQ(&*second->CHEMISTRYNAME, chemistry);
  EXPECT_EQ(&*second->OTHER, chemistry);
  QZ_ModelType* dummyConfiguration = &*configuration->IRXNCFG;
  EXPECT_EQ(typeid(*dummyConfiguration), typeid(QZ_VEXRXNCFG));
  EXPECT_GT(zebexp::LiveObjects(), withOne) << "the configuration's own dummy instance";

  // Each holder reaches it and names it through its own reference.
  EXPECT_EQ(AssignName(*first->CHEMISTRYNAME, "Chemistry.ONE"), 0);
  EXPECT_EQ(AssignName(*second->OTHER, "Chemistry.TWO"), 0);
  EXPECT_STREQ(first->CHEMISTRYNAME.v(), "Chemistry.ONE");
  EXPECT_STREQ(second->OTHER.v(), "Chemistry.TWO");
  EXPECT_STREQ(second->CHEMISTRYNAME.v(), "");

  configuration.reset();
  first.reset();
  EXPECT_EQ(&*second->CHEMISTRYNAME, chemistry) << "kept for the holder still bound to it";
  second.reset();
  EXPECT_EQ(zebexp::LiveObjects(), objects) << "every dummy instance went with its last reference";
}

// The simulation gone first: its dummy instances go with it and the
// references read null again.
TEST_F(StructureNamesTest, DummyInstancesGoWithTheSimulation) {
  QZ_KITCHEMHOLDER holder;
  const std::uint64_t objects = zebexp::LiveObjects();
  {
    zebexp::Simulation simulation;
    EXPECT_EQ(simulation.Bind(holder), 0);
    EXPECT_NE(holder.CHEMISTRYNAME.Dereference(), nullptr);
  }
  EXPECT_EQ(holder.CHEMISTRYNAME.Dereference(), nullptr);
  EXPECT_EQ(holder.OTHER.Dereference(), nullptr);
  EXPECT_EQ(zebexp::LiveObjects(), objects);
}

// No dummy instance to be had (the allocator gives no block, the
// structure's construction throws): the reference stays unbound and says
// why; the next binding makes one.
TEST_F(StructureNamesTest, AReferenceWithoutADummyInstanceStaysUnbound) {
  struct Case {
    const char* fault;
    void (*arm)();
    const char* why;
  } cases[] = {
      {"allocation", [] { zebexp::FailAllocationAt(1); }, "no dummy instance"},
      {"construction", [] { zebexp::FailConstructionAt(1); },
       "no dummy instance: host: construction refused (test fault)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    QZ_KITCHEMHOLDER holder;
    zebexp::Simulation simulation;
    const std::size_t blocks = zebexp::LiveBlocks();
    zebexp::CallLog::Get().Clear();
    c.arm();
    EXPECT_EQ(simulation.Bind(holder), 1);
    EXPECT_EQ(holder.CHEMISTRYNAME.Dereference(), nullptr);
    EXPECT_NE(holder.OTHER.Dereference(), nullptr);
    EXPECT_EQ(Records("Bind refused"),
              (std::vector<std::string>{std::string("structure CHEMISTRYNAME = \"\": no such "
                                                    "global structure; ") +
                                        c.why}));
    EXPECT_EQ(zebexp::LiveBlocks(), blocks + 1) << "only OTHER's dummy instance";
    EXPECT_EQ(simulation.Bind(holder), 0);
    EXPECT_NE(holder.CHEMISTRYNAME.Dereference(), nullptr);
  }
}

// Assign on the structure a reference reached names the structure that
// reference follows: it sets the reference, and v() reads it, whichever
// structure it reached (a dummy instance, or a global structure that other
// references reach too).
TEST_F(StructureNamesTest, AStructureNameIsAssignedAndReadThroughTheReferenceThatReachedIt) {
  QZ_CHEMISTRY water(true, nullptr);
  zebexp::Simulation simulation;
  ASSERT_TRUE(simulation.AddGlobalStructure("Chemistry.WATER", &water));
  QZ_KITCHEMHOLDER holder;
  simulation.Bind(holder);
  zebexp::AssignmentLog::Get().Clear();

  // Through the dummy instance: the holder names the chemistry, reads the
  // name back, and the next binding finds it.
  EXPECT_EQ(AssignName(*holder.CHEMISTRYNAME, "Chemistry.WATER"), 0);
  EXPECT_STREQ(holder.CHEMISTRYNAME.v(), "Chemistry.WATER");
  EXPECT_EQ(&(*holder.CHEMISTRYNAME).v(), &holder.CHEMISTRYNAME);
  EXPECT_STREQ((*holder.CHEMISTRYNAME).v().v(), "Chemistry.WATER");
  EXPECT_STREQ(holder.OTHER.v(), "");
  EXPECT_EQ(qztest::Assigned(holder),
            (std::vector<std::string>{"120 CHEMISTRYNAME := text \"Chemistry.WATER\""}));
  simulation.Bind(holder);
  EXPECT_EQ(&*holder.CHEMISTRYNAME, &water);

  // Two references to one structure: each names its own.
  holder.OTHER.SetCurrentValue("CHEMISTRY.WATER");
  simulation.Bind(holder);
  ASSERT_EQ(&*holder.OTHER, &water);
  EXPECT_EQ(AssignName(*holder.CHEMISTRYNAME, "Chemistry.SALT"), 0);
  EXPECT_STREQ(holder.CHEMISTRYNAME.v(), "Chemistry.SALT");
  EXPECT_STREQ(holder.OTHER.v(), "CHEMISTRY.WATER");
  EXPECT_EQ(&(*holder.OTHER).v(), &holder.OTHER);
  EXPECT_EQ(&(*holder.CHEMISTRYNAME).v(), &holder.CHEMISTRYNAME);
  // The user's name beats the library's.
  AssignName(*holder.OTHER, "Chemistry.SALT");
  EXPECT_STREQ(holder.OTHER.v(), "CHEMISTRY.WATER");
  EXPECT_EQ(water.Assign(nullptr), -1);
}

// A structure no reference reached has a name of its own.
TEST_F(StructureNamesTest, AStructureNoReferenceReachedKeepsItsOwnName) {
  QZ_CHEMISTRY chemistry(true, nullptr);
  EXPECT_STREQ(chemistry.v().v(), "");
  EXPECT_EQ(AssignName(chemistry, "Chemistry.ACID"), 0);
  EXPECT_STREQ(chemistry.v().v(), "Chemistry.ACID");
  EXPECT_EQ(&chemistry.v(), &chemistry.v());
}

}  // namespace structure_names_test
