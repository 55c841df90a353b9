// The bounds of a built problem's variables, checked before the solve: a
// fixed value lies within them, and no bounds cross.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "qzhost.h"
#include "report.h"
#include "zebexp/problem.h"
#include "zebexp/render.h"
#include "zebexp/vars.h"

namespace qzhost {

namespace {

// Where the statement at fault was given, with ": ": the last fix or
// value statement of `path` (when not empty), else the last global statement
// whose value is one of `bounds`; empty when none.
std::string Where(const std::vector<Statement>& statements, const std::string& path,
                  std::initializer_list<double> bounds) {
  std::string fix, global;
  for (const Statement& st : statements) {
    double x = 0;
    if (st.verb == "global" && st.words.size() > 1 && Decimal(st.words[1], x) &&
        std::find(bounds.begin(), bounds.end(), x) != bounds.end())
      global = st.where + ": ";
    if (!path.empty() && (st.verb == "fix" || st.verb == "value") && !st.words.empty() &&
        st.words[0] == path)
      fix = st.where + ": ";
  }
  return fix.empty() ? global : fix;
}

// The values within [lower, upper], either of which may be infinite.
std::string Within(double lower, double upper) {
  if (std::isinf(lower)) return "at most " + zebexp::RealText(upper);
  if (std::isinf(upper)) return "at least " + zebexp::RealText(lower);
  return "from " + zebexp::RealText(lower) + " to " + zebexp::RealText(upper);
}

}  // namespace

bool CheckBounds(const zebexp::Problem& problem, const std::vector<Statement>& statements) {
  for (QZ_Variable* v : problem.Variables()) {
    // Each group of matched variables once, at the tightest of its
    // members' bounds (as the solver reads them), the value of its fixed
    // member.
    if (problem.Representative(v) != v) continue;
    const zebexp::Problem::Group group = problem.Matched(v);
    QZ_Variable* const* first = group.empty() ? &v : group.begin();
    QZ_Variable* const* last = group.empty() ? &v + 1 : group.end();
    double lower = -HUGE_VAL, upper = HUGE_VAL;
    QZ_Variable* fixed = nullptr;
    for (QZ_Variable* const* m = first; m != last; ++m) {
      if (!std::isnan((*m)->QZ_LOWERValue())) lower = std::max(lower, (*m)->QZ_LOWERValue());
      if (!std::isnan((*m)->QZ_UPPERValue())) upper = std::min(upper, (*m)->QZ_UPPERValue());
      if (fixed == nullptr && (*m)->CurrentSpec() == QZ_SPEC_FIXED) fixed = *m;
    }
    if (lower > upper) {
      Refuse(Where(statements, "", {lower, upper}) + problem.GroupName(v) +
             "'s bounds cross (lower " + zebexp::RealText(lower) + " above upper " +
             zebexp::RealText(upper) +
             "): no value lies within them; give it a lower bound at most its upper one");
      return false;
    }
    if (fixed == nullptr) continue;
    const double x = fixed->v();
    const bool below = x < lower;
    if (!below && !(x > upper)) continue;
    const std::string name = problem.GroupName(v), path = problem.PathOf(fixed);
    const double bound = below ? lower : upper;
    Refuse(Where(statements, path, {bound}) + name + " is fixed at " + zebexp::RealText(x) +
           (below ? ", below its lower bound " : ", above its upper bound ") +
           zebexp::RealText(bound) + " (" + FixedBy(problem, name) + "): write fix " + path +
           " with a value " + Within(lower, upper));
    return false;
  }
  return true;
}

}  // namespace qzhost
