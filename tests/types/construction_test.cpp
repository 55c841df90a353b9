// Making value types: the host's initialisation runs once, for the most
// derived type; an instance owns copies of its defaults; creation through
// the library's creation helper survives a failing host.
#include <gtest/gtest.h>

#include <string>

#include "base/create.h"
#include "common/host_balance.h"
#include "type_rows.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"
#include "zebexp/testing.h"

namespace construction_test {
namespace {

using qztest::Render;

class ValueTypeConstruction : public qztest::HostBalancedTest {
 protected:
  // The kinds of initialisation the host logged for the object, in order.
  static std::string InitialisationsOf(const void* object) {
    std::string kinds;
    for (const zebexp::HostCall& c : zebexp::CallLog::Get().Calls())
      if (c.op == "InitializeSystemAttributes" && c.self == object) kinds += "[" + c.text + "]";
    return kinds;
  }
  static std::size_t Initialisations() {
    return zebexp::CallLog::Get().Count("InitializeSystemAttributes");
  }
};

// One case per root, two of them at the end of a chain: constructed with
// true, the object is initialised once, by its root's operation, and the host
// read what the most derived type answers; constructed with false it is not
// initialised, yet its defaults answer all the same.
TEST_F(ValueTypeConstruction, InitialisationRunsOnceWithTheMostDerivedDefaults) {
  QZ_MOLEFRACTION_WIDE wide;  // on QZ_MOLEFRACTION on QZ_FRACTION
  QZ_FLOW_MASS_VAP_REV reverse;
  QZ_YESNO yesNo;
  QZ_TIMESCALERPARAMETER scaler;
  QZ_INTEGERPARAMETER0_VEXRXNBASECFG count;
  struct Case {
    const QZ_VarParam* object;
    const char* kind;
    std::string seen;
    std::string expected;
  } cases[] = {
      {&wide, "Variable",
       Render(wide.CurrentValue()) + " " + Render(wide.CurrentLower()) + " " +
           Render(wide.CurrentUpper()) + " " + Render(wide.CurrentQuantity()) + " " +
           std::to_string(wide.CurrentRow()),
       "0.5 0.0 1e+30 \"MoleFraction\" 85"},
      {&reverse, "Variable",
       Render(reverse.CurrentValue()) + " " + Render(reverse.CurrentLower()) + " " +
           Render(reverse.CurrentUnit()),
       "1000.0 -10000000000.0 \"kg/hr\""},
      {&yesNo, "STRINGPARAMETER",
       Render(yesNo.CurrentValue()) + " " + Render(yesNo.CurrentValidSet()),
       "\"Yes\" {\"No\", \"Yes\"}"},
      {&scaler, "REALPARAMETER",
       Render(scaler.CurrentValue()) + " " + Render(scaler.CurrentLower()) + " " +
           scaler.CurrentDescription(),
       "3600.0 1e-09 Seconds per model time unit"},
      {&count, "INTEGERPARAMETER", Render(count.CurrentValue()), "int 0"},
  };
  EXPECT_EQ(Initialisations(), 5u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.object->SystemAttributeInitialisations(), 1);
    EXPECT_EQ(InitialisationsOf(c.object), std::string("[") + c.kind + "]");  // once, by the root
    EXPECT_EQ(c.seen, c.expected);
  }

