// The segment molar weights of wql (PMOLWEIGHTS_SEG) over the segments a
// list carries beside its components: the weights by hand from the atoms,
// the failures of the call, and a component list's "Segments" option
// reaching the libraries through the host.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "routine_frame.h"
#include "zebexp/routines.h"
#include "zebexp/vars.h"

namespace segment_routines_test {
namespace {

using routine_test::Frame;
using namespace zebexp;

// The repeat units' weights from C 12.011 and H 1.008 kg/kmol.
constexpr double kEthylene = 2 * 12.011 + 4 * 1.008;   // C2H4, 28.054
constexpr double kPropylene = 3 * 12.011 + 6 * 1.008;  // C3H6, 42.081
constexpr double kStyrene = 8 * 12.011 + 8 * 1.008;    // C8H8, 104.152

// List ids of these tests, apart from those of the other suites.
enum List { kPolymer = 41, kNoSegments = 42, kNeverDefined = 43 };

class SegmentWeights : public qztest::HostBalancedTest {
 protected:
  static void SetUpTestSuite() {
    // A polymer's components are no table components: the segment routine
    // does not read them.
    const char* polymer[] = {"STYRENE", "PS"};
    DefineRoutineComponentList(kPolymer, polymer, 2);
    DefineRoutineComponentList(kNoSegments, polymer, 2);
  }
};

Routine14 SegmentRoutine() {
  Routine14 routine = FindRoutine14("wql", "YW55IF_gpizsp");
  EXPECT_NE(nullptr, routine) << LastRoutineError();
  return routine;
}

QZ_StrSetValue Texts(std::initializer_list<const char*> names) {
  QZ_StrSetValue set;
  for (const char* n : names) set.Add(n);
  return set;
}

// The outputs, or the failure negated.
std::vector<double> Weights(int list, int n) {
  Frame frame;
  frame.Outs(n);
  const int failure = frame.Call14(SegmentRoutine(), 0, list);
  if (failure != 0) return {static_cast<double>(-failure)};
  return frame.Outputs(0);
}

TEST_F(SegmentWeights, EachSegmentInTheOptionsOrder) {
  EXPECT_DOUBLE_EQ(kEthylene, 28.054);
  EXPECT_DOUBLE_EQ(kPropylene, 42.081);
  EXPECT_DOUBLE_EQ(kStyrene, 104.152);
  const char* three[] = {"STYRENE-UNIT", "ethylene-unit", "PROPYLENE-UNIT  "};
  EXPECT_EQ(0, DefineRoutineListSegments(kPolymer, three, 3));
  EXPECT_EQ((std::vector<double>{kStyrene, kEthylene, kPropylene}), Weights(kPolymer, 3));
  // Defining the segments again replaces them.
  const char* one[] = {"PROPYLENE-UNIT"};
  EXPECT_EQ(0, DefineRoutineListSegments(kPolymer, one, 1));
  EXPECT_EQ((std::vector<double>{kPropylene}), Weights(kPolymer, 1));
}

// Each failure is 3 and leaves the outputs alone.
TEST_F(SegmentWeights, AnotherSizeAnUnknownNameOrNoListFails) {
  const char* two[] = {"ETHYLENE-UNIT", "STYRENE-UNIT"};
  ASSERT_EQ(0, DefineRoutineListSegments(kPolymer, two, 2));
  // A loaded library tells the host the name it does not know.
  ASSERT_NE(nullptr, SegmentRoutine());
  const char* odd[] = {"ETHYLENE-UNIT", "VINYL-ALCOHOL-UNIT"};
  EXPECT_EQ(1, DefineRoutineListSegments(kNoSegments + 10, odd, 2));
  struct Case {
    const char* what;
    int list;
    int outputs;
  } cases[] = {
      {"fewer outputs than segments", kPolymer, 1},
      {"more outputs than segments", kPolymer, 3},
      {"a segment the table lacks", kNoSegments + 10, 2},
      {"outputs for a list without segments", kNoSegments, 1},
      {"a list the host never defined", kNeverDefined, 1},
      {"no list", 0, 2},
  };
  const char* unknownList[] = {"STYRENE"};
  DefineRoutineComponentList(kNoSegments + 10, unknownList, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame frame;
    frame.Outs(c.outputs);
    frame.Build();
    const std::vector<double> before = frame.buffer;
    EXPECT_EQ(3, frame.Call14(SegmentRoutine(), 0, c.list));
    EXPECT_EQ(before, frame.buffer);
  }
  // Bad segment lists are refused and change nothing.
  EXPECT_EQ(-1, DefineRoutineListSegments(0, two, 2));
  EXPECT_EQ(-1, DefineRoutineListSegments(-1, two, 2));
  EXPECT_EQ(-1, DefineRoutineListSegments(kPolymer, nullptr, 1));
  const char* hole[] = {"ETHYLENE-UNIT", nullptr};
  EXPECT_EQ(-1, DefineRoutineListSegments(kPolymer, hole, 2));
  EXPECT_EQ((std::vector<double>{kEthylene, kStyrene}), Weights(kPolymer, 2));
  // Derivatives are not given.
  Frame frame;
  frame.Outs(2);
  EXPECT_EQ(6, frame.Call14(SegmentRoutine(), 4, kPolymer));
}

// The host hands a component list's "Segments" option to the libraries with
// the list's id, again whenever the option changed, and takes it back with
// the list; the libraries loaded later learn it too.
TEST_F(SegmentWeights, AListsSegmentsOptionTravelsWithItsId) {
  QZ_COMPONENTLISTNAME list;
  const char* components[] = {"STYRENE", "ETHYLENE"};
  list.SetComponents(components, 2);
  list.OptionArray().SetOption("SEGMENTS", Texts({"ETHYLENE-UNIT", "STYRENE-UNIT"}));
  const int id = list.RoutineListId();
  ASSERT_GT(id, 0);
  EXPECT_EQ((std::vector<double>{kEthylene, kStyrene}), Weights(id, 2));

  // The option changes after the list was defined: the next call's id
  // brings the new segments along.
  list.OptionArray().SetOption("Segments", Texts({"PROPYLENE-UNIT"}));
  EXPECT_EQ((std::vector<double>{-3.0}), Weights(id, 1)) << "not yet told";
  EXPECT_EQ(id, list.RoutineListId());
  EXPECT_EQ((std::vector<double>{kPropylene}), Weights(id, 1));

  UnloadRoutineLibraries();
  EXPECT_EQ((std::vector<double>{kPropylene}), Weights(id, 1)) << "a library loaded later";

  // A list without the option carries no segments.
  QZ_COMPONENTLISTNAME plain;
  plain.SetComponents(components, 1);
  const int plainId = plain.RoutineListId();
  ASSERT_GT(plainId, 0);
  EXPECT_EQ((std::vector<double>{-3.0}), Weights(plainId, 1));
}

TEST_F(SegmentWeights, AListThatGoesTakesItsSegmentsAlong) {
  int id = 0;
  {
    QZ_COMPONENTLISTNAME list;
    const char* components[] = {"STYRENE"};
    list.SetComponents(components, 1);
    list.OptionArray().SetOption("Segments", Texts({"STYRENE-UNIT"}));
    id = list.RoutineListId();
    ASSERT_GT(id, 0);
    EXPECT_EQ((std::vector<double>{kStyrene}), Weights(id, 1));
  }
  // The id's next list starts without segments.
  QZ_COMPONENTLISTNAME next;
  const char* components[] = {"ETHYLENE"};
  next.SetComponents(components, 1);
  ASSERT_EQ(id, next.RoutineListId());
  EXPECT_EQ((std::vector<double>{-3.0}), Weights(id, 1));
}

}  // namespace
}  // namespace segment_routines_test
