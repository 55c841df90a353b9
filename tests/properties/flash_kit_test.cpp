// The flash kit and what the three forms build on it: argument passes over
// sets with missing elements, token sequences of the documented worked
// examples, the external-variable form's refusals (an unbound reference,
// a holder array without a component's element), the sums without an
// error path, registration with and without a container, and a pattern
// run that the host's allocator fails at every request.
#include "properties/flash_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "flash_fixture.h"
#include "references/reference_kit.h"
#include "zebexp/alloc.h"
#include "zebexp/assignment_log.h"
#include "zebexp/equations.h"
#include "zebexp/log.h"
#include "zebexp/procedures.h"
#include "zebexp/references.h"
#include "zebexp/render.h"

namespace flash_test {
namespace flash_kit_test {
namespace {

// --- argument passes ---------------------------------------------------------------

// What a call site passed, one text per operation, elements by the name of
// the component they belong to.
class Recorder : public ArgumentSink {
 public:
  explicit Recorder(qz::Array_S<QZ_MOLEFRACTION>& array) : m_array(array) {}
  Lines seen;

  void Argument() override { seen.push_back("array"); }
  void Argument(QZ_VarParam& v) override { seen.push_back("scalar " + NameOf(v)); }
  void Argument(double value) override { seen.push_back("real " + zebexp::RealText(value)); }
  void Argument(QZ_IntegerSetIter& iter) override {
    seen.push_back("index " + std::to_string(iter.v()));
  }
  void Argument(int value) override { seen.push_back("integer " + std::to_string(value)); }
  void Argument(QZ_StringSetIter& iter) override {
    seen.push_back(std::string("text ") + iter.v());
  }
  void Argument(const char* text) override { seen.push_back(std::string("text ") + text); }
  void LastArgument() override { seen.push_back("last"); }
  void SetDimensionSize(int size) override { seen.push_back("size " + std::to_string(size)); }
  void Element(QZ_VarParam& v) override { seen.push_back("element " + NameOf(v)); }

