// The host's value state: layers of the user's value, library assignments
// and defaults; attribute properties; readers; time derivatives; component
// lists with options; internal index sets; the set algebra the library uses.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/scripted_model.h"
#include "quorlith/generic.h"
#include "zebexp/assignment_log.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/render.h"
#include "zebexp/vars.h"

namespace value_state_test {
namespace {

class ValueState : public qztest::HostBalancedTest {
 protected:
  // A library assignment of `value` numbered k.
  template <class V>
  static long Library(QZ_VarParamProp& target, V value, int k) {
    return qztest::Library(target, value, 1, k);
  }
};

// Whichever comes first, the user's value stands; among library
// assignments the last wins; a value in the plain two-argument form is the
// host's own setting.
TEST_F(ValueState, TheUsersValueBeatsLibraryAssignmentsAndTheLastLibraryOneWins) {
  QZ_REALVARIABLE v(true);
  EXPECT_EQ(v.v(), 1.0);
  Library(v, 2.0, 1);
  Library(v, 3.0, 2);
  EXPECT_EQ(v.v(), 3.0);
  v.SetCurrentValue(YWValue(9.0));
  Library(v, 4.0, 3);
  EXPECT_EQ(v.v(), 9.0);
  EXPECT_TRUE(v.HasUserValue());

  QZ_REALVARIABLE w(true);
  w.SetCurrentValue(YWValue(5.0));
  Library(w, 6.0, 1);
  EXPECT_EQ(w.fv(), 5.0);
  QZ_Value plain(7.0, 0u);
  w.Assign(&plain);
  EXPECT_EQ(w.v(), 7.0);

  const auto& records = zebexp::AssignmentLog::Get().Records();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_TRUE(records[1].applied);
  EXPECT_FALSE(records[2].applied);
  EXPECT_FALSE(records[3].applied);
  EXPECT_EQ(records[0].a, 1);
  EXPECT_EQ(records[0].b, 0);
  EXPECT_EQ(v.Assign(nullptr), -1);
}

// The kinds the attributes keep: a whole number to a real is a real, a
// whole real to an integer parameter an integer.
TEST_F(ValueState, NumbersTakeTheKindOfTheirAttribute) {
  QZ_REALVARIABLE real(true);
  QZ_INTEGERPARAMETER integer(true);
  Library(real, 3600, 1);
  Library(integer, 7.0, 2);
  EXPECT_EQ(real.CurrentValue().ValueType(), YWValue::kReal);
  EXPECT_EQ(real.v(), 3600.0);
  EXPECT_EQ(integer.CurrentValue().ValueType(), YWValue::kInteger);
  EXPECT_EQ(integer.v(), 7);
  Library(real.UPPER(), 10, 3);
  EXPECT_EQ(real.QZ_UPPERValue(), 10.0);
  // The record keeps the value as the library gave it.
  EXPECT_EQ(zebexp::ValueText(zebexp::AssignmentLog::Get().Records()[0].value), "integer 3600");
}

TEST_F(ValueState, AttributesOfAVariable) {
  QZ_REALVARIABLE v(true);
  EXPECT_EQ(v.SPEC().v(), QZ_SPEC_FREE);
  EXPECT_EQ(v.CurrentSpec(), QZ_SPEC_FREE);
  EXPECT_FALSE(v.RECORD().v());
  EXPECT_FALSE(v.ISCONNECTED().v());
  EXPECT_FALSE(v.ISMATCHED().fv());
  EXPECT_EQ(&v.SPEC(), &v.SPEC());
  EXPECT_STREQ(v.SPEC().AttributeName(), "SPEC");

  Library(v.SPEC(), QZ_SPEC_FIXED, 1);
  Library(v.LOWER(), -5.0, 2);
  Library(v.RECORD(), true, 3);
  EXPECT_EQ(v.SPEC().v(), QZ_SPEC_FIXED);
  EXPECT_EQ(v.LOWER().v(), -5.0);
  EXPECT_EQ(v.QZ_LOWERValue(), -5.0);
  EXPECT_TRUE(v.RECORD().v());

  // The host's own flags; the user's specification stands.
  v.ISCONNECTED().SetCurrentValue(YWValue(true));
  v.ISMATCHED().SetCurrentValue(YWValue(true));
  EXPECT_TRUE(v.ISCONNECTED().v());
  EXPECT_TRUE(v.ISMATCHED().v());
  v.SPEC().SetCurrentValue(YWValue(QZ_SPEC_INITIAL));
  Library(v.SPEC(), QZ_SPEC_FREE, 4);
  EXPECT_EQ(v.SPEC().v(), QZ_SPEC_INITIAL);
  EXPECT_TRUE(v.SPEC().HasUserValue());

  const auto& records = zebexp::AssignmentLog::Get().Records();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].attribute, "SPEC");
  EXPECT_EQ(records[1].attribute, "LOWER");
  EXPECT_EQ(records[3].holder, &v);
  EXPECT_FALSE(records[3].applied);
}

