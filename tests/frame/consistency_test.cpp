// The check that the two equation views agree: it passes for every type of
// the table, and it catches views that differ.

#include "zebexp/consistency.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "catalog/container_types.h"
#include "common/numbering.h"
#include "common/type_table.h"
#include "frame/container_ops.h"
#include "kit_fixture.h"
#include "zebexp/assignment_log.h"
#include "zebexp/simulation.h"

namespace kit_test {

using namespace qz::expr;

// The group base of a type's first level: a type derived from another
// type of the table takes its own after its base's groups.
template <class T, class = void>
struct HasGroupBase : std::false_type {};
template <class T>
struct HasGroupBase<T, std::void_t<decltype(&T::m_groupBase)>> : std::true_type {};
template <class Base, class T>
int FirstGroupBase(T& m) {
  if constexpr (HasGroupBase<Base>::value)
    return FirstGroupBase<QZ_GENERICMODEL>(static_cast<Base&>(m));
  else
    return m.m_groupBase;
}

// Every type, built and driven as the host does, gives two views that agree,
// with its group base read from the host's last group, and statement and
// assignment numbers in order.
TEST_F(KitTest, EveryTypeOfTheTableHasConsistentViews) {
  ASSERT_EQ(std::size(qztest::kTypeRows), 93u);
  std::size_t visited = 0;
  qztest::ForEachType([&](auto type, const qztest::TypeRow& row) {
    using T = typename decltype(type)::Type;
    ++visited;
    SCOPED_TRACE(row.name);
    std::unique_ptr<T> object(new T(true, nullptr));
    zebexp::Simulation simulation;
    Provided provided;
    BindAlone(simulation, *object, provided);
    object->SetDims();
    zebexp::AssignmentLog::Get().Clear();
    if (RefusesAlone(row.name)) {
      EXPECT_EQ(object->ExecuteAssignments(1, 0), qz::kUnboundReference);
      EXPECT_EQ(object->SetUpEquations(), qz::kUnboundReference);
      return;
    }
    EXPECT_GE(object->ExecuteAssignments(1, 0), 0);
    if (RefusesEquationsAlone(row.name)) {
      EXPECT_EQ(object->SetUpEquations(), qz::kUnboundReference);
      return;
    }
    const zebexp::ConsistencyReport report = zebexp::CheckConsistency(*object, 40);
    EXPECT_TRUE(report.ok()) << report.Text();
    EXPECT_EQ(report.setUpResult, report.patternResult);
    EXPECT_EQ(FirstGroupBase<typename decltype(type)::Base>(*object), 40);
    // The numbers the type registered keep its walk's order: statement
    // numbers and their groups, and assignment numbers within each run of
    // a hook, never decrease (common/numbering.h; a type's listed exception
    // passes over the rule it names).
    for (const std::string& problem : qztest::NumberingProblems(row.name, *object, 40))
      ADD_FAILURE() << problem;
  });
  EXPECT_EQ(visited, 93u);
}

// --- views that differ ---------------------------------------------------------------

enum class Fault {
  kNone,
  kGroup,          // set-up opens another group
  kMissingEntry,   // set-up leaves an operand out
  kOtherVariable,  // set-up declares another variable
  kEntryOrder,     // set-up declares the operands in another order
  kExtraEquation,  // the pattern registers one more equation
  kCount,          // set-up counts one more
  kConditional,    // set-up closes no branch
  kBranches,       // a block whose ELSE holds fewer equations
  kIndexGap,       // the pattern skips an index
};

// Both views written by hand, each with the fault asked for.
class HandWritten : public QZ_GENERICMODEL {
 public:
  explicit HandWritten(Fault fault) : m_fault(fault) {
    A.AddProperty(this, "A", nullptr, 0, false);
    B.AddProperty(this, "B", nullptr, 0, false);
  }

  int SetUpEquations() override {
    QZ_GENERICMODEL::SetUpEquations();
    const int base = m_stLastGroup;
    int count = 0;
    SetGroupLimits(base + (m_fault == Fault::kGroup ? 2 : 1));
    ++count;
    if (m_fault == Fault::kEntryOrder) {
      AddNonZero(B);
      AddNonZero(A);
    } else {
      AddNonZero(m_fault == Fault::kOtherVariable ? B : A);
      if (m_fault != Fault::kMissingEntry) AddNonZero(B);
    }
    // A block: THEN A = 0, ELSE B = 0 (or nothing).
    const int saved = count;
    SetGroupLimits(base + 2);
    ++count;
    AddNonZero(A);
    if (m_fault != Fault::kConditional) AddConditional();
    count = saved;
    if (m_fault != Fault::kBranches) {
      SetGroupLimits(base + 2);
      ++count;
      AddNonZero(B);
    }
    AddConditional();
    if (m_fault == Fault::kCount) ++count;
    m_base = base;
    return SetLocalEqnCount(m_fault == Fault::kBranches ? count + 1 : count);
  }

