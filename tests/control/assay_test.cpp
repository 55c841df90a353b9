// The assay and blend blocks in the test holder (tools/holder), which has
// the composition and flow bases and the component molar weights and
// volumes they read: members and assignments against the texts written by
// hand (tests/data/expected/control_assay/), their equations' tokens, both
// views over the bases and component counts, the refusals of an incomplete
// holder, and the fractions they compute, solved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "common/expected_texts.h"
#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/token_listing.h"
#include "control/control_types.h"
#include "holder/externals_holder.h"
#include "zebexp/alloc.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"

namespace assay_test {
namespace {

using qztest::Lines;
using Names = std::vector<const char*>;

class AssayTest : public qztest::HostBalancedTest {};

void SetList(QZ_COMPONENTLISTNAME& list, const Names& names) {
  list.SetComponents(names.data(), static_cast<int>(names.size()));
}

// A block held in the test holder: the holder's components and the
// block's own (the same unless given), bound and dimensioned, the bases
// given as the holder's values.
template <class Block>
struct Held {
  zebexp::Simulation simulation;  // outlives the holder, as the host's does
  qzhold::ExternalsHolder<Block> holder;

  explicit Held(const Names& components, const Names* own = nullptr, const char* flowBasis = "Mole",
                const char* compBasis = "Mole-Frac") {
    SetList(holder.ComponentList, components);
    SetList(holder.FLASH.ComponentList, own != nullptr ? *own : components);
    holder.FLOWBASIS.SetCurrentValue(YWValue(flowBasis));
    holder.COMPBASIS.SetCurrentValue(YWValue(compBasis));
    simulation.Bind(holder);
    holder.SetDims();
    holder.FLASH.SetDims();
  }
  Block& block() { return holder.FLASH; }

