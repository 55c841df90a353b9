// The flash grid's states in the forms a flowsheet asks for besides T and
// P fixed (flash_grid_test.cpp has the grid and the PT form): the vapour
// fraction fixed and T free (the PV form), and the enthalpy fixed and T
// free (the PH form), on every basis and property mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/sampling.h"
#include "flash_grid_solve.h"
#include "phase_equilibrium_check.h"

namespace flash_test {
namespace flash_grid_test {
namespace {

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
    // The free-water TP routine condenses pure water (81.3918 C), where the
    // equation bases' liquid 1, mostly water with the organics dissolved,
    // forms first (81.3972 C): the first combination is Procedure's.
    {"Flash2W", "VFR 1, 1 bar", "Equation", "the free-water routine's dew point is pure water's"},
    {"Flash2W", "VFR 1, 1 bar", "SmoothEquation", "the free-water routine's dew is pure water's"},
    {"StreamVLW", "VFR 1, 1 bar", "Equation", "the free-water routine's dew is pure water's"},
    {"StreamVLW", "VFR 1, 1 bar", "SmoothEquation", "the free-water routine's dew is pure water's"},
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

}  // namespace
}  // namespace flash_grid_test
}  // namespace flash_test
