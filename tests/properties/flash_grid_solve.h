// What the flash grid's tests share (flash_grid_test.cpp and
// flash_grid_forms_test.cpp): a state of the grid, the boundaries the
// independent physics finds, one run of a family on a basis and mode from
// the user's statements, and the fixture each family's suite runs on.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "flash_fixture.h"
#include "flash_grid_families.h"
#include "phase_equilibrium_check.h"
#include "zebexp/log.h"

namespace flash_test {
namespace flash_grid_test {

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

// The boundary nearest s.t within 25 K, by the independent physics (the
// temperature where a phase appears); NaN when there is none.
double Boundary(const State& s);
// The state's temperature: the one given, or `offset` K from its boundary.
double Temperature(const State& s);

struct Answer {
  bool converged = false;
  std::string message;
  std::vector<phase_check::Phase> phases;
  double t = 0, p = 0, h = 0;  // C, bar, GJ/kmol
  std::vector<double> phaseH;  // each phase's enthalpy (NaN where the family shows none)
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
// FLASHSMOOTHTOL `smoothing` (null: its default). With `vfr` the vapour
// fraction is fixed in place of T (the PV form), or, with t given too, in
// place of P, which starts at p (the TV form).
Answer Solve(const Family& f, const Mixture& mix, double t, double p, const char* basis,
             const char* mode, double h = std::nan(""), const Starts& starts = {},
             const char* smoothing = "1e-14", double vfr = std::nan(""));

// A number in full (17 significant digits), so that a failure's state can
// be solved again as it was: six figures of H move T by 1e-5 K.
std::string Exact(double v);

// A state's name in a failure: family, feed, T and P.
std::string Name(const State& s, double t);

// Each family's states: each region's inside, and 0.4 K either side of
// each boundary that Boundary finds near the temperature given. The
// three-component mixtures cost most (the stability routine runs at every
// moved point of the host's differences), so they stand only where a
// binary cannot show the region.
struct Rows {
  const char* name;
  std::vector<State> states;
};

void PrintTo(const Rows& rows, std::ostream* out);

// Each family's suite, its states the parameter (flash_grid_test.cpp
// instantiates one a family), and its suite of the forms besides the PT
// form (flash_grid_forms_test.cpp): two suites a family, so that its
// runs, long under the sanitizers, fall to two of CTest's batches.
class FlashGridFamily : public FlashGrid, public ::testing::WithParamInterface<Rows> {};
class FlashGridForms : public FlashGridFamily {};

// The start a neighbouring state's answer gives (a flowsheet solved again
// after its T or P moved): its phase fractions and compositions.
Starts AnswerStarts(const Family& f, const Mixture& mix, const Answer& a);

}  // namespace flash_grid_test
}  // namespace flash_test