  long Assign() {
    zebexp::AssignmentLog::Get().Clear();
    return block().ExecuteAssignments(1, 0);
  }
};

// --- members and assignments, as written by hand ------------------------------------------

class AssayTexts : public AssayTest, public ::testing::WithParamInterface<qztest::ExpectedCase> {};

template <class Block>
void Check(const qztest::ExpectedCase& c) {
  std::vector<std::string> names;
  for (const std::string& line : c.given) {
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    ASSERT_EQ(keyword, "components") << c.where;
    for (std::string name; words >> name;) names.push_back(name);
  }
  Names components;
  for (const std::string& name : names) components.push_back(name.c_str());
  Held<Block> h(components);
  EXPECT_EQ(h.Assign(), 0);
  if (!c.members.empty()) {
    EXPECT_EQ(qztest::Members(h.block()), c.members) << c.where;
  }
  if (!c.assignments.empty()) {
    EXPECT_EQ(qztest::Assigned(h.holder), c.assignments) << c.where;
  }
}

TEST_P(AssayTexts, AsWrittenByHand) {
  const qztest::ExpectedCase& c = GetParam();
  for (const std::string& error : c.errors) ADD_FAILURE() << error;
  if (c.type == "ASSAY")
    Check<QZ_ASSAY>(c);
  else if (c.type == "BLEND")
    Check<QZ_BLEND>(c);
  else
    ADD_FAILURE() << c.where << ": no such type " << c.type;
}

INSTANTIATE_TEST_SUITE_P(Data, AssayTexts,
                         ::testing::ValuesIn(qztest::ReadExpectedCases(QZ_TEST_DATA_DIR
                                                                       "/expected/control_assay")),
                         [](const ::testing::TestParamInfo<qztest::ExpectedCase>& info) {
                           return qztest::CaseName(info.param);
                         });

TEST_F(AssayTest, EachTypeKeepsItsOwnIdentifier) {
  EXPECT_STREQ(QZ_ASSAY::QZ_ContainerId(), "Model ASSAY\tV10");
  EXPECT_STREQ(QZ_BLEND::QZ_ContainerId(), "Model BLEND\tV10");
  QZ_ASSAY assay(true, nullptr);
  QZ_BLEND blend(true, nullptr);
  EXPECT_TRUE(assay.ContainerDerivesFrom("model assay\tv10"));
  EXPECT_FALSE(assay.ContainerDerivesFrom("Model BLEND\tV10"));
  EXPECT_TRUE(blend.ContainerDerivesFrom("MODEL BLEND\tV10"));
  EXPECT_FALSE(blend.ContainerDerivesFrom("Model ASSAY\tV10"));
}

// --- equations ---------------------------------------------------------------------------

// The two families' tokens for two components: the product inside the
// first sum is MWC(j) * ZN(j) but ZN(j) * VLSTDC(j).
TEST_F(AssayTest, TokensOfTwoComponents) {
  Held<QZ_ASSAY> h({"A", "B"}, nullptr, "StdVol");
  ASSERT_EQ(h.Assign(), 0);
  ASSERT_TRUE(zebexp::CheckConsistency(h.block(), 0).ok());
  const std::vector<std::string> expected = {
      "QZ_Eqn1 1 [20] [21] ZMN(A) [44] [21] MWC(A) ZN(A) [21] MWC(B) ZN(B) [0] "
      "[21] [21] [44] ZN(A) ZN(B) [0] ZN(A) MWC(A)",
      "QZ_Eqn1 1 [20] [21] ZMN(B) [44] [21] MWC(A) ZN(A) [21] MWC(B) ZN(B) [0] "
      "[21] [21] [44] ZN(A) ZN(B) [0] ZN(B) MWC(B)",
      "QZ_Eqn2 2 [20] [21] ZVLSTDN(A) [44] [21] ZN(A) VLSTDC(A) [21] ZN(B) VLSTDC(B) [0] "
      "[21] [21] [44] ZN(A) ZN(B) [0] ZN(A) VLSTDC(A)",
      "QZ_Eqn2 2 [20] [21] ZVLSTDN(B) [44] [21] ZN(A) VLSTDC(A) [21] ZN(B) VLSTDC(B) [0] "
      "[21] [21] [44] ZN(A) ZN(B) [0] ZN(B) VLSTDC(B)",
  };
  EXPECT_EQ(qztest::ListingDiff(expected, h.block(), h.block().m_groupBase), "");
}

// Over the flow basis x the composition basis x 0, 2 or 3 components,
// both views agree and the block registers n equations, or 2n on a
// standard liquid volume basis; an assay and a blend register the same.
template <class Block>
std::vector<std::string> Registered(const Names& components, const char* flow, const char* comp,
                                    int& own) {
  Held<Block> h(components, nullptr, flow, comp);
  EXPECT_EQ(h.Assign(), 0);
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(h.block(), 0);
  EXPECT_TRUE(report.ok()) << report.Text();
  own = h.block().m_ownEquationCount;
  std::vector<std::string> lines;
  for (const auto& e : qztest::RegisteredEquations(h.block(), h.block().m_groupBase))
    lines.push_back(qztest::ListingText(e));
  return lines;
}

TEST_F(AssayTest, BothViewsAgreeOverTheBases) {
  const char* const bases[] = {"StdVol",      "stdvol",    "StdVol-Flow",
                               "stdvol-frac", "Mole-Frac", "Unknown"};
  const Names lists[] = {{}, {"A", "B"}, {"A", "B", "C"}};
  for (const char* flow : bases)
    for (const char* comp : bases)
      for (const Names& components : lists) {
        SCOPED_TRACE(std::string(flow) + " / " + comp + " / " + std::to_string(components.size()));
        int assayOwn = -1, blendOwn = -1;
        const auto assay = Registered<QZ_ASSAY>(components, flow, comp, assayOwn);
        const auto blend = Registered<QZ_BLEND>(components, flow, comp, blendOwn);
        const bool stdVol = std::string(flow) == "StdVol" || std::string(flow) == "stdvol" ||
                            std::string(comp) == "StdVol-Flow" ||
                            std::string(comp) == "stdvol-frac";
        const int n = static_cast<int>(components.size());
        EXPECT_EQ(assayOwn, stdVol ? 2 * n : n);
        EXPECT_EQ(blendOwn, assayOwn);
        EXPECT_EQ(assay, blend);
      }
}

// --- refusals ------------------------------------------------------------------------------

struct Refusal {
  long assigned;
  std::size_t assignments;
  int setUp;
  int pattern;
  int equations;
};

Refusal Operate(QZ_ModelType& model) {
  Refusal r{};
  zebexp::AssignmentLog::Get().Clear();
  r.assigned = model.ExecuteAssignments(1, 0);
  r.assignments = zebexp::AssignmentLog::Get().Records().size();
  QZ_ModelType::m_stLastGroup = 0;
  r.setUp = model.SetUpEquations();
  int* none = nullptr;
  r.pattern = model.JacPattern(none, none, nullptr);
  r.equations = zebexp::EquationRecord(model).EquationCount();
  return r;
}

void ExpectRefused(const Refusal& r) {
  EXPECT_EQ(r.assigned, qz::kUnboundReference);
  EXPECT_EQ(r.assignments, 0u);
  EXPECT_EQ(r.setUp, qz::kUnboundReference);
  EXPECT_EQ(r.pattern, qz::kUnboundReference);
  EXPECT_EQ(r.equations, 0);
}

// Alone, no reference is bound; in a holder whose arrays lack a component
// of the block's own list, the block refuses and says which.
TEST_F(AssayTest, RefusesWhatItCannotRead) {
  {
    zebexp::Simulation simulation;
    QZ_BLEND alone(true, nullptr);
    simulation.Bind(alone);
    SetList(alone.ComponentList, {"A"});
    alone.SetDims();
    ExpectRefused(Operate(alone));
  }
  const Names own = {"A", "C"};
  Held<QZ_ASSAY> h({"A", "B"}, &own);
  const std::size_t from = qztest::Mark();
  ExpectRefused(Operate(h.block()));
  Lines messages;
  const auto& calls = zebexp::CallLog::Get().Calls();
  for (std::size_t i = from; i < calls.size(); ++i)
    if (calls[i].op == "Message") messages.push_back(calls[i].text);
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages[0].find("MWC"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("C"), std::string::npos) << messages[0];
}

// Each equation operation of a held block under the 1st, 2nd, ...
// allocation failing: an exception for the host or a result, never a
// crash, and afterwards both views agree again.
TEST_F(AssayTest, EquationsSurviveEachAllocationFailure) {
  Held<QZ_BLEND> h({"A", "B"}, nullptr, "StdVol");
  ASSERT_EQ(h.Assign(), 0);
  for (int operation = 0; operation < 2; ++operation) {
    for (std::uint64_t n = 1;; ++n) {
      SCOPED_TRACE(std::to_string(operation) + " at " + std::to_string(n));
      const std::uint64_t before = zebexp::AllocationRequests();
      zebexp::FailAllocationAt(n);
      try {
        QZ_ModelType::m_stLastGroup = 0;
        int* none = nullptr;
        if (operation == 0)
          h.block().SetUpEquations();
        else
          h.block().JacPattern(none, none, nullptr);
      } catch (const std::bad_alloc&) {
      }
      zebexp::FailAllocationAt(0);
      if (zebexp::AllocationRequests() - before < n) break;
    }
  }
  EXPECT_TRUE(zebexp::CheckConsistency(h.block(), 0).ok());
}

// --- the fractions, solved -------------------------------------------------------------------

// Benzene and toluene in the holder with their molar weights and standard
// liquid molar volumes fixed, ZN 0.2 and 0.2 given: the fractions keep the
// given total 0.4, ZMN(i) = 0.4 * 0.2 * M_i / (0.2 * 78.114 + 0.2 * 92.141)
// and ZVLSTDN(i) by the same rule on the volumes (0.0887 and 0.1063:
// 0.4 * 0.2 * V_i / (0.2 * 0.0887 + 0.2 * 0.1063)).
// A model's component list, for the problem's settings by path.
QZ_COMPONENTLISTNAME* ListOf(QZ_ModelType& object) {
  auto* model = dynamic_cast<QZ_GENERICMODEL*>(&object);
  return model != nullptr ? &model->ComponentList : nullptr;
}

template <class Block>
struct Solved {
  zebexp::Problem problem;
  zebexp::SolveReport report;

