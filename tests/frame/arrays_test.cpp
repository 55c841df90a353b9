// Arrays over index sets: what NewElement builds for each kind of element,
// how it fails, and how the host's array bases keep one element per member
// (or member combination) of their sets as the sets change.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "catalog/container_types.h"
#include "common/host_balance.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"
#include "zebexp/testing.h"

namespace arrays_test {
namespace {

// A text set from its members.
QZ_StrSetValue Texts(std::initializer_list<const char*> members) {
  QZ_StrSetValue set;
  for (const char* m : members) set.Add(m);
  return set;
}

// The call log's records of one operation on one object, as their texts.
std::vector<std::string> Records(const char* op, const void* self) {
  std::vector<std::string> texts;
  for (const zebexp::HostCall& c : zebexp::CallLog::Get().Calls())
    if (c.op == op && c.self == self) texts.push_back(c.text);
  return texts;
}

// The element the log says the array created for an index (the text after
// the array's name), or null.
const void* CreatedFor(const QZ_Matrix& array, const std::string& index) {
  for (const zebexp::HostCall& c : zebexp::CallLog::Get().Calls())
    if (c.op == "NewElement" && c.self == &array && c.text.size() > index.size() &&
        c.text.compare(c.text.size() - index.size(), index.size(), index) == 0)
      return c.other;
  return nullptr;
}

class ArrayTest : public qztest::HostBalancedTest {};

// --- NewElement -------------------------------------------------------------------

// A variable, parameter or set initialised exactly once, by its own type.
template <class T>
bool Initialised(QZ_Type* e) {
  auto* v = dynamic_cast<T*>(e);
  return v != nullptr && typeid(*e) == typeid(T) && v->SystemAttributeInitialisations() == 1;
}

// A model, port or structure built without a container: whatever members it
// registered, it owns itself.
template <class T>
bool BuiltAlone(QZ_Type* e) {
  auto* c = dynamic_cast<T*>(e);
  if (c == nullptr || typeid(*e) != typeid(T) || c->m_container != nullptr) return false;
  for (int i = 0; i < c->PropertyCount(); ++i)
    if (c->Property(i)->Owner() != c) return false;
  return true;
}

struct Category {
  const char* name;
  std::function<QZ_Matrix*()> make;  // an empty array of this category
  std::function<bool(QZ_Type*)> isElement;
  bool initialises;  // the element's construction runs a host initialisation that can fail
};

template <class A>
QZ_Matrix* Make() {
  return new A;
}

const std::vector<Category>& Categories() {
  static const std::vector<Category> categories = {
      {"library variable type", Make<QZ_ARRAY_I<QZ_TEMPERATURE, QZ_TEMPERATURE>>,
       Initialised<QZ_TEMPERATURE>, true},
      {"library option type", Make<QZ_ARRAY_S<QZ_CTYPETYPE, QZ_CTYPETYPE>>,
       Initialised<QZ_CTYPETYPE>, true},
      {"library real parameter", Make<QZ_ARRAY_S<QZ_CPMASSPARAM, QZ_CPMASSPARAM>>,
       Initialised<QZ_CPMASSPARAM>, true},
      {"host real variable", Make<QZ_ARRAY_II<QZ_REALVARIABLE, QZ_REALVARIABLE>>,
       Initialised<QZ_REALVARIABLE>, true},
      {"host integer parameter", Make<QZ_ARRAY_SI<QZ_INTEGERPARAMETER, QZ_INTEGERPARAMETER>>,
       Initialised<QZ_INTEGERPARAMETER>, true},
      {"host string set, I", Make<QZ_ARRAY_I<QZ_STRINGSET, QZ_STRINGSET>>,
       Initialised<QZ_STRINGSET>, false},
      {"host string set, S", Make<QZ_ARRAY_S<QZ_STRINGSET, QZ_STRINGSET>>,
       Initialised<QZ_STRINGSET>, false},
      {"host integer set", Make<QZ_ARRAY_S<QZ_INTEGERSET, QZ_INTEGERSET>>,
       Initialised<QZ_INTEGERSET>, false},
      {"length parameter", Make<QZ_ARRAY_I<QZ_LENGTHPARAMETER, QZ_LENGTHPARAMETER>>,
       Initialised<QZ_LENGTHPARAMETER>, true},
      {"model type", Make<QZ_ARRAY_I<QZ_PROPS_FLASH2, QZ_PROPS_FLASH2>>,
       BuiltAlone<QZ_PROPS_FLASH2>, false},
      {"port type", Make<QZ_ARRAY_S<QZ_WORKPORT, QZ_WORKPORT>>, BuiltAlone<QZ_WORKPORT>, false},
      {"structure type", Make<QZ_ARRAY_SS<QZ_CSTOICHPARAM, QZ_CSTOICHPARAM>>,
       BuiltAlone<QZ_CSTOICHPARAM>, false},
  };
  return categories;
}

// NewElement builds a new, free-standing element of the array's element type
// as its category prescribes: unnamed, unowned, uncounted and not placed in
// the array; every call gives another one.
TEST_F(ArrayTest, NewElementBuildsAFreeStandingElementOfEachCategory) {
  for (const Category& c : Categories()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QZ_Matrix> array(c.make());
    std::unique_ptr<QZ_Type> first(array->NewElement());
    std::unique_ptr<QZ_Type> second(array->NewElement());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(c.isElement(first.get()));
    EXPECT_EQ(first->RefCount(), 0u);
    EXPECT_EQ(first->Owner(), nullptr);
    EXPECT_STREQ(first->Name(), "");
    EXPECT_EQ(array->ElementCount(), 0);
  }
}

// No block: null, and no constructor runs. A throwing constructor (of the
// host base, or the host's initialisation): the block goes back once and the
// exception reaches the caller. The fixture checks that nothing leaked.
TEST_F(ArrayTest, NewElementFailsCleanly) {
  for (const Category& c : Categories()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QZ_Matrix> array(c.make());

    const std::uint64_t constructions = zebexp::ConstructionCount();
    zebexp::FailAllocationAt(1);
    EXPECT_EQ(array->NewElement(), nullptr);
    EXPECT_EQ(zebexp::ConstructionCount(), constructions);

    const std::size_t blocks = zebexp::LiveBlocks();
    zebexp::FailConstructionAt(1);
    EXPECT_THROW(array->NewElement(), zebexp::HostFault);
    EXPECT_EQ(zebexp::LiveBlocks(), blocks);

    if (c.initialises) {
      zebexp::FailInitialisationAt(1);
      EXPECT_THROW(array->NewElement(), zebexp::HostFault);
      EXPECT_EQ(zebexp::LiveBlocks(), blocks);
    }
  }
}

// --- elements follow their sets ------------------------------------------------------

TEST_F(ArrayTest, ElementsFollowGrowthAndShrinkageOfTheirSet) {
  QZ_STRINGSET components;
  QZ_ARRAY_S<QZ_FLOW_MOL, QZ_FLOW_MOL> flows;
  EXPECT_EQ(flows.SetDim(components), 0);
  EXPECT_EQ(flows.ElementCount(), 0);

  ASSERT_EQ(components.SetMembers(Texts({"WATER", "METHANE"})), 0);
  ASSERT_EQ(flows.ElementCount(), 2);
  QZ_FLOW_MOL* water = flows.FindElement("WATER");
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(&flows("water"), water);   // texts compare without regard to case
  EXPECT_EQ(flows.Element(0), water);  // in the set's order
  EXPECT_EQ(water->SystemAttributeInitialisations(), 1);
  EXPECT_EQ(flows.FindElement("ETHANE"), nullptr);
  EXPECT_EQ(flows.FindElement(nullptr), nullptr);

  // METHANE leaves (its element is destroyed and freed), ETHANE comes; WATER
  // keeps its very element.
  const std::size_t blocks = zebexp::LiveBlocks();
  components.SetCurrentValue(Texts({"ETHANE", "WATER", "water"}));
  EXPECT_EQ(components.Members().SetSize(), 2);  // a member once
  EXPECT_EQ(flows.ElementCount(), 2);
  EXPECT_EQ(flows.FindElement("WATER"), water);
  EXPECT_EQ(flows.FindElement("METHANE"), nullptr);
  EXPECT_NE(flows.FindElement("ETHANE"), nullptr);
  EXPECT_EQ(flows.Element(0), flows.FindElement("ETHANE"));
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);
  EXPECT_EQ(Records("DeleteElement", &flows).size(), 1u);

