// An array keeps its binding and its elements' records in one block that
// only its own following of the sets moves. These tests change the array
// while one of its elements is being made: the element's making binds the
// array anew (to other sets, or to sets of other kinds), looks elements up,
// or changes the members of the array's set. The array must end up
// following what it is bound to then, with every element it made either
// held in index order or destroyed (the fixture fails on a host object
// left alive), and nothing read from a block that moved (the sanitizer
// build checks that).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/set_values.h"
#include "zebexp/arrays.h"
#include "zebexp/log.h"
#include "zebexp/vars.h"

namespace array_records_test {
namespace {

using qztest::Integers;
using qztest::Texts;

// An array of real parameters that runs `during` (once) while it makes its
// first element, and may be bound on one text index or on a text and an
// integer index.
class Hooked : public QZ_Matrix {
 public:
  QZ_Type* NewElement() override {
    if (during) {
      std::function<void()> run = std::move(during);
      during = nullptr;
      run();
    }
    QZ_Type* element = new QZ_REALPARAMETER();
    made.push_back(element);
    return element;
  }
  int BindTexts(QZ_Set& texts) {
    QZ_Set* sets[] = {&texts};
    return Bind("S", sets);
  }
  int BindTextsAndIntegers(QZ_Set& texts, QZ_Set& integers) {
    QZ_Set* sets[] = {&texts, &integers};
    return Bind("SI", sets);
  }
  QZ_Type* At(const char* text) const {
    const IndexValue value{0, text};
    return Lookup(&value, 1);
  }
  QZ_Type* At(const char* text, int integer) const {
    const IndexValue values[] = {{0, text}, {integer, nullptr}};
    return Lookup(values, 2);
  }
  std::function<void()> during;
  std::vector<const QZ_Type*> made;  // in the order made
};

// The index texts of the log's records of one kind for `array`, in order.
std::vector<std::string> Logged(const char* op, const QZ_Matrix* array) {
  std::vector<std::string> out;
  for (const zebexp::HostCall& c : zebexp::CallLog::Get().Calls()) {
    if (c.op != std::string(op) || c.self != array) continue;
    out.push_back(c.text.substr(c.text.find(' ') + 1));
  }
  return out;
}

using ArrayRecords = qztest::HostBalancedTest;

TEST_F(ArrayRecords, AnElementsMakingMayChangeItsArraysBindingOrSet) {
  struct Case {
    const char* name;
    // What the first element's making does, given the array and the sets:
    // the array's text set ({"A", "B"}), other texts ({"X", "Y", "Z"}), and
    // integers ({0, 5}).
    std::function<void(Hooked&, QZ_STRINGSET&, QZ_STRINGSET&, QZ_INTEGERSET&)> during;
    std::vector<std::string> made, deleted;  // index texts, in order
    int rank;
    int elements;
  };
  const Case cases[] = {
      // Bound elsewhere: the elements of A and B are made (the pass runs
      // on), then go; X, Y, Z follow.
      {"another set",
       [](Hooked& a, QZ_STRINGSET&, QZ_STRINGSET& other, QZ_INTEGERSET&) {
         EXPECT_EQ(0, a.BindTexts(other));
         EXPECT_EQ(0, a.ElementCount());  // nothing held yet
       },
       {"(\"A\")", "(\"B\")", "(\"X\")", "(\"Y\")", "(\"Z\")"},
       {"(\"A\")", "(\"B\")"},
       1,
       3},
      // Two more members: the array grows by their two elements after A, B.
      {"more members",
       [](Hooked&, QZ_STRINGSET& texts, QZ_STRINGSET&, QZ_INTEGERSET&) {
         EXPECT_EQ(0, texts.SetMembers(Texts({"A", "C", "B", "D"})));
       },
       {"(\"A\")", "(\"B\")", "(\"C\")", "(\"D\")"},
       {},
       1,
       4},
      // A text and an integer index: the records of A and B read as (A,0)
      // and (B,0), which stay members; (A,5) and (B,5) are made.
      {"two indices",
       [](Hooked& a, QZ_STRINGSET& texts, QZ_STRINGSET&, QZ_INTEGERSET& integers) {
         EXPECT_EQ(0, a.BindTextsAndIntegers(texts, integers));
         EXPECT_EQ(nullptr, a.At("A", 0));  // the records follow after the pass
       },
       {"(\"A\")", "(\"B\")", "(\"A\",5)", "(\"B\",5)"},
       {},
       2,
       4},
      // Bound to nothing that has members: both elements go, and the array
      // keeps only its binding.
      {"a set without members",
       [](Hooked& a, QZ_STRINGSET&, QZ_STRINGSET& other, QZ_INTEGERSET&) {
         EXPECT_EQ(0, other.SetMembers(Texts({})));
         EXPECT_EQ(0, a.BindTexts(other));
       },
       {"(\"A\")", "(\"B\")"},
       {"(\"A\")", "(\"B\")"},
       1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QZ_STRINGSET texts, other;
    QZ_INTEGERSET integers;
    ASSERT_EQ(0, texts.SetMembers(Texts({"A", "B"})));
    ASSERT_EQ(0, other.SetMembers(Texts({"X", "Y", "Z"})));
    ASSERT_EQ(0, integers.SetMembers(Integers({0, 5})));
    {
      Hooked array;
      array.during = [&] { c.during(array, texts, other, integers); };
      zebexp::CallLog::Get().Clear();
      EXPECT_EQ(0, array.BindTexts(texts));
      EXPECT_EQ(c.made, Logged("NewElement", &array));
      EXPECT_EQ(c.deleted, Logged("DeleteElement", &array));
      EXPECT_EQ(c.rank, array.Rank());
      ASSERT_EQ(c.elements, array.ElementCount());
      EXPECT_EQ(0, array.MissingElements());
      // Each held element is found by its index values, in index order.
      const QZ_Set& first = *array.BoundSet(0);
      const int inner = c.rank == 2 ? array.BoundSet(1)->Members().SetSize() : 1;
      for (int i = 0; i < c.elements; ++i) {
        const char* text = first.Members().String(i / inner);
        QZ_Type* found = c.rank == 1
                             ? array.At(text)
                             : array.At(text, array.BoundSet(1)->Members().Integer(i % inner));
        EXPECT_EQ(array.Element(i), found) << i;
      }
    }
    EXPECT_EQ(0, texts.BoundArrays());
    EXPECT_EQ(0, other.BoundArrays());
  }
}

// The rank-2 case above keeps the records made under one index: their
// elements are the same objects after the binding changed.
TEST_F(ArrayRecords, RecordsKeptAcrossANewBindingKeepTheirElements) {
  QZ_STRINGSET texts;
  QZ_INTEGERSET integers;
  ASSERT_EQ(0, texts.SetMembers(Texts({"A", "B"})));
  ASSERT_EQ(0, integers.SetMembers(Integers({5, 0})));
  Hooked array;
  array.during = [&] { EXPECT_EQ(0, array.BindTextsAndIntegers(texts, integers)); };
  ASSERT_EQ(0, array.BindTexts(texts));
  // Made first: A (while binding anew), then B; then (A,5) and (B,5).
  // Index order: (A,5) (A,0) (B,5) (B,0).
  ASSERT_EQ(4, array.ElementCount());
  ASSERT_EQ(4u, array.made.size());
  const std::vector<const QZ_Type*> inOrder = {array.made[2], array.made[0], array.made[3],
                                               array.made[1]};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(inOrder[static_cast<std::size_t>(i)], array.Element(i)) << i;
  EXPECT_EQ(array.made[0], array.At("a", 0));
  EXPECT_EQ(array.made[3], array.At("B", 5));
  // The integers lose 0: the records of A and B made first go.
  ASSERT_EQ(0, integers.SetMembers(Integers({5})));
  ASSERT_EQ(2, array.ElementCount());
  EXPECT_EQ(nullptr, array.At("A", 0));
  EXPECT_NE(nullptr, array.At("B", 5));
}

// Bound anew on fewer indices, records that kept only the first index
// share it: the first of them stays the element of that key, the others'
// elements are destroyed (not dropped from the array and left alive).
TEST_F(ArrayRecords, RecordsThatComeToShareAKeyLeaveOneElement) {
  QZ_STRINGSET texts;
  QZ_INTEGERSET integers;
  ASSERT_EQ(0, texts.SetMembers(Texts({"A", "B"})));
  ASSERT_EQ(0, integers.SetMembers(Integers({1, 2})));
  Hooked array;
  ASSERT_EQ(0, array.BindTextsAndIntegers(texts, integers));
  ASSERT_EQ(4u, array.made.size());  // (A,1) (A,2) (B,1) (B,2)
  zebexp::CallLog::Get().Clear();
  ASSERT_EQ(0, array.BindTexts(texts));
  EXPECT_EQ(4u, array.made.size());  // nothing made
  EXPECT_EQ((std::vector<std::string>{"(\"A\")", "(\"B\")"}), Logged("DeleteElement", &array));
  ASSERT_EQ(2, array.ElementCount());
  EXPECT_EQ(array.made[0], array.Element(0));
  EXPECT_EQ(array.made[2], array.Element(1));
  EXPECT_EQ(array.made[2], array.At("b"));
  EXPECT_EQ(0, integers.BoundArrays());
}

}  // namespace
}  // namespace array_records_test