// Objects of equal defaults read the same attributes until one is given a
// layer: what one is given, the others never see. An object keeps its
// attribute properties and time derivative when it takes another's
// attributes or is initialised again; the user's connection flags go with
// a fresh initialisation.
TEST_F(ValueState, EachObjectKeepsItsOwnLayersAndProperties) {
  QZ_REALVARIABLE a(true), b(true), c(true), plain(true);
  Library(a.SPEC(), QZ_SPEC_FIXED, 1);
  b.LOWER().SetCurrentValue(YWValue(-2.0));
  c.ISCONNECTED().SetCurrentValue(YWValue(true));
  EXPECT_EQ(a.CurrentSpec(), QZ_SPEC_FIXED);
  EXPECT_EQ(b.CurrentSpec(), QZ_SPEC_FREE);
  EXPECT_EQ(plain.CurrentSpec(), QZ_SPEC_FREE);
  EXPECT_EQ(b.QZ_LOWERValue(), -2.0);
  EXPECT_EQ(a.QZ_LOWERValue(), -1e37);
  EXPECT_EQ(plain.QZ_LOWERValue(), -1e37);
  EXPECT_TRUE(c.ISCONNECTED().v());
  EXPECT_FALSE(plain.CurrentAttribute(zebexp::Attribute::kIsConnected).Logical());

  // The user's flag stands against a library assignment.
  Library(c.ISCONNECTED(), false, 2);
  EXPECT_TRUE(c.ISCONNECTED().v());
  EXPECT_TRUE(c.ISCONNECTED().HasUserValue());
  EXPECT_FALSE(zebexp::AssignmentLog::Get().Records().back().applied);

  QZ_SpecVarParamProp* spec = &b.SPEC();
  QZ_Variable* derivative = &b.DERIVATIVE();
  b = a;
  EXPECT_EQ(b.CurrentSpec(), QZ_SPEC_FIXED);
  EXPECT_EQ(b.QZ_LOWERValue(), -1e37);
  EXPECT_EQ(&b.SPEC(), spec);
  EXPECT_EQ(&b.DERIVATIVE(), derivative);
  Library(b.SPEC(), QZ_SPEC_FREE, 3);
  EXPECT_EQ(b.CurrentSpec(), QZ_SPEC_FREE);
  EXPECT_EQ(a.CurrentSpec(), QZ_SPEC_FIXED);

  QZ_SpecVarParamProp* aSpec = &a.SPEC();
  a = plain;  // attributes of no layer, properties of its own
  EXPECT_EQ(a.CurrentSpec(), QZ_SPEC_FREE);
  EXPECT_EQ(&a.SPEC(), aSpec);

  QZ_LogicalVarParamProp* connected = &c.ISCONNECTED();
  c.InitializeSystemAttributes();
  EXPECT_EQ(&c.ISCONNECTED(), connected);
  EXPECT_FALSE(c.ISCONNECTED().v());
  EXPECT_FALSE(c.ISCONNECTED().HasUserValue());
}

