// The lines a solve prints where a flash element's form holds no state at
// the value a problem gives it, and the states of its forms they rest on
// (form_lines.cpp; the states themselves in jump.cpp).
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "solver/steps.h"

namespace zebexp {

class Problem;
class SteadyStateSystem;
struct SolveReport;

namespace flash {
class Members;
}

namespace detail {

// The vapour fractions an element's form reaches. VFR continues VF below 0
// by -VFACTOR and above 1 by 2 - sum z / K on the form of one liquid, by
// 1 + 1000 L1FACTOR L2FACTOR on the forms of two liquids; no phase's
// fractions sum to 0, so every factor stays below 1 and VFR between
// `lower` and `upper`, neither reached. False where the element has no VFR
// or holds neither form.
struct FractionReach {
  double lower = -1.0, upper = 2.0;
  const char* form = "";    // "one liquid", "two liquids"
  const char* above = "";   // what VFR is above 1
  const char* vapour = "";  // the state there
};
bool FractionReachOf(const flash::Members& members, FractionReach& reach);
// Where `asked`, given at `path`, lies beyond what `element`'s form
// reaches: why, and in `hint` what to write.
std::string FractionBeyondReachLine(Problem& problem, const std::string& element,
                                    const FractionReach& reach, const std::string& path,
                                    double asked, std::string& hint);
// The first element whose vapour fraction the problem fixes beyond its
// form's reach: the line as above, "" where none is. No state holds such
// a value, so the solve ends before Newton.
std::string FixedFractionBeyondReach(Problem& problem, SteadyStateSystem& system,
                                     std::string& hint);

// Where a holder's TRUECOMPS reads "Yes" but its flash is of plain
// components, so that no equation gives its true components' generation
// (GEN, among the `under`-determined unknowns): why, and what to write;
// "" where none is.
std::string TrueComponentsUnheld(Problem& problem, const NameList& under);

// The member a problem fixes of an element or its holder (or joins to
// another block's by a connection), the first of `members` so given; ""
// where none is.
std::string GivenMember(Problem& problem, const std::string& element,
                        std::initializer_list<const char*> members);
// An element's FLASHBASIS text; null where it has none.
const char* FlashBasisOf(Problem& problem, const std::string& element);
// Whether the problem fixes an element's member (or its holder's).
bool FixedCondition(const Problem& problem, const std::string& element, const char* member);
// A one-liquid element's TP state at the vapour fraction or enthalpy the
// problem gives it with T free and P given; none searched otherwise.
OneLiquidState OneLiquidOf(Problem& problem, SteadyStateSystem& system, const std::string& element);
// Where a one-liquid element's value falls into the TP flash's jump, and
// what to write: one line; JumpHint its last part (what to write).
std::string JumpLine(Problem& problem, const std::string& element, const OneLiquidState& tp);
std::string JumpHint(Problem& problem, const std::string& element, const std::string& what,
                     const std::string& below, const std::string& above);
// A free-water element's PT state at the vapour fraction the problem
// fixes with one of T and P free; none searched otherwise. `answer` as
// FreeWaterAt's: false searches the state whatever the values hold.
FreeWaterState FreeWaterOf(Problem& problem, SteadyStateSystem& system, const std::string& element,
                           bool answer = true);
// Of the PT form's states that meet the value given, the one the
// procedure basis takes too.
RootChoice SteadiestRootOf(Problem& problem, SteadyStateSystem& system, const std::string& element,
                           double depth);
// A converged ProcedureTV answer of one liquid stands only where it is the
// TP flash's state at its T and P; else `result` ends unconverged, saying so.
void HoldTvRoutineToTpState(Problem& problem, SteadyStateSystem& system, SolveReport& result);
// Where a free-water element's fixed vapour fraction falls into its PT
// form's jump, and what to write: one line.
std::string FreeWaterJumpLine(Problem& problem, const std::string& element,
                              const FreeWaterState& tp);
// The line after a three-phase routine's refusal inside its jump, and
// after a failure at a one-liquid element's jump (empty where none).
std::string ThreePhaseJumpLine(Problem& problem, const std::vector<std::string>& elements,
                               const std::string& message);
std::string JumpAfterFailure(Problem& problem, SteadyStateSystem& system,
                             const std::string& message);

}  // namespace detail

}  // namespace zebexp
