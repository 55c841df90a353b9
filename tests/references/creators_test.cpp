// The default creators of the reference templates (a virtual reference's
// default instance, a global link's default global, a global-structure
// reference's dummy instance) on their three paths, and the structure
// compatibility test.
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "holders.h"

namespace creators_test {
namespace {

using reftest::ReferenceTest;

// One row of the table that three of the tests loop over. The lambda hides which creator method is
// called, so the loops treat virtual, global and structure references alike. The stored type is
// the exact class expected back; a reference member is enough because type_info objects last until
// the program ends.
struct Creator {
  const char* what;
  std::function<QZ_Type*()> create;
  const std::type_info& type;
};

// One creator of each kind, each over a reference that outlives the test.
const std::vector<Creator>& Creators() {
  // The references are static because the lambdas below name them without capturing them and run
  // long after this function has returned. They are built on the first call, which each loop makes
  // in its range expression, before its body arms a failure or takes a count.
  static QZ_Virtual<QZ_WORKSTREAM> model;
  static QZ_Virtual<QZ_POWER> variable;
  static QZ_Virtual<QZ_YESNOHIDE> option;
  static QZ_Virtual<QZ_ARRAY_I<QZ_VEXRXNBASECFGMODEL, QZ_VEXRXNBASECFGMODEL>> array;
  static QZ_Virtual<QZ_QZ_MIWORKPORT> multiport;
  static QZ_Global<QZ_NOTYPE> realVariable;
  static QZ_Global<QZ_STRINGSET> stringSet;
  static QZ_Global<QZ_LOGICALPARAMETER> logical;
  static QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG> structure;
  static const std::vector<Creator> creators = {
      {"virtual model", [] { return model.NewDefaultVirtual(); }, typeid(QZ_WORKSTREAM)},
      {"virtual variable", [] { return variable.NewDefaultVirtual(); }, typeid(QZ_POWER)},
      {"virtual option", [] { return option.NewDefaultVirtual(); }, typeid(QZ_YESNOHIDE)},
      {"virtual array", [] { return array.NewDefaultVirtual(); },
       typeid(QZ_ARRAY_I<QZ_VEXRXNBASECFGMODEL, QZ_VEXRXNBASECFGMODEL>)},
      {"virtual multiport", [] { return multiport.NewDefaultVirtual(); }, typeid(QZ_QZ_MIWORKPORT)},
      {"global real variable", [] { return realVariable.NewDefaultGlobal(); }, typeid(QZ_NOTYPE)},
      {"global string set", [] { return stringSet.NewDefaultGlobal(); }, typeid(QZ_STRINGSET)},
      {"global logical", [] { return logical.NewDefaultGlobal(); }, typeid(QZ_LOGICALPARAMETER)},
      {"dummy structure", [] { return structure.CreateDummyInstance(); }, typeid(QZ_VEXRXNCFG)},
  };
  return creators;
}

class CreatorTest : public ReferenceTest {};

TEST_F(CreatorTest, EachCreatorBuildsAFreeStandingObjectOfItsType) {
  for (const Creator& c : Creators()) {
    SCOPED_TRACE(c.what);
    QZ_Type* object = c.create();
    // Stops here on null: typeid of a dereferenced null pointer would throw instead of reporting a
    // plain failure.
    ASSERT_NE(object, nullptr);
    // Applied to the object, typeid gives the dynamic type, so an instance of a base or of a
    // further derived class fails as well.
    EXPECT_TRUE(typeid(*object) == c.type);
    EXPECT_EQ(object->Owner(), nullptr);
    EXPECT_EQ(object->RefCount(), 0u) << "a creator adds no reference";
    // With no owner and a count of zero nothing else will release the object, so the test deletes
    // it through its base pointer.
    delete object;
  }
}

TEST_F(CreatorTest, ValuesAreInitialisedAndContainersEmptyOrBuilt) {
  QZ_Global<QZ_NOTYPE> link;
  QZ_Type* global = link.NewDefaultGlobal();
  EXPECT_EQ(static_cast<QZ_VarParam*>(global)->SystemAttributeInitialisations(), 1);
  delete global;

  QZ_Virtual<QZ_YESNOHIDE> option;
  QZ_Type* hide = option.NewDefaultVirtual();
  EXPECT_STREQ(static_cast<QZ_VarParam*>(hide)->CurrentValue().String(), "Yes");
  delete hide;

  QZ_Virtual<QZ_ARRAY_S<QZ_MOLEFRACTION, QZ_MOLEFRACTION>> array;
  QZ_Type* empty = array.NewDefaultVirtual();
  // No SetDim call has been made on this array, so it has neither a dimension nor elements.
  EXPECT_EQ(static_cast<QZ_Matrix*>(empty)->Rank(), 0) << "bound to no index set";
  EXPECT_EQ(static_cast<QZ_Matrix*>(empty)->ElementCount(), 0);
  delete empty;

  QZ_Virtual<QZ_QZ_MOHEATPORT> multiport;
  QZ_Type* port = multiport.NewDefaultVirtual();
  auto* heat = static_cast<QZ_QZ_MOHEATPORT*>(port);
  // Comparing addresses shows that the port registered its own CONNECTION member under that name,
  // not merely some property with the same name.
  EXPECT_EQ(heat->FindProperty("CONNECTION"), &heat->CONNECTION);
  EXPECT_EQ(heat->CONNECTION.ElementCount(), 0) << "no connection port";
  delete port;
}

TEST_F(CreatorTest, NoBlockGivesNullAndNoConstructorRuns) {
  for (const Creator& c : Creators()) {
    SCOPED_TRACE(c.what);
    // Taken anew in each pass, after the static references exist, so that only constructions made
    // by this creator can change it.
    const std::uint64_t constructions = zebexp::ConstructionCount();
    // Armed again for each creator, directly before the call. An unchanged construction count then
    // shows that the null block was noticed before a constructor ran on it.
    zebexp::FailAllocationAt(1);
    EXPECT_EQ(c.create(), nullptr);
    EXPECT_EQ(zebexp::ConstructionCount(), constructions);
  }
}

TEST_F(CreatorTest, AThrowingConstructorFreesItsBlockOnceAndTheExceptionPassesOn) {
  for (const Creator& c : Creators()) {
    SCOPED_TRACE(c.what);
    // The two counts work as a pair: live blocks back at the old number rule out a leak, and an
    // unchanged foreign-free count rules out a second release of the same block.
    const std::size_t blocks = zebexp::LiveBlocks();
    const std::uint64_t freed = zebexp::ForeignFrees();
    zebexp::FailConstructionAt(1);
    EXPECT_THROW(c.create(), zebexp::HostFault);
    EXPECT_EQ(zebexp::LiveBlocks(), blocks);
    EXPECT_EQ(zebexp::ForeignFrees(), freed) << "freed twice";
    EXPECT_NE(zebexp::LastFreedBlock(), nullptr);
  }
}

// A reference accepts a structure of its declared type or of a type derived
// from it, never one of a base type, and never a null candidate.
TEST_F(CreatorTest, StructureCompatibilityFollowsTheCandidatesDerivation) {
  QZ_VEXRXNBASECFG base(true, nullptr);
  QZ_VEXRXNCFG derived(true, nullptr);
  QZ_CHEMISTRY unrelated(true, nullptr);
  QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNBASECFG> toBase;
  QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG> toDerived;
  // Both references are held through their common base, so one table covers the two declared
  // types. Derivation counts in one direction only: toBase takes derived, while toDerived turns
  // base down.
  struct Case {
    QZ_GlobalStructureRefBase* reference;
    QZ_ModelType* candidate;
    bool accepted;
  } cases[] = {
      {&toBase, &base, true},       {&toBase, &derived, true},    {&toDerived, &derived, true},
      {&toDerived, &base, false},   {&toBase, &unrelated, false}, {&toBase, nullptr, false},
      {&toDerived, nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.reference->CheckCompatibleStructureType(c.candidate), c.accepted)
        << (c.reference == &toBase ? "base reference, " : "derived reference, ")
        << (c.candidate ? c.candidate->QZ_DefaultDESCRIPTION() : "null");
}

// The host binds a structure reference only to a structure it accepts; for
// a name that finds none, to the reference's dummy instance.
TEST_F(CreatorTest, TheHostBindsAStructureReferenceByItsNameWhenTheTypeFits) {
  zebexp::Simulation simulation;
  QZ_VEXRXNBASECFG base(true, nullptr);
  QZ_VEXRXNCFG derived(true, nullptr);
  ASSERT_TRUE(simulation.AddGlobalStructure("BASE", &base));
  ASSERT_TRUE(simulation.AddGlobalStructure("DERIVED", &derived));
  // Names are compared without regard to case: "base" collides with "BASE" although the object
  // offered is a different one.
  EXPECT_FALSE(simulation.AddGlobalStructure("base", &derived)) << "name taken";
  EXPECT_FALSE(simulation.AddGlobalStructure("NONE", nullptr));

  reftest::OrderedHolder holder;  // IRXNCFG declares QZ_VEXRXNCFG
  // The reference's value is the name to look up. Setting it binds nothing yet; the Bind call that
  // follows does the lookup.
  holder.IRXNCFG.SetCurrentValue(YWValue("DERIVED"));
  simulation.Bind(holder);
  EXPECT_TRUE(qz::IsBound(holder.IRXNCFG));
  EXPECT_EQ(&*holder.IRXNCFG, &derived);

  // BASE exists but is a QZ_VEXRXNBASECFG, a base of the declared type, so binding again must drop
  // the earlier link to derived and fall back to a dummy.
  holder.IRXNCFG.SetCurrentValue(YWValue("BASE"));
  simulation.Bind(holder);
  QZ_ModelType* dummy = &*holder.IRXNCFG;
  EXPECT_NE(dummy, &base);
  EXPECT_EQ(typeid(*dummy), typeid(QZ_VEXRXNCFG));
  const std::vector<std::string> refused = Records("Bind refused");
  // An assertion rather than an expectation, because back() on an empty vector is undefined.
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(refused.back(),
            "structure IRXNCFG = \"BASE\": not of the declared type; a dummy instance");

  // A name that matches nothing ends at the same dummy as a refused type; the equal address shows
  // that the existing instance is used again, not replaced by a second one.
  holder.IRXNCFG.SetCurrentValue(YWValue("MISSING"));
  simulation.Bind(holder);
  EXPECT_EQ(&*holder.IRXNCFG, dummy);
}

}  // namespace
}  // namespace creators_test
