// The compiled system a problem keeps from one solution to the next: reused
// at new fixed values with the answers and the exact residuals and
// derivatives of a fresh one; compiled anew when a run-time block starts on
// its other branch, when a specification changes the unknowns, or when a
// model registers its equations again. And the problem's build: the views
// checked in full only when asked, references bound once, and again for
// objects a holder adds.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bubble_models.h"
#include "catalog/container_types.h"
#include "common/host_balance.h"
#include "frame/container_ops.h"
#include "quorlith/generic.h"
#include "zebexp/evaluate.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

extern "C" QZ_ModelType* WORKSTREAMFactory();
extern "C" QZ_ModelType* MATERIALSTREAMFactory();

namespace compiled_system_test {

using namespace qz::expr;

// X follows the fixed K; Y takes twice X (and X's rate, 0 in a steady
// state) while X is positive, else Z + 1 (the branches use different
// unknowns); Z is 3.
#define QZ_BODY_CSBLOCK(ROW)            \
  ROW(MEMBER, K, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, X, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, Y, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, Z, QZ_NOTYPE, 0, nullptr) \
  ROW(ASSIGNMENTS)                      \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, CSBLOCK, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, CSBLOCK, QZ_GENERICMODEL)

void QZ_CSBLOCK::Assignments(qz::AssignmentRun& run) {
  run.Assign(1, K, 5.0);
  run.Assign(2, K.SPEC(), QZ_SPEC_FIXED);
}

void QZ_CSBLOCK::Equations(qz::EquationWalk& eq) {
  eq.Equation(1, 1, Equals(X, K));
  eq.If(
      2, Gt(X, 0.0), [&] { eq.Equation(3, 2, Equals(Y, 2.0 * X + X.DERIVATIVE())); },
      [&] { eq.Equation(4, 2, Equals(Y, Z + 1.0)); });
  eq.Equation(5, 3, Equals(Z, 3.0));
}

// A part reading its holder's temperature through an external reference;
// the holder makes one part per component in its assignments.
#define QZ_BODY_CSPART(ROW)             \
  ROW(EXTERNALS, (T, QZ_TEMPERATURE))   \
  ROW(MEMBER, Z, QZ_NOTYPE, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, CSPART, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, CSPART, QZ_GENERICMODEL)
void QZ_CSPART::Equations(qz::EquationWalk& eq) {
  eq.Equation(1, 1, Equals(Z, *m_externals.T * 3.0));
}

#define QZ_BODY_CSHOLD(ROW)                              \
  ROW(MEMBER, T, QZ_TEMPERATURE, 0, nullptr)             \
  ROW(MEMBER, PARTS, qz::Array_S<QZ_CSPART>, 0, nullptr) \
  ROW(DIMENSIONS)                                        \
  ROW(ASSIGNMENTS)                                       \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, CSHOLD, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, CSHOLD, QZ_GENERICMODEL)
void QZ_CSHOLD::Dimensions() { PARTS.SetDim(ComponentList.Components()); }
void QZ_CSHOLD::Assignments(qz::AssignmentRun&) {
  const char* names[] = {"WATER", "METHANOL"};
  ComponentList.SetComponents(names, 2);
}
void QZ_CSHOLD::Equations(qz::EquationWalk& eq) { eq.Equation(1, 1, Equals(T, 40.0)); }

// Both views written by hand; with `otherVariable` set-up declares B where
// the pattern's equation reads A (the counts agree), with `extraCount` it
// counts one equation more.
class HandViews : public QZ_GENERICMODEL {
 public:
  HandViews(bool otherVariable, bool extraCount)
      : m_otherVariable(otherVariable), m_extraCount(extraCount) {
    A.AddProperty(this, "A", nullptr, 0, false);
    B.AddProperty(this, "B", nullptr, 0, false);
  }
  int SetUpEquations() override {
    QZ_GENERICMODEL::SetUpEquations();
    m_group = m_stLastGroup + 1;
    SetGroupLimits(m_group);
    AddNonZero(m_otherVariable ? B : A);
    AddNonZero(B);
    return SetLocalEqnCount(m_extraCount ? 2 : 1);
  }
  int JacPattern(int*& rows, int*& cols, QZ_EquationType** equations) override {
    ResetExpressions();
    int counter = QZ_GENERICMODEL::JacPattern(rows, cols, equations);
    AddEquation("QZ_Eqn1", counter, m_group);  // A = B
    AddOp(OpSubtract, counter - 1);
    AddTerm(A, rows, cols, counter - 1);
    AddTerm(B, rows, cols, counter - 1);
    return counter;
  }
  QZ_REALVARIABLE A;
  QZ_REALVARIABLE B;

