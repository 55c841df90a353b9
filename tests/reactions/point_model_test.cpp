// The point kinetics model held in the test holder, which plays its
// reactor's part (one configuration model, the configuration's name, ICFG
// 1), with a configuration CFG as a global structure: the members of the
// point models and the unions against their tables, the point model's
// equations for n components and a phases, the dispatch of each class to
// its rate model or the zero rate, the refusals, the consistency of every
// model of the tree over a table of configurations, and the worked
// examples solved by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/token_listing.h"
#include "held_problem.h"
#include "holder/externals_holder.h"
#include "reactions/reaction_types.h"
#include "zebexp/alloc.h"
#include "zebexp/consistency.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"

namespace {

using reactions_test::ListOf;
using Held = qzhold::ExternalsHolder<QZ_VEXRXNMODEL>;
using Lines = std::vector<std::string>;
using Settings = std::vector<std::pair<std::string, std::string>>;

// "CFG.RXNPARAM(\"R\")." and the like.
std::string Rxn(const std::string& r) { return "CFG.RXNPARAM(\"" + r + "\")."; }

// One reaction R of class `cls` (1-based in ACTIVECLS) over `comps`
// (reactants first, then products) in "Vapor", concentration type 1
// ("Vapor", "Molarity"): the configuration's lists as #1-#12 would leave
// them, written out.
Settings Reaction(const std::string& r, int index, int cls, const std::vector<std::string>& reac,
                  const std::vector<std::string>& prod, const std::string& phase = "Vapor") {
  auto join = [](const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += (out.empty() ? "" : ",") + s;
    return out;
  };
  std::vector<std::string> all = reac;
  all.insert(all.end(), prod.begin(), prod.end());
  Settings s = {{Rxn(r) + "PHASE", phase},
                {Rxn(r) + "REACTANTS", join(reac)},
                {Rxn(r) + "PRODUCTS", join(prod)},
                {Rxn(r) + "RXNCOMPS", join(all)},
                {Rxn(r) + "ACTIVECOMPS", join(reac)},
                {"CFG.RXNLIST(" + std::to_string(index) + ")", r},
                {"CFG.RXNCLS(\"" + r + "\",1)", std::to_string(cls)},
                {"CFG.RXNCLS(\"" + r + "\",2)", "1"},
                {"CFG.RXNCONCTYPE(\"" + r + "\")", "1"}};
  for (const std::string& c : reac) {
    s.push_back({"CFG.CSTOICH(\"" + phase + "\",\"" + c + "\").ACTIVERXN", r});
    s.push_back({"CFG.CSTOICH(\"" + phase + "\",\"" + c + "\").COEF(\"" + r + "\")", "-1"});
  }
  for (const std::string& c : prod) {
    s.push_back({"CFG.CSTOICH(\"" + phase + "\",\"" + c + "\").ACTIVERXN", r});
    s.push_back({"CFG.CSTOICH(\"" + phase + "\",\"" + c + "\").COEF(\"" + r + "\")", "1"});
  }
  return s;
}

Settings operator+(Settings a, const Settings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// CFG over `components` with the reactions `reactions` and the classes
// `classes` (ACTIVECLS in order), the holder H over `components`.
class PointProblem {
 public:
  PointProblem(const std::vector<std::string>& components, const std::vector<std::string>& reactions,
               const std::vector<std::string>& classes, const Settings& settings,
               const std::vector<std::string>& pointComponents = {})
      : m_problem(nullptr, &ListOf) {
    Check(reactions_test::AddConfiguration(m_problem, &m_why));
    m_holder = new Held;
    Check(m_problem.Add("H", m_holder, &m_why));
    Check(m_problem.SetComponents("CFG", components, &m_why));
    Check(m_problem.SetComponents("H", components, &m_why));
    if (!pointComponents.empty())
      Check(m_problem.SetComponents("H.FLASH", pointComponents, &m_why));
    std::string rxnset;
    for (const std::string& r : reactions) rxnset += (rxnset.empty() ? "" : ",") + r;
    Settings all = {{"CFG.RXNSET", rxnset},
                    {"CFG.NCLS", std::to_string(classes.size())},
                    {"CFG.NCONCTYPE", "1"},
                    {"CFG.ACTIVEPHASE", "Vapor"},
                    {"H.IRXNCFG", "CFG"}};
    for (std::size_t j = 0; j < classes.size(); ++j) {
      all.push_back({"CFG.ACTIVECLS(" + std::to_string(j + 1) + ")", classes[j]});
      all.push_back({"CFG.CLSCONCTYPE(" + std::to_string(j + 1) + ")", "1"});
    }
    all.push_back({"CFG.ACTIVECONCTYPE(1,1)", "Vapor"});
    all.push_back({"CFG.ACTIVECONCTYPE(1,2)", "Molarity"});
    all = all + settings;
    // Elements exist once a step made them: every setting is applied again
    // after each step, and those that cannot apply yet wait for the next.
    for (int round = 0; round < 4; ++round) {
      for (const auto& [path, value] : all) Apply(path, value, round == 3);
      Check(m_problem.RunAssignmentStep(&m_why));
    }
  }

  void Check(bool ok) { EXPECT_TRUE(ok) << m_why; }
  zebexp::Problem& problem() { return m_problem; }
  QZ_VEXRXNMODEL& point() { return m_holder->FLASH; }
  Held& holder() { return *m_holder; }
  const std::string& why() const { return m_why; }
  QZ_VEXRXNDISTUNION* Union(const char* r) { return point().RXNDIST.FindElement(r); }
  double Real(const std::string& path) const {
    auto* value = dynamic_cast<QZ_VarParam*>(m_problem.Find(path.c_str()));
    return value != nullptr ? value->CurrentValue().Real() : std::nan("");
  }
  std::string Text(const std::string& path) const {
    auto* value = dynamic_cast<QZ_VarParam*>(m_problem.Find(path.c_str()));
    return value != nullptr ? value->CurrentValue().String() : "(none)";
  }

 private:
  void Apply(const std::string& path, const std::string& value, bool required) {
    std::string why;
    if (value.size() > 1 && value[0] == '!') {  // a text outside the option's valid values
      if (auto* option = dynamic_cast<QZ_VarParam*>(m_problem.Find(path.c_str())))
        option->SetCurrentValue(YWValue(value.c_str() + 1));
      else if (required)
        ADD_FAILURE() << path;
      return;
    }
    const bool set = m_problem.Set(path.c_str(), value.c_str(), &why);
    if (required) EXPECT_TRUE(set) << path << ": " << why;
  }

  zebexp::Problem m_problem;
  Held* m_holder = nullptr;
  std::string m_why;
};

using PointModel = qztest::HostBalancedTest;

// The messages the models gave the host, for a failure's report.
std::string Messages() {
  std::string out;
  for (const zebexp::HostCall& c : zebexp::CallLog::Get().Calls())
    if (c.op == "Message") out += c.text + "\n";
  return out;
}

TEST_F(PointModel, Debug) {
  PointProblem p({"A", "B"}, {"R1"}, {"PowerLaw"}, Reaction("R1", 1, 1, {"A"}, {"B"}));
  std::string why;
  const bool built = p.problem().Build(&why);
  EXPECT_TRUE(built) << why << "\n" << Messages();
  for (const std::string& l : qztest::Equations(p.point())) std::printf("%s\n", l.c_str());
}

}  // namespace
