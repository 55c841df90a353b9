// A model with two procedure calls, made through the helper every model type
// uses: a liquid conductivity (scalar output) and K-values over the
// components (array output), beside one ordinary equation. Its set-up and
// pattern views must agree, with and without a container, and its pattern
// view must survive an allocation failure at every step.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "binding_fixture.h"
#include "common/host_balance.h"
#include "common/host_view.h"
#include "frame/procedure_call_site.h"
#include "procedures/declarations.h"
#include "quorlith/generic.h"
#include "zebexp/alloc.h"
#include "zebexp/equations.h"

namespace procedure_call_model_test {
namespace {

using qztest::FakeComponentList;

class TwoCallModel : public QZ_GENERICMODEL {
 public:
  TwoCallModel(int components, QZ_Container* container)
      : QZ_GENERICMODEL(false, container), m_container(container) {
    T = m_vars.Real(350.0);
    P = m_vars.Parameter(1e5);  // an input, but no solver variable
    KL = m_vars.Real(0.1);
    for (int c = 0; c < components; ++c) {
      X.push_back(m_vars.Real(0.5));
      Y.push_back(m_vars.Real(0.5));
      K.push_back(m_vars.Real(1.0));
    }
  }

  // Conductivity of the liquid: T, a pressure given as a constant, X.
  auto ConductivityArgs() const {
    return [this](QZ_DynamicProcExtensions& p) {
      p.Argument(*T);
      p.Argument(1.0e5);
      p.Argument();
      p.SetDimensionSize(static_cast<int>(X.size()));
      for (QZ_VarParam* x : X) p.Element(*x);
      p.Argument(*KL);
    };
  }
  // K-values: T, the pressure parameter, X, Y; K over the components.
  auto KValueArgs() const {
    return [this](QZ_DynamicProcExtensions& p) {
      p.Argument(*T);
      p.Argument(*P);
      for (const std::vector<QZ_VarParam*>* list : {&X, &Y, &K}) {
        p.Argument();
        p.SetDimensionSize(static_cast<int>(list->size()));
        for (QZ_VarParam* v : *list) p.Element(*v);
      }
    };
  }

  int SetUp() {
    m_groupBase = QZ_ModelType::m_stLastGroup;
    QZ_ModelTypeEx& owner = qz::SetUpOwner(*this, m_container);
    int count = 0;
    SetGroupLimits(m_groupBase + 1);  // KL = T (an ordinary equation)
    ++count;
    AddNonZero(*KL);
    AddNonZero(*T);
    if (qz::CountProcedureCall<QZProc_PCOND_LIQ>(*this, owner, m_groupBase + 1, count,
                                                 ConductivityArgs(), 0, FakeComponentList()) < 0)
      return -1;
    if (qz::CountProcedureCall<QZProc_PKVALUES>(*this, owner, m_groupBase + 2, count, KValueArgs(),
                                                0, FakeComponentList()) < 0)
      return -1;
    return SetLocalEqnCount(count);
  }

  int Pattern(int*& rows, int*& cols) {
    ResetExpressions();
    int counter = 0;
    AddEquation("QZ_Eqn1", counter, m_groupBase + 1);
    AddOp(OpSubtract, counter - 1);
    AddTerm(*KL, rows, cols, counter - 1);
    AddTerm(*T, rows, cols, counter - 1);
    qz::RegisterProcedureCall<QZProc_PCOND_LIQ>(*this, {m_groupBase + 1, 11, "Proc_cond", 0}, rows,
                                                cols, counter, ConductivityArgs(), 0,
                                                FakeComponentList());
    qz::RegisterProcedureCall<QZProc_PKVALUES>(*this, {m_groupBase + 2, 12, "Proc_kvalues", 0},
                                               rows, cols, counter, KValueArgs(), 0,
                                               FakeComponentList());
    return counter;
  }

  QZ_VarParam* T;
  QZ_VarParam* P;
  QZ_VarParam* KL;
  std::vector<QZ_VarParam*> X, Y, K;

