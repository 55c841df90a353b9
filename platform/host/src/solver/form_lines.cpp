// The lines a solve prints where a flash element's form holds no state at
// the value a problem gives it, and the states of its forms they rest on
// (jump.cpp): what the problem gives an element, where its TP flash or its
// PT form jumps past that value, and what to write.

#include "solver/form_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "solver/flash_members.h"
#include "solver/initialise.h"
#include "solver/steps.h"
#include "solver/system_state.h"

namespace zebexp {

namespace detail {

// The member a problem fixes of an element or its holder (or brings from
// another block's by a connection), the first of `members` so given; ""
// where none is.
std::string GivenMember(Problem& problem, const std::string& element,
                        std::initializer_list<const char*> members) {
  const MemberPath cut = CutPath(element);
  for (const char* member : members)
    for (const std::string& at : {cut.owner, element}) {
      if (at.empty()) continue;
      const std::string path = at + "." + member;
      if (GivenInProblem(problem, path)) return path;
    }
  return {};
}

namespace {

const QZ_VarParam* FlashBasisParameter(Problem& problem, const std::string& element) {
  return dynamic_cast<const QZ_VarParam*>(problem.Find((element + ".FLASHBASIS").c_str()));
}

const char* TextOf(const QZ_VarParam* basis) {
  return basis == nullptr ? nullptr : basis->CurrentValue().String();
}

// The layout's elements' FLASHBASIS parameters, in its owners' order: found
// by name once per compiled system, read at each request.
const std::vector<const QZ_VarParam*>& FlashBases(Problem& problem, FlashLayout& layout) {
  if (layout.basis.size() == layout.owners.size()) return layout.basis;
  layout.basis.clear();
  for (const auto& entry : layout.owners)
    layout.basis.push_back(FlashBasisParameter(problem, entry.first));
  return layout.basis;
}

}  // namespace

const char* FlashBasisOf(Problem& problem, const std::string& element) {
  return TextOf(FlashBasisParameter(problem, element));
}

// Whether the problem fixes an element's member (or its holder's).
bool FixedCondition(const Problem& problem, const std::string& element, const char* member) {
  const MemberPath cut = CutPath(element);
  for (const std::string& at : {cut.owner, element})
    if (!at.empty() && FixedInProblem(problem, at + "." + member)) return true;
  return false;
}

bool FractionReachOf(const flash::Members& members, FractionReach& reach) {
  using namespace flash;
  if (members.present(kVapourFractionAsked) == nullptr) return false;
  if (Find(members, kLiquid1Factor) != nullptr && Find(members, kLiquid2Factor) != nullptr) {
    reach = {-1.0, 1001.0, "two liquids", "1 + 1000 L1FACTOR L2FACTOR",
             "a vapour above the dew points of both liquids"};
    return true;
  }
  if (Find(members, kLiquidFactor) == nullptr) return false;
  reach = {-1.0, 2.0, "one liquid", "2 - sum z / K", "a vapour above its dew point"};
  return true;
}

std::string FractionBeyondReachLine(Problem& problem, const std::string& element,
                                    const FractionReach& reach, const std::string& path,
                                    double asked, std::string& hint) {
  const MemberPath cut = CutPath(element);
  const std::string at = cut.owner.empty() ? element : cut.owner;
  // The condition the fraction stands in place of: T, or P where T is
  // given.
  const char* free = GivenMember(problem, element, {"T"}).empty() ? ".T" : ".P";
  hint = (FixedInProblem(problem, path) ? "fix " + path : "pass " + path + " a value") + " above " +
         Short(reach.lower) + " and below " + Short(reach.upper) +
         " (0 at the bubble point, 1 at the dew point), or fix " + at + free + " in place of " +
         path;
  return element + " holds no state at " + path + " " + Short(asked) + ": on its form of " +
         reach.form + " VFR is -VFACTOR below 0 (a liquid below its bubble point) and " +
         reach.above + " above 1 (" + reach.vapour + "), so it lies between " + Short(reach.lower) +
         " and " + Short(reach.upper) + ", neither reached";
}

std::string FixedFractionBeyondReach(Problem& problem, SteadyStateSystem& system,
                                     std::string& hint) {
  InitialiseStep step(system);
  step.AttachLayout();
  for (const auto& [element, members] : step.elements()) {
    FractionReach reach;
    if (!FractionReachOf(members, reach)) continue;
    const std::string path = GivenMember(problem, element, {"VFR"});
    if (path.empty() || !FixedInProblem(problem, path)) continue;
    auto* v = dynamic_cast<QZ_Variable*>(problem.Find(path.c_str()));
    const double asked = v == nullptr ? kNaN : NumberOf(v->CurrentValue());
    if (!(asked <= reach.lower || asked >= reach.upper)) continue;  // within, or no number
    return FractionBeyondReachLine(problem, element, reach, path, asked, hint);
  }
  return {};
}

// A material stream flashes its true components on the electrolyte forms
// of one liquid only: its VALIDPHASES "Liquid-Only" and "Vapor-Liquid"
// (the stream gives itself TRUECOMPS "No" on every other). A user's "Yes"
// elsewhere keeps the true-component feed's equations, whose generation
// GEN the flash the stream holds there does not give.
std::string TrueComponentsUnheld(Problem& problem, const NameList& under) {
  auto text = [&](const std::string& path) -> std::string {
    const QZ_VarParam* p = dynamic_cast<const QZ_VarParam*>(problem.Find(path.c_str()));
    const char* t = TextOf(p);
    return t == nullptr ? std::string() : std::string(t);
  };
  for (const std::string_view name : under) {
    const std::size_t gen = name.find(".GEN(");
    if (gen == std::string_view::npos) continue;
    const std::string holder(name.substr(0, gen));
    if (YWValue::CompareCI(text(holder + ".TRUECOMPS").c_str(), "Yes") != 0) continue;
    const std::string phases = text(holder + ".VALIDPHASES");
    if (phases.empty() || YWValue::CompareCI(phases.c_str(), "Liquid-Only") == 0 ||
        YWValue::CompareCI(phases.c_str(), "Vapor-Liquid") == 0)
      continue;
    return holder + ".TRUECOMPS \"Yes\" asks for a flash on true components, which " + holder +
           " holds only with VALIDPHASES \"Liquid-Only\" or \"Vapor-Liquid\": on \"" + phases +
           "\" no equation gives its true components' generation " + holder + ".GEN; set " +
           holder + ".TRUECOMPS \"No\" (as the stream gives itself there), or " + holder +
           ".VALIDPHASES \"Vapor-Liquid\" or \"Liquid-Only\"";
  }
  return {};
}

// A one-liquid element's TP state at the vapour fraction or enthalpy the
// problem gives it with T free and P given (jump.cpp); none searched
// where it gives neither, or T, or not P.
detail::OneLiquidState OneLiquidOf(Problem& problem, SteadyStateSystem& system,
                                   const std::string& element) {
  const bool t = !GivenMember(problem, element, {"T"}).empty();
  const bool p = !GivenMember(problem, element, {"P"}).empty();
  // T given, P free: the state of the fraction by pressure.
  if (t && !p) {
    const std::string fraction = GivenMember(problem, element, {"VFR", "VF"});
    if (fraction.empty()) return {};
    return detail::OneLiquidAt(system, element, fraction, false, true);
  }
  if (t || !p) return {};
  const std::string fraction = GivenMember(problem, element, {"VFR", "VF"});
  if (!fraction.empty()) return detail::OneLiquidAt(system, element, fraction, false);
  const std::string enthalpy = GivenMember(problem, element, {"H"});
  if (!enthalpy.empty()) return detail::OneLiquidAt(system, element, enthalpy, true);
  return {};
}

namespace {

// A smoothed element's bubble (dew) point at the edge of the TP flash's
// jump: its relations hold the vapour fraction (or its complement) at the
// smoothing's displacement, about sqrt(FLASHSMOOTHTOL / 4), in place of 0,
// and so the answer past the edge, where the second liquid forms. The
// state is the TP flash's at the edge, which the sharp relations hold; ""
// where the answer is no such displacement of it.
std::string SmoothedEdgeLine(Problem& problem, const std::string& element,
                             const detail::OneLiquidState& tp) {
  if (tp.enthalpy || !tp.edge || (tp.target != 0.0 && tp.target != 1.0)) return {};
  const double tol = SmoothingTolerances(problem).Of(element);
  // At the bubble point VF = sqrt(tol / 4); within twice that of the
  // target the answer is that displacement.
  if (!(tol > 0.0) || !(std::fabs(tp.asked - tp.target) <= std::sqrt(tol))) return {};
  const MemberPath cut = CutPath(element);
  const std::string at = cut.owner.empty() ? element : cut.owner;
  const std::string unit = tp.byPressure ? " bar" : " C";
  const char* point = tp.target == 0.0 ? "bubble" : "dew";
  std::string line =
      element + " holds " + tp.what + " " + Short(tp.target) + " at its " + point + " point at " +
      Short(tp.at) + unit + ", the edge of the TP flash's jump (its vapour fraction from " +
      Short(tp.below) + " to " + Short(tp.above) +
      ", where a second liquid forms), but its smoothed relations (FLASHSMOOTHTOL " + Short(tol) +
      ") hold its vapour fraction at " + Short(tp.asked) + " in place of " + Short(tp.target) +
      ", which moves the " + point + " point " + Short(std::fabs(tp.from - tp.at)) + unit +
      " past that edge; set " + at + ".FLASHBASIS \"Equation\"";
  // The displacement goes as sqrt(FLASHSMOOTHTOL).
  const double smaller = 1e-14;
  if (tol > smaller)
    line += ", or " + element + ".FLASHSMOOTHTOL " + Short(smaller) + ", which moves it about " +
            Short(std::sqrt(smaller / tol)) + " times as far";
  return line;
}

}  // namespace

// Where a one-liquid element's vapour fraction or enthalpy falls into the
// TP flash's jump, and what to write: one line.
std::string JumpLine(Problem& problem, const std::string& element,
                     const detail::OneLiquidState& tp) {
  const std::string smoothed = SmoothedEdgeLine(problem, element, tp);
  if (!smoothed.empty()) return smoothed;
  const std::string what = tp.what;
  const std::string unit = tp.enthalpy ? " GJ/kmol" : "";
  return element + " holds no state of one liquid at " + what + " " + Short(tp.target) + unit +
         ": the TP flash's " + (tp.enthalpy ? "enthalpy" : "vapour fraction") + " jumps from " +
         Short(tp.below) + " to " + Short(tp.above) + unit + " at " + Short(tp.at) +
         (tp.byPressure ? " bar" : " C") + ", where a second liquid forms beside its answers; " +
         JumpHint(problem, element, what, Short(tp.below), Short(tp.above));
}

// What to write where a one-liquid element's fixed vapour fraction (or
// enthalpy, `what`) falls into the TP flash's jump, from `below` to
// `above`: the forms that hold a second liquid, or a value outside it.
std::string JumpHint(Problem& problem, const std::string& element, const std::string& what,
                     const std::string& below, const std::string& above) {
  const MemberPath cut = CutPath(element);
  // Water in the feed, under its name or the electrolyte flash's
  // (flash_members.h); that flash holds one liquid, as PROPS_FLASH2 does.
  const flash::MemberRead& feed = flash::kMembers[flash::kFeed];
  auto member = [&](const char* name, const char* index) {
    return problem.Find((element + "." + name + index).c_str()) != nullptr;
  };
  const bool water = member(feed.name, "(\"WATER\")") || member(feed.alias, "(\"WATER\")");
  const bool electrolyte = member(feed.alias, "");
  const std::string outside =
      (FixedInProblem(problem, what) ? "or fix " + what + " outside "
                                     : "or pass " + what + " a value outside ") +
      (below.empty() ? std::string("the jump") : below + " to " + above);
  // A stream's forms of a second liquid are of its plain components.
  if (!cut.owner.empty())
    return "for such a state set " +
           (electrolyte ? cut.owner + ".TRUECOMPS \"No\" and " : std::string()) + cut.owner +
           ".VALIDPHASES \"Vapor-Liquid-Liquid\"" +
           (water ? " (or \"Vapor-Liquid-FreeWater\" with global WATERID WATER)" : "") +
           ", which holds a second liquid, " + outside;
  return std::string("for such a state take PROPS_FLASH3") +
         (water ? " (or PROPS_FLASH2W with global WATERID WATER)" : "") + " in place of " +
         (electrolyte ? "PROPS_EFLASH" : "PROPS_FLASH2") + ", which holds a second liquid, " +
         outside;
}

// A free-water element's state at the vapour fraction the problem fixes
// with one of T and P free and the other given, where its basis's routine
// does not give its phases (jump.cpp); none searched otherwise. (A
// procedure basis's routine is the PT flash itself, or searches it.)
detail::FreeWaterState FreeWaterOf(Problem& problem, SteadyStateSystem& system,
                                   const std::string& element, bool answer) {
  const bool t = !GivenMember(problem, element, {"T"}).empty();
  const bool p = !GivenMember(problem, element, {"P"}).empty();
  if (t == p) return {};
  // A value the problem fixes first: one joined to another block's may be
  // what this element passes on (a VFR read downstream of a fixed H).
  std::string fraction, enthalpy;
  for (const bool fixed : {true, false}) {
    auto member = [&](std::initializer_list<const char*> members) {
      for (const char* name : members) {
        const std::string path = GivenMember(problem, element, {name});
        if (!path.empty() && (!fixed || FixedInProblem(problem, path))) return path;
      }
      return std::string();
    };
    fraction = member({"VFR", "VF"});
    enthalpy = fraction.empty() ? member({"H"}) : "";
    if (!fraction.empty() || !enthalpy.empty()) break;
  }
  if ((fraction.empty() && enthalpy.empty()) ||
      problem.Find((element + ".X2").c_str()) == nullptr ||
      detail::RoutineGivesPhases(system, element))
    return {};
  return detail::FreeWaterAt(system, element, fraction.empty() ? enthalpy : fraction, !t,
                             fraction.empty(), answer);
}

// Of the states of an element's PT form that meet the vapour fraction or
// enthalpy the problem gives it with T free and P given, the one the
// procedure basis takes too (jump.cpp); none searched where its basis's
// routine gives its phases (that routine's own search chose already).
detail::RootChoice SteadiestRootOf(Problem& problem, SteadyStateSystem& system,
                                   const std::string& element, double depth) {
  if (!GivenMember(problem, element, {"T"}).empty() ||
      GivenMember(problem, element, {"P"}).empty() || detail::RoutineGivesPhases(system, element))
    return {};
  const std::string fraction = GivenMember(problem, element, {"VFR", "VF"});
  if (!fraction.empty()) return detail::SteadiestRootAt(system, element, fraction, false, depth);
  const std::string enthalpy = GivenMember(problem, element, {"H"});
  if (!enthalpy.empty()) return detail::SteadiestRootAt(system, element, enthalpy, true, depth);
  return {};
}

// A converged answer's ProcedureTV elements of one liquid whose T is free
// and P given, their vapour fraction or enthalpy given: the TV routine
// gives P from T and the fraction, settling its liquid its own way, and
// where it meets the value given its answer may be another state than the
// TP flash's at that T and P (another liquid, another fraction), which a
// user fixing them gets. Such an answer stands only where it is that
// state (OneLiquidOf, as the equation bases' answers are held to it); else
// the solve ends unconverged with the line that says so and what to write.
// ProcedureTV and ProcedurePV elements at a fixed T and P are held to the
// TP flash's state there alike. Only an element on one of those bases is
// held (no other can hold a routine's state at another's): its basis is
// read through the parameter the layout keeps, not searched by name.
void HoldTvRoutineToTpState(Problem& problem, SteadyStateSystem& system, SolveReport& result) {
  InitialiseStep step(system);
  step.AttachLayout();
  const std::vector<const QZ_VarParam*>& bases = FlashBases(problem, *step.layout);
  std::size_t k = 0;
  for (const auto& entry : step.elements()) {
    const char* text = TextOf(bases[k++]);
    if (text == nullptr) continue;
    const bool pv = YWValue::CompareCI(text, "ProcedurePV") == 0;
    const bool tv = YWValue::CompareCI(text, "ProcedureTV") == 0;
    if (!pv && !tv) continue;
    const std::string& e = entry.first;
    if (!GivenMember(problem, e, {"T"}).empty() && !GivenMember(problem, e, {"P"}).empty()) {
      // T and P both given: the routine meets them at a vapour fraction
      // whose state may be another than the TP flash's there.
      const detail::OneLiquidState here = detail::OneLiquidHere(system, e);
      if (!here.searched || here.holds) continue;
      const MemberPath cut = CutPath(e);
      const std::string at = cut.owner.empty() ? e : cut.owner;
      const std::string routine = pv ? "PV" : "TV";
      result.converged = false;
      result.message = "the answer found at T " + Short(here.from) + " C, VF " + Short(here.asked) +
                       " is " + e + "'s " + routine +
                       " routine's state there, no state of its TP flash, whose vapour fraction "
                       "at that T and P is " +
                       Short(here.here);
      result.hint = "take FLASHBASIS \"Procedure\" or \"Equation\" in place of \"" +
                    std::string(text) + "\" for " + at + ": its FLASHBASIS \"" + text +
                    "\" gives " + (pv ? "T from P" : "P from T") +
                    " and the vapour fraction by its " + routine + " routine, whose answer at " +
                    at + ".T and " + at +
                    ".P is another state than its TP flash gives there; those bases hold the TP "
                    "flash's state at that T and P";
      return;
    }
    if (!tv) continue;
    const detail::OneLiquidState tp = OneLiquidOf(problem, system, e);
    // (In its own form, T given, the routine searched the TP flash itself.)
    if (!tp.searched || tp.holds || tp.byPressure) continue;
    const std::string unit = tp.enthalpy ? " GJ/kmol" : "";
    auto* vf = dynamic_cast<QZ_Variable*>(problem.Find((e + ".VF").c_str()));
    const std::string fraction = vf == nullptr ? std::string() : ", VF " + Short(vf->v());
    result.converged = false;
    result.message = "the answer found at T " + Short(tp.from) + " C" + fraction + " is " + e +
                     "'s TV routine's state there, no state of its TP flash, whose vapour "
                     "fraction at that T and P is " +
                     Short(tp.here);
    if (tp.jump) {
      result.hint = JumpLine(problem, e, tp);
      return;
    }
    const MemberPath cut = CutPath(e);
    const std::string at = cut.owner.empty() ? e : cut.owner;
    const std::string bases =
        tp.enthalpy ? "\"ProcedurePH\" or \"Equation\"" : "\"ProcedurePV\" or \"Equation\"";
    const std::string kind = tp.enthalpy ? "enthalpy" : "vapour fraction";
    result.hint = "take FLASHBASIS " + bases + " in place of \"ProcedureTV\" for " + tp.what +
                  ": " + at +
                  "'s FLASHBASIS \"ProcedureTV\" gives P from T and the vapour fraction by its "
                  "TV routine, whose answer where it meets " +
                  tp.what + " " + Short(tp.target) + unit +
                  " is another state than its TP flash gives at that T and P; those bases hold "
                  "the TP flash's state with that " +
                  kind + (tp.elsewhere ? " (at T " + Short(tp.at) + " C)" : std::string());
    return;
  }
}

// Where a free-water element's fixed vapour fraction falls into its PT
// form's jump, and what to write: one line.
std::string FreeWaterJumpLine(Problem& problem, const std::string& element,
                              const detail::FreeWaterState& tp) {
  const std::string cond = tp.byT ? "T" : "P";
  const std::string unit = tp.byT ? " C" : " bar";
  const MemberPath cut = CutPath(element);
  const std::string at = cut.owner.empty() ? element : cut.owner;
  const std::string measure =
      tp.enthalpy ? "enthalpy jumps from " + Short(tp.below) + " to " + Short(tp.above) + " GJ/kmol"
                  : std::string("vapour fraction jumps past it");
  return element + " holds no state at " + tp.what + " " + Short(tp.target) +
         (tp.enthalpy ? " GJ/kmol" : "") + ": its PT form's " + measure + " at " + cond + " " +
         Short(tp.at) + unit + ", where the phases it splits the feed into change; " +
         (FixedInProblem(problem, tp.what) ? "fix " + tp.what + " at" : "pass " + tp.what) +
         " a value its PT form reaches on either side of the jump, or fix " + at + "." + cond +
         " in place of " + tp.what;
}

namespace {

// The jump a three-phase routine's reason says, "three-phase flash at
// WHERE: the state jumps there (from LO to HI)": where, the two answers
// as said and read, and where the bracket closes (the target the routine
// was passed follows it).
struct SaidJump {
  std::string where, said[2];
  double lo = 0.0, hi = 0.0;
  std::size_t close = 0;
};

// The jump `message` says, into `jump`; false where it says none.
bool ReadSaidJump(const std::string& message, SaidJump& jump) {
  const std::string head = "three-phase flash at ", jumps = ": the state jumps there (from ";
  const std::size_t at = message.find(head);
  const std::size_t from = at == std::string::npos ? at : message.find(jumps, at);
  if (from == std::string::npos) return false;
  const std::size_t a = from + jumps.size();
  const std::size_t to = message.find(" to ", a), close = message.find(')', a);
  if (to == std::string::npos || close == std::string::npos || close < to) return false;
  jump.where = message.substr(at + head.size(), from - at - head.size());
  jump.said[0] = message.substr(a, to - a);
  jump.said[1] = message.substr(to + 4, close - to - 4);
  jump.lo = std::strtod(jump.said[0].c_str(), nullptr);
  jump.hi = std::strtod(jump.said[1].c_str(), nullptr);
  jump.close = close;
  return true;
}

// An element held in its three-phase routine's own form (ProcedurePV or
// ProcedurePH at a given P, ProcedureTV at a given T): its basis's text,
// which routine, and the member it is asked (H or the vapour fraction).
struct OwnForm {
  const char* text = nullptr;
  bool tv = false, ph = false;
  std::string what;
  QZ_Variable* given = nullptr;
};

// Element e in its routine's own form, into `form`; false where it is not,
// or where the member asked is no variable of the problem.
bool InOwnForm(Problem& problem, const std::string& e, OwnForm& form) {
  const char* text = FlashBasisOf(problem, e);
  if (text == nullptr) return false;
  const bool pv = YWValue::CompareCI(text, "ProcedurePV") == 0;
  const bool tv = YWValue::CompareCI(text, "ProcedureTV") == 0;
  const bool ph = YWValue::CompareCI(text, "ProcedurePH") == 0;
  const bool t = !GivenMember(problem, e, {"T"}).empty();
  const bool p = !GivenMember(problem, e, {"P"}).empty();
  // Its own form: the routine's inputs given, its output free.
  if (!((pv || ph) && p && !t) && !(tv && t && !p)) return false;
  form.text = text;
  form.tv = tv;
  form.ph = ph;
  form.what = ph ? GivenMember(problem, e, {"H"}) : GivenMember(problem, e, {"VF", "VFR"});
  form.given =
      form.what.empty() ? nullptr : dynamic_cast<QZ_Variable*>(problem.Find(form.what.c_str()));
  return form.given != nullptr;
}

// Whether the reason is of element e: its own T or P the one named ("at T
// C and P bar"; a chain's streams may share one enthalpy).
bool ReasonOfElement(Problem& problem, const std::string& e, bool tv, const std::string& where) {
  const std::size_t joint = where.find(" C and ");
  const std::string known = GivenMember(problem, e, {tv ? "T" : "P"});
  auto* condition = dynamic_cast<QZ_Variable*>(problem.Find(known.c_str()));
  if (joint == std::string::npos || condition == nullptr) return true;
  const double named = std::strtod(where.c_str() + (tv ? 0 : joint + 7), nullptr);
  return std::fabs(named - condition->v()) <= 1e-5 * std::max(1.0, std::fabs(named));
}

// The routine's reason gives the enthalpies in the units its inputs
// take (the target it was passed, "meet the target -36430.2", is the
// enthalpy asked): the factor that reads them in the problem's.
double ReasonScale(const std::string& message, std::size_t close, bool ph, double asked) {
  double scale = 1.0;
  const std::string tail = "meet the target ";
  const std::size_t targetAt = message.find(tail, close);
  if (ph && targetAt != std::string::npos && asked != 0.0) {
    const double passed = std::strtod(message.c_str() + targetAt + tail.size(), nullptr);
    if (std::isfinite(passed) && passed != 0.0) scale = passed / asked;
  }
  if (!(scale > 0.0) || !std::isfinite(scale)) scale = 1.0;
  return scale;
}

// The value asked and the jump's two sides, read in the problem's units.
struct AskedInJump {
  double asked, scale, low, high;
};

// The line: element e's routine gives no state at the value asked, which
// lies in the jump between `low` and `high`, and what to write.
std::string OwnFormJumpLine(Problem& problem, const std::string& e, const OwnForm& form,
                            const SaidJump& jump, const AskedInJump& in) {
  const bool ph = form.ph, tv = form.tv;
  const std::string unit = ph ? " GJ/kmol" : "";
  const MemberPath cut = CutPath(e);
  const std::string at = cut.owner.empty() ? e : cut.owner;
  // The routine's measure runs on past 0 and 1 (the bubble's and the
  // drop's sums); the fraction asked lies within them.
  auto clamped = [&](int k, double v) {
    if (ph) return in.scale == 1.0 ? jump.said[k] : Short(v);
    return v >= 0.0 && v <= 1.0 ? jump.said[k] : Short(std::min(std::max(v, 0.0), 1.0));
  };
  const std::string below = clamped(0, in.low), above = clamped(1, in.high);
  return e + "'s FLASHBASIS \"" + form.text + "\" gives " + (tv ? "P" : "T") + " from " +
         (ph   ? "P and H"
          : tv ? "T and the vapour fraction"
               : "P and the vapour fraction") +
         ", and its routine gives none for " + form.what + " " + Short(in.asked) + unit +
         ": its answer jumps from " + below + " to " + above + unit + " at " + jump.where +
         ", and no amounts of the phases on the two sides meet " + Short(in.asked) + unit +
         ": no state of its PT form has it; " +
         (FixedInProblem(problem, form.what) ? "fix " + form.what + " at" : "pass " + form.what) +
         " a value on either side of the jump, or fix " + at + (tv ? ".P" : ".T") +
         " in place of " + form.what;
}

}  // namespace

// A solve that failed where a procedure basis's three-phase routine (its
// PV, TV or PH form, held in its own form) refused the value asked: its
// answer jumps there, "the state jumps there (from -0.00563757 to 0.453328), no
// amounts of the phases on its two sides ... meet the target 0.001". The
// line that says so and what to write: a value either side of the jump,
// or the condition the routine gives in place of the value.
std::string ThreePhaseJumpLine(Problem& problem, const std::vector<std::string>& elements,
                               const std::string& message) {
  SaidJump jump;
  if (!ReadSaidJump(message, jump)) return {};
  for (const std::string& e : elements) {
    OwnForm form;
    if (!InOwnForm(problem, e, form)) continue;
    if (!ReasonOfElement(problem, e, form.tv, jump.where)) continue;
    const double asked = form.given->v();
    const double scale = ReasonScale(message, jump.close, form.ph, asked);
    const double low = jump.lo / scale, high = jump.hi / scale;
    if (!(asked > std::min(low, high) && asked < std::max(low, high))) continue;
    return OwnFormJumpLine(problem, e, form, jump, {asked, scale, low, high});
  }
  return {};
}

// A solve that failed with a one-liquid element whose vapour fraction is
// fixed, or whose enthalpy is given, with T free: where that value falls
// into the TP flash's jump, the line that says so and what to write.
// The PV and PH routines (ProcedurePV, ProcedurePH) say where the jump
// lies in their reason ("the TP flash's jumps from 0 to 0.300416 at
// -18.3665 C", "the TP flash's enthalpy jumps past it at -42.4219 C"):
// the line then says what to write alone.
namespace {

// A search costs some hundred TP flashes of the element: a flowsheet's
// first few such elements are searched.
constexpr int kSearched = 8;

// The first one-liquid element whose value asked lies in its TP flash's
// jump: the routine's reason's hint where one was said, else the line.
std::string OneLiquidJump(Problem& problem, SteadyStateSystem& system,
                          const std::vector<std::string>& elements, bool said, int& searched) {
  for (const std::string& e : elements) {
    if (searched == kSearched) break;
    const detail::OneLiquidState tp = OneLiquidOf(problem, system, e);
    searched += tp.searched ? 1 : 0;
    // The value asked at a jump's edge (a fraction's jump clamped to 0 to
    // 1 ends at the dew or bubble point, which the element holds) lies in
    // no jump.
    if (!tp.searched || !tp.jump || !(tp.below < tp.target && tp.target < tp.above) ||
        Short(tp.below) == Short(tp.above))
      continue;
    return said ? JumpHint(problem, e, tp.what, Short(tp.below), Short(tp.above))
                : JumpLine(problem, e, tp);
  }
  return {};
}

// A free-water element's enthalpy given with T free: where its PT form's
// enthalpy jumps past it (the organic liquid giving way at a bubble
// point, the vapour fraction jumping), no state has it.
std::string FreeWaterJump(Problem& problem, SteadyStateSystem& system,
                          const std::vector<std::string>& elements, int& searched) {
  for (const std::string& e : elements) {
    if (searched == kSearched) break;
    if (!GivenMember(problem, e, {"T"}).empty() || GivenMember(problem, e, {"P"}).empty() ||
        problem.Find((e + ".X2").c_str()) == nullptr)
      continue;
    const std::string what = GivenMember(problem, e, {"H"});
    if (what.empty()) continue;
    const detail::FreeWaterState tp = detail::FreeWaterAt(system, e, what, true, true, false);
    searched += tp.searched ? 1 : 0;
    if (tp.searched && tp.jump && tp.below < tp.target && tp.target < tp.above)
      return FreeWaterJumpLine(problem, e, tp);
  }
  return {};
}

// A ProcedurePH element whose own pressure and enthalpy a routine's
// reason names ("two-phase flash at P bar: no temperature gives the
// enthalpy H"): a chain's streams may share one enthalpy.
std::string EnthalpyNamed(Problem& problem, const std::string& e, const std::string& message) {
  const std::string what = GivenMember(problem, e, {"H"});
  const std::string where = GivenMember(problem, e, {"P"});
  auto* h = what.empty() ? nullptr : dynamic_cast<QZ_Variable*>(problem.Find(what.c_str()));
  auto* p = dynamic_cast<QZ_Variable*>(problem.Find(where.c_str()));
  if (h == nullptr || p == nullptr) return {};
  auto near = [](double named, double v) {
    return std::fabs(named - v) <= 1e-5 * std::max(1e-3, std::fabs(named));
  };
  const std::string at = "flash at ", head = " bar: no temperature gives the enthalpy ";
  for (std::size_t from = message.find(head); from != std::string::npos;
       from = message.find(head, from + 1)) {
    const std::size_t open = message.rfind(at, from);
    if (open == std::string::npos) continue;
    const double bar = std::strtod(message.c_str() + open + at.size(), nullptr);
    const double named = std::strtod(message.c_str() + from + head.size(), nullptr);
    if (near(bar, p->v()) && near(named, h->v()))
      return JumpHint(problem, e, what, std::string(), std::string());
  }
  return {};
}

// The jump the element's own fraction lies in, of those the routines'
// reasons name from `fraction` on (several elements' may fail at once,
// and a fraction passed on at a start no state holds is no fraction
// asked).
std::string FractionInNamedJump(Problem& problem, const std::string& e, const std::string& message,
                                std::size_t fraction) {
  const std::string what = GivenMember(problem, e, {"VF", "VFR"});
  auto* given = what.empty() ? nullptr : dynamic_cast<QZ_Variable*>(problem.Find(what.c_str()));
  if (given == nullptr) return {};
  const double asked = given->v();
  const std::string head = "the TP flash's jumps from ";
  for (std::size_t from = fraction; from != std::string::npos;
       from = message.find(head, from + 1)) {
    const std::size_t a = from + head.size();
    const std::size_t to = message.find(" to ", a), at = message.find(" at ", a);
    if (to == std::string::npos || at == std::string::npos || at < to) break;
    const std::string below = message.substr(a, to - a),
                      above = message.substr(to + 4, at - to - 4);
    char* end = nullptr;
    const double lo = std::strtod(below.c_str(), &end);
    const double hi = std::strtod(above.c_str(), &end);
    if (asked > lo && asked < hi) return JumpHint(problem, e, what, below, above);
  }
  return {};
}

// Of the procedure elements with P given and T free (the PV and PH
// routines' forms), or T given and P free (the TV routine's), the one a
// routine's reason names: its hint.
std::string NamedJump(Problem& problem, const std::vector<std::string>& elements,
                      const std::string& message, std::size_t fraction, bool enthalpy) {
  for (const std::string& e : elements) {
    const bool byT = GivenMember(problem, e, {"T"}).empty();
    if (byT == GivenMember(problem, e, {"P"}).empty()) continue;
    const char* text = FlashBasisOf(problem, e);
    // The flash element itself, not its holder.
    const bool holder = std::any_of(elements.begin(), elements.end(), [&](const std::string& o) {
      return o.size() > e.size() && o.compare(0, e.size() + 1, e + ".") == 0;
    });
    if (text == nullptr || holder || problem.Find((e + ".X").c_str()) == nullptr) continue;
    if (enthalpy && byT && YWValue::CompareCI(text, "ProcedurePH") == 0) {
      std::string line = EnthalpyNamed(problem, e, message);
      if (!line.empty()) return line;
    }
    if (fraction != std::string::npos &&
        YWValue::CompareCI(text, byT ? "ProcedurePV" : "ProcedureTV") == 0) {
      std::string line = FractionInNamedJump(problem, e, message, fraction);
      if (!line.empty()) return line;
    }
  }
  return {};
}

}  // namespace

std::string JumpAfterFailure(Problem& problem, SteadyStateSystem& system,
                             const std::string& message) {
  InitialiseStep step(system);
  step.AttachLayout();
  std::vector<std::string> elements;
  for (const auto& entry : step.elements()) elements.push_back(entry.first);
  const std::string threePhase = ThreePhaseJumpLine(problem, elements, message);
  if (!threePhase.empty()) return threePhase;
  const std::size_t fraction = message.find("the TP flash's jumps from ");
  const bool enthalpy =
      message.find("the TP flash's enthalpy jumps past it at ") != std::string::npos;
  const bool said = fraction != std::string::npos || enthalpy;
  int searched = 0;
  std::string line = OneLiquidJump(problem, system, elements, said, searched);
  if (line.empty() && !said) line = FreeWaterJump(problem, system, elements, searched);
  if (line.empty() && said) line = NamedJump(problem, elements, message, fraction, enthalpy);
  return line;
}

}  // namespace detail

}  // namespace zebexp