// A layer whose value equals the default, or a value other objects hold
// too, is still a layer of its own: it beats later library assignments,
// goes with its object, and changing it changes neither the default nor
// any other object. Readers see the value as given: a real's sign of zero,
// a text's case.
TEST_F(ValueState, LayersOfEqualValuesStayApart) {
  QZ_REALVARIABLE a(true), b(true), plain(true);
  a.SetCurrentValue(YWValue(1.0));  // the default value
  Library(a, 2.0, 1);
  EXPECT_EQ(a.v(), 1.0);
  EXPECT_TRUE(a.HasUserValue());
  Library(a.LOWER(), -1e37, 2);  // the default bound
  Library(b.LOWER(), -1e37, 3);
  Library(a.UPPER(), 42.5, 4);  // a bound both hold
  Library(b.UPPER(), 42.5, 5);
  b = a;
  a.SetCurrentValue(YWValue(3.0));
  a.LOWER().SetCurrentValue(YWValue(-4.0));
  Library(a.UPPER(), 7.0, 6);
  EXPECT_EQ(a.v(), 3.0);
  EXPECT_EQ(a.QZ_LOWERValue(), -4.0);
  EXPECT_EQ(a.QZ_UPPERValue(), 7.0);
  EXPECT_EQ(b.v(), 1.0);
  EXPECT_TRUE(b.HasUserValue());
  EXPECT_EQ(b.QZ_LOWERValue(), -1e37);
  EXPECT_EQ(b.QZ_UPPERValue(), 42.5);
  EXPECT_EQ(plain.v(), 1.0);
  EXPECT_EQ(plain.QZ_LOWERValue(), -1e37);
  EXPECT_FALSE(plain.HasUserValue());

  // A library value back at the default, on an object with and without
  // properties made on first use: each keeps its properties and later
  // layers, and another object of the same defaults sees none of them.
  QZ_REALVARIABLE back(true), withProperty(true);
  Library(back, 5.0, 10);
  Library(back, 1.0, 11);
  EXPECT_EQ(back.v(), 1.0);
  Library(back.LOWER(), -2.0, 12);
  EXPECT_EQ(back.QZ_LOWERValue(), -2.0);
  EXPECT_EQ(back.v(), 1.0);
  QZ_LogicalVarParamProp* record = &withProperty.RECORD();
  Library(withProperty.LOWER(), -1e37, 13);
  Library(withProperty.SPEC(), QZ_SPEC_FREE, 14);
  EXPECT_EQ(&withProperty.RECORD(), record);
  Library(withProperty.UPPER(), 9.0, 15);
  EXPECT_EQ(withProperty.QZ_UPPERValue(), 9.0);
  EXPECT_EQ(plain.QZ_LOWERValue(), -1e37);
  EXPECT_EQ(plain.QZ_UPPERValue(), 1e37);
  EXPECT_EQ(plain.CurrentSpec(), QZ_SPEC_FREE);

  QZ_REALVARIABLE zero(true), negativeZero(true);
  zero.SetCurrentValue(YWValue(0.0));
  negativeZero.SetCurrentValue(YWValue(-0.0));
  EXPECT_FALSE(std::signbit(zero.v()));
  EXPECT_TRUE(std::signbit(negativeZero.v()));

  QZ_STRINGPARAMETER upper(true), lower(true), again(true);
  Library(upper, "No", 7);
  Library(lower, "no", 8);
  Library(again, "No", 9);
  EXPECT_STREQ(upper.v(), "No");
  EXPECT_STREQ(lower.v(), "no");
  again.SetCurrentValue(YWValue("Yes"));
  EXPECT_STREQ(upper.v(), "No");
  EXPECT_STREQ(again.v(), "Yes");
}

TEST_F(ValueState, TheTimeDerivativeIsOneVariableOfItsOwn) {
  QZ_REALVARIABLE v(true);
  QZ_Variable& d = v.DERIVATIVE();
  EXPECT_EQ(&v.DERIVATIVE(), &d);
  EXPECT_EQ(d.DerivativeOf(), &v);
  EXPECT_EQ(v.DerivativeOf(), nullptr);
  EXPECT_EQ(d.v(), 0.0);
  EXPECT_TRUE(d.IsSolverVariable());
  d.SetCurrentValue(YWValue(0.25));
  EXPECT_EQ(v.DERIVATIVE().v(), 0.25);
  EXPECT_EQ(v.v(), 1.0);
}

