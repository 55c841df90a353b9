// The electrolyte flash's answer is called converged only where it is
// stable. N-hexane/water 0.6/0.4 at 68.51 C and 1 bar on the smoothed basis,
// no reactions, from no start values: the initialisation's split puts the
// feed in the vapour, and Newton meets the equations there with the liquid
// absent (its incipient fractions those of a hexane-rich liquid, summing to
// 0.22), though the vapour holds water above saturation. By hand (Antoine
// for water, 10^(8.07131 - 1730.63 / (t + 233.426)) mmHg): p_sat = 0.291364
// bar, so a liquid of water alone (gamma 1; the hexane it holds is nothing
// beside it, gamma at infinite dilution exp(1.725 x 7.605 x 298.15 /
// 341.66) = 9.4e4) takes W_w = y_w / K_w = 0.4 / 0.291364 = 1.37285: the
// tangent-plane distance 1 - sum W = -0.373. The stable answer: that liquid
// nearly pure water, y_w = p_sat, and the water balance 0.4 = VF y_w + (1 -
// VF) gives VF = 0.6 / (1 - 0.291364) = 0.84670, the procedure basis's
// three-phase flash's 0.846692 (the water's few ppm of hexane aside).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "eflash_fixture.h"
#include "flash_fixture.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

namespace eflash_test {
namespace eflash_stability_test {
namespace {

class EflashStability : public flash_test::FlashTest {
 protected:
  void SetUp() override {
    zebexp::CallLog::Get().SetEnabled(false);
    m_chemistry = eflash_test::Build({"HW", {"N-HEXANE", "WATER"}, {}, {}, {}});
    ASSERT_TRUE(m_problem.GetSimulation().AddGlobalStructure("HW", m_chemistry.get()));
    auto* flash = new QZ_PROPS_EFLASH(true, nullptr);
    const char* names[] = {"N-HEXANE", "WATER"};
    flash->ComponentList.SetComponents(names, 2);
    flash_test::SetText(flash->CHEMISTRYNAME, "HW");
    for (const auto& [option, text] :
         {std::pair<const char*, const char*>{"VALIDPHASES", "Vapor-Liquid"},
          {"MATERIALBALANCE", "Yes"},
          {"FLASHBASIS", "SmoothEquation"}})
      flash_test::SetText(*dynamic_cast<QZ_VarParam*>(flash->FindProperty(option)), text);
    ASSERT_TRUE(m_problem.Add("F", flash));
    std::string why;
    ASSERT_TRUE(m_problem.Build(&why)) << why;
    ASSERT_TRUE(m_problem.Fix("F.T", 68.51));
    ASSERT_TRUE(m_problem.Fix("F.P", 1.0));
    ASSERT_TRUE(m_problem.Fix("F.ZF(\"N-HEXANE\")", 0.6));
    ASSERT_TRUE(m_problem.Fix("F.ZF(\"WATER\")", 0.4));
  }
  zebexp::SolveReport Solve(int restarts) {
    zebexp::SolveOptions options;
    options.initialise = true;
    options.stabilityRestarts = restarts;
    return zebexp::Solve(m_problem, options);
  }
  double Value(const char* path) const {
    const auto* v = dynamic_cast<const QZ_VarParam*>(m_problem.Find(path));
    EXPECT_NE(v, nullptr) << path;
    return v != nullptr ? v->CurrentValue().Real() : std::nan("");
  }

  std::unique_ptr<QZ_CHEMISTRY> m_chemistry;  // outlives the problem's references to it
  zebexp::Problem m_problem;
};

TEST_F(EflashStability, AVapourAboveWatersSaturationIsRefused) {
  const zebexp::SolveReport report = Solve(0);
  EXPECT_FALSE(report.converged);
  EXPECT_EQ(report.Text(),
            "not converged: F is not a stable phase state: a liquid of mostly WATER would form "
            "(tangent-plane distance -0.373)");
  EXPECT_GT(Value("F.VF"), 0.999);
}

TEST_F(EflashStability, TheVapourStartsAgainBesideTheLiquidThatWouldForm) {
  const zebexp::SolveReport report = Solve(3);
  ASSERT_TRUE(report.converged) << report.Text();
  EXPECT_NEAR(Value("F.VF"), 0.846692, 1e-6);
  EXPECT_NEAR(Value("F.Y(\"WATER\")"), 0.291364, 1e-5);
  EXPECT_GT(Value("F.X(\"WATER\")"), 0.999);
}

}  // namespace
}  // namespace eflash_stability_test
}  // namespace eflash_test