  Solved(const char* flow, bool given) : problem(nullptr, &ListOf) {
    EXPECT_TRUE(problem.Add("H", new qzhold::ExternalsHolder<Block>));
    std::string why;
    EXPECT_TRUE(problem.SetComponents("H", {"BENZENE", "TOLUENE"}, &why)) << why;
    EXPECT_TRUE(problem.Set("H.FLOWBASIS", flow, &why)) << why;
    EXPECT_TRUE(problem.Set("H.COMPBASIS", "Mole-Frac", &why)) << why;
    EXPECT_TRUE(problem.Build(&why)) << why;
    const std::pair<const char*, double> fixed[] = {{"H.MWC(\"BENZENE\")", 78.114},
                                                    {"H.MWC(\"TOLUENE\")", 92.141},
                                                    {"H.VLSTDC(\"BENZENE\")", 0.0887},
                                                    {"H.VLSTDC(\"TOLUENE\")", 0.1063}};
    for (const auto& [path, value] : fixed) EXPECT_TRUE(problem.Fix(path, value, &why)) << why;
    if (given) {
      EXPECT_TRUE(problem.Fix("H.FLASH.ZN(\"BENZENE\")", 0.2, &why)) << why;
      EXPECT_TRUE(problem.Fix("H.FLASH.ZN(\"TOLUENE\")", 0.2, &why)) << why;
    }
    report = zebexp::Solve(problem);
  }