TEST_F(ValueState, ParameterReaders) {
  QZ_REALPARAMETER r(true);
  QZ_INTEGERPARAMETER i(true);
  QZ_STRINGPARAMETER s(true);
  QZ_LOGICALPARAMETER l(true);
  QZ_FalseLOGICALPARAMETER connected(true);
  EXPECT_EQ(r.v(), 0.0);
  EXPECT_EQ(i.v(), 0);
  EXPECT_STREQ(s.v(), "");
  EXPECT_FALSE(l.v());
  EXPECT_FALSE(connected.fv());
  Library(r, 1.5, 1);
  Library(i, 4, 2);
  Library(s, "Vapor-Only", 3);
  Library(l, true, 4);
  connected.SetCurrentValue(YWValue(true));
  EXPECT_EQ(r.fv(), 1.5);
  EXPECT_EQ(i.fv(), 4);
  EXPECT_STREQ(static_cast<const char*>(s), "Vapor-Only");
  EXPECT_TRUE(l.fv());
  EXPECT_TRUE(connected.v());
  Library(s.VALID(), QZ_StrSetValue("A\"B\""), 5);
  EXPECT_EQ(s.VALID().v().SetSize(), 2);
  EXPECT_EQ(s.CurrentValidSet().SetSize(), 2);
}

// Options of a component list are found by name without regard to case; an
// unknown one reads as an empty set. The list's set follows its components.
TEST_F(ValueState, ComponentListsWithOptions) {
  QZ_COMPONENTLISTNAME list(true);
  const char* names[] = {"WATER", "METHANOL"};
  list.SetComponents(names, 2);
  EXPECT_EQ(list.v().SetSize(), 2);
  EXPECT_STREQ(list.fv().String(1), "METHANOL");
  EXPECT_EQ(list.Components().Members().SetSize(), 2);

  QZ_ComponentListOptionArray& options = list.OptionArray();
  options.SetOption("SUBSTREAM-NAMES", QZ_StrSetValue("CI\"NC\""));
  options.SetOption("CHEMISTRY", YWValue("GLOBAL"));
  EXPECT_EQ(options("substream-names").v().SetSize(), 2);
  EXPECT_STREQ(options("Chemistry").fv().String(0), "GLOBAL");
  EXPECT_EQ(options("NO-SUCH-OPTION").v().SetSize(), 0);
  EXPECT_EQ(options(nullptr).v().SetSize(), 0);
  EXPECT_EQ(options.Count(), 2);

  QZ_COMPONENTLISTNAME copy(true);
  copy = list;
  EXPECT_EQ(copy.ComponentCount(), 2);
  EXPECT_EQ(copy.OptionArray()("CHEMISTRY").v().SetSize(), 1);

  QZ_GENERICPORT port;
  EXPECT_FALSE(port.IsConnected.v());
  EXPECT_EQ(port.ComponentList.v().SetSize(), 0);
  EXPECT_EQ(port.PropertyCount(), 0);  // the host's members are not registered

  // A list never given anything reads empty; a copy of it empties the copy.
  const QZ_COMPONENTLISTNAME& unused = port.ComponentList;
  EXPECT_EQ(unused.ComponentCount(), 0);
  EXPECT_STREQ(unused.Component(0), "");
  EXPECT_EQ(unused.OptionArray().Count(), 0);
  EXPECT_EQ(unused.PropertiesCallDepth(), 0);
  EXPECT_EQ(port.ComponentList.RoutineListId(), 0);
  copy = port.ComponentList;
  EXPECT_EQ(copy.ComponentCount(), 0);
  EXPECT_EQ(copy.v().SetSize(), 0);
  EXPECT_EQ(copy.OptionArray().Count(), 0);
}

TEST_F(ValueState, InternalIndexSetsTakeTheirMembersWithThePass) {
  QZ_GENERICMODEL model;
  QZ_INTEGERSET set;
  set.AddProperty(&model, "QZ_SUB_SET1", nullptr, 0, false);
  QZ_Value one(QZ_IntSetValue(1, 1), 0, 1, 3);
  EXPECT_EQ(model.InitialiseInternalIndexSet(set, &one, 0), 0);
  EXPECT_EQ(set.v().SetSize(), 1);
  QZ_Value none(QZ_IntSetValue(), 0, 1, 3);
  EXPECT_EQ(model.InitialiseInternalIndexSet(set, &none, 1), 0);
  EXPECT_EQ(set.fv().SetSize(), 0);
  EXPECT_EQ(model.InitialiseInternalIndexSet(set, nullptr, 0), QZ_Set::kRefused);
  const auto& records = zebexp::AssignmentLog::Get().Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].pass, 0);
  EXPECT_EQ(records[1].pass, 1);
  EXPECT_EQ(records[1].k, 3);
}

