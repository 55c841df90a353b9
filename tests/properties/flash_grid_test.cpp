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

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/generic_problem.h"
#include "common/sampling.h"
#include "eflash_fixture.h"
#include "flash_fixture.h"
#include "flash_grid_families.h"
#include "phase_equilibrium_check.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

namespace flash_test {
namespace flash_grid_test {
namespace {

using phase_check::Kind;
using phase_check::Vector;

// A state of the grid: its temperature given, or `offset` K (0.4, or 0.05
// at an edge) below or above a boundary that Boundary finds.
enum class Where { At, Below, Above };
enum class Appears {
  None,             // a temperature given
  Dew,              // a liquid forms in the vapour of the feed (cooling)
  Bubble,           // a vapour forms in the liquid of the feed (heating)
  SecondPhase,      // a liquid forms in the vapour-liquid split (cooling)
  Solubility,       // a second liquid forms in the liquid of the feed
  WaterSolubility,  // free water forms in the liquid of the feed
};

struct State {
  const Family* family;
  const Mixture* mixture;
  double p;  // bar
  double t;  // C: the state, or a start of the boundary's bracket
  Appears boundary = Appears::None;
  Where where = Where::At;
  double offset = 0.4;
};

// --- boundaries by the independent physics -------------------------------------------

// The vapour-liquid split of the feed at t, p over one liquid whose
// activity follows its composition (from `x0`), by Rachford-Rice;
// false when it has no split with 0 < V < 1.
bool SplitVapourLiquid(const phase_check::Mixture& m, const Vector& z, double t, double p, Vector x,
                       double& v, Vector& y) {
  const std::size_t n = m.size();
  for (int step = 0; step < 500; ++step) {
    const Vector g = m.LnGamma(x, t);
    Vector K(n);
    for (std::size_t i = 0; i < n; ++i) K[i] = std::exp(g[i]) * m.Psat(i, t) / p;
    auto rr = [&](double V) {
      double s = 0;
      for (std::size_t i = 0; i < n; ++i) s += z[i] * (K[i] - 1) / (1 + V * (K[i] - 1));
      return s;
    };
    if (rr(0) <= 0 || rr(1) >= 0) return false;
    double lo = 0, hi = 1;
    for (int b = 0; b < 100; ++b) (rr(0.5 * (lo + hi)) > 0 ? lo : hi) = 0.5 * (lo + hi);
    v = 0.5 * (lo + hi);
    double moved = 0;
    y.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      const double xi = z[i] / (1 + v * (K[i] - 1));
      moved = std::max(moved, std::fabs(xi - x[i]));
      x[i] = xi;
      y[i] = K[i] * xi;
    }
    if (moved < 1e-13) return true;
  }
  return false;
}

// The tangent-plane distance, at t, whose sign change marks the boundary:
// negative where the new phase forms.
double Distance(const State& s, double t) {
  const phase_check::Mixture m(s.mixture->components);
  const Vector& z = s.mixture->z;
  const std::size_t n = z.size();
  Vector lnf(n);
  switch (s.boundary) {
    case Appears::Dew:
      for (std::size_t i = 0; i < n; ++i) lnf[i] = std::log(z[i] * s.p);
      return phase_check::LeastLiquidTrial(m, t, lnf, nullptr);
    case Appears::Bubble: {
      const Vector f = m.LnLiquidFugacity(z, t);
      double sum = 0;
      for (double v : f) sum += std::exp(v);
      return 1 - sum / s.p;
    }
    case Appears::SecondPhase: {
      double v;
      Vector y;
      // The liquid that condenses first: the water liquid where water
      // condenses first, else the organic one.
      Vector x0(n, 0.0);
      const int w = m.Water();
      x0[w >= 0 && z[w] * s.p > m.Psat(w, t) * 0.999 ? w : 0] = 1;
      if (!SplitVapourLiquid(m, z, t, s.p, x0, v, y)) return 1;
      for (std::size_t i = 0; i < n; ++i) lnf[i] = std::log(y[i] * s.p);
      return phase_check::LeastLiquidTrial(m, t, lnf, nullptr);
    }
    case Appears::Solubility:
      return phase_check::LeastLiquidTrial(m, t, m.LnLiquidFugacity(z, t), nullptr);
    case Appears::WaterSolubility: {
      const Vector f = m.LnLiquidFugacity(z, t);
      const int w = m.Water();
      return 1 - std::exp(f[w]) / m.Psat(w, t);
    }
    case Appears::None:
      break;
  }
  return 0;
}

// The boundary nearest s.t within 25 K (the distance's first change of
// sign in steps of 0.5 K either way), by bisection; NaN when there is none.
double Boundary(const State& s) {
  double lo = std::nan(""), hi = lo, flo = 0;
  for (double step = 0.5; step <= 25 && std::isnan(lo); step += 0.5)
    for (const double a : {s.t - step, s.t + step - 0.5}) {
      const double b = a + 0.5, fa = Distance(s, a), fb = Distance(s, b);
      if ((fa < 0) != (fb < 0)) {
        lo = a;
        hi = b;
        flo = fa;
        break;
      }
    }
  if (std::isnan(lo)) return lo;
  for (int b = 0; b < 60; ++b) {
    const double mid = 0.5 * (lo + hi);
    const double f = Distance(s, mid);
    if ((f < 0) == (flo < 0)) {
      lo = mid;
      flo = f;
    } else {
      hi = mid;
    }
  }
  return 0.5 * (lo + hi);
}

double Temperature(const State& s) {
  if (s.boundary == Appears::None) return s.t;
  const double b = Boundary(s);
  return b + (s.where == Where::Below ? -s.offset : s.offset);
}

// --- solving -------------------------------------------------------------------------

struct Answer {
  bool converged = false;
  std::string message;
  std::vector<phase_check::Phase> phases;
  double t = 0, h = 0;  // C, GJ/kmol
};

class FlashGrid : public FlashTest {
 protected:
  void SetUp() override { zebexp::CallLog::Get().SetEnabled(false); }
};

// A start value of a user's: a path within the instance and its value.
using Starts = std::vector<std::pair<std::string, double>>;

// One state on one basis and property mode, from the user's statements
// only: the options, T (or, for the PH flash, H), P and the feed fixed,
// and the start values `starts` where given; the smoothed basis at
// FLASHSMOOTHTOL `smoothing` (null: its default).
Answer Solve(const Family& f, const Mixture& mix, double t, double p, const char* basis,
             const char* mode, double h = std::nan(""), const Starts& starts = {},
             const char* smoothing = "1e-14", double vfr = std::nan("")) {
  Answer a;
  zebexp::Problem problem(qztest::GenericFlag, qztest::GenericList);
  std::unique_ptr<QZ_CHEMISTRY> chemistry;
  const int n = static_cast<int>(mix.components.size());
  QZ_GENERICMODEL* model = nullptr;
  if (f.factory != nullptr) {
    model = static_cast<QZ_GENERICMODEL*>(f.factory());
  } else {
    chemistry = eflash_test::Build({"GRID", mix.components, {}, {}, {}});
    problem.GetSimulation().AddGlobalStructure("GRID", chemistry.get());
    auto* e = new QZ_PROPS_EFLASH(true, nullptr);
    SetText(e->CHEMISTRYNAME, "GRID");
    model = e;
  }
  const std::string I = f.validPhases != nullptr ? "S" : "F";
  std::string why;
  if (!problem.Add(I.c_str(), model, &why) ||
      !problem.SetComponents(I.c_str(), {mix.components.begin(), mix.components.end()}, &why))
    return {false, why, {}};
  for (const auto& [option, text] : f.options)
    if (!problem.Set((I + "." + option).c_str(), text, &why)) return {false, why, {}};
  if (f.validPhases != nullptr && !problem.Set("S.VALIDPHASES", f.validPhases, &why))
    return {false, why, {}};
  // The basis and mode as globals, which every flash (a stream's element
  // too) takes as its default.
  if (!problem.SetGlobal("GLOBALFLASHBASIS", basis, &why) ||
      (smoothing != nullptr && !problem.SetGlobal("GLOBALFLASHSMOOTHTOL", smoothing, &why)) ||
      (mode != nullptr && !problem.SetGlobal("GLOBALPROPMODE", mode, &why)))
    return {false, why, {}};
  if (!problem.Build(&why)) return {false, "build: " + why, {}};
  auto fix = [&](const std::string& path, double v) {
    if (!problem.Fix((I + "." + path).c_str(), v, &why)) a.message += why + "; ";
  };
  if (!std::isnan(vfr)) {
    // The PV form: the vapour fraction fixed, T free (ProcedurePV's
    // fraction is VF itself).
    fix(std::string(basis) == "ProcedurePV" ? "VF" : "VFR", vfr);
    problem.Free((I + ".T").c_str());
  } else {
    fix(std::isnan(h) ? "T" : "H", std::isnan(h) ? t : h);
  }
  fix("P", p);
  for (int i = 0; i < n; ++i) {
    const std::string c = std::string("(\"") + mix.components[i] + "\")";
    if (f.validPhases != nullptr)
      fix("FCR" + c, 100 * mix.z[i]);
    else
      fix(f.feed + c, mix.z[i]);
  }
  if (f.validPhases != nullptr) fix("FR", 100);
  for (const auto& [path, v] : starts)
    if (!problem.SetValue((I + "." + path).c_str(), v, &why)) a.message += why + "; ";
  if (!a.message.empty()) return a;
  zebexp::SolveOptions options;
  options.initialise = true;  // as qzhost solve: unknowns started from what the problem fixes
  const zebexp::SolveReport report = zebexp::Solve(problem, options);
  a.converged = report.converged;
  if (!report.converged) a.message = report.message + " (" + report.initialisation.Text() + ")";
  auto value = [&](const std::string& path) {
    const auto* v = dynamic_cast<const QZ_VarParam*>(problem.Find((I + "." + path).c_str()));
    return v != nullptr ? v->CurrentValue().Real() : std::nan("");
  };
  a.t = value("T");
  a.h = value("H");
  for (const PhasePaths& ph : f.phases) {
    phase_check::Phase phase{ph.kind, value(ph.fraction), {}};
    for (int i = 0; i < n; ++i)
      phase.x.push_back(value(std::string(ph.composition) + "(\"" + mix.components[i] + "\")"));
    a.phases.push_back(phase);
  }
  return a;
}

// A number in full (17 significant digits), so that a failure's state can
// be solved again as it was: six figures of H move T by 1e-5 K.
std::string Exact(double v) {
  std::ostringstream out;
  out.precision(17);
  out << v;
  return out.str();
}

std::string Name(const State& s, double t) {
  std::ostringstream out;
  out.precision(6);
  out << s.family->name << ", " << s.mixture->name << ", " << t << " C, " << s.p << " bar";
  return out.str();
}

// --- the grid ---------------------------------------------------------------------------

// Each family's states: each region's inside, and 0.4 K either side of
// each boundary that Boundary finds near the temperature given. The
// three-component mixtures cost most (the stability routine runs at every
// moved point of the host's differences), so they stand only where a
// binary cannot show the region.
struct Rows {
  const char* name;
  std::vector<State> states;
};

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

void PrintTo(const Rows& rows, std::ostream* out) {
  *out << rows.name << ", " << rows.states.size() << " states";
}

class FlashGridFamily : public FlashGrid, public ::testing::WithParamInterface<Rows> {};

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

// The start a neighbouring state's answer gives (a flowsheet solved again
// after its T or P moved): its phase fractions and compositions.
Starts AnswerStarts(const Family& f, const Mixture& mix, const Answer& a) {
  Starts st;
  for (std::size_t p = 0; p < f.phases.size() && p < a.phases.size(); ++p) {
    st.emplace_back(f.phases[p].fraction, a.phases[p].fraction);
    for (std::size_t i = 0; i < mix.z.size(); ++i)
      st.emplace_back(std::string(f.phases[p].composition) + "(\"" + mix.components[i] + "\")",
                      a.phases[p].x[i]);
  }
  return st;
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

// --- the PV form -------------------------------------------------------------------------

// The PV form's feeds, by family: one of each kind a family's vapour
// fraction meets (a bubble point of two liquids, a dew point of water
// alone, a binary's three-phase temperature).
struct PvFeeds {
  const char* family;
  std::vector<const Mixture*> mixtures;
};
const PvFeeds kPvFeeds[] = {
    {"Flash2", {&kBenzeneToluene}},
    {"Flash2W", {&kHexaneTolueneWater}},
    {"Flash3", {&kHexaneWaterWet, &kFiveBubble}},
    {"Eflash", {&kBenzeneToluene}},
    {"StreamVL", {&kBenzeneToluene}},
    {"StreamVLW", {&kHexaneWater}},
    {"StreamVLL", {&kHexaneTolueneWater}},
};

// The PV runs that may end unconverged or apart from the others, and why;
// any other run that does fails the test, and a listed one that no longer
// does is reported, so that its row goes.
struct PvKnown {
  const char* family;
  const char* state;  // a part of the run's name: feed, VFR, pressure
  const char* basis;
  const char* why;
};
constexpr PvKnown kPvKnown[] = {
    // n-Hexane/water at its three-phase temperature: VF 0.5 lies inside
    // the interval the three phases span there, and the TP routine's VF
    // jumps across it as T passes that temperature.
    {"Flash3", "n-hexane/water 0.7, VFR 0.5, 20 bar", "Procedure", "the TP routine's VF jumps"},
    {"StreamVLW", "VFR 0.5", "Procedure", "the TP routine's VF jumps"},
};

// The PV form: the vapour fraction fixed (VFR 0, 0.5 and 1: the bubble
// point, half boiled, the dew point) and T free, at 1, 10 and 20 bar, on
// every basis and mode of each family with a vapour (and ProcedurePV, VF
// fixed, where the family has the procedure forms): T starts from the
// condition search alone. Every run converges, holds its vapour fraction
// at the target, passes the independent check at its T and gives the T of
// the first combination to 1e-4 K, but for the runs kPvKnown lists. A
// sampled run (common/sampling.h) keeps 10 bar, each case on the first
// combination and one other in turn.
TEST_P(FlashGridFamily, ThePvFormConvergesOnEveryBasisAndMode) {
  const std::vector<State>& states = GetParam().states;
  const std::vector<const Mixture*>* feeds = nullptr;
  for (const PvFeeds& entry : kPvFeeds)
    if (std::string(GetParam().name) == entry.family) feeds = &entry.mixtures;
  if (states.empty() || feeds == nullptr) return;
  const Family& f = *states.front().family;
  std::vector<const char*> modes = f.modes;
  if (modes.empty()) modes.push_back(nullptr);
  std::vector<std::pair<const char*, const char*>> combos;
  for (const char* basis : f.bases)
    for (const char* mode : modes) combos.emplace_back(basis, mode);
  if (f.ph) combos.emplace_back("ProcedurePV", "Rigorous");
  const bool sampled = qztest::Sampled();
  std::vector<std::string> failures;
  std::size_t turn = 0;
  for (const Mixture* mix : *feeds)
    for (double p : {1.0, 10.0, 20.0}) {
      if (sampled && p != 10.0) continue;
      const phase_check::Mixture m(mix->components);
      for (double vfr : {0.0, 0.5, 1.0}) {
        const std::size_t other = 1 + turn++ % (combos.size() - 1);
        bool first = true;
        double firstT = 0.0;
        std::string firstCombo;
        for (std::size_t c = 0; c < combos.size(); ++c) {
          if (sampled && c != 0 && c != other) continue;
          const auto [basis, mode] = combos[c];
          const std::string combo =
              std::string(basis) + (mode != nullptr ? "/" : "") + (mode != nullptr ? mode : "");
          std::ostringstream where;
          where << f.name << ", " << mix->name << ", VFR " << vfr << ", " << p << " bar: " << combo;
          const Answer a =
              Solve(f, *mix, std::nan(""), p, basis, mode, std::nan(""), {}, "1e-14", vfr);
          if (!a.converged) {
            failures.push_back(where.str() + ": not converged: " + a.message);
            continue;
          }
          // The smoothed basis's VFR row holds a liquid's fraction near
          // sqrt(250 L2FACTOR tol), 1.5e-6 at tol 1e-14, beside VF 1.
          const double near = std::string(basis) == "SmoothEquation" ? 1e-5 : 1e-6;
          for (std::size_t k = 0; k < f.phases.size(); ++k)
            if (f.phases[k].kind == Kind::Vapour &&
                !(std::fabs(a.phases[k].fraction - vfr) <= near))
              failures.push_back(where.str() + ": VF " + std::to_string(a.phases[k].fraction));
          const std::string check = phase_check::Check(m, f.slots, a.t, p, mix->z, a.phases);
          if (!check.empty())
            failures.push_back(where.str() + ", T " + std::to_string(a.t) + ": " + check);
          if (first) {
            first = false;
            firstT = a.t;
            firstCombo = combo;
          } else if (!(std::fabs(a.t - firstT) <= 1e-4)) {
            // T alone: at a dew point the absent liquids' labels are free.
            std::ostringstream out;
            out << where.str() << ": T " << a.t << " differs from " << firstCombo << "'s " << firstT
                << ":" << phase_check::Describe(a.phases);
            failures.push_back(out.str());
          }
        }
      }
    }
  std::vector<bool> seen(std::size(kPvKnown), false);
  for (const std::string& failure : failures) {
    bool known = false;
    for (std::size_t k = 0; k < std::size(kPvKnown); ++k)
      if (std::string(GetParam().name) == kPvKnown[k].family &&
          failure.find(kPvKnown[k].state) != std::string::npos &&
          failure.find(std::string(": ") + kPvKnown[k].basis + "/") != std::string::npos)
        known = seen[k] = true;
    if (!known) ADD_FAILURE() << failure;
    // QZ_SHOW_UNCONVERGED=1 prints the known ones too.
    if (known && std::getenv("QZ_SHOW_UNCONVERGED")) std::printf("known: %s\n", failure.c_str());
  }
  if (!sampled)
    for (std::size_t k = 0; k < std::size(kPvKnown); ++k)
      if (!seen[k] && std::string(GetParam().name) == kPvKnown[k].family)
        ADD_FAILURE() << "known PV failure no longer fails, remove its row: " << kPvKnown[k].state
                      << ": " << kPvKnown[k].basis;
}

// One suite a family, so that each runs as a test of its own.
Rows GridOf(const std::string& name) {
  for (Rows& r : Grids())
    if (name == r.name) return r;
  return {};
}
std::string FamilyName(const ::testing::TestParamInfo<Rows>& info) { return info.param.name; }

#define QZ_GRID(FAMILY) \
  INSTANTIATE_TEST_SUITE_P(FAMILY, FlashGridFamily, ::testing::Values(GridOf(#FAMILY)), FamilyName)
QZ_GRID(Flash2);
QZ_GRID(Flash2W);
QZ_GRID(Flash3);
QZ_GRID(Lle);
QZ_GRID(Lwe);
QZ_GRID(Eflash);
QZ_GRID(StreamVL);
QZ_GRID(StreamVLW);
QZ_GRID(StreamVLL);
#undef QZ_GRID

}  // namespace
}  // namespace flash_grid_test
}  // namespace flash_test
