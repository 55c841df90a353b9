// The configuration model M over a configuration CFG held as a global
// structure, as the tests of the configuration model and of the heat of
// reaction it holds drive them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/token_listing.h"
#include "held_problem.h"
#include "reactions/reaction_types.h"
#include "zebexp/consistency.h"
#include "zebexp/problem.h"

namespace reactions_test {

using Settings = std::vector<std::pair<std::string, std::string>>;

inline const std::string kR1 = "CFG.RXNPARAM(\"R1\").";

// The configuration CFG and the configuration model M naming it, over the
// components given. A setting {"build", ""} builds the problem so far, so
// that paths into the arrays it made exist for the settings after it.
class ModelProblem : public HeldProblem {
 public:
  explicit ModelProblem(Settings settings,
                        const std::vector<std::string>& components = {"A", "B", "C"}) {
    Check(reactions_test::AddConfiguration(m_problem, &m_why));
    Check(m_problem.Add("M", VEXRXNCFGMODELFactory(), &m_why));
    Check(m_problem.SetComponents("CFG", components, &m_why));
    Check(m_problem.SetComponents("M", components, &m_why));
    settings.insert(settings.begin(), {{"CFG.NCLS", "1"}, {"M.IRXNCFG", "CFG"}});
    m_built = true;
    for (const auto& [path, value] : settings) {
      if (path == "build")
        m_built = m_built && m_problem.Build(&m_why);
      else
        Check(ApplySetting(m_problem, path, value, &m_why));
    }
  }
  void Check(bool ok) { EXPECT_TRUE(ok) << m_why; }
  bool Build() { return m_built && m_problem.Build(&m_why); }
  QZ_VEXRXNCFGMODEL& model() { return dynamic_cast<QZ_VEXRXNCFGMODEL&>(*m_problem.Find("M")); }
  // The heat-of-reaction element, null without one.
  QZ_CALCDHRXN* heat() { return model().CALCDHRXN.FindElement(1); }
  // The value at `path`, which must exist.
  double Real(const std::string& path) {
    EXPECT_NE(dynamic_cast<QZ_VarParam*>(m_problem.Find(path.c_str())), nullptr) << path;
    return HeldProblem::Real(path);
  }

 private:
  bool m_built = false;
};

// One reaction R1 in the vapour: its reactants and products and their
// coefficients (component, ν), given after a first build.
inline Settings Reaction(const char* reactants, const char* products,
                         const std::vector<std::pair<std::string, std::string>>& nu) {
  Settings s = {{"CFG.RXNSET", "R1"},
                {"build", ""},
                {kR1 + "REACTANTS", reactants},
                {kR1 + "PRODUCTS", products},
                {"build", ""}};
  for (const auto& [c, v] : nu)
    s.push_back({"CFG.CSTOICH(\"Vapor\",\"" + c + "\").ACTIVERXN", "R1"});
  s.push_back({"build", ""});
  for (const auto& [c, v] : nu)
    s.push_back({"CFG.CSTOICH(\"Vapor\",\"" + c + "\").COEF(\"R1\")", v});
  return s;
}

inline Settings With(Settings base, const Settings& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

// The lines of the model's registered equations in the range, as the token
// listing writes them, groups relative to the model's own group base.
inline std::vector<std::string> Listed(QZ_ModelType& model, int groupBase,
                                       qztest::StatementRange range = {}) {
  return ListingLines(qztest::RegisteredEquations(model, groupBase, range));
}

inline void ExpectConsistent(QZ_ModelType& model, const char* what) {
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(model, 0);
  EXPECT_TRUE(report.ok()) << what << ": " << report.Text();
}

}  // namespace reactions_test