  int JacPattern(int*& rows, int*& cols, QZ_EquationType** equations) override {
    ResetExpressions();
    int counter = QZ_GENERICMODEL::JacPattern(rows, cols, equations);
    if (m_fault == Fault::kIndexGap) ++counter;
    AddEquation("QZ_Eqn1", counter, m_base + 1);  // A = B
    AddOp(OpSubtract, counter - 1);
    AddTerm(A, rows, cols, counter - 1);
    AddTerm(B, rows, cols, counter - 1);
    const int saved = counter;
    AddEquation("QZ_Eqn2", counter, m_base + 2);  // A = 0
    AddOp(OpUnaryPlus, counter - 1);
    AddTerm(A, rows, cols, counter - 1);
    AddConditional();
    AddCondExpress(saved, "QZ_If1", 1);
    AddOp(OpGt, counter - 1);
    AddTerm(A, rows, cols, counter - 1);
    AddTerm(0, counter - 1);
    EndCondExpress(counter - 1);
    counter = saved;
    if (m_fault != Fault::kBranches) {
      AddEquation("QZ_Eqn3", counter, m_base + 2);  // B = 0
      AddOp(OpUnaryPlus, counter - 1);
      AddTerm(B, rows, cols, counter - 1);
    }
    AddConditional();
    if (m_fault == Fault::kExtraEquation) {
      AddEquation("QZ_Eqn4", counter, m_base + 3);
      AddOp(OpUnaryPlus, counter - 1);
      AddTerm(B, rows, cols, counter - 1);
    }
    return m_fault == Fault::kBranches ? counter + 1 : counter;
  }

  QZ_REALVARIABLE A;
  QZ_REALVARIABLE B;

 private:
  Fault m_fault;
  int m_base = 0;
};

TEST_F(KitTest, TheCheckCatchesViewsThatDiffer) {
  struct Case {
    Fault fault;
    const char* problem;  // a part of the first problem reported
  } cases[] = {
      {Fault::kNone, nullptr},
      {Fault::kGroup, "set-up opened group 6, the pattern registered it in group 5"},
      {Fault::kMissingEntry, "set-up declared A, its operands are A B"},
      {Fault::kOtherVariable, "set-up declared B B, its operands are A B"},
      {Fault::kEntryOrder, "set-up declared B A, its operands are A B"},
      {Fault::kExtraEquation, "set-up counts 2 equation(s), the pattern 3"},
      {Fault::kCount, "set-up counts 3 equation(s), the pattern 2"},
      {Fault::kConditional, "pattern closes a branch (AddConditional) where set-up has"},
      {Fault::kBranches, "block QZ_If1: THEN holds 1 equation(s), ELSE 0"},
      {Fault::kIndexGap, "no equation has index 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    HandWritten model(c.fault);
    const zebexp::ConsistencyReport report = zebexp::CheckConsistency(model, 4);
    if (c.problem == nullptr) {
      EXPECT_TRUE(report.ok()) << report.Text();
      continue;
    }
    EXPECT_FALSE(report.ok());
    EXPECT_NE(report.Text().find(c.problem), std::string::npos) << report.Text();
  }
}

// A walk whose views differ. The walk cannot ask which view runs it; the
// test owns a switch that is on while the set-up view runs, and the walk
// writes another equation in each.
bool g_settingUp = false;

#define QZ_BODY_KITDRIFT(ROW)           \
  ROW(MEMBER, A, QZ_NOTYPE, 0, nullptr) \
  ROW(MEMBER, B, QZ_NOTYPE, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, KITDRIFT, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, KITDRIFT, QZ_GENERICMODEL)

void QZ_KITDRIFT::Equations(qz::EquationWalk& eq) {
  eq.Equation(1, 1, Equals(A, g_settingUp ? Expr(A) : Expr(B)));
}

class Drifting : public QZ_KITDRIFT {
 public:
  int SetUpEquations() override {
    g_settingUp = true;
    const int result = QZ_KITDRIFT::SetUpEquations();
    g_settingUp = false;
    return result;
  }
};

TEST_F(KitTest, TheCheckCatchesAWalkThatDriftsBetweenItsViews) {
  Drifting model;
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(model);
  EXPECT_FALSE(report.ok());
  EXPECT_NE(report.Text().find("set-up declared A A, its operands are A B"), std::string::npos)
      << report.Text();
}

}  // namespace kit_test
