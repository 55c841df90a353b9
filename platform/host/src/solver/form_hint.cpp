// What to write in place of a flash form a procedure basis cannot hold:
// the line a failed solve ends with.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "solver/form_lines.h"
#include "solver/initialise.h"
#include "solver/steps.h"
#include "solver/system_state.h"

namespace zebexp {

using namespace flash;

namespace detail {

namespace {

// A flash element as the hints read it: its basis, and what the problem
// gives of it.
struct HintElement {
  HintElement(Problem& problem, const std::string& owner)
      : problem(problem), owner(owner), text(FlashBasisOf(problem, owner)) {
    if (text != nullptr) {
      pv = YWValue::CompareCI(text, "ProcedurePV") == 0;
      procedure = YWValue::CompareCI(text, "Procedure") == 0;
      ph = YWValue::CompareCI(text, "ProcedurePH") == 0;
      equations = YWValue::CompareCI(text, "Equation") == 0 ||
                  YWValue::CompareCI(text, "SmoothEquation") == 0;
      tv = YWValue::CompareCI(text, "ProcedureTV") == 0;
    }
  }

  // A basis the hints speak of.
  bool Read() const { return text != nullptr && (pv || procedure || ph || equations || tv); }
  bool Given(const std::string& path) const { return GivenInProblem(problem, path); }
  // The element's own T and P, or its holder's, which it takes: given
  // where the problem fixes them or a connection brings them from another
  // block's member, which sets them (a valve's enthalpy from the stream
  // upstream, a heater's through a signal block); a value it passes on
  // is its own.
  bool Either(const char* member) const {
    return Given(owner + "." + member) || (!cut.owner.empty() && Given(cut.owner + "." + member));
  }
  // The fixed VFR the problem gives, the element's own or its holder's,
  // and its value (0.5 where it is no variable).
  std::string FractionPath() const {
    return Given(owner + ".VFR") ? owner + ".VFR" : cut.owner + ".VFR";
  }
  double Asked(const std::string& path) const {
    auto* vfr = dynamic_cast<QZ_Variable*>(problem.Find(path.c_str()));
    return vfr == nullptr ? 0.5 : detail::NumberOf(vfr->CurrentValue());
  }