  QZ_Value empty(QZ_StrSetValue(), 0u);
  EXPECT_EQ(components.Assign(&empty), 0);
  EXPECT_EQ(flows.ElementCount(), 0);
  EXPECT_EQ(zebexp::LiveBlocks(), blocks - 2);

  // A value of another kind changes nothing.
  EXPECT_EQ(components.SetMembers(QZ_IntSetValue(1, 2)), QZ_Set::kRefused);
  EXPECT_EQ(components.SetMembers(YWValue(3.0)), QZ_Set::kRefused);
  EXPECT_EQ(components.Assign(nullptr), QZ_Set::kRefused);
  EXPECT_EQ(components.Members().SetSize(), 0);
}

// A look-up starts where the last one ended: every order of look-ups finds
// each element, a name of no member finds none, and a look-up after the
// set shrank below the last place found still finds its element.
TEST_F(ArrayTest, LookUpsInAnyOrderFindTheirElements) {
  QZ_STRINGSET components;
  QZ_ARRAY_S<QZ_FLOW_MOL, QZ_FLOW_MOL> flows;
  ASSERT_EQ(flows.SetDim(components), 0);
  ASSERT_EQ(components.SetMembers(Texts({"A", "B", "C", "D"})), 0);
  ASSERT_EQ(flows.ElementCount(), 4);
  for (const char* name : {"D", "A", "c", "B", "B", "E", "a", "d", "C"}) {
    SCOPED_TRACE(name);
    QZ_FLOW_MOL* found = flows.FindElement(name);
    if (std::string(name) == "E") {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    const int place = std::toupper(static_cast<unsigned char>(name[0])) - 'A';
    EXPECT_EQ(found, flows.Element(place));
  }
  ASSERT_NE(flows.FindElement("D"), nullptr);
  components.SetCurrentValue(Texts({"B"}));
  ASSERT_EQ(flows.ElementCount(), 1);
  EXPECT_EQ(flows.FindElement("b"), flows.Element(0));
  EXPECT_EQ(flows.FindElement("D"), nullptr);
}

// Integer indices pass through unchanged, 0 and negatives included; the
// elements of members that stay survive a second SetDim.
TEST_F(ArrayTest, IntegerIndicesAndRebinding) {
  QZ_INTEGERSET points;
  points.SetMembers(QZ_IntSetValue(-1, 2));
  QZ_ARRAY_I<QZ_TEMPERATURE, QZ_TEMPERATURE> temperatures;
  temperatures.SetDim(points);
  ASSERT_EQ(temperatures.ElementCount(), 4);
  QZ_TEMPERATURE* zero = temperatures.FindElement(0);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(&temperatures(0), zero);
  EXPECT_NE(temperatures.FindElement(-1), nullptr);
  EXPECT_EQ(temperatures.FindElement(3), nullptr);

  QZ_INTEGERSET fewer;
  fewer.SetMembers(QZ_IntSetValue(0, 0));
  EXPECT_EQ(temperatures.SetDim(fewer), 0);
  EXPECT_EQ(temperatures.ElementCount(), 1);
  EXPECT_EQ(temperatures.FindElement(0), zero);
  EXPECT_EQ(points.BoundArrays(), 0);  // the first set no longer drives it
  points.SetMembers(QZ_IntSetValue(5, 9));
  EXPECT_EQ(temperatures.ElementCount(), 1);

  // A set of the wrong kind is refused; the binding stays.
  QZ_STRINGSET names;
  EXPECT_EQ(temperatures.SetDim(names), QZ_Matrix::kRefused);
  EXPECT_EQ(temperatures.BoundSet(0), &fewer);

  // Lookups in an array bound to nothing find nothing.
  QZ_ARRAY_I<QZ_TEMPERATURE, QZ_TEMPERATURE> unbound;
  EXPECT_EQ(unbound.FindElement(0), nullptr);
  EXPECT_EQ(&*unbound, &unbound);
  EXPECT_EQ(&unbound.v(), &unbound);
}

// Either may go first: a set that dies takes its arrays' elements with it; an
// array that dies leaves its sets.
TEST_F(ArrayTest, SetsAndArraysMayDieInEitherOrder) {
  auto set = std::make_unique<QZ_INTEGERSET>();
  set->SetMembers(QZ_IntSetValue(1, 3));
  QZ_ARRAY_I<QZ_PROPS_FLASH2, QZ_PROPS_FLASH2> flashes;
  QZ_ARRAY_II<QZ_REALVARIABLE, QZ_REALVARIABLE> pairs;  // one set for both indices
  flashes.SetDim(*set);
  pairs.SetDim(*set, *set);
  EXPECT_EQ(pairs.ElementCount(), 9);
  EXPECT_EQ(set->BoundArrays(), 2);
  set.reset();
  EXPECT_EQ(flashes.ElementCount(), 0);
  EXPECT_EQ(flashes.Rank(), 0);
  EXPECT_EQ(pairs.ElementCount(), 0);

  QZ_STRINGSET names;
  names.SetMembers(Texts({"A"}));
  {
    QZ_ARRAY_S<QZ_WORKPORT, QZ_WORKPORT> ports;
    ports.SetDim(names);
    EXPECT_EQ(names.BoundArrays(), 1);
  }
  EXPECT_EQ(names.BoundArrays(), 0);
  names.SetMembers(Texts({"B"}));  // nothing left to follow
}

// A copy is a fresh array bound to nothing; assignment keeps each array's own
// binding and elements.
TEST_F(ArrayTest, CopiesAndAssignmentsKeepElementsWithTheirArray) {
  QZ_STRINGSET names;
  names.SetMembers(Texts({"A", "B"}));
  QZ_ARRAY_S<QZ_REALVARIABLE, QZ_REALVARIABLE> original;
  original.SetDim(names);
  original.UnsetIsToBeExported();

  QZ_ARRAY_S<QZ_REALVARIABLE, QZ_REALVARIABLE> copy(original);
  EXPECT_EQ(copy.Rank(), 0);
  EXPECT_EQ(copy.ElementCount(), 0);
  EXPECT_FALSE(copy.IsToBeExported());

  QZ_STRINGSET other;
  other.SetMembers(Texts({"C"}));
  QZ_ARRAY_S<QZ_REALVARIABLE, QZ_REALVARIABLE> assigned;
  assigned.SetDim(other);
  QZ_REALVARIABLE* c = assigned.FindElement("C");
  EXPECT_EQ(&(assigned = original), &assigned);
  EXPECT_EQ(assigned.FindElement("C"), c);
  EXPECT_EQ(assigned.FindElement("A"), nullptr);
  EXPECT_EQ(original.ElementCount(), 2);
}

// --- several indices -------------------------------------------------------------

// Each kind takes its sets and index values in the order of its letters;
// elements are made for every combination, first index outermost, and each
// is found under exactly the values it was made for.
TEST_F(ArrayTest, MultiIndexKindsTakeTheirIndicesInOrder) {
  QZ_INTEGERSET ints;
  ints.SetMembers(QZ_IntSetValue(1, 2));
  QZ_STRINGSET texts;
  texts.SetMembers(Texts({"A", "B"}));
  QZ_STRINGSET more;
  more.SetMembers(Texts({"X", "Y", "Z"}));

  QZ_ARRAY_SI<QZ_FLOW_MOL, QZ_FLOW_MOL> si;
  QZ_ARRAY_IS<QZ_NOTYPE, QZ_NOTYPE> is;
  QZ_ARRAY_SS<QZ_ENTH_MOL, QZ_ENTH_MOL> ss;
  QZ_ARRAY_SIS<QZ_POLATTRIBUTES, QZ_POLATTRIBUTES> sis;
  QZ_ARRAY_ISS<QZ_COMPONENTATTRIBUTE, QZ_COMPONENTATTRIBUTE> iss;
  QZ_ARRAY_II<QZ_MASSFRACTION, QZ_MASSFRACTION> ii;

  // The wrong order of sets is refused and binds nothing.
  EXPECT_EQ(si.SetDim(ints, texts), QZ_Matrix::kRefused);
  EXPECT_EQ(is.SetDim(texts, ints), QZ_Matrix::kRefused);
  EXPECT_EQ(sis.SetDim(texts, more, ints), QZ_Matrix::kRefused);
  EXPECT_EQ(si.Rank(), 0);

  ASSERT_EQ(si.SetDim(texts, ints), 0);
  ASSERT_EQ(is.SetDim(ints, texts), 0);
  ASSERT_EQ(ss.SetDim(texts, more), 0);
  ASSERT_EQ(sis.SetDim(texts, ints, more), 0);
  ASSERT_EQ(iss.SetDim(ints, texts, more), 0);
  ASSERT_EQ(ii.SetDim(ints, ints), 0);

  struct Case {
    const QZ_Matrix& array;
    int elements;
    const char* firstMade;
    const char* lastMade;
    const char* key;  // as the log writes it
    QZ_Type* found;
  } cases[] = {
      {si, 4, "(\"A\",1)", "(\"B\",2)", "(\"B\",1)", si.FindElement("b", 1)},
      {is, 4, "(1,\"A\")", "(2,\"B\")", "(2,\"A\")", is.FindElement(2, "A")},
      {ss, 6, "(\"A\",\"X\")", "(\"B\",\"Z\")", "(\"A\",\"Y\")", ss.FindElement("A", "Y")},
      {sis, 12, "(\"A\",1,\"X\")", "(\"B\",2,\"Z\")", "(\"B\",1,\"Z\")",
       sis.FindElement("B", 1, "Z")},
      {iss, 12, "(1,\"A\",\"X\")", "(2,\"B\",\"Z\")", "(2,\"A\",\"Y\")",
       iss.FindElement(2, "A", "Y")},
      {ii, 4, "(1,1)", "(2,2)", "(2,1)", ii.FindElement(2, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::vector<std::string> made = Records("NewElement", &c.array);
    ASSERT_EQ(static_cast<int>(made.size()), c.elements);
    EXPECT_EQ(c.array.ElementCount(), c.elements);
    EXPECT_NE(made.front().find(c.firstMade), std::string::npos) << made.front();
    EXPECT_NE(made.back().find(c.lastMade), std::string::npos) << made.back();
    ASSERT_NE(c.found, nullptr);
    EXPECT_EQ(c.found, CreatedFor(c.array, c.key));
  }
  EXPECT_EQ(&si("B", 1), si.FindElement("B", 1));
  EXPECT_EQ(si.FindElement("C", 1), nullptr);
  EXPECT_EQ(sis.FindElement("A", 3, "X"), nullptr);

  // A II array over n members and the members 1 to 4 has 4n elements; a set
  // that grows adds a whole row of combinations.
  QZ_INTEGERSET n;
  n.SetMembers(QZ_IntSetValue(1, 3));
  QZ_INTEGERSET four;
  four.SetMembers(QZ_IntSetValue(1, 4));
  QZ_ARRAY_II<QZ_REALVARIABLE, QZ_REALVARIABLE> grid;
  grid.SetDim(n, four);
  EXPECT_EQ(grid.ElementCount(), 12);
  n.SetMembers(QZ_IntSetValue(1, 5));
  EXPECT_EQ(grid.ElementCount(), 20);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_NE(grid.FindElement(i, j), nullptr) << i << "," << j;
}

// --- failures while following a set ------------------------------------------------

// An element that cannot be made leaves its index without an element: the
// set change is reported, the log says which index and why, and NewElements
// makes it later. Both failures, a null block and a throwing constructor.
TEST_F(ArrayTest, AnElementThatCannotBeMadeIsMissingUntilMadeLater) {
  for (bool throwing : {false, true}) {
    SCOPED_TRACE(throwing ? "throwing constructor" : "null block");
    zebexp::CallLog::Get().Clear();
    QZ_STRINGSET names;
    QZ_ARRAY_S<QZ_WORKPORT, QZ_WORKPORT> ports;
    ports.SetDim(names);

    if (throwing) {
      // The first construction of element B: after all that element A makes.
      const std::uint64_t before = zebexp::ConstructionCount();
      { QZ_WORKPORT probe(true, nullptr); }
      zebexp::FailConstructionAt(zebexp::ConstructionCount() - before + 1);
    } else {
      zebexp::FailAllocationAt(2);
    }
    EXPECT_EQ(names.SetMembers(Texts({"A", "B", "C"})), QZ_Set::kElementsMissing);
    EXPECT_EQ(ports.ElementCount(), 2);
    EXPECT_EQ(ports.MissingElements(), 1);
    EXPECT_EQ(ports.FindElement("B"), nullptr);
    EXPECT_NE(ports.FindElement("C"), nullptr);
    const std::vector<std::string> failed = Records("NewElement failed", &ports);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].find("(\"B\")"), std::string::npos) << failed[0];

    EXPECT_EQ(ports.NewElements(), 1);
    EXPECT_EQ(ports.MissingElements(), 0);
    ASSERT_NE(ports.FindElement("B"), nullptr);
    EXPECT_EQ(ports.Element(1), ports.FindElement("B"));  // back in its place
    EXPECT_EQ(ports.NewElements(), 0);
    EXPECT_EQ(ports.CreateMissingArrayElement("b"), ports.FindElement("B"));
    EXPECT_EQ(ports.CreateMissingArrayElement("D"), nullptr);
  }
}

// Failing at the 1st, 2nd, ... request of one element's creation leaves no
// block behind, until the element is made.
TEST_F(ArrayTest, AllocationSweepOverOneElementCreation) {
  const std::size_t blocks = zebexp::LiveBlocks();
  bool made = false;
  for (std::uint64_t n = 1; !made && n <= 64; ++n) {
    {
      QZ_INTEGERSET one;
      QZ_ARRAY_I<QZ_PROPS_FLASH2, QZ_PROPS_FLASH2> flashes;
      flashes.SetDim(one);
      zebexp::FailAllocationAt(n);
      const long status = one.SetMembers(QZ_IntSetValue(1, 1));
      zebexp::FailAllocationAt(0);
      made = flashes.FindElement(1) != nullptr;
      EXPECT_EQ(status == 0, made) << n;
      EXPECT_EQ(flashes.MissingElements(), made ? 0 : 1) << n;
    }
    EXPECT_EQ(zebexp::LiveBlocks(), blocks) << "failing at request " << n;
  }
  EXPECT_TRUE(made);
}

}  // namespace
}  // namespace arrays_test
