// Equation set-up of a procedure call: the counts of the set-up view and the
// equations of the pattern view, for model and structure owners, over a
// table of argument lists; the references the host takes; refusals; and the
// host's record of ordinary equations that the pattern view shares.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "binding_fixture.h"
#include "common/host_balance.h"
#include "quorlith/generic.h"
#include "zebexp/equations.h"
#include "zebexp/log.h"
#include "zebexp/procedures.h"
#include "zebexp/vars.h"

namespace equation_setup_test {
namespace {

using qztest::Arg;
using qztest::BindTwice;
using qztest::Held;
using qztest::PassSteps;
using qztest::RunSteps;
using qztest::Variables;

// What the two views of one call showed.
struct Seen {
  // Set-up.
  int counted = 0;  // growth of the equation count
  int entries = 0;  // the contribution
  int groupSet = 0;
  // Pattern.
  std::vector<std::string> labels;
  std::vector<int> numbers, indices, groups;
  std::vector<std::vector<const QZ_VarParam*>> terms;
  bool equationsAsCalled = true;  // name, key, flag, owner, adapter, constructed index
  int counterAfter = 0;
  int rowsWritten = 0;
  bool rowsAreIndices = true;
  int calls = 0;
  bool callIsAdapter = false;
  int callGroup = 0;
};

constexpr int kGroup = 7;
constexpr int kCounter = 40;
constexpr int kKey = 123;
constexpr int kFlag = 1;
const char* const kName = "Proc_test";

// Both views of one call with the test declaration D, on a model or a
// structure owner.
template <class D, class Owner>
Seen BothViews(const std::vector<Arg>& args) {
  Seen s;
  Owner owner;
  const zebexp::EquationRecord record(owner);

  {  // Set-up: a local adapter, one pass.
    D p(true);
    RunSteps(p, PassSteps(args, false));
    int count = 5;
    s.entries = p.NZAndEqnContribution(&owner, kGroup, count);
    s.counted = count - 5;
    s.groupSet = record.CurrentGroup();
  }

  Held<D> p(new D(false));
  BindTwice(*p, args);
  std::vector<int> rowBlock(256, -1), colBlock(256, -1);
  int* rows = rowBlock.data();
  int* cols = colBlock.data();
  int counter = kCounter;
  p->CreateEquationsAndSetGroup(kGroup, kKey, rows, cols, counter, &owner, kName, kFlag);
  s.counterAfter = counter;
  s.rowsWritten = static_cast<int>(rows - rowBlock.data());
  for (int i = 0; i < record.EquationCount(); ++i) {
    auto* e = dynamic_cast<QZ_ProcedureEquationType*>(record.Equation(i));
    if (e == nullptr) {
      s.equationsAsCalled = false;
      continue;
    }
    s.labels.push_back(e->Label());
    s.numbers.push_back(e->Number());
    s.indices.push_back(e->Index());
    s.groups.push_back(e->Group());
    std::vector<const QZ_VarParam*> terms;
    for (int t = 0; t < e->TokenCount(); ++t) terms.push_back(e->TokenAt(t).variable);
    s.terms.push_back(terms);
    s.equationsAsCalled = s.equationsAsCalled && std::string(e->Name()) == kName &&
                          e->Key() == kKey && e->Flag() == kFlag && e->MadeFor() == &owner &&
                          e->Owner() == &owner && e->Procedure() == p.get() &&
                          e->ProcedureExpression() == p.get() &&
                          e->ProcedureEquationNumber() == e->Number() &&
                          e->ConstructedIndex() == e->Index() && e->EntryCount() == e->TokenCount();
  }
  for (int k = 0; k < s.rowsWritten; ++k)
    s.rowsAreIndices = s.rowsAreIndices && rowBlock[k] >= kCounter && rowBlock[k] < counter;
  s.calls = record.ProcedureCallCount();
  s.callIsAdapter = s.calls == 1 && record.ProcedureCall(0) == p.get();
  s.callGroup = record.ProcedureCallGroup(0);
  return s;
}

struct Case {
  const char* what;
  std::vector<int> types, dims;  // inputs, then outputs
  std::vector<Arg> args;
  int nIn;
  std::vector<std::string> labels;
};

// The expected terms of every equation: its output element, then each input
// element bound to a solver variable, in binding order.
std::vector<std::vector<const QZ_VarParam*>> ExpectedTerms(const Case& c) {
  std::vector<const QZ_VarParam*> solver, outputs;
  for (std::size_t i = 0; i < c.args.size(); ++i)
    for (QZ_VarParam* v : c.args[i].vars) {
      if (static_cast<int>(i) >= c.nIn)
        outputs.push_back(v);
      else if (dynamic_cast<QZ_Variable*>(v) != nullptr)
        solver.push_back(v);
    }
  std::vector<std::vector<const QZ_VarParam*>> terms;
  for (const QZ_VarParam* out : outputs) {
    terms.push_back({out});
    terms.back().insert(terms.back().end(), solver.begin(), solver.end());
  }
  return terms;
}

std::vector<std::string> Numbered(const char* output, int n) {
  std::vector<std::string> labels;
  for (int e = 1; e <= n; ++e)
    labels.push_back("[" + std::string(output) + "_" + std::to_string(e) + "]");
  return labels;
}

using ProcedureEquationSetUp = qztest::HostBalancedTest;

TEST_F(ProcedureEquationSetUp, BothViewsOfScalarAndArrayOutputs) {
  Variables v;
  auto R = [&v] { return v.Real(1.0); };       // a solver variable
  auto Q = [&v] { return v.Parameter(2.0); };  // no solver variable
  std::vector<std::string> withEmpty = {"[1_1]", "[1_2]", "[3]"};
  std::vector<std::string> noInputs = {"[1]"};
  for (const std::string& l : Numbered("2", 12)) noInputs.push_back(l);

  // One case a row group: what, types, dims, arguments, base result, labels.
  // clang-format off
  const std::vector<Case> cases = {
      {"scalar output; a constant and a parameter among the inputs",
       {4, 4, 4, 4}, {0, 0, 1, 0},
       {Arg::Var(R()), Arg::Real(1e5), Arg::Array({3}, {R(), Q(), R()}), Arg::Var(R())},
       3, {"[1]"}},
      {"two-dimensional output: one running element number",
       {4, 2, 5, 4}, {0, 0, 0, 2},
       {Arg::Var(R()), Arg::Int(7), Arg::Text("water"), Arg::Array({2, 3}, {R(), R(), R(), R(), R(), R()})},
       3, Numbered("1", 6)},
      {"an empty array keeps its output number",
       {4, 4, 4, 4, 4, 4, 4, 4, 4}, {0, 0, 1, 0, 0, 0, 1, 1, 0},
       {Arg::Var(Q()), Arg::Real(3.0), Arg::Array({2}, {R(), R()}), Arg::Real(4.0), Arg::Var(R()),
        Arg::Var(Q()), Arg::Array({2}, {R(), R()}), Arg::Array({0}, {}), Arg::Var(R())},
       6, withEmpty},
      {"no inputs: the output entry only; element numbers past 9",
       {4, 4}, {0, 1},
       {Arg::Var(R()), Arg::Array({12}, {R(), R(), R(), R(), R(), R(), R(), R(), R(), R(), R(), R()})},
       0, noInputs},
      {"only constants and parameters as inputs; a one-element array",
       {4, 4, 4, 4}, {0, 0, 0, 1},
       {Arg::Var(Q()), Arg::Real(1.0), Arg::Var(Q()), Arg::Array({1}, {R()})},
       3, {"[1_1]"}},
  };
  // clang-format on

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qztest::TestTables& tables = qztest::Tables();
    for (std::size_t i = 0; i < c.types.size(); ++i) {
      tables.types[i] = c.types[i];
      tables.dims[i] = c.dims[i];
    }
    std::function<Seen()> model, structure;
    if (c.types.size() == 4) {
      model = [&] { return BothViews<qztest::SmallF, QZ_GENERICMODEL>(c.args); };
      structure = [&] { return BothViews<qztest::SmallF, QZ_GENERICSTRUCTURE>(c.args); };
    } else if (c.types.size() == 9) {
      model = [&] { return BothViews<qztest::WideF, QZ_GENERICMODEL>(c.args); };
      structure = [&] { return BothViews<qztest::WideF, QZ_GENERICSTRUCTURE>(c.args); };
    } else {
      model = [&] { return BothViews<qztest::NoInputsF, QZ_GENERICMODEL>(c.args); };
      structure = [&] { return BothViews<qztest::NoInputsF, QZ_GENERICSTRUCTURE>(c.args); };
    }

    const auto terms = ExpectedTerms(c);
    const int equations = static_cast<int>(c.labels.size());
    int entries = 0;
    for (const auto& t : terms) entries += static_cast<int>(t.size());
    std::vector<int> numbers, indices;
    for (int k = 0; k < equations; ++k) {
      numbers.push_back(k + 1);
      indices.push_back(kCounter + k);
    }

    for (const Seen& s : {model(), structure()}) {
      // Set-up: E equations, E x (s + 1) entries, the group made current.
      EXPECT_EQ(s.counted, equations);
      EXPECT_EQ(s.entries, entries);
      EXPECT_EQ(s.groupSet, kGroup);
      // Pattern: the same equations and entries.
      EXPECT_EQ(s.labels, c.labels);
      EXPECT_EQ(s.numbers, numbers);
      EXPECT_EQ(s.indices, indices);
      EXPECT_EQ(s.groups, std::vector<int>(c.labels.size(), kGroup));
      EXPECT_EQ(s.terms, terms);
      EXPECT_TRUE(s.equationsAsCalled);
      EXPECT_EQ(s.counterAfter, kCounter + equations);
      EXPECT_EQ(s.rowsWritten, entries);
      EXPECT_TRUE(s.rowsAreIndices);
      EXPECT_TRUE(s.callIsAdapter);
      EXPECT_EQ(s.callGroup, kGroup);
    }
  }
}

// The host holds the adapter once per equation and once for the call; the
// model's release leaves it to them, and the host's last release frees it.
// A call without output elements registers null and is freed by the model.
TEST_F(ProcedureEquationSetUp, TheHostHoldsWhatItRegistered) {
  Variables v;
  qztest::TestTables& tables = qztest::Tables();
  const int types[] = {4, 4, 4, 4}, dims[] = {0, 0, 0, 1};
  for (int i = 0; i < 4; ++i) {
    tables.types[i] = types[i];
    tables.dims[i] = dims[i];
  }
  const std::uint64_t procedures = zebexp::LiveProcedures();
  QZ_GENERICMODEL model;
  const zebexp::EquationRecord record(model);
  int* rows = nullptr;
  int* cols = nullptr;
  int counter = 0;

  for (int n : {3, 0}) {
    const std::vector<Arg> args = {Arg::Var(v.Real(1)), Arg::Var(v.Real(2)), Arg::Var(v.Real(3)),
                                   Arg::Array({n}, std::vector<QZ_VarParam*>(n, v.Real(4)))};
    auto* p = new qztest::SmallF(false);
    BindTwice(*p, args);
    p->CreateEquationsAndSetGroup(2, 0, rows, cols, counter, &model, "Proc", 0);
    EXPECT_EQ(p->RefCount(), static_cast<unsigned long>(1 + n + (n != 0 ? 1 : 0)));
    p->Release();
  }
  ASSERT_EQ(record.ProcedureCallCount(), 2);
  EXPECT_EQ(record.ProcedureCall(1), nullptr);  // no output element: null, and freed
  EXPECT_EQ(zebexp::LiveProcedures(), procedures + 1);
  QZ_ProcedureType* held = record.ProcedureCall(0);
  EXPECT_EQ(held->RefCount(), 4u);

  model.ResetExpressions();
  EXPECT_EQ(record.EquationCount(), 0);
  EXPECT_EQ(zebexp::LiveProcedures(), procedures);
}

// A procedure expression reads back from the equation it was given to,
// whatever its kind: an ordinary equation; a procedure equation under its
// own call and number, or under another number or call; given again, the
// later one counts. A new pattern's equations start without one.
TEST_F(ProcedureEquationSetUp, ProcedureExpressionsReadBackFromEveryEquation) {
  QZ_GENERICMODEL model;
  const zebexp::EquationRecord record(model);
  Held<qztest::SmallF> p(new qztest::SmallF(false));
  Held<qztest::SmallF> q(new qztest::SmallF(false));
  model.ResetExpressions();
  int counter = 0;
  model.AddEquation("Plain", counter, 1);
  model.AddEquation(new QZ_ProcedureEquationType(p.get(), 1, 0, &model, "Own", counter, 0, "[1]"),
                    counter, 1);
  model.AddEquation(new QZ_ProcedureEquationType(p.get(), 2, 0, &model, "Other", counter, 0, "[2]"),
                    counter, 1);
  model.AddEquation("None", counter, 1);
  model.AddProcExpression(q.get(), 3, 0, "Plain");
  model.AddProcExpression(p.get(), 1, 1, "Own");
  model.AddProcExpression(p.get(), 5, 2, "Other");
  model.AddProcExpression(q.get(), 2, 2, "Other");
  model.AddProcExpression(p.get(), 4, 0, "Plain");
  const struct {
    QZ_ProcedureType* procedure;
    int number;
  } expected[] = {{p.get(), 4}, {p.get(), 1}, {q.get(), 2}, {nullptr, 0}};
  ASSERT_EQ(record.EquationCount(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(record.Equation(i)->ProcedureExpression(), expected[i].procedure);
    EXPECT_EQ(record.Equation(i)->ProcedureEquationNumber(), expected[i].number);
    EXPECT_EQ(record.Equation(i)->Owner(), &model);
    EXPECT_EQ(record.Equation(i)->Group(), 1);
  }
  EXPECT_EQ(record.StrayCalls(), 0);

  model.ResetExpressions();
  counter = 0;
  model.AddEquation("Plain", counter, 2);
  ASSERT_EQ(record.EquationCount(), 1);
  EXPECT_EQ(record.Equation(0)->ProcedureExpression(), nullptr);
  EXPECT_EQ(record.Equation(0)->ProcedureEquationNumber(), 0);
  EXPECT_EQ(record.Equation(0)->Group(), 2);
}

// Refusals: nothing counted or registered, the adapter marked broken.
TEST_F(ProcedureEquationSetUp, RefusesWhatItCannotCountOrCreate) {
  Variables v;
  qztest::TestTables& tables = qztest::Tables();
  const int types[] = {4, 4, 4, 4}, dims[] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    tables.types[i] = types[i];
    tables.dims[i] = dims[i];
  }
  const std::vector<Arg> args = {Arg::Var(v.Real(1)), Arg::Var(v.Real(2)), Arg::Var(v.Real(3)),
                                 Arg::Var(v.Real(4))};
  const std::vector<Arg> partial(args.begin(), args.begin() + 2);
  QZ_GENERICMODEL model;
  const zebexp::EquationRecord record(model);

  struct Counting {
    const char* what;
    std::function<void(qztest::SmallF&)> prepare;
    bool toNoOwner;
  };
  const std::vector<Counting> counting = {
      {"incomplete pass", [&](qztest::SmallF& p) { RunSteps(p, PassSteps(partial, false)); },
       false},
      {"broken adapter",
       [&](qztest::SmallF& p) {
         RunSteps(p, PassSteps(args, false));
         p.SetDimensionSize(2);  // no array is open: refused
       },
       false},
      {"no owner", [&](qztest::SmallF& p) { RunSteps(p, PassSteps(args, false)); }, true},
      {"entries beyond 32 bits",
       [&](qztest::SmallF& p) {
         RunSteps(p, PassSteps(args, false));
         p.m_nBoundOutputs = 1 << 16;
         p.m_nSolverInputs = 1 << 16;
       },
       false},
  };
  for (const Counting& c : counting) {
    SCOPED_TRACE(c.what);
    qztest::SmallF p(true);
    c.prepare(p);
    int count = 9;
    EXPECT_LT(p.NZAndEqnContribution(c.toNoOwner ? static_cast<QZ_ModelTypeEx*>(nullptr) : &model,
                                     3, count),
              0);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(record.GroupsOpened(), 0);
    EXPECT_TRUE(p.IsBroken());
  }

  int* rows = nullptr;
  int* cols = nullptr;
  int counter = 0;
  for (int passes : {0, 1}) {
    SCOPED_TRACE(passes);
    Held<qztest::SmallF> p(new qztest::SmallF(false));
    if (passes == 1) RunSteps(*p, PassSteps(args, true));
    p->CreateEquationsAndSetGroup(3, 0, rows, cols, counter, &model, "Proc", 0);
    EXPECT_TRUE(p->IsBroken());
    EXPECT_EQ(p->RefCount(), 1u);
  }
  Held<qztest::SmallF> p(new qztest::SmallF(false));
  BindTwice(*p, args);
  p->CreateEquationsAndSetGroup(3, 0, rows, cols, counter,
                                static_cast<QZ_StructureTypeEx*>(nullptr), "Proc", 0);
  EXPECT_TRUE(p->IsBroken());
  EXPECT_EQ(counter, 0);
  EXPECT_EQ(record.EquationCount(), 0);
  EXPECT_EQ(record.ProcedureCallCount(), 0);
}

// The host's record of ordinary equations, which procedure equations share:
// tokens by equation index, run-time conditions (whose operands are no
// entries), the cursors, the last group in use, and operations that name no
// equation.
TEST_F(ProcedureEquationSetUp, HostRecordsOrdinaryEquations) {
  Variables v;
  QZ_VarParam* w = v.Real(1.0);
  QZ_VarParam* x = v.Real(2.0);
  QZ_GENERICMODEL model;
  const zebexp::EquationRecord record(model);

  QZ_ModelType::m_stLastGroup = 10;
  model.SetGroupLimits(12);
  model.SetGroupLimits(11);
  EXPECT_EQ(QZ_ModelType::m_stLastGroup, 12);
  EXPECT_EQ(record.CurrentGroup(), 11);
  model.AddNonZero(*w);
  QZ_IntSetValue members(3, 4);
  QZ_IntegerSetIter loop(members);
  model.AddNonZero(loop);
  model.AddNonZeroCount(5);
  EXPECT_EQ(record.NonZeroCount(), 7);
  EXPECT_EQ(record.NonZeroIndexValue(1), 3);
  EXPECT_EQ(model.SetLocalEqnCount(4), 4);

  int rowBlock[8] = {}, colBlock[8] = {};
  int* rows = rowBlock;
  int* cols = colBlock;
  int counter = 6;
  model.AddEquation("QZ_Eqn1", counter, 11);  // W = X * i
  model.AddOp(OpSubtract, counter - 1);
  model.AddTerm(*w, rows, cols, counter - 1);
  model.AddOp(OpMultiply, counter - 1);
  model.AddTerm(*x, rows, cols, counter - 1);
  model.AddTerm(loop, rows, cols, counter - 1);
  model.AddConditional();
  model.AddCondExpress(6, "QZ_If2", 1);  // X > 2.5
  model.AddOp(OpGt, counter - 1);
  model.AddTerm(*x, rows, cols, counter - 1);
  model.AddTerm(2.5, counter - 1);
  model.EndCondExpress(counter - 1);
  counter = 6;
  model.AddEquation("QZ_Eqn2", counter, 11);  // W = 0
  model.AddOp(OpUnaryPlus, counter - 1);
  model.AddTerm(*w, rows, cols, counter - 1);
  model.AddConditional();

  ASSERT_EQ(record.EquationCount(), 2);
  const QZ_EquationType* then = record.Equation(0);
  EXPECT_STREQ(then->Name(), "QZ_Eqn1");
  EXPECT_EQ(then->Index(), 6);
  EXPECT_EQ(then->TokenCount(), 5);
  EXPECT_EQ(then->EntryCount(), 3);
  EXPECT_EQ(then->TokenAt(4).kind, zebexp::Token::kIntegerIndex);
  EXPECT_EQ(then->TokenAt(4).code, 3);
  EXPECT_EQ(record.EquationWithIndex(6), record.Equation(1));
  ASSERT_EQ(record.ConditionCount(), 1);
  EXPECT_STREQ(record.ConditionName(0), "QZ_If2");
  EXPECT_EQ(record.ConditionTokenCount(0), 3);
  EXPECT_EQ(record.ConditionToken(0, 2).real, 2.5);
  EXPECT_EQ(record.ConditionLast(0), 6);
  EXPECT_EQ(record.ConditionalCount(), 2);
  // Entries: W, X, the loop index, W again; the condition's X is none.
  EXPECT_EQ(record.PatternEntryCount(), 4);
  EXPECT_EQ(rows - rowBlock, 4);
  EXPECT_EQ(std::vector<int>(colBlock, colBlock + 4), (std::vector<int>{0, 1, -1, 0}));

  // Operations that name no equation, or a null or twice-registered one.
  model.AddTerm(1, 99);
  model.EndCondExpress(6);
  QZ_EquationType* registered = record.Equation(0);
  model.AddEquation(registered, counter, 11);
  model.AddEquation(static_cast<QZ_EquationType*>(nullptr), counter, 11);
  EXPECT_EQ(counter, 7);
  EXPECT_EQ(record.StrayCalls(), 4);
  EXPECT_EQ(record.EquationCount(), 2);

  model.ResetExpressions();
  EXPECT_EQ(record.EquationCount(), 0);
  EXPECT_EQ(record.ConditionCount(), 0);
  EXPECT_EQ(record.PatternEntryCount(), 0);
  EXPECT_EQ(record.NonZeroCount(), 7);  // the set-up view stays
}

}  // namespace
}  // namespace equation_setup_test
