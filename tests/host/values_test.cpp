#include "zebexp/values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/host_balance.h"

namespace values_test {
namespace {

std::vector<std::string> Members(const YWValue& set) {
  std::vector<std::string> out;
  for (QZ_StringSetIter it(set); it.More(); it.Next()) out.emplace_back(it.Current());
  return out;
}

using Values = qztest::HostBalancedTest;

TEST_F(Values, QuoteTerminatedTextGivesOneMemberPerQuote) {
  struct Case {
    const char* text;
    std::vector<std::string> members;
  } cases[] = {
      {"No\"Yes\"", {"No", "Yes"}},
      {"\"Bulk\"", {"", "Bulk"}},  // a leading quote is an empty first member
      {" \"", {" "}},
      {"", {}},
      {nullptr, {}},
      {"Tail\"dropped", {"Tail"}},  // text after the last quote is no member
  };
  for (const Case& c : cases) {
    QZ_StrSetValue set(c.text);
    EXPECT_EQ(Members(set), c.members) << (c.text ? c.text : "(null)");
    EXPECT_EQ(set.SetSize(), static_cast<int>(c.members.size()));
    EXPECT_NE(set.ValueType() & 8, 0);
  }
}

TEST_F(Values, TypeCodesMarkSetsAndTheirElementKind) {
  EXPECT_EQ(YWValue("x").ValueType(), 5);
  EXPECT_EQ(YWValue(3).ValueType(), 2);
  QZ_StrSetValue texts("a\"");
  QZ_IntSetValue ints(1, 2);
  EXPECT_EQ(texts.ValueType() & 8, 8);
  EXPECT_NE(texts.ValueType() & 5, 0);
  EXPECT_EQ(ints.ValueType() & 8, 8);
  EXPECT_EQ(ints.ValueType() & 5, 0);
  EXPECT_EQ(YWValue(2.5).ValueType() & 8, 0);
}

TEST_F(Values, IntegerRangesAreEmptyBelowTheirStart) {
  EXPECT_EQ(QZ_IntSetValue(1, 0).SetSize(), 0);
  EXPECT_EQ(QZ_IntSetValue(1, -5).SetSize(), 0);
  QZ_IntSetValue three(1, 3);
  ASSERT_EQ(three.SetSize(), 3);
  EXPECT_EQ(three.Integer(0), 1);
  EXPECT_EQ(three.Integer(2), 3);
  EXPECT_EQ(three.Integer(3), 0);
  std::vector<int> seen;
  for (QZ_IntegerSetIter it(three); it.More(); it.Next()) seen.push_back(it.Current());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

// Set texts of integers: items ended by quotes, ":N" running the item
// before it up to N; a text that is no such list gives the empty set.
TEST_F(Values, IntegerSetTextsReadItemsAndRanges) {
  struct Case {
    const char* text;
    std::vector<int> members;
  } cases[] = {
      {"1\":4\"", {1, 2, 3, 4}},
      {"1\":2\"", {1, 2}},
      {"3\"1\":2\"", {3, 1, 2}},
      {"2\":2\"", {2}},
      {"-1\":1\"", {-1, 0, 1}},
      {"", {}},
      {nullptr, {}},
      {"4\":1\"", {}},           // a range running down
      {"\":4\"", {}},            // a range without its start
      {"1\":4", {}},             // the last item without its quote
      {"x\"", {}},               // no number
      {"1\"\"", {}},             // an empty item
      {"9999999999\"", {}},      // outside the int range
      {"1\":2000000000\"", {}},  // more members than a set text may make
  };
  for (const Case& c : cases) {
    const QZ_IntSetValue set(c.text);
    std::vector<int> seen;
    for (QZ_IntegerSetIter it(set); it.More(); it.Next()) seen.push_back(it.Current());
    EXPECT_EQ(seen, c.members) << (c.text ? c.text : "(null)");
    EXPECT_EQ(set.ValueType() & 5, 0) << "a set of integers";
  }
  EXPECT_TRUE(QZ_IntSetValue("1\"") == QZ_IntSetValue(1, 1));
}

TEST_F(Values, SetAlgebraKeepsOrderAndIgnoresCase) {
  QZ_StrSetValue a("H2O\"CH4\"N2\"");
  QZ_StrSetValue b("n2\"co2\"h2o\"");

  YWValue meet = a;
  meet *= b;
  EXPECT_EQ(Members(meet), (std::vector<std::string>{"H2O", "N2"}));  // a's order

  YWValue join = a;
  join += b;
  EXPECT_EQ(Members(join), (std::vector<std::string>{"H2O", "CH4", "N2", "co2"}));

  YWValue rest = a;
  rest -= b;
  EXPECT_EQ(Members(rest), (std::vector<std::string>{"CH4"}));

  EXPECT_TRUE(a >= "ch4");
  EXPECT_FALSE(a >= "AR");
  EXPECT_FALSE(a >= nullptr);
  EXPECT_TRUE(QZ_IntSetValue(1, 3) >= "2");
}

TEST_F(Values, EqualityAndClearing) {
  EXPECT_TRUE(QZ_SetValue(8) == QZ_StrSetValue());
  EXPECT_TRUE(QZ_SetValue(8) == QZ_IntSetValue(1, 0));
  EXPECT_FALSE(QZ_SetValue(8) == QZ_StrSetValue("A\""));
  EXPECT_TRUE(QZ_StrSetValue("A\"b\"") == QZ_StrSetValue("a\"B\""));
  EXPECT_FALSE(QZ_StrSetValue("A\"B\"") == QZ_StrSetValue("B\"A\""));
  EXPECT_TRUE(YWValue("Yes") == YWValue("YES"));
  EXPECT_FALSE(YWValue(1) == YWValue(1.0));

  YWValue v = QZ_StrSetValue("A\"");
  v.Clear(0);
  EXPECT_EQ(v.ValueType(), 0);
  EXPECT_EQ(v.SetSize(), 0);
}

// What every reader gives for each kind of value: a reader of another kind
// gives 0, 0.0, false or "", except that an integer reads as a real and a
// logical as the integer 0 or 1.
TEST_F(Values, EachKindAnswersEveryReader) {
  struct Case {
    const char* kind;
    YWValue value;
    double real;
    int integer;
    bool logical;
    int spec;
    const char* text;
    int setSize;
  } cases[] = {
      {"empty", YWValue(), 0.0, 0, false, 0, "", 0},
      {"true", YWValue(true), 0.0, 1, true, 0, "", 0},
      {"false", YWValue(false), 0.0, 0, false, 0, "", 0},
      {"integer", YWValue(-7), -7.0, -7, false, 0, "", 0},
      {"real", YWValue(2.5), 2.5, 0, false, 0, "", 0},
      {"real below one", YWValue(0.75), 0.75, 0, false, 0, "", 0},
      {"spec", YWValue(QZ_SPEC_FIXED), 0.0, 0, false, 4, "", 0},
      {"text", YWValue("12"), 0.0, 0, false, 0, "12", 0},
      {"null text", YWValue(static_cast<const char*>(nullptr)), 0.0, 0, false, 0, "", 0},
      {"integer set", QZ_IntSetValue(5, 6), 0.0, 0, false, 0, "", 2},
      {"text set", QZ_StrSetValue("x\"y\"z\""), 0.0, 0, false, 0, "", 3},
      {"bare set", QZ_SetValue(), 0.0, 0, false, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.value.Real(), c.real);
    EXPECT_EQ(c.value.Integer(), c.integer);
    EXPECT_EQ(c.value.Logical(), c.logical);
    EXPECT_EQ(static_cast<int>(c.value.Spec()), c.spec);
    EXPECT_STREQ(c.value.String(), c.text);
    EXPECT_EQ(c.value.SetSize(), c.setSize);
    // Members read only from a set of their kind.
    EXPECT_EQ(c.value.Integer(0), c.value.ValueType() == YWValue::kIntSet ? 5 : 0);
    EXPECT_STREQ(c.value.String(0), c.value.ValueType() == YWValue::kTextSet ? "x" : "");
    EXPECT_FALSE(c.value >= "q");
  }
  // A copy and an assignment give the same answers, whatever the value held
  // before: one value runs through every kind and back to empty.
  YWValue chain;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const YWValue copy(c.value);
    chain = c.value;
    const YWValue& itself = chain;
    chain = itself;  // assigned to itself: unchanged
    const YWValue* const both[] = {&copy, &chain};
    for (const YWValue* v : both) {
      EXPECT_EQ(v->ValueType(), c.value.ValueType());
      EXPECT_EQ(v->Real(), c.real);
      EXPECT_EQ(v->Integer(), c.integer);
      EXPECT_EQ(v->Logical(), c.logical);
      EXPECT_EQ(static_cast<int>(v->Spec()), c.spec);
      EXPECT_STREQ(v->String(), c.text);
      EXPECT_EQ(v->SetSize(), c.setSize);
      EXPECT_TRUE(*v == c.value);
    }
  }
  chain = YWValue();
  EXPECT_EQ(chain.ValueType(), YWValue::kEmpty);
  EXPECT_EQ(chain.SetSize(), 0);
  EXPECT_STREQ(chain.String(), "");
}

// A set given a value of another kind through its base, then a member,
// becomes a set of that member alone: nothing of what it held before is
// read as a member.
TEST_F(Values, SetsTakeMembersAfterHoldingAnotherKind) {
  for (const YWValue& before : {YWValue(2.5), YWValue(-1), YWValue(true), YWValue("H2O"),
                                YWValue(QZ_SPEC_FREE), YWValue()}) {
    SCOPED_TRACE(before.ValueType());
    QZ_StrSetValue texts;
    static_cast<YWValue&>(texts) = before;
    texts.Add("N2");
    EXPECT_EQ(texts.ValueType(), YWValue::kTextSet);
    EXPECT_EQ(Members(texts), (std::vector<std::string>{"N2"}));
    EXPECT_EQ(texts.Real(), 0.0);
    EXPECT_EQ(texts.Integer(), 0);

    QZ_IntSetValue ints;
    static_cast<YWValue&>(ints) = before;
    ints.Add(9);
    EXPECT_EQ(ints.ValueType(), YWValue::kIntSet);
    ASSERT_EQ(ints.SetSize(), 1);
    EXPECT_EQ(ints.Integer(0), 9);
    EXPECT_STREQ(ints.String(), "");
  }
  // The text a set was given stays with the values that still hold it.
  const YWValue water("water");
  QZ_StrSetValue set;
  static_cast<YWValue&>(set) = water;
  set.Add("ice");
  EXPECT_STREQ(water.String(), "water");
}

TEST_F(Values, CompareCIIsZeroForTextsEqualWithoutCase) {
  EXPECT_EQ(YWValue::CompareCI("Cut", "CUT"), 0);
  EXPECT_LT(YWValue::CompareCI("abc", "ABD"), 0);
  EXPECT_GT(YWValue::CompareCI("b", "A"), 0);
  EXPECT_EQ(YWValue::CompareCI(nullptr, ""), 0);
  EXPECT_EQ(YWValue("Mixed").CompareCI("mixed"), 0);
  // Only A to Z lower: the bytes next to them, and those beyond ASCII, keep
  // their own order.
  EXPECT_NE(YWValue::CompareCI("@", "`"), 0);
  EXPECT_LT(YWValue::CompareCI("A_", "Aa"), 0);
  EXPECT_LT(YWValue::CompareCI("[", "Z"), 0);
  EXPECT_LT(YWValue::CompareCI("[", "a"), 0);
  EXPECT_NE(YWValue::CompareCI("\xC4", "\xE4"), 0);
  EXPECT_LT(YWValue::CompareCI("Z", "\xE4"), 0);
}

TEST_F(Values, AssignmentValuesCarryTheirArguments) {
  QZ_Value spec(QZ_SPEC_FIXED, 7, 3, 2);  // (value, b, a, k)
  EXPECT_TRUE(spec.IsAssignment());
  EXPECT_EQ(spec.Spec(), QZ_SPEC_FIXED);
  EXPECT_EQ(spec.ArgumentB(), 7);
  EXPECT_EQ(spec.ArgumentA(), 3);
  EXPECT_EQ(spec.Number(), 2);

  EXPECT_EQ(QZ_Value(3600, 0, 0, 1).ValueType(), YWValue::kInteger);
  EXPECT_EQ(QZ_Value(3600.0, 0, 0, 1).ValueType(), YWValue::kReal);
  EXPECT_EQ(QZ_Value(true, 0, 0, 1).ValueType(), YWValue::kLogical);
  EXPECT_STREQ(QZ_Value("Cut", 0, 0, 1).String(), "Cut");
  EXPECT_EQ(QZ_Value(QZ_IntSetValue(1, 1), 0, 0, 1).SetSize(), 1);

  QZ_Value fallback(10.0, 0u);  // a default: no assignment arguments
  EXPECT_FALSE(fallback.IsAssignment());
  EXPECT_DOUBLE_EQ(fallback.Real(), 10.0);
  QZ_Value copy = fallback;
  EXPECT_DOUBLE_EQ(copy.Real(), 10.0);
}

std::vector<int> Integers(const YWValue& set) {
  std::vector<int> out;
  for (int i = 0; i < set.SetSize(); ++i) out.push_back(set.Integer(i));
  return out;
}

// Integer sets grown one member at a time, as a table's points are: each
// member is held once, in the order first given, whether the members come
// in ascending order (where a larger one is known to be new) or not.
TEST_F(Values, IntegerUnionsOneMemberAtATimeHoldEachOnce) {
  struct Case {
    const char* order;
    std::vector<int> added;
    std::vector<int> held;
  } cases[] = {
      {"ascending", {0, 36, 72, 108}, {0, 36, 72, 108}},
      {"ascending, then an earlier one again", {1, 2, 3, 2, 1}, {1, 2, 3}},
      {"descending", {5, 4, 3, 4, 5}, {5, 4, 3}},
      {"ascending after a descent", {5, 1, 6, 1, 5, 7}, {5, 1, 6, 7}},
      {"the last one again", {-3, 0, 0}, {-3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    YWValue set;
    for (int v : c.added) set += QZ_IntSetValue(v, v);
    EXPECT_EQ(Integers(set), c.held);
  }
  // A set left ascending by a difference, and a copy of it, still find what
  // they hold; a set grown unordered and then filtered scans for it.
  YWValue points(QZ_IntSetValue(1, 6));
  points -= QZ_IntSetValue(6, 6);  // 1 .. 5
  YWValue copy(points);
  copy += QZ_IntSetValue(5, 5);
  copy += QZ_IntSetValue(9, 9);
  EXPECT_EQ(Integers(copy), (std::vector<int>{1, 2, 3, 4, 5, 9}));
  YWValue unordered;
  for (int v : {9, 2, 7}) unordered += QZ_IntSetValue(v, v);
  unordered -= QZ_IntSetValue(2, 2);  // 9, 7
  unordered += QZ_IntSetValue(7, 7);
  unordered += QZ_IntSetValue(8, 8);
  EXPECT_EQ(Integers(unordered), (std::vector<int>{9, 7, 8}));
  // 9 is held and larger than the last member (8): a set taken for
  // ascending would skip the scan and hold 9 twice.
  unordered += QZ_IntSetValue(9, 9);
  EXPECT_EQ(Integers(unordered), (std::vector<int>{9, 7, 8}));
}

// A copy shares what it holds with its original until either changes:
// every change reaches only the value changed.
TEST_F(Values, CopiesChangeIndependently) {
  YWValue original;
  original += "A";
  original += "B";
  YWValue other;
  other += "B";
  struct Case {
    const char* change;
    void (*apply)(YWValue&, const YWValue&);
    std::vector<std::string> changed;
  } cases[] = {
      {"union with a set",
       [](YWValue& v, const YWValue&) {
         YWValue more;
         more += "C";
         v += more;
       },
       {"A", "B", "C"}},
      {"union with a text", [](YWValue& v, const YWValue&) { v += "D"; }, {"A", "B", "D"}},
      {"difference", [](YWValue& v, const YWValue& o) { v -= o; }, {"A"}},
      {"intersection", [](YWValue& v, const YWValue& o) { v *= o; }, {"B"}},
      {"clear", [](YWValue& v, const YWValue&) { v.Clear(YWValue::kTextSet); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    YWValue copy(original);
    YWValue assigned;
    assigned = original;
    c.apply(copy, other);
    c.apply(assigned, other);
    EXPECT_EQ(Members(copy), c.changed);
    EXPECT_EQ(Members(assigned), c.changed);
    EXPECT_EQ(Members(original), (std::vector<std::string>{"A", "B"}));
    // The original changed leaves its copies as they were.
    YWValue kept(original);
    c.apply(original, other);
    EXPECT_EQ(Members(kept), (std::vector<std::string>{"A", "B"}));
    original = kept;
  }
  // A text outlives the value it was copied from.
  auto* text = new YWValue("water");
  const YWValue copy(*text);
  delete text;
  EXPECT_STREQ(copy.String(), "water");
}

}  // namespace
}  // namespace values_test
