// Every flash family over a grid of states: a few mixtures, states inside
// each phase region the family has and 0.4 K either side of each boundary
// between them; at the edges a flowsheet crosses (0.2 and 5 bar, feeds
// under 5 % water and over 80 %, four members), 0.05 K either side. Each
// state is solved from the user's statements alone (T,
// P and the feed fixed, the options set, no start value) on every flash
// basis and property mode the family has; the answers must all converge,
// agree (phase fractions and the present phases' compositions to 1e-6),
// and pass an independent check written from the routines' README
// (phase_equilibrium_check.h): the component balance, equal fugacities of
// the present phases and a tangent-plane test of the phases the family
// could add. The smoothed basis is compared at FLASHSMOOTHTOL 1e-14: at
// its default 1e-6 it displaces the answer by design, up to 5e-4 near a
// boundary.
//
// The boundaries are found here by the same independent physics
// (Boundary below: the temperature where a phase appears, by bisection on
// a tangent-plane distance) and the states placed about them, so a change
// of the routines' data moves the states with the boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/sampling.h"
#include "flash_grid_solve.h"
#include "phase_equilibrium_check.h"

namespace flash_test {
namespace flash_grid_test {
namespace {

// --- the grid ---------------------------------------------------------------------------

class Grid : public Rows {
 public:
  Grid(const char* name, const Family& f) : Rows{name, {}}, m_f(f) {}
  Grid& At(const Mixture& m, double p, double t) {
    states.push_back({&m_f, &m, p, t});
    return *this;
  }
  Grid& About(const Mixture& m, double p, double t, Appears kind, double offset = 0.4) {
    states.push_back({&m_f, &m, p, t, kind, Where::Below, offset});
    states.push_back({&m_f, &m, p, t, kind, Where::Above, offset});
    return *this;
  }
  // 0.05 K either side: the states a flowsheet crosses.
  Grid& Edge(const Mixture& m, double p, double t, Appears kind) {
    return About(m, p, t, kind, 0.05);
  }
  // Acetone/water and methanol/water, mostly water, at each temperature
  // and 1 and 3 bar: one liquid (or vapour, or both) that holds all the
  // water, the free water absent.
  Grid& Miscible(std::initializer_list<double> ts) {
    for (const Mixture* m : {&kAcetoneWater, &kMethanolWater})
      for (double p : {1.0, 3.0})
        for (double t : ts) At(*m, p, t);
    return *this;
  }