  Problem& problem;
  const std::string& owner;
  const char* text;
  bool pv = false, procedure = false, ph = false, equations = false, tv = false;
  const MemberPath cut = CutPath(owner);
  // Where the lines name T, P, H and VFR: the holder, else the element.
  const std::string at = cut.owner.empty() ? owner : cut.owner;
};

// What a step of the hint finds of an element: nothing (the next step
// reads it), its state held (the next element), the line to write, or
// a caution, written only where no element has a line.
struct Finding {
  enum Kind { kNone, kHeld, kLine, kCaution } kind = kNone;
  std::string line;
};
Finding Held() { return {Finding::kHeld, std::string()}; }
Finding Line(std::string line) { return {Finding::kLine, std::move(line)}; }

// Two liquids in the element or a flash element it holds.
bool HoldsTwoLiquids(const InitialiseStep& step, const std::string& owner) {
  bool liquids = false;
  for (const auto& [name, members] : step.owners)
    if ((name == owner || name.rfind(owner + ".", 0) == 0) &&
        flash::Has(members, flash::kLiquid2Factor))
      liquids = true;
  return liquids;
}

// The members the element's feed holds (a fraction above 0), read where
// the element or a flash element it holds has a feed; 0 where none does.
std::size_t FeedMembers(InitialiseStep& step, const std::string& owner) {
  for (auto& [name, members] : step.owners) {
    if (!(name == owner || name.rfind(owner + ".", 0) == 0) || !flash::Has(members, flash::kFeed))
      continue;
    const std::vector<double> z = step.normalisedFeed(flash::Of(members, flash::kFeed));
    return static_cast<std::size_t>(
        std::count_if(z.begin(), z.end(), [](double v) { return v > 0.0; }));
  }
  return 0;
}

// Where a value the TP flash gives (its vapour fraction, its enthalpy)
// spans an interval at one T and P, so that no T gives the values inside:
// by the phase rule only a binary's three phases (a form that holds two
// liquids) stand at one T at a given P, and only a single component
// boils at one; "" where the element's feed and form allow neither.
std::string IntervalAtOneT(InitialiseStep& step, const std::string& owner) {
  const std::size_t n = FeedMembers(step, owner);
  if (n == 1) return "where one component boils (a feed of one component at its boiling point)";
  if (n == 2 && HoldsTwoLiquids(step, owner))
    return "where three phases stand at one T and P (a binary's three-phase temperature)";
  return std::string();
}

// A vapour fraction asked beyond 0 to 1: VFR continues the fraction
// there (below the bubble point, above the dew point), which the PV
// and TV routines do not take and the equation bases hold.
Finding FractionBeyondUnit(const HintElement& e, const InitialiseStep& step) {
  if (!e.Either("VFR") || (e.Either("T") && e.Either("P"))) return {};
  const std::string path = e.FractionPath();
  const double asked = e.Asked(path);
  if (!((asked < 0.0 || asked > 1.0) && !(e.equations && asked < 0.0))) return {};
  // Beyond what the form reaches no basis holds it (a value passed on;
  // one fixed there ends the solve before Newton).
  const auto own = step.owners.find(e.owner);
  FractionReach reach;
  if (own != step.owners.end() && FractionReachOf(own->second, reach) &&
      (asked <= reach.lower || asked >= reach.upper)) {
    std::string hint;
    const std::string line = FractionBeyondReachLine(e.problem, e.owner, reach, path, asked, hint);
    return Line(line + "; " + hint);
  }
  const bool liquids = HoldsTwoLiquids(step, e.owner);
  const bool routine = !(e.procedure || e.ph || e.equations);  // PV or TV
  // The equation bases hold every such state, "Procedure" a vapour
  // above its dew point, and "ProcedurePH" both of one liquid. Above
  // both liquids' dew points "Procedure" continues the fraction by
  // the factors of its TP flash's first drops: where the organic
  // liquid that stood below gives way to another drop (a watery
  // alcohol), the fraction jumps from about 1 to far above it, past
  // values that the equation bases reach along that other drop.
  if (e.equations || (e.procedure && asked > 1.0 && !liquids) || (e.ph && !liquids)) return Held();
  if (e.procedure && asked > 1.0)
    return Line(path + " " + Short(asked) +
                " lies beyond 0 to 1: above 1 it is 1 + 1000 L1FACTOR L2FACTOR, a vapour's above "
                "the dew points of both liquids, which " +
                e.owner +
                "'s FLASHBASIS \"Procedure\" takes from its TP flash's first drops: where "
                "another drop comes to form first the fraction jumps past the values between; "
                "for such a state take FLASHBASIS \"Equation\", or fix " +
                path + " within 0 to 1");
  const std::string what =
      asked < 0.0 ? "below 0 it is -VFACTOR, a liquid's below its bubble point"
      : liquids   ? "above 1 it is 1 + 1000 L1FACTOR L2FACTOR, a vapour's above the dew "
                    "points of both liquids"
                  : "above 1 it is 2 - sum z / K, a vapour's above its dew point";
  // Where the equation bases hold it (and "Procedure", a vapour above
  // both liquids' dew points).
  const std::string write = std::string("for such a state take FLASHBASIS \"Equation\"") +
                            (asked > 1.0 && liquids ? " or \"Procedure\"" : "") + ", or fix " +
                            path + " within 0 to 1";
  const std::string head =
      routine ? e.owner + "'s FLASHBASIS \"" + e.text + "\" gives " + (e.pv ? "T" : "P") +
                    " from a vapour fraction from 0 to 1, which its routine takes, so it holds "
                    "no " +
                    path + " " + Short(asked)
              : path + " " + Short(asked) + " lies beyond 0 to 1";
  return Line(head + ": " + what + "; " + write);
}

// A vapour fraction fixed with one of T and P free, held by a basis
// whose routine does not take that pair (ProcedurePH always,
// ProcedurePV with P free, ProcedureTV with T free): the start finds the
// routine's inputs where its outputs meet what is known, and Newton
// finishes there only where the routine's answers move with them; at a
// bubble or dew point the routine's vapour fraction stands at 0 (1)
// over the whole region beyond, so that its derivatives there leave
// the free one undetermined. The equation bases hold such states, and
// so does the basis whose routine takes the known one and the fraction
// where that routine answers (its TP flash does not jump there).
Finding FractionWithOneFree(const HintElement& e) {
  if (!((e.ph || e.pv || e.tv) && e.Either("VFR") && !e.Either("H") &&
        e.Either("T") != e.Either("P")))
    return {};
  const bool byT = e.Either("T");  // T fixed, P free (the TV form)
  if ((e.pv && !byT) || (e.tv && byT)) return {};
  const std::string path = e.FractionPath();
  const double asked = e.Asked(path);
  const std::string gives = e.ph   ? "gives T from P and H"
                            : e.pv ? "gives T from P and the vapour fraction"
                                   : "gives P from T and the vapour fraction";
  const std::string edge =
      asked == 0.0 ? std::string(
                         " (at a bubble point the routine's vapour fraction stands at "
                         "0 over the liquid region") +
                         (e.ph ? ", and over two liquids of a binary, three phases at one T "
                                 "and P, its T stands still as H moves"
                               : "") +
                         ", so that its derivatives leave " + (byT ? "P" : "T") + " undetermined)"
      : asked == 1.0 ? " (at a dew point the routine's vapour fraction stands at 1 over the "
                       "vapour region, so that its derivatives leave " +
                           std::string(byT ? "P" : "T") + " undetermined)"
                     : std::string();
  return Line(
      e.owner + "'s FLASHBASIS \"" + e.text + "\" " + gives + ": with " + path + " " +
      Short(asked) + " and " + e.at + (byT ? ".T fixed, P free" : ".P fixed, T free") +
      ", its start searches the routine's inputs where its answer meets them, and the "
      "solve did not finish" +
      edge + "; for this state take FLASHBASIS \"Equation\", or " +
      (byT ? "\"ProcedureTV\", whose routine takes T" : "\"ProcedurePV\", whose routine takes P") +
      " and the vapour fraction, where that routine answers there");
}

// ProcedurePH gives T from the enthalpy: with T fixed Newton seeks the
// enthalpy whose answer has that T, which it may miss where the
// enthalpy jumps with T (a second liquid forming beside the answer,
// near a bubble point). Where the start found that no enthalpy gives it,
// the solve ended there (TemperatureUnreached): only a caution, and a
// line about an element that cannot hold its state (one downstream, say)
// comes first.
Finding TemperatureByEnthalpy(const HintElement& e) {
  if (!(e.ph && e.Either("T") && e.Either("P"))) return {};
  return {Finding::kCaution,
          "fix " + e.at + ".H in place of " + e.at + ".T: " + e.owner +
              "'s FLASHBASIS \"ProcedurePH\" gives T from the enthalpy, so with T and P both "
              "fixed it must find the enthalpy whose state has that T, which it may miss where "
              "the enthalpy jumps with T (where a second liquid would form beside its answer, "
              "near a bubble point) (or take FLASHBASIS \"Procedure\" or \"Equation\")"};
}

// H fixed with P, T free, on a basis that gives the phases from T and P
// (Procedure), or T (P) from the vapour fraction (ProcedurePV,
// ProcedureTV).
Finding EnthalpyWithTFree(const HintElement& e, InitialiseStep& step,
                          const InitialiseReport& started) {
  if (e.procedure && e.Either("H") && e.Either("P") && !e.Either("T")) {
    const std::string head = e.owner +
                             "'s FLASHBASIS \"Procedure\" gives its phases from T and P, so it "
                             "holds " +
                             e.at + ".H only where the enthalpy moves with T: ";
    const std::string interval = IntervalAtOneT(step, e.owner);
    if (!interval.empty())
      return Line(head + interval +
                  ", the enthalpy spans an interval that no T gives; for such a state take "
                  "FLASHBASIS \"ProcedurePH\", \"ProcedurePV\" or \"Equation\"");
    return Line(head +
                "where the phases its TP flash gives change with T the enthalpy jumps, and no "
                "state has a value inside the jump: give " +
                e.at + ".H a value outside it, or fix " + e.at + ".T in place of " + e.at + ".H");
  }
  // The forms that take the vapour fraction hold with P and H fixed only
  // the enthalpies between the bubble and dew points': the line where
  // the start found the enthalpy beyond them, else the failure's own.
  const auto& beyond = started.beyondTwoPhase;
  const bool outside = std::any_of(beyond.begin(), beyond.end(), [&](const std::string& b) {
    return b == e.owner || b.rfind(e.owner + ".", 0) == 0;
  });
  if (e.pv && outside && e.Either("H") && e.Either("P") && !e.Either("T"))
    return Line("take FLASHBASIS \"ProcedurePH\" in place of \"ProcedurePV\" for " + e.at +
                ".H: " + e.owner +
                "'s FLASHBASIS \"ProcedurePV\" gives T from the vapour fraction, so with H given "
                "it holds only enthalpies from the bubble point's to the dew point's, not a "
                "liquid's or a vapour's beyond them (or take FLASHBASIS \"Procedure\")");
  // ProcedureTV gives P from T and the vapour fraction: with P and H
  // fixed it holds, as ProcedurePV, only the two-phase enthalpies.
  if (!e.pv && !e.procedure && outside && e.Either("H") && e.Either("P") && !e.Either("T"))
    return Line("take FLASHBASIS \"ProcedurePH\" in place of \"ProcedureTV\" for " + e.at +
                ".H: " + e.owner +
                "'s FLASHBASIS \"ProcedureTV\" gives P from T and the vapour fraction, so with P "
                "and H given it holds only enthalpies from the bubble point's to the dew point's, "
                "not a liquid's or a vapour's beyond them (or take FLASHBASIS \"Procedure\")");
  return {};
}

// The procedure basis with VFR fixed and one of T and P free: where the
// vapour fraction spans an interval at one T (P), or jumps with it.
Finding ProcedureFraction(const HintElement& e, InitialiseStep& step) {
  if (!e.Either("VFR") || (e.Either("T") && e.Either("P"))) return Held();
  const std::string free = e.Either("T") ? "P" : "T";
  const std::string interval = IntervalAtOneT(step, e.owner);
  const std::string spans = interval.empty()
                                ? std::string()
                                : interval + ", the vapour fraction spans an interval that no " +
                                      free + " gives, for which take FLASHBASIS \"Equation\", or " +
                                      (e.Either("T") ? "\"ProcedureTV\"" : "\"ProcedurePV\"") +
                                      " with its vapour fraction fixed; ";
  return Line(e.owner + "'s FLASHBASIS \"Procedure\" gives its phases from T and P, so it holds " +
              e.at + ".VFR only where the vapour fraction moves with " + free + ": " + spans +
              "where the phases its TP flash gives change with " + free +
              " the vapour fraction jumps, and no state has a value inside the jump: fix " + e.at +
              ".VFR outside it, or " + e.at + "." + free + " in place of " + e.at + ".VFR");
}

// The routine's answers over the fractions from 0 to 1 (its own
// element, or the flash element the stream holds): the known T (P)
// between the bubble and dew points, or past a jump of the routine's
// T (P), or beyond them both.
InitialiseStep::FractionSearch SearchFractions(SteadyStateSystem& system,
                                               const std::string& owner) {
  InitialiseStep probe(system);
  probe.ReadLayout();
  InitialiseStep::FractionSearch found;
  for (const auto& [name, members] : probe.elements()) {
    if (name != owner && name.rfind(owner + ".", 0) != 0) continue;
    flash::Members copy = members;
    // The problem gives both (the element's own follow its holder's).
    for (const flash::Role r : {flash::kTemperature, flash::kPressure})
      if (flash::Has(copy, r))
        for (int col : flash::Of(copy, r).column)
          if (col >= 0) probe.known[static_cast<std::size_t>(col)] = 1;
    found = probe.searchFraction(copy);
    if (found.kind != InitialiseStep::FractionSearch::kNone) break;
  }
  return found;
}

// ProcedurePV or ProcedureTV with T and P both fixed: held where the
// routine meets them between the bubble and dew points; else where its
// T (P) jumps past them, or where its TP flash's state there is none of
// the routine's, or beyond those points.
Finding BothConditionsFixed(const HintElement& e, Problem& problem, SteadyStateSystem& system) {
  const InitialiseStep::FractionSearch found = SearchFractions(system, e.owner);
  if (found.kind == InitialiseStep::FractionSearch::kHeld) return Held();
  const std::string text = e.text;
  const bool pv = e.pv;
  if (found.kind == InitialiseStep::FractionSearch::kJump) {
    const std::string condition = pv ? e.at + ".T" : e.at + ".P";
    const std::string unit = pv ? " C" : " bar";
    auto* v = dynamic_cast<QZ_Variable*>(problem.Find(condition.c_str()));
    return Line(e.owner + "'s FLASHBASIS \"" + text + "\" gives " + (pv ? "T" : "P") +
                " from the vapour fraction, and its routine gives " + condition + " " +
                (v != nullptr ? Short(v->v()) + unit : std::string()) +
                " at no fraction: where a fraction is met at several states it gives one of "
                "them, and its " +
                (pv ? "T" : "P") + " jumps from " + Short(found.below) + unit + " to " +
                Short(found.above) + unit + " at VF " + Short(found.vf) +
                "; for this state take FLASHBASIS \"Procedure\" or \"Equation\"");
  }
  // Between the bubble and dew points the TP flash's state there is
  // one the routine does not reach (it settles its liquid its own way).
  const detail::OneLiquidState here = detail::OneLiquidHere(system, e.owner);
  if (here.searched && here.here > 0.0 && here.here < 1.0)
    return Line("take FLASHBASIS \"Procedure\" or \"Equation\" in place of \"" + text + "\" for " +
                e.at + ": its FLASHBASIS \"" + text + "\" gives " + (pv ? "T" : "P") +
                " from the vapour fraction by its " + (pv ? "PV" : "TV") +
                " routine, which meets " + e.at + ".T and " + e.at +
                ".P at no state of its TP flash there (VF " + Short(here.here) +
                "); those bases hold that state");
  return Line(std::string("fix ") + e.at + ".VFR in place of " + e.at + (pv ? ".T" : ".P") + ": " +
              e.owner + "'s FLASHBASIS \"" + text + "\" gives " + (pv ? "T" : "P") +
              " from the vapour fraction, so with T and P both fixed it holds only states "
              "between the bubble and dew points (or take FLASHBASIS \"Procedure\")");
}

// What the hint finds of one element, its steps in order: the first
// that finds a line, a held state or a caution ends it.
Finding FindingOf(const HintElement& e, InitialiseStep& step, Problem& problem,
                  SteadyStateSystem& system, const InitialiseReport& started) {
  Finding f = FractionBeyondUnit(e, step);
  if (f.kind == Finding::kNone) f = FractionWithOneFree(e);
  if (f.kind == Finding::kNone) f = TemperatureByEnthalpy(e);
  if (f.kind != Finding::kNone) return f;
  if (e.ph || e.equations) return Held();
  f = EnthalpyWithTFree(e, step, started);
  if (f.kind != Finding::kNone) return f;
  if (e.procedure) return ProcedureFraction(e, step);
  if (!e.Either("T") || !e.Either("P")) return Held();
  return BothConditionsFixed(e, problem, system);
}

}  // namespace

// The procedure forms that take the vapour fraction give T (ProcedurePV)
// or P (ProcedureTV) from it: with both fixed they hold only the states
// between the bubble and dew points. The procedure basis gives the phases
// from T and P: with VFR fixed and T (or P) free it holds only a fraction
// the phases reach as T moves, and where three phases stand at one T (a
// binary's three-phase temperature), or one component boils, the fraction
// spans an interval there that no T gives; so too with H fixed and T free, where the enthalpy
// spans an interval there. ProcedurePV with H fixed holds only the
// enthalpies of the states between the bubble and dew points. Where a
// solve with such an element fails, what to write in its place; "" where
// none has either. A value a connection brings to the element is given as a
// fixed one; one it passes on to another block is not.
std::string VapourFractionFormHint(Problem& problem, SteadyStateSystem& system,
                                   const InitialiseReport& started) {
  InitialiseStep step(system);
  step.Known();
  step.CollectFlashElements();
  std::string caution;
  for (const auto& entry : step.owners) {
    const HintElement e(problem, entry.first);
    if (!e.Read()) continue;
    const Finding f = FindingOf(e, step, problem, system, started);
    if (f.kind == Finding::kLine) return f.line;
    if (f.kind == Finding::kCaution && caution.empty()) caution = f.line;
  }
  return caution;
}

bool TemperatureUnreached(Problem& problem, const InitialiseReport& started, std::string& message,
                          std::string& hint) {
  if (started.unreached.empty()) return false;
  const auto& [element, where] = started.unreached.front();
  const MemberPath cut = CutPath(element);
  const std::string at = cut.owner.empty() ? element : cut.owner;
  auto* t = dynamic_cast<QZ_Variable*>(problem.Find((at + ".T").c_str()));
  message = element + "'s FLASHBASIS \"ProcedurePH\" gives T from P and H, and no enthalpy gives " +
            at + ".T" + (t != nullptr ? " " + Short(t->v()) + " C" : std::string()) + ": " + where +
            ", where its answer turns to another liquid";
  hint = "for that T take FLASHBASIS \"Procedure\" or \"Equation\", or fix " + at +
         ".H in place of " + at + ".T";
  return true;
}

std::string KValuesBelowBoundHint(Problem& problem, SteadyStateSystem& system, double tolerance) {
  std::string owner, basis;
  std::vector<std::string> names;
  double bound = 0.0;
  for (const SolveReport::Held& h : HeldPastBounds(system, tolerance)) {
    if (!h.lower || !(h.bound > 0.0 && h.bound < 1e-6)) continue;
    const std::size_t open = h.unknown.find('(');
    const std::size_t dot = h.unknown.rfind('.', open);
    if (dot == std::string::npos || h.unknown.compare(dot + 1, 1, "K") != 0) continue;
    const std::string element = h.unknown.substr(0, dot);
    const char* text = FlashBasisOf(problem, element);
    if (text == nullptr || (YWValue::CompareCI(text, "Equation") != 0 &&
                            YWValue::CompareCI(text, "SmoothEquation") != 0))
      continue;
    if (owner.empty()) owner = element, basis = text, bound = h.bound;
    if (element == owner) names.push_back(h.unknown);
  }
  if (names.empty()) return std::string();
  constexpr std::size_t kNamed = 4;
  std::string list;
  for (std::size_t k = 0; k < names.size() && k < kNamed; ++k)
    list += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
  if (names.size() > kNamed) list += " and " + std::to_string(names.size() - kNamed) + " more";
  const bool one = names.size() == 1;
  return list + (one ? " stands at its lower bound " : " stand at their lower bound ") +
         Short(bound) +
         (one ? ", its equation asking for less" : ", their equations asking for less") +
         " (a member all but absent from a phase, far below its boiling point): " + owner +
         "'s FLASHBASIS \"" + basis +
         "\" holds its phases through the K-values, so it holds no state whose K-values lie "
         "below that bound; for such a state take FLASHBASIS \"Procedure\", whose routine gives "
         "the phases (its K-values are then shown at the bound)";
}

}  // namespace detail

}  // namespace zebexp
