// Problems solved one after another in one process answer as each does
// alone: nothing a solve leaves behind (a routine library's kept state, a
// local parameter set, a cache of the host's, the last answer of a flash)
// reaches the next problem. Each problem is solved again after others, in
// another order, and its every unknown must come back bit for bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/generic_problem.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

extern "C" QZ_ModelType* PROPS_FLASH2WFactory();
extern "C" QZ_ModelType* PROPS_FLASH3Factory();
extern "C" QZ_ModelType* MATERIALSTREAMFactory();

namespace solve_order_test {
namespace {

using Values = std::vector<std::pair<std::string, double>>;
using Texts = std::vector<std::pair<std::string, std::string>>;

// One problem as a user states it: the type, its components, options and
// fixed values (paths within the one instance F), with the condition
// fixed last (T, or H for the enthalpy forms).
struct Statements {
  std::string name;
  QZ_ModelType* (*factory)();
  std::vector<std::string> components;
  Texts sets;
  std::string basis, mode;  // as globals, which every flash takes as its default
  Values fixes;
  std::pair<std::string, double> condition;
};

struct Answer {
  bool converged = false;
  std::string message;
  std::map<std::string, double> values;  // every unknown, by path
};

Answer Solve(const Statements& st) {
  zebexp::CallLog::Get().SetEnabled(false);
  Answer a;
  zebexp::Problem problem(qztest::GenericFlag, qztest::GenericList);
  std::string why;
  bool ok = problem.Add("F", st.factory(), &why) && problem.SetComponents("F", st.components, &why);
  for (const auto& [path, text] : st.sets)
    ok = ok && problem.Set(("F." + path).c_str(), text.c_str(), &why);
  ok = ok && problem.SetGlobal("GLOBALFLASHBASIS", st.basis.c_str(), &why) &&
       problem.SetGlobal("GLOBALPROPMODE", st.mode.c_str(), &why) && problem.Build(&why);
  for (const auto& [path, v] : st.fixes) ok = ok && problem.Fix(("F." + path).c_str(), v, &why);
  ok = ok && problem.Fix(("F." + st.condition.first).c_str(), st.condition.second, &why);
  if (!ok) {
    a.message = "set-up: " + why;
    return a;
  }
  zebexp::SolveOptions options;
  options.initialise = true;  // as qzhost solve
  const zebexp::SolveReport report = zebexp::Solve(problem, options);
  a.converged = report.converged;
  a.message = report.message;
  for (QZ_Variable* v : problem.Variables())
    if (v->CurrentSpec() != QZ_SPEC_FIXED) a.values[problem.PathOf(v)] = v->CurrentValue().Real();
  return a;
}

// The unknowns whose bits differ between two answers of one problem.
std::string Differences(const Answer& first, const Answer& again) {
  std::string out;
  if (first.converged != again.converged || first.message != again.message)
    out += "verdict '" + first.message + "' then '" + again.message + "'; ";
  for (const auto& [path, v] : first.values) {
    const auto found = again.values.find(path);
    if (found == again.values.end()) {
      out += path + " missing; ";
    } else if (std::memcmp(&v, &found->second, sizeof v) != 0) {
      char text[160];
      std::snprintf(text, sizeof text, "%s %.17g then %.17g; ", path.c_str(), v, found->second);
      out += text;
    }
  }
  return out;
}

const Values kHexaneTolueneWater = {
    {"P", 1.0}, {"Z(\"N-HEXANE\")", 0.3}, {"Z(\"TOLUENE\")", 0.2}, {"Z(\"WATER\")", 0.5}};
const Values kPentaneEthanolWater = {
    {"P", 1.0}, {"Z(\"N-PENTANE\")", 0.3}, {"Z(\"ETHANOL\")", 0.3}, {"Z(\"WATER\")", 0.4}};
const Values kStreamHexaneTolueneWater = {{"P", 1.0},
                                          {"FR", 100.0},
                                          {"FCR(\"N-HEXANE\")", 30.0},
                                          {"FCR(\"TOLUENE\")", 20.0},
                                          {"FCR(\"WATER\")", 50.0}};
const std::vector<std::string> kHexaneTolueneWaterNames = {"N-HEXANE", "TOLUENE", "WATER"};
const std::vector<std::string> kPentaneEthanolWaterNames = {"N-PENTANE", "ETHANOL", "WATER"};

// The flashes of the grid's states at 80 C (n-hexane/toluene/water: a
// vapour and free water, or a vapour and two liquids) and at 50 and 75 C
// (n-pentane/ethanol/water: a vapour and a liquid of ethanol and water),
// the free-water stream's among them, each on the procedure and equation
// bases, rigorous and local.
std::vector<Statements> TemperatureForms() {
  std::vector<Statements> out;
  const Texts three = {{"LLSTABILITYCHECK", "On"}};
  const Texts stream = {{"VALIDPHASES", "Vapor-Liquid-FreeWater"}};
  for (const char* mode : {"Rigorous", "Local"})
    for (const char* basis : {"Procedure", "Equation"}) {
      const std::string how = std::string(", ") + basis + "/" + mode;
      out.push_back({"flash2w, n-hexane/toluene/water" + how,
                     PROPS_FLASH2WFactory,
                     kHexaneTolueneWaterNames,
                     {},
                     basis,
                     mode,
                     kHexaneTolueneWater,
                     {"T", 80.0}});
      out.push_back({"flash3, n-hexane/toluene/water" + how,
                     PROPS_FLASH3Factory,
                     kHexaneTolueneWaterNames,
                     three,
                     basis,
                     mode,
                     kHexaneTolueneWater,
                     {"T", 80.0}});
      out.push_back({"flash2w, n-pentane/ethanol/water" + how,
                     PROPS_FLASH2WFactory,
                     kPentaneEthanolWaterNames,
                     {},
                     basis,
                     mode,
                     kPentaneEthanolWater,
                     {"T", 50.0}});
      out.push_back({"flash3, n-pentane/ethanol/water" + how,
                     PROPS_FLASH3Factory,
                     kPentaneEthanolWaterNames,
                     three,
                     basis,
                     mode,
                     kPentaneEthanolWater,
                     {"T", 75.0}});
      out.push_back({"stream, n-hexane/toluene/water" + how,
                     MATERIALSTREAMFactory,
                     kHexaneTolueneWaterNames,
                     stream,
                     basis,
                     mode,
                     kStreamHexaneTolueneWater,
                     {"T", 80.0}});
    }
  return out;
}

// The same problem by its PH form at the enthalpy `h` its temperature form
// gave.
Statements AtEnthalpy(Statements st, double h) {
  st.basis = "ProcedurePH";
  st.name += " at H";
  st.condition = {"H", h};
  return st;
}

class SolveOrder : public ::testing::Test {
 protected:
  void SetUp() override { zebexp::CallLog::Get().SetEnabled(false); }
};

// Every problem solved once in order (the PH forms after all the others),
// then again in the reverse order, and each PH form again right after
// another flash: the same bits each time.
TEST_F(SolveOrder, AProblemAnswersTheSameAfterOthers) {
  std::vector<Statements> problems = TemperatureForms();
  std::vector<Answer> first;
  const std::size_t forms = problems.size();
  for (std::size_t k = 0; k < forms; ++k) {
    first.push_back(Solve(problems[k]));
    ASSERT_TRUE(first.back().converged) << problems[k].name << ": " << first.back().message;
    if (problems[k].basis == "Procedure" && problems[k].factory != MATERIALSTREAMFactory)
      problems.push_back(AtEnthalpy(problems[k], first.back().values.at("F.H")));
  }
  for (std::size_t k = forms; k < problems.size(); ++k) {
    first.push_back(Solve(problems[k]));
    ASSERT_TRUE(first.back().converged) << problems[k].name << ": " << first.back().message;
  }
  for (std::size_t k = problems.size(); k-- > 0;)
    EXPECT_EQ(Differences(first[k], Solve(problems[k])), "") << problems[k].name << " reversed";
  for (std::size_t k = forms; k < problems.size(); ++k) {
    const Statements& other = problems[(k + 2) % forms];  // another family or mixture
    ASSERT_TRUE(Solve(other).converged) << other.name;
    EXPECT_EQ(Differences(first[k], Solve(problems[k])), "")
        << problems[k].name << " after " << other.name;
  }
}

}  // namespace
}  // namespace solve_order_test
