// The material stream's two equation views agree over a seeded sample of
// the settings that statements 1 to 202 read, and over the sample every
// one of those statements registers at least once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/text_list.h"
#include "material_stream_equations_fixture.h"
#include "zebexp/assignment_log.h"
#include "zebexp/equations.h"
#include "zebexp/log.h"

namespace material_stream_sweep_test {
namespace {

using qztest::Lines;
using stream_test::StreamEquationsTest;

// One choice per setting, drawn with a fixed seed; those that choose the
// sub-models first.
// clang-format off
const qztest::TextList kChoices[] = {
    {"VALIDPHASES Solid-Only", "VALIDPHASES Vapor-Only", "VALIDPHASES Liquid-Only",
     "VALIDPHASES Liquid-FreeWater", "VALIDPHASES Vapor-Liquid",
     "VALIDPHASES Vapor-Liquid-FreeWater", "VALIDPHASES Vapor-Liquid-Liquid", "VALIDPHASES Plasma"},
    {"EFLASH No", "EFLASH Yes"},
    {"TRUECOMPS No", "TRUECOMPS Yes"},
    {"MIXEDSUBSTREAM Yes", "MIXEDSUBSTREAM No"},
    {"disconnect IN_F", "connect IN_F"},
    {"disconnect OUT_P", "connect OUT_P"},
    {"global GLOBALRFLOW false", "global GLOBALRFLOW true"},
    {"PDRIVEN false", "PDRIVEN true"},
    {"PASSTHROUGH Normal", "PASSTHROUGH Cut", "PASSTHROUGH Tear_ForwardP",
     "PASSTHROUGH Tear_ReverseP", "PASSTHROUGH Sideways"},
    {"TEARSTREAM false", "TEARSTREAM true"},
};
// clang-format on

// The component lists: equal, differing between the stream and its ports
// (the inlet lacks one of the stream's and has one more, the outlet holds one),
// empty.
const qztest::TextList kLists[] = {
    {"components A B", "list IN_F A B", "list OUT_P A B"},
    {"components A B C", "list IN_F A B D", "list OUT_P B"},
    {"components", "list IN_F", "list OUT_P"},
};

TEST_F(StreamEquationsTest, ViewsAgreeOverASampleOfSettingsAndEveryStatementRegisters) {
  // Each sample calls the host some thousand times: no logs (the base
  // fixture turns them back on).
  zebexp::CallLog::Get().SetEnabled(false);
  zebexp::AssignmentLog::Get().SetEnabled(false);
  Prepare({});
  // The sample, in an order that changes the component lists and the
  // sub-models seldom (each change makes many arrays follow).
  std::mt19937 draw(20240611);
  std::vector<std::vector<std::size_t>> sample(2000);
  for (std::vector<std::size_t>& picks : sample) {
    picks.push_back(draw() % std::size(kLists));
    for (qztest::TextList choice : kChoices) picks.push_back(draw() % choice.size());
  }
  std::sort(sample.begin(), sample.end());
  std::set<int> registered;
  for (std::size_t i = 0; i < sample.size(); ++i) {
    Lines settings = qztest::Texts(kLists[sample[i][0]]);
    for (std::size_t k = 0; k < std::size(kChoices); ++k)
      settings.push_back(kChoices[k].begin()[sample[i][k + 1]]);

    const zebexp::ConsistencyReport report = Again(settings);
    if (!report.ok()) {
      std::string made;
      for (const std::string& s : settings) made += "\n  " + s;
      FAIL() << "sample " << i << ":" << made << "\n" << report.Text();
    }
    const zebexp::EquationRecord record(m_stream);
    for (int e = 0; e < record.EquationCount(); ++e)
      registered.insert(std::atoi(record.Equation(e)->Name() + 6));  // "QZ_Eqn<n>"
  }
  std::vector<int> missing;
  for (int n = 1; n <= 202; ++n)
    if (registered.count(n) == 0) missing.push_back(n);
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

}  // namespace
}  // namespace material_stream_sweep_test