 private:
  const Family& m_f;
};

std::vector<Rows> Grids() {
  return {
      // Benzene and toluene: liquid, bubble point, two phases, dew point,
      // vapour. n-Hexane and water as one liquid holds them: vapour, the
      // dew point where water condenses, vapour and the water liquid.
      Grid("Flash2", kFlash2)
          .At(kBenzeneToluene, 1, 70)
          .About(kBenzeneToluene, 1, 92, Appears::Bubble)
          .At(kBenzeneToluene, 1, 95)
          .About(kBenzeneToluene, 1, 98, Appears::Dew)
          .At(kBenzeneToluene, 1, 115)
          .At(kHexaneWater, 1, 105)
          .About(kHexaneWater, 1, 76, Appears::Dew)
          .At(kHexaneWater, 1, 68.51)
          // Light alkanes about their bubble point at 5 bar and dew point
          // at 0.2 bar; ethanol and mostly water about its bubble point.
          .Edge(kLightAlkanes, 5, 37, Appears::Bubble)
          .Edge(kLightAlkanes, 0.2, 6, Appears::Dew)
          .Edge(kEthanolWaterRich, 0.2, 57, Appears::Bubble),
      // Vapour; free water from the dew point down; the organic liquid
      // from 77.3 C down; n-hexane/water where both liquids stand.
      Grid("Flash2W", kFlash2W)
          .At(kHexaneTolueneWater, 1, 95)
          .About(kHexaneTolueneWater, 1, 82, Appears::Dew)
          .At(kHexaneTolueneWater, 1, 80)
          .About(kHexaneTolueneWater, 1, 77, Appears::SecondPhase)
          .At(kHexaneTolueneWater, 1, 70)
          .At(kHexaneWater, 1, 68.51)
          .At(kHexaneWaterLean, 1, 64.22)
          // Vapour and a liquid of ethanol and water, no free water: a
          // wet split from the dry feed settles only with the organic
          // liquid's water held at its cap; the n-hexane feed's liquid,
          // mostly water, stands where a dry one boils off whole.
          .At(kPentaneEthanolWater, 1, 65)
          .At(kHexaneEthanolWater, 3, 105)
          // Vapour and the ethanol/water liquid where a start of vapour,
          // an organic liquid and free water also balances (a liquid of
          // ethanol and water would form beside it).
          .At(kPentaneEthanolWater, 1, 50)
          .Miscible({10, 50, 90, 130})
          // Four members, mostly water, at 5 bar: 0.05 K either side of
          // 145.58282 C, where free water gives way to a liquid of mostly
          // water (below: vapour and free water; above: vapour and that
          // liquid, no organic liquid beside free water settles there);
          // then dew points at 5 bar, lean and rich in water, and methanol
          // with little water about its bubble point at 0.2 bar.
          .At(kFourRich, 5, 145.53282)
          .At(kFourRich, 5, 145.63282)
          .Edge(kFourLean, 5, 152, Appears::Dew)
          .Edge(kTolueneWaterRich, 5, 147, Appears::Dew)
          .Edge(kMethanolWaterLean, 0.2, 28, Appears::Bubble),
      // n-Hexane/water: vapour, the dew point where water condenses, vapour
      // and water, and about the three-phase temperature vapour and water
      // above, two liquids below; benzene/water: vapour and water, vapour,
      // one liquid. Three phases: n-hexane/toluene/water about the organic
      // liquid's appearance in vapour and water, benzene/toluene/water at
      // 0.5 bar about water's joining vapour and the organic liquid (61.75
      // C; the dew point is 62.55 C).
      Grid("Flash3", kFlash3)
          .At(kHexaneWater, 1, 105)
          .About(kHexaneWater, 1, 76, Appears::Dew)
          .At(kHexaneWater, 1, 68.51)
          .About(kHexaneWater, 1, 62, Appears::SecondPhase)
          .At(kBenzeneWater, 1, 75.16)
          .At(kBenzeneWaterWet, 1, 101.38)
          .At(kBenzeneWaterDry, 1, 49.56)
          .About(kHexaneTolueneWater, 1, 77, Appears::SecondPhase)
          .About(kBenzeneTolueneWater, 0.5, 61.5, Appears::SecondPhase)
          // Vapour beside the one liquid no trial splits (below the dew
          // point), and at 3 bar, where the absent liquid's trial settles
          // slowly.
          .About(kPentaneEthanolWater, 1, 83, Appears::Dew)
          .At(kPentaneEthanolWater, 3, 95)
          // n-Hexane/toluene/water at 5 bar about the second liquid's
          // appearance in vapour and a liquid; n-heptane/toluene and mostly
          // water about its dew point at 0.2 bar.
          .Edge(kHexaneTolueneWater, 5, 126, Appears::SecondPhase)
          .Edge(kHeptaneTolueneWater, 0.2, 57, Appears::Dew),
      // Two liquids; one liquid either side of benzene's water solubility;
      // toluene/methanol/water; toluene with little water either side of
      // its water solubility near 218.6 C (one liquid, the local set fitted
      // at the liquid's split).
      Grid("Lle", kLle)
          .At(kBenzeneWater, 1, 25)
          .About(kBenzeneWaterDry, 1, 30, Appears::Solubility)
          .At(kBenzeneWaterDry, 1, 49.56)
          .At(kTolueneMethanolWater, 1, 55)
          .Edge(kTolueneWaterLean, 1, 218, Appears::Solubility),
      // Two liquids; one either side of benzene's water solubility;
      // toluene with little and with much water about the free water's
      // appearance.
      Grid("Lwe", kLwe)
          .At(kBenzeneWater, 1, 25)
          .About(kBenzeneWaterDrier, 1, 30, Appears::WaterSolubility)
          .At(kBenzeneWaterDrier, 1, 44.93)
          .Miscible({10, 50, 130})
          .Edge(kTolueneWaterLean, 1, 214, Appears::WaterSolubility)
          .Edge(kTolueneWaterRich, 1, 88, Appears::WaterSolubility),
      // Vapour, two phases and liquid without salts.
      Grid("Eflash", kEflash)
          .At(kBenzeneToluene, 1, 115)
          .At(kBenzeneToluene, 1, 95)
          .At(kBenzeneToluene, 1, 70),
      Grid("StreamVL", kStream2)
          .At(kBenzeneToluene, 1, 95)
          .About(kBenzeneToluene, 1, 98, Appears::Dew)
          // Light alkanes about their dew point at 0.2 bar; methanol with
          // little water about its bubble point at 5 bar.
          .Edge(kLightAlkanes, 0.2, 6, Appears::Dew)
          .Edge(kMethanolWaterLean, 5, 112, Appears::Bubble),
      Grid("StreamVLW", kStreamW)
          .At(kHexaneTolueneWater, 1, 80)
          .At(kHexaneWaterLean, 1, 64.22)
          .At(kPentaneEthanolWater, 1, 50)
          .Miscible({10, 30, 90, 130})
          // Four members, mostly water, three phases at 0.2 bar; benzene and
          // mostly water, all vapour at 0.2 bar; toluene with much water
          // about its dew point at 5 bar, with little at 0.2 bar. Each on
          // the local properties as on the rigorous ones.
          .At(kFourRich, 0.2, 33.63)
          .At(kBenzeneWaterRich, 0.2, 90)
          .Edge(kTolueneWaterRich, 5, 147, Appears::Dew)
          .Edge(kTolueneWaterLean, 0.2, 61, Appears::Dew),
      Grid("StreamVLL", kStream3)
          .At(kBenzeneWater, 1, 75.16)
          .About(kHexaneWater, 1, 62, Appears::SecondPhase)
          .At(kBenzeneTolueneWater, 0.5, 60)
          .At(kPentaneEthanolWater, 1, 75)
          // Four members, mostly water, about the second liquid's
          // appearance at 0.2 bar.
          .Edge(kFourRich, 0.2, 36, Appears::SecondPhase),
  };
}

// The boundary routine against points the README derives by other means:
// benzene/toluene half and half at 1 bar boils at 91.6655 C and condenses
// at 98.3291 C (Raoult's law; "Bubble and dew points"); benzene holds
// water to x_w = 0.0030009 beside free water at 25 C (x_w gamma_w = 1,
// lwe_hand_check.solve), so that feed meets free water at 25 C.
TEST_F(FlashGrid, TheBoundaryRoutineGivesTheReadmesPoints) {
  const Mixture wet = {"benzene/water", {"BENZENE", "WATER"}, {1 - 0.0030009, 0.0030009}};
  EXPECT_NEAR(Boundary({&kFlash2, &kBenzeneToluene, 1, 90, Appears::Bubble}), 91.6655, 1e-4);
  EXPECT_NEAR(Boundary({&kFlash2, &kBenzeneToluene, 1, 100, Appears::Dew}), 98.3291, 1e-4);
  EXPECT_NEAR(Boundary({&kLwe, &wet, 1, 30, Appears::WaterSolubility}), 25.0, 2e-3);
}

// Acetone/water 0.2/0.8 at 50 C and 1 bar, by hand: water's activity
// coefficient is 1 (README: acetone a = 0), so the liquid holds water at any
// fraction and the incipient free water's is x2w = gamma_w x1w = 0.8. The
// bubble test of the one liquid by Raoult's law: p_sat = (1.01325 / 760)
// 10^(A - B / (t + C)), acetone 10^(7.02447 - 1161.0 / 274) = 612.71 mmHg
// = 0.816858 bar, water 10^(8.07131 - 1730.63 / 283.426) = 92.298 mmHg =
// 0.123056 bar; y = K x = (0.2 x 0.816858, 0.8 x 0.123056) = (0.163372,
// 0.098445), sum 0.261817 < 1: no vapour either. Every basis and mode of
// both families gives the one liquid, the feed, and those incipient phases.
TEST_F(FlashGrid, AMiscibleFeedIsOneLiquidWithoutFreeWater) {
  const Vector feed = kAcetoneWater.z;
  const Vector water = {0.0, 0.8};
  const Vector vapour = {0.163372, 0.098445};
  for (const Family* f : {&kLwe, &kFlash2W}) {
    const bool flash = f == &kFlash2W;
    const std::vector<std::pair<double, Vector>> want =
        flash ? std::vector<std::pair<double, Vector>>{{0.0, vapour}, {1.0, feed}, {0.0, water}}
              : std::vector<std::pair<double, Vector>>{{1.0, feed}, {0.0, water}};
    for (const char* basis : f->bases)
      for (const char* mode : f->modes) {
        SCOPED_TRACE(std::string(f->name) + " " + basis + "/" + mode);
        const Answer a = Solve(*f, kAcetoneWater, 50, 1, basis, mode);
        ASSERT_TRUE(a.converged) << a.message;
        ASSERT_EQ(a.phases.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) {
          EXPECT_NEAR(a.phases[k].fraction, want[k].first, 1e-9) << "phase " << k;
          for (std::size_t i = 0; i < 2; ++i)
            EXPECT_NEAR(a.phases[k].x[i], want[k].second[i], 2e-6) << "phase " << k << ", " << i;
        }
      }
  }
}

// The smoothed basis at its default tolerance, on local properties, just
// short of where free water gives way to a liquid of mostly water (four
// members, mostly water, 5 bar; the grid's 145.63282 C lies 0.05 K past
// it): the smoothing moves the start by about its tolerance, and the
// absent organic liquid's composition, on which the local set's K-values
// depend through each fit and not through their derivatives, settles
// with a like share of its error left at each whole Newton step (0.885 at
// 0.05 K from there, 0.99 at 0.003 K). It converges within the iteration
// limit all the same, to the rigorous properties' answer on that basis.
TEST_F(FlashGrid, ALocalSetSettlesOnTheSmoothedBasisAtItsDefaultTolerance) {
  for (const double t : {145.53282, 145.58}) {
    SCOPED_TRACE(t);
    const Answer rigorous =
        Solve(kFlash2W, kFourRich, t, 5, "SmoothEquation", "Rigorous", std::nan(""), {}, nullptr);
    const Answer local =
        Solve(kFlash2W, kFourRich, t, 5, "SmoothEquation", "Local", std::nan(""), {}, nullptr);
    ASSERT_TRUE(rigorous.converged) << rigorous.message;
    ASSERT_TRUE(local.converged) << local.message;
    EXPECT_LE(phase_check::Difference(rigorous.phases, local.phases), 1e-6)
        << phase_check::Describe(local.phases) << " against"
        << phase_check::Describe(rigorous.phases);
  }
}

// Local properties whose Newton step the fitted sets' motion undoes: each
// set is fitted anew at every point, so that the liquids' compositions move
// the K-values through the fit alone, not through their derivatives, and
// far from the composition a set was fitted at (a liquid placed where
// another stood, a liquid of water moved into the free water's place) no
// part of the step reduced the residuals (a liquid placed in a present
// one's place with T free and the vapour fraction fixed, its split not
// settled on the set first); the first answer was kept, or the solve
// ended. Each local set is fitted at its own answer, where its
// models are the rigorous ones, so the rigorous properties' answer on the
// same basis is the local one: T (P) to 1e-6 K (bar), the phases to 1e-6,
// and it passes the independent check.
const Mixture kTolueneWaterFifth = {"toluene/water 0.2", {"TOLUENE", "WATER"}, {0.2, 0.8}};
const Mixture kHexaneWaterMethanol = {
    "n-hexane/water/methanol", {"N-HEXANE", "WATER", "METHANOL"}, {0.403378, 0.220726, 0.375896}};
const Mixture kPentaneEthanolWaterDry = {
    "n-pentane/ethanol/water 0.05", {"N-PENTANE", "ETHANOL", "WATER"}, {0.5, 0.45, 0.05}};
struct LocalState {
  const Family* family;
  const Mixture* mixture;
  double p, t, h, vfr;  // bar, C, GJ/kmol; NaN where free
  const char* basis;
  const char* what;
};
const LocalState kLocalStates[] = {
    // Vapour alone; the water-rich liquid 1 moved into the free water's
    // place stalled.
    {&kFlash2W, &kTolueneWaterFifth, 20, 200.1384456186726, NAN, NAN, "Equation",
     "liquid 1 of water"},
    {&kFlash2W, &kTolueneWaterFifth, 20, 200.1384456186726, NAN, NAN, "SmoothEquation",
     "liquid 1 of water"},
    // Vapour beside a liquid of ethanol and water; the organic liquid
    // beside free water kept.
    {&kFlash2W, &kPentaneEthanolWater, 0.5, 29.21980748678096, NAN, NAN, "Equation",
     "water-rich liquid"},
    {&kFlash2W, &kPentaneEthanolWater, 0.5, 29.319807486780963, NAN, NAN, "Equation",
     "water-rich liquid"},
    // T free: the vapour fraction, the enthalpy, and P free at T.
    {&kFlash2W, &kHexaneEthanolWater, 20, NAN, NAN, 0.999, "Equation", "VFR 0.999"},
    {&kFlash2W, &kHexaneWaterMethanol, 5, NAN, NAN, 0.999, "Equation", "VFR 0.999"},
    {&kFlash2W, &kHexaneWaterMethanol, 0.5, NAN, -0.00395082126373842, NAN, "Equation", "H fixed"},
    {&kFlash2W, &kHexaneWaterMethanol, 5, 108.53701129424715, NAN, 1.0, "SmoothEquation", "P free"},
    // The three-phase flash just inside its three-phase region (its
    // boundary 0.05 K below flash3_local_near_plait.solve's 23.63048 C),
    // near a plait point: a trace of the second liquid beside the vapour
    // and the first, the local set moving with its composition.
    {&kFlash3, &kPentaneEthanolWaterDry, 0.2, 23.58, NAN, NAN, "Equation", "near a plait point"},
};
TEST_F(FlashGrid, LocalPropertiesGiveTheRigorousAnswer) {
  for (const LocalState& c : kLocalStates) {
    SCOPED_TRACE(std::string(c.mixture->name) + ", " + c.what + ", " + c.basis);
    const Answer rigorous =
        Solve(*c.family, *c.mixture, c.t, c.p, c.basis, "Rigorous", c.h, {}, "1e-14", c.vfr);
    const Answer local =
        Solve(*c.family, *c.mixture, c.t, c.p, c.basis, "Local", c.h, {}, "1e-14", c.vfr);
    ASSERT_TRUE(rigorous.converged) << rigorous.message;
    ASSERT_TRUE(local.converged) << local.message;
    EXPECT_NEAR(local.t, rigorous.t, 1e-6);
    EXPECT_NEAR(local.p, rigorous.p, 1e-6);
    EXPECT_LE(phase_check::Difference(rigorous.phases, local.phases), 1e-6)
        << phase_check::Describe(local.phases) << " against"
        << phase_check::Describe(rigorous.phases);
    EXPECT_EQ(phase_check::Check(phase_check::Mixture(c.mixture->components), c.family->slots,
                                 local.t, local.p, c.mixture->z, local.phases),
              "");
  }
}

// Every boundary the grid places states about is found, and every
// component has the data the check needs.
TEST_P(FlashGridFamily, EveryBoundaryIsFound) {
  for (const State& s : GetParam().states) {
    EXPECT_TRUE(phase_check::Mixture(s.mixture->components).Known()) << s.mixture->name;
    if (s.boundary != Appears::None) {
      EXPECT_TRUE(std::isfinite(Boundary(s))) << Name(s, s.t);
    }
  }
}

// The combinations known to fail, each with why: the family's suite, the
// state as its failure names it and the basis and mode.
struct KnownFailure {
  const char* family;
  const char* state;
  const char* combination;
  const char* why;
};
constexpr KnownFailure kKnownFailures[] = {
    {"", "no such state", "", "a placeholder that matches no failure"},
};

// A sampled run (common/sampling.h) keeps every state, each on the first
// basis and mode, which the others are compared with, and on one other
// combination, in turn from state to state (so each is run on some).
TEST_P(FlashGridFamily, EveryBasisAndModeAgreesAndPassesTheCheck) {
  std::vector<std::string> failures;
  const bool sampled = qztest::Sampled();
  std::size_t state = 0;
  for (const State& s : GetParam().states) {
    const double t = Temperature(s);
    const phase_check::Mixture m(s.mixture->components);
    std::vector<std::pair<std::string, Answer>> answers;
    std::vector<const char*> modes = s.family->modes;
    if (modes.empty()) modes.push_back(nullptr);
    const std::size_t combinations = s.family->bases.size() * modes.size();
    const std::size_t other = combinations > 1 ? 1 + state++ % (combinations - 1) : 0;
    std::size_t combination = 0;
    for (const char* basis : s.family->bases)
      for (const char* mode : modes) {
        const std::size_t c = combination++;
        if (sampled && c != 0 && c != other) continue;
        const std::string combo =
            std::string(basis) + (mode != nullptr ? "/" : "") + (mode != nullptr ? mode : "");
        Answer a = Solve(*s.family, *s.mixture, t, s.p, basis, mode);
        if (!a.converged) {
          failures.push_back(Name(s, t) + ": " + combo + ": not converged: " + a.message);
          continue;
        }
        const std::string check =
            phase_check::Check(m, s.family->slots, t, s.p, s.mixture->z, a.phases);
        if (!check.empty())
          failures.push_back(Name(s, t) + ": " + combo + ": " + check + "answer" +
                             phase_check::Describe(a.phases));
        answers.emplace_back(combo, std::move(a));
      }
    // The PH flash at the first answer's enthalpy gives its temperature
    // and phases back.
    if (s.family->ph && !answers.empty()) {
      const Answer& first = answers.front().second;
      Answer a = Solve(*s.family, *s.mixture, t, s.p, "ProcedurePH", "Rigorous", first.h);
      if (!a.converged)
        failures.push_back(Name(s, t) + ": ProcedurePH/Rigorous: not converged: " + a.message);
      else if (std::fabs(a.t - t) > 1e-6 || std::isnan(a.t))
        failures.push_back(Name(s, t) + ": ProcedurePH/Rigorous at H " + Exact(first.h) + ": T " +
                           Exact(a.t));
      else
        answers.emplace_back("ProcedurePH/Rigorous", std::move(a));
    }
    for (std::size_t k = 1; k < answers.size(); ++k) {
      const double d = phase_check::Difference(answers[0].second.phases, answers[k].second.phases);
      if (d > 1e-6) {
        std::ostringstream out;
        out << Name(s, t) << ": " << answers[k].first << " differs from " << answers[0].first
            << " by " << d << ":" << phase_check::Describe(answers[k].second.phases) << " against"
            << phase_check::Describe(answers[0].second.phases);
        failures.push_back(out.str());
      }
    }
  }
  // A known failure is data, with its reason: it is not reported while it
  // fails, and one that no longer fails is, so that its row goes.
  std::vector<bool> seen(std::size(kKnownFailures), false);
  for (const std::string& f : failures) {
    bool known = false;
    for (std::size_t k = 0; k < std::size(kKnownFailures); ++k)
      if (f.find(kKnownFailures[k].state) != std::string::npos &&
          f.find(kKnownFailures[k].combination) != std::string::npos) {
        known = seen[k] = true;
      }
    if (!known) ADD_FAILURE() << f;
  }
  for (std::size_t k = 0; k < std::size(kKnownFailures); ++k)
    if (!seen[k] && std::string(GetParam().name) == kKnownFailures[k].family)
      ADD_FAILURE() << "known failure no longer fails, remove its row: " << kKnownFailures[k].state
                    << ": " << kKnownFailures[k].combination;
}

// The starts a user may give, from the ordinary start's answer `a`:
// every phase fraction and composition scaled by a factor in 0.5-1.5 (two
// draws), the liquids swapped, every phase holding the feed, and the
// answer's phases all vapour (the vapour holding the feed) or all liquid.
std::vector<std::pair<std::string, Starts>> PerturbedStarts(const Family& f, const Mixture& mix,
                                                            const Answer& a, unsigned& seed) {
  std::vector<std::pair<std::string, Starts>> out;
  auto index = [&](const char* composition, std::size_t i) {
    return std::string(composition) + "(\"" + mix.components[i] + "\")";
  };
  // A draw in [0.5, 1.5) from a small linear congruential sequence: the
  // same starts on every run.
  auto draw = [&] {
    seed = seed * 1103515245u + 12345u;
    return 0.5 + static_cast<double>((seed >> 8) & 0xFFFF) / 65536.0;
  };
  for (int k = 0; k < 2; ++k) {
    Starts st;
    for (std::size_t p = 0; p < f.phases.size(); ++p) {
      st.emplace_back(f.phases[p].fraction, std::min(1.0, a.phases[p].fraction * draw()));
      for (std::size_t i = 0; i < mix.z.size(); ++i)
        st.emplace_back(index(f.phases[p].composition, i),
                        std::min(1.0, a.phases[p].x[i] * draw()));
    }
    out.emplace_back("scaled " + std::to_string(k + 1), st);
  }
  // The two general liquids swapped (free water is no label).
  std::vector<std::size_t> liquids;
  for (std::size_t p = 0; p < f.phases.size(); ++p)
    if (f.phases[p].kind == Kind::Liquid) liquids.push_back(p);
  if (liquids.size() == 2) {
    Starts st;
    for (int k = 0; k < 2; ++k) {
      const std::size_t to = liquids[static_cast<std::size_t>(k)];
      const std::size_t from = liquids[static_cast<std::size_t>(1 - k)];
      st.emplace_back(f.phases[to].fraction, a.phases[from].fraction);
      for (std::size_t i = 0; i < mix.z.size(); ++i)
        st.emplace_back(index(f.phases[to].composition, i), a.phases[from].x[i]);
    }
    out.emplace_back("liquids swapped", st);
  }
  Starts feed, vapour;
  for (std::size_t p = 0; p < f.phases.size(); ++p) {
    feed.emplace_back(f.phases[p].fraction, 1.0 / static_cast<double>(f.phases.size()));
    vapour.emplace_back(f.phases[p].fraction, f.phases[p].kind == Kind::Vapour ? 1.0 : 0.0);
    for (std::size_t i = 0; i < mix.z.size(); ++i) {
      feed.emplace_back(index(f.phases[p].composition, i), mix.z[i]);
      vapour.emplace_back(index(f.phases[p].composition, i), mix.z[i]);
    }
  }
  out.emplace_back("every phase the feed", feed);
  if (f.slots.vapour) out.emplace_back("all vapour", vapour);
  return out;
}

// The share of each kind of start's runs that may end unconverged (where
// the ordinary start converges): a start the user or a flowsheet gives is
// never worse than none, Newton from it failing solved again from the
// ordinary start. The kind is the start's name up to its first digit or
// sign ("scaled 1" is "scaled ", "neighbour T -5" "neighbour T ").
struct UnconvergedBound {
  const char* kind;
  double share;
};
constexpr UnconvergedBound kUnconvergedBounds[] = {
    {"scaled ", 0.01},    {"liquids swapped", 0.01}, {"every phase the feed", 0.01},
    {"all vapour", 0.01}, {"neighbour T ", 0.01},    {"neighbour P ", 0.01},
};

// From the ordinary start and from the starts a user may give (above) and
// the answers of the neighbouring states (T -5, -1, +1 and +5 K, P x0.8
// and x1.25), on the equation basis and the procedure basis (rigorous
// properties): every run that converges gives the ordinary start's answer,
// its liquids labelled alike, and passes the independent check; a run that
// ends unconverged says why, and of each kind of start at most the share
// kUnconvergedBounds allows do. The states are every third of the grid's,
// so that the table stays a few seconds long, and in a sampled run
// (common/sampling.h) every sixth, the first among them, with the
// neighbours at T +5 K and P x0.8 only.
TEST_P(FlashGridFamily, AnyStartGivesTheOrdinaryStartsAnswer) {
  std::vector<std::string> failures;
  unsigned seed = 20261215u;
  int runs = 0, unconverged = 0;
  std::map<std::string, std::pair<int, int>> byKind;  // runs, unconverged
  auto kindOf = [](const std::string& start) {
    for (const UnconvergedBound& b : kUnconvergedBounds)
      if (start.rfind(b.kind, 0) == 0) return std::string(b.kind);
    return start;
  };
  const std::vector<State>& states = GetParam().states;
  for (std::size_t k = 0; k < states.size(); k += qztest::Sampled() ? 6 : 3) {
    const State& s = states[k];
    const double t = Temperature(s);
    const phase_check::Mixture m(s.mixture->components);
    const char* mode = s.family->modes.empty() ? nullptr : "Rigorous";
    for (const char* basis : {"Equation", "Procedure"}) {
      const Answer ordinary = Solve(*s.family, *s.mixture, t, s.p, basis, mode);
      if (!ordinary.converged) continue;  // the grid test above reports it
      std::vector<std::pair<std::string, Starts>> starts =
          PerturbedStarts(*s.family, *s.mixture, ordinary, seed);
      struct Neighbour {
        const char* name;
        double dt, p;
        bool sampled;
      };
      const Neighbour neighbours[] = {
          {"neighbour T -5", -5, 1, false},   {"neighbour T -1", -1, 1, false},
          {"neighbour T +1", 1, 1, false},    {"neighbour T +5", 5, 1, true},
          {"neighbour P x0.8", 0, 0.8, true}, {"neighbour P x1.25", 0, 1.25, false},
      };
      for (const Neighbour& n : neighbours) {
        if (qztest::Sampled() && !n.sampled) continue;
        const Answer there = Solve(*s.family, *s.mixture, t + n.dt, s.p * n.p, basis, mode);
        if (there.converged)
          starts.emplace_back(n.name, AnswerStarts(*s.family, *s.mixture, there));
      }
      for (const auto& [start, values] : starts) {
        ++runs;
        std::pair<int, int>& kind = byKind[kindOf(start)];
        ++kind.first;
        const Answer a = Solve(*s.family, *s.mixture, t, s.p, basis, mode, std::nan(""), values);
        const std::string where = Name(s, t) + ": " + basis + ", start " + start;
        if (!a.converged) {
          ++unconverged;
          ++kind.second;
          if (a.message.empty()) failures.push_back(where + ": unconverged without a word");
          // QZ_SHOW_UNCONVERGED=1 prints why each such run stopped.
          if (std::getenv("QZ_SHOW_UNCONVERGED"))
            std::printf("%s: %s\n", where.c_str(), a.message.c_str());
          continue;
        }
        const double d = phase_check::Difference(ordinary.phases, a.phases);
        if (d > 1e-6)
          failures.push_back(where + ": differs by " + std::to_string(d) + ":" +
                             phase_check::Describe(a.phases) + " against" +
                             phase_check::Describe(ordinary.phases));
        const std::string check =
            phase_check::Check(m, s.family->slots, t, s.p, s.mixture->z, a.phases);
        if (!check.empty()) failures.push_back(where + ": " + check);
      }
    }
  }
  for (const std::string& f : failures) ADD_FAILURE() << f;
  std::printf("%s: %d runs from perturbed starts, %d unconverged\n", GetParam().name, runs,
              unconverged);
  for (const auto& [kind, counts] : byKind) {
    double allowed = 0.0;
    for (const UnconvergedBound& b : kUnconvergedBounds)
      if (kind == b.kind) allowed = b.share;
    std::printf("  %s: %d runs, %d unconverged\n", kind.c_str(), counts.first, counts.second);
    EXPECT_LE(counts.second, allowed * counts.first)
        << GetParam().name << ": start " << kind << ": " << counts.second << " of " << counts.first
        << " runs unconverged, more than the " << allowed * 100 << " % allowed";
  }
}

// Two suites a family (flash_grid_solve.h), so that each runs as a test
// of its own.
Rows GridOf(const std::string& name) {
  for (Rows& r : Grids())
    if (name == r.name) return r;
  return {};
}
std::string FamilyName(const ::testing::TestParamInfo<Rows>& info) { return info.param.name; }

#define QZ_GRID(FAMILY) \
  INSTANTIATE_TEST_SUITE_P(FAMILY, FlashGridFamily, ::testing::Values(GridOf(#FAMILY)), FamilyName)
#define QZ_FORMS(FAMILY) \
  INSTANTIATE_TEST_SUITE_P(FAMILY, FlashGridForms, ::testing::Values(GridOf(#FAMILY)), FamilyName)
QZ_GRID(Flash2);
QZ_GRID(Flash2W);
QZ_GRID(Flash3);
QZ_GRID(Lle);
QZ_GRID(Lwe);
QZ_GRID(Eflash);
QZ_GRID(StreamVL);
QZ_GRID(StreamVLW);
QZ_GRID(StreamVLL);
// The forms that free T or P beside a vapour: the families with one.
QZ_FORMS(Flash2);
QZ_FORMS(Flash2W);
QZ_FORMS(Flash3);
QZ_FORMS(Eflash);
QZ_FORMS(StreamVL);
QZ_FORMS(StreamVLW);
QZ_FORMS(StreamVLL);
#undef QZ_FORMS
#undef QZ_GRID

}  // namespace
}  // namespace flash_grid_test
}  // namespace flash_test
