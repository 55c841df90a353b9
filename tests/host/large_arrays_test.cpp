// Arrays and set values of many members, past the sizes at which the host
// finds keys through a table rather than by a scan: every element keeps its
// place, identity and value as its set grows, shrinks and reorders; look-ups
// in any order find the element of exactly their index values; set unions
// and intersections keep the same members, in the same order, as small ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/host_balance.h"
#include "zebexp/arrays.h"
#include "zebexp/log.h"
#include "zebexp/vars.h"

namespace large_arrays_test {
namespace {

// An array of real parameters on one integer index, or on a text and an
// integer index.
class Reals : public QZ_Matrix {
 public:
  QZ_Type* NewElement() override { return new QZ_REALPARAMETER(); }
  int BindIntegers(QZ_Set& integers) {
    QZ_Set* sets[] = {&integers};
    return Bind("I", sets);
  }
  int BindTextsAndIntegers(QZ_Set& texts, QZ_Set& integers) {
    QZ_Set* sets[] = {&texts, &integers};
    return Bind("SI", sets);
  }
  QZ_REALPARAMETER* At(int integer) const {
    const IndexValue value{integer, nullptr};
    return static_cast<QZ_REALPARAMETER*>(Lookup(&value, 1));
  }
  QZ_REALPARAMETER* At(const char* text, int integer) const {
    const IndexValue values[] = {{0, text}, {integer, nullptr}};
    return static_cast<QZ_REALPARAMETER*>(Lookup(values, 2));
  }
};

double ValueOf(const QZ_REALPARAMETER* p) { return p->CurrentValue().Real(); }

QZ_IntSetValue Range(int first, int last, int step = 1) {
  QZ_IntSetValue set;
  for (int i = first; step > 0 ? i <= last : i >= last; i += step) set.Add(i);
  return set;
}

// The log's texts of one operation on one object.
std::vector<std::string> Logged(const char* op, const void* self) {
  std::vector<std::string> texts;
  for (const zebexp::HostCall& c : zebexp::CallLog::Get().Calls())
    if (c.op == op && c.self == self) texts.push_back(c.text);
  return texts;
}

using LargeArrays = qztest::HostBalancedTest;

// 300 members, each element given its index as its value; then members
// 1 to 150 leave, 151 to 300 stay in reverse order and 1000 to 1049 come.
TEST_F(LargeArrays, ElementsKeepTheirIdentityValueAndOrderAsTheSetChanges) {
  QZ_INTEGERSET points;
  Reals reals;
  ASSERT_EQ(0, reals.BindIntegers(points));
  ASSERT_EQ(0, points.SetMembers(Range(1, 300)));
  ASSERT_EQ(300, reals.ElementCount());
  std::vector<QZ_Type*> made(301, nullptr);
  for (int i = 1; i <= 300; ++i) {
    made[static_cast<std::size_t>(i)] = reals.Element(i - 1);
    static_cast<QZ_REALPARAMETER*>(reals.Element(i - 1))->SetCurrentValue(YWValue(double(i)));
  }
  // Backwards, then with a stride through the whole array.
  for (int i = 300; i >= 1; --i) ASSERT_EQ(made[static_cast<std::size_t>(i)], reals.At(i)) << i;
  for (int k = 0; k < 300; ++k) {
    const int i = 1 + (k * 37) % 300;
    ASSERT_EQ(made[static_cast<std::size_t>(i)], reals.At(i)) << i;
  }
  EXPECT_EQ(nullptr, reals.At(0));
  EXPECT_EQ(nullptr, reals.At(301));

  zebexp::CallLog::Get().Clear();
  QZ_IntSetValue next = Range(300, 151, -1);
  next += Range(1000, 1049);
  ASSERT_EQ(0, points.SetMembers(next));
  ASSERT_EQ(200, reals.ElementCount());
  for (int k = 0; k < 150; ++k) {
    const int i = 300 - k;
    ASSERT_EQ(made[static_cast<std::size_t>(i)], reals.Element(k)) << i;
    ASSERT_EQ(made[static_cast<std::size_t>(i)], reals.At(i)) << i;
    EXPECT_EQ(double(i), ValueOf(reals.At(i)));
  }
  for (int k = 150; k < 200; ++k) {
    const int i = 1000 + k - 150;
    ASSERT_NE(nullptr, reals.At(i)) << i;
    EXPECT_EQ(reals.Element(k), reals.At(i)) << i;
  }
  for (int i = 1; i <= 150; ++i) ASSERT_EQ(nullptr, reals.At(i)) << i;
  // The leavers' elements went in index order, each once; the newcomers'
  // were made in the set's order.
  const std::vector<std::string> deleted = Logged("DeleteElement", &reals);
  ASSERT_EQ(150u, deleted.size());
  for (int i = 1; i <= 150; ++i) {
    const std::string key = "(" + std::to_string(i) + ")";
    const std::string& text = deleted[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(key, text.substr(text.size() - key.size())) << text;
  }
  const std::vector<std::string> created = Logged("NewElement", &reals);
  ASSERT_EQ(50u, created.size());
  EXPECT_NE(std::string::npos, created.front().find("(1000)"));
  EXPECT_NE(std::string::npos, created.back().find("(1049)"));
}

// A text index and an integer index, 40 x 10: looked up index by index with
// the integer outermost, the texts in another case than the set's; then
// the text set loses some names and takes others.
TEST_F(LargeArrays, TwoIndicesFindTheElementOfExactlyTheirValues) {
  QZ_STRINGSET names;
  QZ_INTEGERSET numbers;
  Reals reals;
  std::vector<std::string> upper, lower;
  QZ_StrSetValue members;
  for (int t = 0; t < 40; ++t) {
    upper.push_back("COMP" + std::to_string(t));
    lower.push_back("comp" + std::to_string(t));
  }
  for (const std::string& name : upper) members.Add(name.c_str());
  ASSERT_EQ(0, names.SetMembers(members));
  ASSERT_EQ(0, numbers.SetMembers(Range(1, 10)));
  ASSERT_EQ(0, reals.BindTextsAndIntegers(names, numbers));
  ASSERT_EQ(400, reals.ElementCount());
  for (int t = 0; t < 40; ++t)
    for (int n = 1; n <= 10; ++n)
      static_cast<QZ_REALPARAMETER*>(reals.Element(t * 10 + n - 1))
          ->SetCurrentValue(YWValue(double(100 * t + n)));
  for (int n = 10; n >= 1; --n)
    for (int t = 0; t < 40; ++t) {
      const QZ_REALPARAMETER* found = reals.At(lower[static_cast<std::size_t>(t)].c_str(), n);
      ASSERT_NE(nullptr, found) << t << "," << n;
      EXPECT_EQ(double(100 * t + n), ValueOf(found));
    }
  EXPECT_EQ(nullptr, reals.At("COMP1", 11));
  EXPECT_EQ(nullptr, reals.At("COMP40", 1));
  EXPECT_EQ(nullptr, reals.At(nullptr, 1));

  // COMP0 to COMP19 leave; "comp30" and "NEW" come (the set holds COMP30
  // already, so "comp30" is no new member).
  QZ_StrSetValue fewer;
  for (int t = 20; t < 40; ++t) fewer.Add(upper[static_cast<std::size_t>(t)].c_str());
  fewer.Add("comp30");
  fewer.Add("NEW");
  ASSERT_EQ(0, names.SetMembers(fewer));
  ASSERT_EQ(210, reals.ElementCount());
  for (int t = 20; t < 40; ++t)
    for (int n = 1; n <= 10; ++n) {
      const QZ_REALPARAMETER* found = reals.At(upper[static_cast<std::size_t>(t)].c_str(), n);
      ASSERT_NE(nullptr, found) << t << "," << n;
      EXPECT_EQ(double(100 * t + n), ValueOf(found));
      EXPECT_EQ(reals.Element((t - 20) * 10 + n - 1), found);
    }
  EXPECT_EQ(nullptr, reals.At("COMP0", 1));
  EXPECT_EQ(reals.Element(200), reals.At("new", 1));
  EXPECT_EQ(reals.Element(209), reals.At("New", 10));
}

// Within a deferred run a large array keeps the elements of members that
// left, after the members', and finds them; the run's end removes them.
TEST_F(LargeArrays, LeaversOfADeferredRunAreFoundUntilItEnds) {
  QZ_INTEGERSET points;
  Reals reals;
  ASSERT_EQ(0, reals.BindIntegers(points));
  ASSERT_EQ(0, points.SetMembers(Range(1, 100)));
  QZ_Type* fifty = reals.At(50);
  QZ_Type* ninety = reals.At(90);
  {
    const zebexp::DeferredArrays run;
    ASSERT_EQ(0, points.SetMembers(QZ_IntSetValue()));
    ASSERT_EQ(0, points.SetMembers(Range(61, 160)));
    ASSERT_EQ(160, reals.ElementCount());
    EXPECT_EQ(ninety, reals.At(90));
    EXPECT_EQ(ninety, reals.Element(29));
    EXPECT_EQ(fifty, reals.At(50));  // a leaver, kept for now
    EXPECT_EQ(reals.At(1), reals.Element(100));
    EXPECT_EQ(reals.At(160), reals.Element(99));
  }
  ASSERT_EQ(100, reals.ElementCount());
  EXPECT_EQ(ninety, reals.At(90));
  EXPECT_EQ(nullptr, reals.At(50));
  EXPECT_EQ(reals.Element(0), reals.At(61));
}

// --- set values ------------------------------------------------------------------

std::vector<std::string> TextsOf(const YWValue& set) {
  std::vector<std::string> out;
  for (int i = 0; i < set.SetSize(); ++i) out.emplace_back(set.String(i));
  return out;
}
std::vector<int> IntegersOf(const YWValue& set) {
  std::vector<int> out;
  for (int i = 0; i < set.SetSize(); ++i) out.push_back(set.Integer(i));
  return out;
}

// A union keeps the first of members equal without regard to case, in the
// order they come; a set given duplicates holds each member once, where it
// first came.
TEST_F(LargeArrays, LargeUnionsKeepTheFirstOfEqualMembersInOrder) {
  QZ_StrSetValue texts;
  QZ_StrSetValue more;
  std::vector<std::string> expected;
  for (int i = 0; i < 100; ++i) {
    texts.Add(("A" + std::to_string(i)).c_str());
    expected.push_back("A" + std::to_string(i));
  }
  for (int i = 0; i < 100; ++i) {
    more.Add(("b" + std::to_string(i)).c_str());
    more.Add(("a" + std::to_string(i)).c_str());  // held as A<i> already
    more.Add(("B" + std::to_string(i)).c_str());  // as b<i>, just added
    expected.push_back("b" + std::to_string(i));
  }
  texts += more;
  EXPECT_EQ(expected, TextsOf(texts));

  QZ_IntSetValue integers;
  std::vector<int> firsts;
  for (int i = 0; i < 3000; ++i) {
    integers.Add((i * 7) % 1000);  // every value three times
    if (i < 1000) firsts.push_back((i * 7) % 1000);
  }
  QZ_INTEGERSET set;
  ASSERT_EQ(0, set.SetMembers(integers));
  EXPECT_EQ(firsts, IntegersOf(set.Members()));
  // A text set takes no integer, an integer set no text.
  QZ_IntSetValue numbers = Range(1, 50);
  numbers += texts;
  EXPECT_EQ(50, numbers.SetSize());
}

// An intersection or difference keeps this set's members in its order; a
// text and an integer are the same member when the text is the integer's
// decimal text.
TEST_F(LargeArrays, LargeIntersectionsAndDifferencesMatchIntegersByTheirText) {
  QZ_StrSetValue texts;
  for (int i = 1; i <= 200; ++i) texts.Add(std::to_string(i).c_str());
  texts.Add("x");
  texts.Add("007");
  texts.Add("+5");
  const QZ_IntSetValue odd = Range(1, 199, 2);

  QZ_StrSetValue both(texts);
  both *= odd;
  std::vector<std::string> oddTexts;
  for (int i = 1; i <= 199; i += 2) oddTexts.push_back(std::to_string(i));
  EXPECT_EQ(oddTexts, TextsOf(both));

  QZ_StrSetValue rest(texts);
  rest -= odd;
  std::vector<std::string> restTexts;
  for (int i = 2; i <= 200; i += 2) restTexts.push_back(std::to_string(i));
  restTexts.insert(restTexts.end(), {"x", "007", "+5"});
  EXPECT_EQ(restTexts, TextsOf(rest));

  QZ_IntSetValue integers = Range(-50, 300);
  integers *= texts;
  EXPECT_EQ(IntegersOf(Range(1, 200)), IntegersOf(integers));

  QZ_StrSetValue names;
  QZ_StrSetValue some;
  for (int i = 0; i < 100; ++i) names.Add(("N" + std::to_string(i)).c_str());
  for (int i = 0; i < 100; i += 3) some.Add(("n" + std::to_string(i)).c_str());
  names *= some;
  std::vector<std::string> kept;
  for (int i = 0; i < 100; i += 3) kept.push_back("N" + std::to_string(i));
  EXPECT_EQ(kept, TextsOf(names));
}

}  // namespace
}  // namespace large_arrays_test