  zebexp::CallLog::Get().Clear();
  QZ_MOLEFRACTION_WIDE plain(false);
  QZ_YESNO plainOption(false);
  EXPECT_EQ(Initialisations(), 0u);
  EXPECT_EQ(plain.SystemAttributeInitialisations(), 0);
  EXPECT_EQ(plain.CurrentValue().ValueType(), YWValue::kEmpty);  // nothing read yet
  EXPECT_EQ(plain.QZ_DefaultUPPER(), wide.QZ_DefaultUPPER());
  EXPECT_EQ(plainOption.QZ_DefaultVALID(), yesNo.QZ_DefaultVALID());
  EXPECT_EQ(&*plain, &plain);  // dereference gives the object itself
}

// Each instance owns copies of its defaults: changing or assigning one
// instance leaves the type's shared default objects and the other instances
// as they were.
TEST_F(ValueTypeConstruction, ChangingOneInstanceLeavesTheDefaultsIntact) {
  QZ_FLOW_MOL first;
  QZ_FLOW_MOL second;
  QZ_FLOW_MOL_LIQ_REV derived;
  first.SetCurrentValue(YWValue(99.0));
  EXPECT_EQ(Render(first.CurrentValue()), "99.0");
  EXPECT_EQ(Render(second.CurrentValue()), "10.0");
  EXPECT_EQ(Render(*first.QZ_DefaultVALUE()), "10.0");
  EXPECT_NE(static_cast<const YWValue*>(first.QZ_DefaultVALUE()), &first.CurrentValue());

  second = first;  // the host's assignment copies the attributes
  EXPECT_EQ(Render(second.CurrentValue()), "99.0");
  EXPECT_EQ(second.SystemAttributeInitialisations(), 1);
  EXPECT_EQ(Render(*second.QZ_DefaultVALUE()), "10.0");
  derived.SetCurrentValue(YWValue(-5.0));
  EXPECT_EQ(Render(*derived.QZ_DefaultLOWER()), "-10000000000.0");

  QZ_FLOW_MOL fresh;
  EXPECT_EQ(Render(fresh.CurrentValue()), "10.0");

  QZ_YESNO option;
  option.SetCurrentValue(YWValue("No"));
  QZ_YESNO freshOption;
  EXPECT_EQ(Render(freshOption.CurrentValue()), "\"Yes\"");
  EXPECT_EQ(Render(*option.QZ_DefaultVALUE()), "\"Yes\"");
  EXPECT_EQ(Render(option.CurrentValidSet()), "{\"No\", \"Yes\"}");
}

// Creation through the library's helper: no block, no object; a host that
// refuses to construct the base, or to initialise the finished object, gets
// its exception back and keeps no block and no object.
TEST_F(ValueTypeConstruction, CreationSurvivesAFailingHost) {
  using Create = QZ_VarParam* (*)();
  const Create creators[] = {
      [] { return static_cast<QZ_VarParam*>(qz::CreateObject<QZ_MOLEFRACTION_WIDE>(true)); },
      [] { return static_cast<QZ_VarParam*>(qz::CreateObject<QZ_FLOW_MASS_VAP_REV>(true)); },
      [] { return static_cast<QZ_VarParam*>(qz::CreateObject<QZ_YESNO>(true)); },
      [] { return static_cast<QZ_VarParam*>(qz::CreateObject<QZ_TIMESCALERPARAMETER>(true)); },
      [] {
        return static_cast<QZ_VarParam*>(
            qz::CreateObject<QZ_INTEGERPARAMETER0_VEXRXNBASECFG>(true));
      },
  };
  for (Create create : creators) {
    zebexp::CallLog::Get().Clear();
    const std::size_t blocks = zebexp::LiveBlocks();
    const std::uint64_t objects = zebexp::LiveObjects();
    const std::uint64_t foreign = zebexp::ForeignFrees();

    zebexp::FailAllocationAt(1);
    const std::uint64_t constructed = zebexp::ConstructionCount();
    EXPECT_EQ(create(), nullptr);
    EXPECT_EQ(zebexp::ConstructionCount(), constructed);  // no constructor ran

    zebexp::FailConstructionAt(1);
    EXPECT_THROW(create(), zebexp::HostFault);

    zebexp::FailInitialisationAt(1);
    EXPECT_THROW(create(), zebexp::HostFault);
    EXPECT_EQ(zebexp::ConstructionCount(), constructed + 2);  // the refused one and this one

    EXPECT_EQ(zebexp::LiveBlocks(), blocks);
    EXPECT_EQ(zebexp::LiveObjects(), objects);
    EXPECT_EQ(zebexp::ForeignFrees(), foreign);
    EXPECT_EQ(Initialisations(), 0u);

    QZ_VarParam* made = create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->RefCount(), 0u);  // no reference added
    EXPECT_EQ(made->SystemAttributeInitialisations(), 1);
    made->AddRef();
    made->Release();  // the deleting destructor gives the block back to the host
    EXPECT_EQ(zebexp::LastFreedBlock(), static_cast<void*>(made));
    EXPECT_EQ(zebexp::LiveBlocks(), blocks);
  }
}

}  // namespace
}  // namespace construction_test