 private:
  bool m_otherVariable;
  bool m_extraCount;
  int m_group = 0;
};

namespace {

QZ_VarParam* GenericFlag(QZ_PortType& port) {
  auto* generic = dynamic_cast<QZ_GENERICPORT*>(&port);
  return generic != nullptr ? &generic->IsConnected : nullptr;
}

QZ_COMPONENTLISTNAME* ComponentListOf(QZ_ModelType& object) {
  if (auto* port = dynamic_cast<QZ_GENERICPORT*>(&object)) return &port->ComponentList;
  if (auto* model = dynamic_cast<QZ_GENERICMODEL*>(&object)) return &model->ComponentList;
  return nullptr;
}

class CompiledSystem : public qztest::HostBalancedTest {
 protected:
  void SetUp() override {
    HostBalancedTest::SetUp();
    zebexp::SetSimulationTime(0.0);
  }

  static double Value(const zebexp::Problem& p, const char* path) {
    const auto* v = dynamic_cast<const QZ_Variable*>(p.Find(path));
    EXPECT_NE(v, nullptr) << path;
    return v != nullptr ? v->v() : std::nan("");
  }

  // A problem of the given instances, connected in a row output to input
  // when `in` and `out` name their ports.
  static void Chain(zebexp::Problem& problem, const std::vector<QZ_ModelType*>& instances,
                    const char* in = nullptr, const char* out = nullptr) {
    for (std::size_t i = 0; i < instances.size(); ++i)
      ASSERT_TRUE(problem.Add(("S" + std::to_string(i + 1)).c_str(), instances[i]));
    for (std::size_t i = 1; in != nullptr && i < instances.size(); ++i)
      ASSERT_TRUE(problem.Connect(("S" + std::to_string(i) + "." + out).c_str(),
                                  ("S" + std::to_string(i + 1) + "." + in).c_str()));
    std::string why;
    ASSERT_TRUE(problem.Build(&why)) << why;
  }
};

// An equimolar benzene and toluene liquid at its bubble point through the
// K-value routine (bubble_models.h).
QZ_ModelType* Bubble() {
  auto* model = new QZ_BUBBLEK;
  const char* names[] = {"BENZENE", "TOLUENE"};
  model->ComponentList.SetComponents(names, 2);
  return model;
}

// Tokens a model adds to its equations after the build, which keeps each
// equation's tokens in exactly their room, go after that equation's own and
// leave every other equation's as they were.
TEST_F(CompiledSystem, TokensAddedAfterTheBuildLeaveTheOtherEquationsAlone) {
  zebexp::Problem problem(GenericFlag);
  Chain(problem, {Bubble()});
  auto* model = dynamic_cast<QZ_ModelTypeEx*>(problem.FindInstance("S1"));
  ASSERT_NE(model, nullptr);
  const zebexp::EquationRecord record(*model);
  const int count = record.EquationCount();
  ASSERT_GE(count, 2);
  auto tokens = [&](int e) {
    std::vector<std::pair<int, int>> kinds;  // kind and code of each token
    for (int t = 0; t < record.Equation(e)->TokenCount(); ++t)
      kinds.emplace_back(record.Equation(e)->TokenAt(t).kind, record.Equation(e)->TokenAt(t).code);
    return kinds;
  };
  std::vector<std::vector<std::pair<int, int>>> before;
  for (int e = 0; e < count; ++e) before.push_back(tokens(e));
  // More than any room a power of two above the first equation's tokens
  // would give, to the first equation, then the last, then the first again.
  for (const int e : {0, count - 1, 0})
    for (int k = 0; k < 20; ++k) {
      model->AddTerm(1000 * e + k, record.Equation(e)->Index());
      before[static_cast<std::size_t>(e)].emplace_back(zebexp::Token::kInteger, 1000 * e + k);
    }
  for (int e = 0; e < count; ++e) EXPECT_EQ(tokens(e), before[static_cast<std::size_t>(e)]) << e;
}

// A second solution at a new fixed value takes the kept system and reaches
// what a fresh problem reaches; at one point both give the same residuals
// and derivatives to the last bit.
TEST_F(CompiledSystem, AKeptSystemAtNewFixedValuesAnswersAsAFreshOne) {
  struct Case {
    const char* what;
    std::function<void(zebexp::Problem&)> build;
    const char* fixed;
    double first, second;
    std::vector<const char*> answers;
  };
  const Case cases[] = {
      {"three work streams",
       [](zebexp::Problem& p) {
         Chain(p, {WORKSTREAMFactory(), WORKSTREAMFactory(), WORKSTREAMFactory()}, "IN_WS",
               "OUT_WS");
       },
       "S1.W",
       250.0,
       310.0,
       {"S3.OUT_WS.W", "S2.W", "S3.SPEED"}},
      {"a bubble point through a procedure call",
       [](zebexp::Problem& p) { Chain(p, {Bubble()}); },
       "S1.P",
       1.01325,
       2.0,
       {"S1.T", "S1.K(\"BENZENE\")", "S1.K(\"TOLUENE\")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zebexp::Problem kept(GenericFlag), fresh(GenericFlag);
    c.build(kept);
    c.build(fresh);
    ASSERT_TRUE(kept.Fix(c.fixed, c.first));
    const zebexp::SolveReport first = zebexp::Solve(kept);
    ASSERT_TRUE(first.converged) << first.Text();
    EXPECT_TRUE(first.compiled);

    ASSERT_TRUE(kept.Fix(c.fixed, c.second));
    ASSERT_TRUE(fresh.Fix(c.fixed, c.second));
    const zebexp::SolveReport again = zebexp::Solve(kept);
    const zebexp::SolveReport anew = zebexp::Solve(fresh);
    ASSERT_TRUE(again.converged) << again.Text();
    ASSERT_TRUE(anew.converged) << anew.Text();
    EXPECT_FALSE(again.compiled);
    EXPECT_TRUE(anew.compiled);
    EXPECT_EQ(again.structure.Text(), anew.structure.Text());
    for (const char* path : c.answers) {
      const double expected = Value(fresh, path);
      EXPECT_NEAR(Value(kept, path), expected, 1e-9 * std::max(1.0, std::fabs(expected))) << path;
    }

    // Away from the answer, the same point in both.
    zebexp::SteadyStateSystem a(kept), b(fresh);
    EXPECT_FALSE(a.Compiled());
    EXPECT_FALSE(b.Compiled());
    std::vector<double> x = a.Values();
    for (double& v : x) v = v * 1.1 + 0.25;
    a.SetValues(x);
    b.SetValues(x);
    std::vector<double> ra, rb, sa, sb;
    ASSERT_TRUE(a.Residuals(ra));
    ASSERT_TRUE(b.Residuals(rb));
    EXPECT_EQ(ra, rb);
    std::vector<zebexp::SteadyStateSystem::Entry> ea, eb;
    ASSERT_TRUE(a.Jacobian(ea, sa));
    ASSERT_TRUE(b.Jacobian(eb, sb));
    ASSERT_EQ(ea.size(), eb.size());
    for (std::size_t i = 0; i < ea.size(); ++i) {
      EXPECT_EQ(ea[i].row, eb[i].row);
      EXPECT_EQ(ea[i].column, eb[i].column);
      EXPECT_EQ(ea[i].value, eb[i].value) << a.EquationName(ea[i].row);
    }
    EXPECT_EQ(sa, sb);
  }
}

// A chain of material streams, each outlet the next one's inlet, the first
// the two-phase benzene/toluene feed of tests/streams/two_phase_feed.solve
// at `t` C.
void MaterialChain(zebexp::Problem& problem, int n, double t) {
  for (int i = 1; i <= n; ++i) {
    const std::string s = "S" + std::to_string(i);
    ASSERT_TRUE(problem.Add(s.c_str(), MATERIALSTREAMFactory()));
    ASSERT_TRUE(problem.SetComponents(s.c_str(), {"BENZENE", "TOLUENE"}));
    ASSERT_TRUE(problem.Set((s + ".VALIDPHASES").c_str(), "Vapor-Liquid"));
    if (i > 1) {
      ASSERT_TRUE(
          problem.Connect(("S" + std::to_string(i - 1) + ".OUT_P").c_str(), (s + ".IN_F").c_str()));
    }
  }
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  for (const auto& [path, value] : {std::pair{"S1.FR", 100.0},
                                    {"S1.FCR(\"BENZENE\")", 50.0},
                                    {"S1.FCR(\"TOLUENE\")", 50.0},
                                    {"S1.T", t},
                                    {"S1.P", 1.0}})
    ASSERT_TRUE(problem.Fix(path, value, &why)) << why;
}

// A chain re-solved from its own answer: unchanged, the answer is a
// solution at once; with the feed moved (within the two-phase region, and
// across the bubble point at about 92 C into the liquid) the kept system
// reaches in a few Newton steps what a fresh problem reaches. Every
// stream's V RHO = 1 follows the move, so that the sum of squared scaled
// residuals rises at the whole step in proportion to the chain's length
// while the point reached is all but solved: the step must still be taken.
TEST_F(CompiledSystem, AChainReSolvedFromItsAnswerConvergesInAFewSteps) {
  constexpr int kStreams = 20;
  zebexp::SolveOptions initialise;
  initialise.initialise = true;
  for (const double moved : {96.0, 90.0}) {
    SCOPED_TRACE(moved);
    zebexp::Problem kept(&GenericFlag, &ComponentListOf), fresh(&GenericFlag, &ComponentListOf);
    MaterialChain(kept, kStreams, 95.0);
    MaterialChain(fresh, kStreams, moved);
    const zebexp::SolveReport first = zebexp::Solve(kept, initialise);
    ASSERT_TRUE(first.converged) << first.Text();
    const zebexp::SolveReport same = zebexp::Solve(kept);
    EXPECT_TRUE(same.converged) << same.Text();
    EXPECT_LE(same.iterations, 1);
    EXPECT_FALSE(same.compiled);

    ASSERT_TRUE(kept.Fix("S1.T", moved));
    const zebexp::SolveReport again = zebexp::Solve(kept);
    ASSERT_TRUE(again.converged) << again.Text();
    EXPECT_LE(again.iterations, 12) << again.Text();
    EXPECT_FALSE(again.compiled);
    const zebexp::SolveReport anew = zebexp::Solve(fresh, initialise);
    ASSERT_TRUE(anew.converged) << anew.Text();
    const std::string last = "S" + std::to_string(kStreams);
    for (const std::string& path :
         {std::string("S1.VF"), std::string("S1.X(\"BENZENE\")"), last + ".T", last + ".RHO"}) {
      const double expected = Value(fresh, path.c_str());
      EXPECT_NEAR(Value(kept, path.c_str()), expected, 1e-9 * std::max(1.0, std::fabs(expected)))
          << path;
    }
  }
}

// The benzene/toluene/water stream 30/30/40 of the three-phase sheets at 1
// bar, solved at 130 C and then moved 1 C up and back twice, each time
// re-solved from the last answer. Both liquids are absent throughout. By
// hand (Antoine, 130 C): p_sat of benzene 3.787 bar, of toluene 1.704, of
// water 2.718. The organic liquid would need Raoult's sum y_i P / p_sat,i
// = 0.3 / 3.787 + 0.3 / 1.704 = 0.255 (water, all but insoluble there,
// adds little) to reach 1: it cannot form; the aqueous liquid would hold
// x_w = 0.4 / 2.718 = 0.147 < 1, nor can it (the less at 131 C). So VF =
// 1, LF1 = LF2 = 0 and Y = Z. An answer reached from a neighbouring one
// leaves LF1 and LF2 at the rounding of 1 - VF, where the next solution
// starts.
TEST_F(CompiledSystem, AThreePhaseVapourReSolvedAMoveAwayAndBackConverges) {
  zebexp::Problem problem(&GenericFlag, &ComponentListOf);
  ASSERT_TRUE(problem.Add("S", MATERIALSTREAMFactory()));
  ASSERT_TRUE(problem.SetComponents("S", {"BENZENE", "TOLUENE", "WATER"}));
  ASSERT_TRUE(problem.Set("S.VALIDPHASES", "Vapor-Liquid-Liquid"));
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  for (const auto& [path, value] : {std::pair{"S.FR", 100.0},
                                    {"S.FCR(\"BENZENE\")", 30.0},
                                    {"S.FCR(\"TOLUENE\")", 30.0},
                                    {"S.FCR(\"WATER\")", 40.0},
                                    {"S.P", 1.0}})
    ASSERT_TRUE(problem.Fix(path, value, &why)) << why;
  zebexp::SolveOptions options;
  options.initialise = true;  // the first solution only
  for (const double t : {130.0, 131.0, 130.0, 131.0, 130.0}) {
    SCOPED_TRACE(t);
    ASSERT_TRUE(problem.Fix("S.T", t, &why)) << why;
    const zebexp::SolveReport report = zebexp::Solve(problem, options);
    options.initialise = false;
    ASSERT_TRUE(report.converged) << report.Text();
    EXPECT_NEAR(Value(problem, "S.VF"), 1.0, 1e-12);
    EXPECT_NEAR(Value(problem, "S.LF1"), 0.0, 1e-12);
    EXPECT_NEAR(Value(problem, "S.LF2"), 0.0, 1e-12);
    for (const auto& [component, z] : {std::pair{"BENZENE", 0.3}, {"TOLUENE", 0.3}, {"WATER", 0.4}})
      EXPECT_NEAR(Value(problem, ("S.Y(\"" + std::string(component) + "\")").c_str()), z, 1e-12)
          << component;
  }
}

// Each flash element is held to the basis it is solved on, a kept system's
// too: the two-phase benzene/toluene feed S1 (95 C, 1 bar) beside the
// n-hexane/n-butane/water stream S2 of
// tests/streams/procedure_tv_fixed_tp_other_state.solve at its fixed T and
// P, whose TV routine meets them at another liquid's state than its TP
// flash gives there. On "Procedure" S2 stands at the TP flash's state; on
// "ProcedureTV" the solve ends naming S2's TV routine (S1, on "Equation",
// holds no routine's state), solved again on the kept system alike; back
// on "Procedure" it converges again.
TEST_F(CompiledSystem, AnElementIsHeldToTheBasisItIsSolvedOn) {
  zebexp::Problem problem(&GenericFlag, &ComponentListOf);
  const std::pair<const char*, std::vector<std::string>> streams[] = {
      {"S1", {"BENZENE", "TOLUENE"}}, {"S2", {"N-HEXANE", "N-BUTANE", "WATER"}}};
  for (const auto& [s, components] : streams) {
    ASSERT_TRUE(problem.Add(s, MATERIALSTREAMFactory()));
    ASSERT_TRUE(problem.SetComponents(s, components));
    ASSERT_TRUE(problem.Set((std::string(s) + ".VALIDPHASES").c_str(), "Vapor-Liquid"));
  }
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  for (const auto& [path, value] : {std::pair{"S1.FR", 100.0},
                                    {"S1.FCR(\"BENZENE\")", 50.0},
                                    {"S1.FCR(\"TOLUENE\")", 50.0},
                                    {"S1.T", 95.0},
                                    {"S1.P", 1.0},
                                    {"S2.FR", 100.0},
                                    {"S2.FCR(\"N-HEXANE\")", 43.5848},
                                    {"S2.FCR(\"N-BUTANE\")", 24.5512},
                                    {"S2.FCR(\"WATER\")", 31.864},
                                    {"S2.T", 65.58270078226248},
                                    {"S2.P", 3.0}})
    ASSERT_TRUE(problem.Fix(path, value, &why)) << why;
  zebexp::SolveOptions options;
  const struct {
    const char* basis;  // set before the solve; null: the kept system solved again
    bool holds;
  } solves[] = {{"Procedure", true}, {"ProcedureTV", false}, {nullptr, false}, {"Procedure", true}};
  for (const auto& [basis, holds] : solves) {
    SCOPED_TRACE(basis != nullptr ? basis : "again");
    if (basis != nullptr) ASSERT_TRUE(problem.Set("S2.FLASHBASIS", basis, &why)) << why;
    options.initialise = true;
    const zebexp::SolveReport report = zebexp::Solve(problem, options);
    EXPECT_EQ(report.converged, holds) << report.Text();
    EXPECT_EQ(report.compiled, basis != nullptr);
    if (!holds)
      EXPECT_NE(report.message.find("is S2.PFLASH2(1)'s TV routine's state there"),
                std::string::npos)
          << report.message;
  }
}

// Instances added while paths are asked for in between are all named by
// their members, the first added and the last alike.
TEST_F(CompiledSystem, PathsNameInstancesAddedBetweenLookUps) {
  zebexp::Problem problem(GenericFlag);
  std::vector<QZ_ModelType*> added;
  for (int i = 1; i <= 12; ++i) {
    added.push_back(WORKSTREAMFactory());
    ASSERT_TRUE(problem.Add(("S" + std::to_string(i)).c_str(), added.back()));
    for (std::size_t k = 0; k < added.size(); ++k) {
      const QZ_Type* w = added[k]->FindProperty("W");
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(problem.PathOf(w), "S" + std::to_string(k + 1) + ".W");
    }
  }
}

// What the kept system was compiled from changes: it is compiled anew (or,
// for values alone, kept), and the solution is right.
TEST_F(CompiledSystem, AChangedStructureCompilesTheSystemAnew) {
  struct Case {
    const char* what;
    QZ_ModelType* (*make)();
    std::function<void(zebexp::Problem&)> change;
    bool compiled;  // the second solution compiles
    std::vector<std::pair<const char*, double>> answers;
    const char* structure;
  };
  const Case cases[] = {
      // The kept system, but a time derivative given a value since.
      {"a new fixed value and a rate (the kept system)",
       [] { return static_cast<QZ_ModelType*>(new QZ_CSBLOCK); },
       [](zebexp::Problem& p) {
         ASSERT_TRUE(p.Fix("S1.K", 6.0));
         static_cast<QZ_CSBLOCK*>(p.Instance(0))->X.DERIVATIVE().SetCurrentValue(9.0);
       },
       false,
       {{"S1.X", 6.0}, {"S1.Y", 12.0}, {"S1.Z", 3.0}},
       "3 equations, 3 unknowns: square"},
      // K changes sign: X crosses 0 during the solution, and the block
      // changes its branch on the way, within the kept system.
      {"a block that changes its branch while Newton runs",
       [] { return static_cast<QZ_ModelType*>(new QZ_CSBLOCK); },
       [](zebexp::Problem& p) { ASSERT_TRUE(p.Fix("S1.K", -5.0)); },
       false,
       {{"S1.X", -5.0}, {"S1.Y", 4.0}, {"S1.Z", 3.0}},
       "3 equations, 3 unknowns: square"},
      // The block starts on its other branch.
      {"a block that starts on its other branch",
       [] { return static_cast<QZ_ModelType*>(new QZ_CSBLOCK); },
       [](zebexp::Problem& p) {
         ASSERT_TRUE(p.Fix("S1.K", -5.0));
         ASSERT_TRUE(p.SetValue("S1.X", -1.0));
       },
       true,
       {{"S1.X", -5.0}, {"S1.Y", 4.0}, {"S1.Z", 3.0}},
       "3 equations, 3 unknowns: square"},
      // The power fixed at the output instead: other unknowns.
      {"a specification that changes the unknowns",
       &WORKSTREAMFactory,
       [](zebexp::Problem& p) {
         ASSERT_TRUE(p.Free("S1.W"));
         ASSERT_TRUE(p.Fix("S1.OUT_WS.W", 40.0));
       },
       true,
       {{"S1.W", 40.0}, {"S1.IN_WS.W", 40.0}},
       "4 equations, 4 unknowns: square"},
      // The model registers its pattern again: new equation objects.
      {"a model that registers its equations again",
       [] { return static_cast<QZ_ModelType*>(new QZ_CSBLOCK); },
       [](zebexp::Problem& p) {
         int* none = nullptr;
         ASSERT_GE(p.Instance(0)->JacPattern(none, none, nullptr), 0);
         ASSERT_TRUE(p.Fix("S1.K", 7.0));
       },
       true,
       {{"S1.X", 7.0}, {"S1.Y", 14.0}},
       "3 equations, 3 unknowns: square"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zebexp::Problem problem(GenericFlag);
    Chain(problem, {c.make()});
    const zebexp::SolveReport first = zebexp::Solve(problem);
    ASSERT_TRUE(first.converged) << first.Text();
    c.change(problem);
    const zebexp::SolveReport second = zebexp::Solve(problem);
    ASSERT_TRUE(second.converged) << second.Text();
    EXPECT_EQ(second.compiled, c.compiled);
    EXPECT_EQ(second.structure.Text(), c.structure);
    for (const auto& [path, value] : c.answers)
      EXPECT_NEAR(Value(problem, path), value, 1e-9) << path;
  }
}

// The build checks the two views by their counts unless asked to check
// them in full; a model that fails is checked in full to say why.
TEST_F(CompiledSystem, TheBuildChecksTheViewsInFullOnlyWhenAsked) {
  struct Case {
    bool otherVariable, extraCount, full;
    const char* why;  // "" when it builds
  };
  const Case cases[] = {
      {false, false, true, ""},
      {true, false, false, ""},  // the counts agree
      {true, false, true,
       "M: equation QZ_Eqn1 (index 0): set-up declared B B, its operands are A B"},
      {false, true, false, "M: set-up counts 2 equation(s), the pattern 1"},
      {false, true, true, "M: set-up counts 2 equation(s), the pattern 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.otherVariable ? "other variable" : "") +
                 (c.extraCount ? " extra count" : "") + (c.full ? ", in full" : ""));
    zebexp::Problem problem(GenericFlag);
    problem.CheckEquationViews(c.full);
    EXPECT_EQ(problem.ChecksEquationViews(), c.full);
    ASSERT_TRUE(problem.Add("M", new HandViews(c.otherVariable, c.extraCount)));
    std::string why;
    EXPECT_EQ(problem.Build(&why), *c.why == '\0');
    EXPECT_EQ(why.substr(0, why.find('\n')), c.why);
  }
}

// References are bound once for an instance that adds nothing; objects a
// holder adds in its assignments have theirs bound before their own life.
TEST_F(CompiledSystem, ReferencesAreBoundOnceAndAgainForWhatAHolderAdds) {
  zebexp::Problem problem(GenericFlag);
  ASSERT_TRUE(problem.Add("B", new QZ_CSBLOCK));
  ASSERT_TRUE(problem.Add("H", new QZ_CSHOLD));
  const auto* holder = static_cast<QZ_CSHOLD*>(problem.FindInstance("H"));
  ASSERT_EQ(holder->PARTS.ElementCount(), 0);
  zebexp::CallLog::Get().Clear();
  std::string why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  ASSERT_EQ(holder->PARTS.ElementCount(), 2);

  // Each part's reference bound once, after the holder added it.
  std::vector<const void*> bound;
  for (const zebexp::HostCall& call : zebexp::CallLog::Get().Calls())
    if (call.op == "Bind") bound.push_back(call.self);
  EXPECT_EQ(bound.size(), 2u);

  const zebexp::SolveReport report = zebexp::Solve(problem);
  ASSERT_TRUE(report.converged) << report.Text();
  EXPECT_EQ(report.structure.Text(), "6 equations, 6 unknowns: square");
  EXPECT_EQ(Value(problem, "H.PARTS(\"WATER\").Z"), 120.0);
  EXPECT_EQ(Value(problem, "h.parts(\"methanol\").z"), 120.0);
}

// A connection added to a built and solved problem: the next solution runs
// the assignments again (the second stream's power is no longer its own to
// fix), compiles the system anew over the matched variables and reaches
// what a problem connected from the start reaches.
TEST_F(CompiledSystem, AConnectionAfterTheBuildCompilesTheSystemAnew) {
  zebexp::Problem late(GenericFlag), early(GenericFlag);
  Chain(late, {WORKSTREAMFactory(), WORKSTREAMFactory()});
  Chain(early, {WORKSTREAMFactory(), WORKSTREAMFactory()}, "IN_WS", "OUT_WS");
  for (zebexp::Problem* p : {&late, &early}) ASSERT_TRUE(p->Fix("S1.W", 250.0));
  const zebexp::SolveReport apart = zebexp::Solve(late);
  ASSERT_TRUE(apart.converged) << apart.Text();
  EXPECT_EQ(apart.structure.Text(), "8 equations, 8 unknowns: square");

  std::string why;
  ASSERT_TRUE(late.Connect("S1.OUT_WS", "S2.IN_WS", &why)) << why;
  EXPECT_TRUE(late.Variables().empty());  // what the build made goes with the change
  const zebexp::SolveReport joined = zebexp::Solve(late);
  const zebexp::SolveReport fresh = zebexp::Solve(early);
  ASSERT_TRUE(joined.converged) << joined.Text();
  ASSERT_TRUE(fresh.converged) << fresh.Text();
  EXPECT_TRUE(joined.compiled);
  EXPECT_EQ(joined.structure.Text(), fresh.structure.Text());
  EXPECT_EQ(joined.structure.Text(), "8 equations, 8 unknowns: square");
  EXPECT_EQ(late.GroupName(static_cast<QZ_VarParam*>(late.Find("S2.IN_WS.W"))),
            "S1.OUT_WS.W = S2.IN_WS.W");
  for (const char* path : {"S2.W", "S2.OUT_WS.W", "S2.SPEED"})
    EXPECT_EQ(Value(late, path), Value(early, path)) << path;
  EXPECT_EQ(Value(late, "S2.W"), 250.0);

  // The kept system serves the next solution again.
  ASSERT_TRUE(late.Fix("S1.W", 300.0));
  const zebexp::SolveReport again = zebexp::Solve(late);
  ASSERT_TRUE(again.converged) << again.Text();
  EXPECT_FALSE(again.compiled);
  EXPECT_EQ(Value(late, "S2.OUT_WS.W"), 300.0);
}

// Two problems keep their compiled systems side by side: building and
// solving one, and changing its structure, leaves the other's kept system
// serving it; a change of a problem's own is still seen.
TEST_F(CompiledSystem, TwoProblemsKeepTheirSystemsSideBySide) {
  zebexp::Problem block(GenericFlag);
  Chain(block, {new QZ_CSBLOCK});
  const zebexp::SolveReport blockFirst = zebexp::Solve(block);
  ASSERT_TRUE(blockFirst.converged) << blockFirst.Text();
  EXPECT_TRUE(blockFirst.compiled);

  // Built and solved after the first: its models register, its
  // specifications and connection flags are set.
  zebexp::Problem chain(GenericFlag);
  Chain(chain, {WORKSTREAMFactory(), WORKSTREAMFactory()}, "IN_WS", "OUT_WS");
  ASSERT_TRUE(chain.Fix("S1.W", 250.0));
  const zebexp::SolveReport chainFirst = zebexp::Solve(chain);
  ASSERT_TRUE(chainFirst.converged) << chainFirst.Text();
  EXPECT_TRUE(chainFirst.compiled);

  struct Step {
    const char* what;
    zebexp::Problem* problem;
    std::function<void()> change;
    bool compiled;
    const char* path;
    double value;
  };
  const Step steps[] = {
      // X = K, Y = 2 X while X > 0.
      {"the first at a new fixed value", &block, [&] { ASSERT_TRUE(block.Fix("S1.K", 6.0)); },
       false, "S1.Y", 12.0},
      {"the second at a new fixed value", &chain, [&] { ASSERT_TRUE(chain.Fix("S1.W", 300.0)); },
       false, "S2.OUT_WS.W", 300.0},
      // The power fixed at the first stream's output: other unknowns.
      {"the second with other unknowns", &chain,
       [&] {
         ASSERT_TRUE(chain.Free("S1.W"));
         ASSERT_TRUE(chain.Fix("S1.OUT_WS.W", 40.0));
       },
       true, "S2.W", 40.0},
      {"the first after the second's change", &block, [] {}, false, "S1.X", 6.0},
      // The first's model registers its equations again.
      {"the first registered again", &block,
       [&] {
         int* none = nullptr;
         ASSERT_GE(block.Instance(0)->JacPattern(none, none, nullptr), 0);
       },
       true, "S1.Y", 12.0},
      {"the second after the first's change", &chain, [] {}, false, "S1.W", 40.0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    const zebexp::SolveReport report = zebexp::Solve(*s.problem);
    ASSERT_TRUE(report.converged) << report.Text();
    EXPECT_EQ(report.compiled, s.compiled);
    EXPECT_NEAR(Value(*s.problem, s.path), s.value, 1e-9);
  }
}

}  // namespace

}  // namespace compiled_system_test
