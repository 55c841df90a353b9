// A start the user or a flowsheet gave that Newton does not converge
// from within its share of the iteration limit: the problem starts again
// from the ordinary start, a solve's without the start given, and Newton
// solves on from there with the rest of the limit.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "solver/initialise.h"
#include "solver/steps.h"
#include "solver/system_state.h"

namespace zebexp {

namespace {

// Why the ordinary start left the phases of an element at one composition
// where the user gave none of their members a value: a relation of its
// phases (X2 = K X1) whose K-value its own equation sets beyond K's
// bounds, so that the start has no K to split the feed by: named with
// the value that equation asks for and the fixed values it reads that
// the user left at their defaults (a correlation's coefficients). Empty
// where no such K is found.
std::string UnsplitRatio(InitialiseStep& step, const flash::Members& members) {
  const Member* k = flash::Find(members, flash::kRatio);
  if (k == nullptr) return {};
  SystemState& s = step.s;
  const CompiledSystem& c = step.c;
  std::vector<int> columns;
  for (std::size_t i = 0; i < k->column.size(); ++i) {
    const int col = k->column[i];
    if (col < 0) continue;
    for (std::size_t r = 0; r < c.Rows(); ++r) {
      s.UnknownsOf(r, columns);
      if (columns.size() != 1 || columns[0] != col) continue;
      double f = 0.0, slope = 0.0;
      if (!s.RowAt(r, col, f, slope) || !(slope != 0.0)) continue;
      const double x = s.x[static_cast<std::size_t>(col)];
      const double asked = x - f / slope;
      const CompiledSystem::Bounds& b = c.BoundsOf(static_cast<std::size_t>(col));
      if (asked >= b.lower && asked <= b.upper) continue;
      const std::string name = step.problem.PathOf(c.unknown[static_cast<std::size_t>(col)]);
      std::string text = name + "'s equation asks for " + Short(asked) +
                         (asked < b.lower ? ", below its lower bound " + Short(b.lower)
                                          : ", above its upper bound " + Short(b.upper)) +
                         ", and the start has no K-value to split the feed by";
      // The fixed values the equation reads that the user did not give.
      std::vector<std::string> defaults;
      const CompiledSystem::Equation& e = c.equations[static_cast<std::size_t>(s.current[r])];
      for (int o = e.operands; o < e.operands + e.operandCount; ++o) {
        const int slot = c.operandSlot[static_cast<std::size_t>(o)];
        if (slot < c.n) continue;
        auto* v = dynamic_cast<QZ_Variable*>(c.constant[static_cast<std::size_t>(slot - c.n)]);
        if (v == nullptr || step.problem.ValueGiven(v)) continue;
        const std::string path = step.problem.PathOf(v);
        if (std::find(defaults.begin(), defaults.end(), path) == defaults.end())
          defaults.push_back(path);
      }
      if (!defaults.empty())
        text += ": " + Joined(defaults) + (defaults.size() == 1 ? " stands" : " stand") + " at " +
                (defaults.size() == 1 ? "its default" : "their defaults") + "; fix " +
                (defaults.size() == 1 ? "it" : "them") + " to values that give " + name +
                " one within its bounds";
      else
        text += ": give " + name + " what gives it a value within its bounds";
      return text;
    }
  }
  return {};
}

// Why an element's phases stand at one composition where its holder's
// feed is empty: a total flow of the holder (a stream) fixed at 0 leaves
// its composition 0 / 0, no feed to split. Empty where no such flow is
// fixed.
std::string EmptyFeed(const Problem& problem, const std::string& owner) {
  const std::string holder = CutPath(owner).owner.empty() ? owner : CutPath(owner).owner;
  for (const char* member : {"F", "FR", "FM", "FMR", "FV", "FVR", "FVLSTD", "FVLSTDR"}) {
    const std::string path = holder + "." + member;
    auto* v = dynamic_cast<QZ_Variable*>(problem.Find(path.c_str()));
    if (v == nullptr || v->v() != 0.0 || !FixedInProblem(problem, path)) continue;
    return holder + "'s feed is empty (" + path +
           " fixed at 0): no composition follows from its flows, so there is nothing to split; "
           "give the stream a flow (fix " +
           path + " above 0, its component flows to match)";
  }
  return {};
}

}  // namespace

bool InitialiseStep::GivenAround() {
  Known();
  CollectFlashElements();
  for (int col : HolderColumns())
    if (user[static_cast<std::size_t>(col)]) return true;
  return false;
}

namespace detail {

namespace {

// A flash element relates its phases (a port's or a stream's phases
// follow its element's).
bool RelatesPhases(const flash::Roles& roles) {
  return flash::Find(roles, flash::kRatio) != nullptr ||
         flash::Find(roles, flash::kRatio1) != nullptr ||
         flash::Find(roles, flash::kWaterRatio1) != nullptr ||
         flash::Find(roles, flash::kWaterRatioLiquid) != nullptr;
}

// The phases whose compositions stand at one value, each unknown of
// them alike (a column of none is no unknown: not compared): the first
// phase's name and those of the phases alike with it.
std::vector<std::string> AlikeNames(const flash::Roles& roles, const std::vector<double>& x) {
  std::vector<const Member*> phases;
  std::vector<std::string> names;
  for (const flash::Role r : flash::kCompositions) {
    const Member* m = flash::Find(roles, r);
    if (m == nullptr) continue;
    bool alike = !phases.empty();
    for (std::size_t i = 0; i < m->column.size() && alike; ++i) {
      const int a = m->column[i], b = i < phases[0]->column.size() ? phases[0]->column[i] : -1;
      alike = a >= 0 && b >= 0 && x[static_cast<std::size_t>(a)] == x[static_cast<std::size_t>(b)];
    }
    if (phases.empty() || alike) {
      if (phases.empty()) phases.push_back(m);
      names.push_back(flash::Name(r));
    }
  }
  return names;
}

// The names as a list: "X1, X2 and Y".
std::string Listed(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i)
    list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return list;
}

// Whether the user gave start values to members of those phases (unless
// the ordinary start set them aside).
bool GivenAlike(InitialiseStep& step, const flash::Roles& roles,
                const std::vector<std::string>& names, bool ordinary) {
  bool given = false;
  for (const flash::Role r : flash::kCompositions) {
    const Member* m = flash::Find(roles, r);
    if (m == nullptr || std::find(names.begin(), names.end(), flash::Name(r)) == names.end())
      continue;
    for (int col : m->column) given = given || (!ordinary && col >= 0 && step.userGave(col));
  }
  return given;
}

// What put them there: the user's start values of their members, or else
// what kept the ordinary start from splitting the feed. Where the user's
// start fails, the ordinary start is tried and said on a line of its own:
// the advice to give no start value is never left to the user.
std::string WhyAlike(InitialiseStep& step, const std::string& owner, const flash::Members& members,
                     bool given, bool initialised) {
  // An empty feed first: no start splits it.
  std::string why = EmptyFeed(step.problem, owner);
  if (why.empty())
    why = given          ? std::string("start the phases apart")
          : !initialised ? std::string(
                               "they start at their defaults, the initialisation step "
                               "left out: give them start values apart, or "
                               "let that step start them")
                         : UnsplitRatio(step, members);
  if (why.empty())
    why =
        "the ordinary start found no split of the feed between them: give the phases start "
        "values apart";
  return why;
}

}  // namespace

std::string AlikePhases(SteadyStateSystem& system, bool initialised, bool ordinary,
                        std::vector<std::string>& elements) {
  InitialiseStep step(system);
  step.AttachLayout();
  std::string text;
  std::size_t k = 0;
  for (const auto& entry : step.elements()) {
    const flash::Roles& roles = step.layout->roles[k++];
    if (!RelatesPhases(roles)) continue;
    const std::vector<std::string> names = AlikeNames(roles, step.s.x);
    if (names.size() < 2) continue;
    elements.push_back(entry.first);
    const std::string list = Listed(names);
    const bool given = GivenAlike(step, roles, names, ordinary);
    const std::string why = WhyAlike(step, entry.first, entry.second, given, initialised);
    text += (text.empty() ? "" : "; ") + entry.first + "'s phases " + list +
            " stand at one composition, which the equations cannot tell apart (" + why + ")";
  }
  return text;
}

bool StartGiven(SteadyStateSystem& system, const SolveOptions& options, bool compiled) {
  InitialiseStep step(system);
  if (step.problem.Variables().empty()) return false;
  const bool given = step.GivenAround();
  return !step.owners.empty() && (given || !(options.initialise || compiled));
}

SolveReport NewtonFromGiven(SteadyStateSystem& system, const SolveOptions& options,
                            SolveReport& report) {
  SolveOptions share = options;
  share.maxIterations = options.maxIterations / 2;
  SolveReport result = Newton(system, share, report);
  const std::string head = "no solution within " + Plural(share.maxIterations, "iteration");
  if (result.limited && result.message.compare(0, head.size(), head) == 0)
    result.message.insert(head.size(), ", a start given's half of the limit " +
                                           std::to_string(options.maxIterations));
  return result;
}

int OrdinaryLimit(const SolveOptions& options, int) { return options.maxIterations; }

bool SolveAfresh(SteadyStateSystem& system, SolveOptions& limits, SolveReport& result) {
  if (result.converged) return false;
  SystemState& state = SystemAccess::Of(system);
  const std::vector<double> before = state.x;
  SolveReport first = std::move(result);
  SolveReport again;
  again.structure = std::move(first.structure);
  again.compiled = first.compiled;
  again.initialisation = Initialise(system, true);
  StartWithinBounds(system);
  limits.maxIterations = OrdinaryLimit(limits, first.iterations);
  result = Newton(system, limits, again, first.iterations);
  const std::string why = FirstLine(first.message);
  if (result.converged) {
    if (limits.restarted)
      limits.restarted("the start given did not converge (" + why +
                       "); solved again from the ordinary start");
    return true;
  }
  // The line says each thing once: where both starts end alike, their
  // reason once; where they differ only in their last parenthesis (what
  // put alike phases there), the ordinary start's parenthesis alone.
  if (limits.restarted) {
    const std::string again = FirstLine(result.message);
    const std::size_t a = why.rfind(" ("), b = again.rfind(" (");
    const bool sameHead = a != std::string::npos && a == b && why.back() == ')' &&
                          again.back() == ')' && why.compare(0, a, again, 0, b) == 0;
    if (again == why)
      limits.restarted("neither the start given nor the ordinary start converged (" + why + ")");
    else if (sameHead)
      limits.restarted("the start given did not converge (" + why +
                       "), nor did the ordinary start (the same, but " +
                       again.substr(b + 2, again.size() - b - 3) + ")");
    else
      limits.restarted("the start given did not converge (" + why +
                       "), nor did the ordinary start (" + again + ")");
  }
  // Neither converged: the given start's answer and verdict stand.
  const int iterations = result.iterations;
  first.structure = std::move(result.structure);
  result = std::move(first);
  result.iterations = iterations;
  state.x = before;
  state.dirty = true;
  state.Flush();
  return false;
}

}  // namespace detail

}  // namespace zebexp
