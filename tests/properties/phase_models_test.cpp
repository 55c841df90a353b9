// What the single-phase and point models do beyond their texts: the
// holder's liquid refusing a holder that lacks what it reads, the links
// refusing while unbound, the sums of the points, the owner of the set-up
// contributions and the derived vapour entropy form's identity, and a
// pattern run of each family surviving every allocation failure.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "flash_fixture.h"
#include "zebexp/alloc.h"
#include "zebexp/assignment_log.h"
#include "zebexp/log.h"

namespace flash_test {
namespace phase_models_test {
namespace {

// The holder's liquid alone has no holder: its references are unbound.
// Inside a holder whose X lacks its third component it refuses alike and
// says which; with the component there it assigns and registers.
TEST_F(FlashTest, HoldersLiquidRefusesWhatItCannotReach) {
  {
    zebexp::Simulation simulation;
    QZ_PROPS_LIQUID_EXT alone(true, nullptr);
    qztest::SetComponents(alone.ComponentList, {"A", "B"});
    EXPECT_EQ(simulation.Bind(alone), 3);  // P, T, X
    alone.SetDims();
    ExpectRefusedWithNothingLeft(Operate(alone));
  }
  const std::vector<const char*> holderList = {"A", "B"};
  Driven<QZ_PROPS_LIQUID_EXT> d({"A", "B", "C"}, &holderList);
  ExpectRefusedWithoutComponentC(d.flash());

  qztest::SetComponents(d.holder().ComponentList, {"A", "B", "C"});
  d.holder().SetDims();
  const Refusals r = Operate(d.flash());
  EXPECT_GE(r.assigned, 0);
  EXPECT_GT(r.assignments, 0u);
  EXPECT_GE(r.setUp, 0);
  EXPECT_EQ(r.patternEquations, 4);
}

// Links that no simulation bound: every operation refuses, nothing done.
TEST_F(FlashTest, UnboundLinksRefuse) {
  QZ_PROPS_VAPOR vapour(true, nullptr);
  qztest::SetComponents(vapour.ComponentList, {"A"});
  vapour.SetDims();
  ExpectRefusedWithNothingLeft(Operate(vapour));
}

// The tokens of the equation `name` of a model over `components` with the
// options given (name, text).
template <class Model>
std::string TokensOf(std::vector<const char*> components,
                     std::vector<std::pair<const char*, const char*>> options, const char* name) {
  Driven<Model> d(components);
  EXPECT_GE(d.Assign(), 0);
  for (const auto& [option, text] : options) EXPECT_TRUE(d.Option(option, text)) << option;
  EXPECT_EQ(Registrations(d.flash(), d.top()).back().rfind("views differ", 0), std::string::npos);
  return Tokens(d.flash(), d.top(), name);
}

TEST_F(FlashTest, TokenSequencesOfThePhaseModels) {
  // The liquids' density relation, unscaled, in both modes and on a holder.
  EXPECT_EQ(TokensOf<QZ_PROPS_LIQUID>({"A"}, {}, "Rig_dens_mass_liq"), "20 22 RHOM MW RHO");
  EXPECT_EQ(TokensOf<QZ_PROPS_LIQ_ENTR>({"A"}, {{"PROPMODE", "Local"}}, "Loc_dens_mol_liq"),
            "20 22 RHOM MW RHO");
  EXPECT_EQ(TokensOf<QZ_PROPS_LIQUID_EXT>({"A"}, {}, "Rig_dens_mass_liq"),
            "20 22 FLASH.RHOM FLASH.MW FLASH.RHO");
  // The mixing rule of two and of three phases.
  EXPECT_EQ(TokensOf<QZ_PROPS_ENTR>({"A"}, {{"VALIDPHASES", "Vapor-Liquid"}}, "Molar_Entropy"),
            "20 S 19 21 VF SV 21 LF SL");
  EXPECT_EQ(
      TokensOf<QZ_PROPS_ENTR>({"A"}, {{"VALIDPHASES", "vapor-liquid-liquid"}}, "Molar_Entropy"),
      "20 S 19 19 21 VF SV 21 LF1 SL1 21 LF2 SL2");
  // The points: equilibrium, the sum of the computed phase (empty without
  // components), the scaled density relation.
  EXPECT_EQ(TokensOf<QZ_PROPS_BUB2>({"A"}, {}, "Equilibrium1"), "20 Y(\"A\") 21 K(\"A\") X(\"A\")");
  EXPECT_EQ(TokensOf<QZ_PROPS_BUB2>({"A", "B"}, {}, "Equilibrium2"),
            "19 real(-1.0) 44 Y(\"A\") Y(\"B\") 0");
  EXPECT_EQ(TokensOf<QZ_PROPS_DEW2>({"A", "B"}, {}, "Equilibrium2"),
            "19 real(-1.0) 44 X(\"A\") X(\"B\") 0");
  EXPECT_EQ(TokensOf<QZ_PROPS_BUB2>({}, {}, "Equilibrium2"), "19 real(-1.0) 44 0");
  EXPECT_EQ(TokensOf<QZ_PROPS_DEW2>({}, {}, "Equilibrium2"), "19 real(-1.0) 44 0");
  EXPECT_EQ(TokensOf<QZ_PROPS_BUB2>({"A"}, {}, "Rig_mole_dens_liq"),
            "20 22 21 real(0.05) RHOML MWL 21 real(0.05) RHOL");
}

// The sums of the bubble and dew points: the computed phase's elements, in
// list order, 0.0 without components.
TEST_F(FlashTest, SumsOfThePoints) {
  Driven<QZ_PROPS_BUB2> none({});
  EXPECT_EQ(none.flash().Sigma128192992(), 0.0);
  Driven<QZ_PROPS_BUB2> bubble({"A", "B"});
  Driven<QZ_PROPS_DEW2> dew({"A", "B"});
  for (const char* c : {"A", "B"}) {
    bubble.flash().Y.FindElement(c)->SetCurrentValue(YWValue(0.25));
    bubble.flash().X.FindElement(c)->SetCurrentValue(YWValue(4.0));
    dew.flash().X.FindElement(c)->SetCurrentValue(YWValue(0.375));
    dew.flash().Y.FindElement(c)->SetCurrentValue(YWValue(4.0));
  }
  EXPECT_DOUBLE_EQ(bubble.flash().Sigma128192992(), 0.5);
  EXPECT_DOUBLE_EQ(dew.flash().Sigma128200640(), 0.75);
}

// A model container owns the registrations and the set-up contributions;
// the entropy form keeps the vapour's identity as a base and its own group
// base after the vapour's groups.
TEST_F(FlashTest, OwnerAndTheDerivedVapourForm) {
  QZ_GENERICMODEL owner(true, nullptr);
  {
    zebexp::Simulation simulation;
    QZ_PROPS_VAP_ENTR vapour(true, &owner);
    EXPECT_EQ(vapour.PropertyCount(), 0);
    EXPECT_EQ(owner.PropertyCount(), 20);
    EXPECT_EQ(simulation.Bind(owner), 0);
    vapour.SetDims();
    EXPECT_GE(vapour.ExecuteAssignments(1, 0), 0);
    QZ_ModelType::m_stLastGroup = 10;
    EXPECT_GE(vapour.SetUpEquations(), 0);
    EXPECT_EQ(vapour.QZ_PROPS_VAPOR::m_groupBase, 10);
    EXPECT_EQ(vapour.m_groupBase, 12);
    const zebexp::EquationRecord onOwner(owner);
    ASSERT_EQ(onOwner.GroupsOpened(), 4);  // two vapour calls, the weight, the entropy
    EXPECT_EQ(onOwner.GroupOpened(0), 11);
    EXPECT_EQ(onOwner.GroupOpened(2), 12);
    EXPECT_EQ(onOwner.GroupOpened(3), 13);
  }
  QZ_PROPS_VAP_ENTR entr(false, nullptr);
  EXPECT_TRUE(entr.ContainerDerivesFrom("model props_vap_entr\tv10"));
  EXPECT_TRUE(entr.ContainerDerivesFrom("Model PROPS_VAPOR\tV10"));
  EXPECT_FALSE(entr.ContainerDerivesFrom(nullptr));
  QZ_PROPS_VAPOR vapour(false, nullptr);
  EXPECT_FALSE(vapour.ContainerDerivesFrom("Model PROPS_VAP_ENTR\tV10"));
}

// The vapour's assignments carry the host's first argument as they get it:
// the entropy form passes it on less 1 and assigns nothing of its own.
TEST_F(FlashTest, TheVapourEntropyFormRunsTheVapoursAssignmentsWithALessOne) {
  Driven<QZ_PROPS_VAPOR> vapour({"A"});
  Driven<QZ_PROPS_VAP_ENTR> entropy({"A"});
  for (auto [model, a] : {std::pair<QZ_ModelType*, int>{&vapour.flash(), 5},
                          std::pair<QZ_ModelType*, int>{&entropy.flash(), 4}}) {
    zebexp::AssignmentLog::Get().Clear();
    EXPECT_GE(model->ExecuteAssignments(5, 7), 0);
    const auto& records = zebexp::AssignmentLog::Get().Records();
    ASSERT_EQ(records.size(), 13u);  // 1 to 13, one component, no polymer
    for (const auto& r : records) {
      EXPECT_EQ(r.a, a) << r.k;
      EXPECT_EQ(r.b, 7) << r.k;
    }
  }
}

// A pattern run under each allocation failure (flash_fixture.h), then
// nothing left once the model goes.
template <class Model>
void SweepAllocationFailures(const char* propmode, const char* validphases = nullptr) {
  SCOPED_TRACE(std::string(typeid(Model).name()) + " " + propmode);
  const std::size_t blocks = zebexp::LiveBlocks();
  {
    Driven<Model> d({"A", "B"});
    ASSERT_GE(d.Assign(), 0);
    ASSERT_TRUE(d.Option("PROPMODE", propmode));
    if (validphases != nullptr) {
      ASSERT_TRUE(d.Option("VALIDPHASES", validphases));
    }
    ASSERT_GE(d.flash().SetUpEquations(), 0);
    const int failures = PatternRunsUnderEachAllocationFailure(d.flash());
    EXPECT_GT(failures, 2);
  }
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);
}

TEST_F(FlashTest, EachFamilysPatternRunSurvivesEachAllocationFailure) {
  zebexp::CallLog::Get().SetEnabled(false);
  SweepAllocationFailures<QZ_PROPS_VAP_ENTR>("Local");
  SweepAllocationFailures<QZ_PROPS_LIQ_ENTR>("Local");
  SweepAllocationFailures<QZ_PROPS_SOLID>("Rigorous");
  SweepAllocationFailures<QZ_PROPS_ENTR>("Local", "Vapor-Liquid");
  SweepAllocationFailures<QZ_PROPS_BUB2>("Rigorous");
}

}  // namespace
}  // namespace phase_models_test
}  // namespace flash_test