  double Value(const char* path) const {
    const auto* v = dynamic_cast<const QZ_VarParam*>(problem.Find(path));
    return v != nullptr ? v->CurrentValue().Real() : NAN;
  }
};

template <class Block>
void ExpectTheFractions() {
  const double mass = 0.2 * 78.114 + 0.2 * 92.141;
  const double volume = 0.2 * 0.0887 + 0.2 * 0.1063;
  Solved<Block> s("StdVol", true);
  ASSERT_TRUE(s.report.converged) << s.report.Text();
  EXPECT_NEAR(s.Value("H.FLASH.ZMN(\"BENZENE\")"), 0.4 * 0.2 * 78.114 / mass, 1e-9);
  EXPECT_NEAR(s.Value("H.FLASH.ZMN(\"TOLUENE\")"), 0.4 * 0.2 * 92.141 / mass, 1e-9);
  EXPECT_NEAR(s.Value("H.FLASH.ZMN(\"BENZENE\")"), 0.183523, 1e-6);
  EXPECT_NEAR(s.Value("H.FLASH.ZMN(\"TOLUENE\")"), 0.216477, 1e-6);
  EXPECT_NEAR(s.Value("H.FLASH.ZVLSTDN(\"BENZENE\")"), 0.4 * 0.2 * 0.0887 / volume, 1e-9);
  EXPECT_NEAR(s.Value("H.FLASH.ZVLSTDN(\"TOLUENE\")"), 0.4 * 0.2 * 0.1063 / volume, 1e-9);
}

TEST_F(AssayTest, ComputesTheFractionsOfTheGivenTotal) {
  ExpectTheFractions<QZ_ASSAY>();
  ExpectTheFractions<QZ_BLEND>();
}

// With the default ZN of 0 every "QZ_Eqn1" reads ZMN(i) * 0 = 0: the
// solution fails, naming the equations that leave ZMN undetermined.
TEST_F(AssayTest, TheDefaultCompositionDeterminesNothing) {
  Solved<QZ_ASSAY> s("Mole", false);
  EXPECT_FALSE(s.report.converged);
  EXPECT_NE(s.report.message.find("singular"), std::string::npos) << s.report.Text();
  EXPECT_NE(s.report.message.find("H.FLASH.QZ_Eqn1"), std::string::npos) << s.report.Text();
}

}  // namespace
}  // namespace assay_test
