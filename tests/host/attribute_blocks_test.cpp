// Objects whose defaults and layers are alike hold one block of attributes
// between them: a change to one object, of any kind, must reach that object
// alone; an object's attribute properties and time derivative stay its own;
// the block outlives each of its holders but the last.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/scripted_model.h"
#include "zebexp/assignment_log.h"
#include "zebexp/values.h"
#include "zebexp/vars.h"

namespace attribute_blocks_test {
namespace {

class AttributeBlocks : public qztest::HostBalancedTest {
 protected:
  template <class V>
  static void Library(QZ_VarParamProp& target, V value, int k) {
    qztest::Library(target, value, 1, k);
  }
  // What the stream assignments give most variables: a bound of 0 and a
  // fixed specification.
  static void Layer(QZ_REALVARIABLE& v) {
    Library(v.LOWER(), 0.0, 1);
    Library(v.SPEC(), QZ_SPEC_FIXED, 2);
  }
};

// A model whose run assigns what the test gives it.
class Scripted : public QZ_ModelType {
 public:
  std::function<void()> run;
  long ExecuteAssignments(int, int) override {
    if (run) run();
    return 0;
  }
};

struct Reading {
  double value, lower, upper;
  QZ_SpecType spec;
};
Reading Read(const QZ_REALVARIABLE& v) {
  return {v.v(), v.QZ_LOWERValue(), v.QZ_UPPERValue(), v.CurrentSpec()};
}
std::string Text(const Reading& r) {
  return std::to_string(r.value) + " [" + std::to_string(r.lower) + ", " + std::to_string(r.upper) +
         "] spec " + std::to_string(r.spec);
}

// Each change goes to `a` of three variables that hold the same layers
// (b has made a property first, which then holds its attributes); b and c
// must read as before: value 1, bounds [0, 1e37], fixed.
TEST_F(AttributeBlocks, AChangeReachesItsObjectAlone) {
  const Reading layered{1.0, 0.0, 1e37, QZ_SPEC_FIXED};
  struct Case {
    const char* name;
    std::function<void(QZ_REALVARIABLE&)> change;
    Reading expected;  // what a reads after it
  };
  const std::vector<Case> cases = {
      {"library bound of another attribute",
       [](QZ_REALVARIABLE& a) { Library(a.UPPER(), 5.0, 3); },
       {1.0, 0.0, 5.0, QZ_SPEC_FIXED}},
      {"user bound over the library's",
       [](QZ_REALVARIABLE& a) { a.LOWER().SetCurrentValue(YWValue(-3.0)); },
       {1.0, -3.0, 1e37, QZ_SPEC_FIXED}},
      {"library bound back at its default",
       [](QZ_REALVARIABLE& a) { Library(a.LOWER(), -1e37, 1); },
       {1.0, -1e37, 1e37, QZ_SPEC_FIXED}},
      {"user value and user specification",
       [](QZ_REALVARIABLE& a) {
         a.SetCurrentValue(7.0);
         a.SPEC().SetCurrentValue(YWValue(QZ_SPEC_FREE));
       },
       {7.0, 0.0, 1e37, QZ_SPEC_FREE}},
      {"a fourth layer beyond the block's three",
       [](QZ_REALVARIABLE& a) {
         a.SPEC().SetCurrentValue(YWValue(QZ_SPEC_INITIAL));
         Library(a.UPPER(), 9.0, 3);
       },
       {1.0, 0.0, 9.0, QZ_SPEC_INITIAL}},
      {"the attributes of a plain variable",
       [](QZ_REALVARIABLE& a) {
         const QZ_REALVARIABLE plain(true);
         a = plain;
       },
       {1.0, -1e37, 1e37, QZ_SPEC_FREE}},
      {"initialised again",
       [](QZ_REALVARIABLE& a) { a.InitializeSystemAttributes(); },
       {1.0, -1e37, 1e37, QZ_SPEC_FREE}},
      {"a derivative, then a bound",
       [](QZ_REALVARIABLE& a) {
         a.DERIVATIVE().SetCurrentValue(2.0);
         Library(a.UPPER(), 4.0, 3);
       },
       {1.0, 0.0, 4.0, QZ_SPEC_FIXED}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QZ_REALVARIABLE a(true), b(true), c2(true);
    b.RECORD();  // b's first property, made before its layers
    for (QZ_REALVARIABLE* v : {&a, &b, &c2}) Layer(*v);
    c.change(a);
    EXPECT_EQ(Text(Read(a)), Text(c.expected));
    EXPECT_EQ(Text(Read(b)), Text(layered));
    EXPECT_EQ(Text(Read(c2)), Text(layered));
    EXPECT_FALSE(b.HasUserValue());
    EXPECT_FALSE(b.SPEC().HasUserValue());
  }
}

// The properties and the derivative stay with their object through every
// change of its attributes, and are the same objects at every call.
TEST_F(AttributeBlocks, PropertiesAndDerivativeStayWithTheirObject) {
  QZ_REALVARIABLE a(true), other(true);
  QZ_RealVarParamProp* lower = &a.LOWER();  // the first: holds a's attributes
  QZ_SpecVarParamProp* spec = &a.SPEC();
  QZ_Variable* derivative = &a.DERIVATIVE();
  Layer(a);
  Layer(other);
  Library(other.UPPER(), 8.0, 3);
  a = other;
  EXPECT_EQ(a.QZ_UPPERValue(), 8.0);
  a.InitializeSystemAttributes();
  Library(a.RECORD(), true, 4);
  EXPECT_EQ(&a.LOWER(), lower);
  EXPECT_EQ(&a.SPEC(), spec);
  EXPECT_EQ(&a.DERIVATIVE(), derivative);
  EXPECT_EQ(derivative->DerivativeOf(), &a);
  EXPECT_EQ(lower->v(), -1e37);
  EXPECT_EQ(spec->v(), QZ_SPEC_FREE);
  EXPECT_TRUE(a.RECORD().v());
  EXPECT_FALSE(other.RECORD().v());
  EXPECT_EQ(other.QZ_UPPERValue(), 8.0);
}

// Holders go in any order; those left read their layers.
TEST_F(AttributeBlocks, TheBlockOutlivesEachHolderButTheLast) {
  std::vector<std::unique_ptr<QZ_REALVARIABLE>> vars;
  for (int i = 0; i < 4; ++i) {
    vars.push_back(std::make_unique<QZ_REALVARIABLE>(true));
    Layer(*vars.back());
  }
  vars.erase(vars.begin());      // the first holder
  vars.erase(vars.begin() + 1);  // one in between
  for (const auto& v : vars) EXPECT_EQ(Text(Read(*v)), Text({1.0, 0.0, 1e37, QZ_SPEC_FIXED}));
  vars.clear();
  QZ_REALVARIABLE later(true);  // the same layers again, after every holder went
  Layer(later);
  EXPECT_EQ(Text(Read(later)), Text({1.0, 0.0, 1e37, QZ_SPEC_FIXED}));
}

// A run that no longer makes an assignment withdraws it from its object
// only; a set value (kept by its object alone) likewise.
TEST_F(AttributeBlocks, WithdrawalsAndSetValuesStayWithTheirObject) {
  QZ_REALVARIABLE a(true), b(true);
  Scripted model;
  bool assign = true;
  model.run = [&] {
    if (assign) Library(a.LOWER(), 0.0, 1);
  };
  zebexp::RunAssignments(model, 0, 0);
  Library(b.LOWER(), 0.0, 1);
  assign = false;
  zebexp::RunAssignments(model, 0, 0);
  EXPECT_EQ(a.QZ_LOWERValue(), -1e37);
  EXPECT_EQ(b.QZ_LOWERValue(), 0.0);

  QZ_STRINGPARAMETER p(true), q(true);
  const QZ_StrSetValue ab("A\"B\"");
  Library(p.VALID(), ab, 1);
  Library(q.VALID(), ab, 1);
  Library(p.VALID(), QZ_StrSetValue(static_cast<const char*>(nullptr)), 1);  // the default
  EXPECT_EQ(p.CurrentValidSet().SetSize(), 0);
  ASSERT_EQ(q.CurrentValidSet().SetSize(), 2);
  EXPECT_STREQ(q.CurrentValidSet().String(1), "B");
}

}  // namespace
}  // namespace attribute_blocks_test