// A set given more members than a set holds is refused whole: it keeps
// the members it had (never emptied or cut short), the refusal is noted
// once with the size asked for, and a set of the limit is taken.
TEST_F(ValueState, IndexSetsRefuseMoreMembersThanTheLimit) {
  QZ_GENERICMODEL model;
  QZ_INTEGERSET set;
  set.AddProperty(&model, "QZ_SUB_SET1", nullptr, 0, false);
  zebexp::TakeRefusedIndexSet();
  QZ_Value three(QZ_IntSetValue(1, 3), 0, 1, 3);
  ASSERT_EQ(model.InitialiseInternalIndexSet(set, &three, 0), 0);
  QZ_Value above(QZ_IntSetValue(1, zebexp::kLargestIndexSet + 1), 0, 1, 3);
  EXPECT_EQ(model.InitialiseInternalIndexSet(set, &above, 1), QZ_Set::kRefused);
  EXPECT_EQ(set.v().SetSize(), 3);
  const zebexp::RefusedIndexSet refused = zebexp::TakeRefusedIndexSet();
  EXPECT_EQ(refused.set, &set);
  EXPECT_EQ(refused.size, zebexp::kLargestIndexSet + 1);
  EXPECT_EQ(zebexp::TakeRefusedIndexSet().size, 0);  // taken once
  QZ_Value limit(QZ_IntSetValue(1, zebexp::kLargestIndexSet), 0, 1, 3);
  EXPECT_EQ(model.InitialiseInternalIndexSet(set, &limit, 1), 0);
  EXPECT_EQ(set.v().SetSize(), zebexp::kLargestIndexSet);
  EXPECT_EQ(zebexp::TakeRefusedIndexSet().size, 0);
}

// A set's members the user gave stand against library assignments; the
// host's own (two-argument) values still apply.
TEST_F(ValueState, SetsFollowTheSameLayers) {
  QZ_STRINGSET set(true);
  Library(set, QZ_StrSetValue("A\""), 1);
  EXPECT_EQ(set.v().SetSize(), 1);
  set.SetCurrentValue(QZ_StrSetValue("X\"Y\""));
  Library(set, QZ_StrSetValue("B\""), 2);
  EXPECT_STREQ(set.v().String(0), "X");
  QZ_Value plain(QZ_StrSetValue("C\""), 0u);
  set.Assign(&plain);
  EXPECT_STREQ(set.v().String(0), "C");
  EXPECT_FALSE(zebexp::AssignmentLog::Get().Records()[1].applied);
}

TEST_F(ValueState, SetAlgebra) {
  // The kind-less empty set reads as an empty set of texts everywhere.
  QZ_SetValue empty(8);
  EXPECT_EQ(empty.SetSize(), 0);
  EXPECT_TRUE(empty == QZ_StrSetValue());
  EXPECT_FALSE(empty >= "A");
  YWValue grown = empty;
  grown += "Water";
  grown += "WATER";  // held already, without regard to case
  grown += QZ_StrSetValue("Methanol\"");
  EXPECT_EQ(grown.SetSize(), 2);
  EXPECT_NE(grown.ValueType() & 5, 0);

  // Intersection keeps the first set's order; difference; comparison.
  YWValue first = QZ_StrSetValue("C\"A\"B\"");
  first *= QZ_StrSetValue("B\"C\"");
  EXPECT_TRUE(first == QZ_StrSetValue("C\"B\""));
  EXPECT_FALSE(first == QZ_StrSetValue("B\"C\""));
  first -= QZ_StrSetValue("c\"");
  EXPECT_TRUE(first == QZ_StrSetValue("b\""));
  QZ_STRINGSET names(true);
  EXPECT_EQ(names.SetMembers(empty), 0);
}

// A record's objects read null once destroyed; its name stays.
TEST_F(ValueState, RecordsOutliveTheirObjects) {
  {
    QZ_REALVARIABLE v(true);
    QZ_GENERICMODEL owner;
    v.AddProperty(&owner, "GONE", nullptr, 0, false);
    Library(v.SPEC(), QZ_SPEC_FIXED, 1);
  }
  const auto& records = zebexp::AssignmentLog::Get().Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].holder, nullptr);
  EXPECT_EQ(records[0].target, nullptr);
  EXPECT_EQ(records[0].name, "GONE");
}

}  // namespace
}  // namespace value_state_test