 private:
  std::string NameOf(const QZ_VarParam& v) const {
    for (const char* c : {"A", "B", "C"})
      if (m_array.FindElement(c) == &v) return c;
    return "?";
  }
  qz::Array_S<QZ_MOLEFRACTION>& m_array;
};

// An array over {A, B, C} passed over sets that name members it lacks: only
// the elements it has, in the set's order, their number as the size; each
// pass the same. Scalars, constants and a loop's element in order.
TEST_F(FlashTest, ArgumentsOverASetPassOnlyTheElementsThatExist) {
  QZ_STRINGSET components;
  components.SetMembers(QZ_StrSetValue("A\"B\"C\""));
  qz::Array_S<QZ_MOLEFRACTION> x;
  x.SetDim(components);
  const struct {
    const char* set;
    Lines expected;
  } cases[] = {
      {"C\"Q\"A\"", {"array", "size 2", "element C", "element A"}},
      {"Q\"", {"array", "size 0"}},
      {"", {"array", "size 0"}},
      {"A\"B\"C\"", {"array", "size 3", "element A", "element B", "element C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    const QZ_StrSetValue set(c.set);
    Recorder p(x);
    const auto pass = qz::Args(qz::Over{x, set});
    pass(p);
    pass(p);
    Lines twice = c.expected;
    twice.insert(twice.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(p.seen, twice);
  }

  QZ_StrSetValue loop("B\"");
  QZ_StringSetIter b(loop);
  Recorder p(x);
  qz::Args(*x.FindElement("C"), 0.0, 1, b, qz::Over{x, components.v()})(p);
  EXPECT_EQ(p.seen, (Lines{"scalar C", "real 0.0", "integer 1", "text B", "array", "size 3",
                           "element A", "element B", "element C"}));
}

// --- token sequences ---------------------------------------------------------------

TEST_F(FlashTest, TokenSequencesAreTheDocumentedOnes) {
  Options smoothed;
  smoothed.basis = "SmoothEquation";
  Options procedure;
  procedure.basis = "Procedure";
  Options murphreePolymer;
  murphreePolymer.polymer = "Yes";
  murphreePolymer.efftype = "Murphree";
  EXPECT_EQ(TokensIn<QZ_PROPS_FLASH2>(smoothed, {"A"}, "Equilibrium3"),
            "20 LFACTOR 21 real(0.5) 19 20 LFACTOR LF 35 19 40 20 LFACTOR LF FLASHSMOOTHTOL");
  EXPECT_EQ(TokensIn<QZ_PROPS_FLASH2>(Options{}, {"A"}, "Equilibrium5"), "19 real(-1.0) ZFACTOR");
  EXPECT_EQ(TokensIn<QZ_PROPS_FLASH2>(procedure, {"A"}, "Proc_mole_dens_liq"),
            "20 22 21 real(0.05) RHOML MWL 21 real(0.05) RHOL");
  EXPECT_EQ(TokensIn<QZ_PROPS_FLASH2>(murphreePolymer, {"A", "B"}, "Rig_Equilibrium1b"),
            "20 Y(\"A\") 19 YIN(\"A\") 21 EFF(\"A\") 20 21 K(\"A\") X(\"A\") YIN(\"A\")");
  EXPECT_EQ(TokensIn<QZ_PROPS_FLASH2_ENTR>(Options{}, {"A"}, "Entr_constraint"),
            "20 S 19 21 VF SV 21 LF SL");
  // Over an empty component list: each sum is its operator and the end.
  EXPECT_EQ(TokensIn<QZ_PROPS_FLASH2>(Options{}, {}, "Equilibrium2"),
            "20 19 VFACTOR 44 0 19 LFACTOR 44 0");
  // The external-variable form: the holder's objects where its references
  // reach them, its own elsewhere.
  EXPECT_EQ(TokensIn<QZ_PROPS_FLASH2_EXT>(Options{}, {"A"}, "Comp_constraint"),
            "20 FLASH.Z(\"A\") 19 21 VF Y(\"A\") 21 LF X(\"A\")");
}

// --- refusals of the external-variable form ----------------------------------------------

// Unbound: the flash alone, its references bound to nothing.
TEST_F(FlashTest, AnUnboundReferenceRefusesEveryOperation) {
  zebexp::Simulation simulation;
  QZ_PROPS_FLASH2_EXT flash(true, nullptr);
  qztest::SetComponents(flash.ComponentList, {"A", "B"});
  EXPECT_EQ(simulation.Bind(flash), 11);  // the eleven externals
  flash.SetDims();
  ExpectRefusedWithNothingLeft(Operate(flash));
  EXPECT_TRUE(std::isnan(flash.Sigma127077072()));
  EXPECT_TRUE(std::isnan(flash.Sigma127077584()));
}

// The holder's X and Y lack the element of the flash's third component:
// refused in all three operations alike, the reason logged with the
// reference and the component; once the holder has it, all goes through.
TEST_F(FlashTest, AHolderArrayWithoutAComponentRefusesEveryOperation) {
  const std::vector<const char*> holderList = {"A", "B"};
  Driven<QZ_PROPS_FLASH2_EXT> d({"A", "B", "C"}, &holderList);
  ExpectRefusedWithoutComponentC(d.flash());
  EXPECT_TRUE(std::isnan(d.flash().Sigma127077072()));

  qztest::SetComponents(d.holder().ComponentList, {"A", "B", "C"});
  d.holder().SetDims();
  const Refusals r = Operate(d.flash());
  EXPECT_GE(r.assigned, 0);
  EXPECT_GT(r.assignments, 0u);
  EXPECT_GE(r.setUp, 0);
  EXPECT_GE(r.pattern, 0);
  EXPECT_EQ(r.patternEquations, 2 * 3 + 14);
  for (const char* c : {"A", "B", "C"}) d.holder().Y.FindElement(c)->SetCurrentValue(YWValue(0.25));
  EXPECT_DOUBLE_EQ(d.flash().Sigma127077072(), 0.75);
}

// The two sums of the flash: its own elements, in list order, 0.0 without
// components.
TEST_F(FlashTest, SumsOfThePhaseCompositions) {
  Driven<QZ_PROPS_FLASH2> none({});
  EXPECT_EQ(none.flash().Sigma126621360(), 0.0);
  Driven<QZ_PROPS_FLASH2_ENTR> d({"A", "B"});
  d.flash().X.FindElement("A")->SetCurrentValue(YWValue(0.125));
  d.flash().X.FindElement("B")->SetCurrentValue(YWValue(0.5));
  EXPECT_DOUBLE_EQ(d.flash().Sigma127105648(), 0.625);
}

// --- registration and the common operations --------------------------------------------

// With a container the members register with it, the links through their
// registrar, then (external form) the references; the flash keeps none. A
// model container is the set-up owner of the calls: their groups open on
// it. Assignment to itself keeps everything; a null name derives from
// nothing; each form answers for its own identifier only.
TEST_F(FlashTest, RegistrationOwnerAndCommonOperations) {
  QZ_GENERICMODEL container(true, nullptr);
  {
    QZ_PROPS_FLASH2_EXT flash(true, &container);
    EXPECT_EQ(flash.PropertyCount(), 0);
    ASSERT_EQ(container.PropertyCount(), 43);
    for (int i = 0; i < 8; ++i)
      EXPECT_NE(dynamic_cast<QZ_GlobalBase*>(container.Property(i)), nullptr) << i;
    for (int i = 8; i < 19; ++i) {
      EXPECT_NE(dynamic_cast<QZ_ExternalBase*>(container.Property(i)), nullptr) << i;
      EXPECT_EQ(container.Property(i)->Description(), nullptr) << i;
    }
  }
  QZ_GENERICMODEL owner(true, nullptr);
  {
    zebexp::Simulation simulation;
    QZ_PROPS_FLASH2 flash(true, &owner);
    EXPECT_EQ(simulation.Bind(owner), 0);  // the links are registered with the owner
    flash.SetDims();
    EXPECT_GE(flash.ExecuteAssignments(1, 0), 0);
    QZ_ModelType::m_stLastGroup = 10;
    EXPECT_GE(flash.SetUpEquations(), 0);
    EXPECT_EQ(flash.m_groupBase, 10);
    const zebexp::EquationRecord onOwner(owner);
    ASSERT_GT(onOwner.GroupsOpened(), 0);
    EXPECT_EQ(onOwner.GroupOpened(0), 13);  // the first phase-factor call

    QZ_PROPS_FLASH2& same = flash;
    flash.m_ownPatternCount = 5;
    flash = same;
    EXPECT_EQ(flash.m_groupBase, 10);
    EXPECT_EQ(flash.m_ownPatternCount, 5);
    EXPECT_EQ(flash.m_container, &owner);
    EXPECT_FALSE(flash.ContainerDerivesFrom(nullptr));
    EXPECT_TRUE(flash.ContainerDerivesFrom("model props_flash2\tv10"));
  }
  QZ_PROPS_FLASH2_EXT ext(false, nullptr);
  QZ_PROPS_FLASH2_ENTR entr(false, nullptr);
  EXPECT_TRUE(ext.ContainerDerivesFrom("MODEL PROPS_FLASH2_EXT\tV10"));
  EXPECT_FALSE(ext.ContainerDerivesFrom("Model PROPS_FLASH2\tV10"));
  EXPECT_FALSE(entr.ContainerDerivesFrom("Model PROPS_FLASH2\tV10"));
  EXPECT_EQ(ext.PropertyCount(), 0);  // built without its registration
}

// --- the allocator failing ---------------------------------------------------------------

// A pattern run that the host's allocator fails at its nth request, for
// every n until a run completes, in each of three option sets that between
// them reach every kind of call site: the run ends with std::bad_alloc,
// every call the model holds has its adapter and every procedure equation
// its call, nothing is left behind once the model goes.
template <class Flash>
void SweepAllocationFailures(const std::vector<const char*>& components) {
  zebexp::CallLog::Get().SetEnabled(false);
  Options local;
  local.basis = "SmoothEquation";
  local.propmode = "Local";
  Options procedure;
  procedure.basis = "ProcedurePV";
  procedure.polymer = "Yes";
  for (const Options& options : {Options{}, local, procedure}) {
    SCOPED_TRACE(std::string(options.basis) + ", " + options.propmode + ", " + options.polymer);
    const std::size_t blocks = zebexp::LiveBlocks();
    {
      Driven<Flash> d(components);
      d.Set(options);
      ASSERT_GE(d.Assign(), 0);
      ASSERT_GE(d.flash().SetUpEquations(), 0);
      const int failures = PatternRunsUnderEachAllocationFailure(d.flash());
      EXPECT_GT(failures, 10);
    }
    EXPECT_EQ(zebexp::LiveBlocks(), blocks);
  }
}

TEST_F(FlashTest, APatternRunSurvivesEachAllocationFailure) {
  SweepAllocationFailures<QZ_PROPS_FLASH2>({"A", "B"});
}
// The free-water flash, whose walk also holds the water set and the list
// without it.
TEST_F(FlashTest, AFreeWaterPatternRunSurvivesEachAllocationFailure) {
  SweepAllocationFailures<QZ_PROPS_FLASH2W>({"A", "Water"});
}
// The three-phase flash's key-component calls (the stability check is on
// after the assignments).
TEST_F(FlashTest, AThreePhasePatternRunSurvivesEachAllocationFailure) {
  SweepAllocationFailures<QZ_PROPS_FLASH3>({"A", "B"});
}

}  // namespace
}  // namespace flash_kit_test
}  // namespace flash_test

namespace flash_test {
namespace flash_kit_test {
namespace {

std::vector<std::string> Members(const YWValue& set) {
  std::vector<std::string> out;
  for (int i = 0; i < set.SetSize(); ++i) out.push_back(set.String(i));
  return out;
}

// The water set takes the list's member named by the water component's
// name (case aside), the others keep their order; a list without it, or no
// name, gives an empty water set.
TEST_F(FlashTest, WaterSetAndTheOthers) {
  const QZ_StrSetValue list("BENZENE\"water\"TOLUENE\"");
  const struct {
    const char* water;
    std::vector<std::string> inWater, others;
  } cases[] = {{"WATER", {"water"}, {"BENZENE", "TOLUENE"}},
               {"H2O", {}, {"BENZENE", "water", "TOLUENE"}},
               {nullptr, {}, {"BENZENE", "water", "TOLUENE"}}};
  for (const auto& c : cases) {
    const qz::flash::WaterSets sets(c.water, list);
    EXPECT_EQ(Members(sets.water), c.inWater);
    EXPECT_EQ(Members(sets.others), c.others);
  }
}

// The key-component set leads with "0"; an argument over it passes the
// elements its array has, and counts only those.
TEST_F(FlashTest, KeyComponentSetAndItsArgument) {
  const QZ_StrSetValue keys = qz::flash::KeyComponentSet(QZ_StrSetValue("C\"A\"0\""));
  EXPECT_EQ(Members(keys), (std::vector<std::string>{"0", "C", "A"}));
  QZ_STRINGSET indices;
  indices.SetMembers(QZ_StrSetValue("A\"B\"C\""));
  qz::Array_S<QZ_MOLEFRACTION> keyed;
  keyed.SetDim(indices);
  Recorder p(keyed);
  qz::Args(qz::Over{keyed, keys})(p);
  EXPECT_EQ(p.seen, (Lines{"array", "size 2", "element C", "element A"}));
}

}  // namespace
}  // namespace flash_kit_test
}  // namespace flash_test

namespace flash_test {
namespace flash_kit_test {
namespace {

// A view that lists the statements a walk hands it and reads one option as
// a text of its own: the walk's choices follow what the view reads, not
// the option's value.
class ReadingSink : public qz::EquationSink {
 public:
  ReadingSink(QZ_ModelType& model, int& counter, const QZ_STRINGPARAMETER& option, const char* text)
      : EquationSink(model, 0, counter), m_option(option), m_text(text) {}
  void Equation(const char* name, int, const qz::expr::Expr&) override { names.push_back(name); }
  void CloseBranch() override {}
  void Condition(int, const char*, int, const qz::expr::Expr&) override {}
  void ProcedureCall(const qz::ProcedureRequest& request) override {
    names.push_back(request.Name());
  }
  const char* Read(const QZ_STRINGPARAMETER& option) const override {
    return &option == &m_option ? m_text : EquationSink::Read(option);
  }
  Lines names;

 private:
  const QZ_STRINGPARAMETER& m_option;
  const char* m_text;
};

TEST_F(FlashTest, BranchTestsReadTheirOptionsThroughTheView) {
  Driven<QZ_PROPS_FLASH2> d({"A"});
  ASSERT_GE(d.Assign(), 0);
  ASSERT_STREQ(d.flash().FLASHBASIS.v(), "Equation");
  int counter = 0;
  ReadingSink sink(d.flash(), counter, d.flash().FLASHBASIS, "procedurepv");
  qz::EquationWalk walk(sink);
  d.flash().Equations(walk);
  EXPECT_EQ(sink.names,
            (Lines{"Phase_fractions", "Required_VF", "Equilibrium3", "Equilibrium4", "Equilibrium5",
                   "Enth_constraint", "Proc_flashPV", "Proc_dens_mol_liq", "Proc_kvalues",
                   "Proc_dens_mol_vap", "Proc_mole_dens_liq", "Proc_MW_liq", "Proc_MW_vap"}));
}

}  // namespace
}  // namespace flash_kit_test
}  // namespace flash_test
