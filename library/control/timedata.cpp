// The time-data block's hooks (rows in timedata.h): the index sets of its
// table, its assignments and its equations.
//
// The times of the points are products of two integer parameters that a
// user's value may set beyond their bounds: they are computed in 64 bits,
// a time outside the set's integers is no point of the table, and the
// points of X are read through the checked look-up, so a missing one drops
// its term from a sum, or the equation instance that needs it, alike in
// both views.

#include <algorithm>
#include <climits>

#include "control/control_types.h"
#include "frame/assignments.h"
#include "frame/equation_walk.h"

using namespace qz::expr;

// One for each member row.
#define QZ_TIMEDATA_COUNTED(KIND, ...) QZ_TIMEDATA_COUNTED_##KIND
#define QZ_TIMEDATA_COUNTED_MEMBER +1
#define QZ_TIMEDATA_COUNTED_LINKS
#define QZ_TIMEDATA_COUNTED_DIMENSIONS
#define QZ_TIMEDATA_COUNTED_GLOBAL_DEFAULTS
#define QZ_TIMEDATA_COUNTED_ASSIGNMENTS
#define QZ_TIMEDATA_COUNTED_EQUATIONS
#define QZ_TIMEDATA_COUNTED_DECLARE
static_assert(qz::links::TIMEDATA::kCount + (0 QZ_BODY_TIMEDATA(QZ_TIMEDATA_COUNTED)) == 16,
              "16 registered members");

namespace {

// The table holds at most as many points as NPTS's upper bound allows.
constexpr long long kMostPoints = 32767;

bool FitsTheSet(long long time) { return time >= INT_MIN && time <= INT_MAX; }

// {n * spacing} for n from 0 to count - 1, in that order, into `result`:
// cleared, then the first point assigned and each later one added (set
// union). Points from the first that does not fit the set's integers on
// are left out (the later ones lie further out still).
void Times(QZ_SetValue& result, long long count, long long spacing) {
  result.Clear(YWValue::kSet);
  count = std::min(count, kMostPoints);
  for (long long n = 0; n < count; ++n) {
    const long long time = n * spacing;
    if (!FitsTheSet(time)) break;
    const QZ_IntSetValue point(static_cast<int>(time), static_cast<int>(time));
    if (n == 0)
      result = point;
    else
      result += point;
    if (spacing == 0) break;  // every later point is 0 again
  }
}

// The point of X at `time` seconds; missing when there is none.
Expr Point(qz::Array_I<QZ_REALPARAMETER>& x, long long time) {
  return FitsTheSet(time) ? At(x, static_cast<int>(time)) : Expr::Missing();
}

}  // namespace

// Function-local statics: constructed on first use (thread-safe), destroyed
// at unload; every call clears and refills them.
QZ_SetValue& QZ_TIMEDATA::UnionFn120370424() {
  static QZ_SetValue result(YWValue::kSet);
  Times(result, NPTS.v(), SAMPLE_TIME.v());
  return result;
}

QZ_SetValue& QZ_TIMEDATA::UnionFn120370184() {
  static QZ_SetValue result(YWValue::kSet);
  Times(result, static_cast<long long>(NPTS.v()) - 1, SAMPLE_TIME.v());
  return result;
}

void QZ_TIMEDATA::Dimensions() { X.SetDim(TIMESET); }

void QZ_TIMEDATA::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (GLOBALTIMESCALER, 3600.0));
}

void QZ_TIMEDATA::Assignments(qz::AssignmentRun& run) {
  run.Assign(2, SAMPLE_TIME, 36);
  run.Assign(3, SAMPLE_TIME.LOWER(), 1);
  run.Assign(4, SAMPLE_TIME.UPPER(), 32767);
  run.Assign(5, NPTS, 1);
  run.Assign(6, NPTS.LOWER(), 1);
  run.Assign(7, NPTS.UPPER(), 32767);
  run.Assign(8, MODE.VALID(), QZ_StrSetValue("Ramp\"Step\""));
  run.Assign(9, MODE, "Ramp");
  // Each shared result is copied into the assignment's value at once.
  run.Assign(10, TIMESET, UnionFn120370424());
  run.Assign(11, TIMESET2, UnionFn120370184());
  run.Assign(12, ACTIVE, "On");
  run.Assign(13, CYCLE, "No");
  run.Assign(14, TIMESCALER, (*m_globals.GLOBALTIMESCALER).v());
  if (QZ_REALPARAMETER* first = X.FindElement(0)) run.Assign(15, OUTPUT_, first->v());
  if (!qz::SameText(CYCLE.v(), "No")) {
    const long long end = static_cast<long long>(NPTS.v()) * SAMPLE_TIME.v();
    if (FitsTheSet(end))
      run.Assign(16, ENDTIME, static_cast<int>(end));
    else
      run.Assign(16, ENDTIME, static_cast<double>(end));
  }
}

void QZ_TIMEDATA::Equations(qz::EquationWalk& eq) {
  // Time into the table.
  if (qz::SameText(eq.Read(CYCLE), "No")) {
    eq.Equation(1, 1, Equals(TIMESEC, Time() * TIMESCALER));
  } else {
    // FRACTIME = a - b, registered as FRACTIME + (b - a); so is "QZ_Eqn5".
    eq.Equation(2, 1,
                FRACTIME + (Int(Time() * TIMESCALER / ENDTIME) - Time() * TIMESCALER / ENDTIME));
    eq.Equation(3, 1, Equals(TIMESEC, FRACTIME * ENDTIME));
  }
  // The current interval.
  eq.Equation(4, 2, Equals(TIME1, SAMPLE_TIME * Int(TIMESEC / SAMPLE_TIME)));
  eq.Equation(5, 3, TIME2 + (TIME1 - TIMESEC));

  // The output.
  if (!qz::SameText(eq.Read(ACTIVE), "On")) {
    eq.Equation(8, 4, Equals(OUTPUT_, Point(X, 0)));
    return;
  }
  const long long points = NPTS.v();
  const long long spacing = SAMPLE_TIME.v();
  // From the last point on its value.
  const Expr last = Ge(TIMESEC, (-1 + NPTS) * SAMPLE_TIME) * Point(X, (points - 1) * spacing);
  // Whether k starts the current interval.
  auto starts = [this](QZ_IntegerSetIter& k) {
    return Lt(Abs(Index(k) - TIME1), 0.1 * SAMPLE_TIME);
  };
  const QZ_SetValue& intervals = eq.Read(TIMESET2);  // their starts
  if (qz::SameText(eq.Read(MODE), "Step")) {
    eq.Equation(6, 4, Equals(OUTPUT_, SigmaPresent(intervals, [&](QZ_IntegerSetIter& k) {
                                        return starts(k) * Point(X, k.v());
                                      }) + last));
  } else {
    eq.Equation(7, 4, Equals(OUTPUT_, SigmaPresent(intervals, [&](QZ_IntegerSetIter& k) {
                                        const long long at = k.v();
                                        return starts(k) *
                                               ((1 - TIME2 / SAMPLE_TIME) * Point(X, at) +
                                                TIME2 / SAMPLE_TIME * Point(X, at + spacing));
                                      }) + last));
  }
}
