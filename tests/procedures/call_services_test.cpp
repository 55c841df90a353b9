// The host's services around a procedure call: component lists and the list
// ids the routine libraries know them by, and the variable services the
// write-back uses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/host_balance.h"
#include "zebexp/routines.h"
#include "zebexp/vars.h"

namespace call_services_test {
namespace {

using ProcedureCallServices = qztest::HostBalancedTest;

// A list's id reaches the routine libraries once it has components, stays
// while they do not change, and goes back when the list goes; lists the
// libraries cannot take have none.
TEST_F(ProcedureCallServices, ComponentListIds) {
  const char* two[] = {"WATER", "METHANOL"};
  QZ_COMPONENTLISTNAME a, b;
  EXPECT_EQ(a.RoutineListId(), 0);  // no components yet
  a.SetComponents(two, 2);
  b.SetComponents(two + 1, 1);
  const int idA = a.RoutineListId();
  const int idB = b.RoutineListId();
  EXPECT_GT(idA, 0);
  EXPECT_GT(idB, 0);
  EXPECT_NE(idA, idB);
  EXPECT_EQ(a.RoutineListId(), idA);
  EXPECT_STREQ(a.Component(1), "METHANOL");
  EXPECT_STREQ(a.Component(2), "");

  std::vector<std::string> many(zebexp::kMaxListComponents + 1, "WATER");
  std::vector<const char*> names;
  for (const std::string& n : many) names.push_back(n.c_str());
  a.SetComponents(names.data(), static_cast<int>(names.size()));
  EXPECT_EQ(a.RoutineListId(), 0);  // more than a routine library takes
  a.SetComponents(two, 2);
  EXPECT_EQ(a.RoutineListId(), idA);  // the id stays with the list

  int freed = 0;
  {
    QZ_COMPONENTLISTNAME c;
    c.SetComponents(two, 1);
    freed = c.RoutineListId();
  }
  QZ_COMPONENTLISTNAME d;
  const char* reversed[] = {"METHANOL", "WATER"};  // names no list holds
  d.SetComponents(reversed, 2);
  EXPECT_EQ(d.RoutineListId(), freed);  // ids are reused

  a.BeginPropertiesCall();
  EXPECT_EQ(a.PropertiesCallDepth(), 1);
  a.EndPropertiesCall();
  a.EndPropertiesCall();  // unmatched: ignored
  EXPECT_EQ(a.PropertiesCallDepth(), 0);
  EXPECT_EQ(a.PropertiesCallCount(), 1u);
}

// Numbers written into variables keep the kind of value they hold; only
// variables are solver variables.
TEST_F(ProcedureCallServices, VariableServices) {
  QZ_REALVARIABLE real;
  QZ_INTEGERPARAMETER integer;
  QZ_STRINGPARAMETER text;
  QZ_STRINGSET set;
  real.SetCurrentValue(2.5);
  EXPECT_EQ(real.CurrentValue().Real(), 2.5);
  integer.SetCurrentValue(7.0);
  EXPECT_EQ(integer.CurrentValue().ValueType(), YWValue::kInteger);
  EXPECT_EQ(integer.CurrentValue().Integer(), 7);
  integer.SetCurrentValue(1e12);  // no integer: taken as a real
  EXPECT_EQ(integer.CurrentValue().Real(), 1e12);
  text.SetCurrentValue("ABC");
  EXPECT_STREQ(text.CurrentValue().String(), "ABC");
  text.SetCurrentValue(static_cast<const char*>(nullptr));
  EXPECT_STREQ(text.CurrentValue().String(), "");

  EXPECT_TRUE(real.IsSolverVariable());
  EXPECT_FALSE(integer.IsSolverVariable());
  EXPECT_FALSE(text.IsSolverVariable());
  EXPECT_FALSE(set.IsSolverVariable());
  EXPECT_FALSE(real.IsDefaultAssignment());
  EXPECT_EQ(real.QZ_UPPERValue(), real.CurrentUpper().Real());
  EXPECT_LT(real.QZ_LOWERValue(), real.QZ_UPPERValue());
}

}  // namespace
}  // namespace call_services_test
