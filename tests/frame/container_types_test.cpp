/*
 * Checks what the catalogue's container types have in common, on a few models, ports and
 * structures. Each type has a constant identifier made of kind, name and version, and a derivation
 * query compares such identifiers up the chain of bases. Construction and qz::CreateObject are
 * tested for what they store, register and free. Some tests arm the host's allocation failure or
 * set its last group before the call they examine, so the order of those lines matters.
 */
#include "catalog/container_types.h"

#include <gtest/gtest.h>

#include "base/create.h"
#include "common/host_balance.h"
#include "zebexp/alloc.h"
#include "zebexp/equations.h"
#include "zebexp/log.h"

namespace container_types_test {
namespace {

using ContainerTypes = qztest::HostBalancedTest;

TEST_F(ContainerTypes, IdentifiersNameKindTypeAndVersion) {
  struct Case {
    const char* (*id)();
    const char* text;
  } cases[] = {
      {&QZ_WORKSTREAM::QZ_ContainerId, "Model WORKSTREAM\tV10"},
      {&QZ_PROPS_VAP_ENTR::QZ_ContainerId, "Model PROPS_VAP_ENTR\tV10"},
      {&QZ_MATERIALPORT_EXT::QZ_ContainerId, "Port MATERIALPORT_EXT\tV10"},
      {&QZ_MOLEFRACTIONPORT_SI::QZ_ContainerId, "Port MOLEFRACTIONPORT_SI\tV10"},
      {&QZ_VEXRXNCFG::QZ_ContainerId, "Structure VEXRXNCFG\tV10"},
      {&QZ_GLHHWCLSPARAM::QZ_ContainerId, "Structure GLHHWCLSPARAM\tV10"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.id(), c.text);
    // The pointer itself has to be stable, since the description check further down compares
    // addresses and not text.
    EXPECT_EQ(c.id(), c.id()) << c.text;  // the same pointer at every call
  }
}

TEST_F(ContainerTypes, DerivationFollowsTheChainWithoutRegardToCase) {
  QZ_VEXRXNCFG cfg;
  QZ_VEXRXNBASECFG baseCfg;
  QZ_APPORT port;
  QZ_WORKSTREAM stream;

  EXPECT_TRUE(stream.ContainerDerivesFrom("model workstream\tv10"));
  EXPECT_TRUE(cfg.ContainerDerivesFrom(QZ_VEXRXNBASECFG::QZ_ContainerId()));
  EXPECT_TRUE(cfg.ContainerDerivesFrom(QZ_VEXRXNATTRDEF::QZ_ContainerId()));
  // Derivation holds in one direction: a base does not answer to the identifier of a type derived
  // from it.
  EXPECT_FALSE(baseCfg.ContainerDerivesFrom(QZ_VEXRXNCFG::QZ_ContainerId()));
  EXPECT_TRUE(port.ContainerDerivesFrom(QZ_MAINPORT::QZ_ContainerId()));
  EXPECT_TRUE(port.ContainerDerivesFrom(QZ_MATERIALPORTRPREV::QZ_ContainerId()));
  EXPECT_FALSE(port.ContainerDerivesFrom(QZ_SOLIDPORT::QZ_ContainerId()));
  EXPECT_FALSE(stream.ContainerDerivesFrom("Model WORKSTREAM"));  // no version tag
  EXPECT_FALSE(stream.ContainerDerivesFrom("Model NOSUCHTYPE\tV10"));
  EXPECT_FALSE(stream.ContainerDerivesFrom(nullptr));
}

TEST_F(ContainerTypes, ConstructionStoresTheContainerAndDescribesItself) {
  QZ_GENERICMODEL holder;
  QZ_MATERIALPORTRREV port(false, &holder);
  EXPECT_EQ(port.m_container, &holder);
  EXPECT_EQ(&*port, &port);
  EXPECT_EQ(port.QZ_DefaultDESCRIPTION(), QZ_MATERIALPORTRREV::QZ_ContainerId());
  // With the construct flag false the container is stored, but nothing is registered on it.
  EXPECT_EQ(holder.PropertyCount(), 0);

  // The level's fields start at zero: a pattern before any set-up takes the
  // groups above 0, whatever the host's last group, and counts no equation
  // of the level's own.
  QZ_WORKSTREAM stream;
  QZ_ModelType::m_stLastGroup = 30;
  int* none = nullptr;
  EXPECT_EQ(stream.JacPattern(none, none, nullptr), 4);
  const zebexp::EquationRecord record(stream);
  ASSERT_EQ(record.EquationCount(), 4);
  EXPECT_EQ(record.Equation(0)->Group(), 1);
  EXPECT_EQ(record.Equation(3)->Group(), 4);
  EXPECT_EQ(stream.m_ownEquationCount, 0);
}

// The base is complete when the exception leaves the constructor body, so its destructor runs
// before the block is given back.
struct Throws : QZ_GENERICMODEL {
  explicit Throws(int n) : QZ_GENERICMODEL(false, nullptr) {
    if (n > 0) throw std::runtime_error("refused");
  }
};

TEST_F(ContainerTypes, CreateObjectFollowsTheCreationRule) {
  const std::size_t live = zebexp::LiveBlocks();

  zebexp::FailAllocationAt(1);
  // An argument of 1 would make the constructor throw. A null result without an exception
  // therefore shows that it was not entered.
  EXPECT_EQ(qz::CreateObject<Throws>(1), nullptr);  // no block: the constructor never runs

  EXPECT_THROW(qz::CreateObject<Throws>(1), std::runtime_error);
  EXPECT_EQ(zebexp::LiveBlocks(), live);

  Throws* made = qz::CreateObject<Throws>(0);
  ASSERT_NE(made, nullptr);
  // The creator hands over an object with a count of 0. The AddRef and Release pair takes it to 1
  // and back to 0, which destroys it and frees its block.
  EXPECT_EQ(made->RefCount(), 0u);  // no reference added
  made->AddRef();
  made->Release();
  EXPECT_EQ(zebexp::LiveBlocks(), live);
}

}  // namespace
}  // namespace container_types_test