 private:
  qztest::Variables m_vars;
  QZ_Container* m_container;
  int m_groupBase = 0;
};

// Every procedure object the model's record holds has exactly one reference
// per holder (each equation, the registered call): the model kept none.
bool HoldersMatchReferences(const zebexp::EquationRecord& r, std::set<QZ_ProcedureType*>& held) {
  std::map<QZ_ProcedureType*, unsigned long> holders;
  for (int i = 0; i < r.EquationCount(); ++i)
    if (auto* e = dynamic_cast<QZ_ProcedureEquationType*>(r.Equation(i))) ++holders[e->Procedure()];
  for (int i = 0; i < r.ProcedureCallCount(); ++i)
    if (r.ProcedureCall(i) != nullptr) ++holders[r.ProcedureCall(i)];
  bool ok = true;
  for (const auto& [p, n] : holders) {
    held.insert(p);
    ok = ok && p->RefCount() == n;
  }
  return ok;
}

constexpr int kComponents = 3;
// Equations: the ordinary one, one for KL, one per K. Entries: 2 for the
// ordinary one; T and the three X for KL; T, X and Y for every K (P is a
// parameter, the pressure of the first call a constant).
constexpr int kEquations = 1 + 1 + kComponents;
constexpr int kEntries = 2 + (1 + 1 + kComponents) + kComponents * (1 + 1 + 2 * kComponents);

using ProcedureCallModel = qztest::HostBalancedTest;

TEST_F(ProcedureCallModel, SetUpAndPatternAgree) {
  QZ_GENERICMODEL outer;
  QZ_GENERICSTRUCTURE structure;
  struct {
    const char* what;
    QZ_Container* container;
    QZ_ModelType* groupsOn;  // where set-up's procedure groups go
  } owners[] = {{"no container", nullptr, nullptr},
                {"a model container", &outer, &outer},
                {"a structure container", &structure, nullptr}};

  for (const auto& o : owners) {
    SCOPED_TRACE(o.what);
    QZ_ModelType::m_stLastGroup = 20;
    TwoCallModel model(kComponents, o.container);
    const zebexp::EquationRecord record(model);
    const zebexp::EquationRecord groups(o.groupsOn != nullptr ? *o.groupsOn : model);
    const int before = groups.GroupsOpened();

    ASSERT_EQ(model.SetUp(), kEquations);
    EXPECT_EQ(record.NonZeroCount(), kEntries);
    ASSERT_EQ(groups.GroupsOpened(), before + (o.groupsOn != nullptr ? 2 : 3));
    EXPECT_EQ(groups.GroupOpened(groups.GroupsOpened() - 2), 21);
    EXPECT_EQ(groups.GroupOpened(groups.GroupsOpened() - 1), 22);
    EXPECT_EQ(QZ_ModelType::m_stLastGroup, 22);

    QZ_ModelType::m_stLastGroup = 50;  // moves nothing the pattern view uses
    std::vector<int> rowBlock(kEntries + 8, -1), colBlock(kEntries + 8, -1);
    int* rows = rowBlock.data();
    int* cols = colBlock.data();
    EXPECT_EQ(model.Pattern(rows, cols), kEquations);
    EXPECT_EQ(rows - rowBlock.data(), kEntries);
    EXPECT_EQ(record.PatternEntryCount(), kEntries);

    const std::vector<std::string> names = {"QZ_Eqn1", "Proc_cond", "Proc_kvalues", "Proc_kvalues",
                                            "Proc_kvalues"};
    const std::vector<std::string> labels = {"", "[1]", "[1_1]", "[1_2]", "[1_3]"};
    const std::vector<int> eqGroups = {21, 21, 22, 22, 22};
    ASSERT_EQ(record.EquationCount(), kEquations);
    for (int i = 0; i < kEquations; ++i) {
      const QZ_EquationType* e = record.Equation(i);
      EXPECT_EQ(e->Name(), names[i]);
      EXPECT_EQ(e->Group(), eqGroups[i]);
      EXPECT_EQ(e->Index(), i);
      const auto* pe = dynamic_cast<const QZ_ProcedureEquationType*>(e);
      EXPECT_EQ(pe != nullptr ? std::string(pe->Label()) : "", labels[i]);
    }
    ASSERT_EQ(record.ProcedureCallCount(), 2);
    EXPECT_EQ(record.ProcedureCallGroup(0), 21);
    EXPECT_EQ(record.ProcedureCallGroup(1), 22);
    std::set<QZ_ProcedureType*> held;
    EXPECT_TRUE(HoldersMatchReferences(record, held));
    EXPECT_EQ(held.size(), 2u);
  }
}

// FailAllocationAt 1, 2, ... over the pattern view until it succeeds: each
// failure ends it with std::bad_alloc; what it registered before is held
// consistently, a second pattern view then registers everything, and nothing
// is left behind when the model goes.
TEST_F(ProcedureCallModel, PatternSurvivesEveryAllocationFailure) {
  QZ_ModelType::m_stLastGroup = 0;
  const std::size_t blocks = zebexp::LiveBlocks();
  const std::uint64_t procedures = zebexp::LiveProcedures();
  bool succeeded = false;
  int failures = 0;
  for (std::uint64_t n = 1; n < 200 && !succeeded; ++n) {
    SCOPED_TRACE(n);
    {
      TwoCallModel model(kComponents, nullptr);
      const zebexp::EquationRecord record(model);
      ASSERT_EQ(model.SetUp(), kEquations);
      std::vector<int> rowBlock(kEntries, -1), colBlock(kEntries, -1);
      int* rows = rowBlock.data();
      int* cols = colBlock.data();

      zebexp::FailAllocationAt(n);
      try {
        EXPECT_EQ(model.Pattern(rows, cols), kEquations);
        succeeded = true;
      } catch (const std::bad_alloc&) {
        ++failures;
      }
      zebexp::FailAllocationAt(0);

      std::set<QZ_ProcedureType*> held;
      EXPECT_TRUE(HoldersMatchReferences(record, held));
      EXPECT_EQ(zebexp::LiveProcedures(), procedures + held.size());
      EXPECT_LE(rows - rowBlock.data(), kEntries);
      if (!succeeded) {
        rows = rowBlock.data();
        cols = colBlock.data();
        EXPECT_EQ(model.Pattern(rows, cols), kEquations);
        EXPECT_EQ(rows - rowBlock.data(), kEntries);
        EXPECT_EQ(record.EquationCount(), kEquations);
        EXPECT_EQ(record.ProcedureCallCount(), 2);
      }
    }
    EXPECT_EQ(zebexp::LiveBlocks(), blocks);
    EXPECT_EQ(zebexp::LiveProcedures(), procedures);
  }
  EXPECT_TRUE(succeeded);
  // Two adapters with their blocks and derivative storage, and every
  // equation, the ordinary one included.
  EXPECT_GE(failures, 2 * 4 + kEquations);
}

}  // namespace
}  // namespace procedure_call_model_test
